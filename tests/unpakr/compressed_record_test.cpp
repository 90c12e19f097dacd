// Reading the compressed surface record and its character-field rules.
#include "unpakr/compressed_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/io_error.h"

namespace unpakr {
namespace {

// Pins down which columns of a compressed line go to which field and how the character fields are
// judged. ParseLine binds targets to a fresh record, runs a single line through the layout and
// returns the filled record; Text makes a field comparable as a string. The first tests read full,
// overlong, short and unreadable lines this way. The later ones call IsBlank, Compare and
// CoverCharacter directly on single fields.
CompressedRecord ParseLine(std::string_view line) {
  CompressedRecord record;
  const std::vector<common::InTarget> targets = CompressedTargets(record);
  const bool complete = common::ParseRecords(
      CompressedLayout(), line, [] { return std::optional<std::string_view>(); }, targets);
  EXPECT_TRUE(complete);
  return record;
}

std::string Text(std::span<const char> field) { return std::string(FieldText(field)); }

TEST(CompressedRecordTest, ReadsEveryColumnOfAFullLine) {
  // The line splits into 00723, 89, 12, 31, 23, then 069, 27, 105, 4-0, 51 and "0 ". The final 9
  // stands in column 29 and must not reach the opaque cover.
  const CompressedRecord record = ParseLine("0072389123123069271054-0510 9");
  EXPECT_EQ(record.station, 723);
  EXPECT_EQ(record.year, 89);
  EXPECT_EQ(record.month, 12);
  EXPECT_EQ(record.day, 31);
  EXPECT_EQ(record.hour, 23);
  EXPECT_EQ(Text(record.ceiling), "069");
  EXPECT_EQ(Text(record.wind_direction), "27");
  EXPECT_EQ(Text(record.wind_speed), "105");
  EXPECT_EQ(Text(record.temperature), "4-0");  // characters are kept as found
  EXPECT_EQ(Text(record.total_cover), "51");
  EXPECT_EQ(Text(record.opaque_cover), "0 ");
}

TEST(CompressedRecordTest, TextAfterColumn28ChangesNothing) {
  const std::string line = "0072389010207120270 9 45 3 1";
  ASSERT_EQ(line.size(), 28u);
  // The trailing texts start with a digit, a sign and a tab right after column 28, where a reader
  // with no fixed field width would run on.
  for (std::string_view trail : {"", "9", "-12345 XYZ,.", "\t5"}) {
    SCOPED_TRACE(std::string(trail));
    const CompressedRecord record = ParseLine(line + std::string(trail));
    EXPECT_EQ(Text(record.total_cover), " 3");
    EXPECT_EQ(Text(record.opaque_cover), " 1");
  }
}

TEST(CompressedRecordTest, ShortLineLeavesObservedFieldsMissing) {
  // One line ends after the hour, the other goes on with six blanks; columns that are not there
  // must read the same as blank ones.
  for (std::string_view line : {"0000189010207", "0000189010207      "}) {
    SCOPED_TRACE(std::string(line));
    const CompressedRecord record = ParseLine(line);
    EXPECT_EQ(record.station, 1);
    EXPECT_EQ(record.hour, 7);
    EXPECT_TRUE(IsBlank(record.ceiling));
    EXPECT_TRUE(IsBlank(record.wind_direction));
    EXPECT_TRUE(IsBlank(record.wind_speed));
    EXPECT_TRUE(IsBlank(record.total_cover));
    EXPECT_TRUE(IsBlank(record.opaque_cover));
    EXPECT_TRUE(IsBlank(record.temperature));
  }
  // A line cut inside the wind speed keeps what it has and blanks the rest.
  EXPECT_EQ(Text(ParseLine("0000189010207   00  5").wind_speed), "  5");
  // The speed stands in columns 19 to 21 and this line ends at column 20. The missing column is
  // filled with a blank on the right, and the 5 is not moved over.
  EXPECT_EQ(Text(ParseLine("0000189010207   00 5").wind_speed), " 5 ");
}

TEST(CompressedRecordTest, UnreadableStationDateOrHourIsAConversionError) {
  // The bad character is in the station in the first line, in the month in the second and in the
  // hour in the third.
  for (std::string_view line : {"00A2389010200", "0072389.10200", "007238901020X"}) {
    SCOPED_TRACE(std::string(line));
    try {
      ParseLine(line);
      ADD_FAILURE() << "no error";
    } catch (const common::ConversionError& error) {
      EXPECT_EQ(error.number(), common::ErrorNumber::kInvalidInteger);
    }
  }
}

TEST(CompressedRecordTest, IsBlankOnlyForAllBlankFields) {
  EXPECT_TRUE(IsBlank(std::string_view("   ")));
  EXPECT_FALSE(IsBlank(std::string_view("00")));  // zeros are present, not missing
  EXPECT_FALSE(IsBlank(std::string_view("  5")));
  // A tab does not count as a blank, so this field is present.
  EXPECT_FALSE(IsBlank(std::string_view("\t  ")));
}

TEST(CompressedRecordTest, CompareInCharacterCodeOrderWithBlankPadding) {
  struct Case {
    std::string_view field;
    std::string_view text;
    Comparison expected;
  };
  // In the last row the literal is split so that the hex escape does not take in the zeros after
  // it. The row fails if characters are compared as signed values, because 0xE9 would then be
  // negative and sort before "0".
  const Case cases[] = {
      {"069", "070", Comparison::kLess},
      {"   ", "070", Comparison::kLess},
      {" 75", "070", Comparison::kLess},  // a blank sorts before every digit
      {"---", "070", Comparison::kLess},
      {"070", "070", Comparison::kEqual},
      {"100", "070", Comparison::kGreater},
      {"999", "070", Comparison::kGreater},
      {"07", "070", Comparison::kLess},      // shorter field padded: "07 "
      {"070", "07", Comparison::kGreater},   // shorter text padded: "07 "
      {"07 ", "07", Comparison::kEqual},
      {"\xe9" "00", "070", Comparison::kGreater},  // codes above 127 sort last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + std::string(c.field) + "' vs '" + std::string(c.text) + "'");
    EXPECT_EQ(Compare(std::span<const char>(c.field.data(), c.field.size()), c.text), c.expected);
  }
}

TEST(CompressedRecordTest, CoverCharacter) {
  struct Case {
    std::string_view field;
    char expected;
  };
  // The two columns must fit into one character. "10" becomes '-', and the other rows expect the
  // second character as it stands: "05" gives '5', "11" gives '1' and two blanks give a blank.
  const Case cases[] = {{"10", '-'}, {" 5", '5'}, {"05", '5'}, {"  ", ' '},
                        {"00", '0'}, {" 9", '9'}, {"11", '1'}};
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + std::string(c.field) + "'");
    EXPECT_EQ(CoverCharacter(std::span<const char, 2>(c.field.data(), 2)), c.expected);
  }
}

}  // namespace
}  // namespace unpakr
