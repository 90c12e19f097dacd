// metprep run: the met file byte for byte as hourprep writes it, the check's
// refusals, files bound by path only, and the per-hour trace checked by hand
// for three hours and against the met file's categories for the whole year.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "check/check.h"
#include "common/device.h"
#include "common/runtime.h"
#include "hourprep/driver.h"
#include "run/run.h"
#include "run/trace.h"
#include "tests/support/test_support.h"

namespace {

using metcore::ExitCode;
using test_support::FileExists;
using test_support::ReadFile;
using test_support::RunProcess;
using test_support::TempDir;
using test_support::WriteFile;

const std::string kSource = SOURCE_DIR;

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.push_back("");
  return parts;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class SampleRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    cards_ = dir_->File("sample_1989.cd144");
    mixing_ = kSource + "/examples/sample_1989.mh";
    const auto expand = RunProcess(UNPAKR_BIN, {kSource + "/examples/sample_1989.cmp", cards_}, "1\n");
    ASSERT_EQ(expand.exit_code, 0) << expand.err;
    hourprep_met_ = dir_->File("hourprep.met");
    const auto hourprep = RunProcess(HOURPREP_BIN, {cards_, mixing_, hourprep_met_});
    ASSERT_EQ(hourprep.exit_code, 0) << hourprep.err;
    hourprep_screen_ = new std::string(hourprep.out);

    run::RunOptions options;
    options.cards_path = cards_;
    options.mixing_path = mixing_;
    options.met_path = dir_->File("run.met");
    options.trace_path = dir_->File("trace.csv");
    std::ostringstream out, err;
    code_ = run::RunStationYear(options, out, err);
    summary_ = new std::string(out.str());
    messages_ = new std::string(err.str());
  }
  static void TearDownTestSuite() {
    delete hourprep_screen_;
    delete summary_;
    delete messages_;
    delete dir_;
  }

  // The trace's rows as maps from column name to text.
  static std::vector<std::map<std::string, std::string>> TraceRows() {
    const std::vector<std::string> lines = Lines(ReadFile(dir_->File("trace.csv")));
    std::vector<std::map<std::string, std::string>> rows;
    const std::vector<std::string> names = Split(lines.at(0), ',');
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> values = Split(lines[i], ',');
      EXPECT_EQ(values.size(), names.size()) << lines[i];
      std::map<std::string, std::string> row;
      for (std::size_t c = 0; c < names.size() && c < values.size(); ++c) row[names[c]] = values[c];
      rows.push_back(row);
    }
    return rows;
  }

  static TempDir* dir_;
  static std::string cards_, mixing_, hourprep_met_;
  static std::string* hourprep_screen_;
  static std::string* summary_;
  static std::string* messages_;
  static ExitCode code_;
};

TempDir* SampleRun::dir_ = nullptr;
std::string SampleRun::cards_, SampleRun::mixing_, SampleRun::hourprep_met_;
std::string* SampleRun::hourprep_screen_ = nullptr;
std::string* SampleRun::summary_ = nullptr;
std::string* SampleRun::messages_ = nullptr;
ExitCode SampleRun::code_ = ExitCode::kRunTime;

TEST_F(SampleRun, MetFileAndScreenEqualHourprepsAndTheSummaryCountsTheYear) {
  EXPECT_EQ(code_, ExitCode::kDone) << *messages_;
  const std::string met = ReadFile(dir_->File("run.met"));
  EXPECT_GT(met.size(), 365u * 684u);
  EXPECT_TRUE(met == ReadFile(hourprep_met_)) << "met files differ";
  EXPECT_EQ(ReadFile(dir_->File("run.txt")), *hourprep_screen_);
  EXPECT_NE(summary_->find("station 14735, year 89: 365 days written"), std::string::npos) << *summary_;
  EXPECT_NE(summary_->find("0 hours skipped"), std::string::npos) << *summary_;
  EXPECT_NE(summary_->find("sunrise 7.518, sunset 16.417"), std::string::npos) << *summary_;
  // The categories add up to every hour of the year.
  std::size_t total = 0;
  for (int k = 1; k <= 7; ++k) {
    const std::string key = std::to_string(k) + ": ";
    const std::size_t at = summary_->find(key);
    ASSERT_NE(at, std::string::npos);
    total += std::stoul(summary_->substr(at + key.size()));
  }
  EXPECT_EQ(total, 8760u);

  // Without a trace the run is told only the categories: the same counts.
  run::RunOptions options;
  options.cards_path = cards_;
  options.mixing_path = mixing_;
  options.met_path = dir_->File("untraced.met");
  std::ostringstream out, err;
  EXPECT_EQ(run::RunStationYear(options, out, err), ExitCode::kDone);
  const auto categories = [](const std::string& text) { return text.substr(text.find("categories:"), 80); };
  EXPECT_EQ(categories(out.str()), categories(*summary_));
}

