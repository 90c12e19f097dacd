// hourprep runs on small station-years: the calendar checks with their
// messages and outcomes, the daily records left in the met file, the
// closing lines and the file-name prompts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "common/io_error.h"
#include "common/runtime.h"
#include "hourprep/driver.h"
#include "hourprep/solar_geometry.h"
#include "hourprep/surface_record.h"
#include "metfile/met_record.h"
#include "common/fields.h"
#include "tests/support/test_support.h"

namespace {

using metfile::DailyRecord;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// The surface cards carry this id and the mixing-height records carry 11111 and 22222, so an id in
// the output shows which file it came from.
constexpr int kStation = 14735;

// Years have two digits and every fourth is a leap year: 88 gives 29 days in February, 89 gives
// 28. `month` must be 1 to 12, since it indexes the table directly.
int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && year % 4 == 0 ? 29 : days[month - 1];
}

// One card image of the surface observation file, 79 columns.
std::string Card(int station, int year, int month, int day, int hour, const std::string& ceiling = "050",
                 int direction = 27, int speed = 10, int temperature = 55, char cover = '5') {
  char line[128];
  // Zero-based columns: station 0-4, year 5-6, month 7-8, day 9-10, hour 11-12, ceiling 13-15,
  // wind direction 38-39, wind speed 40-41, temperature 46-48, cloud cover 78. Tests below edit
  // cards at these positions, such as [8] for the month's last digit. Number widths are minimums,
  // so a value too wide would shift everything after it.
  std::snprintf(line, sizeof line, "%05d%02d%02d%02d%02d%-3.3s%22s%02d%02d%4s%3d%29s%c", station, year, month, day,
                hour, ceiling.c_str(), "", direction, speed, "", temperature, "", cover);
  return line;
}

// The cards of a whole year, hours 00 to 23 of every day, with weather that
// changes from hour to hour.
std::vector<std::string> YearOfCards(int year) {
  // The nesting gives the order that CardIndex computes with, so the two must change together. The
  // wind speed depends on the day as well as the hour, which lets a test tell a recomputed hour
  // from one carried over from the day before.
  std::vector<std::string> cards;
  for (int month = 1; month <= 12; ++month)
    for (int day = 1; day <= DaysInMonth(year, month); ++day)
      for (int hour = 0; hour < 24; ++hour)
        cards.push_back(Card(kStation, year, month, day, hour, hour % 7 == 0 ? "---" : "080",
                             hour % 5 == 0 ? 0 : 1 + (hour * 3 + day) % 36, (hour * 7 + day) % 15,
                             20 + hour + month, "0123456789-"[(hour + day) % 11]));
  return cards;
}

