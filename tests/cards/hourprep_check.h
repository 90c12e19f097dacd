// Running hourprep over a card file, as the cards tests do to see that its
// calendar takes the file to the end: a mixing-height file of the year
// built for it, and the month of each daily record as daylist lists it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "tests/support/test_support.h"

namespace cards_test {

// Header, then the day before, every day and the day after, each dated
// (year, month and day in columns 6-11): constant heights (the cards tests
// look at the calendar, not the heights).
inline std::string MixingHeightFile(int station, int year, double latitude, double longitude_west, int zone) {
  char line[64];
  std::snprintf(line, sizeof line, "%05d%02d %10.1f%10.1f%2d\n", station, year % 100, latitude, longitude_west, zone);
  std::string text = line;
  using namespace std::chrono;
  const sys_days first = sys_days(std::chrono::year{year} / January / 1) - days(1);
  const sys_days last = sys_days(std::chrono::year{year + 1} / January / 1);
  for (sys_days day = first; day <= last; day += days(1)) {
    const year_month_day date(day);
    std::snprintf(line, sizeof line, "%05d%02d%02u%02u %5d             %5d\n", station,
                  static_cast<int>(date.year()) % 100, static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), 400, 1500);
    text += line;
  }
  return text;
}

struct HourprepRun {
  int exit_code = -1;
  std::string screen;
  std::map<int, int> month_of_day;  // JDAY -> IMO of the daily records
  int days = 0;
};

// hourprep over `card_file`, then daylist over its met file.
inline HourprepRun RunHourprep(const test_support::TempDir& dir, const std::string& card_file, int station, int year,
                               double latitude, double longitude_west, int zone) {
  HourprepRun run;
  test_support::WriteFile(dir.File("year.mh"), MixingHeightFile(station, year, latitude, longitude_west, zone));
  const auto prep = test_support::RunProcess(HOURPREP_BIN, {card_file, dir.File("year.mh"), dir.File("year.met")});
  run.exit_code = prep.exit_code;
  run.screen = prep.out;
  const auto list = test_support::RunProcess(DAYLIST_BIN, {dir.File("year.met")});
  std::size_t at = 0;
  while ((at = list.out.find("JYR=", at)) != std::string::npos) {
    int jyr = 0, imo = 0;
    float jday = 0;
    if (std::sscanf(list.out.c_str() + at, "JYR=%d IMO=%d JDAY=%f", &jyr, &imo, &jday) == 3) {
      run.month_of_day[static_cast<int>(jday)] = imo;
      ++run.days;
    }
    ++at;
  }
  return run;
}

// metprep check over the card file and the mixing-height file that
// RunHourprep wrote in `dir`.
inline test_support::ProcessResult RunCheck(const test_support::TempDir& dir, const std::string& card_file) {
  return test_support::RunProcess(METPREP_BIN, {"check", card_file, dir.File("year.mh")});
}

// Went through the year to the end: no stop on a station, year, month or
// day check, no missing closing hour, the closing lines written.
inline void ExpectRunToTheEnd(const HourprepRun& run, int days) {
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.screen.find("ID DOES NOT MATCH"), std::string::npos);
  EXPECT_EQ(run.screen.find("YEAR IS"), std::string::npos);
  EXPECT_EQ(run.screen.find("\nMONTH "), std::string::npos);
  EXPECT_EQ(run.screen.find("\nDAY "), std::string::npos);
  EXPECT_EQ(run.screen.find("MISSING HOUR LOOP"), std::string::npos);
  EXPECT_NE(run.screen.find("ALL RECORDS HAVE BEEN PROCESSED"), std::string::npos);
  EXPECT_EQ(run.days, days);
}

}  // namespace cards_test