// The categories of the trace are the met file's, read back by daylist.
TEST_F(SampleRun, TraceCategoriesEqualTheMetFilesForTheWholeYear) {
  const auto listing = RunProcess(DAYLIST_BIN, {dir_->File("run.met")});
  ASSERT_EQ(listing.exit_code, 0);
  std::vector<int> met_categories;
  const std::vector<std::string> lines = Lines(listing.out);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].rfind("ISTAB=", 0) != 0) continue;
    for (const std::string& row : {lines[i].substr(6), lines[i + 1]}) {
      std::istringstream values(row);
      for (int k; values >> k;) met_categories.push_back(k);
    }
  }
  const auto rows = TraceRows();
  ASSERT_EQ(rows.size(), 8760u);
  ASSERT_EQ(met_categories.size(), 8760u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int day = std::stoi(rows[i].at("loop_day"));
    const int hour = std::stoi(rows[i].at("hour"));
    ASSERT_EQ(static_cast<std::size_t>((day - 1) * 24 + hour - 1), i);
    EXPECT_EQ(std::stoi(rows[i].at("category")), met_categories[i]) << "day " << day << " hour " << hour;
  }
}

// 15 July 1989 (day 196) at latitude 42.7, longitude 73.8, zone 5, checked
// against the rules by hand: hour 03 (night), hour 05 (the first hour after
// sunrise at 4.58) and hour 12 (day).
TEST_F(SampleRun, TraceOfOneDayCheckedByHand) {
  std::map<int, std::map<std::string, std::string>> day;
  for (const auto& row : TraceRows()) {
    if (row.at("date") == "1989-07-15") day[std::stoi(row.at("hour"))] = row;
  }
  ASSERT_EQ(day.size(), 24u);
  auto number = [&](int hour, const char* column) { return std::stod(day.at(hour).at(column)); };
  auto whole = [&](int hour, const char* column) { return std::stoi(day.at(hour).at(column)); };
  const std::vector<std::string> cards = Lines(ReadFile(cards_));

  // Sun of day 196, in double from the formulas.
  const double rad = 57.29578, lat = 42.7 / rad;
  const double d = (196.0 - 1.0) * 0.0172028;
  const double solar_longitude = d * rad + std::sin(d) * 1.914827 - std::cos(d) * 0.079525 +
                                 std::sin(2 * d) * 0.019938 - std::cos(2 * d) * 0.00162 + 279.9348;
  const double sin_decl = std::sin(solar_longitude / rad) * 0.39785;
  const double cos_decl = std::sqrt(1 - sin_decl * sin_decl);
  const double noon = std::sin(d) * 0.12357 - std::cos(d) * 0.004289 + std::sin(2 * d) * 0.153809 +
                      std::cos(2 * d) * 0.060783 + 12.0;
  const double q = -(std::sin(lat) * sin_decl) / (std::cos(lat) * cos_decl);
  const double half = std::acos(q) * rad / 15.0;
  const double shift = 73.8 / 15.0 - 5.0;
  const double sunrise = noon - half + shift, sunset = noon + half + shift;
  auto elevation = [&](double h) {
    const double angle = ((h - noon) * 15.0 + (5.0 * 15.0 - 73.8)) / rad;
    return std::asin(std::cos(angle) * cos_decl * std::cos(lat) + std::sin(lat) * sin_decl) * rad;
  };
  EXPECT_NEAR(number(3, "sunrise"), sunrise, 1e-3);
  EXPECT_NEAR(number(3, "sunset"), sunset, 1e-3);
  ASSERT_LT(sunrise, 5.0);
  ASSERT_GT(sunrise, 4.0);

  // Mixing heights of the file: 14 July afternoon 2064; 15 July morning 544, afternoon 1914.
  const double previous_afternoon = 2064, morning = 544, afternoon = 1914;

  for (int hour : {3, 5, 12}) {
    SCOPED_TRACE(hour);
    // The card's fields as read.
    const std::string& card = cards.at(static_cast<std::size_t>(whole(hour, "card_line") - 1));
    EXPECT_EQ(card.substr(5, 6), "890715");
    EXPECT_EQ(std::stoi(card.substr(11, 2)), hour);
    EXPECT_EQ(day.at(hour).at("ceiling"), card.substr(13, 3));
    EXPECT_EQ(day.at(hour).at("cover"), card.substr(78, 1));
    EXPECT_EQ(whole(hour, "wind_speed"), std::stoi(card.substr(40, 2)));
    EXPECT_EQ(whole(hour, "temperature"), std::stoi(card.substr(46, 3)));
    const double knots = std::stoi(card.substr(40, 2));
    EXPECT_NEAR(number(hour, "speed"), std::max(knots * 0.51444, 1.0), 1e-5);
    EXPECT_NEAR(number(hour, "temperature_k"), (std::stoi(card.substr(46, 3)) - 32.0) * 0.5556 + 273.15, 1e-4);
  }

  // Hour 03, night: cover 6 tenths (above 4) gives index -1; a calm wind is
  // row 1, where index -1 is category 6; hour 02 had 5, so no limit.
  // Before sunrise and not neutral: HLH2 is the morning value, HLH1 the
  // overnight line from the previous afternoon at sunset.
  EXPECT_EQ(day.at(3).at("radiation_case"), "night");
  EXPECT_EQ(whole(3, "cloud_cover"), 6);
  EXPECT_EQ(whole(3, "wind_speed"), 0);
  EXPECT_EQ(whole(3, "net_radiation_index"), -1);
  EXPECT_EQ(whole(3, "category_table"), 6);
  EXPECT_EQ(whole(2, "category"), 5);
  EXPECT_EQ(whole(3, "category"), 6);
  EXPECT_EQ(day.at(3).at("mixing_case"), "before-sunrise");
  EXPECT_NEAR(number(3, "hlh2"), morning, 1e-3);
  EXPECT_NEAR(number(3, "hlh1"),
              ((24.0 - sunset) + 3.0) / (38.0 - sunset) * (afternoon - previous_afternoon) + previous_afternoon,
              0.01);

  // Hour 05, the first after sunrise: elevation about 4 degrees, at or below
  // 15, so insolation class 1; cover 4 (5 or less) keeps index 1; calm, row 1,
  // index 1 is category 3; hour 04 had 5, so the one-step limit makes it 4.
  // Morning after a pre-sunrise category of 5: rising from the morning value.
  EXPECT_EQ(day.at(5).at("radiation_case"), "day");
  EXPECT_NEAR(number(5, "solar_elevation"), elevation(5.0), 2e-3);
  EXPECT_LT(elevation(5.0), 15.0);
  EXPECT_EQ(whole(5, "cloud_cover"), 4);
  EXPECT_EQ(whole(5, "net_radiation_index"), 1);
  EXPECT_EQ(whole(5, "category_table"), 3);
  EXPECT_EQ(whole(4, "category"), 5);
  EXPECT_EQ(whole(5, "category"), 4);
  EXPECT_EQ(day.at(5).at("mixing_case"), "morning");
  EXPECT_NEAR(number(5, "hlh2"), (5.0 - sunrise) / (14.0 - sunrise) * (afternoon - morning) + morning, 0.01);
  EXPECT_NEAR(number(5, "hlh1"), ((5.0 - sunrise) * afternoon) / (14.0 - sunrise), 0.01);

  // Hour 12, day: elevation about 69 degrees, above 60, class 4; cover 2
  // keeps index 4; 8 knots is row 8, where index 4 is category 2; hour 11
  // had 3, so no limit.
  EXPECT_EQ(day.at(12).at("radiation_case"), "day");
  EXPECT_NEAR(number(12, "solar_elevation"), elevation(12.0), 2e-3);
  EXPECT_GT(elevation(12.0), 60.0);
  EXPECT_EQ(whole(12, "cloud_cover"), 2);
  EXPECT_EQ(whole(12, "wind_speed"), 8);
  EXPECT_EQ(whole(12, "net_radiation_index"), 4);
  EXPECT_EQ(whole(12, "category_table"), 2);
  EXPECT_EQ(whole(11, "category"), 3);
  EXPECT_EQ(whole(12, "category"), 2);
  EXPECT_NEAR(number(12, "hlh2"), (12.0 - sunrise) / (14.0 - sunrise) * (afternoon - morning) + morning, 0.01);
}

