// The surface observation record (a CD144 card image) as hourprep reads it,
// and the decoding of its cloud-cover and ceiling characters.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/layout.h"
#include "common/runtime.h"

namespace hourprep {

// The columns hourprep takes from one card image.
struct SurfaceRecord {
  std::int32_t station = 0;         // columns 1-5
  std::int32_t year = 0;            // 6-7, two digits
  std::int32_t month = 0;           // 8-9
  std::int32_t day = 0;             // 10-11, day of the month
  std::int32_t hour = 0;            // 12-13, 00 to 23
  std::array<char, 3> ceiling{' ', ' ', ' '};  // 14-16, hundreds of feet, "-" unlimited
  std::int32_t wind_direction = 0;  // 39-40, tens of degrees, 0 calm
  std::int32_t wind_speed = 0;      // 41-42, knots
  std::int32_t temperature = 0;     // 47-49, degrees Fahrenheit
  char cloud_cover = ' ';           // 79, tenths, "-" ten tenths
};

// Takes the fields of one card image, cut at its line end. Throws
// common::ConversionError for a field that does not convert.
bool ParseSurfaceRecord(std::string_view line, SurfaceRecord& record);
// The same for a line known to hold a comma (`comma`) or none.
bool ParseSurfaceRecord(std::string_view line, bool comma, SurfaceRecord& record);

// Reads the next card image of `unit`. Returns false at end of file when
// `at_end` is kBranch.
bool ReadSurfaceRecord(common::Runtime& runtime, int unit, SurfaceRecord& record,
                       common::AtEnd at_end = common::AtEnd::kError);

// Cloud cover in tenths from the column-79 character: "0" to "9" give 0 to
// 9 and "-" gives 10. Any other character (a blank included) is not
// allowable: the result is then 10 and `allowed` is set false.
int DecodeCloudCover(char character, bool& allowed);

// Ceiling height in hundreds of feet: 998 when the first character is "-";
// otherwise each character gives a digit, with 10 for anything that is not
// a digit, so three blanks give 1110.
int DecodeCeiling(const std::array<char, 3>& ceiling);

}  // namespace hourprep
