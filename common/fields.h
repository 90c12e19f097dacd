// Conversion of one fixed-column field between its text and its value: field
// input (field_input.cpp) and field output (field_output.cpp).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/swar.h"

namespace common {

// Input. `text` is the field's columns as found on the line, already cut at
// the line end (so it may be shorter than the width); the caller has stopped
// it at a comma. Blanks and tabs are ignored wherever they stand. Throws
// ConversionError (F6100, F6101, F6103, F6104).
//
// Integer: optional sign, then digits; empty or a sign alone reads 0. A bad
// character is reported (F6101) before an out-of-range value (F6100).
std::int32_t ParseIntegerField(std::string_view text);

// The same, with the usual field (leading blanks, then at most nine digits)
// converted inline; any other text goes to ParseIntegerField.
inline std::int32_t ParseIntegerFieldQuick(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  const std::size_t start = at;
  std::int32_t value = 0;
  while (at < text.size() && at - start < 9 && text[at] >= '0' && text[at] <= '9') value = value * 10 + (text[at++] - '0');
  return at == text.size() ? value : ParseIntegerField(text);
}
// Real: optional sign, digits with at most one point, optional exponent (E or
// D in either case, or a bare sign after at least one digit, then an optional
// sign and digits; an exponent without digits counts as 0). Without a point
// the digits are divided by 10^decimals; a point overrides that. The decimal
// value is rounded once to the nearest float. Empty, a sign alone, or a point
// alone read 0.0; a zero value is always +0.0. A bad character is reported
// (F6103) before a value beyond the float range (F6104); a value too small
// for a float reads as the nearest float (denormal or 0.0).
float ParseRealField(std::string_view text, int decimals);

// Input of a field of fixed columns taken straight from a line: `W`
// characters at `text`, all present. A field of digits only (the
// zero-filled fields that the programs write) is converted inline; any
// other text goes to ParseIntegerField.
template <std::size_t W>
inline std::int32_t ParseIntegerColumns(const char* text) {
  static_assert(W >= 1 && W <= 9);
  std::int32_t value = 0;
  for (std::size_t i = 0; i < W; ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit > 9) return ParseIntegerField(std::string_view(text, W));
    value = value * 10 + static_cast<std::int32_t>(digit);
  }
  return value;
}

// The two-digit values of the four pairs of columns among the 8 digits at
// `text` (all known to be digits): columns 1-2, 3-4, 5-6 and 7-8, from one
// load. Each byte's digit times ten plus the next one's fits in its byte,
// so no pair carries into another.
inline std::array<std::int32_t, 4> DigitPairValues(const char* text) {
  std::array<std::int32_t, 4> pairs{};
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t word = 0;
    std::memcpy(&word, text, sizeof word);
    word -= 0x3030303030303030u;
    word = word * 10 + (word >> 8);
    for (std::size_t i = 0; i < 4; ++i) pairs[i] = static_cast<std::int32_t>((word >> (16 * i)) & 0xFFu);
  } else {
    for (std::size_t i = 0; i < 4; ++i) pairs[i] = (text[2 * i] - '0') * 10 + (text[2 * i + 1] - '0');
  }
  return pairs;
}

// The station (columns 1-5) and the year, month, day and hour (columns
// 6-13) of a card image or a compressed line whose first 13 columns are
// known to be digits, into the record's fields of those names.
template <typename Record>
inline void TakeStationAndDate(const char* text, Record& record) {
  const std::array<std::int32_t, 4> station = DigitPairValues(text);
  record.station = station[0] * 1000 + station[1] * 10 + (text[4] - '0');
  const std::array<std::int32_t, 4> date = DigitPairValues(text + 5);
  record.year = date[0];
  record.month = date[1];
  record.day = date[2];
  record.hour = date[3];
}

