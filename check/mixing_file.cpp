// The mixing-height file as the check reads it: the header's station
// position (and the sunrise it gives on every day), then one line for the
// day before, every day of the year and the day after.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "check/detail.h"
#include "common/card_columns.h"
#include "common/fields.h"
#include "common/io_error.h"
#include "hourprep/solar_geometry.h"
#include "metcore/zone.h"

namespace check::detail {

namespace {

using metcore::ExitCode;
using metcore::Location;
using metcore::Origin;

std::string Columns(std::string_view line, std::size_t first, std::size_t width) {
  std::string text(width, ' ');
  for (std::size_t i = 0; i < width; ++i) {
    const std::size_t at = first - 1 + i;
    if (at < line.size()) text[i] = line[at];
  }
  return text;
}

// The same columns as a view: into the line where it has them all, else
// into `room`, filled out with blanks.
std::string_view ColumnsView(std::string_view line, std::size_t first, std::size_t width,
                             std::array<char, 8>& room) {
  if (first - 1 + width <= line.size()) return line.substr(first - 1, width);
  for (std::size_t i = 0; i < width; ++i) {
    const std::size_t at = first - 1 + i;
    room[i] = at < line.size() ? line[at] : ' ';
  }
  return {room.data(), width};
}

// A field of W columns that is blanks, then at least one digit: its value.
template <std::size_t W>
bool IsDigitsAfterBlanks(std::string_view field, std::int32_t& value) {
  return field[W - 1] >= '0' && field[W - 1] <= '9' && common::ParseBlankLedColumns<W>(field.data(), value);
}

// Offset of the first character that keeps `field` from being a plain
// number (blanks, an optional sign, digits with at most one point, blanks),
// or npos.
std::size_t BadNumber(std::string_view field, bool point_allowed) {
  std::size_t at = 0;
  while (at < field.size() && field[at] == ' ') ++at;
  if (at == field.size()) return 0;
  if (field[at] == '-' || field[at] == '+') ++at;
  bool digits = false;
  bool point = false;
  for (; at < field.size() && field[at] != ' '; ++at) {
    const char c = field[at];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && point_allowed && !point) {
      point = true;
    } else {
      return at;
    }
  }
  if (!digits) return at == 0 ? 0 : at - 1;
  for (; at < field.size(); ++at) {
    if (field[at] != ' ') return at;
  }
  return std::string_view::npos;
}

struct HeaderField {
  std::size_t first;
  std::size_t width;
  const char* name;
  bool point_allowed;
};

// The header: station, year, latitude, longitude and zone, each in its
// columns and range. Returns whether every field could be read.
bool ReadHeader(std::string_view header, const std::string& file, MixingSummary& summary, Reporter& reporter) {
  bool readable = true;
  auto header_error = [&](std::size_t column, std::string what) {
    readable = false;
    reporter.Error("mixing-height header", Location{file, 1, column}, std::move(what));
  };
  constexpr HeaderField kFields[] = {
      {1, 5, "station", false}, {6, 2, "year", false},     {9, 10, "latitude", true},
      {19, 10, "longitude", true}, {29, 2, "zone", true},
  };
  float values[5] = {};
  for (std::size_t i = 0; i < 5; ++i) {
    const HeaderField& field = kFields[i];
    const std::string text = Columns(header, field.first, field.width);
    const std::string range = fmt::format("{}-{}", field.first, field.first + field.width - 1);
    const std::size_t bad = BadNumber(text, field.point_allowed);
    if (bad != std::string_view::npos) {
      const std::size_t comma = text.find(',');
      if (comma != std::string::npos && field.point_allowed) {
        std::string fixed = text;
        fixed[comma] = '.';
        header_error(field.first + comma,
                     fmt::format("the {} (columns {}) '{}' has a decimal comma, which ends hourprep's field there "
                                 "and shifts the rest of the header; write it with a point: '{}'",
                                 field.name, range, text, fixed));
      } else if (common::IsBlank(text)) {
        header_error(field.first, fmt::format("the {} (columns {}) is blank", field.name, range));
      } else {
        header_error(field.first + bad, fmt::format("the {} (columns {}) '{}' is not a number", field.name, range, text));
      }
      continue;
    }
    try {
      values[i] = field.point_allowed ? common::ParseRealField(text, field.first == 29 ? 0 : 1)
                                      : static_cast<float>(common::ParseIntegerField(text));
    } catch (const common::ConversionError&) {
      header_error(field.first, fmt::format("the {} (columns {}) '{}' does not convert", field.name, range, text));
    }
  }
  if (!readable) return false;
  summary.station = static_cast<int>(values[0]);
  summary.year = static_cast<int>(values[1]);
  summary.latitude = values[2];
  summary.longitude = values[3];
  summary.zone = values[4];
  struct Range {
    std::size_t column;
    const char* name;
    float value;
    float low;
    float high;
    const char* what;
  };
  const Range ranges[] = {
      {9, "latitude", summary.latitude, -90.0f, 90.0f, "degrees, north positive"},
      {19, "longitude", summary.longitude, -180.0f, 180.0f, "degrees, west positive"},
      {29, "zone", summary.zone, -9.0f, 12.0f, "hours behind universal time, west positive"},
  };
  for (const Range& range : ranges) {
    if (range.value < range.low || range.value > range.high) {
      header_error(range.column, fmt::format("the {} {:.1f} is outside {:.0f} to {:.0f} ({})", range.name, range.value,
                                             range.low, range.high, range.what));
    }
  }
  return readable;
}

// The station's position: the zone against the longitude, and the sunrise
// on every day. Returns whether hourprep can take it.
bool CheckPosition(const MixingSummary& summary, const Calendar& calendar, const std::string& file,
                   Reporter& reporter) {
  bool usable = true;
  if (std::optional<metcore::ZoneFault> fault = metcore::ZoneAgainstLongitude(
          static_cast<double>(summary.zone), static_cast<double>(summary.longitude))) {
    if (fault->severity == metcore::Severity::kError) {
      usable = false;
      reporter.Error("mixing-height header", Location{file, 1, 19}, std::move(fault->what));
    } else {
      reporter.Warning("zone and longitude", Location{file, 1, 29}, std::move(fault->what));
    }
  }
  // Sunrise on every day: where the sun does not rise or set, hourprep
  // stops with a math error on that day. Within 60 degrees of the equator
  // it does both on every day (the cosine of the half day's hour angle is
  // at most tan 60 x tan 23.45, about 0.75, in size), so only the higher
  // latitudes need the days worked through.
  if (std::fabs(summary.latitude) <= 60.0f) return usable;
  const hourprep::StationTerms station = hourprep::SetUpStation(summary.latitude, summary.longitude, summary.zone);
  const int leap_column = hourprep::LeapColumn(calendar.days);
  int failing = 0;
  int first_failing = 0;
  for (int day = 1; day <= calendar.days; ++day) {
    const int month = calendar.Month(day);
    const int day_of_month = day - calendar.DayOfYear(month, 1) + 1;
    try {
      const hourprep::DayTerms terms = hourprep::SetUpDay(station, month, day_of_month, leap_column);
      if (!std::isfinite(terms.sunrise) || !std::isfinite(terms.sunset)) throw common::MathDomainError();
    } catch (const common::MathDomainError&) {
      if (failing++ == 0) first_failing = day;
    }
  }
  if (failing == 0) return usable;
  reporter.Error("mixing-height header", Location{file, 1, 9},
                 fmt::format("at latitude {:.1f} the sun does not rise or set on {} days of the year, the first {}; "
                             "hourprep's sunrise formula fails there and it stops with run-time error M6201 after "
                             "writing {} days",
                             summary.latitude, failing, calendar.Date(first_failing), first_failing - 1));
  return false;
}

// The daily lines in their places: slot 0 the day before the year, slot d
// day d, the last slot the day after.
struct DailySlots {
  int year = 0;         // two digits, of the days of the year
  std::size_t needed = 0;
  std::vector<Origin> origins;
  std::vector<std::size_t> line_of;  // 1-based line of each slot's line; 0 for none
  std::size_t last_slot = 0;
  bool any_slot = false;

