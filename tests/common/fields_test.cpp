// Tests of the field conversions of fixed-column fields: integer and real input, and
// integer, real and character output.
#include "common/fields.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/io_error.h"

namespace common {
namespace {

// Shows a field text with its tabs visible.
std::string Show(std::string_view text) {
  // The quotes mark both ends of the field, so in a failure message an empty field and one made of
  // blanks look different.
  std::string shown = "\"";
  for (char c : text) shown += c == '\t' ? std::string("\\t") : std::string(1, c);
  return shown + "\"";
}

// --- Integer input ------------------------------------------------------------

struct IntegerCase {
  std::string text;
  std::int32_t expected;
};

// Blanks and tabs drop out wherever they stand, even between the sign and the digits, so "- 5"
// reads as -5. A field left without digits is 0, with or without a sign. Leading zeros do not
// count towards overflow, and both ends of the 32-bit range must still be read.
TEST(FieldIntegerInput, Values) {
  const IntegerCase cases[] = {
      {" 1 2 ", 12},
      {"   -7", -7},
      {"     ", 0},
      {"", 0},
      {"+", 0},
      {"-", 0},
      {"  -  ", 0},
      {"00042", 42},
      {"-0", 0},
      {"+12", 12},
      {"- 5", -5},
      {"\t4\t2", 42},
      {" \t \t", 0},
      {"00000000000000000000012", 12},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"   0000000002147483647", 2147483647},
  };
  for (const IntegerCase& row : cases) {
    EXPECT_EQ(ParseIntegerField(row.text), row.expected) << "field " << Show(row.text);
  }
}

// The word test of eight digits against the character test, for every byte
// in every place and for words of random bytes near the digits.
TEST(FieldIntegerInput, EightDigitsAsOneWord) {
  // The plain reference: it looks at one character at a time, and the first one outside '0' to '9'
  // decides the answer.
  auto expected = [](const char* text) {
    for (int i = 0; i < 8; ++i)
      if (text[i] < '0' || text[i] > '9') return false;
    return true;
  };
  for (int place = 0; place < 8; ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      // The other seven places hold digits, so the replaced byte alone decides the result. Digits
      // from both ends of the range, 0 and 9, stand among the neighbours to show up a carry or
      // borrow between bytes.
      char text[8] = {'5', '0', '9', '1', '0', '9', '2', '0'};
      text[place] = static_cast<char>(byte);
      ASSERT_EQ(EightDigits(text), expected(text)) << "byte " << byte << " at " << place;
    }
  }
  std::mt19937 random(8);
  // These 22 codes hold the ten digits and their closest neighbours on both sides. A word drawn
  // from them is all digits with a chance of (10/22)^8, about 0.0018, so some 270 of the 150000
  // such words should be true cases. Bytes drawn from the full range would give practically none.
  std::uniform_int_distribution<int> near(0x2A, 0x3F);
  std::uniform_int_distribution<int> any(0, 255);
  for (int i = 0; i < 200000; ++i) {
    char text[8];
    // One word in four takes its bytes from the full range; the other three stay near the digits,
    // where a wrong bound would show.
    for (char& c : text) c = static_cast<char>(i % 4 == 0 ? any(random) : near(random));
    // ASSERT ends the test at the first difference instead of printing up to 200000 messages.
    ASSERT_EQ(EightDigits(text), expected(text)) << std::string(text, 8);
  }
}

// Shared by the integer and the real error tests; the integer rows leave the decimals at 0.
struct ErrorCase {
  std::string text;
  int decimals;  // real fields only
  ErrorNumber expected;
};