// A card file that stops in May: no met file by default; with
// --allow-incomplete the met file is hourprep's and the exit code still 3.
// A data error writes nothing.
TEST_F(SampleRun, RefusesDataErrorsAndIncompleteYearsUnlessAllowed) {
  TempDir dir;
  const std::vector<std::string> lines = Lines(ReadFile(cards_));
  std::string may;
  for (std::size_t i = 0; i < 3624; ++i) may += lines[i] + "\n";
  WriteFile(dir.File("may.cd144"), may);
  run::RunOptions options;
  options.cards_path = dir.File("may.cd144");
  options.mixing_path = mixing_;
  options.met_path = dir.File("may.met");
  std::ostringstream out, err;
  EXPECT_EQ(run::RunStationYear(options, out, err), ExitCode::kIncomplete);
  EXPECT_FALSE(FileExists(dir.File("may.met")));
  EXPECT_NE(err.str().find("--allow-incomplete"), std::string::npos) << err.str();

  options.allow_incomplete = true;
  std::ostringstream out2, err2;
  EXPECT_EQ(run::RunStationYear(options, out2, err2), ExitCode::kIncomplete);
  const auto hourprep = RunProcess(HOURPREP_BIN, {dir.File("may.cd144"), mixing_, dir.File("hourprep.met")});
  EXPECT_TRUE(ReadFile(dir.File("may.met")) == ReadFile(dir.File("hourprep.met")));
  EXPECT_NE(out2.str().find("151 days written"), std::string::npos) << out2.str();

  std::string compressed_as_cards = ReadFile(kSource + "/examples/sample_1989.cmp");
  WriteFile(dir.File("cmp.cd144"), compressed_as_cards);
  options.cards_path = dir.File("cmp.cd144");
  options.met_path = dir.File("cmp.met");
  std::ostringstream out3, err3;
  EXPECT_EQ(run::RunStationYear(options, out3, err3), ExitCode::kDataError);
  EXPECT_FALSE(FileExists(dir.File("cmp.met")));
}

