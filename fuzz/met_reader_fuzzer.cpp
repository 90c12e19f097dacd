// Fuzz target: the met file reader behind metprep csv, star, rose and report,
// over arbitrary bytes from memory and through a stream, then every output
// of what it accepts. Both ways of reading agree; a fault lies within the
// file; an accepted file holds at most a year of sound daily records, and
// every output is made of it without a crash.
#include <cmath>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "metfile/met_reader.h"
#include "outputs/csv.h"
#include "outputs/report.h"
#include "outputs/rose.h"
#include "outputs/star.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = std::as_bytes(std::span(data, size));
  const metfile::ReadResult memory = metfile::ReadMetFile(bytes);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const metfile::ReadResult stream = metfile::ReadMetFile(in);

  Check(memory.fault.has_value() == stream.fault.has_value(), "memory and stream disagree on a fault");
  Check(memory.file.days == stream.file.days && memory.trailing_bytes == stream.trailing_bytes,
        "memory and stream read different days");
  Check(memory.file.days.size() <= metfile::kMaxDays, "more days than a year holds");
  for (const metfile::DailyRecord& day : memory.file.days)
    Check(!metfile::CheckDailyRecord(day), "an unsound day kept");
  if (memory.fault) {
    Check(memory.fault->offset == stream.fault->offset, "memory and stream disagree on the offset");
    Check(memory.fault->offset <= size, "a fault beyond the end of the file");
    Check(!memory.fault->what.empty(), "a fault without a message");
    return 0;
  }
  Check(memory.trailing_bytes < size, "trailing bytes beyond the file");

  const metfile::MetFile& met = memory.file;
  metcore::Diagnostics diagnostics;
  for (std::optional<int> century : {std::optional<int>(), std::optional<int>(19)}) {
    if (std::optional<std::string> csv = outputs::MetFileCsv(met, century, "fuzz.met", diagnostics)) {
      std::size_t rows = 0;
      for (char c : *csv) rows += c == '\n';
      Check(rows == 1 + 24 * met.days.size(), "a CSV row missing");
    }
  }
  const outputs::JointCounts counts = outputs::CountHours(met);
  const outputs::StarTable table = outputs::JointFrequency(counts);
  double sum = 0;
  for (const auto& category : table.fraction)
    for (const auto& sector : category)
      for (double f : sector) sum += f;
  Check(table.counted == 0 ? sum == 0 : std::fabs(sum - 1) < 1e-9, "the joint frequency does not sum to 1");
  outputs::StarText(table, met);
  outputs::StarCsv(table);
  outputs::RoseSvg(counts, true, "fuzz");
  outputs::ReportHtml({.met = met});
  return 0;
}
