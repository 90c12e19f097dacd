// The mixing-height file: a header record with the station's position, then
// one record per day with the morning and afternoon mixing heights.
#pragma once

#include <cstdint>

#include "common/runtime.h"

namespace hourprep {

struct MixingHeightHeader {
  std::int32_t station = 0;  // columns 1-5, not used
  std::int32_t year = 0;     // 6-7: decides 365 or 366 days
  float latitude = 0.0f;     // 9-18, degrees north, one implied decimal
  float longitude = 0.0f;    // 19-28, degrees west, one implied decimal
  float zone = 0.0f;         // 29-30, hours behind universal time
};

struct MixingHeightDay {
  std::int32_t station = 0;  // columns 1-5, read only with the station
  std::int32_t year = 0;     // 6-7, read only with the station
  float morning = 0.0f;      // 13-17
  float afternoon = 0.0f;    // 31-35
};

void ReadMixingHeightHeader(common::Runtime& runtime, int unit, MixingHeightHeader& header);

// Reads the next daily record; `with_station` also reads its station and
// year (only the second daily record supplies them). Returns false at end
// of file when `at_end` is kBranch.
bool ReadMixingHeightDay(common::Runtime& runtime, int unit, bool with_station, MixingHeightDay& day,
                         common::AtEnd at_end = common::AtEnd::kError);

}  // namespace hourprep