// Zero-based position of a card in YearOfCards, valid until a card is erased or inserted before
// it. The program's IREC values count the same way: 1 February 00 is 31 * 24 = 744, and a fault
// found at 01 on that day is reported with IREC= 745.
std::size_t CardIndex(int year, int month, int day, int hour) {
  std::size_t index = 0;
  for (int m = 1; m < month; ++m) index += 24 * static_cast<std::size_t>(DaysInMonth(year, m));
  return index + 24 * static_cast<std::size_t>(day - 1) + static_cast<std::size_t>(hour);
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Header, the day before, every day, the day after; the second daily record
// names station 22222 and year 88 so that its origin shows.
std::string MixingHeights(int year, int days, int daily_records = -1) {
  // By default the file covers the year with one day on either side, 367 daily records for 365
  // days; a smaller count makes a file that ends early.
  if (daily_records < 0) daily_records = days + 2;
  char line[64];
  // Only this first record carries `year`, so it alone decides the length of the year. Its
  // latitude, longitude and zone must match those in Closing and Header.
  std::snprintf(line, sizeof line, "%05d%02d %10s%10s%2s", 11111, year, "40.0", "75.0", " 5");
  std::string text = std::string(line) + "\n";
  for (int k = 1; k <= daily_records; ++k) {
    std::snprintf(line, sizeof line, "%05d%02d%5s%5d%13s%5d", k == 2 ? 22222 : 11111, k == 2 ? 88 : 77, "",
                  300 + k, "", 1500 + 2 * k);
    text += std::string(line) + "\n";
  }
  return text;
}

// What a run left behind. met_records[0] is the header, so the record of day n is at index n; the
// vector stays empty when no met file was made.
struct Outcome {
  int code = -1;
  std::string out, err;
  std::vector<std::string> met_records;  // data bytes of each record
  bool met_exists = false;
  std::string met_bytes;
};

Outcome RunHourprepOn(const std::string& surface, const std::string& mixing) {
  TempDir dir;
  WriteFile(dir.File("sfc"), surface);
  WriteFile(dir.File("mh"), mixing);
  std::istringstream in;
  std::ostringstream out, err;
  common::Runtime runtime(common::Console{in, out, err}, {dir.File("sfc"), dir.File("mh"), dir.File("met")});
  Outcome outcome;
  outcome.code = common::RunProgram(runtime, [](common::Runtime& r) {
    hourprep::RunState state;
    hourprep::RunHourprep(r, state);
  });
  outcome.out = out.str();
  outcome.err = err.str();
  // Error reports contain the full temporary path, which changes from run to run; cutting it down
  // to the bare name gives fixed text to compare.
  std::string sfc_name = dir.File("sfc");
  std::size_t at = 0;
  while ((at = outcome.err.find(sfc_name, at)) != std::string::npos) outcome.err.replace(at, sfc_name.size(), "sfc");
  std::string mh_name = dir.File("mh");
  while ((at = outcome.err.find(mh_name)) != std::string::npos) outcome.err.replace(at, mh_name.size(), "mh");
  outcome.met_exists = test_support::FileExists(dir.File("met"));
  if (!outcome.met_exists) return outcome;
  outcome.met_bytes = ReadFile(dir.File("met"));
  // Read the records back through the segmented reader.
  std::istringstream in2;
  std::ostringstream out2, err2;
  // This second runtime gives its only file name to the first unit used, so unit 7 reads the met
  // file here although hourprep wrote it as unit 9.
  common::Runtime reader(common::Console{in2, out2, err2}, {dir.File("met")});
  std::vector<std::byte> record(metfile::kDailyRecordBytes);
  std::vector<std::byte> header(metfile::kHeaderRecordBytes);
  EXPECT_TRUE(reader.ReadRecord(7, header));
  outcome.met_records.emplace_back(reinterpret_cast<const char*>(header.data()), header.size());
  // kBranch turns the end of the file into a false result instead of a run-time error. The buffer
  // is reused, so each record is copied out before the next read.
  while (reader.ReadRecord(7, record, common::AtEnd::kBranch))
    outcome.met_records.emplace_back(reinterpret_cast<const char*>(record.data()), record.size());
  return outcome;
}

std::int32_t Int(const std::string& record, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, record.data() + offset, 4);
  return value;
}
float Real(const std::string& record, std::size_t offset) {
  float value;
  std::memcpy(&value, record.data() + offset, 4);
  return value;
}
// Hours run from 1 to 24. Three 4-byte fields come first, so KST fills bytes 12 to 107 and SPEED
// starts at 108; hour 24 of KST is at 12 + 4 * 23 = 104.
std::int32_t Kst(const std::string& record, int hour) { return Int(record, 12 + 4 * static_cast<std::size_t>(hour - 1)); }
float Speed(const std::string& record, int hour) { return Real(record, 108 + 4 * static_cast<std::size_t>(hour - 1)); }

// The screen down to the line that names the data sources. It has no final CR LF, because whatever
// follows brings its own in front.
std::string Header(int days) {
  return "STATION NUMBER=14735     YEAR OF DATA=89\r\n"
         "LATITUDE=   40.0   LONGITUDE=   75.0   ZONE= 5.\r\n"
         "NUMBER OF DAYS IN YEAR=" + std::to_string(days) + "\r\n"
         "1989 SURFACE DATA AT STATION 14735     1988 MIXING HEIGHT DATA AT STATION 22222     "
         "MIXING HEIGHT SURFACE TEMPERATURE STATION 22222";
}

