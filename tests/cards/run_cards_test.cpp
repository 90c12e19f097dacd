// The cards subcommand on two real ISD years (tests/data) and on
// constructed files: the card file hourprep reads, the ledger, the summary,
// and the exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "cards/run_cards.h"
#include "metcore/completeness.h"
#include "metcore/input_file.h"
#include "tests/cards/hourprep_check.h"
#include "tests/support/test_support.h"

namespace cards {
namespace {

using metcore::ExitCode;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

const std::string kOhare = SOURCE_DIR "/tests/data/ohare-725300-94846-1983.isd.gz";
const std::string kPope = SOURCE_DIR "/tests/data/pope-723030-13714-1973.isd.gz";

struct CardsRun {
  ExitCode code;
  std::string out, err;
};

CardsRun Cards(const CardsOptions& options) {
  std::ostringstream out, err;
  const ExitCode code = RunCards(options, out, err);
  return {code, out.str(), err.str()};
}

CardsOptions Options(std::vector<std::string> sources, int year, const TempDir& dir) {
  CardsOptions options;
  options.sources = std::move(sources);
  options.year = year;
  options.output = dir.File("year.crd");
  options.ledger = dir.File("year.csv");
  return options;
}

std::vector<std::string> SplitLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t next = text.find(end, at);
    lines.push_back(text.substr(at, next - at));
    if (next == std::string::npos) break;
    at = next + end.size();
  }
  return lines;
}

// The ledger as rows of named columns (no quoted commas in these files'
// names; the note column may hold commas, quoted).
struct Ledger {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  static std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (char c : line) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        fields.emplace_back();
      } else {
        fields.back() += c;
      }
    }
    return fields;
  }
  explicit Ledger(const std::string& text) {
    const auto lines = SplitLines(text, "\n");
    header = Fields(lines.at(0));
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (!lines[i].empty()) rows.push_back(Fields(lines[i]));
    }
  }
  std::size_t Column(const std::string& name) const {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (header[i] == name) return i;
    }
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
  std::string At(std::size_t row, const std::string& name) const { return rows.at(row).at(Column(name)); }
  // The row whose report came from line `line` of the source.
  std::optional<std::size_t> RowOfSourceLine(std::size_t line) const {
    const std::string suffix = ":" + std::to_string(line);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::string& source = At(i, "report_source");
      if (source.size() > suffix.size() && source.compare(source.size() - suffix.size(), suffix.size(), suffix) == 0) return i;
    }
    return std::nullopt;
  }
  std::map<std::string, std::size_t> Origins(const std::string& field) const {
    std::map<std::string, std::size_t> counts;
    for (std::size_t i = 0; i < rows.size(); ++i) ++counts[At(i, field + "_origin")];
    return counts;
  }
};

using Counts = std::map<std::string, std::size_t>;

