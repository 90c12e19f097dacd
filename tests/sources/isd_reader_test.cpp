// ISD fixed-width records read into observations: conversions checked by
// hand on real records, malformed records reported and skipped, and the two
// sample years read whole.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <string>

#include "sources/isd_reader.h"
#include "sources/source_reader.h"
#include "tests/support/test_support.h"

namespace {

using sources::Observation;
using sources::Verdict;
using sources::Wind;

// Records cut from the O'Hare 1983 and Pope AFB 1973 years of the
// haydenth/ish_parser test data (MIT), only their first columns kept where
// the rest is not needed (the length field is then set to what remains).
// Lines marked EDITED have one field changed from the real record, to show
// a code that the samples do not hold.
std::string Cut(std::string line) {
  // Recomputes columns 1-4 for a record cut at a group boundary.
  std::string length = std::to_string(line.size() - 105);
  line.replace(0, 4, std::string(4 - length.size(), '0') + length);
  return line;
}

const std::string kOhare1 = Cut(
    "047472530094846198301010000C+41983-087900SY-SA+0201ORD  V0202505N00465010064MN0240005N1+00065-00615102195"
    "ADDAA101000095AA206000091AG10000AY101999GA1999+010064064GD14085+0099099GD20995+9999999GD30995+9999999"
    "GD40995+9999999GF108085081051012501999999");
const std::string kOhare4 = Cut(
    "043372530094846198301010300C+41983-087900SAO  +0201ORD  V0202405N004152200059N0240005N1-00065-00615102195"
    "ADDAA101000095AG10000GA1999+010064064GA2999+999999999GA3999+999999999GA4999+999999999GD12015+0099099"
    "GD20005+9999999GD30005+9999999GD40005+9999999GF101015999051999999001991");
// GF1 total 99: the total comes from the layers (GA1 coverage 99, GD
// states 0 = clear); the opaque total 00 is reported.
const std::string kOhare37 = Cut(
    "056372530094846198301021200C+41983-087900SY-SA+0201ORD  V0203005N002152200059N0240005N1-00615-00895102505"
    "ADDAA101000095AA206000091AG14000AY101999GA1999+036584034GA2999+999999999GA3999+999999999GA4999+999999999"
    "GD10005+9999999GD20005+9999999GD30005+9999999GF199009011001999999071991");
// Calm coded dir 999, type 9, speed 0000.
const std::string kOhare178 = Cut(
    "036072530094846198301080900C+41983-087900SAO  +0201ORD  V0209995900005006404MN0240005N1-00285-00505102505"
    "ADDAA101000095AG10000GA1999+006404064GD14085+0063099GD20995+9999999GD30995+9999999GD40995+9999999"
    "GF108085999051999999999999");
// Thin overcast: 10 tenths, 4 opaque, no ceiling.
const std::string kOhare1295 = Cut(
    "029372530094846198302232200C+41983-087900SAO  +0201ORD  V02099959000052200059N0192005N1+00835-00175101105"
    "ADDAA101000095AG10999GD14995+0750093GD20995+9999999GD30995+9999999GD40995+9999999"
    "GF108035999999999999999999");
// Air temperature with quality code 6 (suspect, NCEI source).
const std::string kOhare3572 = Cut(
    "030572530094846198305291900C+41983-087900SAO  +0201ORD  V0203105N00525001224MN0040005N1+00946+00675100385"
    "ADDAA101009995AG10999GD13995+0012099GD23995+0030099GD34995+0138099GD40995+9999999"
    "GF108085999999999999999999");
// Calm coded type C, speed 0000.
const std::string kPope26 =
    "0044723030137141973010201004+35167-079017SAO  +0066POB  V0209999C000010057019N0064371N9+01601+01601999999"
    "ADDGF108991999999999999999999MA1102001999999";
// GF1 total 99: from the GD layers, BKN (state 3) under OVC (state 4).
const std::string kPope676 = Cut(
    "0133723030137141973012903004+35167-079017SAO  +0066POB  V0202501N006110021019N0112651N1+00831+00721100231"
    "ADDGD13991+0045019GD24991+0099019GF199999999061999999001001MA1100201999999");
// Air temperature with quality code 2 (suspect).
const std::string kPope4126 = Cut(
    "0195723030137141973062121004+35167-079017SAO  +0066POB  V0201701N003010075019N0032001N1+02052+02051101981"
    "ADDGD13991+0075019GD24991+0300019GF108991999091999999071999");
// The second record of the duplicated hour: every value missing.
const std::string kPope5082 =
    "0085723030137141973073117003+35167+999999SAO  +9999066POV020999999999999999999999999999+99999+99999999999"
    "ADDGF102991999999999999999999MA1999999999999MW1001EQDQ01 102783APOA  Q02 001223SCOCIG";

// EDITED from kPope676: air temperature +0025 (2.5 deg C = 36.5 deg F).
std::string HalfDegree() {
  std::string line = kPope676;
  line.replace(87, 5, "+0025");
  return line;
}
// EDITED from kPope676: air temperature -0175 (-17.5 deg C = 0.5 deg F).
std::string NegativeHalfDegree() {
  std::string line = kPope676;
  line.replace(87, 5, "-0175");
  return line;
}
// EDITED from kPope676: wind speed 0515 (51.5 m/s = 100.1 kt).
std::string HundredKnots() {
  std::string line = kPope676;
  line.replace(65, 4, "0515");
  return line;
}
// EDITED from kPope26: type C with speed 9999, as SYNOP records carry it.
std::string CalmWithoutSpeed() {
  std::string line = kPope26;
  line.replace(65, 4, "9999");
  return line;
}
// EDITED from kPope5082: CAVOK Y, ceiling 99999 (as a CAVOK METAR has it).
std::string Cavok() {
  std::string line = kPope5082;
  line[77] = 'Y';
  return line;
}
// EDITED from kOhare1: wind type V with direction 999 (variable).
std::string Variable() {
  std::string line = kOhare1;
  line.replace(60, 3, "999");
  line[64] = 'V';
  return line;
}

struct Expected {
  std::string name;
  std::string line;
  Wind wind;
  double direction;  // when kDirection
  std::optional<double> knots;
  Verdict temperature_verdict;
  double fahrenheit;  // when reported
  std::optional<double> ceiling;  // hundreds of feet; nothing = unlimited
  Verdict ceiling_verdict;
  std::optional<double> total, opaque;
  Verdict speed_verdict = Verdict::kObserved;
};

constexpr double kUnlimited = -1;

Observation ReadOne(const std::string& line, metcore::Diagnostics& diagnostics) {
  sources::SourceRead read =
      sources::ReadSourceText(line + "\n", "test.isd", {.format = sources::Format::kIsd, .year = {}, .month = {}}, diagnostics);
  EXPECT_EQ(read.malformed, 0u);
  EXPECT_EQ(read.observations.size(), 1u);
  return read.observations.empty() ? Observation{} : read.observations.front();
}

TEST(IsdReader, ConvertsRealRecordsToCardUnits) {
  const Verdict kObs = Verdict::kObserved, kMiss = Verdict::kMissing, kRej = Verdict::kRejectedQc;
  const std::vector<Expected> cases = {
      // 46 tenths m/s = 8.94 kt; 6 tenths deg C = 33.08 F; 1006 m = 33.0 hundred ft.
      {"ohare-1", kOhare1, Wind::kDirection, 250, 46 * 3600.0 / 18520, kObs, 33.08, 1006 / 30.48, kObs, 10, 10},
      {"ohare-4-unlimited", kOhare4, Wind::kDirection, 240, 41 * 3600.0 / 18520, kObs, 30.92, kUnlimited, kObs, 1, 1},
      {"ohare-37-gf1-99-from-layers", kOhare37, Wind::kDirection, 300, 21 * 3600.0 / 18520, kObs, 21.02, kUnlimited,
       kObs, 0, 0},
      {"ohare-178-calm-type-9", kOhare178, Wind::kCalm, 0, 0.0, kObs, 26.96, 640 / 30.48, kObs, 10, 10},
      {"ohare-1295-thin-overcast", kOhare1295, Wind::kCalm, 0, 0.0, kObs, 46.94, kUnlimited, kObs, 10, 4},
      {"ohare-3572-temperature-qc-6", kOhare3572, Wind::kDirection, 310, 52 * 3600.0 / 18520, kRej, 48.92,
       122 / 30.48, kObs, 10, 10},
      {"pope-26-calm-type-c", kPope26, Wind::kCalm, 0, 0.0, kObs, 60.8, 570 / 30.48, kObs, 10, std::nullopt},
      {"pope-676-gd-layers", kPope676, Wind::kDirection, 250, 61 * 3600.0 / 18520, kObs, 46.94, 210 / 30.48, kObs,
       10, std::nullopt},
      {"pope-4126-temperature-qc-2", kPope4126, Wind::kDirection, 170, 30 * 3600.0 / 18520, kRej, 68.9, 750 / 30.48,
       kObs, 10, std::nullopt},
      {"pope-5082-all-missing", kPope5082, Wind::kMissing, 0, std::nullopt, kMiss, 0, 0, kMiss, 2, std::nullopt},
      {"edited-half-degree", HalfDegree(), Wind::kDirection, 250, 61 * 3600.0 / 18520, kObs, 36.5, 210 / 30.48,
       kObs, 10, std::nullopt},
      {"edited-negative-half", NegativeHalfDegree(), Wind::kDirection, 250, 61 * 3600.0 / 18520, kObs, 0.5,
       210 / 30.48, kObs, 10, std::nullopt},
      {"edited-100-knots", HundredKnots(), Wind::kDirection, 250, 515 * 3600.0 / 18520, kObs, 46.94, 210 / 30.48,
       kObs, 10, std::nullopt, kRej},
      {"edited-type-c-speed-9999", CalmWithoutSpeed(), Wind::kMissing, 0, std::nullopt, kObs, 60.8, 570 / 30.48,
       kObs, 10, std::nullopt, kMiss},
      {"edited-cavok", Cavok(), Wind::kMissing, 0, std::nullopt, kMiss, 0, kUnlimited, kObs, 2, std::nullopt},
      {"edited-variable", Variable(), Wind::kVariable, 0, 46 * 3600.0 / 18520, kObs, 33.08, 1006 / 30.48, kObs, 10,
       10},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.name);
    metcore::Diagnostics diagnostics;
    Observation o = ReadOne(c.line, diagnostics);
    EXPECT_EQ(o.wind, c.wind);
    if (c.wind == Wind::kDirection) {
      EXPECT_EQ(o.wind_direction.verdict, Verdict::kObserved);
      EXPECT_EQ(o.wind_direction.value, c.direction);
    }
    if (c.knots) {
      EXPECT_EQ(o.wind_speed.verdict, c.speed_verdict);
      EXPECT_DOUBLE_EQ(o.wind_speed.value, *c.knots);
    } else {
      EXPECT_EQ(o.wind_speed.verdict, Verdict::kMissing);
    }
    EXPECT_EQ(o.temperature.verdict, c.temperature_verdict);
    // Exact: tenths of a degree become a double without rounding error
    // where the result has at most two decimals that are a half or zero.
    if (c.temperature_verdict != Verdict::kMissing) {
      EXPECT_NEAR(o.temperature.value, c.fahrenheit, 1e-12);
    }
    EXPECT_EQ(o.ceiling.verdict, c.ceiling_verdict);
    if (c.ceiling_verdict == Verdict::kObserved) {
      bool unlimited = c.ceiling && *c.ceiling == kUnlimited;
      EXPECT_EQ(o.ceiling_unlimited, unlimited);
      if (!unlimited) {
      EXPECT_DOUBLE_EQ(o.ceiling.value, *c.ceiling);
    }
    }
    ASSERT_EQ(o.total_cover.observed(), c.total.has_value());
    if (c.total) {
      EXPECT_EQ(o.total_cover.value, *c.total);
    }
    ASSERT_EQ(o.opaque_cover.observed(), c.opaque.has_value());
    if (c.opaque) {
      EXPECT_EQ(o.opaque_cover.value, *c.opaque);
    }
  }
}

