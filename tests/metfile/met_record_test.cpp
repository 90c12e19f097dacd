// Decoding of the met file's header and daily records from hand-placed little-endian bytes.
#include "metfile/met_record.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace metfile {
namespace {

// Writes the lowest byte first, whatever the byte order of the machine: 1.5F, bits 0x3FC00000,
// becomes 00 00 C0 3F. The offset must leave room for four bytes.
void PutWord(DailyBytes& bytes, std::size_t offset, std::uint32_t word) {
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::byte>(word >> (8 * i));
}

TEST(MetRecord, HeaderIsFourLittleEndianIntegers) {
  // 92 6E 01 00 is 0x00016E92 = 93842, too large for 16 bits, so a decoder that dropped the upper
  // half would show. Four FF bytes must give -1, which checks the sign.
  const HeaderBytes bytes = {std::byte{0x92}, std::byte{0x6E}, std::byte{0x01}, std::byte{0x00},
                             std::byte{0x05}, std::byte{0x00}, std::byte{0x00}, std::byte{0x00},
                             std::byte{0xFF}, std::byte{0xFF}, std::byte{0xFF}, std::byte{0xFF},
                             std::byte{0x59}, std::byte{0x00}, std::byte{0x00}, std::byte{0x00}};
  const HeaderRecord header = DecodeHeaderRecord(bytes);
  EXPECT_EQ(header.surface_station, 93842);
  EXPECT_EQ(header.surface_year, 5);
  EXPECT_EQ(header.mixing_station, -1);
  EXPECT_EQ(header.mixing_year, 89);
  EXPECT_EQ(EncodeHeaderRecord(header), bytes);
}

// Every word of the record gets a value of its own, so a field read from a
// neighbour's offset, or the two mixing-height rows swapped, shows.
TEST(MetRecord, DailyRecordFieldsComeFromTheirOffsets) {
  // Zeroed first because bytes 8 and 9, the low half of JDAY, are not written below.
  DailyBytes bytes{};
  PutWord(bytes, 0, 89);
  PutWord(bytes, 4, 12);
  // JDAY 1.0 as its literal bytes 00 00 80 3F.
  bytes[10] = std::byte{0x80};
  bytes[11] = std::byte{0x3F};
  for (std::size_t h = 0; h < 24; ++h) {
    const auto hour = static_cast<float>(h + 1);
    // Runs from -1 to -24. Decoding has to hand such values back unchanged; the range of KST is
    // checked when a whole file is read, not here.
    PutWord(bytes, 12 + 4 * h, static_cast<std::uint32_t>(-static_cast<std::int32_t>(h) - 1));
    PutWord(bytes, 108 + 4 * h, std::bit_cast<std::uint32_t>(hour + 0.5F));
    PutWord(bytes, 204 + 4 * h, std::bit_cast<std::uint32_t>(hour + 200.0F));
    PutWord(bytes, 300 + 4 * h, std::bit_cast<std::uint32_t>(hour + 300.0F));
    PutWord(bytes, 396 + 4 * h, std::bit_cast<std::uint32_t>(hour + 400.0F));
    // The two mixing heights alternate hour by hour, hence the step of 8 where the other fields
    // step by 4. The last word starts at 496 + 8 * 23 = 680 and ends the record at 684.
    PutWord(bytes, 492 + 8 * h, std::bit_cast<std::uint32_t>(hour + 1000.0F));
    PutWord(bytes, 496 + 8 * h, std::bit_cast<std::uint32_t>(hour + 2000.0F));
  }

  const DailyRecord day = DecodeDailyRecord(bytes);
  EXPECT_EQ(day.JYR, 89);
  EXPECT_EQ(day.IMO, 12);
  EXPECT_EQ(day.JDAY, 1.0F);
  for (std::size_t h = 0; h < 24; ++h) {
    SCOPED_TRACE(testing::Message() << "hour " << h + 1);
    const auto hour = static_cast<float>(h + 1);
    EXPECT_EQ(day.KST[h], -static_cast<std::int32_t>(h) - 1);
    EXPECT_EQ(day.SPEED[h], hour + 0.5F);
    EXPECT_EQ(day.TEMP[h], hour + 200.0F);
    EXPECT_EQ(day.AFV[h], hour + 300.0F);
    EXPECT_EQ(day.FVR[h], hour + 400.0F);
    EXPECT_EQ(day.HLH1[h], hour + 1000.0F);
    EXPECT_EQ(day.HLH2[h], hour + 2000.0F);
  }
  // The words above fill the whole record, so this compares the encoder with the decoder at every
  // offset.
  EXPECT_EQ(EncodeDailyRecord(day), bytes);
}

}  // namespace
}  // namespace metfile
