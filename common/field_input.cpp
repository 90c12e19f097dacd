// Field input: the value of one fixed-column field read from its text,
// integer or real, as a READ statement converts it.
#include "common/fields.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/io_error.h"

namespace common {

namespace {

bool IsIgnored(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Significant mantissa digits kept for the conversion to float. Every decimal
// number that lies exactly halfway between two floats has fewer than 120
// significant digits, so 200 digits plus a sticky digit standing for any
// non-zero digits dropped after them decide the rounding exactly.
constexpr int kKeptDigits = 200;
// Exponents are saturated here: with at most a few thousand mantissa digits
// this is far outside the float range either way.
constexpr std::int64_t kExponentLimit = 10'000'000;

}  // namespace

std::int32_t ParseIntegerField(std::string_view text) {
  // Fast path for the usual field: leading blanks, then at most nine digits.
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  std::size_t end = start;
  std::int32_t quick = 0;
  while (end < text.size() && end - start < 9 && IsDigit(text[end])) quick = quick * 10 + (text[end++] - '0');
  if (end == text.size()) return quick;

  std::int64_t magnitude = 0;
  bool negative = false;
  bool sign_seen = false;
  bool digit_seen = false;
  bool overflow = false;
  for (char c : text) {
    if (IsIgnored(c)) continue;
    if ((c == '+' || c == '-') && !sign_seen && !digit_seen) {
      sign_seen = true;
      negative = c == '-';
    } else if (IsDigit(c)) {
      digit_seen = true;
      if (!overflow) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > std::int64_t{1} << 31) overflow = true;
      }
    } else {
      // Subtle: a bad character anywhere wins over an overflow seen earlier.
      throw ConversionError(ErrorNumber::kInvalidInteger);
    }
  }
  std::int64_t value = negative ? -magnitude : magnitude;
  if (overflow || value > INT32_MAX || value < INT32_MIN) {
    throw ConversionError(ErrorNumber::kIntegerOverflow);
  }
  return static_cast<std::int32_t>(value);
}

namespace {

// Mantissas below this are floats exactly, as are the powers of ten up to
// 10^10 (5^10 < 2^24).
constexpr std::uint32_t kExactMantissa = std::uint32_t{1} << 24;
constexpr int kExactScale = 10;
constexpr double kScalePowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};

// The usual real field: blanks, an optional sign, then digits with at most
// one point and blanks among them, worth less than 2^24 units and scaled by
// at most ten places. Returns false, with `value` untouched, for any other
// text.
bool ParseUsualRealField(std::string_view text, int decimals, float& value) {
  std::size_t at = 0;
  const std::size_t size = text.size();
  while (at < size && text[at] == ' ') ++at;
  bool negative = false;
  if (at < size && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  std::uint32_t mantissa = 0;
  bool point = false;
  int fraction_digits = 0;
  for (; at < size; ++at) {
    const char c = text[at];
    if (IsDigit(c)) {
      mantissa = mantissa * 10 + static_cast<std::uint32_t>(c - '0');
      if (mantissa >= kExactMantissa) return false;
      fraction_digits += point ? 1 : 0;
    } else if (c == '.' && !point) {
      point = true;
    } else if (c != ' ') {
      return false;
    }
  }
  if (mantissa == 0) {
    value = 0.0f;
    return true;
  }
  const int scale = point ? -fraction_digits : -decimals;
  if (scale < -kExactScale || scale > kExactScale) return false;
  // Subtle: the mantissa and the power of ten are both floats exactly, and
  // a double carries more than twice a float's precision, so one product or
  // quotient in double rounded to float is the correctly rounded decimal
  // value: the same float as the one conversion below.
  const double exact = scale < 0 ? static_cast<double>(mantissa) / kScalePowers[-scale]
                                 : static_cast<double>(mantissa) * kScalePowers[scale];
  const auto rounded = static_cast<float>(exact);
  value = negative ? -rounded : rounded;
  return true;
}

}  // namespace

float ParseRealField(std::string_view text, int decimals) {
  float usual = 0.0f;
  if (ParseUsualRealField(text, decimals, usual)) return usual;
  enum class State { kStart, kMantissa, kExponentStart, kExponentDigits };
  State state = State::kStart;
  bool negative = false;
  bool point = false;
  bool mantissa_digit = false;  // at least one mantissa digit, zeros included
  std::int64_t fraction_digits = 0;
  char digits[kKeptDigits + 1];
  int kept = 0;                 // significant digits in `digits` (no leading zeros)
  std::int64_t dropped = 0;     // significant digits beyond kKeptDigits
  bool dropped_nonzero = false;
  bool exponent_negative = false;
  std::int64_t exponent = 0;

  for (char c : text) {
    if (IsIgnored(c)) continue;
    switch (state) {
      case State::kStart:
        state = State::kMantissa;
        if (c == '+' || c == '-') {
          negative = c == '-';
          continue;
        }
        [[fallthrough]];
      case State::kMantissa:
        if (IsDigit(c)) {
          mantissa_digit = true;
          if (point) ++fraction_digits;
          if (kept == 0 && c == '0') continue;  // leading zero
          if (kept < kKeptDigits) {
            digits[kept++] = c;
          } else {
            ++dropped;
            dropped_nonzero = dropped_nonzero || c != '0';
          }
        } else if (c == '.' && !point) {
          point = true;
        } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && mantissa_digit) {
          state = State::kExponentStart;
        } else if ((c == '+' || c == '-') && mantissa_digit) {
          exponent_negative = c == '-';
          state = State::kExponentDigits;
        } else {
          throw ConversionError(ErrorNumber::kInvalidReal);
        }
        continue;
      case State::kExponentStart:
        state = State::kExponentDigits;
        if (c == '+' || c == '-') {
          exponent_negative = c == '-';
          continue;
        }
        [[fallthrough]];
      case State::kExponentDigits:
        if (!IsDigit(c)) throw ConversionError(ErrorNumber::kInvalidReal);
        exponent = std::min(exponent * 10 + (c - '0'), kExponentLimit);
        continue;
    }
  }
  if (kept == 0) return 0.0f;

  // value = digits * 10^scale
  std::int64_t scale = (exponent_negative ? -exponent : exponent) -
                       (point ? fraction_digits : static_cast<std::int64_t>(decimals)) + dropped;
  if (dropped_nonzero) {
    digits[kept++] = '1';
    --scale;
  }
  scale = std::clamp(scale, -kExponentLimit, kExponentLimit);
  char buffer[kKeptDigits + 32];
  char* end = std::copy(digits, digits + kept, buffer);
  *end++ = 'e';
  end = std::to_chars(end, buffer + sizeof buffer - 1, scale).ptr;
  *end = '\0';
  // Subtle: one correctly rounded conversion straight to float; going through
  // double first could round twice.
  errno = 0;
  float value = std::strtof(buffer, nullptr);
  if (std::isinf(value)) throw ConversionError(ErrorNumber::kRealOverflow);
  if (value == 0.0f) return 0.0f;
  return negative ? -value : value;
}

}  // namespace common