// A second sign, a point, an exponent letter or a comma makes the field invalid. Overflow begins
// one past each end of the range, at 2147483648 and -2147483649. The digits of "99999999999X" are
// already too large when the X comes, so the rest of the field has to be looked at before overflow
// is reported.
TEST(FieldIntegerInput, Errors) {
  const ErrorCase cases[] = {
      {"12.0", 0, ErrorNumber::kInvalidInteger},
      {"1-2", 0, ErrorNumber::kInvalidInteger},
      {"--1", 0, ErrorNumber::kInvalidInteger},
      {"+-1", 0, ErrorNumber::kInvalidInteger},
      {"1+", 0, ErrorNumber::kInvalidInteger},
      {"1A", 0, ErrorNumber::kInvalidInteger},
      {"A", 0, ErrorNumber::kInvalidInteger},
      {"1E2", 0, ErrorNumber::kInvalidInteger},
      {"1,2", 0, ErrorNumber::kInvalidInteger},  // the walker cuts at commas, not the parser
      {"}5", 0, ErrorNumber::kInvalidInteger},
      {"2147483648", 0, ErrorNumber::kIntegerOverflow},
      {"-2147483649", 0, ErrorNumber::kIntegerOverflow},
      {"99999999999999999999999999", 0, ErrorNumber::kIntegerOverflow},
      {"99999999999X", 0, ErrorNumber::kInvalidInteger},  // a bad character wins
  };
  for (const ErrorCase& row : cases) {
    try {
      std::int32_t value = ParseIntegerField(row.text);
      // Reached only when the parser returned a value. The failure is recorded without leaving the
      // loop, so the remaining rows still run.
      ADD_FAILURE() << "field " << Show(row.text) << " read " << value;
    } catch (const ConversionError& error) {
      // As plain integers the two codes print readably when they differ.
      EXPECT_EQ(static_cast<int>(error.number()), static_cast<int>(row.expected))
          << "field " << Show(row.text);
    }
  }
}

// --- Real input ---------------------------------------------------------------

struct RealCase {
  std::string text;
  // Places to shift the point when the text has none: "12345" with 1 reads as 1234.5. A point in
  // the text overrides it, so "12.5" with 3 stays 12.5.
  int decimals;
  float expected;
};

TEST(FieldRealInput, Values) {
  // The next float after 1, which is 1 + 2^-23. The midpoint below is 1 + 2^-24 written out in
  // full, so its text names the tie exactly, and any further nonzero digit, however far to the
  // right, must push the result up to this value.
  const float above_one = std::nextafter(1.0f, 2.0f);
  const std::string midpoint = "1.000000059604644775390625";  // halfway between 1 and above_one
  const RealCase cases[] = {
      {"  12.", 0, 12.0f},
      {"   12", 0, 12.0f},
      {"   12", 1, 1.2f},
      {"12345", 1, 1234.5f},
      {"12345", 0, 12345.0f},
      {"12.5", 3, 12.5f},
      {"     ", 2, 0.0f},
      {"", 1, 0.0f},
      {"+", 1, 0.0f},
      {"-", 1, 0.0f},
      {".", 1, 0.0f},
      {"-.", 1, 0.0f},
      {"1.5E2", 0, 150.0f},
      {"1.5e2", 3, 150.0f},
      {"15D1", 0, 150.0f},
      {"15d1", 1, 15.0f},  // the implied decimal applies with an exponent too
      {"1.5+2", 0, 150.0f},
      {"15-1", 0, 1.5f},
      {"-.5e-1", 0, -0.05f},
      {"1.5E+2", 0, 150.0f},
      {"1.5E", 0, 1.5f},  // an exponent without digits counts as 0
      {"1.5E+", 0, 1.5f},
      {"1.5-", 0, 1.5f},
      {" 4 0 . 7", 1, 40.7f},
      {"       407", 1, 40.7f},
      {"      40.7", 1, 40.7f},
      {"\t-1\t2.5", 0, -12.5f},
      {"-73.95", 1, -73.95f},
      {"0.1", 0, 0.1f},
      {"000000000000.000000000001E12", 0, 1.0f},
      {"3.4028235E38", 0, FLT_MAX},
      {"1e-50", 0, 0.0f},
      {"1.4e-45", 0, std::numeric_limits<float>::denorm_min()},
      {"0E99999999999999", 0, 0.0f},
      {"1E-99999999999999999999", 0, 0.0f},
      {"1" + std::string(250, '0') + "E-250", 0, 1.0f},
      // Rounded once: through double this would become the midpoint and
      // then round to even (1.0).
      {"1.0000000596046447755", 0, above_one},
      {midpoint, 0, 1.0f},  // an exact tie goes to even
      {midpoint + std::string(300, '0') + "1", 0, above_one},  // a far digit breaks the tie
  };
  for (const RealCase& row : cases) {
    // The comparison is exact, with no tolerance, because the expected literals are themselves the
    // nearest floats. It cannot tell -0 from 0, which is why the sign of zero has a test of its
    // own.
    float value = ParseRealField(row.text, row.decimals);
    EXPECT_EQ(value, row.expected) << "field " << Show(row.text) << " decimals " << row.decimals;
  }
}