// The closing line with the last day's sun, formatted independently.
std::string Closing(int year, int month, int day_of_month, int julian_month, int julian_day_of_month, int leap) {
  // These must equal the position in the first mixing-height record. The sun times come from
  // hourprep's own functions, so the closing line checks which day was used and how it is printed,
  // not the solar formulas.
  hourprep::StationTerms station = hourprep::SetUpStation(40.0f, 75.0f, 5.0f);
  hourprep::DayTerms day = hourprep::SetUpDay(station, julian_month, julian_day_of_month, leap);
  char line[128];
  std::snprintf(line, sizeof line, "\r\nIYEAR=%2d IMONTH=%2d DAY=%2d JULIAN DAY=%4d. SUNRISE=%7.3f  SUNSET=%7.3f", year,
                month, day_of_month, static_cast<int>(day.julian_day), static_cast<double>(day.sunrise),
                static_cast<double>(day.sunset));
  return line;
}

const std::string kDone = "\r\nALL RECORDS HAVE BEEN PROCESSED\r\nStop - Program terminated.\r\n\r\n";
const std::string kFatal = "\r\nStop - Program terminated.\r\n\r\n";
const std::string kMissing = "\r\n*****DATA IS MISSING. PLEASE CORRECT INPUT FILE*****";

TEST(HourprepRun, CompleteYear) {
  Outcome outcome = RunHourprepOn(Lines(YearOfCards(89)), MixingHeights(89, 365));
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, Header(365) + Closing(89, 12, 31, 12, 31, 1) + kDone);
  // One lead byte, the 16-byte header with two length bytes, 365 daily records and the end mark. A
  // daily record of 684 bytes takes six segments of at most 128 bytes, each with two length bytes:
  // 684 + 12 = 696.
  ASSERT_EQ(outcome.met_bytes.size(), 1u + 18 + 696 * 365 + 1);
  ASSERT_EQ(outcome.met_records.size(), 366u);
  EXPECT_EQ(Int(outcome.met_records[0], 0), kStation);
  EXPECT_EQ(Int(outcome.met_records[0], 4), 89);
  EXPECT_EQ(Int(outcome.met_records[0], 8), 22222);  // from the second daily mixing-height record
  EXPECT_EQ(Int(outcome.met_records[0], 12), 88);
  for (std::size_t day = 1; day <= 365; ++day) {
    const std::string& record = outcome.met_records[day];
    ASSERT_EQ(Real(record, 8), static_cast<float>(day)) << "JDAY of day " << day;
    ASSERT_EQ(Int(record, 0), 89);
    for (int hour = 1; hour <= 24; ++hour) ASSERT_GE(Kst(record, hour), 1) << day << " " << hour;
  }
  EXPECT_EQ(Int(outcome.met_records[31], 4), 1);
  EXPECT_EQ(Int(outcome.met_records[32], 4), 2);
}

TEST(HourprepRun, LeapYearIsDecidedByTheMixingHeightYear) {
  // A real leap year: 366 records.
  Outcome leap = RunHourprepOn(Lines(YearOfCards(88)), MixingHeights(88, 366));
  EXPECT_EQ(leap.code, 0);
  EXPECT_EQ(leap.met_records.size(), 367u);
  EXPECT_EQ(Real(leap.met_records[60], 8), 60.0f);  // 29 February
  EXPECT_EQ(Real(leap.met_records[366], 8), 366.0f);
  // The 1989 surface year with a mixing-height year of 88: 1 March is day 61
  // of the leap column while the loop is at day 60.
  Outcome mismatch = RunHourprepOn(Lines(YearOfCards(89)), MixingHeights(88, 366));
  EXPECT_EQ(mismatch.code, 2);
  // The card of 1 March 01 has index 59 * 24 + 1 = 1417, and the 59 days before it are already
  // written when the run stops.
  std::string expected_tail = "\r\nDAY  61. DOES NOT AGREE WITH LOOP 60 IREC=1417" + kMissing + kFatal;
  EXPECT_EQ(mismatch.out.substr(mismatch.out.size() - expected_tail.size()), expected_tail);
  EXPECT_EQ(mismatch.met_records.size(), 1u + 59);
}

