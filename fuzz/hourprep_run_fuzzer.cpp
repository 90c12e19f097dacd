// Fuzz target: a whole hourprep run in-process. The input is the surface
// observation file, then a line "##MH##", then the mixing-height file; an
// input without that line is all surface file and gets a fixed mixing-height
// file. Every run must end by its stop or a single run-time error report,
// and any met file it leaves must be a complete segmented file of a header
// record and daily records that daylist lists without an error.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/runtime.h"
#include "daylist/lister.h"
#include "fuzz/fuzz_support.h"
#include "hourprep/driver.h"
#include "metfile/met_record.h"

namespace {

using fuzz_support::Check;
using fuzz_support::EndsWith;
using fuzz_support::kStopTail;

constexpr std::string_view kSeparator = "##MH##\n";

// Header (station, year 89, latitude 40.0, longitude 75.0, zone 5), then
// the day before, three days and the day after.
constexpr std::string_view kFixedMixingHeights =
    "1111189       400       750 5\n"
    "1111189      300             1500\n"
    "2222288      310             1510\n"
    "1111189      320             1520\n"
    "1111189      330             1530\n"
    "1111189      340             1540\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view surface = input;
  std::string_view mixing = kFixedMixingHeights;
  if (std::size_t split = input.find(kSeparator); split != std::string_view::npos) {
    surface = input.substr(0, split);
    mixing = input.substr(split + kSeparator.size());
  }
  fuzz_support::ScratchDir& scratch = fuzz_support::ScratchDir::Get();
  std::string surface_path = scratch.Write("surface.cd144", surface);
  std::string mixing_path = scratch.Write("mixing.mh", mixing);
  std::string met_path = scratch.File("hourly.met");
  scratch.Remove("hourly.met");

  auto run = fuzz_support::RunInProcess({surface_path, mixing_path, met_path}, "", [](common::Runtime& runtime) {
    hourprep::RunState state;
    hourprep::RunHourprep(runtime, state);
  });

  switch (run.exit_code) {
    case 0:
      Check(run.err.empty(), "a normal end with an error report");
      Check(EndsWith(run.out, std::string("\r\nALL RECORDS HAVE BEEN PROCESSED\r\n") + std::string(kStopTail)),
            "a normal end without its closing lines");
      break;
    case 2:
      Check(run.err.empty(), "a data-error stop with an error report");
      Check(EndsWith(run.out, kStopTail), "a data-error stop without the stop message");
      break;
    case 1:
      fuzz_support::CheckSingleReport(run.err, {6100, 6101, 6103, 6104, 6501}, /*math=*/true);
      Check(run.out.find("Stop - Program terminated.") == std::string::npos, "a run-time error after the stop");
      break;
    default:
      fuzz_support::Fail("unexpected exit code " + std::to_string(run.exit_code));
  }

  auto met = fuzz_support::ReadWhole(met_path);
  if (!met) {
    Check(run.exit_code == 1, "a run that got past start-up left no met file");
    return 0;
  }
  auto records = fuzz_support::SplitSegmentedFile(*met);
  Check(records.has_value(), "met file is not a complete segmented file");
  Check(!records->empty() && (*records)[0].size() == metfile::kHeaderRecordBytes, "met file without its header");
  for (std::size_t i = 1; i < records->size(); ++i)
    Check((*records)[i].size() == metfile::kDailyRecordBytes, "daily record of the wrong size");
  if (run.exit_code == 0) Check(records->size() >= 2, "a normal end with no daily record");

  // daylist lists every met file that hourprep leaves, one block per day.
  auto listing = fuzz_support::RunInProcess({met_path}, "", daylist::ListMetFile);
  Check(listing.exit_code == 0 && listing.err.empty(), "daylist failed on hourprep's met file: " + listing.err);
  std::size_t blocks = 0;
  for (std::size_t at = listing.out.find("JYR="); at != std::string::npos; at = listing.out.find("JYR=", at + 1))
    ++blocks;
  Check(blocks == records->size() - 1, "daylist listed another number of days than the file holds");
  return 0;
}
