// The Vienna sample (Hohe Warte, AUM00011035, 23 January to 30 June 2015):
// mixing heights from the real soundings with a surface temperature series
// built from the soundings' own surface levels, and a full-year
// mixing-height file that hourprep reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mixing/card_temperatures.h"
#include "mixing/mixing.h"
#include "mixing/sounding_readers.h"
#include "tests/support/test_support.h"

namespace mixing {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

const std::string kVienna = SOURCE_DIR "/tests/mixing/data/vienna-AUM00011035-2015.txt.gz";

sys_days Day(int y, unsigned m, unsigned d) {
  return sys_days(std::chrono::year_month_day{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)});
}

// The card line of one hour: ceiling unlimited, wind 270 degrees at 5
// knots, half cover, and the temperature in whole degrees F.
std::string CardLine(sys_days date, int hour, int fahrenheit) {
  std::chrono::year_month_day ymd{date};
  char head[32];
  std::snprintf(head, sizeof head, "11035%02d%02u%02u%02d", static_cast<int>(ymd.year()) % 100,
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), hour);
  std::string line = std::string(head) + "---";
  line.resize(38, ' ');
  line += "2705";
  line.resize(46, ' ');
  char temperature[16];
  std::snprintf(temperature, sizeof temperature, "%3d", fahrenheit);
  line += temperature;
  line.resize(55, ' ');
  line += '5';
  line.resize(78, ' ');
  line += '5';
  return line + "\r\n";
}

// The surface temperature series of the test, from the soundings' own
// surface levels: the night hours 00-11 of a local day take the surface
// level of its 00 UTC sounding (released near 00:30 local standard time),
// the day hours 12-23 that of its 12 UTC sounding (near 12:30) plus 2 deg C,
// about what a spring afternoon still gains until its maximum near 14:30.
// Days without either sounding take a smooth climate of Vienna,
// 10 - 10 cos(2 pi (day - 15) / 365) deg C; they have no morning sounding
// (or their heights are not looked at).
struct SurfaceSeries {
  std::map<sys_days, double> night, day;
};

SurfaceSeries SurfaceLevels(const std::vector<Sounding>& soundings) {
  SurfaceSeries series;
  for (const Sounding& s : soundings) {
    for (const Level& level : s.levels) {
      if (!level.surface || !level.temperature) continue;
      if (s.nominal_hour == 0) series.night[s.date] = *level.temperature;
      if (s.nominal_hour == 12) series.day[s.date] = *level.temperature + 2.0;
    }
  }
  return series;
}

int Fahrenheit(double celsius) { return static_cast<int>(std::lround(celsius * 9.0 / 5.0 + 32.0)); }

std::string CardFile(const SurfaceSeries& series) {
  std::string text;
  auto temperature = [&](sys_days date, int hour) {
    const auto& from = hour < 12 ? series.night : series.day;
    auto found = from.find(date);
    if (found != from.end()) return Fahrenheit(found->second);
    double day = static_cast<double>((date - Day(2015, 1, 1)).count() + 1);
    return Fahrenheit(10.0 - 10.0 * std::cos(2.0 * std::numbers::pi * (day - 15.0) / 365.0));
  };
  text += CardLine(Day(2015, 1, 1), 0, temperature(Day(2015, 1, 1), 0));
  for (sys_days date = Day(2015, 1, 1); date <= Day(2015, 12, 31); date += days(1)) {
    for (int hour = 1; hour < 24; ++hour) text += CardLine(date, hour, temperature(date, hour));
    text += CardLine(date + days(1), 0, temperature(date, 23));
  }
  return text;
}

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, by)) parts.push_back(part);
  return parts;
}

struct LedgerRow {
  std::map<std::string, std::string> field;
  const std::string& operator[](const std::string& name) const { return field.at(name); }
};

std::vector<LedgerRow> ReadLedger(const std::string& path) {
  std::vector<std::string> lines = Split(test_support::ReadFile(path), '\n');
  std::vector<std::string> names = Split(lines.at(0), ',');
  std::vector<LedgerRow> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> values = Split(lines[i], ',');
    values.resize(names.size());
    LedgerRow row;
    for (std::size_t k = 0; k < names.size(); ++k) row.field[names[k]] = values[k];
    rows.push_back(row);
  }
  return rows;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

class ViennaTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test_support::TempDir();
    metcore::Diagnostics diagnostics;
    std::vector<Sounding> soundings = ReadSoundingFile(kVienna, diagnostics);
    ASSERT_EQ(soundings.size(), 321u);
    test_support::WriteFile(dir_->File("vienna.crd"), CardFile(SurfaceLevels(soundings)));
    MixingOptions options;
    options.soundings = {kVienna};
    options.cards = dir_->File("vienna.crd");
    options.latitude = 48.25;
    options.longitude = -16.36;
    options.zone = -1;
    options.output = dir_->File("vienna.mh");
    options.ledger = dir_->File("vienna.csv");
    std::ostringstream out, err;
    code_ = RunMixing(options, out, err);
    out_ = out.str();
    err_ = err.str();
    rows_ = ReadLedger(options.ledger);
  }
  static void TearDownTestSuite() { delete dir_; }

  static const LedgerRow& Row(const std::string& date) {
    for (const LedgerRow& row : rows_) {
      if (row["date"] == date) return row;
    }
    throw std::runtime_error("no ledger row " + date);
  }

  static test_support::TempDir* dir_;
  static metcore::ExitCode code_;
  static std::string out_, err_;
  static std::vector<LedgerRow> rows_;
};

test_support::TempDir* ViennaTest::dir_ = nullptr;
metcore::ExitCode ViennaTest::code_ = metcore::ExitCode::kDone;
std::string ViennaTest::out_, ViennaTest::err_;
std::vector<LedgerRow> ViennaTest::rows_;

TEST_F(ViennaTest, HalfAYearIsFlaggedIncomplete) {
  EXPECT_EQ(code_, metcore::ExitCode::kIncomplete) << err_;
  // The third and fourth quarters have no sounding at all; the first starts
  // on 23 January.
  EXPECT_NE(err_.find("quarter 3 has mixing heights computed or interpolated for 0 of 92 days"), std::string::npos)
      << err_;
  EXPECT_NE(err_.find("quarter 4 has"), std::string::npos) << err_;
  EXPECT_EQ(err_.find("quarter 2 has"), std::string::npos) << err_;
  ASSERT_EQ(rows_.size(), 367u);
  EXPECT_EQ(rows_.front()["date"], "2014-12-31");
  EXPECT_EQ(rows_.back()["date"], "2016-01-01");
  for (const LedgerRow& row : rows_) {
    if (row["date"] < "2015-07-01") continue;
    EXPECT_EQ(row["morning_found"], "no-sounding") << row["date"];
    EXPECT_EQ(row["afternoon_origin"], "carried") << row["date"];
  }
}

// Monthly medians of the days computed from their own sounding. Spring
// afternoons at a mid-latitude site mix to 1,000-2,500 m, well above the
// mornings.
TEST_F(ViennaTest, MonthlyMediansArePlausible) {
  std::map<int, std::vector<double>> morning, afternoon;
  for (const LedgerRow& row : rows_) {
    if (row["date"].substr(0, 4) != "2015") continue;
    int month = std::stoi(row["date"].substr(5, 2));
    if (row["morning_found"] == "computed") morning[month].push_back(std::stod(row["morning"]));
    if (row["afternoon_found"] == "computed") afternoon[month].push_back(std::stod(row["afternoon"]));
  }
  std::string figures;
  for (int month = 3; month <= 6; ++month) {
    ASSERT_GE(afternoon[month].size(), 25u) << month;
    double am = Median(morning[month]), pm = Median(afternoon[month]);
    figures += "month " + std::to_string(month) + ": morning " + std::to_string(am) + ", afternoon " +
               std::to_string(pm) + "\n";
    EXPECT_GT(pm, am) << figures;
    EXPECT_GE(pm, 1000.0) << figures;
    EXPECT_LE(pm, 2500.0) << figures;
  }
  std::cout << figures;
}

