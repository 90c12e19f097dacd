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

struct Stamp {
  int year = 0, month = 0, day = 0;
};

// A leading date stamp and the text after it; nothing when the line does not
// start with one.
std::optional<Stamp> TakeStamp(std::string_view& line) {
  std::string_view text = Trim(line);
  auto number = [&](std::size_t at, std::size_t n) { return ParseDigits(text.substr(at, n)); };
  Stamp stamp;
  std::size_t length = 0;
  if (text.size() >= 12 && AllDigits(text.substr(0, 12)) && (text.size() == 12 || text[12] == ' ')) {
    stamp = {static_cast<int>(*number(0, 4)), static_cast<int>(*number(4, 2)), static_cast<int>(*number(6, 2))};
    length = 12;
  } else if (text.size() >= 16 && (text[4] == '/' || text[4] == '-') && text[7] == text[4] &&
             (text[10] == ' ' || text[10] == 'T') && text[13] == ':') {
    auto y = number(0, 4), m = number(5, 2), d = number(8, 2), h = number(11, 2), mi = number(14, 2);
    if (!y || !m || !d || !h || !mi) return std::nullopt;
    stamp = {static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d)};
    length = 16;
    if (text.size() >= 19 && text[16] == ':' && AllDigits(text.substr(17, 2))) length = 19;
    if (length < text.size() && text[length] == 'Z') ++length;
    if (length < text.size() && text[length] != ' ') return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (stamp.month < 1 || stamp.month > 12) return std::nullopt;
  line = text.substr(length);
  return stamp;
}

// The UTC time of a report of day/hour/minute issued near the stamp: the
// stamp's month, or the one before or after when the day is nearer there (a
// report of the 31st stamped on the 1st).
std::optional<std::chrono::sys_time<std::chrono::minutes>> NearStamp(const Stamp& stamp, const MetarReport& r) {
  using namespace std::chrono;
  year_month anchor{year{stamp.year}, month{static_cast<unsigned>(stamp.month)}};
  int stamp_day = stamp.day >= 1 && stamp.day <= 31 ? stamp.day : 15;
  sys_days reference = sys_days{anchor / day{1}} + days{stamp_day - 1};
  std::optional<sys_time<minutes>> best;
  long best_distance = 0;
  for (int shift = -1; shift <= 1; ++shift) {
    year_month ym = anchor + months{shift};
    auto t = UtcTime(static_cast<int>(ym.year()), static_cast<int>(static_cast<unsigned>(ym.month())), r.day, r.hour,
                     r.minute);
    if (!t) continue;
    long distance = std::labs(static_cast<long>((floor<days>(*t) - reference).count()));
    if (!best || distance < best_distance) {
      best = t;
      best_distance = distance;
    }
  }
  return best;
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
      utc = NearStamp(*stamp, report);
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
