// The checks every source reader's fuzz target makes on what the reader
// returns for arbitrary bytes: counts that add up, every observation traced
// to a line of the input, and every observed value inside its card range.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "sources/source_reader.h"

namespace source_fuzz {

using fuzz_support::Check;

// Both passes of Run come through here, so these checks hold whatever format was read. The
// diagnostics must have been filled by this one read, since its error and warning totals are
// compared with the counts in `read`.
inline void CheckRead(std::string_view text, const sources::SourceRead& read, const metcore::Diagnostics& diagnostics) {
  // Starts at 1 because the last line may lack its LF. Text ending in LF counts one extra ("a\n"
  // gives 2), so this is an upper bound and not an exact count.
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  // Not an equality: a data line may yield neither an observation nor a malformed count.
  Check(read.observations.size() + read.malformed <= read.lines, "more observations and malformed lines than lines");
  Check(read.lines <= lines, "more data lines than the input has");
  if (!read.error.empty()) Check(diagnostics.errors() == 1, "a file error without exactly one error message");
  Check(diagnostics.warnings() == read.malformed, "malformed lines and their warnings differ");
  std::size_t rejected = 0;
  std::size_t previous = 0;
  for (const sources::Observation& o : read.observations) {
    Check(o.file == "input", "observation without its file name");
    Check(o.line >= 1 && o.line <= lines, "observation from a line outside the input");
    Check(o.line > previous, "observations not in the order of their lines");
    previous = o.line;
    for (const sources::Reading* r : {&o.wind_direction, &o.wind_speed, &o.temperature, &o.ceiling, &o.total_cover,
                                      &o.opaque_cover}) {
      // Holds for every reading whatever its verdict, so even a missing one must carry a finite
      // value.
      Check(std::isfinite(r->value), "a value that is not finite");
      rejected += r->verdict == sources::Verdict::kRejectedQc;
    }
    if (o.wind_speed.observed()) Check(o.wind_speed.value >= 0 && o.wind_speed.value < 100, "wind speed out of range");
    if (o.wind == sources::Wind::kCalm) Check(o.wind_speed.observed() && o.wind_speed.value == 0, "calm with a speed");
    // Direction 0 fails here; north has to come as 360.
    if (o.wind == sources::Wind::kDirection && o.wind_direction.observed())
      Check(o.wind_direction.value >= 1 && o.wind_direction.value <= 360, "direction out of range");
    if (o.wind != sources::Wind::kDirection) Check(!o.wind_direction.observed(), "a direction without kDirection");
    if (o.ceiling.observed()) Check(o.ceiling.value >= 0, "ceiling below the ground");
    if (o.ceiling_unlimited) Check(o.ceiling.observed(), "unlimited ceiling not observed");
    for (const sources::Reading* r : {&o.total_cover, &o.opaque_cover}) {
      // Wider than the observed() tests above: a value rejected by quality control must also lie
      // within 0-10.
      if (r->verdict != sources::Verdict::kMissing) Check(r->value >= 0 && r->value <= 10, "cover out of 0-10");
    }
    if (o.kind_inferred) Check(o.kind != sources::ReportKind::kOther, "report kind left undecided");
  }
  Check(rejected == read.rejected_qc, "rejected values and their count differ");
}

// Reads the fuzzer's bytes as `format`, and again with the format left to
// the content, checking both.
inline int Run(const std::uint8_t* data, std::size_t size, sources::Format format,
               sources::ReadOptions options = {}) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  options.format = format;
  {
    // Each pass needs its own diagnostics: with a shared one, 3 malformed lines would show 6
    // warnings after the second pass and fail the comparison.
    metcore::Diagnostics diagnostics;
    sources::SourceRead read = sources::ReadSourceText(text, "input", options, diagnostics);
    Check(read.format == format, "the given format not used");
    CheckRead(text, read, diagnostics);
  }
  {
    // Only the format is cleared; a year and month set by the caller still apply to this pass.
    options.format.reset();
    metcore::Diagnostics diagnostics;
    sources::SourceRead read = sources::ReadSourceText(text, "input", options, diagnostics);
    CheckRead(text, read, diagnostics);
  }
  return 0;
}

}  // namespace source_fuzz
