// The report's sections that rest on the ledgers and the inputs: where the
// data came from, capture by month, the gaps, the year as daily series, the
// frequencies as numbers, and the roses by season and by day and night.
// Each returns a whole <section> with its stable id.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "metfile/met_reader.h"
#include "outputs/ledger_rows.h"
#include "outputs/star.h"

namespace outputs {

struct InputFacts {
  std::string role;  // "met file", "hour ledger", "mixing-height ledger"
  std::string name;
  std::optional<std::size_t> bytes;
  std::string sha256;  // empty when it could not be made
};

// Where the station is and what the page was made from.
struct Provenance {
  std::string station_name;  // empty: not known
  std::optional<double> latitude;   // degrees north
  std::optional<double> longitude;  // degrees, west positive, as the mixing-height file has it
  std::optional<int> zone;          // hours behind universal time
  std::vector<InputFacts> inputs;
  std::string command_line;
  std::string version;
  std::string made_utc;  // "2027-01-02 03:04:05 UTC"
};

// The share of each month's hours (days) of every origin class, per field:
// [field][month - 1][class], classes observed (computed for mixing
// heights), interpolated, substituted, carried, absent (every other origin).
inline constexpr std::size_t kCaptureClasses = 5;
using CaptureCounts = std::array<std::array<std::array<std::size_t, kCaptureClasses>, 12>, metcore::kFieldCount>;
CaptureCounts CountCapture(const LedgerRows& rows);

// A span of consecutive hour lines without an observed report, with what
// was done to its hours.
struct Gap {
  std::size_t first = 0, last = 0;  // indices into LedgerRows::hours
  std::size_t hours = 0;
  std::size_t interpolated = 0, substituted = 0, carried = 0, left_out = 0;
  std::vector<std::string> carried_from;  // the days named by the notes, in order
};
// Longest first; spans of the same length in the order of the year.
std::vector<Gap> FindGaps(const LedgerRows& rows);

// Whether hour `hour_index` (0 for hour 1) of the met file's day `day_index`
// has the sun above the horizon, for the station's position; nothing where
// the sun neither rises nor sets that day.
std::optional<bool> Daylight(const metfile::MetFile& met, std::size_t day_index, std::size_t hour_index,
                             double latitude, double longitude, int zone);

std::string ProvenanceSection(const metfile::MetFile& met, const Provenance& provenance, bool hour_ledger,
                              bool mixing_ledger);
std::string CaptureSection(const LedgerRows* rows, bool mixing_ledger, double min_complete,
                           const std::string& quarter_table);
std::string GapsSection(const LedgerRows* rows, const metfile::MetFile& met);
std::string SeriesSection(const metfile::MetFile& met, const LedgerRows* rows, bool mixing_ledger);
std::string FrequenciesSection(const metfile::MetFile& met, const JointCounts& counts);
std::string RosesSection(const metfile::MetFile& met, const JointCounts& counts, const Provenance& provenance);

// "May: 62 % of hours carried; Jun: 4 % of hours carried", the months whose
// hour lines were carried, or empty.
std::string CarriedMonths(const LedgerRows* rows);

}  // namespace outputs
