// Fuzz target: segmented record files through the runtime's unit table.
// Mode read: the input (after the first byte) is a file on disk, read record
// after record on a unit until its end mark or a run-time error. Mode write:
// records made from the input are written to a unit, and the file left at
// exit must frame them exactly.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/runtime.h"
#include "fuzz/fuzz_support.h"

namespace {

using fuzz_support::Check;
using fuzz_support::ScratchDir;

constexpr std::size_t kValueSizes[] = {0, 1, 4, 16, 128, 129, 684, 1024, 1500};

void ReadFile(std::string_view bytes, std::uint8_t config) {
  std::string path = ScratchDir::Get().Write("records.bin", bytes);
  std::size_t records = 0;
  auto run = fuzz_support::RunInProcess({path}, "", [&](common::Runtime& runtime) {
    // The value sizes change from record to record.
    for (std::size_t k = 0;; ++k) {
      std::vector<std::byte> values(kValueSizes[(config + k) % std::size(kValueSizes)]);
      if (!runtime.ReadRecord(7, values, common::AtEnd::kBranch)) break;
      ++records;
      Check(records <= bytes.size() / 2, "more records than bytes allow");
    }
    // Past the end mark the branch is taken again, then without one it fails.
    std::byte one[1];
    Check(!runtime.ReadRecord(7, one, common::AtEnd::kBranch), "a record after the end mark");
    runtime.ReadRecord(7, one, common::AtEnd::kError);
  });
  Check(run.exit_code == 1, "a read past the end mark did not fail");
  Check(run.out.empty(), "reading wrote to the screen");
  fuzz_support::CheckSingleReport(run.err, {6419, 6501, 6508});
  Check(run.err.find(": READ(" + path + ")") != std::string::npos, "report does not name the READ and the file");
}

void WriteFile(std::span<const std::uint8_t> input) {
  std::vector<std::string> records;
  std::size_t i = 0;
  while (i + 2 <= input.size() && records.size() < 24) {
    std::size_t length = (static_cast<std::size_t>(input[i]) << 8 | input[i + 1]) % 2100;
    i += 2;
    std::string record(length, '\0');
    for (std::size_t k = 0; k < length; ++k) record[k] = static_cast<char>(i + k < input.size() ? input[i + k] : k * 7);
    i += std::min(length, input.size() - i);
    records.push_back(std::move(record));
  }
  ScratchDir& scratch = ScratchDir::Get();
  // An existing longer file is replaced by what is written.
  std::string path = scratch.Write("written.bin", std::string(3000, 'x'));
  auto run = fuzz_support::RunInProcess({path}, "", [&](common::Runtime& runtime) {
    for (const std::string& record : records)
      runtime.WriteRecord(9, std::as_bytes(std::span(record.data(), record.size())));
  });
  Check(run.exit_code == 0 && run.err.empty(), "writing records failed");
  auto bytes = fuzz_support::ReadWhole(path);
  Check(bytes.has_value(), "written file missing");
  if (records.empty()) {
    Check(*bytes == std::string(3000, 'x'), "a unit never written changed its file");
    return;
  }
  auto read = fuzz_support::SplitSegmentedFile(*bytes);
  Check(read.has_value(), "written file is not a complete segmented file");
  Check(*read == records, "written file does not hold the records written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) == 0) {
    ReadFile(rest, static_cast<std::uint8_t>(data[0] >> 1));
  } else {
    WriteFile(std::span<const std::uint8_t>(data + 1, size - 1));
  }
  return 0;
}
