// Reading the ledgers back row by row: the header names the columns, each
// row is split in place and its date, hour and origins checked.
#include "outputs/ledger_rows.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "metcore/csv.h"
#include "metcore/text_lines.h"

namespace outputs {

namespace {

using metcore::Origin;

// The index of each judged field's origin column in an hour ledger.
constexpr std::array<std::string_view, kHourFieldCount> kHourOriginColumns{
    "temperature_origin", "wind_speed_origin", "wind_direction_origin", "total_cover_origin", "ceiling_origin"};
// CountRows casts an index of this array to metcore::Field, so the columns must stand in the
// enum's order. The assertion pins the first and the last of them.
static_assert(static_cast<std::size_t>(metcore::Field::kTemperature) == 0 &&
              static_cast<std::size_t>(metcore::Field::kCeiling) == 4);

// A field as written, unquoted only when it holds a quote.
std::string_view Field(std::string_view field, std::string& unquoted) {
  // The result views either the ledger's text or `unquoted`. In the second case the next quoted
  // field read with the same buffer overwrites it, so use or copy the value before then.
  if (field.find('"') == std::string_view::npos) return field;
  unquoted = metcore::CsvValue(field);
  return unquoted;
}

// When a name occurs twice in the header, the first column wins.
std::optional<std::size_t> Column(const std::vector<std::string>& header, std::string_view name) {
  const auto at = std::find(header.begin(), header.end(), name);
  if (at == header.end()) return std::nullopt;
  return static_cast<std::size_t>(at - header.begin());
}

// -1 marks text that is empty or not wholly a number. A minus sign is parsed, so callers must
// refuse every negative result: "07" gives 7, "7x" gives -1.
int Digits(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

// YYYY-MM-DD of a real calendar date.
std::optional<std::chrono::year_month_day> ParseDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const int y = Digits(text.substr(0, 4)), m = Digits(text.substr(5, 2)), d = Digits(text.substr(8, 2));
  if (y < 0 || m < 0 || d < 0) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
                                         std::chrono::day(static_cast<unsigned>(d))};
  // The pieces may be numbers and still name no day, as in 2023-02-30.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::optional<double> Metres(std::string_view text) {
  double value = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// 0 for an origin that counts towards completeness and 1 for one that does not, so the higher rank
// is the worse.
int Rank(Origin origin) { return metcore::CountsTowardsCompleteness(origin) ? 0 : 1; }

}  // namespace

bool LedgerHour::Unreported() const {
  return std::none_of(origins.begin(), origins.end(), [](Origin o) { return o == Origin::kObserved; });
}

bool LedgerHour::AnyOf(Origin origin) const {
  return std::find(origins.begin(), origins.end(), origin) != origins.end();
}

// The day counts by its worse half: when the morning counts towards completeness and the afternoon
// does not, the afternoon's origin is returned. On equal rank it is the morning's.
Origin LedgerDay::Counted() const { return Rank(afternoon) > Rank(morning) ? afternoon : morning; }

// Reads both kinds of ledger: a header with an hour column fills rows.hours, one without it fills
// rows.days. An error stops the reading, but rows added before it stay in `rows`, so the
// diagnostics tell whether the result is complete.
void ReadLedgerRows(std::string_view text, const std::string& name, int year, LedgerRows& rows,
                    metcore::Diagnostics& diagnostics) {
  using namespace std::chrono;
  const sys_days first_day{std::chrono::year(year) / January / 1};
  const sys_days last_day{std::chrono::year(year) / December / 31};
  std::vector<std::string> header;
  std::vector<std::string_view> fields;  // views into `text`
  std::string unquoted;
  std::optional<std::size_t> date_column, hour_column, line_column, note_column, temperature_column, morning, afternoon,
      morning_origin, afternoon_origin;
  std::array<std::size_t, kHourFieldCount> origin_columns{};
  std::size_t line_number = 0, outside = 0, in_year = 0;
  metcore::LineCursor cursor(text);
  std::string_view line;
  while (cursor.Next(line, line_number)) {
    if (line.empty()) continue;
    if (line_number == 1) {
      metcore::SplitCsvLine(line, header);
      date_column = Column(header, "date");
      hour_column = Column(header, "hour");
      bool origins_found = true;
      if (hour_column) {
        line_column = Column(header, "card_line");
        note_column = Column(header, "note");
        temperature_column = Column(header, "temperature");
        for (std::size_t f = 0; f < kHourFieldCount; ++f) {
          const std::optional<std::size_t> column = Column(header, kHourOriginColumns[f]);
          // Every one of the five columns is required. The 0 stored for a missing one is never
          // used, because the check after this block then returns.
          origins_found = origins_found && column.has_value();
          origin_columns[f] = column.value_or(0);
        }
      } else {
        morning = Column(header, "morning");
        afternoon = Column(header, "afternoon");
        morning_origin = Column(header, "morning_origin");
        afternoon_origin = Column(header, "afternoon_origin");
        origins_found = morning_origin && afternoon_origin;
      }
      if (!date_column || !origins_found) {
        diagnostics.Error({name, 1, 0},
                          "not a ledger: the header row needs a date column and origin columns such as "
                          "temperature_origin; give the ledger that metprep cards, check or mixing wrote");
        return;
      }
      continue;
    }
    metcore::SplitCsvViews(line, fields);
    // Equal counts are what make the column indices found in the header valid for this row, so
    // this check must come before any field is looked up.
    if (fields.size() != header.size()) {
      diagnostics.Error({name, line_number, 0}, fmt::format("{} fields where the header has {}; the ledger is damaged",
                                                            fields.size(), header.size()));
      return;
    }
    const std::string_view date_text = Field(fields[*date_column], unquoted);
    const std::optional<year_month_day> date = ParseDate(date_text);
    if (!date) {
      diagnostics.Error({name, line_number, 0},
                        fmt::format("the date \"{}\" is not YYYY-MM-DD; the ledger is damaged", date_text));
      return;
    }
    // Reports an unknown name itself, so callers only have to stop. It shares `unquoted` with the
    // other fields, which ends the life of any view still held into that buffer.
    auto origin_of = [&](std::size_t column) -> std::optional<Origin> {
      const std::string_view written = Field(fields[column], unquoted);
      const std::optional<Origin> origin = metcore::OriginFromName(written);
      if (!origin) {
        diagnostics.Error({name, line_number, 0},
                          fmt::format("\"{}\" is not an origin; one of observed, interpolated, substituted, carried, "
                                      "rejected-qc, blank, range, absent, computed, no-crossing, no-sounding",
                                      written));
      }
      return origin;
    };
    const sys_days day{*date};
    if (hour_column) {
      const std::string_view hour_text = Field(fields[*hour_column], unquoted);
      const int hour = Digits(hour_text);
      // Two characters are required: "07" is accepted and "7" is not.
      if (hour < 0 || hour > 23 || hour_text.size() != 2) {
        diagnostics.Error({name, line_number, 0},
                          fmt::format("the hour \"{}\" is not 00 to 23; the ledger is damaged", hour_text));
        return;
      }
      LedgerHour row;
      // These keep the date as written; the day of the met file that holds the hour goes into
      // met_month and met_day.
      row.year = static_cast<int>(date->year());
      row.month = static_cast<int>(static_cast<unsigned>(date->month()));
      row.day = static_cast<int>(static_cast<unsigned>(date->day()));
      row.hour = hour;
      // An hour 00 line closes the day before, but for the one that opens the year.
      const sys_days holder = hour == 0 && day != first_day ? day - days(1) : day;
      if (holder >= first_day && holder <= last_day) {
        const year_month_day held{holder};
        row.met_month = static_cast<int>(static_cast<unsigned>(held.month()));
        row.met_day = static_cast<int>((holder - first_day).count()) + 1;
        ++in_year;
      } else {
        // The row is still kept below, without a met day. CountRows and TemperaturesAgree pass
        // over rows whose met_month or met_day is 0.
        ++outside;
      }
      row.has_line = line_column && !fields[*line_column].empty();
      if (note_column) row.note = Field(fields[*note_column], unquoted);
      if (temperature_column) {
        const std::string_view value = Field(fields[*temperature_column], unquoted);
        // The sign is taken off first because Digits uses -1 for failure, which would hide a true
        // -1. "-5" gives -5, while a lone "-" leaves the temperature unset.
        const bool below = !value.empty() && value.front() == '-';
        const int degrees = Digits(value.substr(below ? 1 : 0));
        if (degrees >= 0 && value.size() > (below ? 1u : 0u)) row.temperature_f = below ? -degrees : degrees;
      }
      for (std::size_t f = 0; f < kHourFieldCount; ++f) {
        const std::optional<Origin> origin = origin_of(origin_columns[f]);
        if (!origin) return;
        row.origins[f] = *origin;
      }
      rows.hours.push_back(std::move(row));
    } else {
      if (day < first_day || day > last_day) continue;  // the days before and after the year
      ++in_year;
      LedgerDay row;
      row.year = year;
      row.month = static_cast<int>(static_cast<unsigned>(date->month()));
      row.day = static_cast<int>(static_cast<unsigned>(date->day()));
      // Both origins are read before either is tested, so a row with two unknown names gets two
      // errors.
      const std::optional<Origin> one = origin_of(*morning_origin), two = origin_of(*afternoon_origin);
      if (!one || !two) return;
      row.morning = *one;
      row.afternoon = *two;
      // An empty or unreadable height leaves the value unset and is no error.
      if (morning) row.morning_m = Metres(Field(fields[*morning], unquoted));
      if (afternoon) row.afternoon_m = Metres(Field(fields[*afternoon], unquoted));
      rows.days.push_back(row);
    }
  }
  // A ledger with no row in the year warns even when `outside` is 0, which happens for a day
  // ledger, whose rows outside the year are skipped uncounted, and for a header without rows.
  if (outside > 0 || in_year == 0) {
    diagnostics.Warning({name, 0, 0}, fmt::format("{} rows dated outside {}, the met file's year; is this the ledger "
                                                  "of the same station-year?",
                                                  in_year == 0 ? "all" : std::to_string(outside), year));
  }
}

// Compares the ledger's temperatures with the met file's hours and returns how many were compared
// and how many agree. Rows without a card line, a temperature or a met day are left out of both
// numbers.
Agreement TemperaturesAgree(const LedgerRows& rows, const metfile::MetFile& met) {
  // The met file's day of each day of the year.
  std::vector<const metfile::DailyRecord*> by_day(367, nullptr);
  for (const metfile::DailyRecord& day : met.days) {
    // The bounds keep the index inside the 367 entries, where entry 0 stays unused. If two records
    // share a day number, the later one is used.
    const long number = std::lround(day.JDAY);
    if (number >= 1 && number <= 366) by_day[static_cast<std::size_t>(number)] = &day;
  }
  Agreement agreement;
  for (const LedgerHour& row : rows.hours) {
    if (!row.has_line || !row.temperature_f || row.met_day == 0) continue;
    // Hour 00 is the day's hour 24; the line that opens the year is no hour of the met file.
    if (row.hour == 0 && row.met_day == 1 && row.month == 1 && row.day == 1) continue;
    const metfile::DailyRecord* day = by_day[static_cast<std::size_t>(row.met_day)];
    // The met file's hours run from 1 to 24 at indices 0 to 23: hour 1 is index 0, and hour 00 is
    // the 24th, index 23.
    const std::size_t index = row.hour == 0 ? 23 : static_cast<std::size_t>(row.hour - 1);
    // A day the met file does not have, or an hour it marks as skipped, gives nothing to compare.
    if (day == nullptr || day->KST[index] == 0) continue;
    // Fahrenheit to kelvin: 50 gives 18 * 5 / 9 + 273.15 = 283.15.
    const double kelvin = (*row.temperature_f - 32) * 5.0 / 9.0 + 273.15;
    ++agreement.compared;
    // The comparison adds 1 or 0. Against 283.15, a met value of 283.0 agrees and one of 282.4,
    // which is 0.75 away, does not.
    agreement.agreeing += std::fabs(kelvin - day->TEMP[index]) <= 0.6;
  }
  return agreement;
}

// Adds every judged field of each hour, and one mixing height per day, to the count of its
// quarter. Quarters run from 0 to 3: March gives (3 - 1) / 3 = 0 and April gives 1.
void CountRows(const LedgerRows& rows, metcore::Completeness& completeness) {
  for (const LedgerHour& row : rows.hours) {
    // The line that opens the year counts in January (it is held by 1 January), as cards counts it.
    const int month = row.met_month;
    if (month == 0) continue;
    for (std::size_t f = 0; f < kHourFieldCount; ++f)
      completeness.Count(static_cast<metcore::Field>(f), (month - 1) / 3, row.origins[f]);
  }
  // The row's own month serves here, since ReadLedgerRows keeps only days inside the year.
  // Counted() gives one origin for morning and afternoon together.
  for (const LedgerDay& row : rows.days)
    completeness.Count(metcore::Field::kMixingHeight, (row.month - 1) / 3, row.Counted());
}

}  // namespace outputs
