// Fuzz target: integer and real field conversion, input and output. The
// first byte picks the conversion and its width or decimals; the rest is the
// field's text (input) or the value's bytes (output).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/fields.h"
#include "common/io_error.h"
#include "fuzz/fuzz_support.h"

namespace {

using fuzz_support::Check;

// What an integer field holds by the rules, worked out independently:
// blanks and tabs dropped, then an optional sign and decimal digits.
struct IntegerExpectation {
  bool valid = true;       // false: invalid INTEGER
  // Stays false for an invalid field, even when its digits are also too many.
  bool overflow = false;   // INTEGER overflow on input
  std::int64_t value = 0;
};

// Blanks go first, wherever they stand, so "1 2" counts as 12. A blank field or a lone sign passes
// as valid with value 0.
IntegerExpectation ExpectInteger(std::string_view text) {
  std::string kept;
  for (char c : text)
    if (c != ' ' && c != '\t') kept.push_back(c);
  IntegerExpectation expected;
  std::size_t i = 0;
  bool negative = false;
  // Takes one sign at most; a second one meets the digit test below and makes the field invalid.
  if (i < kept.size() && (kept[i] == '+' || kept[i] == '-')) negative = kept[i++] == '-';
  for (; i < kept.size(); ++i) {
    if (kept[i] < '0' || kept[i] > '9') {
      expected.valid = false;
      return expected;
    }
    // Growth stops once the value passes 2^40, so it never exceeds about 1.1e13 and cannot
    // overflow 64 bits. Later digits are dropped, but the value is already far outside 32 bits, so
    // the overflow verdict holds.
    if (expected.value <= (std::int64_t{1} << 40)) expected.value = expected.value * 10 + (kept[i] - '0');
  }
  if (negative) expected.value = -expected.value;
  // Judged after the sign is applied: -2147483648 fits, 2147483648 does not.
  expected.overflow = expected.value > INT32_MAX || expected.value < INT32_MIN;
  return expected;
}

// The parser must accept and reject the same texts as ExpectInteger. A failed Check aborts rather
// than throws, so the handler below never swallows one.
void IntegerInput(std::string_view text) {
  IntegerExpectation expected = ExpectInteger(text);
  try {
    std::int32_t value = common::ParseIntegerField(text);
    Check(expected.valid && !expected.overflow, "integer accepted that the rules reject: '" + std::string(text) + "'");
    Check(value == expected.value, "integer read wrongly: '" + std::string(text) + "'");
  } catch (const common::ConversionError& error) {
    common::ErrorNumber wanted =
        !expected.valid ? common::ErrorNumber::kInvalidInteger : common::ErrorNumber::kIntegerOverflow;
    Check(expected.valid == false || expected.overflow, "integer rejected that the rules accept: '" + std::string(text) + "'");
    Check(error.number() == wanted, "integer rejected with the wrong error: '" + std::string(text) + "'");
  }
}

void RealInput(std::string_view text, int decimals) {
  float value = 0.0f;
  try {
    value = common::ParseRealField(text, decimals);
  } catch (const common::ConversionError& error) {
    Check(error.number() == common::ErrorNumber::kInvalidReal || error.number() == common::ErrorNumber::kRealOverflow,
          "real rejected with an integer error");
    return;
  }
  Check(std::isfinite(value), "real read as infinite or NaN");
  // The comparison treats -0.0 as equal to 0, so only the sign bit tells them apart.
  Check(!(value == 0.0f && std::signbit(value)), "real zero read with a sign");
  // Plain digits, at most 9 of them: the digits over 10^decimals.
  std::string kept;
  for (char c : text)
    if (c != ' ' && c != '\t') kept.push_back(c);
  // Nine digits at most are held exactly by a double. With no point in the text, the decimals are
  // implied: "1234" with 2 decimals is 12.34.
  bool plain = !kept.empty() && kept.size() <= 9 && kept.find_first_not_of("0123456789") == std::string::npos;
  if (plain) {
    double exact = std::stod(kept) / std::pow(10.0, decimals);
    // 2^-24 of the value is the most that rounding to the nearest float can lose; a zero must read
    // as exactly zero.
    Check(std::fabs(static_cast<double>(value) - exact) <= std::fabs(exact) * 0x1p-24,
          "plain digits read wrongly: '" + std::string(text) + "'");
  }
}

void RealOutput(float value, int width, int decimals) {
  std::string line;
  common::AppendRealField(line, value, width, decimals);
  Check(line.size() == static_cast<std::size_t>(width), "real field not of its width");
  std::string exact;
  common::fields_detail::AppendRealFieldExact(exact, value, width, decimals);
  Check(line == exact, "fast and exact real output differ");
  // Starred fields hold no number to read back, but have already been compared with the exact
  // writer's.
  if (line.find('*') != std::string::npos) return;
  // What was written reads back to the value, within the rounding to the
  // decimals and to 7 significant digits.
  float back = common::ParseRealField(line, decimals);
  double error = std::fabs(static_cast<double>(back) - static_cast<double>(value));
  // Half a unit of the last decimal plus a relative part: 12.34 written with 1 decimal may be off
  // by about 0.05001.
  double allowed = 0.5 * std::pow(10.0, -decimals) + std::fabs(static_cast<double>(value)) * 1e-6;
  Check(error <= allowed * (1 + 1e-6), "real output does not read back: '" + line + "'");
}

void IntegerOutput(std::int32_t value, int width, int min_digits) {
  std::string line;
  common::AppendIntegerField(line, value, width, min_digits);
  Check(line.size() == static_cast<std::size_t>(width), "integer field not of its width");
  if (line.find('*') != std::string::npos) return;
  // Zero with no minimum digits must leave the field blank.
  if (value == 0 && min_digits == 0) {
    Check(line.find_first_not_of(' ') == std::string::npos, "zero with no minimum digits printed digits");
    return;
  }
  Check(common::ParseIntegerField(line) == value, "integer output does not read back: '" + line + "'");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int mode = data[0] & 3;
  const int parameter = data[0] >> 2;  // 0..63
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (mode) {
    case 0:
      IntegerInput(rest);
      break;
    case 1:
      RealInput(rest, parameter % 10);
      break;
    case 2: {
      if (rest.size() < 4) return 0;
      float value;
      // Any bit pattern can arrive, NaN and infinities included.
      std::memcpy(&value, rest.data(), 4);
      // Width is 1 to 24, decimals 0 to 11, chosen independently, so decimals may exceed the
      // width: parameter 50 gives width 3 and 8 to 11 decimals.
      RealOutput(value, 1 + parameter % 24, (parameter / 24) * 4 + (rest.size() > 4 ? rest[4] & 3 : 0));
      break;
    }
    case 3: {
      if (rest.size() < 4) return 0;
      std::int32_t value;
      std::memcpy(&value, rest.data(), 4);
      // Width is 1 to 16 and minimum digits 0 to 10, which may also exceed the width.
      IntegerOutput(value, 1 + parameter % 16, parameter / 16 + (rest.size() > 4 ? rest[4] & 7 : 0));
      break;
    }
  }
  return 0;
}
