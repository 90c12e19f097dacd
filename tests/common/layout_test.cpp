// Tests of the layout walkers: output lines from a layout and a
// value list, and values from input lines.
#include "common/layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/io_error.h"

namespace common {
namespace {

// The brackets keep empty lines visible: a, an empty line and b give [a][][b], and one empty line
// gives [] where no lines at all give nothing.
std::string Join(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += "[" + line + "]";
  return joined;
}

// --- Output -------------------------------------------------------------------

struct OutputCase {
  std::string name;
  Layout layout;
  // Taken by the fields in order. The list may be shorter or longer than the number of fields in
  // one pass through the layout.
  std::vector<OutValue> values;
  std::vector<std::string> expected;
};

// When values remain at the end of the layout, a new line starts at the last top-level group, or
// at the beginning if there is none. With " H", a group of two I3 and "|", five values give a
// first line with H, 1 and 2, then one with 3 and 4 but no H. The third stops at the field that
// finds no value, after the 5, so its bar is missing. A skip moves the column but writes blanks
// only once text follows.
TEST(LayoutOutput, Lines) {
  const std::string_view abc = "ABC";
  const OutputCase cases[] = {
      {"fields and literals", {Literal(" A="), IntField(3), Skip(2), RealField(6, 2)}, {5, 1.5f},
       {" A=  5    1.50"}},
      {"skip at the end of a line is not written", {IntField(2), Skip(5)}, {12}, {"12"}},
      {"skip then text writes blanks", {IntField(2), Skip(3), Literal("X")}, {12}, {"12   X"}},
      {"skip at the start", {Skip(2), IntField(2)}, {7}, {"   7"}},
      {"skip before a record break is dropped", {IntField(2), Skip(3), RecordBreak(), Literal("Y")},
       {12}, {"12", "Y"}},
      {"record break", {IntField(2), RecordBreak(), IntField(2)}, {1, 2}, {" 1", " 2"}},
      {"record break at the end writes one empty line", {IntField(2), RecordBreak()}, {1},
       {" 1", ""}},
      {"two record breaks", {Literal("a"), RecordBreak(), RecordBreak(), Literal("b")}, {},
       {"a", "", "b"}},
      {"exhausted list: literals up to the next field",
       {Literal(" A="), IntField(3), Literal(" B="), IntField(3), Literal(" end")}, {1},
       {" A=  1 B="}},
      {"exhausted list: through record breaks",
       {IntField(3), Literal(" x"), RecordBreak(), Literal(" y"), IntField(3)}, {1},
       {"  1 x", " y"}},
      {"no values: literals up to the first field", {Literal(" A="), IntField(3), Literal("!")}, {},
       {" A="}},
      {"no values: a literal layout", {Literal(" HELLO"), RecordBreak(), Literal(" WORLD")}, {},
       {" HELLO", " WORLD"}},
      {"no values and a field first writes an empty line", {IntField(3)}, {}, {""}},
      {"character widths", {CharField(5), CharField(2), CharField(), CharField(3)},
       {abc, abc, abc, abc}, {"  ABCABABCABC"}},
      {"nested groups", {Repeat(2, {Literal("<"), Repeat(2, {IntField(1)}), Literal(">")})},
       {1, 2, 3, 4}, {"<12><34>"}},
      {"group stops at the exhausted field", {Repeat(3, {IntField(2), Literal(",")})}, {1, 2},
       {" 1, 2,"}},
      {"resume from the last top-level group",
       {Literal(" H"), Repeat(2, {IntField(3)}), Literal("|")}, {1, 2, 3, 4, 5},
       {" H  1  2|", "  3  4|", "  5"}},
      {"resume from the last of two groups",
       {Repeat(1, {IntField(2)}), Literal(":"), Repeat(2, {IntField(2)})}, {1, 2, 3, 4, 5, 6},
       {" 1: 2 3", " 4 5", " 6"}},
      {"resume includes a nested group",
       {IntField(1), Repeat(1, {Literal("("), Repeat(2, {IntField(1)}), Literal(")")})},
       {1, 2, 3, 4, 5}, {"1(23)", "(45)"}},
      {"resume from the beginning without a group", {IntField(3), IntField(3)}, {1, 2, 3},
       {"  1  2", "  3"}},
      {"resume from the beginning repeats its literals", {Literal(" X="), IntField(2)}, {1, 2},
       {" X= 1", " X= 2"}},
      {"a repeated field is a group of one", {Literal(" X"), Repeat(3, {RealField(5, 0)})},
       {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f}, {" X   1.   2.   3.", "   4.   5.   6.", "   7."}},
      {"values exactly filling the layout", {IntField(2), IntField(2)}, {1, 2}, {" 1 2"}},
  };
  for (const OutputCase& row : cases) {
    std::vector<std::string> lines = FormatRecords(row.layout, row.values);
    // Joining both sides compares the number of lines and their texts at once, and shows them all
    // in one message.
    EXPECT_EQ(Join(lines), Join(row.expected)) << row.name;
  }
}

TEST(LayoutOutput, ProgramLines) {
  // The station header line of hourprep.
  Layout header = {Literal(" LATITUDE="), RealField(7, 1), Literal("   LONGITUDE="), RealField(7, 1),
                   Literal("   ZONE= "), RealField(2, 0)};
  // The values meet the fields in order, passing over the literals. The zone has no decimals but
  // keeps its point, so 5 fills both columns as "5.".
  std::vector<OutValue> values = {40.7f, -73.9f, 5.0f};
  EXPECT_EQ(Join(FormatRecords(header, values)),
            "[ LATITUDE=   40.7   LONGITUDE=  -73.9   ZONE= 5.]");
  // The day-check message with a loop day of 100.
  Layout day = {Literal(" DAY "), RealField(4, 0), Literal(" DOES NOT AGREE WITH LOOP "), IntField(2),
                Literal(" IREC="), IntField(4)};
  // 100 does not fit two columns and becomes asterisks. The field keeps its width, so the text
  // after it stays in place.
  std::vector<OutValue> day_values = {33.0f, 100, 2400};
  EXPECT_EQ(Join(FormatRecords(day, day_values)), "[ DAY  33. DOES NOT AGREE WITH LOOP ** IREC=2400]");
  // A CD144 line: zero-filled fields, character fields, 79 columns.
  Layout card = {IntField(5, 5), IntField(2, 2), IntField(2, 2), IntField(2, 2), IntField(2, 2),
                 CharField(3), Skip(22), CharField(2), CharField(2), Skip(4), CharField(3), Skip(6),
                 CharField(1), Skip(22), CharField(1)};
  // The first six fields fill 16 columns and the skip of 22 leads to offset 38. After two fields
  // of two and a skip of 4 comes offset 46, then three columns and a skip of 6 lead to 55. One
  // more column and a skip of 22 put the last character at offset 78.
  std::vector<OutValue> card_values = {723, 89, 1, 2, 5, std::string_view("070"), std::string_view("27"),
                                       std::string_view(" 5"), std::string_view("-05"),
                                       std::string_view("-"), std::string_view(" ")};
  std::vector<std::string> lines = FormatRecords(card, card_values);
  // ASSERT, because the checks below index the first line.
  ASSERT_EQ(lines.size(), 1u);
  // The last value is a blank, but it is written as a field, so the skip before it is filled out
  // and the line reaches its full 79 columns.
  EXPECT_EQ(lines[0].size(), 79u);
  EXPECT_EQ(lines[0].substr(0, 16), "0072389010205070");
  EXPECT_EQ(lines[0].substr(38, 4), "27 5");
  EXPECT_EQ(lines[0].substr(46, 3), "-05");
  EXPECT_EQ(lines[0].substr(55, 1), "-");
}

// A value must already have the kind of its field: the integer 1 is not turned into a real for a
// real field. The last row shows that the check also holds for a later field, after the first has
// been written without trouble.
TEST(LayoutOutput, WrongKindOfValue) {
  const std::pair<Layout, std::vector<OutValue>> cases[] = {
      {{IntField(3)}, {1.0f}},
      {{IntField(3)}, {std::string_view("1")}},
      {{RealField(5, 1)}, {1}},
      {{CharField(3)}, {1}},
      {{IntField(3), IntField(3)}, {1, 2.0f}},
  };
  int row = 0;
  for (const auto& [layout, values] : cases) {
    EXPECT_THROW(FormatRecords(layout, values), std::logic_error) << "row " << row;
    ++row;
  }
}

// Starting again at a part of the layout that takes no value could never use up the list and would
// add lines without end, so it has to be an error.
TEST(LayoutOutput, ValuesLeftWithoutField) {
  std::vector<OutValue> values = {1, 2};
  EXPECT_THROW(FormatRecords({Literal("x")}, values), std::logic_error);
  EXPECT_THROW(FormatRecords({}, values), std::logic_error);
  // The resumed group has no field.
  EXPECT_THROW(FormatRecords({IntField(2), Repeat(2, {Literal("a")})}, values), std::logic_error);
  // A group repeated zero times never reaches the field inside it, so it counts as having none,
  // although the first value was written.
  EXPECT_THROW(FormatRecords({IntField(2), Repeat(0, {IntField(2)})}, values), std::logic_error);
}

// --- Input --------------------------------------------------------------------

// The further lines of a READ, counting how many were asked for.
class Lines {
 public:
  // The lines are owned here, because the source hands out views into them rather than copies.
  explicit Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::function<std::optional<std::string_view>()> Source() {
    // The function keeps a pointer to this object, so the object has to outlive both the function
    // and the views it returns.
    return [this]() -> std::optional<std::string_view> {
      // Counted before the end is tested, so a request that finds no further line counts as well.
      // That is why the end-of-file rows expect one line asked for.
      ++asked_;
      if (next_ == lines_.size()) return std::nullopt;
      return std::string_view(lines_[next_++]);
    };
  }
  int asked() const { return asked_; }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  int asked_ = 0;
};

struct IntegerInputCase {
  std::string name;
  Layout layout;
  // The first line is handed to the parser directly and is not counted as asked for.
  std::string first;
  std::vector<std::string> more;
  // Its length also sets how many variables are passed. A -1 marks a variable that must stay
  // untouched because the lines ran out before it.
  std::vector<std::int32_t> expected;
  // The result of ParseRecords: false when the lines end while variables are still waiting for
  // values.
  bool complete;
  int lines_asked;
};

// A comma ends a field before its width and is itself used up: in "1,2345" the second field starts
// at the 2. With widths 2 and 5, "123,4" gives 12 and then 3. Columns beyond the end of the line
// read as 0, not as an error. Another line is asked for only while a variable still needs one, so
// with five variables the resumed group stops after "  4  5" and leaves "  6" alone.
TEST(LayoutInput, IntegerFields) {
  const IntegerInputCase cases[] = {
      {"fixed columns", {IntField(5), IntField(2), IntField(3)}, "00723891 3", {}, {723, 89, 13}, true, 0},
      {"comma ends a field", {IntField(5), IntField(5)}, "1,2345", {}, {1, 2345}, true, 0},
      {"comma in the first column", {IntField(5), IntField(5)}, ",5", {}, {0, 5}, true, 0},
      {"comma ends every field", {IntField(5), IntField(5), IntField(5)}, "1,-2,3", {}, {1, -2, 3}, true, 0},
      {"comma beyond the width is the next field's",
       {IntField(2), IntField(5)}, "123,4", {}, {12, 3}, true, 0},
      {"line end ends a field early", {IntField(5)}, "  1", {}, {1}, true, 0},
      {"short line leaves later fields 0", {IntField(3), IntField(3), IntField(3)}, "  1 2", {}, {1, 2, 0}, true, 0},
      {"tabs are ignored", {IntField(5)}, "\t1\t2\t", {}, {12}, true, 0},
      {"skip", {Skip(3), IntField(2)}, "99912", {}, {12}, true, 0},
      {"skip beyond the line end", {Skip(10), IntField(3)}, "12345", {}, {0}, true, 0},
      {"record break", {IntField(3), RecordBreak(), IntField(3)}, "  1", {"  2"}, {1, 2}, true, 1},
      {"end of file at a record break", {IntField(3), RecordBreak(), IntField(3)}, "  1", {}, {1, -1}, false, 1},
      {"variables exhausted: the rest is not read", {IntField(3), RecordBreak(), IntField(3)}, "  1",
       {"  2"}, {1}, true, 0},
      {"resume from the last top-level group", {IntField(3), Repeat(2, {IntField(3)})}, "  1  2  3",
       {"  4  5", "  6"}, {1, 2, 3, 4, 5}, true, 1},
      {"resume from the beginning", {IntField(3), IntField(3)}, "  1  2", {"  3  9"}, {1, 2, 3}, true, 1},
      {"resume twice", {IntField(3)}, "  1", {"  2", "  3"}, {1, 2, 3}, true, 2},
      {"end of file on resumption", {IntField(3)}, "  1", {}, {1, -1}, false, 1},
      {"nested groups", {Repeat(2, {IntField(1), Repeat(2, {IntField(1)}), Skip(1)})}, "123x456", {},
       {1, 2, 3, 4, 5, 6}, true, 0},
  };
  for (const IntegerInputCase& row : cases) {
    // A parsed 0 differs from this start value, so a field read from a short line can be told from
    // one never reached.
    std::vector<std::int32_t> values(row.expected.size(), -1);
    std::vector<InTarget> targets;
    // The targets point at the elements of the vector, which must therefore not grow from here on.
    for (std::int32_t& value : values) targets.emplace_back(&value);
    Lines more(row.more);
    bool complete = ParseRecords(row.layout, row.first, more.Source(), targets);
    EXPECT_EQ(complete, row.complete) << row.name;
    EXPECT_EQ(values, row.expected) << row.name;
    // Catches a line read too early, which the values alone would not show.
    EXPECT_EQ(more.asked(), row.lines_asked) << row.name;
  }
}

struct RealInputCase {
  std::string name;
  Layout layout;
  std::string line;
  std::vector<float> expected;
};

// The implied decimal also holds for a field cut short by a comma: "1.5,407" gives 1.5 from its
// own point, then 40.7 from the one implied place. In the header row the columns split into 14732,
// 88, one skipped column, 407, 739 and 5, which read as 40.7, 73.9 and 5.
TEST(LayoutInput, RealFields) {
  const RealInputCase cases[] = {
      {"implied decimal and explicit point", {RealField(10, 1), RealField(10, 1)}, "       407      40.7",
       {40.7f, 40.7f}},
      {"mixing-height header", {IntField(5), IntField(2), Skip(1), RealField(10, 1), RealField(10, 1),
       RealField(2, 0)}, "14732881       407       739 5", {40.7f, 73.9f, 5.0f}},
      {"comma ends a real field", {RealField(10, 1), RealField(10, 1)}, "1.5,407", {1.5f, 40.7f}},
      {"short line leaves later fields 0", {RealField(5, 0), RealField(5, 0), RealField(5, 0)}, "  12.   1",
       {12.0f, 1.0f, 0.0f}},
      {"exponent", {RealField(8, 0)}, " -.5e-1", {-0.05f}},
      {"twelve fields of width 5", {Repeat(12, {RealField(5, 0)})},
       "    1    2    3    4    5    6    7    8    9   10   11   12",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  for (const RealInputCase& row : cases) {
    std::vector<std::int32_t> integers(2, -1);
    std::vector<float> values(row.expected.size(), -1.0f);
    std::vector<InTarget> targets;
    // A layout that starts with an integer field is the header row. Its two integers have to come
    // first among the targets, since targets are matched to fields by order and kind.
    bool header = row.layout.front().kind == LayoutItem::Kind::kInteger;
    if (header) {
      targets.emplace_back(&integers[0]);
      targets.emplace_back(&integers[1]);
    }
    for (float& value : values) targets.emplace_back(&value);
    // No further lines exist, so each row has to be satisfied from its one line.
    Lines more({});
    EXPECT_TRUE(ParseRecords(row.layout, row.line, more.Source(), targets)) << row.name;
    EXPECT_EQ(values, row.expected) << row.name;
    if (header) {
      EXPECT_EQ(integers[0], 14732) << row.name;
      EXPECT_EQ(integers[1], 88) << row.name;
    }
  }
}

struct CharInputCase {
  std::string name;
  int width;
  // Length of the receiving variable, which need not equal the width of the field.
  std::size_t length;
  std::string line;
  std::string expected;
  std::int32_t next;  // the integer field I2 that follows
};

// The line is taken as if blanks followed its end. With width 5 and length 3, "ABCD" counts as
// "ABCD" and a blank, and the last three columns give "CD" and a blank. A narrower field fills the
// variable from the left and sets the rest to blanks. The integer after it shows that the position
// moved on by the width of the field, not by the length of the variable.
TEST(LayoutInput, CharacterFields) {
  const CharInputCase cases[] = {
      {"width equals length", 3, 3, "ABC12", "ABC", 12},
      {"width greater: last columns", 5, 3, "ABCDE12", "CDE", 12},
      {"width smaller: blank-filled", 2, 4, "AB12", "AB  ", 12},
      {"no width: the variable's length", 0, 3, "ABC12", "ABC", 12},
      {"line ends inside the field", 5, 3, "ABCD", "CD ", 0},
      {"line ends inside, width smaller", 3, 5, "AB", "AB   ", 0},
      {"line ended before the field", 3, 3, "", "   ", 0},
      {"blanks and tabs are kept", 3, 3, " \tA 7", " \tA", 7},
  };
  for (const CharInputCase& row : cases) {
    // The X marks any character the parser fails to overwrite, where a blank would look like its
    // own filling.
    std::string variable(row.length, 'X');
    std::int32_t next = -1;
    // The span covers the string's own characters, so the parser writes straight into it and takes
    // the length from the span.
    std::vector<InTarget> targets = {std::span<char>(variable), &next};
    Lines more({});
    EXPECT_TRUE(ParseRecords({CharField(row.width), IntField(2)}, row.line, more.Source(), targets))
        << row.name;
    EXPECT_EQ(variable, row.expected) << row.name;
    EXPECT_EQ(next, row.next) << row.name;
  }
}

TEST(LayoutInput, SurfaceRecord) {
  // The columns hourprep takes from a CD144 line.
  Layout layout = {IntField(5), IntField(2), IntField(2), IntField(2), IntField(2), CharField(3),
                   Skip(22),    IntField(2), IntField(2), Skip(4),     IntField(3), Skip(29),
                   CharField(1)};
  // Built to match the layout: 13 digits for the station, year, month, day and hour, three
  // characters for the ceiling, 22 skipped columns, then 27, 05, four skipped columns, -12, 29
  // skipped columns and the final character.
  std::string line = "1473288010101 50" + std::string(22, ' ') + "2705    -12" + std::string(29, ' ') + "-";
  std::int32_t station, year, month, day, hour, direction, speed, temperature;
  std::string ceiling(3, 'X');
  std::string cover(1, 'X');
  std::vector<InTarget> targets = {&station, &year,      &month, &day,          &hour,
                                   std::span<char>(ceiling), &direction, &speed, &temperature,
                                   std::span<char>(cover)};
  Lines more({});
  // The integers have no starting value, so the test stops here unless the parse has filled them
  // all.
  ASSERT_TRUE(ParseRecords(layout, line, more.Source(), targets));
  EXPECT_EQ(station, 14732);
  EXPECT_EQ(year, 88);
  EXPECT_EQ(month, 1);
  EXPECT_EQ(day, 1);
  EXPECT_EQ(hour, 1);
  EXPECT_EQ(ceiling, " 50");
  EXPECT_EQ(direction, 27);
  EXPECT_EQ(speed, 5);
  EXPECT_EQ(temperature, -12);
  EXPECT_EQ(cover, "-");
  // A short line: the missing fields read 0 and blank.
  ceiling = "XXX";
  // Both refills keep the strings' lengths, because the targets still refer to the same
  // characters.
  cover = "X";
  // The line has 12 columns, so the hour gets only its first one, a 0, and the later fields lie
  // beyond the end. The variables still hold 27 and -12 from the first parse, so a 0 in them
  // proves that they were written again.
  ASSERT_TRUE(ParseRecords(layout, "147328801010", more.Source(), targets));
  EXPECT_EQ(hour, 0);
  EXPECT_EQ(ceiling, "   ");
  EXPECT_EQ(direction, 0);
  EXPECT_EQ(temperature, 0);
  EXPECT_EQ(cover, " ");
  EXPECT_EQ(more.asked(), 0);
}

// Errors of the field parsers must pass through ParseRecords with their type and number unchanged,
// so that a caller can tell a bad integer from a bad real.
TEST(LayoutInput, ConversionErrorsPropagate) {
  std::int32_t integer = 0;
  float real = 0;
  std::vector<InTarget> integer_target = {&integer};
  std::vector<InTarget> real_target = {&real};
  Lines more({});
  try {
    ParseRecords({IntField(5)}, "12.0 ", more.Source(), integer_target);
    ADD_FAILURE() << "no error";
  } catch (const ConversionError& error) {
    EXPECT_EQ(error.number(), ErrorNumber::kInvalidInteger);
  }
  try {
    ParseRecords({RealField(5, 0)}, "1.2.3", more.Source(), real_target);
    ADD_FAILURE() << "no error";
  } catch (const ConversionError& error) {
    EXPECT_EQ(error.number(), ErrorNumber::kInvalidReal);
  }
  // The comma ends the field before the bad character: no error.
  EXPECT_TRUE(ParseRecords({IntField(5)}, "12,X", more.Source(), integer_target));
  EXPECT_EQ(integer, 12);
}

// Mistakes in the layout or in the kinds of the targets are logic errors, apart from the
// conversion errors that bad input text raises.
TEST(LayoutInput, LayoutErrors) {
  std::int32_t integer = 0;
  float real = 0;
  std::string text(2, ' ');
  // Lines are on offer, so the check at the end shows that no case asked for one before it failed.
  Lines more({"  1", "  2"});
  std::vector<InTarget> one = {&integer};
  std::vector<InTarget> none;
  EXPECT_THROW(ParseRecords({Literal("x"), IntField(2)}, "12", more.Source(), one), std::logic_error);
  // There is no variable to carry the walk past the first field, and still the literal behind it
  // is refused.
  EXPECT_THROW(ParseRecords({IntField(2), Literal("x")}, "12", more.Source(), none), std::logic_error);
  EXPECT_THROW(ParseRecords({Repeat(2, {Literal("x")})}, "12", more.Source(), one), std::logic_error);
  // Without a field in the layout the waiting variable could never be filled, however many lines
  // were read; the empty layout below is the same case.
  EXPECT_THROW(ParseRecords({Skip(2)}, "12", more.Source(), one), std::logic_error);
  EXPECT_THROW(ParseRecords({}, "12", more.Source(), one), std::logic_error);
  // Each target is of a different kind from its field. The text "12" would convert in all four
  // cases, so only the mismatch of kinds can raise the error.
  std::vector<InTarget> real_for_integer = {&real};
  std::vector<InTarget> integer_for_real = {&integer};
  std::vector<InTarget> text_for_integer = {std::span<char>(text)};
  std::vector<InTarget> integer_for_text = {&integer};
  EXPECT_THROW(ParseRecords({IntField(2)}, "12", more.Source(), real_for_integer), std::logic_error);
  EXPECT_THROW(ParseRecords({RealField(2, 0)}, "12", more.Source(), integer_for_real), std::logic_error);
  EXPECT_THROW(ParseRecords({IntField(2)}, "12", more.Source(), text_for_integer), std::logic_error);
  EXPECT_THROW(ParseRecords({CharField(2)}, "12", more.Source(), integer_for_text), std::logic_error);
  EXPECT_EQ(more.asked(), 0);
}

// With nothing to fill, the walk succeeds at the first field and never gets to the record break,
// so the waiting line is not asked for.
TEST(LayoutInput, NoVariables) {
  Lines more({"next"});
  EXPECT_TRUE(ParseRecords({IntField(2), RecordBreak()}, "12", more.Source(), {}));
  EXPECT_EQ(more.asked(), 0);
}

}  // namespace
}  // namespace common
