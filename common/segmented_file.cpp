// Writing and reading the segments of one record of a segmented record file.
#include "common/segmented_file.h"

#include <algorithm>
#include <cstring>

namespace common {

void AppendSegmentedRecord(std::string& out, std::span<const std::byte> record) {
  const std::size_t start = out.size();
  out.resize(start + SegmentedSize(record.size()));
  PutSegmentedRecord(out.data() + start, record);
}

char* PutSegmentedRecord(char* out, std::span<const std::byte> record) {
  const char* data = reinterpret_cast<const char*>(record.data());
  std::size_t remaining = record.size();
  // Subtle: exactly 129 bytes left still takes a full segment, so the last
  // segment is never empty unless the whole record is.
  while (remaining > kSegmentData) {
    out[0] = static_cast<char>(kContinuedSegment);
    std::memcpy(out + 1, data, kSegmentData);
    out[kSegmentData + 1] = static_cast<char>(kContinuedSegment);
    out += kSegmentData + 2;
    data += kSegmentData;
    remaining -= kSegmentData;
  }
  out[0] = static_cast<char>(remaining);
  if (remaining != 0) std::memcpy(out + 1, data, remaining);
  out[remaining + 1] = static_cast<char>(remaining);
  return out + remaining + 2;
}

std::size_t ByteSource::Take(std::byte* to, std::size_t n) {
  std::size_t taken = 0;
  while (taken < n) {
    int byte = Next();
    if (byte < 0) break;
    if (to != nullptr) to[taken] = static_cast<std::byte>(byte);
    ++taken;
  }
  return taken;
}

RecordStatus ReadLeadByte(ByteSource& source) {
  int byte = source.Next();
  if (byte < 0) return RecordStatus::kPhysicalEnd;
  return byte == kLeadByte ? RecordStatus::kRecord : RecordStatus::kIllegalStructure;
}

RecordStatus ReadSegmentedRecord(ByteSource& source, std::span<std::byte> values) {
  std::size_t filled = 0;
  int length = source.Next();
  if (length < 0) return RecordStatus::kPhysicalEnd;
  if (length == kEndMark) return RecordStatus::kAtEndMark;
  for (;;) {
    std::size_t count = length == kContinuedSegment ? kSegmentData : static_cast<std::size_t>(length);
    std::size_t wanted = std::min(count, values.size() - filled);
    if (source.Take(values.data() + filled, wanted) != wanted) return RecordStatus::kIllegalStructure;
    filled += wanted;
    if (source.Take(nullptr, count - wanted) != count - wanted) return RecordStatus::kIllegalStructure;
    if (source.Next() != length) return RecordStatus::kIllegalStructure;
    if (length != kContinuedSegment) break;
    length = source.Next();
    // A record cut off, or an end mark where its next segment should be.
    if (length < 0 || length == kEndMark) return RecordStatus::kIllegalStructure;
  }
  return filled == values.size() ? RecordStatus::kRecord : RecordStatus::kShortRecord;
}

}  // namespace common