  std::string Name(const Calendar& calendar, std::size_t slot) const {
    return slot == 0             ? std::string("the day before the year")
           : slot == needed - 1 ? std::string("the day after the year")
                                 : calendar.Date(static_cast<int>(slot));
  }
};

// One daily line (line `number` of the file, `k` lines after the header):
// its station, date and heights, into its slot.
void ReadDailyLine(std::string_view text, std::size_t number, std::size_t k, const std::string& file,
                   bool header_readable, const Calendar& calendar, MixingSummary& summary, DailySlots& slots,
                   Reporter& reporter) {
  auto error = [&](std::string_view kind, std::size_t column, std::string what) {
    reporter.Error(kind, Location{file, number, column}, std::move(what));
  };
  if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
    error("faulty mixing-height lines", comma + 1,
          "a comma in a mixing-height line ends hourprep's field there and shifts the heights");
    return;
  }
  // Station and year.
  std::array<char, 8> station_room;
  std::array<char, 8> year_room;
  const std::string_view station_text = ColumnsView(text, 1, 5, station_room);
  const std::string_view year_text = ColumnsView(text, 6, 2, year_room);
  std::int32_t station = 0;
  std::int32_t line_year = 0;
  // The usual station and year, blanks then digits, converted inline.
  if (!IsDigitsAfterBlanks<5>(station_text, station) || !IsDigitsAfterBlanks<2>(year_text, line_year)) {
    if (BadNumber(station_text, false) != std::string_view::npos ||
        BadNumber(year_text, false) != std::string_view::npos) {
      error("faulty mixing-height lines", 1,
            fmt::format("the station and year (columns 1-7) '{}' are not whole numbers", Columns(text, 1, 7)));
      return;
    }
    station = common::ParseIntegerField(station_text);
    line_year = common::ParseIntegerField(year_text);
  }
  if (header_readable && station != summary.station) {
    error("mixing-height lines of another station", 1,
          fmt::format("station {} where the header has {}", station, summary.station));
  }
  // Its day: by the month and day in columns 8-11 where present, else by
  // its place in the file.
  const std::size_t needed = slots.needed;
  const int before_year = (slots.year + 99) % 100;
  const int after_year = (slots.year + 1) % 100;
  std::size_t slot = k - 1;
  std::array<char, 8> date_room;
  const std::string_view date_text = ColumnsView(text, 8, 4, date_room);
  if (!common::IsBlank(date_text)) {
    if (date_text.find_first_not_of("0123456789") != std::string_view::npos) {
      error("faulty mixing-height lines", 8,
            fmt::format("the month and day (columns 8-11) '{}' are not four digits", date_text));
      return;
    }
    summary.dated = true;
    const int month = (date_text[0] - '0') * 10 + (date_text[1] - '0');
    const int day = (date_text[2] - '0') * 10 + (date_text[3] - '0');
    const int day_of_year = calendar.DayOfYear(month, day);
    if (line_year == before_year && month == 12 && day == 31) {
      slot = 0;
    } else if (line_year == after_year && month == 1 && day == 1) {
      slot = needed - 1;
    } else if (line_year == slots.year && day_of_year != 0) {
      slot = static_cast<std::size_t>(day_of_year);
    } else {
      error("mixing-height lines outside the year", 6,
            fmt::format("the date '{}' (year, month, day) is not a day of {}, nor 31 December before it or "
                        "1 January after it",
                        Columns(text, 6, 6), calendar.year));
      return;
    }
  } else if (slot < needed) {
    const int expected = slot == 0 ? before_year : slot == needed - 1 ? after_year : slots.year;
    if (line_year != expected) {
      error("mixing-height lines outside the year", 6,
            fmt::format("year {} where this line's place in the file ({}) needs year {}", line_year,
                        slots.Name(calendar, slot), expected));
    }
  }
  if (slot >= needed) return;  // extra lines: said after the lines
  if (slots.line_of[slot] != 0) {
    error("duplicated or misplaced days", 8,
          fmt::format("a second line for {} (the first is line {}); hourprep pairs days by their place, so every "
                      "later day would get another day's heights",
                      slot == 0 ? std::string("the day before the year") : calendar.Date(static_cast<int>(slot)),
                      slots.line_of[slot]));
    return;
  }
  if (slots.any_slot && slot < slots.last_slot) {
    error("duplicated or misplaced days", 8,
          fmt::format("out of order: {} comes after line {}; hourprep pairs days by their place in the file",
                      calendar.Date(static_cast<int>(slot)), slots.line_of[slots.last_slot]));
  }
  slots.any_slot = true;
  slots.last_slot = std::max(slots.last_slot, slot);
  slots.line_of[slot] = number;