// The minus sign is dropped when the result is zero, whether the digits are zero, there are no
// digits, or the value is too small for a float, as with -1e-60.
TEST(FieldRealInput, ZeroIsPositive) {
  EXPECT_FALSE(std::signbit(ParseRealField("-0.0", 1)));
  EXPECT_FALSE(std::signbit(ParseRealField("-", 1)));
  EXPECT_FALSE(std::signbit(ParseRealField("-1e-60", 1)));
}

// Plain decimals of up to eight digits, scaled by up to ten places, against
// one conversion of the same decimal value by the C library.
TEST(FieldRealInput, PlainDecimalsReadAsTheNearestFloat) {
  // The fixed seed repeats the same fields on each run of a build, so a failure can be reproduced.
  std::mt19937 random(1989);
  // Below 2^24 each integer is exactly a float, so the digits themselves carry no rounding and the
  // only rounding comes from the scaling.
  std::uniform_int_distribution<std::uint32_t> mantissa(1, (1u << 24) - 1);
  std::uniform_int_distribution<int> digits_after_point(-1, 10);  // -1: no point
  std::uniform_int_distribution<int> decimals(0, 12);
  for (int i = 0; i < 200000; ++i) {
    // The shift varies the length of the number: by 19 places at most 31 is left, and a small draw
    // can become 0, which the comparison below allows for.
    std::string digits = std::to_string(mantissa(random) >> (i % 20));
    const int after = digits_after_point(random);
    const int implied = decimals(random);
    std::string text = digits;
    // Without a point the implied decimals set the scale. A written point replaces this value
    // below, just as it overrides the implied decimals in the parser.
    int scale = -implied;
    // Zeros are put in front until the point has enough digits behind it. For digits 12 and 5
    // places the text grows to 00012 and then becomes .00012, with a scale of -5.
    if (after >= 0) {
      while (static_cast<int>(text.size()) < after) text.insert(text.begin(), '0');
      text.insert(text.end() - after, '.');
      scale = -after;
    }
    // The sign goes in before the leading blanks, so that the blanks end up ahead of it. The last
    // insertion puts a blank in the middle of whatever text results, which the parser has to skip.
    if (i % 3 == 0) text.insert(text.begin(), '-');
    if (i % 5 == 0) text.insert(0, "  ");
    if (i % 7 == 0) text.insert(text.size() / 2, " ");
    // The reference never sees the point or the blanks: digits 123 with two implied places go to
    // strtof as "123e-2", which is rounded once to 1.23. The sign is applied afterwards and
    // changes no rounding.
    const float expected = (i % 3 == 0 ? -1 : 1) * std::strtof((digits + "e" + std::to_string(scale)).c_str(), nullptr);
    const float value = ParseRealField(text, implied);
    // Comparing the bits also checks the sign of zero. The reference gives -0 for a negative field
    // of zero digits, so it is turned into +0 first, the zero the parser returns.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(expected == 0 ? 0.0f : expected))
        << "field " << Show(text) << " decimals " << implied;
  }
}