// Three afternoons by hand. Each uses the day's 00 UTC sounding (released
// about 23:30 UTC the day before, 00:30 local standard time; the 12 UTC one
// at 12:30 is outside 06:00 +- 6 h). The surface level has no height: it is
// placed below 925 hPa by dz = 29.27 x (mean T + 273.15) x ln(p_s / 925).
// theta = (T + 273.15) (1000 / p)^0.286.
//
// 2015-03-13: surface 1000 hPa 4.6 C; 925 hPa 828 m -0.7 C; 850 hPa 1497 m
//   -6.3 C. Afternoon card temperature 4.0 + 2 = 6.0 C = 43 F = 6.111 C,
//   theta_s = 279.261 K. dz = 29.27 x 275.10 x ln(1000/925) = 627.76 m, so
//   925 hPa is 627.76 m and 850 hPa 1296.76 m above ground; theta 278.593
//   and 279.546 K. Crossing 627.76 + (0.668 / 0.953) x 669 = 1096.7 -> 1097 m.
// 2015-04-18: surface 991 hPa 8.2 C; 925 hPa 768 m 4.6 C; 850 hPa 1450 m
//   -0.7 C. Card 8.8 + 2 = 10.8 C = 51 F = 10.556 C, theta_s = 284.440 K.
//   dz = 29.27 x 279.55 x ln(991/925) = 563.94 m; theta 284.013 and 285.413
//   K at 563.94 and 1245.94 m. Crossing 563.94 + 0.3054 x 682 = 772.2 -> 772 m.
// 2015-06-16: surface 993 hPa 16.8 C; 925 hPa 803 m 11.8 C; 850 hPa 1507 m
//   7.4 C; 700 hPa 3094 m 1.2 C. Card 20.0 + 2 = 22.0 C = 72 F = 22.222 C,
//   theta_s = 295.966 K. dz = 29.27 x 287.45 x ln(993/925) = 596.84 m, the
//   surface at 206.16 m above sea level; 850 and 700 hPa at 1300.84 and
//   2887.84 m, theta 293.898 and 303.813 K. Crossing 1300.84 + 0.2086 x 1587
//   = 1631.9 -> 1632 m.
TEST_F(ViennaTest, ThreeAfternoonsByHand) {
  struct Expected {
    std::string date, launch, afternoon;
  };
  for (const Expected& e : {Expected{"2015-03-13", "2015-03-12T23:31Z", "1097"},
                            Expected{"2015-04-18", "2015-04-17T23:31Z", "772"},
                            Expected{"2015-06-16", "2015-06-15T23:38Z", "1632"}}) {
    const LedgerRow& row = Row(e.date);
    EXPECT_EQ(row["launch"], e.launch);
    EXPECT_EQ(row["afternoon_found"], "computed");
    EXPECT_EQ(row["afternoon"], e.afternoon) << e.date;
  }
  EXPECT_EQ(Row("2015-03-13")["theta_afternoon"], "279.26");
  EXPECT_EQ(Row("2015-06-16")["maximum_temperature"], "22.2");
}

