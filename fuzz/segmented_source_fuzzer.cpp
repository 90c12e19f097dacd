// Fuzz target: the segmented record reader over bytes in memory. The first
// byte picks the mode: read arbitrary bytes as a file, record after record,
// into values of a chosen size; or write records made from the input and
// read them back.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/segmented_file.h"
#include "fuzz/fuzz_support.h"

namespace {

using common::RecordStatus;
using fuzz_support::BlockSource;
using fuzz_support::Check;
using fuzz_support::NextOnlySource;

constexpr std::size_t kValueSizes[] = {0, 1, 4, 16, 127, 128, 129, 256, 684, 700};

void ReadArbitrary(std::span<const std::uint8_t> file, std::size_t value_size, bool block) {
  BlockSource block_source(file);
  NextOnlySource next_source(file);
  NextOnlySource& source = block ? block_source : next_source;
  RecordStatus status = common::ReadLeadByte(source);
  if (status != RecordStatus::kRecord) {
    Check(file.empty() ? status == RecordStatus::kPhysicalEnd : status == RecordStatus::kIllegalStructure,
          "lead byte misjudged");
    return;
  }
  // Exactly sized, so that a write past the values shows.
  std::vector<std::byte> values(value_size);
  std::size_t records = 0;
  for (;;) {
    std::size_t before = source.position();
    status = common::ReadSegmentedRecord(source, values);
    Check(source.position() <= file.size(), "read past the end of the data");
    if (status != RecordStatus::kRecord) break;
    // A record takes at least its two length bytes.
    Check(source.position() >= before + 2, "a record that took less than two bytes");
    ++records;
  }
  if (status == RecordStatus::kAtEndMark) Check(file[source.position() - 1] == common::kEndMark, "end mark misread");
  Check(records <= file.size() / 2, "more records than bytes allow");
}

// Records of lengths taken two bytes at a time, filled with the rest.
void RoundTrip(std::span<const std::uint8_t> input, bool block) {
  std::vector<std::string> records;
  std::size_t i = 0;
  while (i + 2 <= input.size() && records.size() < 16) {
    std::size_t length = (static_cast<std::size_t>(input[i]) << 8 | input[i + 1]) % 1500;
    i += 2;
    std::string record;
    for (std::size_t k = 0; k < length; ++k) record.push_back(static_cast<char>(i + k < input.size() ? input[i + k] : k));
    i += std::min(length, input.size() - i);
    records.push_back(std::move(record));
  }
  std::string file(1, static_cast<char>(common::kLeadByte));
  for (const std::string& record : records) {
    std::size_t before = file.size();
    common::AppendSegmentedRecord(file, std::as_bytes(std::span(record.data(), record.size())));
    std::size_t n = record.size();
    std::size_t expected = n == 0 ? 2 : n + 2 * ((n + 127) / 128);
    Check(file.size() - before == expected, "record takes the wrong number of bytes");
  }
  file.push_back(static_cast<char>(common::kEndMark));

  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  // Read whole, then read again taking only the first few bytes of each.
  for (std::size_t take : {std::size_t{0}, std::size_t{5}}) {
    BlockSource block_source(bytes);
    NextOnlySource next_source(bytes);
    NextOnlySource& source = block ? block_source : next_source;
    Check(common::ReadLeadByte(source) == RecordStatus::kRecord, "lead byte not read back");
    for (const std::string& record : records) {
      std::size_t size = take == 0 ? record.size() : std::min(take, record.size());
      std::vector<std::byte> values(size);
      Check(common::ReadSegmentedRecord(source, values) == RecordStatus::kRecord, "record not read back");
      Check(size == 0 || std::memcmp(values.data(), record.data(), size) == 0, "record read back differs");
    }
    std::vector<std::byte> values(1);
    Check(common::ReadSegmentedRecord(source, values) == RecordStatus::kAtEndMark, "end mark not read back");
    Check(source.position() == bytes.size(), "end mark not the last byte");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  const bool block = (mode & 1) != 0;
  if ((mode & 2) == 0) {
    ReadArbitrary(rest, kValueSizes[(mode >> 2) % std::size(kValueSizes)], block);
  } else {
    RoundTrip(rest, block);
  }
  return 0;
}
