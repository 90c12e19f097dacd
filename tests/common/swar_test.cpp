// The tests of several bytes at once against their rule byte by byte: every
// byte value in every place of an otherwise passing word or line.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "common/swar.h"

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

// Each test over a text that passes with one byte replaced: every value of
// that byte, at every place, and the answer that the rule gives for it.
TEST(Swar, EveryByteInEveryPlaceAgainstTheRule) {
  struct Case {
    const char* name;
    std::string passing;  // the text every test accepts
    bool (*test)(const std::string& text);
    bool (*rule)(unsigned char byte);  // whether the text with this byte passes
  };
  const Case cases[] = {
      {"DigitsAt<2>", "09", [](const std::string& t) { return common::DigitsAt<2>(t.data()); }, IsDigit},
      {"DigitsAt<4>", "0919", [](const std::string& t) { return common::DigitsAt<4>(t.data()); }, IsDigit},
      {"EightDigits", "09190399", [](const std::string& t) { return common::EightDigits(t.data()); }, IsDigit},
      {"PrintableWord", " ~AZaz09",
       [](const std::string& t) {
         std::uint64_t word = 0;
         std::memcpy(&word, t.data(), 8);
         return common::PrintableWord(word);
       },
       IsPrintable},
      {"FirstUnprintable", "14735 89 ~ a line of nineteen",
       [](const std::string& t) { return common::FirstUnprintable(t) == t.size(); }, IsPrintable},
      {"HasCommaOrUnprintable", "1473589010100  5 ~ a card of 37 bytes",
       [](const std::string& t) { return !common::HasCommaOrUnprintable(t.data(), t.size()); },
       [](unsigned char c) { return IsPrintable(c) && c != ','; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.test(c.passing));
    for (std::size_t at = 0; at < c.passing.size(); ++at) {
      for (int value = 0; value < 256; ++value) {
        std::string text = c.passing;
        text[at] = static_cast<char>(value);
        ASSERT_EQ(c.test(text), c.rule(static_cast<unsigned char>(value))) << "byte " << value << " at " << at;
      }
    }
  }
  // The first unprintable byte is found where it is, after a whole word.
  EXPECT_EQ(common::FirstUnprintable(std::string("12345678901\t3")), 11u);
}

}  // namespace