// The file hourprep reads: header, then 367 days with the month and day in
// columns 8-11, and hourprep runs through the year on it.
TEST_F(ViennaTest, FullYearFileThatHourprepReads) {
  const std::string text = test_support::ReadFile(dir_->File("vienna.mh"));
  std::vector<std::string> lines = Split(text, '\n');
  ASSERT_EQ(lines.size(), 368u);
  EXPECT_EQ(lines[0], "1103515       48.2     -16.4-1\r");
  EXPECT_EQ(lines[1].substr(0, 11), "11035141231");
  EXPECT_EQ(lines[2].substr(0, 11), "11035150101");
  EXPECT_EQ(lines[367].substr(0, 11), "11035160101");
  // 2015-06-16: morning in columns 13-17, afternoon in 31-35.
  const std::string& june16 = lines[1 + 1 + 166];
  EXPECT_EQ(june16.substr(0, 11), "11035150616");
  EXPECT_EQ(june16.substr(11, 1), " ");
  EXPECT_EQ(june16.substr(12, 5), " 1543");
  EXPECT_EQ(june16.substr(17, 13), std::string(13, ' '));
  EXPECT_EQ(june16.substr(30, 5), " 1632");
  EXPECT_EQ(june16.size(), 36u);  // and CR

  auto run = test_support::RunProcess(HOURPREP_BIN, {dir_->File("vienna.crd"), dir_->File("vienna.mh"),
                                                     dir_->File("vienna.met")});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.find("MISSING"), std::string::npos) << run.out;
  // A year file: 1 + 18 + 696 x 365 + 1 bytes.
  EXPECT_EQ(test_support::ReadFile(dir_->File("vienna.met")).size(), 254060u);

  // metprep check finds no error in the pair: the file's layout, dates and
  // station agree with the card file. (It cannot see which days were
  // carried: the mixing-height file has no origins; the incompleteness is
  // mixing's own exit code 3 and its ledger.)
  auto check = test_support::RunProcess(METPREP_BIN, {"check", dir_->File("vienna.crd"), dir_->File("vienna.mh")});
  EXPECT_EQ(check.exit_code, 0) << check.err;
  EXPECT_EQ(check.err.find(": error:"), std::string::npos) << check.err;
  EXPECT_NE(check.out.find("367 daily lines of the 367 the year needs"), std::string::npos) << check.out;
}

}  // namespace
}  // namespace mixing

namespace mixing {
namespace {

// The same run through the program's command line gives the same file; a
// missing option is a usage error.
TEST_F(ViennaTest, CommandLine) {
  auto run = test_support::RunProcess(
      METPREP_BIN, {"mixing", kVienna, "--cards", dir_->File("vienna.crd"), "--lat", "48.25", "--lon", "-16.36",
                    "--zone", "-1", "-o", dir_->File("cli.mh"), "--max-gap", "2", "--morning-hour", "6", "--window",
                    "6", "--ledger", dir_->File("cli.csv")});
  EXPECT_EQ(run.exit_code, 3) << run.err;
  EXPECT_EQ(test_support::ReadFile(dir_->File("cli.mh")), test_support::ReadFile(dir_->File("vienna.mh")));
  EXPECT_EQ(test_support::ReadFile(dir_->File("cli.csv")), test_support::ReadFile(dir_->File("vienna.csv")));
  EXPECT_NE(run.out.find("quarter 2: 91 of 91 days computed or interpolated (100.0 %)"), std::string::npos)
      << run.out;

  auto usage = test_support::RunProcess(METPREP_BIN, {"mixing", kVienna, "--cards", dir_->File("vienna.crd"), "-o",
                                                      dir_->File("x.mh")});
  EXPECT_EQ(usage.exit_code, 1);
  EXPECT_NE(usage.err.find("metprep mixing: error:"), std::string::npos) << usage.err;
  EXPECT_FALSE(test_support::FileExists(dir_->File("x.mh")));
}

// Side by side in threads, as a batch runs station-years: each run gives
// the file and ledger of the run alone.
TEST_F(ViennaTest, RunsSideBySide) {
  constexpr int kRuns = 4;
  std::vector<metcore::ExitCode> codes(kRuns);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) {
    threads.emplace_back([i, &codes] {
      MixingOptions options;
      options.soundings = {kVienna};
      options.cards = dir_->File("vienna.crd");
      options.latitude = 48.25;
      options.longitude = -16.36;
      options.zone = -1;
      options.output = dir_->File("thread" + std::to_string(i) + ".mh");
      options.ledger = dir_->File("thread" + std::to_string(i) + ".csv");
      std::ostringstream out, err;
      codes[static_cast<std::size_t>(i)] = RunMixing(options, out, err);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ(codes[static_cast<std::size_t>(i)], metcore::ExitCode::kIncomplete);
    EXPECT_EQ(test_support::ReadFile(dir_->File("thread" + std::to_string(i) + ".mh")),
              test_support::ReadFile(dir_->File("vienna.mh")));
    EXPECT_EQ(test_support::ReadFile(dir_->File("thread" + std::to_string(i) + ".csv")),
              test_support::ReadFile(dir_->File("vienna.csv")));
  }
}

}  // namespace
}  // namespace mixing