  // The two heights.
  Origin origin = Origin::kComputed;
  float heights[2] = {};
  const std::size_t columns[2] = {13, 31};
  const char* names[2] = {"morning", "afternoon"};
  for (int i = 0; i < 2; ++i) {
    std::array<char, 8> height_room;
    const std::string_view height = ColumnsView(text, columns[i], 5, height_room);
    if (common::IsBlank(height)) {
      origin = Origin::kBlank;
      reporter.Warning("blank mixing heights", Location{file, number, columns[i]},
                       fmt::format("the {} mixing height (columns {}-{}) is blank; hourprep reads 0", names[i],
                                   columns[i], columns[i] + 4));
      continue;
    }
    try {
      // A height of blanks and digits is its whole number, a float exactly.
      std::int32_t digits = 0;
      heights[i] = common::ParseBlankLedColumns<5>(height.data(), digits) ? static_cast<float>(digits)
                                                                           : common::ParseRealField(height, 0);
    } catch (const common::ConversionError&) {
      origin = Origin::kRange;
      error("faulty mixing-height lines", columns[i],
            fmt::format("the {} mixing height '{}' is not a number; hourprep stops here with a conversion error",
                        names[i], height));
      continue;
    }
    // Subtle: 0 is a height of its own: Holzworth's method gives it when
    // the morning sounding is already warmer at the surface.
    if (!(heights[i] >= 0.0f)) {
      if (origin == Origin::kComputed) origin = Origin::kRange;
      reporter.Warning("mixing heights out of range", Location{file, number, columns[i]},
                       fmt::format("the {} mixing height {:.0f} is negative", names[i], heights[i]));
    }
  }
  if (origin == Origin::kComputed && heights[1] < heights[0]) {
    reporter.Warning("afternoon below morning", Location{file, number, 31},
                     fmt::format("the afternoon mixing height {:.0f} is below the morning one {:.0f}", heights[1],
                                 heights[0]));
  }
  slots.origins[slot] = origin;
}

