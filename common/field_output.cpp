// Field output: the text of one fixed-column field written from its value,
// integer, real or character, right-justified in its width.
#include "common/fields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace common {

namespace {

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

// The text of a field is laid out in a room, right against its middle, with
// blanks before it; fields up to kRoom wide are then copied out whole.
constexpr std::size_t kRoom = kFieldSlack;
using Room = std::array<char, 2 * kRoom>;

constexpr Room Filled(char c) {
  Room room{};
  room.fill(c);
  return room;
}
constexpr Room kBlankRoom = Filled(' ');
constexpr Room kAsteriskRoom = Filled('*');

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The digits of `value` (one for 0) written backwards, ending just before
// `end`; returns the first.
char* PutDigitsBackwards(char* end, std::uint32_t value) {
  while (value >= 100) {
    const std::uint32_t pair = value % 100;
    value /= 100;
    end -= 2;
    std::memcpy(end, kDigitPairs.data() + 2 * pair, 2);
  }
  if (value >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs.data() + 2 * value, 2);
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

// Copies `count` (at most kRoom) characters with a few fixed-size copies
// that overlap instead of a loop or a call.
void CopyShort(char* to, const char* from, std::size_t count) {
  if (count >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + count - 16, from + count - 16, 16);
  } else if (count >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + count - 4, from + count - 4, 4);
  } else if (count > 0) {
    to[0] = from[0];
    to[count / 2] = from[count / 2];
    to[count - 1] = from[count - 1];
  }
}

// `count` copies of the room's character at `out`.
void Fill(char* out, std::size_t count, const Room& room) {
  for (std::size_t done = 0; done < count; done += kRoom) CopyShort(out + done, room.data(), std::min(kRoom, count - done));
}

// The room's text (`length` characters ending at its middle) right-justified
// in exactly `width` (> 0) columns at `out`, or `width` asterisks if longer.
char* PutFromRoom(char* out, const Room& room, std::size_t length, int width) {
  const auto w = static_cast<std::size_t>(width);
  if (length > w) {
    Fill(out, w, kAsteriskRoom);
  } else if (w <= kRoom) {
    CopyShort(out, room.data() + kRoom - w, w);
  } else {
    Fill(out, w - kRoom, kBlankRoom);
    CopyShort(out + (w - kRoom), room.data(), kRoom);
  }
  return out + w;
}

// The same where kFieldSlack characters after the field may be written:
// the usual field is one copy of fixed size.
char* PutFromRoomInSlack(char* out, const Room& room, std::size_t length, int width) {
  const auto w = static_cast<std::size_t>(width);
  if (length > w || w > kRoom) return PutFromRoom(out, room, length, width);
  std::memcpy(out, room.data() + kRoom - w, kRoom);
  return out + w;
}

// Marks a text that does not fit in the room.
constexpr std::size_t kTooLong = SIZE_MAX;

// The text of an integer field against the room's middle; returns its
// length (0 for a zero of no minimum digits), or kTooLong when it would not
// fit in the room (a minimum of very many digits).
std::size_t IntegerText(std::int32_t value, int min_digits, Room& room) {
  const std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value)
                                            : static_cast<std::uint32_t>(value);
  char* const end = room.data() + kRoom;
  char* text = magnitude != 0 ? PutDigitsBackwards(end, magnitude) : end;
  const auto count = static_cast<int>(end - text);
  const int digits = std::max(count, min_digits);
  if (digits >= static_cast<int>(kRoom)) return kTooLong;
  for (int i = count; i < digits; ++i) *--text = '0';
  if (value < 0) *--text = '-';
  return static_cast<std::size_t>(end - text);
}

// An integer field too long for the room: laid out directly.
[[gnu::noinline]] char* PutLongIntegerField(char* out, std::int32_t value, int width, int min_digits) {
  Room room = kBlankRoom;
  const std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value)
                                            : static_cast<std::uint32_t>(value);
  char* const room_end = room.data() + kRoom;
  const char* text = magnitude != 0 ? PutDigitsBackwards(room_end, magnitude) : room_end;
  const auto count = static_cast<int>(room_end - text);
  const int digits = std::max(count, min_digits);
  const int length = digits + (value < 0 ? 1 : 0);
  char* const end = out + width;
  if (length > width) {
    Fill(out, static_cast<std::size_t>(width), kAsteriskRoom);
    return end;
  }
  for (int i = length; i < width; ++i) *out++ = ' ';
  if (value < 0) *out++ = '-';
  for (int i = count; i < digits; ++i) *out++ = '0';
  std::copy(text, static_cast<const char*>(room_end), out);
  return end;
}

