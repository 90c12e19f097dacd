// A year of ISD reports every 20 minutes (26,280 records), made from the 24
// records of 1 January 1983 at O'Hare in the readers' fixtures, dated to
// every day of the year at minutes 00, 20 and 40.
#pragma once

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string TwentyMinuteYear() {
  std::ifstream in(std::string(SOURCE_DIR) + "/tests/sources/data/ohare-1983-01-01.isd");
  std::stringstream day;
  day << in.rdbuf();
  std::vector<std::string> records;
  std::string line;
  while (std::getline(day, line)) records.push_back(line);
  std::string year;
  using namespace std::chrono;
  for (sys_days d = sys_days{1983y / January / 1}; d < sys_days{1984y / January / 1}; d += days{1}) {
    year_month_day date{d};
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    for (const std::string& record : records) {
      for (const char* minute : {"00", "20", "40"}) {
        std::string r = record;
        r.replace(15, 8, stamp, 8);
        r.replace(25, 2, minute);
        year += r;
        year += '\n';
      }
    }
  }
  return year;
}
