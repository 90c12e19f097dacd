// The report taken for each hour.
#include <gtest/gtest.h>

#include <vector>

#include "cards/hour_selection.h"

namespace cards {
namespace {

using namespace std::chrono;
using sources::Observation;
using sources::ReportKind;

// Every offset in these tests counts from this hour, 12:00 UTC; negative minutes are before it.
const Minutes kTop = sys_days(1983y / July / 1) + hours(12);

// The default temperature is an observed value, without which the report would not be taken at
// all.
Observation Report(int minutes_from_top, ReportKind kind, double temperature = 70) {
  Observation report;
  report.utc = kTop + minutes(minutes_from_top);
  report.kind = kind;
  report.temperature = {temperature, sources::Verdict::kObserved};
  return report;
}

// Calm wind is a second value beside the temperature, which lets this report win over a plain one
// of the same minute.
Observation WithWind(int minutes_from_top) {
  Observation report = Report(minutes_from_top, ReportKind::kRoutine);
  report.wind = sources::Wind::kCalm;
  return report;
}

TEST(HourSelection, RankThenNearestThenBeforeTheHour) {
  // The expected `taken` is a position in `reports` as listed, not in time order; nullopt means
  // that no report qualifies.
  struct Row {
    const char* what;
    std::vector<Observation> reports;
    std::optional<std::size_t> taken;
  };
  // Each row settles on one rule with the earlier ones tied or overruled: a routine report 29
  // minutes off still wins over a special one on the hour, since kind counts before distance.
  const std::vector<Row> rows = {
      {"routine before a nearer special",
       {Report(0, ReportKind::kSpecial), Report(-7, ReportKind::kRoutine)}, 1},
      {"synoptic before special, routine before synoptic",
       {Report(0, ReportKind::kSpecial), Report(-2, ReportKind::kSynoptic), Report(-29, ReportKind::kRoutine)}, 2},
      {"the nearer of two routine reports", {Report(-20, ReportKind::kRoutine), Report(-8, ReportKind::kRoutine)}, 1},
      {"as near before as after: the one before",
       {Report(5, ReportKind::kRoutine), Report(-5, ReportKind::kRoutine)}, 1},
      {"the same time twice: the one with more values", {Report(-10, ReportKind::kRoutine), WithWind(-10)}, 1},
      {"two of the same time: the one read first",
       {Report(-10, ReportKind::kRoutine, 71), Report(-10, ReportKind::kRoutine, 72)}, 0},
      {"window edges taken: 30 before", {Report(-30, ReportKind::kRoutine)}, 0},
      {"window edges taken: 10 after", {Report(10, ReportKind::kSpecial)}, 0},
      {"outside the window", {Report(-31, ReportKind::kRoutine), Report(11, ReportKind::kRoutine)}, std::nullopt},
      {"a daily summary is never taken", {Report(0, ReportKind::kOther)}, std::nullopt},
  };
  for (const Row& row : rows) {
    const ReportIndex index(row.reports);
    EXPECT_EQ(index.Select(kTop, SelectionWindow{}), row.taken) << row.what;
  }
}

TEST(HourSelection, ReportsInAnyOrderAndAWiderWindow) {
  // Files in any order: the index sorts by time.
  std::vector<Observation> reports = {Report(60, ReportKind::kRoutine), Report(-45, ReportKind::kRoutine),
                                      Report(-3, ReportKind::kSpecial)};
  // Routine and only a minute off, this one would win over the special report at -3 if its missing
  // values did not rule it out.
  Observation empty = Report(-1, ReportKind::kRoutine);
  empty.temperature = {};
  reports.push_back(empty);  // a report without any value is not taken
  const ReportIndex index(reports);
  // The reports at +60 and -45 lie outside 30 before and 10 after, which leaves the special one,
  // third in the list.
  EXPECT_EQ(index.Select(kTop, SelectionWindow{}), 2u);
  // The window is minutes before, then minutes after; 50 lets in the routine report at -45, which
  // outranks the nearer special.
  EXPECT_EQ(index.Select(kTop, SelectionWindow{50, 0}), 1u);
  EXPECT_EQ(index.Select(kTop + hours(1), SelectionWindow{}), 0u);
  // Around 10:00 the window ends at 10:10, and the earliest report is at 11:15.
  EXPECT_EQ(index.Select(kTop - hours(2), SelectionWindow{}), std::nullopt);
}

}  // namespace
}  // namespace cards
