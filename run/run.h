// metprep run: checks a card file and a mixing-height file, then (unless the
// check found a data error, or an incomplete year without
// `allow_incomplete`) runs hourprep's computation in-process on them, with
// the three files bound by path only, never as device names. The met file is
// byte for byte what `hourprep CARDS MIXING MET` writes; hourprep's screen
// text goes to a file; a per-hour trace can come from the same computation.
//
// Interfaces:
//   RunStationYearResult  the whole run, messages on `err`, no summary; the
//                         result says what happened.
//   RunStationYear        the subcommand: the same, then the summary on `out`.
// Every call has its own runtime, run state and buffers and touches no
// process-wide state (no globals, no exit, no chdir): a batch may call it
// from many threads at once.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>

#include "check/check.h"
#include "metcore/completeness.h"
#include "metcore/diagnostics.h"
#include "metcore/input_file.h"

namespace run {

struct RunOptions {
  std::string cards_path;    // CARDS
  std::string mixing_path;   // MIXING
  std::string met_path;      // -o MET
  std::string screen_path;   // --screen FILE; empty: the met file's name with .txt as its extension
  std::string trace_path;    // --trace FILE; empty: no trace
  std::string origins_path;  // --origins LEDGER: the hour ledger of metprep cards; empty: origins unknown
  // A caller's own: that ledger in memory, which messages call origins_path.
  const std::string* origins_text = nullptr;
  bool allow_incomplete = false;  // --allow-incomplete: write the met file of an incomplete year (exit 3)
  double min_complete = metcore::kDefaultMinComplete;
  std::size_t max_messages_per_kind = 10;  // of the check's messages
  std::uint64_t max_input_bytes = metcore::kDefaultMaxInputBytes;  // what one file may unpack to
  bool durable = false;  // --durable: each output flushed to the disk before it replaces the old one
};

struct RunResult {
  metcore::ExitCode code = metcore::ExitCode::kDone;
  std::string check_verdict;   // "complete", "incomplete", "data error", "unreadable"
  bool met_written = false;    // hourprep ran and wrote the met file
  int hourprep_exit = -1;      // 0 normal end, 2 data-error stop, 1 run-time error; -1 not run
  int station = 0;             // surface station and two-digit year of the met file's header
  int year = 0;
  int days_written = 0;
  std::size_t hours_skipped = 0;              // KST 0 in the days written
  std::array<std::size_t, 8> categories{};    // [k]: hours of category k in the days written, k = 1..7
  float last_sunrise = 0.0f;                  // of the last day computed
  float last_sunset = 0.0f;
  int last_julian_day = 0;
  std::size_t warnings = 0;    // the check's
  metcore::Completeness completeness;  // the check's counts, per field and quarter
  std::string screen_path;     // where hourprep's screen text went
  std::string hourprep_report; // hourprep's run-time error report, when it gave one
  std::string met_bytes;       // the met file as written, when it was
};

// The screen file of a met file: its extension replaced by ".txt" (".txt"
// added when the met file's own extension is .txt).
std::string DefaultScreenPath(const std::string& met_path);

// The options of the check that a run makes of its two files.
check::CheckOptions CheckOptionsOf(const RunOptions& options);

// `standard_output` takes the outputs named "-" (none are written without it).
RunResult RunStationYearResult(const RunOptions& options, std::ostream& err, std::ostream* standard_output = nullptr);

metcore::ExitCode RunStationYear(const RunOptions& options, std::ostream& out, std::ostream& err);

// The summary of a run as RunStationYear prints it.
void WriteRunSummary(const RunOptions& options, const RunResult& result, std::ostream& out);

}  // namespace run
