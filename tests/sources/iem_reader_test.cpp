// IEM ASOS downloads, comma- and tab-separated, on fixtures written for the
// tests from the service's columns: values taken from the columns, calm and
// variable and the report kind from the METAR text.
#include <gtest/gtest.h>

#include "tests/sources/reader_test_support.h"

namespace {

using namespace reader_test;
using sources::ReportKind;
using sources::Verdict;
using sources::Wind;

TEST(IemReader, CommaSeparatedRows) {
  Read r = ReadFile(Fixture("iem-dsm-2024-01.csv"));
  ASSERT_TRUE(r.read.error.empty()) << r.read.error;
  EXPECT_EQ(r.read.format, sources::Format::kIemAsos);
  EXPECT_EQ(r.read.lines, 8u);
  EXPECT_EQ(r.read.malformed, 2u);
  EXPECT_EQ(r.WarningLines(), (std::vector<std::size_t>{8, 9}));
  EXPECT_EQ(r.read.rejected_qc, 1u);

  const auto* calm = r.Line(2);
  ASSERT_NE(calm, nullptr);
  EXPECT_EQ(calm->call, "DSM");
  EXPECT_EQ(calm->utc, Utc(2024, 1, 1, 0, 54));
  EXPECT_DOUBLE_EQ(*calm->longitude, -93.6531);
  EXPECT_EQ(calm->wind, Wind::kCalm);
  EXPECT_EQ(calm->temperature.value, 21.0);
  EXPECT_EQ(calm->total_cover.value, 0);  // CLR
  EXPECT_TRUE(calm->ceiling_unlimited);
  EXPECT_TRUE(calm->kind_inferred);
  EXPECT_EQ(calm->kind, ReportKind::kRoutine);  // at the usual minute, :54

  const auto* variable = r.Line(3);
  EXPECT_EQ(variable->wind, Wind::kVariable);  // VRB04KT, drct M
  EXPECT_EQ(variable->wind_speed.value, 4.0);
  EXPECT_EQ(variable->total_cover.value, 9);  // FEW under BKN
  EXPECT_EQ(variable->ceiling.value, 40.0);   // 4000 ft

  const auto* special = r.Line(4);
  EXPECT_EQ(special->kind, ReportKind::kSpecial);  // text starts with SPECI
  EXPECT_EQ(special->report_type, "SPECI");
  EXPECT_EQ(special->ceiling.value, 8.0);
  EXPECT_EQ(special->total_cover.value, 10);

  const auto* obscured = r.Line(5);
  EXPECT_EQ(obscured->ceiling.value, 5.0);  // VV005
  EXPECT_EQ(obscured->total_cover.value, 10);

  // No METAR text: drct 0 with a speed is the old coding of VRB.
  const auto* old = r.Line(6);
  EXPECT_EQ(old->wind, Wind::kVariable);
  EXPECT_EQ(old->temperature.verdict, Verdict::kMissing);
  EXPECT_EQ(old->total_cover.value, 5);
  EXPECT_TRUE(old->ceiling_unlimited);

  const auto* gale = r.Line(7);
  EXPECT_EQ(gale->wind_speed.verdict, Verdict::kRejectedQc);  // 105 kt
  EXPECT_EQ(gale->total_cover.verdict, Verdict::kMissing);    // no sky group
  EXPECT_EQ(gale->ceiling.verdict, Verdict::kMissing);
}

// The layer columns hold four layers; a fifth is only in the report. A row
// with a report takes its sky from the report, decoded as a raw METAR line
// is; a row without one takes the columns.
TEST(IemReader, SkyComesFromTheReportWhereTheRowHasOne) {
  Read r = ReadFile(Fixture("iem-jfk-2020-06.csv"));
  ASSERT_TRUE(r.read.error.empty()) << r.read.error;
  ASSERT_EQ(r.read.observations.size(), 3u);
  const auto* five = r.Line(2);
  ASSERT_NE(five, nullptr);
  EXPECT_FALSE(five->ceiling_unlimited);
  EXPECT_EQ(five->ceiling.value, 250.0);  // BKN250, the fifth layer
  const auto* without = r.Line(3);
  ASSERT_NE(without, nullptr);
  EXPECT_TRUE(without->ceiling_unlimited);  // four scattered layers in the columns
  EXPECT_GT(five->total_cover.value, without->total_cover.value);
  // Each row with a report gives the sky of its METAR text read alone.
  for (std::size_t line : {2u, 4u}) {
    const std::string csv = test_support::ReadFile(Fixture("iem-jfk-2020-06.csv"));
    std::size_t at = 0;
    for (std::size_t n = 1; n < line; ++n) at = csv.find('\n', at) + 1;
    const std::string row = csv.substr(at, csv.find('\n', at) - at);
    Read metar = ReadText("202006151851 " + row.substr(row.rfind(',') + 1) + "\n");
    ASSERT_EQ(metar.read.observations.size(), 1u) << metar.read.error;
    const auto& alone = metar.read.observations[0];
    const auto* iem = r.Line(line);
    ASSERT_NE(iem, nullptr);
    EXPECT_EQ(iem->ceiling.value, alone.ceiling.value) << line;
    EXPECT_EQ(iem->ceiling_unlimited, alone.ceiling_unlimited) << line;
    EXPECT_EQ(iem->total_cover.value, alone.total_cover.value) << line;
    EXPECT_EQ(iem->opaque_cover.value, alone.opaque_cover.value) << line;
  }
}

TEST(IemReader, TabSeparatedWithDebugLinesAndHalfHourlyReports) {
  Read r = ReadFile(Fixture("iem-egll-2024-07.txt"));
  ASSERT_TRUE(r.read.error.empty()) << r.read.error;
  EXPECT_EQ(r.read.format, sources::Format::kIemAsos);
  EXPECT_EQ(r.read.lines, 6u);
  EXPECT_EQ(r.read.malformed, 0u);
  const auto* cavok = r.Line(4);
  ASSERT_NE(cavok, nullptr);
  EXPECT_TRUE(cavok->ceiling_unlimited);  // CAVOK, no ceiling
  EXPECT_EQ(cavok->total_cover.verdict, Verdict::kMissing);
  const auto* nsc = r.Line(5);
  EXPECT_TRUE(nsc->ceiling_unlimited);
  EXPECT_EQ(nsc->total_cover.verdict, Verdict::kMissing);
  EXPECT_EQ(r.Line(6)->wind, Wind::kVariable);  // VRB03KT, drct M
  // :50 and :20 are both usual minutes; the one report at :05 is a special.
  for (std::size_t line : {4, 5, 6, 8, 9}) EXPECT_EQ(r.Line(line)->kind, ReportKind::kRoutine) << line;
  EXPECT_EQ(r.Line(7)->kind, ReportKind::kSpecial);
  EXPECT_EQ(r.Line(7)->report_type, "SPECI");
}

TEST(IemReader, ValuesBelowZeroWhereNoneCanBeAreRejected) {
  Read r = ReadText("station,valid,tmpf,drct,sknt,skyc1,skyl1\n"
                    "DSM,2024-01-01 00:54,-5.00,270.00,-3.00,BKN,-100.00\n");
  ASSERT_EQ(r.read.observations.size(), 1u);
  const auto& o = r.read.observations[0];
  EXPECT_EQ(o.temperature.value, -5.0);
  EXPECT_EQ(o.temperature.verdict, Verdict::kObserved);
  EXPECT_EQ(o.wind_speed.verdict, Verdict::kRejectedQc);
  EXPECT_EQ(o.ceiling.verdict, Verdict::kRejectedQc);
  EXPECT_EQ(r.read.rejected_qc, 2u);
}

TEST(IemReader, DownloadInCivilTimeIsRefused) {
  Read r = ReadText("#DEBUG: Format Typ    -> comma\n#DEBUG: Time Zone     -> America/Chicago\n"
                    "station,valid,tmpf\nDSM,2024-07-01 00:54,80.00\n");
  EXPECT_EQ(r.read.format, sources::Format::kIemAsos);
  EXPECT_NE(r.read.error.find("America/Chicago"), std::string::npos);
  EXPECT_TRUE(r.read.observations.empty());
  ASSERT_EQ(r.diagnostics.messages().size(), 1u);
  EXPECT_EQ(r.diagnostics.messages()[0].where.line, 2u);
}

// Three days of a tab-separated download as the service gives it for a
// station outside the US: five #DEBUG lines, one report an hour at :40, five
// hours missing on 2 March (08 to 12 UTC), and calm at 00, 11 and 22 UTC.
TEST(IemReader, ThreeDaysOfHourlyReportsAtTheFortiethMinute) {
  Read r = ReadFile(Fixture("iem-vohy-2014-03.txt"));
  ASSERT_TRUE(r.read.error.empty()) << r.read.error;
  EXPECT_EQ(r.read.format, sources::Format::kIemAsos);
  EXPECT_EQ(r.read.lines, 67u);
  EXPECT_EQ(r.read.malformed, 0u);
  ASSERT_EQ(r.read.observations.size(), 67u);
  std::size_t routine = 0, calm = 0;
  for (const auto& o : r.read.observations) {
    routine += o.kind == ReportKind::kRoutine;
    calm += o.wind == Wind::kCalm;
  }
  EXPECT_EQ(routine, 67u);
  EXPECT_EQ(calm, 8u);  // 00, 11 and 22 UTC of each day, but 11 UTC of 2 March is in the gap
  EXPECT_EQ(r.Line(7)->utc, Utc(2014, 3, 1, 0, 40));
  EXPECT_EQ(r.Line(7 + 32)->utc, Utc(2014, 3, 2, 13, 40));  // after the gap
}

}  // namespace