constexpr std::uint32_t kIntPowerOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The text of a real field by the fast rule against the room's middle;
// returns its length, or 0 when the fast rule does not apply (|value| >=
// 10^7, NaN, decimals outside 0..7).
std::size_t FastRealText(float value, int decimals, Room& room) {
  if (decimals < 0 || decimals > 7) return 0;
  const double magnitude = std::fabs(static_cast<double>(value));
  if (!(magnitude < 1e7)) return 0;  // NaN included
  char* const end = room.data() + kRoom;
  if (decimals == 0) {
    // Whole units and the point (a zero shows as "0."): the same text as
    // below, with no decimals to keep.
    auto units = static_cast<std::uint32_t>(magnitude);
    if (magnitude - static_cast<double>(units) >= 0.5) ++units;
    end[-1] = '.';
    char* text = PutDigitsBackwards(end - 1, units);
    if (value < 0 && units != 0) *--text = '-';
    return static_cast<std::size_t>(end - text);
  }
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
  // away from zero. At most 7 significant digits are kept, so the units
  // stay within 10^8.
  const double scaled = magnitude * kPowerOfTen[kept];
  auto units = static_cast<std::uint32_t>(scaled);
  if (scaled - static_cast<double>(units) >= 0.5) ++units;
  const std::uint32_t integer_part = units / kIntPowerOfTen[kept];
  std::uint32_t fraction_part = units - integer_part * kIntPowerOfTen[kept];

  char* text = end;
  for (int i = kept; i < decimals; ++i) *--text = '0';
  for (int i = 0; i < kept; ++i) {
    *--text = static_cast<char>('0' + fraction_part % 10);
    fraction_part /= 10;
  }
  *--text = '.';
  if (integer_part != 0) {
    text = PutDigitsBackwards(text, integer_part);
  } else if (value == 0 || decimals == 0) {
    *--text = '0';
  }
  if (value < 0 && units != 0) *--text = '-';
  return static_cast<std::size_t>(end - text);
}

// A real field the fast rule does not cover. Kept out of line, so that the
// usual field's writer stays small.
[[gnu::noinline]] char* PutExactRealField(char* out, float value, int width, int decimals) {
  std::string exact;
  fields_detail::AppendRealFieldExact(exact, value, width, decimals);
  return std::copy(exact.begin(), exact.end(), out);
}

}  // namespace

char* PutIntegerField(char* out, std::int32_t value, int width, int min_digits) {
  if (width <= 0) return out;
  Room room = kBlankRoom;
  const std::size_t length = IntegerText(value, min_digits, room);
  if (length == kTooLong) return PutLongIntegerField(out, value, width, min_digits);
  return PutFromRoom(out, room, length, width);
}

namespace {

// The short room of the usual fields in slack: text against its middle,
// copied out as 16 characters.
constexpr std::size_t kShortRoom = 16;
using ShortRoom = std::array<char, 2 * kShortRoom>;
constexpr ShortRoom kBlankShortRoom = [] {
  ShortRoom room{};
  room.fill(' ');
  return room;
}();

char* PutFromShortRoom(char* out, const ShortRoom& room, const char* text, int width) {
  const auto w = static_cast<std::size_t>(width);
  const auto length = static_cast<std::size_t>(room.data() + kShortRoom - text);
  if (length > w) {
    Fill(out, w, kAsteriskRoom);
    return out + w;
  }
  std::memcpy(out, room.data() + kShortRoom - w, kShortRoom);
  return out + w;
}

[[gnu::noinline]] char* PutIntegerFieldInSlackGeneral(char* out, std::int32_t value, int width, int min_digits) {
  Room room = kBlankRoom;
  const std::size_t length = IntegerText(value, min_digits, room);
  if (length == kTooLong) return PutLongIntegerField(out, value, width, min_digits);
  return PutFromRoomInSlack(out, room, length, width);
}

[[gnu::noinline]] char* PutRealFieldInSlackGeneral(char* out, float value, int width, int decimals) {
  Room room = kBlankRoom;
  if (const std::size_t length = FastRealText(value, decimals, room)) return PutFromRoomInSlack(out, room, length, width);
  return PutExactRealField(out, value, width, decimals);
}

}  // namespace

char* PutIntegerFieldInSlack(char* out, std::int32_t value, int width, int min_digits) {
  if (width <= 0) return out;
  if (min_digits <= 1 && (value > 0 || (value == 0 && min_digits == 1)) && width <= static_cast<int>(kShortRoom)) {
    // The usual field: a count or a code, one digit at least.
    ShortRoom room = kBlankShortRoom;
    const char* text = PutDigitsBackwards(room.data() + kShortRoom, static_cast<std::uint32_t>(value));
    return PutFromShortRoom(out, room, text, width);
  }
  return PutIntegerFieldInSlackGeneral(out, value, width, min_digits);
}

