// Raw METAR and SPECI lines with and without date stamps.
#include <gtest/gtest.h>

#include "sources/metar_report.h"
#include "tests/sources/reader_test_support.h"

namespace {

using namespace reader_test;
using sources::ReportKind;
using sources::Verdict;
using sources::Wind;

TEST(MetarReader, StampedLines) {
  Read r = ReadFile(Fixture("metar-kord-2024-01.txt"));
  ASSERT_TRUE(r.read.error.empty()) << r.read.error;
  EXPECT_EQ(r.read.format, sources::Format::kMetar);
  EXPECT_EQ(r.read.lines, 10u);
  EXPECT_EQ(r.read.malformed, 1u);
  EXPECT_EQ(r.WarningLines(), (std::vector<std::size_t>{9}));
  EXPECT_EQ(r.read.observations.size(), 8u);  // the NIL report gives none
  EXPECT_EQ(r.read.rejected_qc, 1u);

  const auto* first = r.Line(1);
  // Line() gives nullptr when no observation came from that line, so the test must stop here
  // before the pointer is read.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->call, "KORD");
  EXPECT_EQ(first->utc, Utc(2024, 1, 1, 0, 51));
  EXPECT_EQ(first->kind, ReportKind::kRoutine);
  EXPECT_EQ(first->wind, Wind::kDirection);
  EXPECT_EQ(first->wind_direction.value, 250);
  EXPECT_EQ(first->wind_speed.value, 3);
  // Ceilings are in hundreds of feet and cover is in tenths: 19 is the OVC019 layer, and overcast
  // is 10.
  EXPECT_EQ(first->ceiling.value, 19);
  EXPECT_EQ(first->total_cover.value, 10);
  // The T group gives -11.1 C as -111 tenths, so (-999 + 1600) / 50 = 12.02 F. The comparison is
  // exact, so a conversion that rounds at an intermediate step could fail it.
  EXPECT_EQ(first->temperature.value, (9 * -111 + 1600) / 50.0);  // T11111144

  EXPECT_EQ(r.Line(2)->wind, Wind::kCalm);
  // The ceiling is the lowest layer that counts as one, not the layer with the most cover.
  EXPECT_EQ(r.Line(2)->ceiling.value, 12);  // BKN012 under OVC019

  const auto* special = r.Line(3);
  EXPECT_EQ(special->kind, ReportKind::kSpecial);
  EXPECT_EQ(special->wind, Wind::kVariable);
  EXPECT_EQ(special->ceiling.value, 4);  // VV004
  EXPECT_EQ(special->temperature.value, (9 * -110 + 1600) / 50.0);

  // Dated by the stamp on the line before; no keyword, one report: routine.
  const auto* gale = r.Line(5);
  ASSERT_NE(gale, nullptr);
  // The gale's own line has only day and time; year and month come from the stamp above it.
  EXPECT_EQ(gale->utc, Utc(2024, 1, 1, 2, 51));
  EXPECT_EQ(gale->kind, ReportKind::kRoutine);
  EXPECT_EQ(gale->wind_speed.verdict, Verdict::kRejectedQc);  // 112 kt
  EXPECT_EQ(gale->total_cover.value, 2);
  // Two tenths of cover make no ceiling, and that is reported as unlimited rather than as missing.
  EXPECT_TRUE(gale->ceiling_unlimited);

  EXPECT_EQ(r.Line(6)->utc, Utc(2024, 1, 1, 3, 51));
  EXPECT_EQ(r.Line(6)->total_cover.value, 0);  // CLR
  EXPECT_EQ(r.Line(7)->utc, Utc(2024, 1, 1, 4, 51));
  // 5 m/s is 18000 / 1852, about 9.72 knots. The division is not exact in binary, hence the
  // comparison with a small tolerance.
  EXPECT_DOUBLE_EQ(r.Line(7)->wind_speed.value, 5 * 3600.0 / 1852.0);  // MPS
  EXPECT_EQ(r.Line(10)->utc, Utc(2024, 1, 31, 23, 51));
  // Stamped 1 February 00:00, the report of the 31st is January's.
  EXPECT_EQ(r.Line(11)->utc, Utc(2024, 1, 31, 23, 56));
}

// A date stamp must be a date, and of the report's own day (or the day
// before, for a report filed under the first minutes after midnight); else
// the line is malformed, warned with its line, and nothing of it is kept.
TEST(MetarReader, DateStampsAreCheckedAgainstTheReportsDay) {
  // One stamped report and its outcome: either the time it must be given, or a part of the warning
  // it must cause.
  struct Row {
    const char* text;
    std::optional<std::chrono::sys_time<std::chrono::minutes>> utc;  // nothing: malformed
    const char* why;
  };
  // Each row's text ends with the time group, so this tail starts with a space and closes the
  // line. It is valid in itself, so only the stamp and the time group decide the outcome.
  const std::string report = " 18005KT 10SM CLR 03/M02 A3001\n";
  // Days are compared, not hours: a stamp of noon on the 31st accepts a report of 23:56 that day.
  // For a report of the day before, a stamp 30 minutes past midnight passes and one two hours past
  // does not. Stepping back from 1 March 2024 must land on 29 February. The last row's report is
  // of the day after its stamp, which is refused.
  const Row rows[] = {
      {"202202291653 KDSM 101653Z", std::nullopt, "the date stamp 202202291653 is not a date and time"},
      {"202203101653 KDSM 091653Z", std::nullopt, "the date stamp 202203101653 is of day 10, the report's time group of day 9"},
      {"2024-13-01 00:00 KDSM 010000Z", std::nullopt, "the date stamp 2024-13-01 00:00 is not a date and time"},
      {"202401012400 KDSM 010000Z", std::nullopt, "not a date and time"},
      {"202401311200 KDSM 312356Z", Utc(2024, 1, 31, 23, 56), ""},
      {"202402010000 KDSM 312356Z", Utc(2024, 1, 31, 23, 56), ""},
      {"202403010030 KDSM 292356Z", Utc(2024, 2, 29, 23, 56), ""},
      {"202403010200 KDSM 292356Z", std::nullopt, "is of day 1, the report's time group of day 29"},
      {"2024-03-01 00:54\nKDSM 020054Z", std::nullopt, "the date stamp 2024-03-01 00:54 (line 1) is of day 1"},
  };
  for (const Row& row : rows) {
    // The format is named so that recognition from the content plays no part, and year and month
    // stay empty so that the stamp alone can date the report.
    Read r = ReadText(std::string(row.text) + report, {.format = sources::Format::kMetar, .year = {}, .month = {}});
    if (row.utc) {
      // The next line reads element 0, so the size must be asserted first. A failure here ends the
      // whole test, not just this row.
      ASSERT_EQ(r.read.observations.size(), 1u) << row.text << ": " << r.read.error;
      EXPECT_EQ(r.read.observations[0].utc, *row.utc) << row.text;
      EXPECT_EQ(r.read.malformed, 0u) << row.text;
      continue;
    }
    EXPECT_TRUE(r.read.observations.empty()) << row.text;
    EXPECT_EQ(r.read.malformed, 1u) << row.text;
    ASSERT_EQ(r.WarningLines().size(), 1u) << row.text;
    EXPECT_EQ(r.WarningLines()[0], std::string(row.text).find('\n') == std::string::npos ? 1u : 2u) << row.text;
    EXPECT_NE(r.diagnostics.messages()[0].text.find(row.why), std::string::npos)
        << row.text << ": " << r.diagnostics.messages()[0].text;
  }
}

TEST(MetarReader, LinesWithoutStampNeedTheYearAndMonth) {
  // No year and month are given here, and a time group holds only the day, hour and minute, so the
  // undated reports cannot be placed. The whole read fails instead of skipping them.
  Read without = ReadFile(Fixture("metar-kdsm-nostamp.txt"));
  EXPECT_FALSE(without.read.error.empty());
  EXPECT_EQ(without.diagnostics.code(), metcore::ExitCode::kRunTime);
  // Nothing of such a file is kept, not even its dated first report.
  EXPECT_TRUE(without.read.observations.empty());
  // A stamp in front of a report dates that report alone. The second line does not inherit March
  // 2024 from it, so this text fails as the fixture does.
  Read mixed = ReadText("202403030054 METAR KDSM 030054Z 18005KT 10SM CLR 03/M02 A3001\n"
                        "KDSM 030154Z 18006KT 10SM CLR 02/M02 A3001\n");
  EXPECT_FALSE(mixed.read.error.empty());
  EXPECT_TRUE(mixed.read.observations.empty());

  Read r = ReadFile(Fixture("metar-kdsm-nostamp.txt"), {.format = {}, .year = 2024, .month = 3});
  ASSERT_TRUE(r.read.error.empty()) << r.read.error;
  ASSERT_EQ(r.read.observations.size(), 5u);
  EXPECT_EQ(r.Line(1)->utc, Utc(2024, 3, 3, 0, 54));
  EXPECT_EQ(r.Line(1)->kind, ReportKind::kRoutine);
  EXPECT_FALSE(r.Line(1)->kind_inferred);
  // Without a keyword the kind is worked out from the minute: :54 is the station's usual one and
  // gives routine, while :17 on the next line gives special. kind_inferred marks such a result as
  // worked out, not read.
  EXPECT_EQ(r.Line(2)->kind, ReportKind::kRoutine);  // :54, the usual minute
  EXPECT_TRUE(r.Line(2)->kind_inferred);
  EXPECT_EQ(r.Line(3)->kind, ReportKind::kSpecial);  // :17
  EXPECT_EQ(r.Line(3)->ceiling.value, 9);
}

// The given year and month apply to the first report. When the day falls from 31 to 01 the month
// moves on, here from December 1989 into January 1990, and the report of day 02 stays in that new
// month.
TEST(MetarReader, UndatedLinesGoOnIntoTheNextMonthAndYear) {
  Read r = ReadText(
      "KDSM 312254Z 18005KT 10SM CLR 03/M02 A3001\n"
      "KDSM 312354Z 18005KT 10SM CLR 03/M02 A3001\n"
      "KDSM 010054Z 18006KT 10SM CLR 02/M02 A3001\n"
      "KDSM 020054Z 18006KT 10SM CLR 02/M02 A3001\n",
      {.format = {}, .year = 1989, .month = 12});
  ASSERT_TRUE(r.read.error.empty()) << r.read.error;
  ASSERT_EQ(r.read.observations.size(), 4u);
  EXPECT_EQ(r.Line(2)->utc, Utc(1989, 12, 31, 23, 54));
  EXPECT_EQ(r.Line(3)->utc, Utc(1990, 1, 1, 0, 54));
  EXPECT_EQ(r.Line(4)->utc, Utc(1990, 1, 2, 0, 54));
}

TEST(MetarReader, GroupsOfTheCodeForm) {
  // What ParseMetar must find in one report. Temperatures are in tenths of a degree Celsius, and
  // an empty optional means the group holds no value.
  struct Case {
    std::string text;
    sources::MetarReport::WindKind wind;
    std::optional<double> knots;
    std::optional<std::int64_t> tenths;
    std::size_t layers;
  };
  using K = sources::MetarReport::WindKind;
  // The rows cover the less regular groups: a visibility split by a space, a missing dew point
  // after 12/, and slashes for missing wind and temperature. P99 is read as 100 knots, BKN///
  // still counts as a layer though it has no height, and CLR counts as none. 36 km/h is 36 /
  // 1.852, about 19.44 knots. In the last row the remark's -5.6 C replaces the rounded M05, giving
  // -56 and not -50.
  const std::vector<Case> cases = {
      {"KORD 010051Z 25003KT 1 1/2SM -SN OVC019 M11/M14 A3007", K::kDirection, 3, -110, 1},
      {"KORD 010051Z 14015G28KT 10SM FEW030 SCT050 BKN100 12/ A3007", K::kDirection, 15, 120, 3},
      {"KORD 010051Z /////KT 10SM CLR //// A3007", K::kNone, std::nullopt, std::nullopt, 0},
      {"EGLL 010050Z 240P99KT 9999 FEW000 05/M01 Q1010", K::kDirection, 100, 50, 1},
      {"EGLL 010050Z 24010KT 200V280 9999 BKN///CB 05/M01 Q1010", K::kDirection, 10, 50, 1},
      {"UUEE 010050Z 24036KMH 9999 OVC010 M05/M08 Q1010 RMK T10561094", K::kDirection, 36 / 1.852, -56, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh report for each case, so that no value left from the row before can satisfy a check.
    sources::MetarReport report;
    std::string why;
    ASSERT_TRUE(sources::ParseMetar(c.text, report, why)) << why;
    EXPECT_EQ(report.wind, c.wind);
    EXPECT_EQ(report.knots.has_value(), c.knots.has_value());
    // Both must hold a value before they are dereferenced; a mismatch has already been reported by
    // the check above.
    if (c.knots && report.knots) {
      EXPECT_DOUBLE_EQ(*report.knots, *c.knots);
    }
    EXPECT_EQ(report.tenths_celsius, c.tenths);
    EXPECT_EQ(report.layer_count, c.layers);
  }
  sources::MetarReport report;
  std::string why;
  // The time group is required: a report with only station, wind, visibility and sky does not
  // parse.
  EXPECT_FALSE(sources::ParseMetar("KORD 25003KT 10SM CLR", report, why));
  EXPECT_FALSE(sources::ParseMetar("", report, why));
}

}  // namespace
