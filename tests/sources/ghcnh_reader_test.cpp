// GHCNh rows in the v1.0 header (the pyIEM excerpts, real) and the v1.1
// header (a fixture written from the format notes): the same values found
// by name in both.
#include <gtest/gtest.h>

#include "sources/ghcnh_reader.h"
#include "tests/sources/reader_test_support.h"

namespace {

using namespace reader_test;
using sources::Verdict;
using sources::Wind;

TEST(GhcnhReader, OlderHeaderRealRows) {
  Read r = ReadFile(Fixture("ghcnh-USW00024135-v1.0.psv"));
  ASSERT_TRUE(r.read.error.empty()) << r.read.error;
  EXPECT_EQ(r.read.format, sources::Format::kGhcnh);
  EXPECT_EQ(r.read.lines, 5u);
  EXPECT_EQ(r.read.malformed, 0u);

  // 1931: calm (measurement code C-Calm, speed 0.0, no direction); 3.3 C.
  const auto* calm = r.Line(2);
  ASSERT_NE(calm, nullptr);
  EXPECT_EQ(calm->utc, Utc(1931, 4, 6, 15, 0));
  EXPECT_EQ(calm->usaf, "USW00024135");
  EXPECT_EQ(calm->wban, "24135");
  EXPECT_DOUBLE_EQ(*calm->longitude, -112.5014);
  EXPECT_EQ(calm->wind, Wind::kCalm);
  EXPECT_EQ(calm->temperature.value, (9 * 33 + 1600) / 50.0);
  EXPECT_EQ(calm->kind, sources::ReportKind::kRoutine);  // SAO-Airway
  // A base height without an amount is no layer: nothing about the sky.
  EXPECT_EQ(calm->total_cover.verdict, Verdict::kMissing);
  EXPECT_EQ(calm->ceiling.verdict, Verdict::kMissing);

  // 2025-01-05 21:53 FM15-METAR: 300 deg, 1.5 m/s; BKN:07 at 1036 m under
  // OVC:08 at 1402 m: ceiling 34 hundred ft, 10 tenths.
  const auto* metar = r.Line(3);
  EXPECT_EQ(metar->kind, sources::ReportKind::kRoutine);
  EXPECT_EQ(metar->wind, Wind::kDirection);
  EXPECT_EQ(metar->wind_direction.value, 300);
  EXPECT_DOUBLE_EQ(metar->wind_speed.value, 15 * kKnotsPerTenthMps);
  EXPECT_DOUBLE_EQ(metar->ceiling.value, 1036 / 30.48);
  EXPECT_EQ(metar->total_cover.value, 10);
  EXPECT_EQ(metar->temperature.value, (9 * -17 + 1600) / 50.0);

  EXPECT_EQ(r.Line(4)->kind, sources::ReportKind::kSpecial);  // FM16-SPECI
  // Empty wind fields (the report's wind group is just "KT").
  EXPECT_EQ(r.Line(6)->wind, Wind::kMissing);
  EXPECT_EQ(r.Line(6)->wind_speed.verdict, Verdict::kMissing);
}

TEST(GhcnhReader, VariableWrittenAsText) {
  Read r = ReadFile(Fixture("ghcnh-USW00026442-v1.0.psv"));
  ASSERT_EQ(r.read.observations.size(), 1u);
  const auto& o = r.read.observations[0];
  EXPECT_EQ(o.wind, Wind::kVariable);  // wind_direction "VRB"
  EXPECT_DOUBLE_EQ(o.wind_speed.value, 10 * kKnotsPerTenthMps);
  // SCT:03, SCT:03, FEW:02: 4 tenths, no ceiling.
  EXPECT_EQ(o.total_cover.value, 4);
  EXPECT_TRUE(o.ceiling_unlimited);
}

TEST(GhcnhReader, CurrentHeader) {
  Read r = ReadFile(Fixture("ghcnh-USW00094846-v1.1.psv"));
  ASSERT_TRUE(r.read.error.empty()) << r.read.error;
  EXPECT_EQ(r.read.lines, 6u);
  EXPECT_EQ(r.read.malformed, 2u);
  EXPECT_EQ(r.WarningLines(), (std::vector<std::size_t>{6, 7}));

  const auto* calm = r.Line(2);
  ASSERT_NE(calm, nullptr);
  EXPECT_EQ(calm->utc, Utc(2020, 1, 1, 0, 53));
  EXPECT_EQ(calm->wban, "94846");
  EXPECT_EQ(calm->wind, Wind::kCalm);  // 000, 0.0
  EXPECT_TRUE(calm->ceiling_unlimited);  // 22000
  EXPECT_EQ(calm->total_cover.value, 0);  // sky_condition 00;;
  EXPECT_EQ(calm->temperature.value, (9 * 144 + 1600) / 50.0);

  const auto* layers = r.Line(3);
  EXPECT_EQ(layers->temperature.value, 0.5);  // -17.5 C, exactly
  EXPECT_DOUBLE_EQ(layers->wind_speed.value, 51 * kKnotsPerTenthMps);
  EXPECT_DOUBLE_EQ(layers->ceiling.value, 1524 / 30.48);  // ceiling_height
  EXPECT_EQ(layers->total_cover.value, 10);  // FEW:02; under OVC:08;

  const auto* special = r.Line(4);
  EXPECT_EQ(special->kind, sources::ReportKind::kSpecial);  // FM16
  EXPECT_EQ(special->temperature.verdict, Verdict::kRejectedQc);  // QC c
  EXPECT_EQ(special->wind, Wind::kVariable);
  // No ceiling_height: the BKN:07; layer at 366 m.
  EXPECT_DOUBLE_EQ(special->ceiling.value, 366 / 30.48);
  EXPECT_EQ(special->total_cover.value, 9);

  const auto* rejected = r.Line(5);
  EXPECT_EQ(rejected->temperature.verdict, Verdict::kRejectedQc);  // source 220, QC 2
  EXPECT_EQ(rejected->wind_speed.verdict, Verdict::kRejectedQc);   // 52.0 m/s = 101 kt
  EXPECT_DOUBLE_EQ(rejected->ceiling.value, 213 / 30.48);
  EXPECT_EQ(r.read.rejected_qc, 3u);
}

TEST(GhcnhReader, QualityCodesBySource) {
  struct Case {
    std::string_view quality, source;
    bool rejects;
  };
  for (const Case& c : {Case{"5", "343", false}, Case{"1", "223", false}, Case{"2", "343", true},
                        Case{"6", "314", true}, Case{"5", "220", true}, Case{"4", "348", false},
                        Case{"A", "343", false}, Case{"w", "314", true}, Case{"z", "343", true},
                        Case{"", "343", false}, Case{"L", "343", true}}) {
    EXPECT_EQ(sources::GhcnhQualityRejects(c.quality, c.source), c.rejects) << c.quality << " " << c.source;
  }
}

TEST(GhcnhReader, SamplesReadWithoutMalformedRows) {
  for (std::string name : {"ghcnh-USW00024135-v1.0.psv", "ghcnh-USW00026442-v1.0.psv"}) {
    Read r = ReadFile(Fixture(name));
    EXPECT_EQ(r.read.format, sources::Format::kGhcnh);
    EXPECT_EQ(r.read.malformed, 0u);
    EXPECT_EQ(r.read.observations.size(), r.read.lines);
    EXPECT_GT(r.read.lines, 0u);
  }
}

}  // namespace