// An exponent needs digits before it, so "E5" fails although "1.5E" is accepted. Overflow is
// decided after rounding: 3.4028235e38 still rounds to FLT_MAX, but 3.4028236e38 lies past the
// halfway point to 2^128, near 3.40282357e38. Forty zeros after a 1 stay too large even with one
// implied decimal, at 1e39.
TEST(FieldRealInput, Errors) {
  const ErrorCase cases[] = {
      {"1.2.3", 0, ErrorNumber::kInvalidReal},
      {"1.5E2E", 0, ErrorNumber::kInvalidReal},
      {"1.5E+-2", 0, ErrorNumber::kInvalidReal},
      {"1.5E2.0", 0, ErrorNumber::kInvalidReal},
      {"1.5+2+", 0, ErrorNumber::kInvalidReal},
      {"E5", 0, ErrorNumber::kInvalidReal},
      {"+E5", 0, ErrorNumber::kInvalidReal},
      {"--1", 0, ErrorNumber::kInvalidReal},
      {"A", 0, ErrorNumber::kInvalidReal},
      {"1X", 0, ErrorNumber::kInvalidReal},
      {"1,5", 0, ErrorNumber::kInvalidReal},
      {"1e39", 0, ErrorNumber::kRealOverflow},
      {"-1e39", 0, ErrorNumber::kRealOverflow},
      {"3.4028236e38", 0, ErrorNumber::kRealOverflow},
      {"1D99999999999999999999999", 0, ErrorNumber::kRealOverflow},
      {"1" + std::string(40, '0'), 0, ErrorNumber::kRealOverflow},
      {"1" + std::string(40, '0'), 1, ErrorNumber::kRealOverflow},
      {"1" + std::string(40, '0') + "X", 0, ErrorNumber::kInvalidReal},  // a bad character wins
  };
  for (const ErrorCase& row : cases) {
    try {
      float value = ParseRealField(row.text, row.decimals);
      ADD_FAILURE() << "field " << Show(row.text) << " read " << value;
    } catch (const ConversionError& error) {
      EXPECT_EQ(static_cast<int>(error.number()), static_cast<int>(row.expected))
          << "field " << Show(row.text) << " decimals " << row.decimals;
    }
  }
}

// --- Integer output -----------------------------------------------------------

struct IntegerOutCase {
  std::int32_t value;
  int width;
  // The least number of digits, made up with zeros: 42 in width 8 with 6 digits gives two blanks
  // and 000042. With 0 here, the value 0 leaves the field blank.
  int min_digits;
  std::string expected;
};

// A text that does not fit turns the whole field into asterisks; no digits are cut off. The sign
// takes a column of its own, so -5 with two digits needs three columns and fails in two. INT32_MIN
// needs all of 11 columns, and its magnitude has no positive int32_t.
TEST(FieldIntegerOutput, Texts) {
  const IntegerOutCase cases[] = {
      {723, 5, 5, "00723"},
      {5, 2, 2, "05"},
      {1234, 3, 1, "***"},
      {0, 3, 1, "  0"},
      {0, 3, 0, "   "},
      {0, 2, 2, "00"},
      {-5, 3, 1, " -5"},
      {-5, 3, 2, "-05"},
      {-5, 2, 2, "**"},
      {-50, 2, 1, "**"},
      {99, 2, 1, "99"},
      {100, 2, 1, "**"},
      {7, 1, 1, "7"},
      {-1, 1, 1, "*"},
      {33, 2, 1, "33"},
      {123, 2, 1, "**"},
      {INT32_MIN, 11, 1, "-2147483648"},
      {INT32_MIN, 10, 1, "**********"},
      {INT32_MAX, 12, 1, "  2147483647"},
      {42, 8, 6, "  000042"},
  };
  for (const IntegerOutCase& row : cases) {
    // The leading mark shows that the writer adds to the line and leaves what is already there.
    std::string line = "#";
    AppendIntegerField(line, row.value, row.width, row.min_digits);
    EXPECT_EQ(line, "#" + row.expected)
        << "value " << row.value << " I" << row.width << "." << row.min_digits;
  }
}

