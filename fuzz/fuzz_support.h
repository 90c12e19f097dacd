// Helpers shared by the fuzz targets: a scratch folder, byte sources over
// memory, an in-process program run over string streams, and the checks
// that every run's exit code and error report must pass.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/io_error.h"
#include "common/runtime.h"
#include "common/segmented_file.h"

namespace fuzz_support {

// Stops the fuzzer with a message: libFuzzer reports the abort as a crash
// and keeps the input that caused it.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

inline void Check(bool condition, const std::string& what) {
  if (!condition) Fail(what);
}

// One scratch folder per fuzzing process, on a memory file system where
// there is one; removed when the process ends normally.
class ScratchDir {
 public:
  static ScratchDir& Get() {
    static ScratchDir dir;
    return dir;
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  // Writes `bytes` to the scratch file `name` and returns its path.
  std::string Write(const std::string& name, std::string_view bytes) const {
    std::string path = File(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail("cannot write scratch file " + path);
    return path;
  }

  void Remove(const std::string& name) const {
    std::error_code ignored;
    std::filesystem::remove(File(name), ignored);
  }

  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  ScratchDir() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / "metprep-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp failed");
    path_ = pattern;
  }
  std::string path_;
};

inline std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Bytes of memory, read through Next alone (the reader's own Take).
class NextOnlySource : public common::ByteSource {
 public:
  explicit NextOnlySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  int Next() override { return position_ < bytes_.size() ? bytes_[position_++] : -1; }
  std::size_t position() const { return position_; }

 protected:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// Bytes of memory with a block copy, as a file connection has.
class BlockSource : public NextOnlySource {
 public:
  using NextOnlySource::NextOnlySource;
  std::size_t Take(std::byte* to, std::size_t n) override {
    std::size_t count = std::min(n, bytes_.size() - position_);
    if (to != nullptr && count > 0) std::memcpy(to, bytes_.data() + position_, count);
    position_ += count;
    return count;
  }
};

// Blank lines that fill a text file up to `before` bytes short of the end of
// the unit's first read (64 KB), so that the lines after them are split
// between two reads of the file.
inline std::string PadToSecondRead(std::size_t before) {
  constexpr std::size_t kFirstRead = 65536;
  constexpr std::size_t kLine = 1000;
  std::size_t length = kFirstRead - std::min<std::size_t>(before, kFirstRead - 1);
  std::string pad;
  while (length > kLine) {
    pad.append(kLine - 1, ' ');
    pad.push_back('\n');
    length -= kLine;
  }
  pad.append(length - 1, ' ');
  pad.push_back('\n');
  return pad;
}

// The result of one in-process program run.
struct Run {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs `body` as a program over string streams, the way main() runs it
// over the process's streams, with `arguments` as its command line.
inline Run RunInProcess(std::vector<std::string> arguments, const std::string& input,
                        const std::function<void(common::Runtime&)>& body,
                        common::DeviceSet devices = common::DeviceSet::kStandard) {
  std::istringstream in(input);
  std::ostringstream out, err;
  Run run;
  {
    common::Runtime runtime(common::Console{in, out, err}, std::move(arguments), devices);
    run.exit_code = common::RunProgram(runtime, body);
  }
  run.out = out.str();
  run.err = err.str();
  return run;
}

inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
inline bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

inline constexpr std::string_view kStopTail = "Stop - Program terminated.\r\n\r\n";

// A run that ended by a run-time error wrote exactly one report, of one of
// the error numbers in `allowed` (or the sqrt report where `math` is set).
inline void CheckSingleReport(const std::string& err, std::initializer_list<int> allowed, bool math = false) {
  if (math && err == common::MathDomainError::Report()) return;
  Check(StartsWith(err, "\r\nrun-time error F"), "report does not start as one: " + err);
  int number = std::atoi(err.c_str() + 18);
  bool known = false;
  for (int n : allowed) known = known || n == number;
  Check(known, "unexpected error number in report: " + err);
  std::string_view message = common::ErrorMessage(static_cast<common::ErrorNumber>(number));
  Check(EndsWith(err, ")\r\n- " + std::string(message) + "\r\n"), "report does not end with its message: " + err);
  // One report only: a single "run-time error" in the whole text.
  Check(err.find("run-time error", 3) == std::string::npos, "more than one report: " + err);
}

// The records of a complete segmented record file: the lead byte, records,
// the end mark and nothing after it. Nothing when the framing is broken.
inline std::optional<std::vector<std::string>> SplitSegmentedFile(std::string_view bytes) {
  std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  BlockSource source(data);
  if (common::ReadLeadByte(source) != common::RecordStatus::kRecord) return std::nullopt;
  std::vector<std::string> records;
  for (;;) {
    // Read the record length first by framing alone: walk the segments.
    std::size_t start = source.position();
    NextOnlySource probe(data.subspan(start));
    std::size_t length = 0;
    int lead = probe.Next();
    if (lead == common::kEndMark) {
      if (start + 1 != data.size()) return std::nullopt;  // bytes after the end mark
      return records;
    }
    if (lead < 0) return std::nullopt;
    for (;;) {
      std::size_t count = lead == common::kContinuedSegment ? common::kSegmentData : static_cast<std::size_t>(lead);
      if (lead > static_cast<int>(common::kSegmentData) && lead != common::kContinuedSegment) return std::nullopt;
      if (probe.Take(nullptr, count) != count || probe.Next() != lead) return std::nullopt;
      length += count;
      if (lead != common::kContinuedSegment) break;
      lead = probe.Next();
      if (lead < 0) return std::nullopt;
    }
    std::string record(length, '\0');
    auto status = common::ReadSegmentedRecord(
        source, std::span<std::byte>(reinterpret_cast<std::byte*>(record.data()), record.size()));
    if (status != common::RecordStatus::kRecord) return std::nullopt;
    records.push_back(std::move(record));
  }
}

}  // namespace fuzz_support