// The outputs are written whole when the run ends: one that is an input
// (by name or through a link) or another output is refused before anything
// is written, and a gzip input, which hourprep would read as it stands, too;
// a longer file where the met file goes is replaced by it.
TEST_F(SampleRun, OutputsAreWrittenWholeAndNeverOverAnInput) {
  TempDir dir;
  const std::string cards = dir.File("cards.cd144");
  WriteFile(cards, ReadFile(cards_));
  ASSERT_EQ(::symlink(cards.c_str(), dir.File("link.met").c_str()), 0);
  struct Case {
    std::string met, screen, named;
  };
  const Case cases[] = {
      {cards, "", cards},
      {dir.File("link.met"), "", dir.File("link.met")},
      {dir.File("a.met"), dir.File("a.met"), dir.File("a.met")},
      {dir.File("b.met"), mixing_, mixing_},
  };
  for (const Case& c : cases) {
    run::RunOptions options;
    options.cards_path = cards;
    options.mixing_path = mixing_;
    options.met_path = c.met;
    options.screen_path = c.screen;
    std::ostringstream out, err;
    EXPECT_EQ(run::RunStationYear(options, out, err), ExitCode::kRunTime) << c.met;
    EXPECT_NE(err.str().find(c.named + ": error: the same file as "), std::string::npos) << err.str();
    EXPECT_TRUE(ReadFile(cards) == ReadFile(cards_)) << c.met;
    EXPECT_FALSE(FileExists(dir.File("a.met")));
  }

  gzFile gz = gzopen(dir.File("cards.gz").c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  const std::string text = ReadFile(cards_);
  gzwrite(gz, text.data(), static_cast<unsigned>(text.size()));
  gzclose(gz);
  run::RunOptions options;
  options.cards_path = dir.File("cards.gz");
  options.mixing_path = mixing_;
  options.met_path = dir.File("gz.met");
  std::ostringstream out, err;
  EXPECT_EQ(run::RunStationYear(options, out, err), ExitCode::kRunTime);
  EXPECT_NE(err.str().find("a gzip-compressed file"), std::string::npos) << err.str();
  EXPECT_FALSE(FileExists(dir.File("gz.met")));

  WriteFile(dir.File("old.met"), std::string(400000, 'x'));
  options.cards_path = cards;
  options.met_path = dir.File("old.met");
  std::ostringstream out2, err2;
  EXPECT_EQ(run::RunStationYear(options, out2, err2), ExitCode::kDone) << err2.str();
  EXPECT_TRUE(ReadFile(dir.File("old.met")) == ReadFile(hourprep_met_));
}

// Station-years side by side in threads of one process, as a batch runs
// them: every met file and trace is the one a run alone gives.
TEST_F(SampleRun, RunsSideBySideInThreads) {
  TempDir dir;
  constexpr int kThreads = 6;
  std::vector<run::RunResult> results(kThreads);
  std::vector<std::string> messages(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      run::RunOptions options;
      options.cards_path = cards_;
      options.mixing_path = mixing_;
      options.met_path = dir.File("year" + std::to_string(i) + ".met");
      options.trace_path = dir.File("trace" + std::to_string(i) + ".csv");
      std::ostringstream err;
      results[static_cast<std::size_t>(i)] = run::RunStationYearResult(options, err);
      messages[static_cast<std::size_t>(i)] = err.str();
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string met = ReadFile(hourprep_met_);
  const std::string trace = ReadFile(dir_->File("trace.csv"));
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[static_cast<std::size_t>(i)].code, ExitCode::kDone) << messages[static_cast<std::size_t>(i)];
    EXPECT_EQ(results[static_cast<std::size_t>(i)].days_written, 365);
    EXPECT_TRUE(ReadFile(dir.File("year" + std::to_string(i) + ".met")) == met);
    EXPECT_TRUE(ReadFile(dir.File("trace" + std::to_string(i) + ".csv")) == trace);
  }
}

