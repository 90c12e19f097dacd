// Expansion of compressed records into CD144 card images.
#include "unpakr/expansion_option.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/io_error.h"
#include "unpakr/cd144_record.h"

namespace unpakr {
namespace {

// Checks how a compressed record becomes the fields of a CD144 card, and how those become its
// line. Field and Text convert between strings and fixed-width arrays. The first tests call
// ExpandWindSpeed and ExpandTemperature on single fields; the later ones send whole records
// through ExpandRecord. CardImage carries the result on through Cd144Values and the layout to the
// text of the card.
template <std::size_t N>
std::array<char, N> Field(std::string_view text) {
  std::array<char, N> field;
  // EXPECT_EQ does not stop the function, so a text of the wrong length still gets copied as far
  // as it fits. The NUL fill keeps the rest of such a field from passing for blanks.
  field.fill('\0');
  EXPECT_EQ(text.size(), N) << "'" << text << "'";
  std::copy_n(text.begin(), std::min(N, text.size()), field.begin());
  return field;
}

template <std::size_t N>
std::string Text(const std::array<char, N>& field) {
  return std::string(field.data(), N);
}

std::string CardImage(const Cd144Fields& fields) {
  const std::vector<common::OutValue> values = Cd144Values(fields);
  const std::vector<std::string> lines = common::FormatRecords(Cd144Layout(), values);
  EXPECT_EQ(lines.size(), 1u);
  // The check above does not stop the test, so the empty case is handled here before lines[0] is
  // touched.
  return lines.empty() ? std::string() : lines[0];
}

TEST(ExpansionOptionTest, WindSpeedOverpunch) {
  struct Case {
    std::string_view field;
    std::string_view expected;
  };
  // Three columns must go into two. From 100 to 199 the units digit stays and the tens digit turns
  // into a character that also carries the hundred: 0 becomes }, 1 becomes J, 4 becomes M and 9
  // becomes R, so 145 gives "M5". Below 100 the last two characters are kept, and 200 and 250 come
  // out as " 0".
  const Case cases[] = {
      {"   ", "  "}, {"  5", " 5"}, {"005", "05"}, {" 99", "99"}, {"100", "}0"},
      {"105", "}5"}, {"110", "J0"}, {"145", "M5"}, {"199", "R9"}, {"200", " 0"},
      {"250", " 0"}, {"  0", " 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + std::string(c.field) + "'");
    EXPECT_EQ(Text(ExpandWindSpeed(Field<3>(c.field))), c.expected);
  }
}

TEST(ExpansionOptionTest, TemperatureSign) {
  struct Case {
    std::string_view field;
    std::string_view expected;
  };
  // A field without a sign, or with the sign already in front, comes back as written, so "  5" is
  // not filled with zeros.
  const Case cases[] = {
      {"-05", "-05"}, {"-12", "-12"}, {"100", "100"}, {"101", "101"}, {"   ", "   "},
      {" 72", " 72"}, {"  5", "  5"}, {"000", "000"},
      // The sign stands after a blank: moved to column 47, magnitude zero-filled.
      {" -8", "-08"}, {"  -", "  -"},  // a sign alone reads as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + std::string(c.field) + "'");
    EXPECT_EQ(Text(ExpandTemperature(Field<3>(c.field))), c.expected);
  }
}

TEST(ExpansionOptionTest, UnreadableSpeedOrTemperatureIsAConversionError) {
  struct Case {
    std::string_view speed;
    std::string_view temperature;
  };
  // Each row pairs one unreadable field with a good one, so the error can only come from the field
  // meant: the speed in the first and third rows, the temperature in the other two.
  const Case cases[] = {{"1.5", " 45"}, {" 12", "4-5"}, {"  A", " 45"}, {" 12", "--5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + std::string(c.speed) + "' '" + std::string(c.temperature) + "'");
    CompressedRecord record;
    record.wind_speed = Field<3>(c.speed);
    record.temperature = Field<3>(c.temperature);
    try {
      // The result is dropped; the call is made for its exception.
      ExpandRecord(record);
      ADD_FAILURE() << "no error";
    } catch (const common::ConversionError& error) {
      EXPECT_EQ(error.number(), common::ErrorNumber::kInvalidInteger);
    }
  }
}

TEST(ExpansionOptionTest, CoverCharactersAndOpaqueFill) {
  struct Case {
    std::string_view ceiling;
    std::string_view total;
    std::string_view opaque;
    char column_56;
    char column_79;
  };
  // Column 79 takes the opaque cover if present, else the total cover, else a value from the
  // ceiling. With both covers blank, "069" sorts before "070" and gives '7', "070" and "250" give
  // '0', dashes give '0', and a blank ceiling leaves the column blank. The comparison is by
  // characters, not by number.
  const Case cases[] = {
      {"070", " 8", " 5", '8', '5'},
      {"070", "10", "10", '-', '-'},
      {"   ", " 3", "10", '3', '-'},
      {"069", "10", "  ", '-', '-'},  // the total stands in for the opaque cover
      {"---", "05", "  ", '5', '5'},
      {"---", "  ", "  ", ' ', '0'},  // unlimited ceiling: clear
      {"069", "  ", "  ", ' ', '7'},
      {"070", "  ", "  ", ' ', '0'},
      {"250", "  ", "  ", ' ', '0'},
      {"   ", "  ", "  ", ' ', ' '},
      {" 50", "  ", "  ", ' ', '7'},  // a leading blank sorts below "070"
      {"  7", "  ", "  ", ' ', '7'},
      {"000", "  ", "  ", ' ', '7'},
      {"070", "  ", "00", ' ', '0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ceiling '" + std::string(c.ceiling) + "' total '" + std::string(c.total) +
                 "' opaque '" + std::string(c.opaque) + "'");
    CompressedRecord record;
    record.ceiling = Field<3>(c.ceiling);
    record.total_cover = Field<2>(c.total);
    record.opaque_cover = Field<2>(c.opaque);
    const Cd144Fields fields = ExpandRecord(record);
    // The fill goes to column 79 alone: a blank total cover stays blank in column 56 even when the
    // ceiling gives an opaque value.
    EXPECT_EQ(fields.total_cover, c.column_56);
    EXPECT_EQ(fields.opaque_cover, c.column_79);
    EXPECT_EQ(Text(fields.ceiling), c.ceiling);
  }
}

TEST(ExpansionOptionTest, CardImageColumns) {
  CompressedRecord record;
  record.station = 723;
  record.year = 89;
  record.month = 1;
  record.day = 2;
  record.hour = 5;
  record.ceiling = Field<3>("069");
  record.wind_direction = Field<2>("27");
  record.wind_speed = Field<3>("145");
  record.temperature = Field<3>("-12");
  record.total_cover = Field<2>("10");
  record.opaque_cover = Field<2>(" 4");
  const std::string line = CardImage(ExpandRecord(record));
  // The speed 145 appears as M5 and the total cover 10 as a dash; the opaque cover " 4" keeps its
  // digit.
  EXPECT_EQ(line,
            "0072389010205069                      27M5    -12      -                      4");
  ASSERT_EQ(line.size(), 79u);
  // Column n of the card is at index n - 1 of the string.
  EXPECT_EQ(line.substr(38, 2), "27");  // columns 39-40
  EXPECT_EQ(line.substr(40, 2), "M5");  // columns 41-42
  EXPECT_EQ(line.substr(46, 3), "-12");  // columns 47-49
  EXPECT_EQ(line[55], '-');              // column 56
  EXPECT_EQ(line[78], '4');              // column 79
}

TEST(ExpansionOptionTest, AllMissingCardImageIsBlankToColumn79) {
  CompressedRecord record;
  record.station = 723;
  record.year = 89;
  record.month = 12;
  record.day = 31;
  record.hour = 0;
  const std::string line = CardImage(ExpandRecord(record));
  // The card keeps its full width with nothing observed: 13 columns of station, date and hour and
  // 66 blanks make 79. Midnight is written as 00, not left blank.
  EXPECT_EQ(line, "0072389123100" + std::string(66, ' '));
}

TEST(ExpansionOptionTest, ProgressLineIsZeroFilled) {
  CompressedRecord record;
  record.station = 723;
  // A year of one digit shows that it is filled to two, 05, as the station is filled to five,
  // 00723.
  record.year = 5;
  const std::vector<common::OutValue> values = ProgressValues(record);
  EXPECT_EQ(common::FormatRecords(ProgressLayout(), values),
            std::vector<std::string>{"    * * * EXPANDING - STATION/YEAR: 00723 05"});
}

}  // namespace
}  // namespace unpakr
