// The met file read whole through common's segment reader, with the offset
// of every record kept so that a damaged file is reported where it breaks.
#include "metfile/met_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string_view>

#include <fmt/format.h>

#include "common/segmented_file.h"

namespace metfile {

namespace {

// Turns the framed bytes of a met file into a header and daily records, or into the first fault
// with its byte offset. A source feeds bytes from a span or a stream, and CountingSource wraps it
// so that Reader can give offsets from its count. Reader takes the lead byte, the header record,
// the daily records up to the end mark and then the leftover bytes. Each record has its framing
// checked before it is decoded, and a day is kept once CheckDailyRecord passes it. The sources
// cannot go back, so a Reader serves one Read.
class MemorySource : public common::ByteSource {
 public:
  explicit MemorySource(std::span<const std::byte> bytes) : bytes_(bytes) {}
  // A byte comes back as 0 to 255, so -1 can stand for the end without being mistaken for data.
  int Next() override { return at_ < bytes_.size() ? std::to_integer<int>(bytes_[at_++]) : -1; }
  std::size_t Take(std::byte* to, std::size_t n) override {
    // at_ stays at or below the size, so the subtraction cannot wrap; a request past the end gets
    // what is left, such as 3 bytes for 10 asked.
    std::size_t taken = std::min(n, bytes_.size() - at_);
    // A null destination still moves at_ on, which lets a caller skip bytes without a buffer.
    if (to != nullptr && taken > 0) std::memcpy(to, bytes_.data() + at_, taken);
    at_ += taken;
    return taken;
  }

 private:
  std::span<const std::byte> bytes_;
  std::size_t at_ = 0;
};

// A stream read through a fixed buffer.
class StreamSource : public common::ByteSource {
 public:
  explicit StreamSource(std::istream& in) : in_(in) {}
  int Next() override {
    if (at_ == end_ && !Fill()) return -1;
    return std::to_integer<int>(buffer_[at_++]);
  }
  std::size_t Take(std::byte* to, std::size_t n) override {
    std::size_t taken = 0;
    while (taken < n) {
      if (at_ == end_ && !Fill()) break;
      std::size_t part = std::min(n - taken, end_ - at_);
      if (to != nullptr) std::memcpy(to + taken, buffer_.data() + at_, part);
      at_ += part;
      taken += part;
    }
    return taken;
  }
  bool failed() const { return failed_; }

 private:
  // Overwrites the buffer, so it must be called only once all of it has been handed out (at_ ==
  // end_).
  bool Fill() {
    if (!in_.good()) return false;
    in_.read(reinterpret_cast<char*>(buffer_.data()), static_cast<std::streamsize>(buffer_.size()));
    // A short last block sets eof and fail but not bad, so a normal end is not taken for a read
    // error; gcount still gives the bytes that arrived.
    if (in_.bad()) failed_ = true;
    at_ = 0;
    end_ = static_cast<std::size_t>(in_.gcount());
    return end_ > 0;
  }
  std::istream& in_;
  std::array<std::byte, 1 << 16> buffer_{};
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  bool failed_ = false;
};

// Counts the bytes handed out, and notes when the data ran out.
class CountingSource : public common::ByteSource {
 public:
  explicit CountingSource(common::ByteSource& inner) : inner_(inner) {}
  int Next() override {
    int byte = inner_.Next();
    if (byte < 0) {
      ended_ = true;
    } else {
      ++count_;
    }
    return byte;
  }
  std::size_t Take(std::byte* to, std::size_t n) override {
    std::size_t taken = inner_.Take(to, n);
    count_ += taken;
    // A short Take means the data ran out; WholeRecord uses this to tell a cut file from a broken
    // segment.
    if (taken < n) ended_ = true;
    return taken;
  }
  std::size_t count() const { return count_; }
  bool ended() const { return ended_; }

