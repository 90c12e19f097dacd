// Segmented record file: byte framing written through a unit, read back,
// and every way a damaged file is reported.
#include <gtest/gtest.h>

#include <sstream>

#include "common/io_error.h"
#include "common/runtime.h"
#include "common/segmented_file.h"
#include "tests/support/test_support.h"

namespace {

using common::AtEnd;
using common::ErrorNumber;
using common::RunTimeError;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Byte i is (7 * i + seed) mod 256, so Pattern(4, 1) gives 01 08 0F 16. Neighbouring segments of
// 128 bytes differ in every byte, because 7 * 128 mod 256 is 128, so a segment copied twice or
// dropped shows up in a comparison.
std::vector<std::byte> Pattern(std::size_t n, int seed) {
  std::vector<std::byte> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::byte>((i * 7 + static_cast<std::size_t>(seed)) & 0xFF);
  return bytes;
}

// A runtime over string streams whose units are bound from `arguments`.
struct Harness {
  explicit Harness(std::vector<std::string> arguments, std::string input = "")
      : in(std::move(input)), runtime(common::Console{in, out, err}, std::move(arguments)) {}
  // The streams must stay declared ahead of the runtime: members are constructed in declaration
  // order, and the runtime's constructor is given a console over all three.
  std::istringstream in;
  std::ostringstream out, err;
  common::Runtime runtime;
};

std::string WriteRecords(const std::string& path, const std::vector<std::vector<std::byte>>& records) {
  Harness harness({path});
  for (const auto& record : records) harness.runtime.WriteRecord(9, record);
  // Closing comes before reading the file back, so the returned bytes are the finished file with
  // its end mark.
  harness.runtime.CloseAll();
  return ReadFile(path);
}

// Reads two records of the given sizes and returns the number of the first error thrown. Only the
// second read branches at the end, so an end of file on the first one always arrives as an error.
ErrorNumber ReadError(const std::string& path, std::size_t first_size, std::size_t second_size) {
  Harness harness({path});
  std::vector<std::byte> first(first_size), second(second_size);
  try {
    harness.runtime.ReadRecord(7, first);
    harness.runtime.ReadRecord(7, second, AtEnd::kBranch);
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.file_name(), path);
    return error.number();
  }
  // Reached when both reads return, also when the second returns false at an end mark. The return
  // value below equals a real end-of-file result, so this recorded failure is what tells the two
  // apart.
  ADD_FAILURE() << "no error reading " << path;
  return ErrorNumber::kEndOfFile;
}

TEST(SegmentedFile, WorkedExampleByteForByte) {
  TempDir dir;
  auto small = Pattern(16, 1), large = Pattern(684, 3);
  std::string file = WriteRecords(dir.File("met.bin"), {small, large});
  // One lead byte, 16 + 2 bytes for the small record, 696 for the large one and one end mark. The
  // large record is five full segments of 130 bytes and a last one of 44 + 2.
  ASSERT_EQ(file.size(), 716u);
  auto byte = [&](std::size_t offset) { return static_cast<unsigned char>(file[offset]); };
  EXPECT_EQ(byte(0), 0x4B);
  EXPECT_EQ(byte(1), 0x10);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(byte(2 + i), static_cast<unsigned char>(small[i]));
  EXPECT_EQ(byte(18), 0x10);
  for (int segment = 0; segment < 5; ++segment) {
    // The large record starts at 1 + 18 = 19, and each full segment takes 128 data bytes between
    // two length bytes. The short last segment therefore starts at 19 + 5 * 130 = 669.
    std::size_t start = 19 + 130 * static_cast<std::size_t>(segment);
    EXPECT_EQ(byte(start), 0x81) << "segment " << segment;
    for (std::size_t i = 0; i < 128; ++i)
      ASSERT_EQ(byte(start + 1 + i), static_cast<unsigned char>(large[128 * static_cast<std::size_t>(segment) + i]));
    EXPECT_EQ(byte(start + 129), 0x81) << "segment " << segment;
  }
  EXPECT_EQ(byte(669), 0x2C);
  for (std::size_t i = 0; i < 44; ++i) EXPECT_EQ(byte(670 + i), static_cast<unsigned char>(large[640 + i]));
  EXPECT_EQ(byte(714), 0x2C);
  EXPECT_EQ(byte(715), 0x82);
}

TEST(SegmentedFile, RecordSizeOnDiskAtSegmentBoundaries) {
  struct Row {
    std::size_t length;
    std::size_t on_disk;
  } rows[] = {{0, 2}, {1, 3}, {127, 129}, {128, 130}, {129, 133}, {256, 260}, {257, 263}, {684, 696}};
  // Sizes cover the record alone, without lead byte or end mark. An empty record still takes its
  // two length bytes, and an exact multiple of 128 gets no empty segment after it: 256 bytes take
  // 2 * 130 = 260.
  for (const Row& row : rows) {
    std::string bytes;
    auto record = Pattern(row.length, 5);
    common::AppendSegmentedRecord(bytes, record);
    EXPECT_EQ(bytes.size(), row.on_disk) << "record of " << row.length;
    if (row.length == 129) {
      // The 129th byte gets a segment of its own: length at 130, data at 131, length again at 132.
      EXPECT_EQ(static_cast<unsigned char>(bytes[130]), 0x01);
      EXPECT_EQ(static_cast<unsigned char>(bytes[132]), 0x01);
    }
  }
}