// The check's walk of hourprep's loops says what hourprep itself does: on
// card files with lines removed, doubled, swapped or of another station,
// whether it stops, how many days it writes and how many hours it skips.
TEST_F(SampleRun, CheckForetellsWhatHourprepDoes) {
  TempDir dir;
  const std::vector<std::string> lines = Lines(ReadFile(cards_));
  std::mt19937 random(1989);
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<std::string> cards = lines;
    const int kind = trial % 5;
    std::uniform_int_distribution<std::size_t> at(1, cards.size() - 2);
    const std::size_t where = at(random);
    switch (kind) {
      case 0: cards.erase(cards.begin() + static_cast<long>(where)); break;                       // an hour missing
      case 1: cards.insert(cards.begin() + static_cast<long>(where), cards[where]); break;          // an hour twice
      case 2: std::swap(cards[where], cards[where + 1]); break;                                      // two swapped
      case 3: cards.resize(where); break;                                                            // the file ends
      case 4: cards[where].replace(0, 5, "94728"); break;                                            // another station
    }
    std::string text;
    for (const std::string& line : cards) text += line + "\n";
    const std::string path = dir.File("cards" + std::to_string(trial));
    WriteFile(path, text);
    SCOPED_TRACE("trial " + std::to_string(trial) + ", kind " + std::to_string(kind) + ", line " +
                 std::to_string(where + 1));

    const check::CheckResult checked =
        check::CheckTexts(path, text, mixing_, ReadFile(mixing_), check::CheckOptions{});

    std::istringstream keyboard;
    std::ostringstream screen, errors;
    common::Runtime runtime(common::Console{keyboard, screen, errors}, {path, mixing_, dir.File("met")},
                            common::DeviceSet::kNone);
    hourprep::RunState state;
    run::HourRecorder recorder(false);
    state.observer = &recorder;
    const int exit_code = common::RunProgram(runtime, [&state](common::Runtime& r) { hourprep::RunHourprep(r, state); });
    ASSERT_NE(exit_code, 1) << errors.str();
    const int days = exit_code == 0 ? std::min(state.loop_day, state.days_in_year) : state.loop_day - 1;
    std::size_t skipped = 0;
    for (int day = 1; day <= days; ++day)
      for (int hour = 1; hour <= 24; ++hour) skipped += recorder.Category(day, hour) == 0 ? 1 : 0;
    // Hours skipped after the file has ended are part of its early end.
    if (checked.walk.ends_early) skipped = checked.walk.skipped_hours;

    EXPECT_EQ(checked.walk.stops, exit_code == 2) << screen.str().substr(screen.str().size() > 300 ? screen.str().size() - 300 : 0);
    EXPECT_EQ(checked.walk.days_written, days);
    // After a stop the day in progress is not written, so only a run to its
    // end shows every skipped hour in the met file.
    if (exit_code == 0) {
      EXPECT_EQ(checked.walk.skipped_hours, skipped);
    }
  }
}

