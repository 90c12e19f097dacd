// The readers' entry point: formats recognised from the content or named,
// files that cannot be read, and every sample read by its own reader.
#include <gtest/gtest.h>

#include "tests/sources/reader_test_support.h"

namespace {

using namespace reader_test;
using sources::Format;

TEST(SourceReader, FormatsRecognisedFromTheContent) {
  struct Case {
    std::string fixture;
    Format format;
  };
  for (const Case& c : {Case{"ohare-1983-01-01.isd", Format::kIsd}, Case{"wxpod-7026-2017.csv", Format::kGlobalHourlyCsv},
                        Case{"ghcnh-USW00024135-v1.0.psv", Format::kGhcnh},
                        Case{"ghcnh-USW00094846-v1.1.psv", Format::kGhcnh}, Case{"iem-dsm-2024-01.csv", Format::kIemAsos},
                        Case{"iem-egll-2024-07.txt", Format::kIemAsos}, Case{"metar-kord-2024-01.txt", Format::kMetar},
                        Case{"metar-kdsm-nostamp.txt", Format::kMetar}}) {
    SCOPED_TRACE(c.fixture);
    std::string text = test_support::ReadFile(Fixture(c.fixture));
    EXPECT_EQ(sources::IdentifyFormat(text), c.format);
  }
}

TEST(SourceReader, FormatNames) {
  for (Format f : {Format::kIsd, Format::kGlobalHourlyCsv, Format::kGhcnh, Format::kIemAsos, Format::kMetar}) {
    EXPECT_EQ(sources::FormatFromName(sources::FormatName(f)), f);
  }
  EXPECT_EQ(sources::FormatFromName("GHCNh"), Format::kGhcnh);
  EXPECT_EQ(sources::FormatFromName("csv"), Format::kGlobalHourlyCsv);
  EXPECT_FALSE(sources::FormatFromName("synop").has_value());
}

TEST(SourceReader, UnknownContentNamesTheFormatsTried) {
  Read r = ReadText("hello\nworld\n");
  EXPECT_FALSE(r.read.error.empty());
  for (const char* name : {"ISD", "global-hourly", "GHCNh", "IEM", "METAR"}) {
    EXPECT_NE(r.read.error.find(name), std::string::npos) << name;
  }
  ASSERT_EQ(r.diagnostics.messages().size(), 1u);
  EXPECT_EQ(r.diagnostics.code(), metcore::ExitCode::kRunTime);
  EXPECT_EQ(r.diagnostics.messages()[0].where.file, "text");
}

TEST(SourceReader, GivenFormatIsUsedOverTheContent) {
  // An ISD file named as GHCNh: its first line is no GHCNh header.
  std::string text = test_support::ReadFile(Fixture("ohare-1983-01-01.isd"));
  Read r = ReadText(text, {.format = Format::kGhcnh, .year = {}, .month = {}});
  EXPECT_EQ(r.read.format, Format::kGhcnh);
  EXPECT_FALSE(r.read.error.empty());
}

TEST(SourceReader, MissingFileIsARunTimeError) {
  Read r = ReadFile("/nonexistent/725300-94846-1983.gz");
  EXPECT_FALSE(r.read.error.empty());
  EXPECT_EQ(r.diagnostics.code(), metcore::ExitCode::kRunTime);
  EXPECT_EQ(r.diagnostics.messages()[0].where.file, "/nonexistent/725300-94846-1983.gz");
}

TEST(SourceReader, TruncatedIsdFixtureNamesItsLine) {
  Read r = ReadFile(Fixture("pope-1973-truncated.isd"));
  EXPECT_EQ(r.read.lines, 7u);
  EXPECT_EQ(r.read.malformed, 1u);
  EXPECT_EQ(r.WarningLines(), (std::vector<std::size_t>{4}));
  std::string printed = metcore::FormatMessage(r.diagnostics.messages()[0]);
  EXPECT_EQ(printed.rfind(Fixture("pope-1973-truncated.isd") + ":4: warning: malformed ISD record", 0), 0u) << printed;
}

TEST(SourceReader, EmptyInputIsUnknownContent) {
  Read r = ReadText("");
  EXPECT_FALSE(r.read.error.empty());
}

}  // namespace
