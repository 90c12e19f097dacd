// Fuzz target: a whole daylist run in-process over an arbitrary met file.
// The run ends by its stop after one block per daily record, or by a single
// run-time error report after the blocks of the records read before it.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/runtime.h"
#include "daylist/lister.h"
#include "fuzz/fuzz_support.h"

namespace {

using fuzz_support::Check;

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  std::string path = fuzz_support::ScratchDir::Get().Write("hourly.met", file);
  auto run = fuzz_support::RunInProcess({path}, "", daylist::ListMetFile);
  // Each day block has exactly one line of hour labels.
  std::size_t blocks = Count(run.out, "HOURS=1/13");
  if (run.exit_code == 0) {
    Check(run.err.empty(), "a normal end with an error report");
    Check(fuzz_support::EndsWith(run.out, fuzz_support::kStopTail), "a normal end without the stop message");
    // A complete file: as many blocks as daily records.
    auto records = fuzz_support::SplitSegmentedFile(file);
    if (records) Check(blocks + 1 == records->size(), "blocks do not match the daily records");
  } else {
    Check(run.exit_code == 1, "unexpected exit code");
    fuzz_support::CheckSingleReport(run.err, {6419, 6501, 6508});
    Check(run.out.find("Stop - Program terminated.") == std::string::npos, "a run-time error after the stop");
  }
  // Every block is whole, from its date line to its last row of mixing heights.
  Check(Count(run.out, "JYR=") == blocks && Count(run.out, "HLH2=") == blocks, "a day block cut short");
  return 0;
}
