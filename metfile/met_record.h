// The records of the hourly met file, defined once for its writer (hourprep)
// and every reader (daylist's listing, metprep's tables and figures). Each
// record is one record of the segmented record file (common/segmented_file.h).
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
//             | JYR  | IMO  | JDAY | KST        | SPEED      |
//             | i4   | i4   | r4   | 24 x i4    | 24 x r4    |
//             +------+------+------+------------+------------+-
//
//   offset  204          300          396          492                        684
//          -+------------+------------+------------+--------------------------+
//           | TEMP       | AFV        | FVR        | HLH1 HLH2 HLH1 HLH2 ...  |
//           | 24 x r4    | 24 x r4    | 24 x r4    | 48 x r4, hour by hour    |
//          -+------------+------------+------------+--------------------------+
//
//   JYR    two-digit year of the data        IMO    month of the day's hour 23
//   JDAY   day of the year, a whole number   KST    stability category 1-7, 0 for a skipped hour
//   SPEED  wind speed, m/s                   TEMP   temperature, K
//   AFV    flow vector, degrees              FVR    randomised flow vector, degrees
//   HLH    the two mixing heights, m: a 2 x 24 table stored with the row
//          running fastest, HLH1 of hour h at 492 + 8 (h - 1), HLH2 at 496 + 8 (h - 1)
//
// Element h - 1 of each 24-element array is hour h of the day (hour 24 ends
// the day). daylist shows KST under the label ISTAB, SPEED under AWS and FVR
// under AFVR. All numbers are little-endian whatever the host's byte order.
//
// Header-only and standard library only: the three programs and metprep all
// include it, and the compiler sees the whole of encode and decode where a
// day is listed or written.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace metfile {

inline constexpr std::size_t kHeaderRecordBytes = 16;
inline constexpr std::size_t kDailyRecordBytes = 684;
inline constexpr std::size_t kHoursPerDay = 24;

// Byte offsets in the daily record.
inline constexpr std::size_t kJyrOffset = 0;
inline constexpr std::size_t kImoOffset = 4;
inline constexpr std::size_t kJdayOffset = 8;
inline constexpr std::size_t kKstOffset = 12;
inline constexpr std::size_t kSpeedOffset = 108;
inline constexpr std::size_t kTempOffset = 204;
inline constexpr std::size_t kAfvOffset = 300;
inline constexpr std::size_t kFvrOffset = 396;
inline constexpr std::size_t kHlhOffset = 492;

// Offsets of HLH1 and HLH2 of hour `index` (0 for hour 1).
constexpr std::size_t Hlh1Offset(std::size_t index) { return kHlhOffset + 8 * index; }
constexpr std::size_t Hlh2Offset(std::size_t index) { return kHlhOffset + 8 * index + 4; }

static_assert(kKstOffset + 4 * kHoursPerDay == kSpeedOffset);
static_assert(kSpeedOffset + 4 * kHoursPerDay == kTempOffset);
static_assert(kTempOffset + 4 * kHoursPerDay == kAfvOffset);
static_assert(kAfvOffset + 4 * kHoursPerDay == kFvrOffset);
static_assert(kFvrOffset + 4 * kHoursPerDay == kHlhOffset);
static_assert(Hlh2Offset(kHoursPerDay - 1) + 4 == kDailyRecordBytes);

struct HeaderRecord {
  std::int32_t surface_station = 0;
  std::int32_t surface_year = 0;
  std::int32_t mixing_station = 0;
  std::int32_t mixing_year = 0;
  bool operator==(const HeaderRecord&) const = default;
};

// One day; element h - 1 of every array belongs to hour h.
struct DailyRecord {
  std::int32_t JYR = 0;
  std::int32_t IMO = 0;
  float JDAY = 0.0F;
  std::array<std::int32_t, kHoursPerDay> KST{};
  std::array<float, kHoursPerDay> SPEED{};
  std::array<float, kHoursPerDay> TEMP{};
  std::array<float, kHoursPerDay> AFV{};
  std::array<float, kHoursPerDay> FVR{};
  std::array<float, kHoursPerDay> HLH1{};  // first row of HLH
  std::array<float, kHoursPerDay> HLH2{};  // second row of HLH
  bool operator==(const DailyRecord&) const = default;
};

using HeaderBytes = std::array<std::byte, kHeaderRecordBytes>;
using DailyBytes = std::array<std::byte, kDailyRecordBytes>;