TEST(CardsOhare1983, TwentyHoursByHandAgainstTheirIsdLines) {
  TempDir dir;
  const CardsRun run = Cards(Options({kOhare}, 1983, dir));
  ASSERT_EQ(run.code, ExitCode::kDone) << run.err;
  const auto cards = SplitLines(ReadFile(dir.File("year.crd")), "\r\n");
  const Ledger ledger(ReadFile(dir.File("year.csv")));
  ASSERT_EQ(ledger.rows.size(), 8761u);
  // LST = UTC - 6 (longitude -87.9: 5.86 hours behind UT). Card columns
  // 14-16 | 39-40 41-42 | 47-49 | 56 | 79. Knots = m/s x 1.943844; tens of
  // degrees; F = (9t + 1600) / 50 from tenths of deg C; hundreds of feet =
  // m / 30.48 (22000 unlimited); tenths from the GF1 total and opaque okta
  // codes (01 1, 02 2, 03 4, 05 6, 06 7, 07 9, 08 10; 99 from the layers).
  struct Row {
    std::size_t isd_line;
    const char* lst;  // date and hour of the card line
    const char* columns;
  };
  const Row rows[] = {
      // 19830101 0600 SY-SA 210 4.1 m/s 22000 -3.3 C GF1 00,00: the opening line
      {7, "1983-01-01 00", "---|2108| 26|0|0"},  // 7.97 kt; 26.06 F
      {9, "1983-01-01 02", "---|2308| 26|0|0"},  // 230, 4.1 m/s
      {23, "1983-01-01 16", "---|2509| 35|1|1"},  // 4.6 m/s 8.94 kt; 1.7 C 35.06 F; GF1 01
      {25, "1983-01-01 18", "---|2907| 32|2|2"},  // 3.6 m/s 7.00; 0.0 C; GF1 02: 2 or 3, the lower
      {36, "1983-01-02 05", "---|3204| 22|2|2"},  // 2.1 m/s 4.08; -5.6 C 21.92
      {37, "1983-01-02 06", "---|3004| 21|0|0"},  // GF1 total 99: the layers, GD1 state 0 clear
      {40, "1983-01-02 09", "180|3308| 24|6|4"},  // 5486 m 179.99; -4.4 C 24.08; GF1 05,03
      {44, "1983-01-02 13", "---|3208| 32|4|4"},  // GF1 03: 4 tenths
      {92, "1983-01-04 13", "---|1920| 39|7|2"},  // 10.3 m/s 20.02; 3.9 C 39.02; GF1 06,02
      {93, "1983-01-04 14", "250|1914| 38|7|6"},  // 7620 m 250.0; 7.2 m/s 14.0; GF1 06,05
      {100, "1983-01-04 21", "080|2508| 33|-|-"},  // 2438 m 79.99; 0.6 C 33.08; GF1 08 overcast
      {178, "1983-01-08 03", "021|0000| 27|-|-"},  // calm: 999, type 9, speed 0000; 640 m 21.0
      {200, "1983-01-09 01", "---|1507| 25|0|0"},  // 150, 3.6 m/s; -3.9 C 24.98
      {300, "1983-01-13 05", "---|2303| 18|0|0"},  // 1.5 m/s 2.92; -7.8 C 17.96
      {302, "1983-01-13 07", "029|0000| 17|7|7"},  // calm; 884 m 29.0; -8.3 C 17.06
      {340, "1983-01-14 21", "017|3530| 30|-|-"},  // 15.5 m/s 30.13; 518 m 17.0
      {409, "1983-01-17 18", "---|3612| 16|0|0"},  // 360 degrees: 36; 6.2 m/s 12.05; -8.9 C 15.98
      {2000, "1983-03-25 01", "025|3605| 25|7|7"},  // 762 m 25.0; 2.6 m/s 5.05
      {4246, "1983-06-26 15", "---|2313| 99|4|4"},  // 37.2 C 98.96; 6.7 m/s 13.02
      {8439, "1983-12-18 08", "025|3110|-01|-|-"},  // -18.3 C -0.94: "-01"
  };
  for (const Row& row : rows) {
    const auto at = ledger.RowOfSourceLine(row.isd_line);
    ASSERT_TRUE(at.has_value()) << row.isd_line;
    EXPECT_EQ(ledger.At(*at, "date") + " " + ledger.At(*at, "hour"), row.lst) << row.isd_line;
    const std::string& card = cards.at(std::stoul(ledger.At(*at, "card_line")) - 1);
    ASSERT_EQ(card.size(), 79u);
    EXPECT_EQ(card.substr(0, 5), "94846");
    EXPECT_EQ(card.substr(5, 8), std::string(row.lst).substr(2, 2) + std::string(row.lst).substr(5, 2) +
                                     std::string(row.lst).substr(8, 2) + std::string(row.lst).substr(11, 2));
    const std::string columns = card.substr(13, 3) + "|" + card.substr(38, 4) + "|" + card.substr(46, 3) + "|" +
                                card.substr(55, 1) + "|" + card.substr(78, 1);
    EXPECT_EQ(columns, row.columns) << "ISD line " << row.isd_line;
  }
}

