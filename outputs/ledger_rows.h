// The ledgers of `cards`, `check` and `mixing` read back row by row for the
// report: each hour line's origins (and each day's mixing heights), placed
// in the month of the met file that holds it, so that capture, gaps and
// shading are drawn from what the ledger says of every hour.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metcore/completeness.h"
#include "metcore/diagnostics.h"
#include "metcore/ledger.h"
#include "metfile/met_reader.h"

namespace outputs {

// The fields the completeness rule judges in an hour ledger, in the order
// of metcore::Field (cloud cover is the total cover).
inline constexpr std::size_t kHourFieldCount = 5;

struct LedgerHour {
  int year = 0, month = 0, day = 0, hour = 0;  // the row's own date and hour
  int met_month = 0;   // 1-12: the month of the met file's day that holds the line (0: outside the year)
  int met_day = 0;     // 1-366: that day of the year (0: outside the year)
  bool has_line = false;  // a card line was written for the row
  std::array<metcore::Origin, kHourFieldCount> origins{};
  std::optional<int> temperature_f;  // the card line's temperature, degrees Fahrenheit
  std::string note;
  // No field of the row was observed: an hour without a report.
  bool Unreported() const;
  bool AnyOf(metcore::Origin origin) const;
};

struct LedgerDay {
  int year = 0, month = 0, day = 0;
  metcore::Origin morning = metcore::Origin::kAbsent, afternoon = metcore::Origin::kAbsent;
  std::optional<double> morning_m, afternoon_m;
  // The day's origin as the rule counts it: the worse of its two heights.
  metcore::Origin Counted() const;
};

struct LedgerRows {
  std::vector<LedgerHour> hours;  // hour ledgers, in their order
  std::vector<LedgerDay> days;    // mixing ledgers: the days of the year only
};

// Reads one ledger of `year` into `rows` (an hour ledger when its header
// has an hour column, else a mixing-height ledger). A row that is not of
// the ledger schema is an error naming its line; rows dated outside the
// year (but for the line that closes it) are a warning.
void ReadLedgerRows(std::string_view text, const std::string& name, int year, LedgerRows& rows,
                    metcore::Diagnostics& diagnostics);

// How many hour lines with a temperature agree with the met file's
// temperature of the same hour (within 0.6 K), of those compared: a ledger
// of another station-year agrees in few.
struct Agreement {
  std::size_t compared = 0, agreeing = 0;
};
Agreement TemperaturesAgree(const LedgerRows& rows, const metfile::MetFile& met);

// The completeness counts of the rows, per field and quarter of the met
// file's months, as cards and mixing count them.
void CountRows(const LedgerRows& rows, metcore::Completeness& completeness);

}  // namespace outputs
