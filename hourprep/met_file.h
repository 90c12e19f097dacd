// The hourly met file: one header record, then one daily record per day,
// each framed as a record of the segmented record file.
//
// Header record, 16 bytes (little-endian 32-bit integers):
//   0  surface station       4  surface year
//   8  mixing-height station 12 mixing-height year
//
// Daily record, 684 bytes (little-endian; integers 32-bit signed, reals IEEE single):
//   offset  size  field
//   0       4     JYR    two-digit year of the data
//   4       4     IMO    month of the day's hour 23
//   8       4     JDAY   julian day (real)
//   12      96    KST    24 stability categories, 0 for a skipped hour
//   108     96    SPEED  24 wind speeds, m/s
//   204     96    TEMP   24 temperatures, K
//   300     96    AFV    24 flow vectors, degrees
//   396     96    FVR    24 randomised flow vectors, degrees
//   492     192   HLH    hour by hour: HLH1 of hour h at 492 + 8(h-1), HLH2 at 496 + 8(h-1)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace hourprep {

inline constexpr std::size_t kHeaderRecordSize = 16;
inline constexpr std::size_t kDailyRecordSize = 684;

struct MetHeader {
  std::int32_t surface_station = 0;
  std::int32_t surface_year = 0;
  std::int32_t mixing_station = 0;
  std::int32_t mixing_year = 0;
};

// Element h - 1 of every array belongs to loop hour h; hour 24 ends the day.
struct DailyRecord {
  std::int32_t JYR = 0;
  std::int32_t IMO = 0;
  float JDAY = 0.0f;
  std::array<std::int32_t, 24> KST{};
  std::array<float, 24> SPEED{};
  std::array<float, 24> TEMP{};
  std::array<float, 24> AFV{};
  std::array<float, 24> FVR{};
  std::array<std::array<float, 2>, 24> HLH{};  // [hour][row]: row 0 is HLH1, row 1 HLH2
};

std::array<std::byte, kHeaderRecordSize> EncodeHeader(const MetHeader& header);
std::array<std::byte, kDailyRecordSize> EncodeDailyRecord(const DailyRecord& record);

}  // namespace hourprep