TEST(IsdReader, HalvesOfADegreeAreExact) {
  metcore::Diagnostics diagnostics;
  EXPECT_EQ(ReadOne(HalfDegree(), diagnostics).temperature.value, 36.5);
  EXPECT_EQ(ReadOne(NegativeHalfDegree(), diagnostics).temperature.value, 0.5);
}

TEST(IsdReader, StationTimeAndReportType) {
  metcore::Diagnostics diagnostics;
  Observation o = ReadOne(kOhare1, diagnostics);
  EXPECT_EQ(o.usaf, "725300");
  EXPECT_EQ(o.wban, "94846");
  EXPECT_EQ(o.call, "ORD");
  EXPECT_EQ(o.report_type, "SY-SA");
  EXPECT_EQ(o.kind, sources::ReportKind::kRoutine);  // merged types rank as routine
  ASSERT_TRUE(o.latitude && o.longitude && o.elevation);
  EXPECT_DOUBLE_EQ(*o.latitude, 41.983);
  EXPECT_DOUBLE_EQ(*o.longitude, -87.9);
  EXPECT_EQ(*o.elevation, 201);
  using namespace std::chrono;
  EXPECT_EQ(o.utc, sys_days{1983y / January / 1});
  Observation missing = ReadOne(kPope5082, diagnostics);
  EXPECT_FALSE(missing.longitude.has_value());
  EXPECT_FALSE(missing.elevation.has_value());
}