// `edit` damages a fresh year of cards, `code` is the expected exit code, and `daily_records`
// counts the days written by the end of the run, without the header.
struct FaultCase {
  const char* name;
  std::function<void(std::vector<std::string>&)> edit;
  int code;
  std::string messages;  // the screen between the source line and the closing (or the stop)
  std::size_t daily_records;
};

TEST(HourprepRun, FaultPaths) {
  const std::vector<FaultCase> cases = {
      {"missing hour within a day",
       [](auto& cards) { cards.erase(cards.begin() + static_cast<long>(CardIndex(89, 1, 1, 5))); }, 0,
       "\r\nHOUR  6 DOES NOT AGREE WITH LOOP  5 IREC=   5" + kMissing, 365},
      {"missing whole day",
       [](auto& cards) {
         // Without 1 February, the card of 2 February 00 moves to index 744, where it still closes
         // 31 January as loop hour 24. The mismatch shows at 01, index 745: day 33 against loop
         // day 32, with 31 days written.
         auto first = cards.begin() + static_cast<long>(CardIndex(89, 2, 1, 0));
         cards.erase(first, first + 24);
       },
       2, "\r\nDAY  33. DOES NOT AGREE WITH LOOP 32 IREC= 745" + kMissing, 31},
      {"duplicated hour",
       [](auto& cards) {
         auto at = cards.begin() + static_cast<long>(CardIndex(89, 1, 1, 5));
         cards.insert(at, *at);
       },
       2,
       [] {
         std::string text;
         // A card that disagrees is held while the loop hour moves on. A card ahead of the loop is
         // reached an hour later and the run continues, as in the first case; the repeated hour 5
         // stays behind, so it is reported at 6 to 23 with the same IREC, and the run stops at 24.
         for (int hour = 6; hour <= 23; ++hour) {
           char line[64];
           std::snprintf(line, sizeof line, "\r\nHOUR  5 DOES NOT AGREE WITH LOOP %2d IREC=   6", hour);
           text += line + kMissing;
         }
         return text + "\r\nERROR: MISSING HOUR LOOP VALUE=  24 WHILE VALUE ON RECORD       6 IS =   5";
       }(),
       0},
      {"another station",
       [](auto& cards) { cards[CardIndex(89, 1, 3, 10)] = Card(99999, 89, 1, 3, 10); }, 2,
       "\r\nID DOES NOT MATCH IN RECORD #   58  ID ON TAPE IS 99999 ID REQUESTED IS 14735" + kMissing, 2},
      {"next-year record inside the year",
       [](auto& cards) { cards[CardIndex(89, 3, 3, 10)] = Card(kStation, 90, 3, 3, 10); }, 2,
       "\r\nYEAR IS 90 INSTEAD OF 89 IREC=1474" + kMissing, 61},
      {"month jump",
       [](auto& cards) {
         // Turns month 02 into 03 from 1 February 01 on. Hour 00 is left alone because it belongs
         // to 31 January as loop hour 24, and the loop month in the message is therefore still 1.
         for (std::size_t i = CardIndex(89, 2, 1, 1); i < CardIndex(89, 3, 1, 0); ++i) cards[i][8] = '3';
       },
       2, "\r\nMONTH  3 DOES NOT AGREE WITH LOOP  1 IREC= 745" + kMissing, 31},
      {"month going back",
       [](auto& cards) { cards[CardIndex(89, 2, 5, 7)][8] = '1'; }, 2,
       "\r\nMONTH  1 DOES NOT AGREE WITH LOOP  2 IREC= 847" + kMissing, 35},
      {"day check from day 100 on shows the loop day whole",
       [](auto& cards) {
         auto first = cards.begin() + static_cast<long>(CardIndex(89, 4, 10, 0));
         cards.erase(first, first + 24);
       },
       2, "\r\nDAY 101. DOES NOT AGREE WITH LOOP 100 IREC=2377" + kMissing, 99},
  };
  for (const FaultCase& fault : cases) {
    std::vector<std::string> cards = YearOfCards(89);
    fault.edit(cards);
    Outcome outcome = RunHourprepOn(Lines(cards), MixingHeights(89, 365));
    EXPECT_EQ(outcome.code, fault.code) << fault.name;
    std::string expected = Header(365) + fault.messages +
                           (fault.code == 0 ? Closing(89, 12, 31, 12, 31, 1) + kDone : kFatal);
    EXPECT_EQ(outcome.out, expected) << fault.name;
    EXPECT_EQ(outcome.met_records.size(), 1 + fault.daily_records) << fault.name;
    // The end mark is there even after a stop on bad data, so the days written before it remain
    // readable.
    EXPECT_EQ(outcome.met_bytes.back(), '\x82') << fault.name;
  }
}