// --- Real output --------------------------------------------------------------

struct RealOutCase {
  float value;
  int width;
  int decimals;
  std::string expected;
};

// Seven significant digits are written and zeros follow, so a third with nine decimals ends in 00.
// Ties go away from zero: .125 becomes .13. Below 1 the zero before the point is left out, except
// for an exact zero or when no decimals are asked for. A negative value that rounds to zero loses
// its sign.
TEST(FieldRealOutput, Texts) {
  const float inf = std::numeric_limits<float>::infinity();
  const RealOutCase cases[] = {
      {0.5f, 5, 1, "   .5"},
      {0.5f, 2, 1, ".5"},
      {0.0f, 5, 1, "  0.0"},
      {-0.0f, 5, 1, "  0.0"},
      {0.0f, 2, 0, "0."},
      {0.4f, 5, 0, "   0."},
      {-0.3f, 5, 0, "   0."},
      {2.5f, 5, 0, "   3."},
      {99999.5f, 5, 0, "*****"},
      {99999.0f, 6, 0, "99999."},
      {12345.0f, 5, 0, "*****"},
      {123456.78f, 10, 3, "123456.800"},
      {1234567.5f, 10, 1, " 1234568.0"},
      {9999999.0f, 10, 1, " 9999999.0"},
      {0.125f, 5, 2, "  .13"},
      {-0.125f, 5, 2, " -.13"},
      {-2.5f, 5, 0, "  -3."},
      {-0.5f, 5, 1, "  -.5"},
      {-0.5f, 5, 0, "  -1."},
      {0.001f, 5, 2, "  .00"},
      {-0.001f, 5, 2, "  .00"},
      {0.96f, 5, 1, "  1.0"},
      {40.7f, 7, 1, "   40.7"},
      {-73.95f, 7, 1, "  -73.9"},  // the float is -73.9499969...
      {-73.25f, 7, 1, "  -73.3"},
      {0.05f, 4, 1, "  .1"},    // 0.0500000007...
      {0.15f, 4, 1, "  .2"},    // 0.1500000059...
      {0.25f, 4, 1, "  .3"},    // a tie, away from zero
      {0.35f, 4, 1, "  .3"},    // 0.3499999940...: the float is taken exactly
      {0.001f, 10, 7, "  .0010000"},
      {1.0f / 3.0f, 12, 9, "  .333333300"},
      {1e10f, 15, 2, " 10000000000.00"},
      {1.2345678e10f, 15, 2, " 12345680000.00"},
      {FLT_MAX, 40, 0, "340282300000000000000000000000000000000."},
      {1.5e-30f, 6, 2, "   .00"},
      {5.0f, 2, 0, "5."},
      {-5.0f, 2, 0, "**"},
      {-5.0f, 3, 0, "-5."},
      {inf, 5, 1, "*****"},
      {-inf, 3, 1, "***"},
      {std::numeric_limits<float>::quiet_NaN(), 4, 1, "****"},
  };
  for (const RealOutCase& row : cases) {
    std::string line = "#";
    AppendRealField(line, row.value, row.width, row.decimals);
    EXPECT_EQ(line, "#" + row.expected)
        << "value " << row.value << " F" << row.width << "." << row.decimals;
    // The exact path must give the same text for each row, including rows the fast path turns
    // down, such as FLT_MAX and the infinities.
    std::string exact = "#";
    fields_detail::AppendRealFieldExact(exact, row.value, row.width, row.decimals);
    EXPECT_EQ(exact, "#" + row.expected)
        << "exact path, value " << row.value << " F" << row.width << "." << row.decimals;
  }
}