TEST(IsdReader, MissingReportTypeIsDecidedByTheMinute) {
  // EDITED from kOhare1 and kOhare4: report type 99999, times 00:00, 01:00
  // and 01:17.
  auto untyped = [](std::string line, const char* time) {
    line.replace(41, 5, "99999");
    line.replace(23, 4, time);
    return line;
  };
  metcore::Diagnostics diagnostics;
  auto read = sources::ReadSourceText(untyped(kOhare1, "0000") + "\n" + untyped(kOhare4, "0100") + "\n" +
                                          untyped(kOhare4, "0117") + "\n",
                                      "t.isd", {}, diagnostics);
  ASSERT_EQ(read.observations.size(), 3u);
  EXPECT_EQ(read.observations[0].kind, sources::ReportKind::kRoutine);
  EXPECT_EQ(read.observations[1].kind, sources::ReportKind::kRoutine);
  EXPECT_EQ(read.observations[2].kind, sources::ReportKind::kSpecial);
  EXPECT_TRUE(read.observations[2].kind_inferred);
}

TEST(IsdReader, RejectedValuesAreCounted) {
  metcore::Diagnostics diagnostics;
  auto read = sources::ReadSourceText(kOhare3572 + "\n" + kPope4126 + "\n" + HundredKnots() + "\n" + kOhare1 + "\n",
                                      "t.isd", {}, diagnostics);
  EXPECT_EQ(read.format, sources::Format::kIsd);
  EXPECT_EQ(read.lines, 4u);
  EXPECT_EQ(read.rejected_qc, 3u);
  EXPECT_EQ(diagnostics.messages().size(), 0u);
}