TEST(HourprepRun, SkippedHourKeepsTheSlotsOfTheDayBefore) {
  std::vector<std::string> cards = YearOfCards(89);
  cards.erase(cards.begin() + static_cast<long>(CardIndex(89, 1, 2, 5)));
  Outcome outcome = RunHourprepOn(Lines(cards), MixingHeights(89, 365));
  ASSERT_EQ(outcome.code, 0);
  const std::string& day1 = outcome.met_records[1];
  const std::string& day2 = outcome.met_records[2];
  // KST is 0 for an hour that was not computed, while the other arrays keep what the day before
  // left in that slot.
  EXPECT_EQ(Kst(day2, 5), 0);
  EXPECT_GE(Kst(day2, 6), 1);
  for (std::size_t array : {108u, 204u, 300u, 396u})  // SPEED, TEMP, AFV, FVR of hour 5
    EXPECT_EQ(Real(day2, array + 4 * 4), Real(day1, array + 4 * 4)) << "array at " << array;
  // HLH1 and HLH2 alternate in the file, one pair of 4-byte values an hour, so the pair of hour 5
  // starts at 492 + 4 * 8 = 524.
  EXPECT_EQ(Real(day2, 492 + 8 * 4), Real(day1, 492 + 8 * 4));  // HLH1 of hour 5
  EXPECT_EQ(Real(day2, 496 + 8 * 4), Real(day1, 496 + 8 * 4));  // HLH2 of hour 5
  // The card speeds of hour 6 are (6 * 7 + 1) % 15 = 13 on 1 January and 14 on 2 January, so a
  // recomputed value must differ.
  EXPECT_NE(Speed(day2, 6), Speed(day1, 6));  // the hour after the gap is computed anew
}

TEST(HourprepRun, SkippedHour23KeepsTheMonthOfTheDayBefore) {
  std::vector<std::string> cards = YearOfCards(89);
  // The daily record takes its month at hour 23; with that card gone, the value of 31 January
  // stays.
  cards.erase(cards.begin() + static_cast<long>(CardIndex(89, 2, 1, 23)));
  Outcome outcome = RunHourprepOn(Lines(cards), MixingHeights(89, 365));
  ASSERT_EQ(outcome.code, 0);
  EXPECT_EQ(Int(outcome.met_records[32], 4), 1);  // IMO of 1 February
  EXPECT_EQ(Kst(outcome.met_records[32], 23), 0);
  EXPECT_EQ(Int(outcome.met_records[33], 4), 2);
}

