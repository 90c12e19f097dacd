// The mixing-height file as the check reads it: the header's station
// position (and the sunrise it gives on every day), then one line for the
// day before, every day of the year and the day after.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "check/detail.h"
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

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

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

std::string Fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

struct HeaderField {
  std::size_t first;
  std::size_t width;
  const char* name;
  bool point_allowed;
};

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

  // The header.
  const std::string_view header = lines[0];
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
    const std::string range = std::to_string(field.first) + "-" + std::to_string(field.first + field.width - 1);
    const std::size_t bad = BadNumber(text, field.point_allowed);
    if (bad != std::string_view::npos) {
      const std::size_t comma = text.find(',');
      if (comma != std::string::npos && field.point_allowed) {
        std::string fixed = text;
        fixed[comma] = '.';
        header_error(field.first + comma,
                     std::string("the ") + field.name + " (columns " + range + ") " + Quoted(text) +
                         " has a decimal comma, which ends hourprep's field there and shifts the rest of the "
                         "header; write it with a point: " + Quoted(fixed));
      } else if (text.find_first_not_of(' ') == std::string::npos) {
        header_error(field.first, std::string("the ") + field.name + " (columns " + range + ") is blank");
      } else {
        header_error(field.first + bad, std::string("the ") + field.name + " (columns " + range + ") " +
                                            Quoted(text) + " is not a number");
      }
      continue;
    }
    try {
      values[i] = field.point_allowed ? common::ParseRealField(text, field.first == 29 ? 0 : 1)
                                      : static_cast<float>(common::ParseIntegerField(text));
    } catch (const common::ConversionError&) {
      header_error(field.first, std::string("the ") + field.name + " (columns " + range + ") " + Quoted(text) +
                                    " does not convert");
    }
  }
  if (readable) {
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
        header_error(range.column, std::string("the ") + range.name + " " + Fixed(range.value, 1) +
                                       " is outside " + Fixed(range.low, 0) + " to " + Fixed(range.high, 0) +
                                       " (" + range.what + ")");
      }
    }
  }
  summary.header_readable = readable;
  if (Columns(header, 6, 2).find_first_not_of(' ') != std::string::npos &&
      BadNumber(Columns(header, 6, 2), false) == std::string_view::npos) {
    const int year = common::ParseIntegerField(Columns(header, 6, 2));
    calendar = Calendar::OfYear(year);
    summary.year = year;
  }
  const int year = summary.year != 0 || readable ? summary.year : fallback_year;

  if (readable) {
    if (std::optional<metcore::ZoneFault> fault = metcore::ZoneAgainstLongitude(
            static_cast<double>(summary.zone), static_cast<double>(summary.longitude))) {
      if (fault->severity == metcore::Severity::kError) {
        header_error(19, std::move(fault->what));
      } else {
        reporter.Warning("zone and longitude", Location{file, 1, 29}, std::move(fault->what));
      }
    }
    // Sunrise on every day: where the sun does not rise or set, hourprep
    // stops with a math error on that day. Within 60 degrees of the equator
    // it does both on every day (the cosine of the half day's hour angle is
    // at most tan 60 x tan 23.45, about 0.75, in size), so only the higher
    // latitudes need the days worked through.
    const hourprep::StationTerms station =
        hourprep::SetUpStation(summary.latitude, summary.longitude, summary.zone);
    const int leap_column = hourprep::LeapColumn(calendar.days);
    int failing = 0;
    int first_failing = 0;
    const bool rises_every_day = std::fabs(summary.latitude) <= 60.0f;
    for (int day = 1; day <= calendar.days && !rises_every_day; ++day) {
      const int month = calendar.Month(day);
      const int day_of_month = day - calendar.DayOfYear(month, 1) + 1;
      try {
        const hourprep::DayTerms terms = hourprep::SetUpDay(station, month, day_of_month, leap_column);
        if (!std::isfinite(terms.sunrise) || !std::isfinite(terms.sunset)) throw common::MathDomainError();
      } catch (const common::MathDomainError&) {
        if (failing++ == 0) first_failing = day;
      }
    }
    if (failing > 0) {
      header_error(9, "at latitude " + Fixed(summary.latitude, 1) + " the sun does not rise or set on " +
                          std::to_string(failing) + " days of the year, the first " +
                          calendar.Date(first_failing) +
                          "; hourprep's sunrise formula fails there and it stops with run-time error M6201 "
                          "after writing " + std::to_string(first_failing - 1) + " days");
    }
  }

  // The daily lines: the day before, every day, the day after.
  const int before_year = (year + 99) % 100;
  const int after_year = (year + 1) % 100;
  const std::size_t needed = static_cast<std::size_t>(calendar.days) + 2;
  summary.daily_lines = lines.size() - 1;
  summary.daily_lines_needed = needed;
  std::vector<Origin> origins(needed, Origin::kAbsent);
  std::vector<std::size_t> line_of(needed, 0);
  std::size_t last_slot = 0;
  bool any_slot = false;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::string_view text = lines[k];
    const std::size_t number = k + 1;
    // hourprep reads no line after the day after the year (said below).
    if (k - 1 >= needed && (!summary.dated || common::IsBlank(text))) continue;
    auto error = [&](std::string_view kind, std::size_t column, std::string what) {
      reporter.Error(kind, Location{file, number, column}, std::move(what));
    };
    if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
      error("faulty mixing-height lines", comma + 1,
            "a comma in a mixing-height line ends hourprep's field there and shifts the heights");
      continue;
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
              "the station and year (columns 1-7) " + Quoted(Columns(text, 1, 7)) + " are not whole numbers");
        continue;
      }
      station = common::ParseIntegerField(station_text);
      line_year = common::ParseIntegerField(year_text);
    }
    if (readable && station != summary.station) {
      error("mixing-height lines of another station", 1,
            "station " + std::to_string(station) + " where the header has " + std::to_string(summary.station));
    }
    // Its day: by the month and day in columns 8-11 where present, else by
    // its place in the file.
    std::size_t slot = k - 1;
    std::array<char, 8> date_room;
    const std::string_view date_text = ColumnsView(text, 8, 4, date_room);
    if (date_text.find_first_not_of(' ') != std::string_view::npos) {
      if (date_text.find_first_not_of("0123456789") != std::string_view::npos) {
        error("faulty mixing-height lines", 8,
              "the month and day (columns 8-11) " + Quoted(date_text) + " are not four digits");
        continue;
      }
      summary.dated = true;
      const int month = (date_text[0] - '0') * 10 + (date_text[1] - '0');
      const int day = (date_text[2] - '0') * 10 + (date_text[3] - '0');
      const int day_of_year = calendar.DayOfYear(month, day);
      if (line_year == before_year && month == 12 && day == 31) {
        slot = 0;
      } else if (line_year == after_year && month == 1 && day == 1) {
        slot = needed - 1;
      } else if (line_year == year && day_of_year != 0) {
        slot = static_cast<std::size_t>(day_of_year);
      } else {
        error("mixing-height lines outside the year", 6,
              "the date " + Quoted(Columns(text, 6, 6)) + " (year, month, day) is not a day of " +
                  std::to_string(calendar.year) + ", nor 31 December before it or 1 January after it");
        continue;
      }
    } else if (slot < needed) {
      const int expected = slot == 0 ? before_year : slot == needed - 1 ? after_year : year;
      if (line_year != expected) {
        error("mixing-height lines outside the year", 6,
              "year " + std::to_string(line_year) + " where this line's place in the file (" +
                  (slot == 0                ? std::string("the day before the year")
                   : slot == needed - 1     ? std::string("the day after the year")
                                            : calendar.Date(static_cast<int>(slot))) +
                  ") needs year " + std::to_string(expected));
      }
    }
    if (slot >= needed) continue;  // extra lines: said below
    if (line_of[slot] != 0) {
      error("duplicated or misplaced days", 8,
            "a second line for " + (slot == 0 ? std::string("the day before the year") : calendar.Date(static_cast<int>(slot))) +
                " (the first is line " + std::to_string(line_of[slot]) +
                "); hourprep pairs days by their place, so every later day would get another day's heights");
      continue;
    }
    if (any_slot && slot < last_slot) {
      error("duplicated or misplaced days", 8,
            "out of order: " + calendar.Date(static_cast<int>(slot)) + " comes after line " +
                std::to_string(line_of[last_slot]) + "; hourprep pairs days by their place in the file");
    }
    any_slot = true;
    last_slot = std::max(last_slot, slot);
    line_of[slot] = number;

    // The two heights.
    Origin origin = Origin::kComputed;
    float heights[2] = {};
    const std::size_t columns[2] = {13, 31};
    const char* names[2] = {"morning", "afternoon"};
    for (int i = 0; i < 2; ++i) {
      std::array<char, 8> height_room;
      const std::string_view height = ColumnsView(text, columns[i], 5, height_room);
      if (height.find_first_not_of(' ') == std::string_view::npos) {
        origin = Origin::kBlank;
        reporter.Warning("blank mixing heights", Location{file, number, columns[i]},
                         std::string("the ") + names[i] + " mixing height (columns " + std::to_string(columns[i]) +
                             "-" + std::to_string(columns[i] + 4) + ") is blank; hourprep reads 0");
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
              std::string("the ") + names[i] + " mixing height " + Quoted(height) +
                  " is not a number; hourprep stops here with a conversion error");
        continue;
      }
      // Subtle: 0 is a height of its own: Holzworth's method gives it when
      // the morning sounding is already warmer at the surface.
      if (!(heights[i] >= 0.0f)) {
        if (origin == Origin::kComputed) origin = Origin::kRange;
        reporter.Warning("mixing heights out of range", Location{file, number, columns[i]},
                         std::string("the ") + names[i] + " mixing height " + Fixed(heights[i], 0) +
                             " is negative");
      }
    }
    if (origin == Origin::kComputed && heights[1] < heights[0]) {
      reporter.Warning("afternoon below morning", Location{file, number, 31},
                       "the afternoon mixing height " + Fixed(heights[1], 0) + " is below the morning one " +
                           Fixed(heights[0], 0));
    }
    origins[slot] = origin;
  }

  // Days missing.
  const std::size_t daily = lines.size() - 1;
  if (daily < 3) {
    reporter.Error("mixing-height lines missing", Location{file, lines.size(), 0},
                   "the file has " + std::to_string(daily) +
                       " daily lines; hourprep needs at least three to start and stops with an end-of-file error");
  }
  if (daily > needed) {
    reporter.Warning("extra mixing-height lines", Location{file, needed + 2, 0},
                     std::to_string(daily - needed) + (daily - needed == 1 ? " line" : " lines") +
                         " after the day after the year; hourprep does not read " +
                         (daily - needed == 1 ? "it" : "them"));
  }
  for (std::size_t slot = 0; slot < needed;) {
    if (line_of[slot] != 0) {
      ++slot;
      continue;
    }
    std::size_t end = slot;
    while (end + 1 < needed && line_of[end + 1] == 0) ++end;
    auto name = [&](std::size_t s) {
      return s == 0 ? std::string("the day before the year")
                    : s == needed - 1 ? std::string("the day after the year") : calendar.Date(static_cast<int>(s));
    };
    const std::size_t count = end - slot + 1;
    const std::size_t at = end + 1 < needed ? line_of[end + 1] : lines.size();
    std::string span = count == 1 ? name(slot) : name(slot) + " to " + name(end);
    if (slot == needed - 1) {
      reporter.Warning("mixing-height days missing", Location{file, at, 0},
                       "no line for the day after the year; hourprep keeps the last day's heights for the last "
                       "evening");
    } else {
      summary.days_missing += std::min(end, needed - 2) - slot + 1;
      const bool at_end = end + 1 >= needed - 1 && line_of[needed - 1] == 0;
      reporter.Error("mixing-height days missing", Location{file, at, 0},
                     std::string(at_end ? "the file ends here: " : "") + "no line for " + span + " (" +
                         std::to_string(count) + (count == 1 ? " day" : " days") + "); " +
                         (at_end ? "hourprep repeats the last heights for the rest of the year"
                                 : "hourprep pairs days by their place, so every later day would get another "
                                   "day's heights"),
                     ExitCode::kIncomplete);
    }
    slot = end + 1;
  }
  for (int day = 1; day <= calendar.days; ++day) {
    completeness.Count(metcore::Field::kMixingHeight, (calendar.Month(day) - 1) / 3,
                       origins[static_cast<std::size_t>(day)]);
  }
}

}  // namespace check::detail