// The days without a line, span by span, and lines too few or too many.
void ReportMissingDays(const DailySlots& slots, std::size_t line_count, const Calendar& calendar,
                       const std::string& file, MixingSummary& summary, Reporter& reporter) {
  const std::size_t needed = slots.needed;
  const std::size_t daily = line_count - 1;
  if (daily < 3) {
    reporter.Error("mixing-height lines missing", Location{file, line_count, 0},
                   fmt::format("the file has {} daily lines; hourprep needs at least three to start and stops with "
                               "an end-of-file error",
                               daily));
  }
  if (daily > needed) {
    const std::size_t extra = daily - needed;
    reporter.Warning("extra mixing-height lines", Location{file, needed + 2, 0},
                     fmt::format("{} {} after the day after the year; hourprep does not read {}", extra,
                                 extra == 1 ? "line" : "lines", extra == 1 ? "it" : "them"));
  }
  for (std::size_t slot = 0; slot < needed;) {
    if (slots.line_of[slot] != 0) {
      ++slot;
      continue;
    }
    std::size_t end = slot;
    while (end + 1 < needed && slots.line_of[end + 1] == 0) ++end;
    const std::size_t count = end - slot + 1;
    const std::size_t at = end + 1 < needed ? slots.line_of[end + 1] : line_count;
    const std::string span =
        count == 1 ? slots.Name(calendar, slot)
                   : fmt::format("{} to {}", slots.Name(calendar, slot), slots.Name(calendar, end));
    if (slot == needed - 1) {
      reporter.Warning("mixing-height days missing", Location{file, at, 0},
                       "no line for the day after the year; hourprep keeps the last day's heights for the last "
                       "evening");
    } else {
      summary.days_missing += std::min(end, needed - 2) - slot + 1;
      const bool at_end = end + 1 >= needed - 1 && slots.line_of[needed - 1] == 0;
      reporter.Error("mixing-height days missing", Location{file, at, 0},
                     fmt::format("{}no line for {} ({} {}); {}", at_end ? "the file ends here: " : "", span, count,
                                 count == 1 ? "day" : "days",
                                 at_end ? "hourprep repeats the last heights for the rest of the year"
                                        : "hourprep pairs days by their place, so every later day would get "
                                          "another day's heights"),
                     ExitCode::kIncomplete);
    }
    slot = end + 1;
  }
}

}  // namespace