TEST(IsdReader, MalformedRecordsAreReportedWithTheirLineAndSkipped) {
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"cut short", kOhare1.substr(0, 150)},
      {"shorter than the fixed sections", kOhare1.substr(0, 90)},
      {"bad date", kOhare1.substr(0, 15) + "19831301" + kOhare1.substr(23)},
      {"garbled wind", kOhare1.substr(0, 65) + "00x6" + kOhare1.substr(69)},
  };
  for (const auto& [why, line] : bad) {
    SCOPED_TRACE(why);
    metcore::Diagnostics diagnostics;
    auto read = sources::ReadSourceText(kOhare1 + "\n" + line + "\r\n" + kOhare4, "bad.isd", {}, diagnostics);
    EXPECT_EQ(read.lines, 3u);
    EXPECT_EQ(read.malformed, 1u);
    ASSERT_EQ(read.observations.size(), 2u);
    EXPECT_EQ(read.observations[1].line, 3u);
    ASSERT_EQ(diagnostics.messages().size(), 1u);
    EXPECT_EQ(diagnostics.messages()[0].severity, metcore::Severity::kWarning);
    EXPECT_EQ(diagnostics.messages()[0].where.file, "bad.isd");
    EXPECT_EQ(diagnostics.messages()[0].where.line, 2u);
  }
}

