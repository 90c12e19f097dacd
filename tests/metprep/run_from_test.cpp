// metprep run --from: cards, mixing, check and run chained for one
// station-year, on O'Hare's ISD year 1983 with constructed soundings.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

const std::string kOhare = SOURCE_DIR "/tests/data/ohare-725300-94846-1983.isd.gz";

// One 12 UTC sounding a day from 31 December 1982 to `last`, the station
// at 200 m, potential temperature rising from 250 K at the surface through
// 280, 300 and 320 K at 1,000, 2,000 and 4,000 m above it, so that every
// morning and afternoon of the year crosses below 5,000 m (temperatures in
// tenths of deg C from theta).
std::string Soundings(std::chrono::sys_days last) {
  std::string text;
  char line[160];
  auto level = [&](const char* type, double p, double z, double theta) {
    double t = theta * std::pow(p / 1000.0, 0.286) - 273.15;
    std::snprintf(line, sizeof line, "%s -9999 %6ldB%5ldB%5ldB-9999    22   300    50\n", type, std::lround(p * 100),
                  std::lround(z), std::lround(t * 10));
    text += line;
  };
  std::chrono::sys_days first{std::chrono::year(1982) / 12 / 31};
  for (auto day = first; day <= last; day += std::chrono::days(1)) {
    std::chrono::year_month_day ymd{day};
    std::snprintf(line, sizeof line, "#USM00074560 %04d %02u %02u 12 1115    4 ncdc-gts           419800  -879000\n",
                  static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    text += line;
    level("21", 990, 200, 250);
    level("10", 880, 1200, 280);
    level("10", 780, 2200, 300);
    level("10", 600, 4200, 320);
  }
  return text;
}

std::vector<std::string> Arguments(const test_support::TempDir& dir, const std::string& met) {
  return {"run",   "--from", kOhare, "--soundings", dir.File("USM00074560-data.txt"), "--year", "1983", "--lat",
          "41.98", "--lon",  "87.9", "--zone",      "6",                               "-o",     met};
}

TEST(RunFromTest, ChainsCardsMixingCheckAndRun) {
  test_support::TempDir dir;
  test_support::WriteFile(dir.File("USM00074560-data.txt"), Soundings(std::chrono::year(1984) / 1 / 1));
  const std::string met = dir.File("ord1983.met");
  auto run = test_support::RunProcess(METPREP_BIN, Arguments(dir, met));
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  for (const char* name : {"ord1983.crd", "ord1983.hours.csv", "ord1983.mh", "ord1983.mixing.csv"}) {
    EXPECT_TRUE(test_support::FileExists(dir.File(name))) << name;
  }
  EXPECT_NE(run.out.find("mixing heights of station 74560, 1983: 365 days"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("quarter 3: 92 of 92 days computed or interpolated (100.0 %)"), std::string::npos)
      << run.out;
  // The met file is hourprep's on the two files the chain wrote.
  ASSERT_TRUE(test_support::FileExists(met)) << run.err;
  EXPECT_EQ(test_support::ReadFile(met).size(), 254060u);
  auto direct =
      test_support::RunProcess(HOURPREP_BIN, {dir.File("ord1983.crd"), dir.File("ord1983.mh"), dir.File("direct.met")});
  EXPECT_EQ(direct.exit_code, 0) << direct.out;
  EXPECT_EQ(test_support::ReadFile(dir.File("direct.met")), test_support::ReadFile(met));
}

// Soundings of the first half-year only: the mixing heights are incomplete,
// so no met file unless --allow-incomplete, and the exit code is 3 either way.
TEST(RunFromTest, IncompleteMixingHeights) {
  test_support::TempDir dir;
  test_support::WriteFile(dir.File("USM00074560-data.txt"), Soundings(std::chrono::year(1983) / 6 / 30));
  const std::string met = dir.File("ord1983.met");
  auto run = test_support::RunProcess(METPREP_BIN, Arguments(dir, met));
  EXPECT_EQ(run.exit_code, 3) << run.out << run.err;
  EXPECT_FALSE(test_support::FileExists(met));
  EXPECT_NE(run.err.find("quarter 3 has mixing heights computed or interpolated for 0 of 92 days"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("no met file: the year is incomplete"), std::string::npos) << run.err;

  std::vector<std::string> arguments = Arguments(dir, met);
  arguments.push_back("--allow-incomplete");
  run = test_support::RunProcess(METPREP_BIN, arguments);
  EXPECT_EQ(run.exit_code, 3) << run.out << run.err;
  EXPECT_EQ(test_support::ReadFile(met).size(), 254060u);
}

TEST(RunFromTest, UsageErrors) {
  auto run = test_support::RunProcess(METPREP_BIN, {"run", "--from", kOhare, "-o", "x.met"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("--from takes no CARDS or MIXING and needs --soundings"), std::string::npos) << run.err;
  run = test_support::RunProcess(METPREP_BIN, {"run", "only-cards.crd", "-o", "x.met"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("give CARDS and MIXING"), std::string::npos) << run.err;
}

}  // namespace