TEST(CardsOhare1983, LedgerCountsAndHourprepAcceptsTheCardFile) {
  TempDir dir;
  const CardsRun run = Cards(Options({kOhare}, 1983, dir));
  ASSERT_EQ(run.code, ExitCode::kDone) << run.err;
  const Ledger ledger(ReadFile(dir.File("year.csv")));
  // One record per UTC hour of 1983: the LST year needs 06 UTC of 1 January
  // to 06 UTC of 1 January 1984, so 8,754 lines have a report and the last
  // 7 (31 December 18-23 LST and the closing line) are carried. One
  // temperature (line 3572, 29 May 19 UTC, 9.4 C with quality code 6,
  // suspect) is rejected and interpolated from its neighbours.
  EXPECT_EQ(ledger.Origins("temperature"), (Counts{{"observed", 8753}, {"interpolated", 1}, {"carried", 7}}));
  for (const char* field : {"ceiling", "wind_direction", "wind_speed", "total_cover"}) {
    EXPECT_EQ(ledger.Origins(field), (Counts{{"observed", 8754}, {"carried", 7}})) << field;
  }
  const auto rejected = ledger.RowOfSourceLine(3572);
  ASSERT_TRUE(rejected);
  EXPECT_EQ(ledger.At(*rejected, "note"), "temperature rejected-qc");
  EXPECT_EQ(ledger.At(*rejected, "temperature_origin"), "interpolated");
  EXPECT_EQ(ledger.At(8760, "date") + " " + ledger.At(8760, "hour"), "1984-01-01 00");
  EXPECT_EQ(ledger.At(8760, "report_source"), "");
  EXPECT_NE(run.out.find("8761 of 8761 lines (0 left out"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("complete:"), std::string::npos);

  const auto prep = cards_test::RunHourprep(dir, dir.File("year.crd"), 94846, 1983, 41.98, 87.9, 6);
  cards_test::ExpectRunToTheEnd(prep, 365);
  EXPECT_EQ(prep.screen.find("DATA IS MISSING"), std::string::npos);
  EXPECT_EQ(prep.screen.find("IS NOT ALLOWABLE"), std::string::npos);
  // metprep check finds nothing to say against either file.
  const auto check = cards_test::RunCheck(dir, dir.File("year.crd"));
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_EQ(check.err, "");
}

TEST(CardsPope1973, GapDuplicateAndTruncatedLine) {
  TempDir dir;
  const CardsRun run = Cards(Options({kPope}, 1973, dir));
  // The truncated record is named by its line and skipped; 1 of 8,581 lines
  // is under the 1 % limit.
  EXPECT_NE(run.err.find("pope-723030-13714-1973.isd.gz:6603: warning: "), std::string::npos) << run.err;
  const Ledger ledger(ReadFile(dir.File("year.csv")));
  ASSERT_EQ(ledger.rows.size(), 8761u);
  // No report from 01 UTC on 3 October (the truncated line) to 13 UTC on
  // 10 October: LST 2 October 20:00 to 10 October 08:00, hour by hour.
  std::size_t gap = 0, carried = 0;
  for (std::size_t i = 0; i < ledger.rows.size(); ++i) {
    const std::string when = ledger.At(i, "date") + " " + ledger.At(i, "hour");
    if (when < "1973-10-02 20" || when > "1973-10-10 08") continue;
    ++gap;
    EXPECT_EQ(ledger.At(i, "report_source"), "") << when;
    const bool hour00 = ledger.At(i, "hour") == "00", hour23 = ledger.At(i, "hour") == "23";
    const bool whole_day = when >= "1973-10-03 00" && when < "1973-10-10 00";
    if (hour00 || (whole_day && hour23)) {
      ++carried;
      EXPECT_EQ(ledger.At(i, "temperature_origin"), "carried") << when;
      EXPECT_NE(ledger.At(i, "card_line"), "") << when;
    } else {
      EXPECT_EQ(ledger.At(i, "temperature_origin"), "absent") << when;
      EXPECT_EQ(ledger.At(i, "card_line"), "") << when;
      EXPECT_EQ(ledger.At(i, "note"), "left out: no report") << when;
    }
  }
  EXPECT_EQ(gap, 7u * 24 + 13);
  EXPECT_EQ(carried, 8u + 7u);  // the 00 lines of 3 to 10 October, hour 23 of 3 to 9 October
  // 31 July 17 UTC twice (lines 5082 and 5083): the record with values is taken.
  EXPECT_FALSE(ledger.RowOfSourceLine(5082));
  const auto duplicate = ledger.RowOfSourceLine(5083);
  ASSERT_TRUE(duplicate);
  EXPECT_EQ(ledger.At(*duplicate, "date") + " " + ledger.At(*duplicate, "hour"), "1973-07-31 12");
  EXPECT_EQ(ledger.At(*duplicate, "temperature_origin"), "observed");

  // The exit code is the completeness rule's verdict over the ledger.
  metcore::Completeness completeness;
  const std::pair<const char*, metcore::Field> fields[] = {{"temperature", metcore::Field::kTemperature},
                                                           {"wind_speed", metcore::Field::kWindSpeed},
                                                           {"wind_direction", metcore::Field::kWindDirection},
                                                           {"total_cover", metcore::Field::kCloudCover},
                                                           {"ceiling", metcore::Field::kCeiling}};
  for (std::size_t i = 0; i < ledger.rows.size(); ++i) {
    const std::string date = ledger.At(i, "date"), hour = ledger.At(i, "hour");
    // A 00 line closes the day before: its quarter is that day's.
    int month = std::stoi(date.substr(5, 2));
    if (hour == "00" && date.substr(8, 2) == "01" && i > 0) month = month == 1 ? 12 : month - 1;
    for (const auto& [name, field] : fields) {
      completeness.Count(field, (month - 1) / 3, *metcore::OriginFromName(ledger.At(i, std::string(name) + "_origin")));
    }
  }
  EXPECT_GT(completeness.Fraction(metcore::Field::kTemperature, 3), 0.9);  // 186 of 2,208 hours out
  EXPECT_LT(completeness.Fraction(metcore::Field::kTemperature, 3), 0.93);
  EXPECT_EQ(run.code, completeness.Complete() ? ExitCode::kDone : ExitCode::kIncomplete) << run.err;
  // With a stricter figure the same year is incomplete: the card file is
  // still written and the exit code says so.
  CardsOptions strict = Options({kPope}, 1973, dir);
  strict.min_complete = 0.95;
  const CardsRun incomplete = Cards(strict);
  EXPECT_EQ(incomplete.code, ExitCode::kIncomplete);
  EXPECT_NE(incomplete.err.find("the year is incomplete: temperature in quarter 4"), std::string::npos) << incomplete.err;

  const auto prep = cards_test::RunHourprep(dir, dir.File("year.crd"), 13714, 1973, 35.17, 79.02, 5);
  cards_test::ExpectRunToTheEnd(prep, 365);
  // metprep check: no error, the hours hourprep skips are warnings.
  const auto check = cards_test::RunCheck(dir, dir.File("year.crd"));
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_EQ(check.err.find("error:"), std::string::npos) << check.err;
  EXPECT_NE(check.err.find("warning: hourprep skips hours 01 to 22 of 1973-10-03 (this line holds hour 23)"),
            std::string::npos) << check.err;
}

// An ISD record built to the format: control and mandatory sections, and a
// GF1 group (total and opaque cover).
std::string IsdLine(const std::string& wban, const std::string& date_time, int direction, int speed_tenths,
                    int ceiling_m, int temperature_tenths, const char* cover, bool located = true) {
  char line[256];
  std::snprintf(line, sizeof line,
                "0029725300%s%sC%sSAO  +0201ORD  V020%03d5N%04d5%05d5MN0160935N5%+05d5+99999999999ADDGF1%s%s5%s1999999999991991",
                wban.c_str(), date_time.c_str(), located ? "+41983-087900" : "+99999+999999", direction, speed_tenths,
                ceiling_m, temperature_tenths, cover, cover, cover);
  return line;
}

TEST(CardsNextUtcYear, LastHoursCarriedWithoutTheNextFileObservedWithIt) {
  TempDir dir;
  // The first hours of 1984 UTC: 31 December 18:00 LST to the closing line.
  std::string next;
  for (int hour = 0; hour <= 6; ++hour) {
    char when[32];  // room for any int the format could print
    std::snprintf(when, sizeof when, "198401010%d00", hour);
    next += IsdLine("94846", when, 200 + 10 * hour, 51, 22000, -50 - hour, "04") + "\n";
  }
  WriteFile(dir.File("725300-94846-1984"), next);

  const CardsRun without = Cards(Options({kOhare}, 1983, dir));
  ASSERT_EQ(without.code, ExitCode::kDone) << without.err;
  const Ledger carried(ReadFile(dir.File("year.csv")));
  for (std::size_t row = 8754; row < 8761; ++row) {
    EXPECT_EQ(carried.At(row, "temperature_origin"), "carried") << row;
    EXPECT_EQ(carried.At(row, "wind_direction_origin"), "carried") << row;
  }
  EXPECT_EQ(carried.At(8753, "temperature_origin"), "observed");

  // The next year's file first: order does not matter.
  const CardsRun with = Cards(Options({dir.File("725300-94846-1984"), kOhare}, 1983, dir));
  ASSERT_EQ(with.code, ExitCode::kDone) << with.err;
  const Ledger observed(ReadFile(dir.File("year.csv")));
  for (std::size_t row = 8754; row < 8761; ++row) {
    for (const char* field : {"ceiling", "wind_direction", "wind_speed", "temperature", "total_cover"}) {
      EXPECT_EQ(observed.At(row, std::string(field) + "_origin"), "observed") << row << " " << field;
    }
    EXPECT_EQ(observed.At(row, "report_source"), dir.File("725300-94846-1984") + ":" + std::to_string(row - 8753));
  }
  // 31 December 20 LST = 02 UTC: 220 degrees, 5.1 m/s 9.9 kt, -5.2 C 22.64 F, GF1 04: 5 tenths.
  const auto cards = SplitLines(ReadFile(dir.File("year.crd")), "\r\n");
  EXPECT_EQ(cards.at(8756).substr(0, 16), "9484683123120---");
  EXPECT_EQ(cards.at(8756).substr(38, 4) + cards.at(8756).substr(46, 3) + cards.at(8756)[55] + cards.at(8756)[78],
            "2210 2355");
  EXPECT_EQ(cards.back().substr(0, 13), "9484684010100");
  const auto prep = cards_test::RunHourprep(dir, dir.File("year.crd"), 94846, 1983, 41.98, 87.9, 6);
  cards_test::ExpectRunToTheEnd(prep, 365);
}

// A constructed station file of two days: 48 hourly records of 1 and
// 2 July 1990 UTC (more than a day, the least the year may hold).
std::string Day(const std::string& wban, bool located = true, int hours = 48) {
  std::string text;
  for (int hour = 0; hour < hours; ++hour) {
    char when[32];  // room for any int the format could print
    std::snprintf(when, sizeof when, "199007%02d%02d00", 1 + hour / 24, hour % 24);
    text += IsdLine(wban, when, 180, 30, 22000, 250, "02", located) + "\n";
  }
  return text;
}

// The same lines from USAF station 123450.
std::string OtherUsaf(std::string text) {
  for (std::size_t at = text.find("725300"); at != std::string::npos; at = text.find("725300", at)) {
    text.replace(at, 6, "123450");
  }
  return text;
}

TEST(CardsErrors, StationZoneMalformedLinesAndOptions) {
  TempDir dir;
  struct Row {
    const char* what;
    std::string file;
    std::function<void(CardsOptions&)> set;
    ExitCode code;
    const char* message;
  };
  const std::string garbage = "this is not an ISD record\n";
  const Row rows[] = {
      {"no WBAN", Day("99999"), nullptr, ExitCode::kRunTime, "give the station number with --station NNNNN"},
      {"no WBAN, --station", Day("99999"), [](CardsOptions& o) { o.station = 723; }, ExitCode::kIncomplete, ""},
      {"no coordinates", Day("94846", false), nullptr, ExitCode::kRunTime, "give the zone with --zone H"},
      {"no coordinates, --zone", Day("94846", false), [](CardsOptions& o) { o.zone = 6; }, ExitCode::kIncomplete, ""},
      {"zone 8 at 87.9 W", Day("94846"), [](CardsOptions& o) { o.zone = 8; }, ExitCode::kDataError,
       "zone 8 is 2.1 hours from longitude 87.9"},
      {"zone 7 at 87.9 W", Day("94846"), [](CardsOptions& o) { o.zone = 7; }, ExitCode::kIncomplete,
       "warning: zone 7 is 1.1 hours"},
      {"1 malformed line in 49", Day("94846") + garbage, nullptr, ExitCode::kDataError,
       "1 of 49 lines are malformed (2.04 %, more than 1 %)"},
      {"the same, --tolerant", Day("94846") + garbage, [](CardsOptions& o) { o.tolerant = true; },
       ExitCode::kIncomplete, "1 of 49 lines are malformed"},
      {"another year", Day("94846"), [](CardsOptions& o) { o.year = 1991; }, ExitCode::kDataError,
       "error: the sources hold 0 hours of the local year 1991 (zone 6), no more than a day; their reports are of "
       "the local year 1990 (48 reports); give --year 1990, or the files of 1991 (and the first hours of the next); "
       "nothing written"},
      {"a day of the year", Day("94846", true, 24), nullptr, ExitCode::kDataError,
       "the sources hold 24 hours of the local year 1990"},
      {"two stations", Day("94846") + Day("14735").substr(0, 135), nullptr, ExitCode::kDataError,
       "ISD 725300-14735 is another station than ISD 725300-94846"},
      {"two stations of WBAN 99999", Day("99999") + OtherUsaf(Day("99999").substr(0, 135)),
       [](CardsOptions& o) { o.station = 723; }, ExitCode::kDataError,
       "ISD 123450-99999 is another station than ISD 725300-99999"},
      {"year out of range", Day("94846"), [](CardsOptions& o) { o.year = 1900; }, ExitCode::kRunTime,
       "give --year from 1901 to 2099"},
  };
  for (const Row& row : rows) {
    WriteFile(dir.File("day.isd"), row.file);
    std::remove(dir.File("year.crd").c_str());
    CardsOptions options = Options({dir.File("day.isd")}, 1990, dir);
    if (row.set) row.set(options);
    const CardsRun run = Cards(options);
    EXPECT_EQ(run.code, row.code) << row.what << "\n" << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << row.what << "\n" << run.err;
    const bool written = row.code == ExitCode::kIncomplete || row.code == ExitCode::kDone;
    EXPECT_EQ(test_support::FileExists(dir.File("year.crd")), written) << row.what;
  }
  // A source that cannot be read is a run-time error naming it.
  const CardsRun missing = Cards(Options({dir.File("none.isd")}, 1990, dir));
  EXPECT_EQ(missing.code, ExitCode::kRunTime);
  EXPECT_NE(missing.err.find("none.isd"), std::string::npos);
}

// A year of hourly ISD records, 1983 UTC and the first hours of 1984,
// without those for which `left_out(day of the year from 0, UTC hour)`;
// each field's value changes with the hour of the day and with the day.
std::string YearWithout(const std::function<bool(int, int)>& left_out) {
  using namespace std::chrono;
  std::string text;
  const sys_days first = 1983y / January / 1;
  for (sys_days day = first; day <= sys_days(1984y / January / 1); day += days(1)) {
    const auto n = static_cast<int>((day - first).count());
    const year_month_day date(day);
    for (int hour = 0; hour < 24 && (day < sys_days(1984y / January / 1) || hour <= 6); ++hour) {
      if (left_out(n, hour)) continue;
      char when[32];  // room for any int the format could print
      std::snprintf(when, sizeof when, "%04d%02u%02u%02d00", static_cast<int>(date.year()),
                    static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), hour);
      text += IsdLine("94846", when, 10 * (1 + (n * 7 + hour) % 36), 10 * (1 + hour % 5) + n % 3, 22000,
                      10 * hour - 50 + 3 * (n % 9), "04") +
              "\n";
    }
  }
  return text;
}