// Group lengths, id included, as the format document gives them: the first
// and last digit of each id's range, ids of one letter pair with two
// lengths, and what is no id.
TEST(IsdReader, AdditionalGroupLengthsByTheirId) {
  const std::pair<const char*, std::size_t> rows[] = {
      {"AA1", 11}, {"AA4", 11}, {"AA5", 0},  {"AW1", 6},  {"AW9", 6},  {"CN1", 21}, {"CN2", 21}, {"CN3", 19},
      {"CN4", 22}, {"CO1", 8},  {"CO2", 11}, {"CO9", 11}, {"GA1", 16}, {"GA6", 16}, {"GA7", 0},  {"GD1", 15},
      {"GF1", 26}, {"IA1", 6},  {"IA2", 12}, {"MA1", 15}, {"WJ1", 22}, {"WJ2", 0},  {"ZZ1", 0},  {"AA0", 0},
      {"aa1", 0},  {"A1A", 0},  {"@A1", 0},  {"AA", 0},   {"AA11", 0}, {"", 0},
  };
  for (const auto& [id, length] : rows) EXPECT_EQ(sources::IsdGroupLength(id), length) << id;
}

TEST(IsdReader, UnknownGroupStopsTheAdditionalSectionKeepingWhatWasRead) {
  // The GA1 layer (FEW) before the unknown id is read; the GA2 (OVC)
  // after it is not.
  std::string line = Cut(kPope26.substr(0, 105) + "ADDGA1021+006404064ZZ9123GA2081+009904064");
  metcore::Diagnostics diagnostics;
  Observation o = ReadOne(line, diagnostics);
  EXPECT_TRUE(o.total_cover.observed());
  EXPECT_EQ(o.total_cover.value, 2);
}

TEST(IsdReader, SampleYearsReadWithOnlyTheKnownTruncatedLine) {
  struct Sample {
    std::string file;
    std::size_t records, malformed, malformed_line;
  };
  for (const Sample& s : {Sample{"ohare-725300-94846-1983.isd.gz", 8760, 0, 0},
                          Sample{"pope-723030-13714-1973.isd.gz", 8581, 1, 6603}}) {
    SCOPED_TRACE(s.file);
    std::string path = SOURCE_DIR "/tests/data/" + s.file;
    metcore::Diagnostics diagnostics;
    auto read = sources::ReadSource(path, {}, diagnostics);
    ASSERT_TRUE(read.error.empty()) << read.error;
    EXPECT_EQ(read.format, sources::Format::kIsd);
    EXPECT_EQ(read.lines, s.records);
    EXPECT_EQ(read.malformed, s.malformed);
    EXPECT_EQ(read.observations.size(), s.records - s.malformed);
    if (s.malformed) {
      ASSERT_EQ(diagnostics.messages().size(), 1u);
      EXPECT_EQ(diagnostics.messages()[0].where.line, s.malformed_line);
      EXPECT_NE(diagnostics.messages()[0].text.find("230"), std::string::npos);
    }
  }
}

TEST(IsdReader, CountsOfTheOhareYear) {
  std::string path = SOURCE_DIR "/tests/data/ohare-725300-94846-1983.isd.gz";
  metcore::Diagnostics diagnostics;
  auto read = sources::ReadSource(path, {}, diagnostics);
  std::size_t calm = 0, unlimited = 0, routine = 0;
  for (const Observation& o : read.observations) {
    calm += o.wind == Wind::kCalm;
    unlimited += o.ceiling_unlimited;
    routine += o.kind == sources::ReportKind::kRoutine;
  }
  // As counted when the file was collected (tests/data/README.md): 319
  // calms (type 9, speed 0000), 3,946 records with CIG 22000, every record
  // SAO or SY-SA; one temperature flagged 6.
  EXPECT_EQ(calm, 319u);
  EXPECT_EQ(unlimited, 3946u);
  EXPECT_EQ(routine, 8760u);
  EXPECT_EQ(read.rejected_qc, 1u);
}

TEST(IsdReader, GzipFileReadTransparently) {
  test_support::TempDir dir;
  std::string path = dir.File("725300-94846-1983.gz");
  gzFile file = gzopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::string text = kOhare1 + "\n" + kOhare4 + "\n";
  gzwrite(file, text.data(), static_cast<unsigned>(text.size()));
  gzclose(file);
  metcore::Diagnostics diagnostics;
  auto read = sources::ReadSource(path, {}, diagnostics);
  EXPECT_TRUE(read.error.empty());
  EXPECT_EQ(read.observations.size(), 2u);
  EXPECT_EQ(read.observations[1].file, path);
}

}  // namespace
