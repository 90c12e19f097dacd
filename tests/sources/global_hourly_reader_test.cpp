// Global-hourly CSV rows: the ISD groups split at their commas, columns by
// header name, the fixture cut from the WXPOD 7026 year and the whole sample.
#include <gtest/gtest.h>

#include "sources/global_hourly_reader.h"
#include "tests/sources/reader_test_support.h"

namespace {

using namespace reader_test;
using sources::Verdict;
using sources::Wind;

TEST(GlobalHourlyReader, ConvertsTheFixtureRows) {
  Read r = ReadFile(Fixture("wxpod-7026-2017.csv"));
  ASSERT_TRUE(r.read.error.empty()) << r.read.error;
  EXPECT_EQ(r.read.format, sources::Format::kGlobalHourlyCsv);
  EXPECT_EQ(r.read.lines, 18u);
  EXPECT_EQ(r.read.malformed, 0u);
  EXPECT_EQ(r.read.rejected_qc, 2u);  // TMP +0220,2 and +0210,2

  // VRB01KT: WND 999,9,V,0005,1; CIG 22000; TMP +0020 = 35.6 F; GF1 00.
  const auto* o = r.Line(2);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->utc, Utc(2017, 2, 10, 14, 4));
  EXPECT_EQ(o->usaf, "007026");
  EXPECT_EQ(o->wban, "99999");
  EXPECT_EQ(o->call, "");
  EXPECT_FALSE(o->latitude.has_value());  // 0.0, 0.0 placeholders
  EXPECT_EQ(o->report_type, "FM-15");
  EXPECT_EQ(o->kind, sources::ReportKind::kRoutine);
  EXPECT_EQ(o->wind, Wind::kVariable);
  EXPECT_DOUBLE_EQ(o->wind_speed.value, 5 * kKnotsPerTenthMps);
  EXPECT_TRUE(o->ceiling_unlimited);
  EXPECT_EQ(o->temperature.value, 35.6);
  EXPECT_EQ(o->total_cover.value, 0);
  EXPECT_EQ(o->opaque_cover.verdict, Verdict::kMissing);

  // 00000KT: WND 999,9,C,0000,1.
  EXPECT_EQ(r.Line(9)->wind, Wind::kCalm);
  // 14001KT... WND 110,1,N,0005,1.
  EXPECT_EQ(r.Line(10)->wind, Wind::kDirection);
  EXPECT_EQ(r.Line(10)->wind_direction.value, 110);

  // SCT075: GF1 total 99, GA1 04 = 5 tenths; CIG 99999 (missing).
  const auto* sct = r.Line(14);
  EXPECT_EQ(sct->total_cover.verdict, Verdict::kObserved);
  EXPECT_EQ(sct->total_cover.value, 5);
  EXPECT_EQ(sct->ceiling.verdict, Verdict::kMissing);
  // OVC076: GA1 08 = 10 tenths; CIG 02316 m = 76.0 hundred ft.
  const auto* ovc = r.Line(15);
  EXPECT_EQ(ovc->total_cover.value, 10);
  EXPECT_DOUBLE_EQ(ovc->ceiling.value, 2316 / 30.48);
  EXPECT_FALSE(ovc->ceiling_unlimited);

  // TMP +0220,2: suspect.
  EXPECT_EQ(r.Line(17)->temperature.verdict, Verdict::kRejectedQc);
}

TEST(GlobalHourlyReader, QuotedFieldsHoldCommas) {
  std::vector<std::string_view> fields;
  ASSERT_TRUE(sources::SplitCsvLine(R"("a","WXPOD 7026, AF",,"x ""y"" z",3)", fields));
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[1], "WXPOD 7026, AF");
  EXPECT_EQ(fields[2], "");
  EXPECT_EQ(fields[3], R"(x ""y"" z)");
  EXPECT_FALSE(sources::SplitCsvLine(R"("a","open)", fields));
  EXPECT_FALSE(sources::SplitCsvLine(R"("a"b,c)", fields));
}

TEST(GlobalHourlyReader, MalformedRowsAreReportedAndSkipped) {
  std::string text = test_support::ReadFile(Fixture("wxpod-7026-2017.csv"));
  std::string header = text.substr(0, text.find('\n') + 1);
  std::string good = text.substr(header.size(), text.find('\n', header.size()) + 1 - header.size());
  std::string wrong_count = good.substr(0, good.rfind(',')) + "\n";
  std::string open_quote = "\"00702699999\",\"2017-02-10T14:04:00\n";
  std::string bad_date = good;
  bad_date.replace(bad_date.find("2017-02-10"), 10, "2017-02-30");
  std::string bad_wind = good;
  bad_wind.replace(bad_wind.find("999,9,V"), 7, "999,9");
  Read r = ReadText(header + good + wrong_count + open_quote + bad_date + bad_wind + good);
  EXPECT_EQ(r.read.lines, 6u);
  EXPECT_EQ(r.read.malformed, 4u);
  EXPECT_EQ(r.read.observations.size(), 2u);
  EXPECT_EQ(r.WarningLines(), (std::vector<std::size_t>{3, 4, 5, 6}));
}

TEST(GlobalHourlyReader, TheWholeSampleReadsWithoutMalformedRows) {
  Read r = ReadFile(SOURCE_DIR "/tests/data/wxpod-00702699999-2017.csv.gz");
  EXPECT_EQ(r.read.format, sources::Format::kGlobalHourlyCsv);
  EXPECT_EQ(r.read.lines, 6843u);
  EXPECT_EQ(r.read.malformed, 0u);
  std::size_t variable = 0, calm = 0;
  for (const auto& o : r.read.observations) {
    variable += o.wind == Wind::kVariable;
    calm += o.wind == Wind::kCalm;
  }
  // tests/data/README.md: type V in 2,381 rows, 2,243 of them with direction 999 (the
  // other 138 keep their direction); C in 1,525.
  EXPECT_EQ(variable, 2243u);
  EXPECT_EQ(calm, 1525u);
  EXPECT_EQ(r.read.rejected_qc, 4u);  // four TMP values flagged 2
}

}  // namespace