TEST(FieldRealOutput, FastPathDeclinesOutsideItsRange) {
  std::string line;
  EXPECT_FALSE(fields_detail::AppendRealFieldFast(line, 1e7f, 12, 1));
  EXPECT_FALSE(fields_detail::AppendRealFieldFast(line, -3e8f, 12, 1));
  EXPECT_FALSE(fields_detail::AppendRealFieldFast(line, 1.0f, 12, 8));
  EXPECT_FALSE(fields_detail::AppendRealFieldFast(line, std::numeric_limits<float>::infinity(), 12, 1));
  EXPECT_FALSE(fields_detail::AppendRealFieldFast(line, std::numeric_limits<float>::quiet_NaN(), 12, 1));
  // A refusal must leave the line untouched, since the caller still has to write the field by the
  // other path.
  EXPECT_TRUE(line.empty());
  // The largest value and decimal count just inside the limits. The full text would take 15
  // characters and the width is 12, so true means that the path handled the field, not that the
  // number fitted.
  EXPECT_TRUE(fields_detail::AppendRealFieldFast(line, 9999999.0f, 12, 7));
}

// Compares the two paths on one value for every decimal count they share.
void ExpectPathsAgree(float value, int decimals) {
  // The longest text here, -9999999.0000000, has 16 characters, so width 20 never turns both
  // results into asterisks that would hide a difference.
  std::string fast;
  std::string exact;
  // A failed ASSERT leaves only this function. Callers therefore check HasFatalFailure after it to
  // end their own loops.
  ASSERT_TRUE(fields_detail::AppendRealFieldFast(fast, value, 20, decimals)) << value;
  fields_detail::AppendRealFieldExact(exact, value, 20, decimals);
  ASSERT_EQ(fast, exact) << "value " << static_cast<double>(value) << " bits " << std::hex
                         << std::bit_cast<std::uint32_t>(value) << std::dec << " F20." << decimals;
}

TEST(FieldRealOutput, FastAndExactPathsAgreeOnRandomFloats) {
  std::mt19937 random(20240611);
  // Biased exponents 40 to 150: magnitudes from about 1e-26 to 8e6, and
  // both signs; denormals and zero below.
  std::uniform_int_distribution<std::uint32_t> exponent(40, 150);
  std::uniform_int_distribution<std::uint32_t> mantissa(0, (1u << 23) - 1);
  std::uniform_int_distribution<int> decimals(0, 7);
  for (int i = 0; i < 300000; ++i) {
    // Puts a float together from its parts: the exponent above the 23 mantissa bits, and the sign
    // in the top bit, set for odd i.
    std::uint32_t bits = (exponent(random) << 23) | mantissa(random) | ((i & 1u) << 31);
    float value = std::bit_cast<float>(bits);
    // Exponent 150 covers 8388608 to 16777215, so part of that range lies beyond the fast path's
    // limit of 1e7 and is passed over.
    if (!(std::fabs(value) < 1e7f)) continue;
    ExpectPathsAgree(value, decimals(random));
    if (HasFatalFailure()) return;
  }
  // Both zeros, the smallest denormal with either sign, the largest denormal and the smallest
  // normal float.
  for (std::uint32_t bits : {0u, 1u, 0x80000001u, 0x007fffffu, 0x00800000u, 0x80000000u}) {
    for (int d = 0; d <= 7; ++d) ExpectPathsAgree(std::bit_cast<float>(bits), d);
  }
}