TEST(SegmentedFile, ReadsBackAndSkipsTheRestOfARecord) {
  TempDir dir;
  std::string path = dir.File("met.bin");
  auto small = Pattern(16, 1), large = Pattern(684, 3), last = Pattern(129, 9);
  WriteRecords(path, {small, large, last});

  Harness harness({path});
  std::vector<std::byte> values(16);
  ASSERT_TRUE(harness.runtime.ReadRecord(7, values));
  EXPECT_EQ(values, small);
  ASSERT_TRUE(harness.runtime.ReadRecord(7, values));  // 16 of 684 bytes; the rest is skipped
  EXPECT_EQ(values, std::vector<std::byte>(large.begin(), large.begin() + 16));
  std::vector<std::byte> whole(129);
  // Succeeds only if the short read before it passed over the remaining 668 bytes of the large
  // record, across all its segments.
  ASSERT_TRUE(harness.runtime.ReadRecord(7, whole));
  EXPECT_EQ(whole, last);
  EXPECT_FALSE(harness.runtime.ReadRecord(7, values, AtEnd::kBranch));
  try {
    // The same position read without the branch must throw, even after a read there has already
    // returned false.
    harness.runtime.ReadRecord(7, values);
    FAIL() << "end of file not reported";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), ErrorNumber::kEndOfFile);
    EXPECT_EQ(error.Report(), "\r\nrun-time error F6501: READ(" + path + ")\r\n- end of file encountered\r\n");
  }
}

TEST(SegmentedFile, DamagedFilesAreReported) {
  TempDir dir;
  std::string good = WriteRecords(dir.File("good.bin"), {Pattern(16, 1), Pattern(684, 3)});
  struct Row {
    const char* what;
    std::string bytes;
    std::size_t first, second;
    ErrorNumber expected;
  } rows[] = {
      {"empty file", "", 16, 684, ErrorNumber::kEndOfFile},
      {"bad lead byte", "\x4C" + good.substr(1), 16, 684, ErrorNumber::kIllegalStructure},
      {"trailing length differs", good.substr(0, 18) + "\x11" + good.substr(19), 16, 684,
       ErrorNumber::kIllegalStructure},
      {"record shorter than its values", good, 20, 684, ErrorNumber::kTooManyBytesRead},
      {"header only, end mark, read without branch", good.substr(0, 19) + "\x82", 16, 684,
       ErrorNumber::kEndOfFile},
      {"end mark inside a record", good.substr(0, 149) + "\x82", 16, 684, ErrorNumber::kIllegalStructure},
  };
  for (const Row& row : rows) {
    std::string path = dir.File("bad.bin");
    WriteFile(path, row.bytes);
    // This row can't go through ReadError, whose second read branches: at a present end mark it
    // would return false instead of throwing.
    if (std::string(row.what) == "header only, end mark, read without branch") {
      Harness harness({path});
      std::vector<std::byte> header(16);
      ASSERT_TRUE(harness.runtime.ReadRecord(7, header));
      try {
        harness.runtime.ReadRecord(7, header);
        ADD_FAILURE() << row.what;
      } catch (const RunTimeError& error) {
        EXPECT_EQ(error.number(), row.expected) << row.what;
      }
      continue;
    }
    EXPECT_EQ(ReadError(path, row.first, row.second), row.expected) << row.what;
  }
}

TEST(SegmentedFile, FileCutAtEveryOffsetIsNeverReadAsComplete) {
  TempDir dir;
  std::string good = WriteRecords(dir.File("good.bin"), {Pattern(16, 1), Pattern(684, 3)});
  // The loop stops at 714. A cut at 715 removes only the end mark and leaves both records whole,
  // so the two reads of ReadError would have no broken record to report.
  for (std::size_t cut = 0; cut < good.size() - 1; ++cut) {
    std::string path = dir.File("cut.bin");
    WriteFile(path, good.substr(0, cut));
    ErrorNumber number = ReadError(path, 16, 684);
    // At 0 and 1 no record has begun, and 19 is just after the first record. With the end mark
    // missing, the branching read at 19 still has to throw.
    bool at_record_boundary = cut == 0 || cut == 1 || cut == 19;
    EXPECT_EQ(number, at_record_boundary ? ErrorNumber::kEndOfFile : ErrorNumber::kIllegalStructure)
        << "cut at " << cut;
  }
}

TEST(SegmentedFile, ReadAfterWriteStandsOnTheEndMark) {
  TempDir dir;
  std::string path = dir.File("met.bin");
  Harness harness({path});
  harness.runtime.WriteRecord(9, Pattern(4, 1));
  std::vector<std::byte> values(4);
  // The unit has not been closed since the write, yet the read must find the end of the file there
  // and not the record just written.
  EXPECT_FALSE(harness.runtime.ReadRecord(9, values, AtEnd::kBranch));
  harness.runtime.CloseAll();
  EXPECT_EQ(ReadFile(path), std::string("\x4B\x04\x01\x08\x0F\x16\x04\x82", 8));
}

}  // namespace