TEST(HourprepRun, EndsOfTheSurfaceFile) {
  // Next year's hour 00 closes 31 December: the last day is still of 89.
  std::vector<std::string> cards = YearOfCards(89);
  cards.push_back(Card(kStation, 90, 1, 1, 0));
  Outcome closing = RunHourprepOn(Lines(cards), MixingHeights(89, 365));
  EXPECT_EQ(closing.code, 0);
  EXPECT_EQ(closing.out, Header(365) + Closing(89, 12, 31, 12, 31, 1) + kDone);
  ASSERT_EQ(closing.met_records.size(), 366u);
  EXPECT_EQ(Int(closing.met_records[365], 0), 89);

  // Surplus records after the year: the last day is written once.
  for (int hour = 1; hour < 6; ++hour) cards.push_back(Card(kStation, 90, 1, 1, hour));
  Outcome surplus = RunHourprepOn(Lines(cards), MixingHeights(89, 365));
  EXPECT_EQ(surplus.code, 0);
  EXPECT_EQ(surplus.out, Header(365) + Closing(89, 12, 31, 12, 31, 1) + kDone);
  EXPECT_EQ(surplus.met_bytes.size(), 1u + 18 + 696 * 365 + 1);

  // A file that ends in the middle of 2 January.
  cards = YearOfCards(89);
  // Leaves 24 + 13 = 37 cards. The last is 2 January 12 at index 36, which is the IREC in each
  // message below.
  cards.resize(CardIndex(89, 1, 2, 13));
  Outcome middle = RunHourprepOn(Lines(cards), MixingHeights(89, 365));
  EXPECT_EQ(middle.code, 0);
  std::string messages;
  for (int hour = 13; hour <= 23; ++hour) {
    char line[64];
    std::snprintf(line, sizeof line, "\r\nHOUR  0 DOES NOT AGREE WITH LOOP %2d IREC=  36", hour);
    messages += line + kMissing;
  }
  // IMONTH and DAY still show 1 January, while the Julian day and the sun times are those of 2
  // January. This is the case for which Closing takes two dates.
  EXPECT_EQ(middle.out, Header(365) + messages + Closing(89, 1, 1, 1, 2, 1) + kDone);
  ASSERT_EQ(middle.met_records.size(), 3u);
  EXPECT_EQ(Real(middle.met_records[2], 8), 2.0f);
  // Loop hour 24 repeats the observation of hour 12 as hour 0.
  EXPECT_EQ(Speed(middle.met_records[2], 24), Speed(middle.met_records[2], 12));
}

TEST(HourprepRun, MixingHeightFileLength) {
  // Three daily records, for the day before, the day itself and the next, are needed before the
  // first day can be written; running out after that is no error.
  Outcome two = RunHourprepOn(Lines(YearOfCards(89)), MixingHeights(89, 365, 2));
  EXPECT_EQ(two.code, 1);
  EXPECT_EQ(two.err, "\r\nrun-time error F6501: READ(mh)\r\n- end of file encountered\r\n");
  EXPECT_EQ(two.met_records.size(), 1u);  // the header was written before the third read

  Outcome three = RunHourprepOn(Lines(YearOfCards(89)), MixingHeights(89, 365, 3));
  EXPECT_EQ(three.code, 0);
  EXPECT_EQ(three.out, Header(365) + Closing(89, 12, 31, 12, 31, 1) + kDone);
  EXPECT_EQ(three.met_records.size(), 366u);
}

TEST(HourprepRun, BlankCloudCoverIsReportedForEveryComputedHour) {
  std::vector<std::string> cards = YearOfCards(89);
  cards[CardIndex(89, 1, 1, 3)].back() = ' ';
  cards[CardIndex(89, 1, 2, 0)].back() = 'X';  // loop hour 24 of 1 January
  Outcome outcome = RunHourprepOn(Lines(cards), MixingHeights(89, 365));
  EXPECT_EQ(outcome.code, 0);
  // One message for each bad card, in time order. DFAULTS is the program's own spelling and must
  // stay, as the whole screen is compared byte for byte.
  EXPECT_EQ(outcome.out, Header(365) + "\r\nTHE CHARACTER   IS NOT ALLOWABLE. CLOUD COVER DFAULTS TO 10." +
                             "\r\nTHE CHARACTER X IS NOT ALLOWABLE. CLOUD COVER DFAULTS TO 10." +
                             Closing(89, 12, 31, 12, 31, 1) + kDone);
}