 private:
  common::ByteSource& inner_;
  std::size_t count_ = 0;
  bool ended_ = false;
};

// The bytes a record of n data bytes takes in the file, framed as the
// writer frames it: n + 2 * ceil(n / 128).
constexpr std::size_t FramedSize(std::size_t n) {
  return n + 2 * ((n + common::kSegmentData - 1) / common::kSegmentData);
}
// 684 bytes need 6 segments (5 full ones of 128 and one of 44), so 684 + 12 = 696; the header's 16
// fit in one, 16 + 2 = 18.
static_assert(FramedSize(kDailyRecordBytes) == 696 && FramedSize(kHeaderRecordBytes) == 18);

constexpr std::string_view kRemake = "the met file is damaged; make it again with metprep run or hourprep";

class Reader {
 public:
  explicit Reader(common::ByteSource& source) : source_(source) {}

  ReadResult Read() {
    ReadResult result;
    int lead = source_.Next();
    if (lead < 0) return Fail(result, 0, "the file is empty; a met file starts with the lead byte 0x4B");
    if (lead != common::kLeadByte) {
      return Fail(result, 0, fmt::format("the first byte is 0x{:02X}, not the lead byte 0x4B of a met file", lead));
    }

    std::size_t start = source_.count();
    // One byte more than the record holds, so that a longer record shows.
    std::array<std::byte, kHeaderRecordBytes + 1> header{};
    common::RecordStatus status = common::ReadSegmentedRecord(source_, header);
    if (status == common::RecordStatus::kAtEndMark || status == common::RecordStatus::kPhysicalEnd) {
      return Fail(result, start, fmt::format("the file has no header record; {}", kRemake));
    }
    if (!WholeRecord(result, status, start, kHeaderRecordBytes, "header record")) return result;
    result.file.header = DecodeHeaderRecord(std::span(header).first<kHeaderRecordBytes>());

    std::array<std::byte, kDailyRecordBytes + 1> bytes{};
    for (;;) {
      // The lead byte and the 18 framed bytes of the header put the first daily record at offset
      // 19, and the next at 19 + 696 = 715.
      start = source_.count();
      status = common::ReadSegmentedRecord(source_, bytes);
      if (status == common::RecordStatus::kAtEndMark) break;
      if (status == common::RecordStatus::kPhysicalEnd) {
        return Fail(result, start,
                    fmt::format("the file ends without its end mark 0x82 after {} daily records; it was cut short, {}",
                                result.file.days.size(), kRemake));
      }
      if (!WholeRecord(result, status, start, kDailyRecordBytes, "daily record")) return result;
      // Tested before the day is added: the 366th record is kept and a 367th is a fault, which
      // bounds the vector.
      if (result.file.days.size() == kMaxDays) {
        return Fail(result, start,
                    fmt::format("more than {} daily records; a met file holds one year, {}", kMaxDays, kRemake));
      }
      DailyRecord day = DecodeDailyRecord(std::span(bytes).first<kDailyRecordBytes>());
      if (std::optional<std::string> wrong = CheckDailyRecord(day)) {
        return Fail(result, start, fmt::format("daily record {}: {}; {}", result.file.days.size() + 1, *wrong, kRemake));
      }
      result.file.days.push_back(day);
    }
    std::size_t after = source_.count();
    // Reads to the end without storing anything, up to 1 MiB a call; the loop ends when a Take
    // brings no byte.
    while (source_.Take(nullptr, std::size_t{1} << 20) > 0) {
    }
    result.trailing_bytes = source_.count() - after;
    return result;
  }

