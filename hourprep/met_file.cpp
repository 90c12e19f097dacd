// Byte images of the met file's records.
#include "hourprep/met_file.h"

#include <bit>
#include <cstring>

namespace hourprep {

namespace {

// Values go out through one moving cursor, so the order of the Put calls in EncodeHeader and
// EncodeDailyRecord alone fixes each field's offset. The cursor carries no end: the caller's array
// must have room for every Put.
class Encoder {
 public:
  explicit Encoder(std::byte* out) : out_(out) {}
  void Put(std::int32_t value) { PutBits(static_cast<std::uint32_t>(value)); }
  void Put(float value) { PutBits(std::bit_cast<std::uint32_t>(value)); }
  template <typename T, std::size_t N>
  void Put(const std::array<T, N>& values) {
    if constexpr (std::endian::native == std::endian::little) {
      // The host already holds them in the file's byte order.
      std::memcpy(out_, values.data(), sizeof values);
      out_ += sizeof values;
    } else {
      for (const T& value : values) Put(value);
    }
  }

 private:
  void PutBits(std::uint32_t bits) {
    // Shifting takes the low byte first whatever the host's own order: 684, which is 0x2AC, goes
    // out as AC 02 00 00.
    for (int i = 0; i < 4; ++i) *out_++ = static_cast<std::byte>((bits >> (8 * i)) & 0xFF);
  }
  std::byte* out_;
};

}  // namespace

std::array<std::byte, kHeaderRecordSize> EncodeHeader(const MetHeader& header) {
  std::array<std::byte, kHeaderRecordSize> bytes{};
  Encoder encoder(bytes.data());
  encoder.Put(header.surface_station);
  encoder.Put(header.surface_year);
  encoder.Put(header.mixing_station);
  encoder.Put(header.mixing_year);
  return bytes;
}

std::array<std::byte, kDailyRecordSize> EncodeDailyRecord(const DailyRecord& record) {
  std::array<std::byte, kDailyRecordSize> bytes{};
  Encoder encoder(bytes.data());
  // Three 4-byte scalars, five 96-byte arrays and 192 bytes of HLH give 12 + 480 + 192 = 684,
  // which fills the record exactly.
  encoder.Put(record.JYR);
  encoder.Put(record.IMO);
  encoder.Put(record.JDAY);
  encoder.Put(record.KST);
  encoder.Put(record.SPEED);
  encoder.Put(record.TEMP);
  encoder.Put(record.AFV);
  encoder.Put(record.FVR);
  static_assert(sizeof record.HLH == 48 * sizeof(float));
  for (const auto& hour : record.HLH) encoder.Put(hour);
  return bytes;
}

}  // namespace hourprep