TEST(HourprepRun, UnreadableNumericField) {
  std::vector<std::string> cards = YearOfCards(89);
  // Columns 40 and 41 hold the wind speed. The card lies in 4 January, so three complete days are
  // written before the read fails.
  cards[CardIndex(89, 1, 4, 2)].replace(40, 2, "1x");
  Outcome outcome = RunHourprepOn(Lines(cards), MixingHeights(89, 365));
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.err, "\r\nrun-time error F6101: READ(sfc)\r\n- invalid INTEGER\r\n");
  EXPECT_EQ(outcome.met_records.size(), 1u + 3);
}

TEST(SurfaceRecord, CeilingAndCloudCoverCodes) {
  // A leading minus gives 998 whatever follows. Otherwise the characters are weighted as hundreds,
  // tens and units, with a blank or the letter A counting as 10: " 50" is 1000 + 50 = 1050, three
  // blanks are 1000 + 100 + 10 = 1110, and "0A0" is 100.
  struct Row {
    const char* ceiling;
    int height;
  } ceilings[] = {{"---", 998}, {"-12", 998}, {"050", 50}, {" 50", 1050}, {"   ", 1110}, {"999", 999}, {"0A0", 100}};
  for (const Row& row : ceilings)
    EXPECT_EQ(hourprep::DecodeCeiling({row.ceiling[0], row.ceiling[1], row.ceiling[2]}), row.height) << row.ceiling;
  // `allowed` is set on each call. A minus and a blank both decode to 10, so only this flag tells
  // a valid cover from a replaced one.
  bool allowed = false;
  EXPECT_EQ(hourprep::DecodeCloudCover('0', allowed), 0);
  EXPECT_TRUE(allowed);
  EXPECT_EQ(hourprep::DecodeCloudCover('9', allowed), 9);
  EXPECT_EQ(hourprep::DecodeCloudCover('-', allowed), 10);
  EXPECT_TRUE(allowed);
  EXPECT_EQ(hourprep::DecodeCloudCover(' ', allowed), 10);
  EXPECT_FALSE(allowed);
  // The characters next to the digits and a NUL are no cover either.
  for (char other : {'/', ':', '\0', '+'}) {
    EXPECT_EQ(hourprep::DecodeCloudCover(other, allowed), 10);
    EXPECT_FALSE(allowed) << static_cast<int>(other);
  }
}

TEST(HourprepProgram, StationHeaderComesBeforeThePromptForTheMetFile) {
  TempDir dir;
  WriteFile(dir.File("sfc"), Lines(YearOfCards(89)));
  WriteFile(dir.File("mh"), MixingHeights(89, 365));
  auto result = test_support::RunProcess(HOURPREP_BIN, {},
                                         dir.File("sfc") + "\n" + dir.File("mh") + "\n" + dir.File("met") + "\n");
  EXPECT_EQ(result.exit_code, 0);
  const std::string prompt = "File name missing or blank - please enter file name\r\nUNIT ";
  // The 3 is the length of "8? ". Typed names are not echoed, so the second prompt follows the
  // first directly.
  EXPECT_EQ(result.out.substr(0, 2 * (prompt.size() + 3)), prompt + "8? " + prompt + "7? ");
  std::size_t header = result.out.find("STATION NUMBER=");
  std::size_t unit9 = result.out.find("UNIT 9? ");
  ASSERT_NE(header, std::string::npos);
  EXPECT_LT(header, unit9);
  EXPECT_NE(result.out.find("NUMBER OF DAYS IN YEAR=365\r\n" + prompt + "9? 1989 SURFACE DATA"), std::string::npos);
  EXPECT_EQ(ReadFile(dir.File("met")).size(), 1u + 18 + 696 * 365 + 1);
}

}  // namespace