 private:
  // Whether a record came whole and of the size the layout gives.
  bool WholeRecord(ReadResult& result, common::RecordStatus status, std::size_t start, std::size_t size,
                   const std::string& name) {
    if (status == common::RecordStatus::kIllegalStructure || status == common::RecordStatus::kPhysicalEnd ||
        status == common::RecordStatus::kAtEndMark) {
      if (source_.ended()) {
        Fail(result, source_.count(),
             fmt::format("the file ends inside the {} that starts at byte {}; {}", name, start, kRemake));
      } else {
        Fail(result, source_.count() - 1,
             fmt::format("a broken segment in the {} that starts at byte {} (a length byte that does not match, or an "
                         "end mark inside the record); {}",
                         name, start, kRemake));
      }
      return false;
    }
    // The values are one byte more than the record: a whole record of the
    // right size comes short by exactly that byte, framed in FramedSize bytes.
    if (status == common::RecordStatus::kRecord) {
      Fail(result, start, fmt::format("the {} that starts here is longer than {} bytes; {}", name, size, kRemake));
      return false;
    }
    std::size_t framed = source_.count() - start;
    // A daily record one data byte short takes 683 + 12 = 695 bytes and is refused here, before it
    // is decoded.
    if (framed != FramedSize(size)) {
      Fail(result, start,
           fmt::format("the {} that starts here takes {} bytes of the file; one of {} bytes takes {}, {}", name, framed,
                       size, FramedSize(size), kRemake));
      return false;
    }
    return true;
  }

  // Sets the fault but leaves the header and days already decoded in place, and returns the result
  // so that Read can report and leave in one statement.
  static ReadResult& Fail(ReadResult& result, std::size_t offset, std::string what) {
    result.fault = ReadFault{offset, std::move(what)};
    return result;
  }

  CountingSource source_;
};

std::optional<std::string> CheckHours(const char* name, const std::array<float, kHoursPerDay>& hours) {
  for (std::size_t h = 0; h < kHoursPerDay; ++h) {
    if (!std::isfinite(hours[h])) {
      return fmt::format("{} of hour {} is not a finite number", name, h + 1);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckDailyRecord(const DailyRecord& day) {
  if (day.JYR < 0 || day.JYR > 99) return fmt::format("JYR is {}; a two-digit year is 0 to 99", day.JYR);
  if (day.IMO < 1 || day.IMO > 12) return fmt::format("IMO is {}; a month is 1 to 12", day.IMO);
  // The range is negated so that NaN, for which both comparisons are false, fails too; 12.5 passes
  // the range and is caught by the floor test.
  if (!(day.JDAY >= 1.0F && day.JDAY <= 366.0F) || day.JDAY != std::floor(day.JDAY)) {
    return "JDAY is not a whole number 1 to 366";
  }
  for (std::size_t h = 0; h < kHoursPerDay; ++h) {
    if (day.KST[h] < 0 || day.KST[h] > 7) {
      return fmt::format("KST of hour {} is {}; a stability category is 1 to 7, or 0 for a skipped hour", h + 1,
                         day.KST[h]);
    }
  }
  // The pairs hold pointers into day, so no array is copied; with several bad fields the first in
  // this order is the one reported.
  for (auto [name, hours] : {std::pair{"SPEED", &day.SPEED}, std::pair{"TEMP", &day.TEMP}, std::pair{"AFV", &day.AFV},
                             std::pair{"FVR", &day.FVR}, std::pair{"HLH1", &day.HLH1}, std::pair{"HLH2", &day.HLH2}}) {
    if (std::optional<std::string> wrong = CheckHours(name, *hours)) return wrong;
  }
  return std::nullopt;
}

ReadResult ReadMetFile(std::span<const std::byte> bytes) {
  MemorySource source(bytes);
  return Reader(source).Read();
}

ReadResult ReadMetFile(std::istream& in) {
  StreamSource source(in);
  ReadResult result = Reader(source).Read();
  // To Reader a failed read looks like the end of the data, so its fault is replaced by the real
  // cause at the same offset; the offset is 0 when Reader had found no fault.
  if (source.failed()) {
    result.fault = ReadFault{result.fault ? result.fault->offset : 0, "the file cannot be read"};
  }
  return result;
}

ReadResult ReadMetFileAt(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ReadResult result;
    result.fault = ReadFault{0, "cannot open the file; check its name and that it can be read"};
    return result;
  }
  return ReadMetFile(in);
}

}  // namespace metfile
