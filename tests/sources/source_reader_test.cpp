// The readers' entry point: formats recognised from the content or named,
// files that cannot be read, and every sample read by its own reader.
#include <gtest/gtest.h>

#include <cmath>

#include "sources/conversions.h"
#include "tests/sources/reader_test_support.h"

namespace {

using namespace reader_test;
using sources::Format;

TEST(SourceReader, FormatsRecognisedFromTheContent) {
  struct Case {
    std::string fixture;
    Format format;
  };
  // Several formats appear in more than one form: two GHCNh versions, IEM as .csv and .txt, METAR
  // with and without stamps. Each form must lead to the same answer.
  for (const Case& c : {Case{"ohare-1983-01-01.isd", Format::kIsd}, Case{"wxpod-7026-2017.csv", Format::kGlobalHourlyCsv},
                        Case{"ghcnh-USW00024135-v1.0.psv", Format::kGhcnh},
                        Case{"ghcnh-USW00094846-v1.1.psv", Format::kGhcnh}, Case{"iem-dsm-2024-01.csv", Format::kIemAsos},
                        Case{"iem-egll-2024-07.txt", Format::kIemAsos}, Case{"metar-kord-2024-01.txt", Format::kMetar},
                        Case{"metar-kdsm-nostamp.txt", Format::kMetar}}) {
    SCOPED_TRACE(c.fixture);
    // Only the text is handed on, so the file's name and extension cannot help. The helper from
    // test_support returns the raw content, unlike the ReadFile of reader_test, which parses it.
    std::string text = test_support::ReadFile(Fixture(c.fixture));
    EXPECT_EQ(sources::IdentifyFormat(text), c.format);
  }
}

TEST(SourceReader, FormatNames) {
  for (Format f : {Format::kIsd, Format::kGlobalHourlyCsv, Format::kGhcnh, Format::kIemAsos, Format::kMetar}) {
    // Each name must lead back to its own format, so what FormatName prints can be given back as
    // input.
    EXPECT_EQ(sources::FormatFromName(sources::FormatName(f)), f);
  }
  EXPECT_EQ(sources::FormatFromName("GHCNh"), Format::kGhcnh);
  EXPECT_EQ(sources::FormatFromName("csv"), Format::kGlobalHourlyCsv);
  // An unknown name gives an empty optional, not a default format.
  EXPECT_FALSE(sources::FormatFromName("synop").has_value());
}

TEST(SourceReader, UnknownContentNamesTheFormatsTried) {
  Read r = ReadText("hello\nworld\n");
  EXPECT_FALSE(r.read.error.empty());
  for (const char* name : {"ISD", "global-hourly", "GHCNh", "IEM", "METAR"}) {
    EXPECT_NE(r.read.error.find(name), std::string::npos) << name;
  }
  // One message for the whole input, not one for each line that fits no format.
  ASSERT_EQ(r.diagnostics.messages().size(), 1u);
  EXPECT_EQ(r.diagnostics.code(), metcore::ExitCode::kRunTime);
  EXPECT_EQ(r.diagnostics.messages()[0].where.file, "text");
}

TEST(SourceReader, GivenFormatIsUsedOverTheContent) {
  // An ISD file named as GHCNh: its first line is no GHCNh header.
  std::string text = test_support::ReadFile(Fixture("ohare-1983-01-01.isd"));
  Read r = ReadText(text, {.format = Format::kGhcnh, .year = {}, .month = {}});
  // The named format is kept in the result even though the read fails; there is no fallback to
  // ISD, which the content would be recognised as.
  EXPECT_EQ(r.read.format, Format::kGhcnh);
  EXPECT_FALSE(r.read.error.empty());
}

// An IEM download given as ISD: ten of its lines warned, a count, and one
// error that names the format the content looks like.
TEST(SourceReader, WrongFormatGivenIsOneMessageNamingTheFormatItLooksLike) {
  const std::string download = test_support::ReadFile(Fixture("iem-dsm-2024-01.csv"));
  // The position just after the header's line break, so the header can be written once and only
  // the rows repeated.
  const std::size_t header = download.find('\n') + 1;
  std::string rows = download.substr(header);
  // Without a final line break, the last row of one copy would run into the first row of the next.
  if (rows.back() != '\n') rows += '\n';
  std::string text = download.substr(0, header);
  // Four copies bring the line count above the cap on warnings, which the checks below rely on.
  for (int copy = 0; copy < 4; ++copy) text += rows;
  Read r = ReadText(text, {.format = Format::kIsd, .year = {}, .month = {}});
  // The same count stands twice because not one line could be read, the header included.
  EXPECT_EQ(r.read.error, std::to_string(r.read.lines) + " of " + std::to_string(r.read.lines) +
                              " lines cannot be read as ISD fixed-width: the content looks like an IEM ASOS "
                              "download; try --format iem or leave --format out");
  // The file could be opened but its content does not fit, so this is a data error, where a
  // missing file or unknown content gives a run-time error.
  EXPECT_EQ(r.diagnostics.code(), metcore::ExitCode::kDataError);
  // The warnings stop at the cap although more lines failed; the full number appears only in the
  // error's text.
  EXPECT_EQ(r.WarningLines().size(), metcore::Diagnostics::kDefaultCap);
  EXPECT_GT(r.read.lines, metcore::Diagnostics::kDefaultCap);
  // Read as what it is (two rows of the fixture are damaged on purpose),
  // no such message.
  Read right = ReadText(text);
  EXPECT_EQ(right.read.error, "");
  // Two damaged rows in each of four copies make 8.
  EXPECT_EQ(right.read.malformed, 8U);
}

TEST(SourceReader, MissingFileIsARunTimeError) {
  Read r = ReadFile("/nonexistent/725300-94846-1983.gz");
  EXPECT_FALSE(r.read.error.empty());
  // A file that cannot be opened is reported through the result and the diagnostics, with the path
  // as it was given.
  EXPECT_EQ(r.diagnostics.code(), metcore::ExitCode::kRunTime);
  EXPECT_EQ(r.diagnostics.messages()[0].where.file, "/nonexistent/725300-94846-1983.gz");
}

TEST(SourceReader, TruncatedIsdFixtureNamesItsLine) {
  Read r = ReadFile(Fixture("pope-1973-truncated.isd"));
  // The damaged record still counts as a line, so lines is 7 and malformed is 1 of those.
  EXPECT_EQ(r.read.lines, 7u);
  EXPECT_EQ(r.read.malformed, 1u);
  EXPECT_EQ(r.WarningLines(), (std::vector<std::size_t>{4}));
  std::string printed = metcore::FormatMessage(r.diagnostics.messages()[0]);
  // rfind with position 0 can match only at the start, so this checks the prefix "path:4: warning:
  // ..." and leaves the rest of the message free.
  EXPECT_EQ(printed.rfind(Fixture("pope-1973-truncated.isd") + ":4: warning: malformed ISD record", 0), 0u) << printed;
}

TEST(SourceReader, EmptyInputIsUnknownContent) {
  Read r = ReadText("");
  EXPECT_FALSE(r.read.error.empty());
}

}  // namespace