void CheckMixingFile(const std::vector<std::string_view>& lines, const std::string& file, int fallback_year,
                     MixingSummary& summary, Calendar& calendar, metcore::Completeness& completeness,
                     Reporter& reporter) {
  calendar = Calendar::OfYear(fallback_year);
  if (lines.empty()) {
    reporter.Error("mixing-height header", Location{file, 0, 0},
                   "the mixing-height file is empty; it needs a header line, then one line for the day before, "
                   "every day of the year and the day after");
    return;
  }

  // The header, which gives hourprep its year.
  const std::string_view header = lines[0];
  bool readable = ReadHeader(header, file, summary, reporter);
  const std::string year_columns = Columns(header, 6, 2);
  if (!common::IsBlank(year_columns) && BadNumber(year_columns, false) == std::string_view::npos) {
    const int year = common::ParseIntegerField(year_columns);
    calendar = Calendar::OfYear(year);
    summary.year = year;
  }
  summary.header_readable = readable;
  // The daily lines: the day before, every day, the day after.
  DailySlots slots;
  slots.year = summary.year != 0 || readable ? summary.year : fallback_year;
  if (readable) readable = CheckPosition(summary, calendar, file, reporter);
  slots.needed = static_cast<std::size_t>(calendar.days) + 2;
  slots.origins.assign(slots.needed, Origin::kAbsent);
  slots.line_of.assign(slots.needed, 0);
  summary.daily_lines = lines.size() - 1;
  summary.daily_lines_needed = slots.needed;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    // hourprep reads no line after the day after the year (said after them).
    if (k - 1 >= slots.needed && (!summary.dated || common::IsBlank(lines[k]))) continue;
    ReadDailyLine(lines[k], k + 1, k, file, readable, calendar, summary, slots, reporter);
  }
  ReportMissingDays(slots, lines.size(), calendar, file, summary, reporter);
  for (int day = 1; day <= calendar.days; ++day) {
    completeness.Count(metcore::Field::kMixingHeight, (calendar.Month(day) - 1) / 3,
                       slots.origins[static_cast<std::size_t>(day)]);
  }
}

}  // namespace check::detail
