// One surface weather report as every source reader yields it: the station,
// the UTC time, the report type and the values that card images carry, each
// already in card units (not yet rounded) with its quality verdict, and the
// file and line it came from. Readers know nothing about cards or years.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace sources {

// What became of one value of a report.
enum class Verdict {
  kMissing,     // not reported (a sentinel, an empty field)
  kObserved,    // reported and not marked bad
  kRejectedQc,  // reported, but its quality code marks it suspect or erroneous,
                // or it is implausible (a wind of 100 knots or more, a
                // negative speed or ceiling, a direction outside 1-360)
};

struct Reading {
  double value = 0.0;
  Verdict verdict = Verdict::kMissing;
  bool observed() const { return verdict == Verdict::kObserved; }
};

// How the hour selection ranks a report: routine before synoptic before
// special. The merged hourly types (SY-SA, SY-AU, SY-MT, SA-AU, S-S-A) are
// routine. kOther is a report type that carries no hourly surface values
// (daily summaries and the like); selection ignores it.
enum class ReportKind { kRoutine, kSynoptic, kSpecial, kOther };

enum class Wind {
  kMissing,    // no direction reported (wind_speed may still be reported)
  kCalm,       // calm: direction 00, speed 0 (wind_speed observed, 0)
  kVariable,   // variable direction (no usable direction)
  kDirection,  // a direction was reported: `wind_direction` holds it with its
               // verdict (observed, or rejected by its quality code)
};
// A variable wind that also reports a direction (ISD wind type V with a real
// direction, GHCNh measurement code V with degrees) keeps the direction: it is
// kDirection.

// Which of the ids below names the station in the report's format: ISD's
// and the global-hourly CSV's USAF and WBAN, GHCNh's station id, or the call
// letters of IEM rows and METAR lines.
enum class StationIdKind : unsigned char { kNone, kIsd, kGhcnh, kCall };

struct Observation {
  // Station identity as the source gives it; empty when not given.
  std::string usaf;  // ISD's USAF id, or GHCNh's station id
  std::string wban;  // five digits, "99999" or empty when none
  std::string call;  // call letters, e.g. "KORD"
  StationIdKind id_kind = StationIdKind::kNone;
  // Coordinates of exactly 0.0, 0.0 are placeholders (portable stations
  // carry them) and are not given.
  std::optional<double> latitude;   // degrees, north positive
  std::optional<double> longitude;  // degrees, EAST positive, as the archives give it
  std::optional<double> elevation;  // metres

  std::chrono::sys_time<std::chrono::minutes> utc{};
  std::string report_type;  // as written in the source ("FM-15", "SAO", ...)
  ReportKind kind = ReportKind::kOther;
  // True where the source names no report type (IEM rows, METAR lines
  // without the METAR or SPECI keyword, an ISD type 99999 or an empty one):
  // then a report whose text starts with SPECI is kSpecial, and otherwise the
  // reader looks at the minutes of the file's reports: those at the station's
  // usual minute (the most frequent one, and any minute more than half as
  // frequent) are kRoutine, the others kSpecial. report_type is then "METAR"
  // or "SPECI" as so decided.
  bool kind_inferred = false;

  Wind wind = Wind::kMissing;
  Reading wind_direction;   // degrees from true north, 1 to 360, when kDirection
  Reading wind_speed;       // knots
  Reading temperature;      // degrees Fahrenheit
  // Ceiling: when unlimited (no broken, overcast or obscuring layer; CAVOK
  // with no ceiling), ceiling_unlimited is set and `ceiling` is kObserved with
  // value 0; a check of ceiling.observed() alone therefore is not enough.
  Reading ceiling;          // hundreds of feet above ground, when not unlimited
  bool ceiling_unlimited = false;  // no ceiling (clear, no broken or overcast layer)
  Reading total_cover;      // tenths, 0 to 10
  Reading opaque_cover;     // tenths, 0 to 10, only where the source reports it

  std::string file;      // source file as named on the command line
  std::size_t line = 0;  // 1-based line in that file
};

}  // namespace sources
