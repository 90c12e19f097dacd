// The outputs on constructed met files: the joint frequency with known
// counts per cell, the speed classes and sectors at their boundaries, dates
// and centuries of the table, the months of a rose, the completeness of the
// report from ledgers, damaged files, and runs side by side in threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/segmented_file.h"
#include "metfile/met_record.h"
#include "outputs/csv.h"
#include "outputs/met_input.h"
#include "outputs/report.h"
#include "outputs/rose.h"
#include "outputs/star.h"
#include "tests/support/test_support.h"

namespace outputs {
namespace {

using metfile::DailyRecord;
using metfile::MetFile;

// A day of hours that all have the same category, speed and flow vector.
DailyRecord Day(int julian_day, int month, int category, float speed, float flow_vector) {
  DailyRecord day;
  day.JYR = 89;
  day.IMO = month;
  day.JDAY = static_cast<float>(julian_day);
  day.KST.fill(category);
  day.SPEED.fill(speed);
  day.TEMP.fill(280.0F);
  day.AFV.fill(flow_vector);
  day.FVR.fill(flow_vector);
  day.HLH1.fill(500.0F);
  day.HLH2.fill(900.0F);
  return day;
}

// Sets hours [from, from + n) of `day`.
void SetHours(DailyRecord& day, std::size_t from, std::size_t n, int category, float speed, float flow_vector) {
  for (std::size_t h = from; h < from + n; ++h) {
    day.KST[h] = category;
    day.SPEED[h] = speed;
    day.AFV[h] = flow_vector;
  }
}

std::string FileBytes(const MetFile& met) {
  std::string file(1, static_cast<char>(common::kLeadByte));
  common::AppendSegmentedRecord(file, metfile::EncodeHeaderRecord(met.header));
  for (const DailyRecord& day : met.days) common::AppendSegmentedRecord(file, metfile::EncodeDailyRecord(day));
  file.push_back(static_cast<char>(common::kEndMark));
  return file;
}

// Flow vectors for winds from each direction: the flow is where the wind goes.
constexpr float kFromNorth = 180.0F, kFromEast = 270.0F, kFromSouth = 0.0F, kFromWest = 90.0F, kFromNorthWest = 135.0F;

// One day of 24 hours with known cells:
//   category 1: 3 hours from N at 2.0 m/s (3.9 kt, class 2), 1 calm
//   category 4: 5 hours from E at 6.0 m/s (11.7 kt, class 4), 2 from W and
//               6 from NW at 1.5 m/s (2.9 kt, class 1), 4 calms
//   category 7: 2 hours from S at 12 m/s (23.3 kt, class 6), counted as 6
//   category 0: 1 skipped hour, left out
MetFile KnownCells() {
  MetFile met;
  met.header = {14735, 89, 14735, 89};
  DailyRecord day = Day(1, 1, 1, 2.0F, kFromNorth);
  SetHours(day, 0, 3, 1, 2.0F, kFromNorth);
  SetHours(day, 3, 1, 1, 1.0F, kFromNorth);
  SetHours(day, 4, 5, 4, 6.0F, kFromEast);
  SetHours(day, 9, 2, 4, 1.5F, kFromWest);
  SetHours(day, 11, 6, 4, 1.5F, kFromNorthWest);
  SetHours(day, 17, 4, 4, 1.0F, kFromSouth);
  SetHours(day, 21, 2, 7, 12.0F, kFromSouth);
  SetHours(day, 23, 1, 0, 3.0F, kFromSouth);
  met.days.push_back(day);
  return met;
}

TEST(JointFrequency, KnownCountsPerCellAndCalmsSpread) {
  const JointCounts counts = CountHours(KnownCells());
  EXPECT_EQ(counts.counted, 23u);
  EXPECT_EQ(counts.skipped, 1u);
  EXPECT_EQ(counts.hours[0][0][1], 3u);   // category 1, N, class 2
  EXPECT_EQ(counts.hours[3][4][3], 5u);   // category 4, E, class 4
  EXPECT_EQ(counts.hours[3][12][0], 2u);  // category 4, W, class 1
  EXPECT_EQ(counts.hours[3][14][0], 6u);  // category 4, NW, class 1
  EXPECT_EQ(counts.hours[5][8][5], 2u);   // category 7 as 6, S, class 6
  EXPECT_EQ(counts.calms[0], 1u);
  EXPECT_EQ(counts.calms[3], 4u);

  const StarTable table = JointFrequency(counts);
  const double hour = 1.0 / 23.0;
  EXPECT_DOUBLE_EQ(table.fraction[0][0][1], 3 * hour);
  // Category 1 has nothing in class 1: its calm goes evenly to the 16 sectors.
  for (std::size_t s = 0; s < 16; ++s) EXPECT_DOUBLE_EQ(table.fraction[0][s][0], hour / 16) << s;
  // Category 4's four calms go 2:6 to W and NW, the sectors of its class 1.
  EXPECT_DOUBLE_EQ(table.fraction[3][12][0], (2 + 4 * 2.0 / 8) * hour);
  EXPECT_DOUBLE_EQ(table.fraction[3][14][0], (6 + 4 * 6.0 / 8) * hour);
  EXPECT_DOUBLE_EQ(table.fraction[3][4][3], 5 * hour);
  EXPECT_DOUBLE_EQ(table.fraction[5][8][5], 2 * hour);
  double sum = 0;
  std::size_t nonzero = 0;
  for (const auto& category : table.fraction)
    for (const auto& sector : category)
      for (double f : sector) {
        sum += f;
        nonzero += f > 0;
      }
  EXPECT_NEAR(sum, 1.0, 1e-12);
  EXPECT_EQ(nonzero, 16u + 1 + 3 + 1);

  const std::string csv = StarCsv(table);
  EXPECT_NE(csv.find("\n4,NW,315,1,0,1.800554,"), std::string::npos);
  EXPECT_NE(csv.find("\n6,S,180,6,11.060546,,"), std::string::npos);
  const std::string text = StarText(table, KnownCells());
  EXPECT_NE(text.find("23 hours counted, 1 skipped hours left out, 5 calms"), std::string::npos) << text;
  EXPECT_NE(text.find("All categories: 1.000000"), std::string::npos);
}

TEST(JointFrequency, SpeedClassesAndSectorsAtTheirBoundaries) {
  struct SpeedCase {
    float speed;
    int speed_class;
  };
  // Speeds of whole knots as hourprep gives them, and either side of the
  // half-knot boundaries (1.80, 3.34, 5.40, 8.49, 11.06 m/s).
  for (const SpeedCase& c : {SpeedCase{0.0F, 0},
                             {1.54F, 0},
                             {1.80F, 0},
                             {1.81F, 1},
                             {3.34F, 1},
                             {3.35F, 2},
                             {5.40F, 2},
                             {5.41F, 3},
                             {8.48F, 3},
                             {8.49F, 4},
                             {11.06F, 4},
                             {11.07F, 5},
                             {40.0F, 5}}) {
    EXPECT_EQ(SpeedClass(c.speed), c.speed_class) << c.speed;
  }
  struct SectorCase {
    float flow_vector;
    int sector;
  };
  // From N is a flow vector of 180; sectors are centred on their names.
  for (const SectorCase& c : {SectorCase{180.0F, 0},
                              {168.75F, 0},
                              {191.24F, 0},
                              {191.25F, 1},
                              {0.0F, 8},
                              {360.0F, 8},
                              {-90.0F, 4},
                              {90.0F, 12},
                              {157.5F, 15},
                              {168.74F, 15}}) {
    EXPECT_EQ(Sector(WindFromDirection(c.flow_vector)), c.sector) << c.flow_vector;
  }
  EXPECT_EQ(WindFromDirection(270.0F), 90.0F);
  EXPECT_EQ(WindFromDirection(180.0F), 0.0F);
}

TEST(Csv, DatesFromTheTwoDigitYearAndTheCentury) {
  struct Case {
    int jyr;
    int jday;
    std::optional<int> century;
    const char* date;  // nullptr: an error
  };
  const Case cases[] = {
      {89, 1, std::nullopt, "1989-01-01"},
      {49, 365, std::nullopt, "2049-12-31"},
      {50, 60, std::nullopt, "1950-03-01"},
      {0, 366, std::nullopt, "2000-12-31"},
      {88, 60, std::nullopt, "1988-02-29"},
      {89, 1, 20, "2089-01-01"},
      {5, 59, 19, "1905-02-28"},
      {0, 366, 19, nullptr},
      {89, 366, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    MetFile met;
    met.days.push_back(Day(c.jday, 1, 4, 2.0F, 0.0F));
    met.days[0].JYR = c.jyr;
    met.days[0].KST[1] = 0;
    metcore::Diagnostics diagnostics;
    const std::optional<std::string> csv = MetFileCsv(met, c.century, "year.met", diagnostics);
    if (c.date == nullptr) {
      EXPECT_FALSE(csv) << c.jyr << " " << c.jday;
      ASSERT_EQ(diagnostics.messages().size(), 1u);
      EXPECT_NE(metcore::FormatMessage(diagnostics.messages()[0]).find("year.met: error: daily record 1: day"),
                std::string::npos);
      continue;
    }
    ASSERT_TRUE(csv) << c.jyr << " " << c.jday;
    // A skipped hour has an empty category; the flow vector of 0 is a wind from 180.
    EXPECT_NE(
        csv->find("\n0," + std::string(c.date) + ",1,4,2.0,280.0,0.0,0.0,180.0,500.0,900.0\n0," + c.date + ",2,,2.0,"),
        std::string::npos)
        << *csv;
  }
}

TEST(Csv, AHeaderYearOfAnySizeNamesAYear) {
  // A met file with a header and no day: the header's year names the year,
  // whatever number the file holds there.
  MetFile met;
  met.header.surface_station = 14735;
  for (const auto& [year, named] : {std::pair{89, "1989"}, std::pair{1989, "1989"}, std::pair{2147483647, "2047"},
                                    std::pair{-2147483647 - 1, "1952"}}) {
    met.header.surface_year = year;
    EXPECT_EQ(StationYear(met), std::string("station 14735, ") + named) << year;
  }
  EXPECT_EQ(FullYear(2147483647, 19), 1947);
}

TEST(Rose, MonthsChooseTheDaysByTheirMonth) {
  MetFile met = KnownCells();
  met.days.push_back(Day(2, 6, 4, 3.0F, kFromWest));
  met.days.push_back(Day(3, 7, 4, 1.0F, kFromWest));
  met.days.push_back(Day(4, 12, 5, 3.0F, kFromEast));
  struct Case {
    const char* months;
    std::size_t counted;
    std::size_t calms;
  };
  for (const Case& c : {Case{"6-8", 48, 24}, {"12-1", 24 + 23, 5}, {"7", 24, 24}, {"2-5", 0, 0}}) {
    const std::optional<MonthRange> range = ParseMonthRange(c.months);
    ASSERT_TRUE(range) << c.months;
    const RoseCounts rose = RoseOf(CountHours(met, *range));
    EXPECT_EQ(rose.counted, c.counted) << c.months;
    EXPECT_EQ(rose.calms, c.calms) << c.months;
    // An empty selection still draws: rings, no petals.
    EXPECT_NE(RoseSvg(CountHours(met, *range), true, "x").find("</svg>"), std::string::npos);
  }
  for (const char* bad : {"", "0-3", "13", "6-", "a-b", "6-8-9", "-6"}) EXPECT_FALSE(ParseMonthRange(bad)) << bad;
}

TEST(Report, CompletenessFromLedgers) {
  // An hour ledger with one quarter short of temperatures, and a mixing
  // ledger with the day before and the day after the year.
  std::string hours =
      "date,hour,card_line,ceiling,ceiling_origin,wind_direction,wind_direction_origin,wind_speed,"
      "wind_speed_origin,temperature,temperature_origin,total_cover,total_cover_origin,opaque_cover,"
      "opaque_cover_origin\n";
  auto row = [&](const std::string& date, const std::string& hour, const char* temperature, const char* opaque) {
    hours += date + "," + hour + ",\"12, a\",050,observed,27,observed,10,observed,55," + temperature +
             ",5,observed,5," + opaque + "\n";
  };
  row("1989-01-01", "00", "observed", "blank");  // opens the year: January
  for (int i = 1; i < 8; ++i) row("1989-01-0" + std::to_string(i), "0" + std::to_string(i), "observed", "blank");
  row("1989-02-01", "05", "carried", "blank");
  row("1989-04-01", "00", "carried", "blank");  // closes 31 March
  row("1989-04-01", "01", "observed", "blank");
  row("1990-01-01", "00", "absent", "blank");  // closes 31 December
  std::string mixing =
      "date,launch,morning,morning_origin,afternoon,afternoon_origin\n"
      "1988-12-31,x,500,computed,1500,no-sounding\n"
      "1989-07-01,x,500,computed,1500,no-sounding\n1989-07-02,x,500,computed,1500,computed\n"
      "1990-01-01,x,500,computed,1500,no-sounding\n";
  metcore::Completeness completeness;
  metcore::Diagnostics diagnostics;
  CountLedger(hours, "hours.csv", 1989, completeness, diagnostics);
  CountLedger(mixing, "mixing.csv", 1989, completeness, diagnostics);
  EXPECT_TRUE(diagnostics.messages().empty());
  EXPECT_EQ(completeness.Total(metcore::Field::kTemperature, 0), 10u);
  EXPECT_DOUBLE_EQ(completeness.Fraction(metcore::Field::kTemperature, 0), 0.8);
  EXPECT_EQ(completeness.Total(metcore::Field::kTemperature, 1), 1u);
  EXPECT_DOUBLE_EQ(completeness.Fraction(metcore::Field::kTemperature, 3), 0.0);
  // Cloud cover is judged by the total cover, whatever the opaque cover.
  EXPECT_DOUBLE_EQ(completeness.Fraction(metcore::Field::kCloudCover, 0), 1.0);
  EXPECT_EQ(completeness.Total(metcore::Field::kMixingHeight, 0), 0u);
  EXPECT_EQ(completeness.Total(metcore::Field::kMixingHeight, 3), 0u);
  EXPECT_DOUBLE_EQ(completeness.Fraction(metcore::Field::kMixingHeight, 2), 0.5);

  // A ledger of another year is counted, with a warning.
  metcore::Diagnostics other_year;
  metcore::Completeness other;
  CountLedger(mixing, "mixing.csv", 1991, other, other_year);
  CountLedger(hours, "hours.csv", 1991, other, other_year);
  ASSERT_EQ(other_year.warnings(), 2u);
  EXPECT_EQ(metcore::FormatMessage(other_year.messages()[0]),
            "mixing.csv: warning: all rows dated outside 1991, the met file's year; is this the ledger of the same "
            "station-year?");
  EXPECT_NE(other_year.messages()[1].text.find("all rows dated outside 1991"), std::string::npos);

  MetFile met = KnownCells();
  const ReportInputs inputs{met, &completeness, {"hours.csv", "mixing.csv"}, metcore::kDefaultMinComplete,
                            nullptr, false, false, {}};
  const std::string page = ReportHtml(inputs);
  EXPECT_NE(page.find("<th>temperature</th><td class=\"short\"><span class=\"mark\">✘</span> 80.0 %</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<th>mixing height</th><td class=\"short\"><span class=\"mark\">✘</span> no data</td>"),
            std::string::npos);
  EXPECT_NE(page.find("from hours.csv, mixing.csv"), std::string::npos);

  struct Bad {
    std::string text;  // the rows under the header, or a whole ledger from its own header
    const char* says;
  };
  const std::string header =
      "date,hour,card_line,ceiling_origin,wind_direction_origin,wind_speed_origin,temperature_origin,"
      "total_cover_origin\n";
  const std::string origins = ",observed,observed,observed,observed,observed";
  for (const Bad& bad : {Bad{"a,b\n1,2\n", "hours.csv:1: error: not a ledger"},
                         {"date,hour,temperature_origin\n1989-01-01,01,observed\n", "hours.csv:1: error: not a ledger"},
                         {"1989-01-01,01,1,observed,observed,observed,guessed,observed\n", "hours.csv:2: error: \"guessed\""},
                         {"1989-01-01,01\n", "hours.csv:2: error: 2 fields where"},
                         {"\n1989-13-01,01,1" + origins + "\n", "hours.csv:3: error: the date"},
                         {"1989-02-29,01,1" + origins + "\n", "hours.csv:2: error: the date"},
                         {"1989-01-01,24,1" + origins + "\n", "hours.csv:2: error: the hour"},
                         {"----------,01,1" + origins + "\n", "hours.csv:2: error: the date"}}) {
    metcore::Diagnostics found;
    metcore::Completeness ignored;
    const std::string text = bad.text.rfind("a,b", 0) == 0 || bad.text.rfind("date", 0) == 0 ? bad.text
                                                                                             : header + bad.text;
    CountLedger(text, "hours.csv", 1989, ignored, found);
    ASSERT_EQ(found.messages().size(), 1u) << bad.text;
    EXPECT_EQ(metcore::FormatMessage(found.messages()[0]).rfind(bad.says, 0), 0u)
        << metcore::FormatMessage(found.messages()[0]);
  }
}

TEST(Outputs, DamagedMetFileIsADataErrorWithItsOffsetAndWritesNothing) {
  test_support::TempDir dir;
  std::string bytes = FileBytes(KnownCells());
  bytes[19 + 129] = 0x10;
  test_support::WriteFile(dir.File("bad.met"), bytes);
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(RunStar({dir.File("bad.met"), dir.File("star.txt"), false}, in, out, err), metcore::ExitCode::kDataError);
  EXPECT_EQ(err.str().rfind(dir.File("bad.met") + ": error: byte 148: a broken segment", 0), 0u) << err.str();
  EXPECT_FALSE(test_support::FileExists(dir.File("star.txt")));

  std::ostringstream out2, err2;
  EXPECT_EQ(RunCsv({dir.File("none.met"), "-", std::nullopt}, in, out2, err2), metcore::ExitCode::kRunTime);
  EXPECT_NE(err2.str().find("none.met: error: cannot open"), std::string::npos) << err2.str();
  // An output that cannot be written.
  test_support::WriteFile(dir.File("good.met"), FileBytes(KnownCells()));
  std::ostringstream out3, err3;
  EXPECT_EQ(RunRose({dir.File("good.met"), dir.File("no/such/folder/rose.svg"), false, std::nullopt}, in, out3, err3),
            metcore::ExitCode::kRunTime);
  EXPECT_NE(err3.str().find("rose.svg: error: cannot write"), std::string::npos) << err3.str();
}

TEST(Outputs, StandardInputAndOutput) {
  std::istringstream in(FileBytes(KnownCells()));
  std::ostringstream out, err;
  EXPECT_EQ(RunCsv({"-", "-", std::nullopt}, in, out, err), metcore::ExitCode::kDone) << err.str();
  const std::string csv = out.str();
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 25);
}

// The batch runner calls the subcommands side by side: each run is its own.
TEST(Outputs, RunsSideBySideInThreadsGiveTheSameBytes) {
  test_support::TempDir dir;
  test_support::WriteFile(dir.File("year.met"), FileBytes(KnownCells()));
  auto run_all = [&](int i) {
    std::istringstream in;
    std::ostringstream out, err;
    const std::string n = std::to_string(i);
    RunCsv({dir.File("year.met"), dir.File("t" + n + ".csv"), std::nullopt}, in, out, err);
    RunStar({dir.File("year.met"), dir.File("t" + n + ".star"), true}, in, out, err);
    RunRose({dir.File("year.met"), dir.File("t" + n + ".svg"), true, MonthRange{1, 12}}, in, out, err);
    ReportOptions report;
    report.met = dir.File("year.met");
    report.output = dir.File("t" + n + ".html");
    RunReport(report, in, out, err);
    return err.str();
  };
  // The page says when it was made: the same moment for every thread.
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  std::vector<std::thread> threads;
  std::vector<std::string> errors(8);
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { errors[static_cast<std::size_t>(i)] = run_all(i); });
  for (std::thread& thread : threads) thread.join();
  unsetenv("SOURCE_DATE_EPOCH");
  for (const std::string& e : errors) EXPECT_EQ(e, "");
  for (const char* ext : {".csv", ".star", ".svg", ".html"}) {
    const std::string first = test_support::ReadFile(dir.File(std::string("t0") + ext));
    EXPECT_FALSE(first.empty());
    for (int i = 1; i < 8; ++i)
      EXPECT_EQ(test_support::ReadFile(dir.File("t" + std::to_string(i) + ext)), first) << ext;
  }
}

}  // namespace
}  // namespace outputs
