// The card lines of one local year from the reports: one report per hour,
// short gaps filled and flagged, a backup station's reports substituted
// hour for hour, and what still has no value either left out (hours 01 to
// 23) or, where hourprep's calendar cannot do without the line, carried
// from the nearest value and flagged.
//
// The lines hourprep cannot do without: the opening hour 00 of 1 January;
// the hour 00 line that closes each day; hour 23 of a day that would have
// no line among hours 01 to 23 (its first line sets the day of the year,
// and hour 23 is where hourprep takes the month of the daily record), and
// hour 23 of the first day of every month for the same month; every hour
// of 31 December after its last line (hourprep checks the year at hours 01
// to 23, so the next year's closing line must not come early).
//
// A carried value keeps the day's shape: it is the same field at the same
// clock hour of the nearest day that has it (observed, filled or
// substituted), up to a week either way, the earlier day on a tie; only
// without one is it the nearest value in time.
//
// A variable wind (no direction) keeps the hour: its direction is filled
// between the nearest hours with a direction, calm hours passed over and
// not counted, each within the longest gap filled; else from the nearer of
// them; only without either is the hour left out.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cards/card_units.h"
#include "cards/hour_selection.h"
#include "cards/local_time.h"

namespace cards {

struct BuildOptions {
  SelectionWindow window;
  int max_gap = 3;  // hours; 0 fills nothing
};

// Carried values come from at most this many days before or after.
inline constexpr int kCarryDays = 7;

struct HourLine {
  CardValues values;
  // Per field, the line a carried value came from (a line of the year;
  // negative or past the closing line for the hours around it).
  std::array<std::optional<std::ptrdiff_t>, kCardFields> carried_from{};
  std::optional<std::size_t> report;  // the report taken, in the primary reports
  std::optional<std::size_t> backup;  // the backup report a value was substituted from
  bool written = false;               // on the card file; else left out
  bool carried = false;               // written only for hourprep's calendar
  bool variable = false;              // the report's wind is variable (no direction)
  std::string note;                   // why a line is left out or carried; rejected values
};

// A run of lines of the year without a report, and what became of them.
struct UnreportedSpan {
  std::size_t first = 0, last = 0;  // lines of the year, inclusive
  std::size_t carried_same_hour = 0;  // carried, every value from the same hour of a nearby day
  std::size_t carried_nearest = 0;    // carried, some value from the nearest hour in time
  std::size_t filled = 0;             // written from filled or substituted values
  std::size_t left_out = 0;
};

struct CardYear {
  std::vector<HourLine> lines;  // one per line of the year, LocalYear::lines()
  std::size_t written = 0;
  std::size_t carried = 0;
  std::vector<UnreportedSpan> unreported;  // in order of time
};

// `backup` may be null.
CardYear BuildYear(const LocalYear& year, const ReportIndex& primary, const ReportIndex* backup,
                   const BuildOptions& options);

// Which of the year's lines hourprep's calendar needs, given which lines
// have values for every field (`complete`, one per line of the year).
std::vector<bool> RequiredLines(const LocalYear& year, const std::vector<bool>& complete);

}  // namespace cards