// Without 4 to 17 May UTC (days 123 to 136).
std::string YearWithTwoWeekGap() {
  return YearWithout([](int day, int) { return day >= 123 && day <= 136; });
}

std::string AddDays(const std::string& date, int days) {
  using namespace std::chrono;
  const year_month_day from{year{std::stoi(date.substr(0, 4))}, month{static_cast<unsigned>(std::stoi(date.substr(5, 2)))},
                            day{static_cast<unsigned>(std::stoi(date.substr(8, 2)))}};
  const year_month_day to(sys_days(from) + std::chrono::days(days));
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(to.year()), static_cast<unsigned>(to.month()),
                static_cast<unsigned>(to.day()));
  return text;
}

TEST(CardsFills, CarriedLinesTakeTheSameHourOfTheNearestDayAndEachGapIsOneWarning) {
  TempDir dir;
  WriteFile(dir.File("1983.isd"), YearWithTwoWeekGap());
  const CardsRun run = Cards(Options({dir.File("1983.isd")}, 1983, dir));
  // 3 May 18 LST to 17 May 17 LST: the 00 lines of 4 to 17 May and hour 23
  // of 4 to 16 May carried, the rest left out; one warning for the run.
  EXPECT_EQ(run.err.find("warning"), run.err.rfind("warning")) << run.err;
  EXPECT_NE(run.err.find(dir.File("year.crd") +
                         ": warning: 1983-05-03 18 to 1983-05-17 17 LST (336 hours): no report; 27 lines carried from "
                         "the same hour of nearby days, 309 left out\n"),
            std::string::npos)
      << run.err;
  // Two weeks of a quarter is short in every field: counted as field-quarters.
  EXPECT_EQ(run.code, ExitCode::kIncomplete);
  EXPECT_NE(run.err.find("wind direction in quarter 2 (84.6 %) and 2 more field-quarters observed"), std::string::npos)
      << run.err;

  const Ledger ledger(ReadFile(dir.File("year.csv")));
  std::map<std::string, std::size_t> row_of;
  for (std::size_t i = 0; i < ledger.rows.size(); ++i) row_of[ledger.At(i, "date") + " " + ledger.At(i, "hour")] = i;
  std::size_t carried = 0;
  for (std::size_t i = 0; i < ledger.rows.size(); ++i) {
    if (ledger.At(i, "temperature_origin") != "carried") continue;
    ++carried;
    const std::string date = ledger.At(i, "date"), hour = ledger.At(i, "hour");
    // The nearest day with the hour observed, the earlier on a tie.
    std::optional<std::size_t> source;
    std::string source_date;
    for (int days = 1; days <= 7 && !source; ++days) {
      for (const int step : {-days, days}) {
        const auto found = row_of.find(AddDays(date, step) + " " + hour);
        if (found == row_of.end() || ledger.At(found->second, "temperature_origin") != "observed") continue;
        source = found->second;
        source_date = AddDays(date, step);
        break;
      }
    }
    ASSERT_TRUE(source) << date << " " << hour;
    for (const char* field : {"ceiling", "wind_direction", "wind_speed", "temperature", "total_cover"}) {
      EXPECT_EQ(ledger.At(i, std::string(field) + "_origin"), "carried") << date << " " << hour << " " << field;
      EXPECT_EQ(ledger.At(i, field), ledger.At(*source, field)) << date << " " << hour << " " << field;
    }
    EXPECT_EQ(ledger.At(i, "note"), "carried for hourprep's calendar: ceiling, wind_direction, wind_speed, temperature, "
                                    "total_cover from the same hour of " + source_date + " (no report)");
  }
  EXPECT_EQ(carried, 27u);
  // The 00 lines of the gap take 3 May's up to 10 May (7 days before, 8
  // after) and 18 May's from 11 May.
  EXPECT_NE(ledger.At(row_of.at("1983-05-10 00"), "note").find("of 1983-05-03 (no report)"), std::string::npos);
  EXPECT_NE(ledger.At(row_of.at("1983-05-11 00"), "note").find("of 1983-05-18 (no report)"), std::string::npos);
  const auto prep = cards_test::RunHourprep(dir, dir.File("year.crd"), 94846, 1983, 41.98, 87.9, 6);
  cards_test::ExpectRunToTheEnd(prep, 365);
}