namespace detail {

inline std::uint32_t LoadWord(const std::byte* at) {
  return std::to_integer<std::uint32_t>(at[0]) | std::to_integer<std::uint32_t>(at[1]) << 8 |
         std::to_integer<std::uint32_t>(at[2]) << 16 | std::to_integer<std::uint32_t>(at[3]) << 24;
}

inline void StoreWord(std::byte* at, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::byte>((word >> (8 * i)) & 0xFFU);
}

template <typename Value>
Value Load(const std::byte* at) {
  static_assert(sizeof(Value) == 4);
  return std::bit_cast<Value>(LoadWord(at));
}

template <typename Value>
void Store(std::byte* at, Value value) {
  static_assert(sizeof(Value) == 4);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &value, sizeof value);  // already in the file's byte order
  } else {
    StoreWord(at, std::bit_cast<std::uint32_t>(value));
  }
}

// A 24-hour array at `at`, four bytes a value.
template <typename Value>
void LoadHours(const std::byte* at, std::array<Value, kHoursPerDay>& hours) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(hours.data(), at, sizeof hours);  // already in the file's byte order
  } else {
    for (std::size_t h = 0; h < kHoursPerDay; ++h) hours[h] = Load<Value>(at + 4 * h);
  }
}

template <typename Value>
void StoreHours(std::byte* at, const std::array<Value, kHoursPerDay>& hours) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, hours.data(), sizeof hours);
  } else {
    for (std::size_t h = 0; h < kHoursPerDay; ++h) Store(at + 4 * h, hours[h]);
  }
}

}  // namespace detail

inline HeaderRecord DecodeHeaderRecord(std::span<const std::byte, kHeaderRecordBytes> bytes) {
  const std::byte* at = bytes.data();
  return {detail::Load<std::int32_t>(at), detail::Load<std::int32_t>(at + 4), detail::Load<std::int32_t>(at + 8),
          detail::Load<std::int32_t>(at + 12)};
}

inline HeaderBytes EncodeHeaderRecord(const HeaderRecord& header) {
  HeaderBytes bytes{};
  detail::Store(bytes.data(), header.surface_station);
  detail::Store(bytes.data() + 4, header.surface_year);
  detail::Store(bytes.data() + 8, header.mixing_station);
  detail::Store(bytes.data() + 12, header.mixing_year);
  return bytes;
}

inline DailyRecord DecodeDailyRecord(std::span<const std::byte, kDailyRecordBytes> bytes) {
  const std::byte* at = bytes.data();
  DailyRecord day;
  day.JYR = detail::Load<std::int32_t>(at + kJyrOffset);
  day.IMO = detail::Load<std::int32_t>(at + kImoOffset);
  day.JDAY = detail::Load<float>(at + kJdayOffset);
  detail::LoadHours(at + kKstOffset, day.KST);
  detail::LoadHours(at + kSpeedOffset, day.SPEED);
  detail::LoadHours(at + kTempOffset, day.TEMP);
  detail::LoadHours(at + kAfvOffset, day.AFV);
  detail::LoadHours(at + kFvrOffset, day.FVR);
  for (std::size_t h = 0; h < kHoursPerDay; ++h) {
    day.HLH1[h] = detail::Load<float>(at + Hlh1Offset(h));
    day.HLH2[h] = detail::Load<float>(at + Hlh2Offset(h));
  }
  return day;
}

inline DailyBytes EncodeDailyRecord(const DailyRecord& day) {
  DailyBytes bytes{};
  std::byte* at = bytes.data();
  detail::Store(at + kJyrOffset, day.JYR);
  detail::Store(at + kImoOffset, day.IMO);
  detail::Store(at + kJdayOffset, day.JDAY);
  detail::StoreHours(at + kKstOffset, day.KST);
  detail::StoreHours(at + kSpeedOffset, day.SPEED);
  detail::StoreHours(at + kTempOffset, day.TEMP);
  detail::StoreHours(at + kAfvOffset, day.AFV);
  detail::StoreHours(at + kFvrOffset, day.FVR);
  for (std::size_t h = 0; h < kHoursPerDay; ++h) {
    detail::Store(at + Hlh1Offset(h), day.HLH1[h]);
    detail::Store(at + Hlh2Offset(h), day.HLH2[h]);
  }
  return bytes;
}

}  // namespace metfile
