// The cards subcommand: the card-image file of one local year from the
// reports of one station (any number of files, any supported format, any
// order), an hour ledger, and the summary of what was observed, filled,
// substituted, carried and absent.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cards/hour_selection.h"
#include "metcore/completeness.h"
#include "metcore/diagnostics.h"
#include "metcore/input_file.h"
#include "sources/source_reader.h"

namespace cards {

struct CardsOptions {
  std::vector<std::string> sources;  // the station's files ("-" standard input)
  std::vector<std::string> backups;  // another station's files, for what remains
  int year = 0;                      // the local year, 1901 to 2099
  // UTC year and month of the first METAR line without a date stamp
  // (--first-month YYYY-MM); later lines go on from it.
  std::optional<std::pair<int, int>> first_month;
  std::string output;                // the card file ("-" standard output)
  std::optional<int> zone;           // hours behind UT, west positive
  std::optional<int> station;        // card columns 1-5
  std::string ledger;                // the hour ledger (CSV); empty: none
  // A caller's own: the hour ledger given here, in memory, when `ledger` is
  // empty (a batch row counts origins from it without keeping the file).
  std::string* ledger_text = nullptr;
  std::optional<sources::Format> format;
  SelectionWindow window;
  int max_gap = 3;
  bool tolerant = false;             // more than 1 % malformed lines is no data error
  double min_complete = metcore::kDefaultMinComplete;
  std::uint64_t max_input_bytes = metcore::kDefaultMaxInputBytes;  // what one file may unpack to
  bool durable = false;  // --durable: each output flushed to the disk before it replaces the old one
};

// Runs the subcommand: messages on `err` in the compiler form, the summary
// on `out` (on `err` when the card file goes to standard output). Keeps no
// state of its own: runs of several station-years may go side by side.
metcore::ExitCode RunCards(const CardsOptions& options, std::ostream& out, std::ostream& err);

// The ledger's header row, without the line end.
std::string LedgerHeader();

}  // namespace cards
