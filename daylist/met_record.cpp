// Little-endian decoding and encoding of the hourly met file's header and daily records.
#include "daylist/met_record.h"

#include <bit>

namespace daylist {

namespace {

constexpr std::size_t kWordBytes = 4;
// Each 24-hour array takes 24 * 4 = 96 bytes, so an array's offset is the one before it plus 96:
// 12, 108, 204, 300, 396, 492. Inserting or widening a field moves every offset after it.
constexpr std::size_t kJyrOffset = 0;
constexpr std::size_t kImoOffset = 4;
constexpr std::size_t kJdayOffset = 8;
constexpr std::size_t kIstabOffset = 12;
constexpr std::size_t kAwsOffset = 108;
constexpr std::size_t kTempOffset = 204;
constexpr std::size_t kAfvOffset = 300;
constexpr std::size_t kAfvrOffset = 396;
constexpr std::size_t kMixingHeightOffset = 492;

// Ties the last offset to the record size: 492 + 2 * 24 * 4 = 684. It checks only this end of the
// layout; a wrong offset between the earlier fields would still compile.
static_assert(kMixingHeightOffset + 2 * kHoursPerDay * kWordBytes == kDailyRecordBytes);

// Builds the value by shifts, lowest byte first, so neither the host's byte order nor the
// alignment of `offset` matters: bytes 01 02 00 00 give 0x0201 = 513. The caller must keep offset
// + 4 within `bytes`.
std::uint32_t LoadWord(std::span<const std::byte> bytes, std::size_t offset) {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < kWordBytes; ++i) {
    word |= std::to_integer<std::uint32_t>(bytes[offset + i]) << (8 * i);
  }
  return word;
}

void StoreWord(std::span<std::byte> bytes, std::size_t offset, std::uint32_t word) {
  for (std::size_t i = 0; i < kWordBytes; ++i) {
    bytes[offset + i] = static_cast<std::byte>((word >> (8 * i)) & 0xFFU);
  }
}

// Keeps the bit pattern, so FF FF FF FF becomes -1.
std::int32_t LoadInteger(std::span<const std::byte> bytes, std::size_t offset) {
  return std::bit_cast<std::int32_t>(LoadWord(bytes, offset));
}

// Reinterprets the bits instead of converting the number: the word 0x3F800000 is 1.0, not
// 1065353216.
float LoadReal(std::span<const std::byte> bytes, std::size_t offset) {
  return std::bit_cast<float>(LoadWord(bytes, offset));
}

template <typename Value>
void Store(std::span<std::byte> bytes, std::size_t offset, Value value) {
  // The value's type picks the encoding, so a field changed to a double or a 16-bit integer stops
  // the build here instead of shifting the file's layout.
  static_assert(sizeof(Value) == kWordBytes);
  StoreWord(bytes, offset, std::bit_cast<std::uint32_t>(value));
}

// Byte offset of hour `index` (0 for hour 1) of a 24-element array.
constexpr std::size_t HourOffset(std::size_t array_offset, std::size_t index) {
  return array_offset + kWordBytes * index;
}

// Byte offsets of HLH1 and HLH2 of hour `index`: the two rows of the mixing
// height table alternate hour by hour.
constexpr std::size_t Hlh1Offset(std::size_t index) {
  // For the last hour, index 23, this gives 492 + 184 = 676, and HLH2 follows at 680, ending at
  // 684.
  return kMixingHeightOffset + 2 * kWordBytes * index;
}
constexpr std::size_t Hlh2Offset(std::size_t index) { return Hlh1Offset(index) + kWordBytes; }

}  // namespace

HeaderRecord DecodeHeaderRecord(std::span<const std::byte, kHeaderRecordBytes> bytes) {
  HeaderRecord header;
  header.surface_station = LoadInteger(bytes, 0);
  header.surface_year = LoadInteger(bytes, 4);
  header.mixing_station = LoadInteger(bytes, 8);
  header.mixing_year = LoadInteger(bytes, 12);
  return header;
}

HeaderBytes EncodeHeaderRecord(const HeaderRecord& header) {
  HeaderBytes bytes{};
  Store(bytes, 0, header.surface_station);
  Store(bytes, 4, header.surface_year);
  Store(bytes, 8, header.mixing_station);
  Store(bytes, 12, header.mixing_year);
  return bytes;
}

DailyRecord DecodeDailyRecord(std::span<const std::byte, kDailyRecordBytes> bytes) {
  DailyRecord day;
  day.JYR = LoadInteger(bytes, kJyrOffset);
  day.IMO = LoadInteger(bytes, kImoOffset);
  day.JDAY = LoadReal(bytes, kJdayOffset);
  for (std::size_t h = 0; h < kHoursPerDay; ++h) {
    day.ISTAB[h] = LoadInteger(bytes, HourOffset(kIstabOffset, h));
    day.AWS[h] = LoadReal(bytes, HourOffset(kAwsOffset, h));
    day.TEMP[h] = LoadReal(bytes, HourOffset(kTempOffset, h));
    day.AFV[h] = LoadReal(bytes, HourOffset(kAfvOffset, h));
    day.AFVR[h] = LoadReal(bytes, HourOffset(kAfvrOffset, h));
    day.HLH1[h] = LoadReal(bytes, Hlh1Offset(h));
    day.HLH2[h] = LoadReal(bytes, Hlh2Offset(h));
  }
  return day;
}

// Must use the same offsets and field types as DecodeDailyRecord, or a round trip changes the
// record.
DailyBytes EncodeDailyRecord(const DailyRecord& day) {
  // The stores below cover all 12 + 7 * 96 = 684 bytes, so none of these zeros remains as padding.
  DailyBytes bytes{};
  Store(bytes, kJyrOffset, day.JYR);
  Store(bytes, kImoOffset, day.IMO);
  Store(bytes, kJdayOffset, day.JDAY);
  for (std::size_t h = 0; h < kHoursPerDay; ++h) {
    Store(bytes, HourOffset(kIstabOffset, h), day.ISTAB[h]);
    Store(bytes, HourOffset(kAwsOffset, h), day.AWS[h]);
    Store(bytes, HourOffset(kTempOffset, h), day.TEMP[h]);
    Store(bytes, HourOffset(kAfvOffset, h), day.AFV[h]);
    Store(bytes, HourOffset(kAfvrOffset, h), day.AFVR[h]);
    Store(bytes, Hlh1Offset(h), day.HLH1[h]);
    Store(bytes, Hlh2Offset(h), day.HLH2[h]);
  }
  return bytes;
}

}  // namespace daylist
