// The one ledger schema of every subcommand that writes one: CSV with a
// header row, one row per hour line (or per day for mixing heights), per
// field its value and its origin. Also the CSV quoting that metprep's own
// tables share.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace metcore {

// The hour ledger's columns, shared by `cards` and `check`:
//   date        local standard date of the card line, YYYY-MM-DD
//   hour        the card line's hour, 00 to 23 (00 of 1 January opens the
//               year; the 00 line of a day closes the day before)
//   ...         the subcommand's own columns (which report, which line)
//   then for each field of kHourFields, in this order, two columns: NAME
//   (the value in card units, empty when there is none) and NAME_origin.
// The mixing-height ledger has one row per day: date, the subcommand's own
// columns, then morning, morning_origin, afternoon, afternoon_origin.
inline constexpr std::array<std::string_view, 6> kHourFields{
    "ceiling", "wind_direction", "wind_speed", "temperature", "total_cover", "opaque_cover"};

// The header columns of the hour fields, each with a comma before it:
// ",ceiling,ceiling_origin,...,opaque_cover,opaque_cover_origin".
void AppendHourFieldColumns(std::string& out);

// Where a value in an output came from.
enum class Origin {
  kObserved,      // taken from a report as it stands
  kInterpolated,  // filled across a short gap from its neighbours
  kSubstituted,   // taken from a backup station's report of the same hour
  kCarried,       // carried from the nearest value, flagged (does not count)
  kRejectedQc,    // reported, but its quality code marks it suspect or erroneous
  kBlank,         // no value in the input
  kRange,         // a value outside the field's allowed range
  kAbsent,        // no line, report or sounding at all
  kComputed,      // a mixing height computed from a sounding
  kNoCrossing,    // a sounding that never reaches the surface's potential temperature
  kNoSounding,    // no usable sounding for the day
};

// The name written in ledgers: "observed", "interpolated", "substituted",
// "carried", "rejected-qc", "blank", "range", "absent", "computed",
// "no-crossing", "no-sounding".
std::string_view OriginName(Origin origin);
std::optional<Origin> OriginFromName(std::string_view name);

// Whether a value of this origin counts towards the completeness rule:
// observed, interpolated, substituted and computed ones do.
bool CountsTowardsCompleteness(Origin origin);

// A CSV field: as it is when it holds no comma, quote, CR or LF; else
// quoted, with quotes doubled.
std::string CsvField(std::string_view text);

// A ledger's row written in place at the end of `out`, the text of the
// whole ledger: no temporary strings, numbers by std::to_chars.
//   CsvField as above.
void AppendCsvField(std::string& out, std::string_view text);
//   A whole number; with `width`, zero-filled to that many digits (07).
void AppendNumber(std::string& out, long long value, int width = 0);
//   YYYY-MM-DD.
void AppendDate(std::string& out, const std::chrono::year_month_day& date);
//   A UTC time to the minute, YYYY-MM-DDTHH:MMZ; with `cache`, the date
//   part of the day last written is copied from it, not worked out again.
struct DayText {
  std::chrono::sys_days day{};
  std::string text;  // empty: none yet
};
void AppendUtcMinute(std::string& out, std::chrono::sys_time<std::chrono::minutes> time, DayText* cache = nullptr);
//   A real with `decimals` decimals, as printf's %.Nf writes it.
void AppendFixed(std::string& out, double value, int decimals);

}  // namespace metcore