TEST(CardsFills, TwentyGapsAreSaidThenTheirCount) {
  TempDir dir;
  // 25 gaps of five hours, 10 to 14 UTC of every tenth day.
  WriteFile(dir.File("1983.isd"), YearWithout([](int day, int hour) { return day % 10 == 5 && day < 250 && hour >= 10 && hour <= 14; }));
  const CardsRun run = Cards(Options({dir.File("1983.isd")}, 1983, dir));
  std::size_t warnings = 0;
  for (const std::string& line : SplitLines(run.err, "\n")) {
    if (line.find(": warning: ") == std::string::npos) continue;
    ++warnings;
    EXPECT_NE(line.find(" LST (5 hours): no report; 5 lines left out"), std::string::npos) << line;
  }
  EXPECT_EQ(warnings, 20u) << run.err;
  EXPECT_NE(run.err.find(dir.File("year.crd") +
                         ": note: 5 more runs of hours without a report not shown; the ledger shows each hour\n"),
            std::string::npos)
      << run.err;
}

// Sources of another year: one message naming the years they hold, and no
// card file or ledger.
TEST(CardsErrors, SourcesOfAnotherYearAreOneMessageAndWriteNothing) {
  TempDir dir;
  // Butte, a GHCNh file of one report of 1931 and four of 2025.
  CardsOptions options = Options({std::string(SOURCE_DIR) + "/tests/sources/data/ghcnh-USW00024135-v1.0.psv"}, 2025, dir);
  const CardsRun run = Cards(options);
  EXPECT_EQ(run.code, ExitCode::kDataError);
  EXPECT_NE(run.err.find("ghcnh-USW00024135-v1.0.psv: error: the sources hold 2 hours of the local year 2025 (zone 8), "
                         "no more than a day; their reports are of the local years 1931 (1 report), 2025 (4 reports); "
                         "give the files of 2025 (and the first hours of the next); nothing written"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(test_support::FileExists(dir.File("year.crd")));
  EXPECT_FALSE(test_support::FileExists(dir.File("year.csv")));
}

TEST(CardsThreads, StationYearsSideBySideGiveTheSameBytes) {
  TempDir dir;
  const CardsRun alone = Cards(Options({kOhare}, 1983, dir));
  ASSERT_EQ(alone.code, ExitCode::kDone);
  const std::string cards = ReadFile(dir.File("year.crd")), ledger = ReadFile(dir.File("year.csv"));
  std::vector<TempDir> dirs(4);
  std::vector<CardsRun> runs(dirs.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    threads.emplace_back([&, i] { runs[i] = Cards(Options({kOhare}, 1983, dirs[i])); });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    EXPECT_EQ(runs[i].code, ExitCode::kDone);
    EXPECT_EQ(ReadFile(dirs[i].File("year.crd")), cards);
    EXPECT_EQ(ReadFile(dirs[i].File("year.csv")), ledger);
  }
}

}  // namespace
}  // namespace cards

