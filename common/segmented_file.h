// Byte framing of the segmented (unformatted sequential) record file.
//
//   file    := 0x4B record* 0x82
//   record  := segment* last
//   segment := 0x81 <128 data bytes> 0x81          (more of the record follows)
//   last    := L <L data bytes> L   with L = 0..128 (0x00 0x00 is an empty record)
//
// A record of n bytes is written as 0x81 segments while more than 128 bytes
// remain, then one last segment of 1 to 128 bytes, so it takes
// n + 2 * ceil(n / 128) bytes. Example: a 684-byte daily record is five 0x81
// segments and a last segment of 44 (0x2C) bytes, 696 bytes in all.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace common {

inline constexpr unsigned char kLeadByte = 0x4B;
inline constexpr unsigned char kContinuedSegment = 0x81;
inline constexpr unsigned char kEndMark = 0x82;
inline constexpr std::size_t kSegmentData = 128;

// Bytes that the segments of a record of `size` bytes take.
constexpr std::size_t SegmentedSize(std::size_t size) {
  return size + 2 * (size == 0 ? 1 : (size + kSegmentData - 1) / kSegmentData);
}

// Appends the segments of one record to `out` (without the lead byte).
void AppendSegmentedRecord(std::string& out, std::span<const std::byte> record);
// The same written at `out`, which has room for SegmentedSize(record.size())
// bytes; returns the end of what was written.
char* PutSegmentedRecord(char* out, std::span<const std::byte> record);

// Where the reader gets its bytes: Next returns the next byte, or -1 at the
// physical end of the data.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int Next() = 0;
  // Copies up to n bytes to `to` (nullptr: discard them); returns how many.
  virtual std::size_t Take(std::byte* to, std::size_t n);
};

enum class RecordStatus {
  kRecord,            // the values were filled; the rest of the record was skipped
  kAtEndMark,         // the end-of-file mark: no more records
  kPhysicalEnd,       // the data ended where a record should start (no end mark)
  kIllegalStructure,  // bad lead byte, mismatched length bytes, or cut inside a record
  kShortRecord,       // the record ended before all the values were filled
};

// Reads the lead byte of a file; kRecord when it is 0x4B.
RecordStatus ReadLeadByte(ByteSource& source);

// Reads one record into `values`, skipping whatever of the record is left.
RecordStatus ReadSegmentedRecord(ByteSource& source, std::span<std::byte> values);

}  // namespace common