TEST(FieldRealOutput, FastAndExactPathsAgreeOnTies) {
  // m / 2^(k) with m odd is a tie at k-1 decimals, and at the seventh
  // significant digit for the larger ones; its neighbours sit just off it.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> odd(0, (1u << 23) - 1);
  for (int i = 0; i < 5000; ++i) {
    // Odd and below 2^24, so it converts to float exactly. With m = 5 and k = 2 the value is 1.25,
    // halfway between 1.2 and 1.3.
    std::uint32_t m = 2 * odd(random) + 1;
    for (int k = 1; k <= 24; k += 1 + i % 3) {
      // Scaling by a power of two changes only the exponent, so the tie stays exact. With k at
      // least 1 the value is at most 8388607.5.
      float value = std::ldexp(static_cast<float>(m), -k);
      if (!(value < 1e7f)) continue;
      for (float v : {value, -value, std::nextafter(value, 0.0f), std::nextafter(value, 2e7f)}) {
        // Spreads the decimal counts from 0 to 7 over the pairs of i and k instead of running all
        // eight on each value.
        int d = (k + i) % 8;
        ExpectPathsAgree(v, d);
        if (HasFatalFailure()) return;
      }
    }
  }
  // Small-integer ties, exactly: n + 1/2, n + 1/4 ... in every decimal count.
  for (int n = 0; n < 2000; ++n) {
    // These fractions are sums of powers of two, so adding them to n below 2000 loses nothing.
    // 0.03125 has five decimals and is therefore a tie at four.
    for (float frac : {0.5f, 0.25f, 0.75f, 0.125f, 0.375f, 0.0625f, 0.03125f}) {
      for (int d = 0; d <= 7; ++d) {
        ExpectPathsAgree(static_cast<float>(n) + frac, d);
        ExpectPathsAgree(-(static_cast<float>(n) + frac), d);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// The in-place writers give the appending ones' text, in exactly the width.
TEST(FieldOutput, WrittenInPlaceAsAppended) {
  std::mt19937 random(13874);
  std::uniform_int_distribution<std::uint32_t> bits;
  std::uniform_int_distribution<int> width(0, 20);
  std::uniform_int_distribution<int> digits(-1, 9);
  for (int i = 0; i < 100000; ++i) {
    const int w = width(random);
    const int d = digits(random);
    const std::uint32_t b = bits(random);
    // Small values often: the listing's usual magnitudes.
    const float real = i % 2 == 0 ? std::bit_cast<float>(b) : static_cast<float>(static_cast<std::int32_t>(b) % 100000) / 16.0f;
    // Even rounds use the full 32-bit range, where many fields overflow into asterisks; odd rounds
    // stay within -999 to 999, where most widths hold the number.
    const std::int32_t integer = i % 2 == 0 ? static_cast<std::int32_t>(b) : static_cast<std::int32_t>(b) % 1000 / (1 + i % 7);
    std::string appended;
    AppendRealField(appended, real, w, d);
    std::string placed(20, '#');
    char* end = PutRealField(placed.data(), real, w, d);
    ASSERT_EQ(end - placed.data(), std::max(w, 0));
    // The buffer is as long as the widest field. The marks left behind the text show that the
    // writer did not go past the width.
    ASSERT_EQ(placed, appended + std::string(20 - appended.size(), '#')) << "value " << real << " F" << w << "." << d;
    // In slack: the text after one guard character, nothing before it touched.
    std::string slack(1 + 20 + kFieldSlack, '#');
    end = PutRealFieldInSlack(slack.data() + 1, real, w, d);
    ASSERT_EQ(end - slack.data(), 1 + std::max(w, 0));
    // Only the guard and the field are compared. What the writer leaves in the slack behind them
    // is not checked.
    ASSERT_EQ(slack.substr(0, 1 + appended.size()), "#" + appended) << "in slack, value " << real << " F" << w << "." << d;

    appended.clear();
    AppendIntegerField(appended, integer, w, d);
    std::string integer_placed(20, '#');
    end = PutIntegerField(integer_placed.data(), integer, w, d);
    ASSERT_EQ(end - integer_placed.data(), std::max(w, 0));
    ASSERT_EQ(integer_placed, appended + std::string(20 - appended.size(), '#')) << "value " << integer << " I" << w << "." << d;
    // Refilled so that text left over from the real field cannot pass for the integer's.
    slack.assign(1 + 20 + kFieldSlack, '#');
    end = PutIntegerFieldInSlack(slack.data() + 1, integer, w, d);
    ASSERT_EQ(end - slack.data(), 1 + std::max(w, 0));
    ASSERT_EQ(slack.substr(0, 1 + appended.size()), "#" + appended) << "in slack, value " << integer << " I" << w << "." << d;
  }
}

// The listing's usual fields, no decimal or one, written by the run writer
// as by the appending one: every twentieth and every tie near the units,
// both signs, and the edges of the four digits.
TEST(FieldOutput, ShortRealsAsAppended) {
  std::vector<float> values;
  for (int n = -200000; n <= 200000; ++n) values.push_back(static_cast<float>(n) / 20.0f);
  for (int n = 0; n < 10000; n += 7) {
    for (float frac : {0.5f, 0.25f, 0.75f, 0.05f, 0.95f}) values.push_back(static_cast<float>(n) + frac);
  }
  // Places where rounding can carry into a new digit: with no decimals 9999.5 becomes 10000.,
  // while the next float below it stays 9999.
  for (float edge : {9999.5f, 999.95f, 9.95f, 0.05f, 0.0f}) {
    for (float v : {edge, std::nextafter(edge, 0.0f), std::nextafter(edge, 2e4f)}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  values.push_back(std::numeric_limits<float>::quiet_NaN());
  values.push_back(std::numeric_limits<float>::infinity());
  std::size_t written = 0;  // the values it covers: every one of no sign below the limits
  for (const float value : values) {
    for (int w : {5, 6, 9, 16}) {
      std::string zero;
      AppendRealField(zero, value, w, 0);
      std::string one;
      AppendRealField(one, value, w, 1);
      std::string slack(w + kFieldSlack, '#');
      char* out = slack.data();
      // The writer may decline a value by returning false, and then nothing is compared. When it
      // accepts, it moves the pointer on by the width.
      if (PutShortRealInSlack<0>(out, value, w)) {
        ++written;
        ASSERT_EQ(out - slack.data(), w);
        ASSERT_EQ(slack.substr(0, static_cast<std::size_t>(w)), zero) << "value " << value << " F" << w << ".0";
      }
      slack.assign(w + kFieldSlack, '#');
      out = slack.data();
      if (PutShortRealInSlack<1>(out, value, w)) {
        ASSERT_EQ(out - slack.data(), w);
        ASSERT_EQ(slack.substr(0, static_cast<std::size_t>(w)), one) << "value " << value << " F" << w << ".1";
      }
    }
  }
  // Without this check a writer that declined everything would pass. Each value is tried at four
  // widths, so more than a quarter of the tries must be accepted; about half of the values have no
  // minus sign.
  EXPECT_GT(written, values.size());
}

// --- Character output ---------------------------------------------------------

struct CharOutCase {
  std::string value;
  // A width of 0 stands for the value's own length.
  int width;
  std::string expected;
};

// A short value is moved to the right edge behind blanks, while a long one keeps its leftmost
// characters: ABC gives two blanks and ABC in width 5, but AB in width 2. Unlike numbers, it never
// becomes asterisks in these rows.
TEST(FieldCharOutput, Texts) {
  const CharOutCase cases[] = {
      {"ABC", 5, "  ABC"}, {"ABC", 3, "ABC"}, {"ABC", 2, "AB"}, {"ABC", 0, "ABC"},
      {"", 3, "   "},      {"A B", 1, "A"},   {"", 0, ""},
  };
  for (const CharOutCase& row : cases) {
    std::string line = "#";
    AppendCharField(line, row.value, row.width);
    EXPECT_EQ(line, "#" + row.expected) << "value " << Show(row.value) << " A" << row.width;
  }
}

}  // namespace
}  // namespace common