namespace cards {
namespace {

// The other formats: a few weeks, days or rows of a year each. Every line
// reads, the ledger has a row for every line of the year, the year is
// incomplete (exit 3), and hourprep still goes through the card file.
TEST(CardsOtherSamples, EachFormatConvertsAndHourprepGoesThrough) {
  struct Row {
    const char* file;
    int year;
    std::optional<int> zone, station;
    int hourprep_zone;
    const char* format;
  };
  const Row rows[] = {
      // A portable station with placeholder coordinates and no WBAN.
      {"data/wxpod-00702699999-2017.csv.gz", 2017, 0, 7026, 0, "(global-hourly CSV): 6843 lines, 0 malformed"},
      // Hyderabad: no coordinates in the download; 78.5 E is 5 hours ahead.
      {"sources/data/iem-vohy-2014-03.txt", 2014, -5, 43128, -5, "(IEM ASOS download): 67 lines, 0 malformed"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    CardsOptions options = Options({SOURCE_DIR "/tests/" + std::string(row.file)}, row.year, dir);
    options.zone = row.zone;
    options.station = row.station;
    const CardsRun run = Cards(options);
    EXPECT_EQ(run.code, ExitCode::kIncomplete) << row.file << run.err;
    EXPECT_NE(run.out.find(row.format), std::string::npos) << run.out;
    // The only warnings: the runs of hours without a report.
    for (const std::string& line : SplitLines(run.err, "\n")) {
      if (line.find("warning") == std::string::npos) continue;
      EXPECT_TRUE(line.find("): no report; ") != std::string::npos || line.find("more runs of hours") != std::string::npos)
          << line;
    }
    const Ledger ledger(ReadFile(dir.File("year.csv")));
    EXPECT_EQ(ledger.rows.size(), row.year % 4 == 0 ? 8785u : 8761u) << row.file;
    const auto prep = cards_test::RunHourprep(dir, dir.File("year.crd"), row.station.value_or(0), row.year, 40.0,
                                              15.0 * row.hourprep_zone, row.hourprep_zone);
    cards_test::ExpectRunToTheEnd(prep, row.year % 4 == 0 ? 366 : 365);
  }
}

}  // namespace
}  // namespace cards

namespace cards {
namespace {

TEST(CardsBackup, ANeighboursReportsFillADayHourForHour) {
  TempDir dir;
  // O'Hare 1983 without 10 January UTC (lines 217 to 240), and a neighbour
  // (WBAN 14819, Midway) reporting that day.
  const auto lines = SplitLines(metcore::ReadInputFile(kOhare).text, "\n");
  std::string cut;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty() && lines[i].substr(15, 8) != "19830110") cut += lines[i] + "\n";
  }
  WriteFile(dir.File("ohare-cut.isd"), cut);
  std::string midway;
  for (int hour = 0; hour < 24; ++hour) {
    char when[32];  // room for any int the format could print
    std::snprintf(when, sizeof when, "19830110%02d00", hour);
    midway += IsdLine("14819", when, 90, 41, 1524, -100, "07") + "\n";
  }
  WriteFile(dir.File("midway.isd"), midway);
  CardsOptions options = Options({dir.File("ohare-cut.isd")}, 1983, dir);
  const CardsRun without = Cards(options);
  options.backups = {dir.File("midway.isd")};
  const CardsRun with = Cards(options);
  ASSERT_EQ(with.code, ExitCode::kDone) << with.err;
  EXPECT_NE(with.out.find("backup " + dir.File("midway.isd") + " (ISD fixed-width): 24 lines"), std::string::npos)
      << with.out;
  // Without the neighbour: 23 hours left out and the 00 line of 10 January
  // carried.
  EXPECT_NE(without.out.find("(23 left out, hourprep skips them), 8 carried"), std::string::npos) << without.out;
  EXPECT_NE(with.out.find("(0 left out"), std::string::npos) << with.out;
  const Ledger ledger(ReadFile(dir.File("year.csv")));
  // 10 January 00-23 UTC is 9 January 18 to 10 January 17 LST.
  std::size_t substituted = 0;
  for (std::size_t i = 0; i < ledger.rows.size(); ++i) {
    const std::string when = ledger.At(i, "date") + " " + ledger.At(i, "hour");
    const bool in_gap = when >= "1983-01-09 18" && when <= "1983-01-10 17";
    if (ledger.At(i, "temperature_origin") == "substituted") {
      ++substituted;
      EXPECT_TRUE(in_gap) << when;
      EXPECT_EQ(ledger.At(i, "report_source"), "");
      EXPECT_EQ(ledger.At(i, "substitute_source").rfind(dir.File("midway.isd") + ":", 0), 0u);
      EXPECT_EQ(ledger.At(i, "temperature"), "14");  // -10.0 C
      EXPECT_EQ(ledger.At(i, "wind_direction"), "09");
      EXPECT_EQ(ledger.At(i, "ceiling"), "050");
    }
  }
  // A day is no short gap: every hour of it from Midway.
  EXPECT_EQ(substituted, 24u);
  EXPECT_EQ(ledger.Origins("temperature").at("interpolated"), 1u);  // the suspect one in May
}

}  // namespace
}  // namespace cards