// The same for a card image or compressed line whose first 13 columns are
// all present but need not be digits (blank-led fields).
template <typename Record>
inline void ParseStationAndDate(const char* text, Record& record) {
  record.station = ParseIntegerColumns<5>(text);
  record.year = ParseIntegerColumns<2>(text + 5);
  record.month = ParseIntegerColumns<2>(text + 7);
  record.day = ParseIntegerColumns<2>(text + 9);
  record.hour = ParseIntegerColumns<2>(text + 11);
}

// The value of the W characters at `text`, all known to be digits.
template <std::size_t W>
inline std::int32_t DigitsValue(const char* text) {
  std::int32_t value = 0;
  for (std::size_t i = 0; i < W; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The usual numeric field of W characters: blanks, then digits (blanks
// alone read 0), converted inline into `value`. False, with `value`
// untouched, for any other text.
template <std::size_t W>
inline bool ParseBlankLedColumns(const char* text, std::int32_t& value) {
  if constexpr (W == 2) {
    // Unrolled: two digits, a blank and one, or two blanks.
    const unsigned d0 = static_cast<unsigned char>(text[0]) - unsigned{'0'};
    const unsigned d1 = static_cast<unsigned char>(text[1]) - unsigned{'0'};
    if (d1 > 9) {
      if (text[0] != ' ' || text[1] != ' ') return false;
      value = 0;
      return true;
    }
    if (d0 <= 9) {
      value = static_cast<std::int32_t>(d0 * 10 + d1);
      return true;
    }
    if (text[0] != ' ') return false;
    value = static_cast<std::int32_t>(d1);
    return true;
  } else if constexpr (W == 3) {
    // Unrolled: three digits, a blank and two, two blanks and one, or three blanks.
    const unsigned d0 = static_cast<unsigned char>(text[0]) - unsigned{'0'};
    const unsigned d1 = static_cast<unsigned char>(text[1]) - unsigned{'0'};
    const unsigned d2 = static_cast<unsigned char>(text[2]) - unsigned{'0'};
    if (d2 > 9) {
      if (text[0] != ' ' || text[1] != ' ' || text[2] != ' ') return false;
      value = 0;
      return true;
    }
    if (d1 <= 9) {
      if (d0 <= 9) {
        value = static_cast<std::int32_t>(d0 * 100 + d1 * 10 + d2);
        return true;
      }
      if (text[0] != ' ') return false;
      value = static_cast<std::int32_t>(d1 * 10 + d2);
      return true;
    }
    if (text[0] != ' ' || text[1] != ' ') return false;
    value = static_cast<std::int32_t>(d2);
    return true;
  }
  std::size_t at = 0;
  while (at < W && text[at] == ' ') ++at;
  std::int32_t read = 0;
  for (; at < W; ++at) {
    const unsigned digit = static_cast<unsigned char>(text[at]) - unsigned{'0'};
    if (digit > 9) return false;
    read = read * 10 + static_cast<std::int32_t>(digit);
  }
  value = read;
  return true;
}

// "00" to "99", two characters each.
inline constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The W digits of `value` (below 10^W), zero-filled, at `out`.
template <std::size_t W>
inline void PutZeroFilledDigits(char* out, std::uint32_t value) {
  std::size_t at = W;
  for (; at >= 2; at -= 2) {
    std::memcpy(out + at - 2, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (at == 1) out[0] = static_cast<char>('0' + value);
}

// Output: appends the field's text to `line`. A text longer than `width`
// becomes `width` asterisks.
// Integer (Iw.m): minus sign, digits zero-padded to at least `min_digits`;
// a zero with `min_digits` 0 prints no digit (all blanks). (The programs
// write through PutIntegerFieldInSlack; this is kept for the tests and the
// fuzz target, which read its text back.)
void AppendIntegerField(std::string& line, std::int32_t value, int width, int min_digits);
// Real (Fw.d): the exact value rounded to `decimals` places, halves away from
// zero, at most 7 significant digits (further digits print as 0). Infinities
// and NaNs print asterisks.
void AppendRealField(std::string& line, float value, int width, int decimals);
// Character: right-justified when `width` exceeds the text, cut to its leftmost
// `width` characters otherwise; `width` 0 writes the whole text. (Kept for
// the tests.)
void AppendCharField(std::string& line, std::string_view value, int width);

// The same texts written in place: exactly `width` characters from `out`
// (none when `width` is 0 or less); returns the end of the field.
// (PutRealField is kept for the tests; the programs use PutRealFieldInSlack.)
char* PutIntegerField(char* out, std::int32_t value, int width, int min_digits);
char* PutRealField(char* out, float value, int width, int decimals);

// The same for writers that keep kFieldSlack characters of room after
// every field: these may also overwrite up to kFieldSlack characters after
// the field's end (with unspecified text), which lets the usual field go
// out in one copy of fixed size.
inline constexpr std::size_t kFieldSlack = 32;
char* PutIntegerFieldInSlack(char* out, std::int32_t value, int width, int min_digits);
char* PutRealFieldInSlack(char* out, float value, int width, int decimals);

// The numbers 0 to 9999 right-justified in four columns, blanks before
// the digits (one digit for 0), as four characters in memory order.
extern const std::array<std::uint32_t, 10000> kBlankLedQuads;

// The listing's usual real field in slack, for writers that take a run of
// fields at once: no decimal or one (`Decimals`), a value of no sign that
// rounds to at most four digits in all, in a field of 5 to 16 columns (the
// caller's to check). Writes PutRealFieldInSlack's text and advances `out`
// past the field; false, with nothing written, for a value it does not
// cover (a negative one, a large one, NaN).
//
// The five rightmost columns are one word: the units' four columns, with
// the point after them or before their last digit.
template <int Decimals>
inline bool PutShortRealInSlack(char*& out, float value, int width) {
  static_assert(Decimals == 0 || Decimals == 1);
  std::uint32_t units = 0;
  if constexpr (Decimals == 0) {
    // The fraction of a float below 2^24 is a float exactly, so the
    // rounding is exact in float.
    if (!(value >= 0 && value < 9999.5f)) return false;  // NaN included
    units = static_cast<std::uint32_t>(value);
    if (value - static_cast<float>(units) >= 0.5f) ++units;
  } else {
    // The scaled value and its fraction are exact in double.
    const double scaled = static_cast<double>(value) * 10.0;
    if (!(scaled >= 0 && scaled < 9999.5)) return false;
    units = static_cast<std::uint32_t>(scaled);
    if (scaled - static_cast<double>(units) >= 0.5) ++units;
  }
  const std::uint64_t quad = kBlankLedQuads[units];
  constexpr std::uint64_t kBlanks = 0x2020202020202020u;
  std::uint64_t text = 0;
  if constexpr (Decimals == 0) {
    text = quad | std::uint64_t{'.'} << 32;
  } else if (value == 0) {
    text = 0x302E302020u;  // "  0.0"
  } else {
    // "ddd.d", and ".d" below one.
    text = (quad & 0xFFFFFFu) | std::uint64_t{'.'} << 24 | (quad >> 24) << 32;
  }
  std::memcpy(out, &kBlanks, 8);
  std::memcpy(out + 8, &kBlanks, 8);
  std::memcpy(out + width - 5, &text, sizeof text);
  out += width;
  return true;
}

// The two ways of writing a real field, exposed so that tests can check that
// they agree. AppendRealField uses the fast one when it applies.
namespace fields_detail {
// Exact, for the common case |value| < 10^7 and 0 <= decimals <= 7; returns
// false (and appends nothing) when it does not apply.
bool AppendRealFieldFast(std::string& line, float value, int width, int decimals);
// Exact for every value, from the float's full decimal expansion.
void AppendRealFieldExact(std::string& line, float value, int width, int decimals);
}  // namespace fields_detail

}  // namespace common
