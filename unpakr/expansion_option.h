// Expansion of one compressed record into a CD144 card image, and the progress line.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "common/layout.h"
#include "unpakr/cd144_record.h"
#include "unpakr/compressed_record.h"

namespace unpakr {

// The progress line: station I5.5 and year I2.2 of the first record.
const common::Layout& ProgressLayout();
std::vector<common::OutValue> ProgressValues(const CompressedRecord& record);

// A whole number read from an observed field's characters by the integer
// field rules (a comma ends the field). Throws common::ConversionError.
std::int32_t FieldValue(std::span<const char> field);

// Columns 41-42: the speed's last two digits, the tens digit overpunched
// from 100 to 199 knots, a blank tens column from 200 knots. Throws
// common::ConversionError for a field that is not a whole number.
std::array<char, 2> ExpandWindSpeed(std::span<const char, 3> field);

// Columns 47-49: the field's characters, column 47 made "-" when the value
// is negative. Throws common::ConversionError for a field that is not a
// whole number.
std::array<char, 3> ExpandTemperature(std::span<const char, 3> field);

// Column 79: the opaque cover, else the total cover standing in for it, else
// derived from the ceiling (unlimited or 7,000 feet and above clear, "0";
// below 7,000 feet "7"; no ceiling, blank).
char OpaqueCover(const CompressedRecord& record);

// The whole card image of one record, built in the order wind speed,
// temperature, opaque cover, total cover. Throws common::ConversionError.
Cd144Fields ExpandRecord(const CompressedRecord& record);

}  // namespace unpakr