namespace {

TEST(Conversions, OktaCodesToTenths) {
  // Table A: the lower value where a code spans two (02, 06); 09 obscured
  // is 10; 10 (partial obscuration) and 99 give none; 11-19 by category.
  const std::vector<std::pair<int, std::optional<int>>> table = {
      {0, 0},  {1, 1},   {2, 2},   {3, 4},   {4, 5},   {5, 6},   {6, 7},   {7, 9},  {8, 10},
      {9, 10}, {10, {}}, {11, 5},  {13, 5},  {14, 9},  {16, 9},  {17, 10}, {19, 10}, {99, {}}, {20, {}}};
  // An empty entry means that no cover can be given, which differs from code 0, a clear sky of 0
  // tenths. Code 20 lies past the table and also gives none.
  for (const auto& [code, tenths] : table) EXPECT_EQ(sources::TenthsFromOktaCode(code), tenths) << code;
  EXPECT_TRUE(sources::OktaCodeIsCeiling(7));
  EXPECT_TRUE(sources::OktaCodeIsCeiling(9));
  EXPECT_FALSE(sources::OktaCodeIsCeiling(4));
  // Code 17 gives 10 tenths above and yet is no ceiling, so the ceiling must be decided from the
  // code and not from the tenths.
  EXPECT_FALSE(sources::OktaCodeIsCeiling(17));  // thin overcast
  EXPECT_TRUE(sources::OktaCodeIsCeiling(18));
}

TEST(Conversions, UnitsAsTheFormatNotesGiveThem) {
  // The formula is (9 * tenths + 1600) / 50: 25 gives 1825 / 50 = 36.5, and -400 gives -2000 / 50
  // = -40, where both scales meet. These results are exact in binary, so plain equality holds.
  EXPECT_EQ(sources::FahrenheitFromTenthsCelsius(25), 36.5);
  EXPECT_EQ(sources::FahrenheitFromTenthsCelsius(-175), 0.5);
  EXPECT_EQ(sources::FahrenheitFromTenthsCelsius(-400), -40.0);
  EXPECT_DOUBLE_EQ(sources::KnotsFromTenthsMetresPerSecond(15), 2.9157667386609072);
  // 1,900 ft is 579.12 m, stored as 579, so the way back gives 579 / 30.48 = 18.996 and not 19.
  // The conversion itself does not round.
  EXPECT_DOUBLE_EQ(sources::HundredsOfFeetFromMetres(579), 18.996062992125985);  // 1,900 ft
  // Rounding ISD's tenths of m/s recovers every whole knot 0-199.
  for (int knots = 0; knots < 200; ++knots) {
    // 10 knots is 51.44 tenths of m/s, stored as 51, which gives 9.91 knots and rounds to 10.
    // Storing whole tenths is off by at most half a tenth, about 0.1 knot, well under the half
    // knot that would change the result.
    int tenths = static_cast<int>(std::lround(knots * 1852.0 / 360.0));
    EXPECT_EQ(std::lround(sources::KnotsFromTenthsMetresPerSecond(tenths)), knots) << knots;
  }
}

TEST(Conversions, ReportTypesRank) {
  using sources::ReportKind;
  // Hyphens and a trailing name do not matter: FM-15, FM15 and FM15-METAR are the same type. A
  // bare prefix is not enough, though: FM150 is not FM15, and SAOSP is special while SAO is
  // routine.
  const std::vector<std::pair<std::string_view, ReportKind>> table = {
      {"FM-15", ReportKind::kRoutine},      {"FM15", ReportKind::kRoutine},  {"FM15-METAR", ReportKind::kRoutine},
      {"SAO", ReportKind::kRoutine},        {"SAO-Airway", ReportKind::kRoutine}, {"SY-SA", ReportKind::kRoutine},
      {"SY-AU", ReportKind::kRoutine},      {"SY-MT", ReportKind::kRoutine}, {"SA-AU", ReportKind::kRoutine},
      {"S-S-A", ReportKind::kRoutine},      {"SSA", ReportKind::kRoutine},   {"AUTO", ReportKind::kRoutine},
      {"FM-12", ReportKind::kSynoptic},     {"FM12", ReportKind::kSynoptic}, {"FM-16", ReportKind::kSpecial},
      {"FM16-SPECI", ReportKind::kSpecial}, {"SAOSP", ReportKind::kSpecial}, {"SOD", ReportKind::kOther},
      {"SOM", ReportKind::kOther},          {"FM-18", ReportKind::kOther},   {"FM150", ReportKind::kOther}};
  for (const auto& [type, kind] : table) EXPECT_EQ(sources::KindFromReportType(type), kind) << type;
}

}  // namespace
