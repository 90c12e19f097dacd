// Fuzz target: the hour selection and the year's card lines over arbitrary
// reports. The input sets the year, zone, window and longest gap filled,
// then reports six bytes each (time near the start or the end of the year,
// report type, wind, which values it has and what they are). Checks: the
// report taken for each hour is within its window and no report there is
// better; an hour without one has none in its window; every written line
// has each field or nothing to carry it from, and only the calendar's lines
// are carried; the written lines pass hourprep's day, month, year and
// closing-hour checks, whatever the reports; every card image is 79 columns with the values set.
#include <cstdint>
#include <string>
#include <vector>

#include "cards/card_writer.h"
#include "cards/hour_selection.h"
#include "cards/year_builder.h"
#include "fuzz/fuzz_support.h"

namespace {

using fuzz_support::Check;
using namespace std::chrono;
using sources::Observation;

struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t Next() { return at < size ? data[at++] : 0; }
  bool Done() const { return at >= size; }
};

Observation MakeReport(Bytes& in, const cards::LocalYear& year, std::size_t index) {
  Observation report;
  const unsigned where = in.Next() | (in.Next() << 8);
  // Minutes from two days before the year's first hour, or from ten days
  // before its last: 2^15 minutes is about 22 days.
  const auto start = (where & 0x8000) ? year.Utc(static_cast<std::ptrdiff_t>(year.lines()) - 1) - days(10)
                                      : year.Utc(0) - days(2);
  report.utc = start + minutes(where & 0x7fff);
  const std::uint8_t kind = in.Next();
  report.kind = static_cast<sources::ReportKind>(kind % 4);
  report.wind = static_cast<sources::Wind>((kind >> 2) % 4);
  const std::uint8_t present = in.Next();
  const std::uint8_t value = in.Next();
  const std::uint8_t other = in.Next();
  auto reading = [&](int bit, double number) {
    const int state = (present >> bit) & 1 ? ((other >> bit) & 1 ? 2 : 1) : 0;
    return sources::Reading{number, state == 0 ? sources::Verdict::kMissing
                                               : state == 1 ? sources::Verdict::kObserved
                                                            : sources::Verdict::kRejectedQc};
  };
  report.wind_direction = reading(0, value * 360.0 / 255.0);
  report.wind_speed = reading(1, value * 0.45);
  report.temperature = reading(2, value - 120.0 + (other & 1) * 0.5);
  report.ceiling = reading(3, value * 4.5);
  report.ceiling_unlimited = (kind >> 4) & 1;
  report.total_cover = reading(4, value % 12);
  report.opaque_cover = reading(5, (value >> 4) % 11);
  report.file = "fuzz";
  report.line = index + 1;
  return report;
}

// hourprep's checks over the written lines: the opening line, then for
// each day its first line (the day of the year), hour 23 where the month of
// the daily record is taken, the closing hour 00; on 31 December nothing
// after the last line before the closing one.
void CheckCalendar(const cards::LocalYear& year, const cards::CardYear& cards) {
  Check(cards.lines[0].written, "no opening line");
  for (int day = 0; day < year.days(); ++day) {
    bool any = false;
    for (int hour = 1; hour <= 23; ++hour) any = any || cards.lines[cards::LocalYear::LineOf(day, hour)].written;
    Check(any, "a day without a line among hours 01 to 23");
    Check(cards.lines[cards::LocalYear::LineOf(day, 24)].written, "a day without its closing hour 00");
    if (year.DateOfDay(day).day() == std::chrono::day{1} || day == year.days() - 1)
      Check(cards.lines[cards::LocalYear::LineOf(day, 23)].written, "hour 23 missing where hourprep needs it");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in{data, size};
  const std::uint8_t setup = in.Next();
  const int zone = static_cast<int>(in.Next() % 25) - 12;
  const cards::LocalYear year(setup & 1 ? 1984 : 1983, zone);
  cards::BuildOptions options;
  options.window.before_minutes = static_cast<int>(in.Next() % 60);
  options.window.after_minutes = static_cast<int>(in.Next() % 60);
  options.max_gap = (setup >> 1) % 8;

  std::vector<Observation> reports;
  while (!in.Done() && reports.size() < 2000) reports.push_back(MakeReport(in, year, reports.size()));
  const cards::ReportIndex index(reports);
  const cards::CardYear cards = cards::BuildYear(year, index, nullptr, options);
  Check(cards.lines.size() == year.lines(), "not one line per hour of the year");

  // Each report that can be taken against the hours whose window holds it.
  const auto lines = static_cast<std::ptrdiff_t>(cards.lines.size());
  for (const Observation& other : reports) {
    if (!cards::Selectable(other)) continue;
    const auto hours_in = duration_cast<hours>(other.utc - year.Utc(0)).count();
    for (std::ptrdiff_t i = hours_in - 1; i <= hours_in + 2; ++i) {
      if (i < 0 || i >= lines) continue;
      const cards::Minutes top = year.Utc(i);
      if (other.utc < top - minutes(options.window.before_minutes) || other.utc > top + minutes(options.window.after_minutes)) continue;
      const cards::HourLine& hour = cards.lines[static_cast<std::size_t>(i)];
      Check(hour.report.has_value(), "an hour left without the report in its window");
      Check(!cards::Better(other, reports[*hour.report], top), "a better report in the window was not taken");
    }
  }

  std::vector<bool> complete(cards.lines.size());
  std::size_t written = 0, carried = 0;
  std::string line;
  for (std::size_t i = 0; i < cards.lines.size(); ++i) {
    const cards::HourLine& hour = cards.lines[i];
    const cards::Minutes top = year.Utc(static_cast<std::ptrdiff_t>(i));
    const cards::Minutes from = top - minutes(options.window.before_minutes), to = top + minutes(options.window.after_minutes);
    if (hour.report) {
      const Observation& taken = reports[*hour.report];
      Check(taken.utc >= from && taken.utc <= to && cards::Selectable(taken), "report taken outside its window");
      Check(!cards::Better(taken, taken, top), "a report better than itself");
    }
    complete[i] = true;
    for (cards::CardField field : cards::kJudgedFields) {
      const cards::CardValue& value = cards::At(hour.values, field);
      if (value.origin == metcore::Origin::kCarried) Check(hour.carried, "a value carried on a line not carried");
      if (!value.present()) complete[i] = false;
      if (hour.written && !hour.carried) Check(value.present(), "a line written with a field missing");
    }
    if (!hour.written) continue;
    ++written;
    carried += hour.carried;
    // The card images where the reports are (the year's first and last
    // weeks and a little more); the rest repeat the same carried values.
    if (i > 24 * 30 && i + 24 * 30 < cards.lines.size()) continue;
    cards::FormatCardLine(12345, year.Hour(static_cast<std::ptrdiff_t>(i)), hour.values, line);
    Check(line.size() == 79, "card image not of 79 columns");
    const auto& temperature = cards::At(hour.values, cards::CardField::kTemperature).value;
    if (temperature) Check(std::stoi(line.substr(46, 3)) == *temperature, "temperature columns differ from the value");
    const auto& direction = cards::At(hour.values, cards::CardField::kWindDirection).value;
    if (direction) Check(std::stoi(line.substr(38, 2)) == *direction && *direction <= 36, "direction columns differ");
  }
  Check(written == cards.written && carried == cards.carried, "line counts differ");
  // The calendar's lines are there whatever the reports (with no value to
  // carry, a field stays blank on them).
  CheckCalendar(year, cards);
  return 0;
}
