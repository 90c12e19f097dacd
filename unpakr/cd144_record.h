// The CD144 surface observation card image as the expansion option writes it.
//
//   cols  1-5  station number       I5.5
//         6-13 year, month, day, hour  I2.2 each
//        14-16 ceiling height       A3
//        17-38 (not used)           22X
//        39-40 wind direction       A2
//        41-42 wind speed           A2  tens digit overpunched above 99 knots
//        43-46 (not used)           4X
//        47-49 dry-bulb temperature A3  "-" in column 47 when negative
//        50-55 (not used)           6X
//        56    total cloud cover    A1
//        57-78 (not used)           22X
//        79    opaque cloud cover   A1  "0"-"9" tenths, "-" ten tenths, blank missing
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/layout.h"

namespace unpakr {

// The unit the surface observation file is written to.
inline constexpr int kSurfaceUnit = 8;

// The prepared contents of one card image.
struct Cd144Fields {
  std::int32_t station = 0;
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t hour = 0;
  std::array<char, 3> ceiling{' ', ' ', ' '};
  std::array<char, 2> wind_direction{' ', ' '};
  std::array<char, 2> wind_speed{' ', ' '};
  std::array<char, 3> temperature{' ', ' ', ' '};
  char total_cover = ' ';
  char opaque_cover = ' ';
};

// The WRITE layout of one card image.
const common::Layout& Cd144Layout();

// The output list matching Cd144Layout; it points into `fields`, which must
// outlive it. (Kept for the tests and the fuzz target, which check the card
// image written directly against the one the layout writes.)
std::vector<common::OutValue> Cd144Values(const Cd144Fields& fields);

// The card image as the layout writes it, built straight into `line`.
void FormatCd144Line(const Cd144Fields& fields, std::string& line);

}  // namespace unpakr
