// The records of the hourly met file: the header record and the daily record, decoded from their little-endian bytes.
//
// Header record, 16 bytes (four 32-bit signed integers):
//
//   offset  0        4        8          12         16
//           +--------+--------+----------+----------+
//           | surface| surface| mixing-  | mixing-  |
//           | station| year   | height   | height   |
//           |        |        | station  | year     |
//           +--------+--------+----------+----------+
//
// Daily record, 684 bytes (i4 = 32-bit signed integer, r4 = 32-bit IEEE real):
//
//   offset    0      4      8      12           108          204
//             +------+------+------+------------+------------+-
//             | JYR  | IMO  | JDAY | ISTAB      | AWS        |
//             | i4   | i4   | r4   | 24 x i4    | 24 x r4    |
//             +------+------+------+------------+------------+-
//
//   offset  204          300          396          492                        684
//          -+------------+------------+------------+--------------------------+
//           | TEMP       | AFV        | AFVR       | HLH1 HLH2 HLH1 HLH2 ...  |
//           | 24 x r4    | 24 x r4    | 24 x r4    | 48 x r4, hour by hour    |
//          -+------------+------------+------------+--------------------------+
//
// Element h - 1 of each 24-element array is hour h of the day (hour 24 ends
// the day). The mixing heights are a 2 x 24 table with the row running
// fastest: HLH1 of hour h at 492 + 8 (h - 1), HLH2 of hour h at 496 + 8 (h - 1).
// All numbers are little-endian whatever the host's byte order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace daylist {

inline constexpr std::size_t kHeaderRecordBytes = 16;
inline constexpr std::size_t kDailyRecordBytes = 684;
inline constexpr int kHoursPerDay = 24;

struct HeaderRecord {
  std::int32_t surface_station = 0;
  std::int32_t surface_year = 0;
  std::int32_t mixing_station = 0;
  std::int32_t mixing_year = 0;
};

// One day of hourly values, under the names the listing shows.
struct DailyRecord {
  std::int32_t JYR = 0;
  std::int32_t IMO = 0;
  float JDAY = 0.0F;
  std::array<std::int32_t, kHoursPerDay> ISTAB{};
  std::array<float, kHoursPerDay> AWS{};
  std::array<float, kHoursPerDay> TEMP{};
  std::array<float, kHoursPerDay> AFV{};
  std::array<float, kHoursPerDay> AFVR{};
  std::array<float, kHoursPerDay> HLH1{};
  std::array<float, kHoursPerDay> HLH2{};
};

using HeaderBytes = std::array<std::byte, kHeaderRecordBytes>;
using DailyBytes = std::array<std::byte, kDailyRecordBytes>;

HeaderRecord DecodeHeaderRecord(std::span<const std::byte, kHeaderRecordBytes> bytes);
DailyRecord DecodeDailyRecord(std::span<const std::byte, kDailyRecordBytes> bytes);

// The inverse of the decoders, byte for byte: for making met files to list.
HeaderBytes EncodeHeaderRecord(const HeaderRecord& header);
DailyBytes EncodeDailyRecord(const DailyRecord& day);

}  // namespace daylist
