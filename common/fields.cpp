// Conversion of one fixed-column field between its text and its value.
#include "common/fields.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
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

// `text` right-justified in `width` columns, or `width` asterisks if longer.
void AppendJustified(std::string& line, std::string_view text, int width) {
  if (width <= 0) return;
  std::size_t w = static_cast<std::size_t>(width);
  if (text.size() > w) {
    line.append(w, '*');
    return;
  }
  line.append(w - text.size(), ' ');
  line.append(text);
}

constexpr double kPowerOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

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

char* PutIntegerField(char* out, std::int32_t value, int width, int min_digits) {
  if (width <= 0) return out;
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value)
                                      : static_cast<std::uint32_t>(value);
  char reversed[10];
  int count = 0;
  while (magnitude != 0) {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  const int digits = std::max(count, min_digits);
  const int length = digits + (value < 0 ? 1 : 0);
  char* const end = out + width;
  if (length > width) {
    while (out != end) *out++ = '*';
    return end;
  }
  for (int i = length; i < width; ++i) *out++ = ' ';
  if (value < 0) *out++ = '-';
  for (int i = count; i < digits; ++i) *out++ = '0';
  while (count > 0) *out++ = reversed[--count];
  return end;
}

void AppendIntegerField(std::string& line, std::int32_t value, int width, int min_digits) {
  if (width <= 0) return;
  const std::size_t start = line.size();
  line.resize(start + static_cast<std::size_t>(width));
  PutIntegerField(line.data() + start, value, width, min_digits);
}

namespace {

// The text of a real field by the fast rule, written backwards so that it
// ends just before `end`; returns its first character, or nullptr when the
// fast rule does not apply (|value| >= 10^7, NaN, decimals outside 0..7).
char* FastRealText(float value, int decimals, char* end) {
  if (decimals < 0 || decimals > 7) return nullptr;
  const double magnitude = std::fabs(static_cast<double>(value));
  if (!(magnitude < 1e7)) return nullptr;  // NaN included
  // Decimals actually kept: at most 7 significant digits. A value below 1 has
  // its first significant digit at decimal 1 or later, so 7 decimals fit;
  // below 10^(7 - decimals) every decimal fits.
  int kept = decimals;
  if (!(magnitude < kPowerOfTen[7 - decimals])) {
    // Integer digits of the exact value, by exact comparisons.
    int integer_digits = 0;
    while (integer_digits < 7 && magnitude >= kPowerOfTen[integer_digits]) ++integer_digits;
    kept = 7 - integer_digits;
  }
  // Subtle: exact, since a 24-bit mantissa times 5^7 (< 2^17) fits in 53
  // bits, and so is its fraction; a fraction of one half or more rounds
  // away from zero.
  const double scaled = magnitude * kPowerOfTen[kept];
  auto units = static_cast<std::uint64_t>(scaled);
  if (scaled - static_cast<double>(units) >= 0.5) ++units;
  const bool negative = value < 0 && units != 0;

  char* text = end;
  for (int i = kept; i < decimals; ++i) *--text = '0';
  for (int i = 0; i < kept; ++i) {
    *--text = static_cast<char>('0' + units % 10);
    units /= 10;
  }
  *--text = '.';
  if (units != 0) {
    do {
      *--text = static_cast<char>('0' + units % 10);
      units /= 10;
    } while (units != 0);
  } else if (value == 0 || decimals == 0) {
    *--text = '0';
  }
  if (negative) *--text = '-';
  return text;
}

// `text` right-justified in exactly `width` (> 0) columns at `out`, or
// `width` asterisks if longer.
char* PutJustified(char* out, const char* text, std::size_t length, int width) {
  char* const end = out + width;
  if (length > static_cast<std::size_t>(width)) {
    while (out != end) *out++ = '*';
    return end;
  }
  char* const first = end - length;
  while (out != first) *out++ = ' ';
  while (out != end) *out++ = *text++;
  return end;
}

}  // namespace

char* PutRealField(char* out, float value, int width, int decimals) {
  if (width <= 0) return out;
  char text[32];
  char* const text_end = text + sizeof text;
  if (const char* first = FastRealText(value, decimals, text_end)) {
    return PutJustified(out, first, static_cast<std::size_t>(text_end - first), width);
  }
  std::string exact;
  fields_detail::AppendRealFieldExact(exact, value, width, decimals);
  return std::copy(exact.begin(), exact.end(), out);
}

namespace fields_detail {

bool AppendRealFieldFast(std::string& line, float value, int width, int decimals) {
  char text[32];
  char* const text_end = text + sizeof text;
  const char* first = FastRealText(value, decimals, text_end);
  if (first == nullptr) return false;
  AppendJustified(line, std::string_view(first, static_cast<std::size_t>(text_end - first)), width);
  return true;
}

void AppendRealFieldExact(std::string& line, float value, int width, int decimals) {
  if (!std::isfinite(value)) {
    if (width > 0) line.append(static_cast<std::size_t>(width), '*');
    return;
  }
  decimals = std::max(decimals, 0);
  // Every float is a dyadic rational with at most 112 significant decimal
  // digits, so this expansion is exact.
  constexpr int kExpansionDigits = 150;
  char expansion[kExpansionDigits + 16];
  std::snprintf(expansion, sizeof expansion, "%.*e", kExpansionDigits,
                std::fabs(static_cast<double>(value)));
  // expansion: d.ddd...de[+-]xx, value = 0.dddd... x 10^point
  std::string all_digits;
  all_digits.push_back(expansion[0]);
  all_digits.append(expansion + 2, kExpansionDigits);
  long point = std::strtol(expansion + 3 + kExpansionDigits, nullptr, 10) + 1;

  std::string kept;  // rounded significant digits; empty for a zero result
  if (value != 0) {
    long count = std::min<long>(point + decimals, 7);
    if (count >= 0) {
      kept = all_digits.substr(0, static_cast<std::size_t>(count));
      if (all_digits[static_cast<std::size_t>(count)] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i > 0) {
          ++kept[i - 1];
        } else {
          kept.insert(kept.begin(), '1');
          ++point;
        }
      }
    }
  }

  std::string text;
  if (value < 0 && !kept.empty()) text.push_back('-');
  if (!kept.empty() && point > 0) {
    for (long i = 0; i < point; ++i) {
      text.push_back(i < static_cast<long>(kept.size()) ? kept[static_cast<std::size_t>(i)] : '0');
    }
  } else if (value == 0 || decimals == 0) {
    text.push_back('0');
  }
  text.push_back('.');
  for (long j = 0; j < decimals; ++j) {
    long index = point + j;
    bool inside = !kept.empty() && index >= 0 && index < static_cast<long>(kept.size());
    text.push_back(inside ? kept[static_cast<std::size_t>(index)] : '0');
  }
  AppendJustified(line, text, width);
}

}  // namespace fields_detail

void AppendRealField(std::string& line, float value, int width, int decimals) {
  if (!fields_detail::AppendRealFieldFast(line, value, width, decimals)) {
    fields_detail::AppendRealFieldExact(line, value, width, decimals);
  }
}

void AppendCharField(std::string& line, std::string_view value, int width) {
  if (width <= 0) {
    line.append(value);
    return;
  }
  std::size_t w = static_cast<std::size_t>(width);
  if (w > value.size()) {
    line.append(w - value.size(), ' ');
    line.append(value);
  } else {
    line.append(value.substr(0, w));
  }
}

}  // namespace common
