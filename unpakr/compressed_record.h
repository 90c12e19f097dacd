// The compressed surface record read from columns 1-28 of each TALON BBS line.
//
//   cols  1-5  station number      I5
//         6-7  year                I2
//         8-9  month               I2
//        10-11 day                 I2
//        12-13 hour                I2
//        14-16 ceiling height      A3  hundreds of feet, "---" unlimited
//        17-18 wind direction      A2  tens of degrees
//        19-21 wind speed          A3  knots
//        22-24 temperature         A3  whole degrees Fahrenheit, signed
//        25-26 total cloud cover   A2  tenths, "10" for ten tenths
//        27-28 opaque cloud cover  A2  tenths, "10" for ten tenths
//
// An observed field is missing when all its columns are blank.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/card_columns.h"
#include "common/layout.h"

namespace unpakr {

// The unit the compressed surface file is read from.
inline constexpr int kCompressedUnit = 7;

struct CompressedRecord {
  std::int32_t station = 0;
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t hour = 0;
  // The observed fields keep the characters found on the line, since they
  // are tested and copied character by character.
  std::array<char, 3> ceiling{' ', ' ', ' '};
  std::array<char, 2> wind_direction{' ', ' '};
  std::array<char, 3> wind_speed{' ', ' ', ' '};
  std::array<char, 3> temperature{' ', ' ', ' '};
  std::array<char, 2> total_cover{' ', ' '};
  std::array<char, 2> opaque_cover{' ', ' '};
};

// The READ layout of one compressed line; anything after column 28 is left
// unread.
const common::Layout& CompressedLayout();

// The input list matching CompressedLayout, pointing into `record`.
std::vector<common::InTarget> CompressedTargets(CompressedRecord& record);

// Takes the fields of one compressed line, cut at its line end. Throws
// common::ConversionError for a station, date or hour that does not convert.
void ParseCompressedRecord(std::string_view line, CompressedRecord& record);
// The same for a line known to hold a comma (`comma`) or none.
void ParseCompressedRecord(std::string_view line, bool comma, CompressedRecord& record);

// True when every character of the field is a blank.
using common::IsBlank;

enum class Comparison { kLess, kEqual, kGreater };

// Compares a character field with a constant in character-code order, the
// shorter of the two counting as padded with blanks.
Comparison Compare(std::span<const char> field, std::string_view text);

// One-character cloud cover from a two-character cover field: "10" gives
// "-" (ten tenths), a blank field a blank, any other value its second
// character.
char CoverCharacter(std::span<const char, 2> field);

// The field's characters as text.
inline std::string_view FieldText(std::span<const char> field) {
  return {field.data(), field.size()};
}

}  // namespace unpakr
