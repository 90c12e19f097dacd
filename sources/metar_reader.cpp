// METAR lines: the stamp, then the report taken apart by ParseMetar.
#include "sources/metar_reader.h"

#include <chrono>
#include <optional>

#include "sources/conversions.h"
#include "sources/metar_report.h"
#include "sources/reader_lines.h"
#include "sources/text_fields.h"

namespace sources {

namespace {

// A date stamp before a report (YYYYMMDDHHMM, or YYYY-MM-DD HH:MM[:SS][Z]
// with - or /), as it stands in the file.
struct Stamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  std::string_view text;
  std::size_t line = 0;  // the line it stands on
};

// A leading date stamp and the text after it; nothing when the line does not
// start with one. The stamp is taken as written: whether it is a date is
// asked of StampTime.
std::optional<Stamp> TakeStamp(std::string_view& line) {
  std::string_view text = Trim(line);
  auto number = [&](std::size_t at, std::size_t n) { return static_cast<int>(*ParseDigits(text.substr(at, n))); };
  Stamp stamp;
  std::size_t length = 0;
  if (text.size() >= 12 && AllDigits(text.substr(0, 12)) && (text.size() == 12 || text[12] == ' ')) {
    stamp = {number(0, 4), number(4, 2), number(6, 2), number(8, 2), number(10, 2), {}, 0};
    length = 12;
  } else if (text.size() >= 16 && (text[4] == '/' || text[4] == '-') && text[7] == text[4] &&
             (text[10] == ' ' || text[10] == 'T') && text[13] == ':') {
    for (std::size_t at : {0, 5, 8, 11, 14}) {
      if (!AllDigits(text.substr(at, at == 0 ? 4 : 2))) return std::nullopt;
    }
    stamp = {number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), {}, 0};
    length = 16;
    if (text.size() >= 19 && text[16] == ':' && AllDigits(text.substr(17, 2))) length = 19;
    if (length < text.size() && text[length] == 'Z') ++length;
    if (length < text.size() && text[length] != ' ') return std::nullopt;
  } else {
    return std::nullopt;
  }
  stamp.text = text.substr(0, length);
  line = text.substr(length);
  return stamp;
}

// The time the stamp names, or nothing when it names none (20220229, a
// month 13, an hour 24).
std::optional<std::chrono::sys_time<std::chrono::minutes>> StampTime(const Stamp& stamp) {
  if (stamp.hour > 23 || stamp.minute > 59) return std::nullopt;
  return UtcTime(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute);
}

// The UTC time of a report under its stamp: the report's day-time group on
// the stamp's day, or on the day before when the report came up to an hour
// before a stamp just after midnight (a report of 23:56 on the 31st filed
// under 00:00 of the 1st). Nothing, with `why`, when the stamp is not a date
// or is of another day.
std::optional<std::chrono::sys_time<std::chrono::minutes>> UnderStamp(const Stamp& stamp, const MetarReport& r,
                                                                      std::string& why) {
  using namespace std::chrono;
  const std::optional<sys_time<minutes>> stamped = StampTime(stamp);
  const std::string where = stamp.line > 0 ? " (line " + std::to_string(stamp.line) + ")" : std::string();
  if (!stamped) {
    why = "the date stamp " + std::string(stamp.text) + where + " is not a date and time";
    return std::nullopt;
  }
  const sys_days day = floor<days>(*stamped);
  for (sys_days candidate : {day, day - days{1}}) {
    const year_month_day ymd{candidate};
    if (static_cast<int>(static_cast<unsigned>(ymd.day())) != r.day) continue;
    const sys_time<minutes> t = candidate + hours{r.hour} + minutes{r.minute};
    if (candidate == day || *stamped - t <= hours{1}) return t;
  }
  why = "the date stamp " + std::string(stamp.text) + where + " is of day " + std::to_string(stamp.day) +
        ", the report's time group of day " + std::to_string(r.day);
  return std::nullopt;
}

}  // namespace

bool IdentifyMetar(std::string_view text) {
  LineCursor lines(text);
  std::string_view line;
  std::size_t number = 0;
  int looked = 0;
  while (lines.Next(line, number) && looked < 3) {
    if (IsBlank(line) || Trim(line).front() == '#') continue;
    ++looked;
    std::string_view rest = line;
    TakeStamp(rest);
    if (IsBlank(rest)) continue;  // a stamp on a line of its own
    MetarReport report;
    std::string why;
    return ParseMetar(rest, report, why);
  }
  return false;
}

void ReadMetar(std::string_view text, const std::string& name, const ReadOptions& options,
               metcore::Diagnostics& diagnostics, SourceRead& read) {
  LineCursor lines(text);
  std::string_view line;
  std::size_t number = 0;
  std::optional<Stamp> pending;  // a stamp on a line of its own
  MetarReport report;
  std::string why;
  bool inferred = false;
  // Lines without a date stamp: the month of the first is given; a day that
  // falls back by more than half a month starts the next month, as in a file
  // of reports in the order they were sent.
  int undated_year = options.year.value_or(0);
  int undated_month = options.month.value_or(0);
  int last_day = 0;
  while (lines.Next(line, number)) {
    if (IsBlank(line) || Trim(line).front() == '#') continue;
    std::string_view rest = line;
    std::optional<Stamp> stamp = TakeStamp(rest);
    if (stamp && IsBlank(rest)) {
      pending = stamp;
      pending->line = number;
      continue;
    }
    if (!stamp) stamp = pending;
    pending.reset();
    ++read.lines;
    if (!ParseMetar(rest, report, why)) {
      SkipMalformed("METAR line", why, name, number, diagnostics, read);
      continue;
    }
    if (report.nil) continue;  // NIL: the station sent no report
    std::optional<std::chrono::sys_time<std::chrono::minutes>> utc;
    if (stamp) {
      utc = UnderStamp(*stamp, report, why);
      if (!utc) {
        SkipMalformed("METAR line", why, name, number, diagnostics, read);
        continue;
      }
    } else if (options.year && options.month) {
      if (last_day > 0 && report.day + 15 < last_day) {
        if (++undated_month > 12) {
          undated_month = 1;
          ++undated_year;
        }
      }
      last_day = report.day;
      utc = UtcTime(undated_year, undated_month, report.day, report.hour, report.minute);
    } else {
      FailRead("METAR lines without a date stamp need the year and month of the reports",
               "; give the month of the first line (metprep cards --first-month YYYY-MM), or use a file whose lines "
               "start with the date",
               {name, number, 0}, diagnostics, read);
      // The file cannot be read as a whole: nothing of it is kept.
      read.observations.clear();
      read.rejected_qc = 0;
      return;
    }
    if (!utc) {
      SkipMalformed("METAR line", "day " + std::to_string(report.day) + " is not in the month", name, number,
                    diagnostics, read);
      continue;
    }
    Observation o;
    o.utc = *utc;
    o.call = std::string(report.station);
    o.id_kind = StationIdKind::kCall;
    if (report.speci) {
      o.report_type = "SPECI";
      o.kind = ReportKind::kSpecial;
    } else if (report.metar) {
      o.report_type = "METAR";
      o.kind = ReportKind::kRoutine;
    } else {
      o.kind_inferred = true;
      inferred = true;
    }
    std::size_t rejected = 0;
    ApplyMetarWind(report, o, rejected);
    if (report.tenths_celsius) SetReading(o.temperature, FahrenheitFromTenthsCelsius(*report.tenths_celsius), false, rejected);
    ApplyMetarSky(report, o, rejected);
    KeepObservation(std::move(o), rejected, name, number, read);
  }
  if (inferred) InferReportKinds(read.observations);
}

}  // namespace sources
