// metprep report: one self-contained HTML page of a station-year's met file,
// its figures as inline SVG, readable without network or script.
#pragma once

#include <array>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "metcore/completeness.h"
#include "metcore/diagnostics.h"
#include "metcore/input_file.h"
#include "metfile/met_reader.h"
#include "outputs/ledger_rows.h"
#include "outputs/report_sections.h"

namespace outputs {

// Counts of the ledger files of `cards` and `mixing` towards the
// completeness rule, as those subcommands count them: per field and
// quarter; an hour line by the day hourprep gives it (an hour 00 line
// closes the day before, but for the opening one), a day of mixing heights
// by its date when it is in `year`, counted when both heights count; cloud
// cover is the total cover. A row that is not of the ledger schema is an
// error naming its line.
void CountLedger(const std::string& text, const std::string& name, int year, metcore::Completeness& completeness,
                 metcore::Diagnostics& diagnostics);

// The hour-of-day, month and season summaries that the page draws; hours
// of category 0 (skipped) are left out of every one.
struct YearSummary {
  std::array<std::array<std::size_t, 24>, 8> category_by_hour{};   // [KST][hour - 1]
  std::array<std::array<std::size_t, 12>, 8> category_by_month{};  // [KST][IMO - 1]
  // [season][hour - 1]: sums and counts of HLH1 and HLH2; seasons DJF, MAM, JJA, SON.
  std::array<std::array<double, 24>, 4> hlh1_sum{};
  std::array<std::array<double, 24>, 4> hlh2_sum{};
  std::array<std::array<std::size_t, 24>, 4> season_hours{};
  std::array<double, 12> temperature_sum{};
  std::array<double, 12> speed_sum{};
  std::array<std::size_t, 12> month_hours{};
  // Hours of each quarter (by IMO), and those with a category.
  std::array<std::size_t, 4> quarter_hours{};
  std::array<std::size_t, 4> quarter_counted{};
  std::size_t skipped = 0;
};

YearSummary Summarise(const metfile::MetFile& met);

struct ReportInputs {
  const metfile::MetFile& met;
  const metcore::Completeness* ledgers = nullptr;  // nullptr: from the skipped hours
  std::vector<std::string> ledger_names;
  double min_complete = metcore::kDefaultMinComplete;
  const LedgerRows* rows = nullptr;  // the ledgers' rows, for capture, gaps and shading
  bool hour_ledger = false;          // rows hold an hour ledger
  bool mixing_ledger = false;        // rows hold a mixing-height ledger
  Provenance provenance;
};

// The whole page.
std::string ReportHtml(const ReportInputs& inputs);

struct ReportOptions {
  std::string met;
  std::vector<std::string> ledgers;  // hour ledger of cards or check, ledger of mixing (told apart by their header)
  std::string output;                // FILE.html, or "-"
  std::uint64_t max_input_bytes = metcore::kDefaultMaxInputBytes;  // what one ledger may hold
  bool durable = false;  // --durable: flushed to the disk before it replaces the old file
  // Where the station is, for the page's provenance and the day and night roses.
  std::string station_name;
  std::optional<double> latitude, longitude;  // degrees north; degrees west positive
  std::optional<int> zone;
  std::string command_line;  // as the user typed it, for the provenance
  std::string version;       // "metprep 0.9.0"
  // The SHA-256 of a file, hex; nothing when it cannot be made. Given by
  // the command line, which links the digest.
  std::function<std::optional<std::string>(const std::string&)> digest;
};

metcore::ExitCode RunReport(const ReportOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace outputs