// A leap year: 366 days, its met file hourprep's, its trace 8784 hours.
TEST(LeapYearRun, MetFileEqualsHourprepsAndTheTraceHasEveryHour) {
  TempDir dir;
  const std::string cards = dir.File("leap.cd144");
  const std::string mixing = kSource + "/tests/chain/leap_1988.mh";
  ASSERT_EQ(RunProcess(UNPAKR_BIN, {kSource + "/tests/chain/leap_1988.cmp", cards}, "1\n").exit_code, 0);
  ASSERT_EQ(RunProcess(HOURPREP_BIN, {cards, mixing, dir.File("hourprep.met")}).exit_code, 0);
  run::RunOptions options;
  options.cards_path = cards;
  options.mixing_path = mixing;
  options.met_path = dir.File("leap.met");
  options.trace_path = dir.File("leap.csv");
  std::ostringstream err;
  const run::RunResult result = run::RunStationYearResult(options, err);
  EXPECT_EQ(result.code, ExitCode::kDone) << err.str();
  EXPECT_EQ(result.days_written, 366);
  EXPECT_EQ(result.last_julian_day, 366);
  EXPECT_TRUE(ReadFile(dir.File("leap.met")) == ReadFile(dir.File("hourprep.met")));
  const std::vector<std::string> trace = Lines(ReadFile(dir.File("leap.csv")));
  ASSERT_EQ(trace.size(), 8785u);
  EXPECT_EQ(trace[60 * 24 - 23].rfind("1988-02-29,01,60,", 0), 0u) << trace[60 * 24 - 23];
  EXPECT_EQ(trace.back().rfind("1988-12-31,24,366,", 0), 0u) << trace.back();
}

// A mixing-height file of another station (the upper-air station): the run
// goes on and its met file is hourprep's, whose header keeps both numbers.
TEST_F(SampleRun, AMixingHeightFileOfAnotherStationRunsAsHourprepDoes) {
  TempDir dir;
  std::string mixing;
  for (std::string line : Lines(ReadFile(mixing_))) mixing += line.replace(0, 5, "72558") + "\n";
  const std::string heights = dir.File("upper_air.mh");
  WriteFile(heights, mixing);
  ASSERT_EQ(RunProcess(HOURPREP_BIN, {cards_, heights, dir.File("hourprep.met")}).exit_code, 0);
  const auto result = RunProcess(METPREP_BIN, {"run", cards_, heights, "-o", dir.File("run.met")});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.err.find("note: upper-air station 72558 with surface station 14735"), std::string::npos)
      << result.err;
  EXPECT_TRUE(ReadFile(dir.File("run.met")) == ReadFile(dir.File("hourprep.met")));
}

// Names that hourprep would take for devices are plain files to metprep.
TEST_F(SampleRun, DeviceNamesAreFiles) {
  TempDir dir;
  WriteFile(dir.File("con"), ReadFile(cards_));
  WriteFile(dir.File("nul"), ReadFile(mixing_));
  const auto result = RunProcess(METPREP_BIN, {"run", "con", "nul", "-o", "user.met"}, "", dir.path());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(ReadFile(dir.File("user.met")) == ReadFile(hourprep_met_));
  EXPECT_EQ(ReadFile(dir.File("user.txt")), *hourprep_screen_);
}

}  // namespace