namespace {

// The card image read straight from its columns must read exactly what the
// layout walker reads, for any mix of digits, blanks, signs, tabs and commas.
TEST(SurfaceRecord, ColumnReadingAgreesWithTheLayout) {
  // The same columns as in Card, 79 in all. Each field other than a Skip fills the next entry of
  // `targets` below, so the two lists must keep the same order.
  const common::Layout layout = {
      common::IntField(5), common::IntField(2), common::IntField(2), common::IntField(2), common::IntField(2),
      common::CharField(1), common::CharField(1), common::CharField(1), common::Skip(22), common::IntField(2),
      common::IntField(2), common::Skip(4), common::IntField(3), common::Skip(29), common::CharField(1)};
  const std::string alphabet = "0123456789      -+\t,x.";
  std::uint32_t seed = 12345;
  // The fixed seed repeats the same lines in every run, and the unsigned arithmetic wraps by
  // definition, so a failing trial can be reproduced.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int trial = 0; trial < 20000; ++trial) {
    std::string line = Card(kStation, 89, 1 + trial % 12, 1 + trial % 28, trial % 24);
    // Lengths run from 0 to 99. Growing past 79 appends NUL characters, while a line shorter than
    // 79 gets up to three blanks in the next step.
    line.resize(next() % 100);
    if (line.size() < 79) line.resize(line.size() + next() % 4, ' ');
    int changes = static_cast<int>(next() % 4);
    for (int i = 0; i < changes && !line.empty(); ++i) line[next() % line.size()] = alphabet[next() % alphabet.size()];

    hourprep::SurfaceRecord by_columns, by_layout;
    // 0 stands for no error. Both readers must fail on the same lines with the same error number;
    // after a failure the fields are not compared, as they may be only partly filled.
    int column_error = 0, layout_error = 0;
    try {
      hourprep::ParseSurfaceRecord(line, by_columns);
    } catch (const common::ConversionError& error) {
      column_error = static_cast<int>(error.number());
    }
    const common::InTarget targets[] = {
        &by_layout.station, &by_layout.year, &by_layout.month, &by_layout.day, &by_layout.hour,
        std::span<char>(&by_layout.ceiling[0], 1), std::span<char>(&by_layout.ceiling[1], 1),
        std::span<char>(&by_layout.ceiling[2], 1), &by_layout.wind_direction, &by_layout.wind_speed,
        &by_layout.temperature, std::span<char>(&by_layout.cloud_cover, 1)};
    try {
      // The callback offers no further record, so the layout has to be satisfied from this line
      // alone.
      common::ParseRecords(layout, line, [] { return std::optional<std::string_view>(); }, targets);
    } catch (const common::ConversionError& error) {
      layout_error = static_cast<int>(error.number());
    }
    ASSERT_EQ(column_error, layout_error) << "[" << line << "]";
    if (column_error != 0) continue;
    ASSERT_EQ(by_columns.station, by_layout.station) << "[" << line << "]";
    ASSERT_EQ(by_columns.year, by_layout.year);
    ASSERT_EQ(by_columns.month, by_layout.month);
    ASSERT_EQ(by_columns.day, by_layout.day);
    ASSERT_EQ(by_columns.hour, by_layout.hour);
    ASSERT_EQ(by_columns.ceiling, by_layout.ceiling) << "[" << line << "]";
    ASSERT_EQ(by_columns.wind_direction, by_layout.wind_direction) << "[" << line << "]";
    ASSERT_EQ(by_columns.wind_speed, by_layout.wind_speed) << "[" << line << "]";
    ASSERT_EQ(by_columns.temperature, by_layout.temperature) << "[" << line << "]";
    ASSERT_EQ(by_columns.cloud_cover, by_layout.cloud_cover) << "[" << line << "]";
  }
}

}  // namespace
