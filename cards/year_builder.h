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
#pragma once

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

struct HourLine {
  CardValues values;
  std::optional<std::size_t> report;  // the report taken, in the primary reports
  std::optional<std::size_t> backup;  // the backup report a value was substituted from
  bool written = false;               // on the card file; else left out
  bool carried = false;               // written only for hourprep's calendar
  std::string note;                   // why a line is left out or carried; rejected values
};

struct CardYear {
  std::vector<HourLine> lines;  // one per line of the year, LocalYear::lines()
  std::size_t written = 0;
  std::size_t carried = 0;
};

// `backup` may be null.
CardYear BuildYear(const LocalYear& year, const ReportIndex& primary, const ReportIndex* backup,
                   const BuildOptions& options);

// Which of the year's lines hourprep's calendar needs, given which lines
// have values for every field (`complete`, one per line of the year).
std::vector<bool> RequiredLines(const LocalYear& year, const std::vector<bool>& complete);

}  // namespace cards
