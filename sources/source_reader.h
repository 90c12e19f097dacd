// The one way in to the source readers: a file (plain or gzip) or bytes in
// memory, its format recognised from the content or given, read into
// observations with the counts the cards subcommand reports and judges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metcore/diagnostics.h"
#include "metcore/input_file.h"
#include "sources/observation.h"

namespace sources {

enum class Format { kIsd, kGlobalHourlyCsv, kGhcnh, kIemAsos, kMetar };

// "isd", "global-hourly" (also "csv"), "ghcnh", "iem", "metar"; any case.
std::optional<Format> FormatFromName(std::string_view name);
// The name FormatFromName takes ("isd", "global-hourly", ...).
std::string_view FormatName(Format format);
// The format as people call it ("ISD fixed-width", "GHCNh PSV", ...).
std::string_view FormatTitle(Format format);

struct ReadOptions {
  std::optional<Format> format;     // given: the content is not looked at
  std::optional<int> year, month;   // for METAR lines without a date stamp: those of the first line
  std::uint64_t max_input_bytes = metcore::kDefaultMaxInputBytes;  // what one file may unpack to
};

struct SourceRead {
  Format format = Format::kIsd;
  // In the order of the file's lines (not sorted by time).
  std::vector<Observation> observations;
  // lines: data lines looked at (no header, blank or comment lines);
  // malformed: of those, lines reported and skipped; rejected_qc: values
  // marked kRejectedQc (suspect or erroneous quality code, or implausible).
  std::size_t lines = 0, malformed = 0, rejected_qc = 0;
  // Non-empty: the file cannot be read (missing, unreadable, content of no
  // known format, METAR lines without a date and no year and month given).
  // A message naming the file is then also in the diagnostics.
  std::string error;
};

// Reads the file `path` ("-" is standard input). Malformed lines are
// warnings naming the file and line; they are skipped and counted.
SourceRead ReadSource(const std::string& path, const ReadOptions& options, metcore::Diagnostics& diagnostics);

// The same over bytes already in memory; `name` names the file in messages
// and in each observation.
SourceRead ReadSourceText(std::string_view text, const std::string& name, const ReadOptions& options,
                          metcore::Diagnostics& diagnostics);

// The format recognised from the first bytes, or nothing.
std::optional<Format> IdentifyFormat(std::string_view text);

}  // namespace sources