namespace {

}  // namespace

namespace {

constexpr std::array<std::uint32_t, 10000> BlankLedQuads() {
  std::array<std::uint32_t, 10000> quads{};
  for (std::uint32_t n = 0; n < 10000; ++n) {
    std::uint32_t quad = 0;
    std::uint32_t rest = n;
    for (int column = 3; column >= 0; --column) {
      const std::uint32_t c = column == 3 || rest != 0 ? '0' + rest % 10 : ' ';
      quad |= c << (8 * column);
      rest /= 10;
    }
    quads[n] = quad;
  }
  return quads;
}

}  // namespace

extern const std::array<std::uint32_t, 10000> kBlankLedQuads = BlankLedQuads();

namespace {

// Every other field in slack: kept out of line, so that the usual
// field's writer stays a leaf of a few registers.
[[gnu::noinline]] char* PutOtherRealFieldInSlack(char* out, float value, int width, int decimals);

}  // namespace

char* PutRealFieldInSlack(char* out, float value, int width, int decimals) {
  if (width >= 5 && width <= static_cast<int>(kShortRoom)) {
    if (decimals == 0 && PutShortRealInSlack<0>(out, value, width)) return out;
    if (decimals == 1 && PutShortRealInSlack<1>(out, value, width)) return out;
  }
  return PutOtherRealFieldInSlack(out, value, width, decimals);
}

namespace {

char* PutOtherRealFieldInSlack(char* out, float value, int width, int decimals) {
  if (width <= 0) return out;
  if (decimals == 0 && width <= static_cast<int>(kShortRoom) && std::fabs(value) < 1e7f) {
    // The usual field of no decimals: whole units and the point, as
    // FastRealText writes them. The fraction of a float below 2^24 is a
    // float exactly, so the rounding is exact in float.
    const float whole = std::fabs(value);
    auto units = static_cast<std::uint32_t>(whole);
    if (whole - static_cast<float>(units) >= 0.5f) ++units;
    ShortRoom room = kBlankShortRoom;
    char* const end = room.data() + kShortRoom;
    end[-1] = '.';
    char* text = PutDigitsBackwards(end - 1, units);
    if (value < 0 && units != 0) *--text = '-';
    return PutFromShortRoom(out, room, text, width);
  }
  const double magnitude = std::fabs(static_cast<double>(value));
  if (decimals >= 0 && decimals <= 7 && width <= static_cast<int>(kShortRoom) &&
      magnitude < kPowerOfTen[7 - decimals]) {
    // The usual field: every decimal kept (as FastRealText writes it when
    // the value is below 10^(7 - decimals)), at most 9 characters.
    const double scaled = magnitude * kPowerOfTen[decimals];
    auto units = static_cast<std::uint32_t>(scaled);
    if (scaled - static_cast<double>(units) >= 0.5) ++units;
    const bool negative = value < 0 && units != 0;
    ShortRoom room = kBlankShortRoom;
    char* text = room.data() + kShortRoom;
    for (int i = 0; i < decimals; ++i) {
      *--text = static_cast<char>('0' + units % 10);
      units /= 10;
    }
    *--text = '.';
    if (units != 0) {
      text = PutDigitsBackwards(text, units);
    } else if (value == 0 || decimals == 0) {
      *--text = '0';
    }
    if (negative) *--text = '-';
    return PutFromShortRoom(out, room, text, width);
  }
  return PutRealFieldInSlackGeneral(out, value, width, decimals);
}

}  // namespace

void AppendIntegerField(std::string& line, std::int32_t value, int width, int min_digits) {
  if (width <= 0) return;
  const std::size_t start = line.size();
  line.resize(start + static_cast<std::size_t>(width));
  PutIntegerField(line.data() + start, value, width, min_digits);
}

char* PutRealField(char* out, float value, int width, int decimals) {
  if (width <= 0) return out;
  Room room = kBlankRoom;
  if (const std::size_t length = FastRealText(value, decimals, room)) return PutFromRoom(out, room, length, width);
  return PutExactRealField(out, value, width, decimals);
}

namespace fields_detail {

bool AppendRealFieldFast(std::string& line, float value, int width, int decimals) {
  Room room = kBlankRoom;
  const std::size_t length = FastRealText(value, decimals, room);
  if (length == 0) return false;
  if (width > 0) {
    const std::size_t start = line.size();
    line.resize(start + static_cast<std::size_t>(width));
    PutFromRoom(line.data() + start, room, length, width);
  }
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
