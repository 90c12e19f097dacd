// Card lines: the date and hour fields and the dry-bulb temperature.
#include "mixing/card_temperatures.h"

#include <charconv>
#include <map>

#include <fmt/format.h>

#include "common/calendar.h"
#include "common/card_columns.h"
#include "mixing/text_lines.h"

namespace mixing {

namespace {

// A whole number in its columns, blanks around it allowed; `blank` is set
// when the columns are all blank.
std::optional<int> Field(std::string_view line, common::CardColumns columns, bool& blank) {
  // Trimming first lets a right-aligned " 7" or a padded "7 " read as 7. An empty result is
  // reported through `blank`, so a caller can tell missing columns from unreadable ones; both
  // return nothing.
  std::string_view field = Trim(Columns(line, columns.first, columns.width));
  blank = field.empty();
  if (blank) return std::nullopt;
  int value = 0;
  auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // Conversion has to consume the whole field: "12.5" or "1 2" stops early and is refused instead
  // of being read as 12 or 1.
  if (error != std::errc() || stop != field.data() + field.size()) return std::nullopt;
  return value;
}

}  // namespace

CardTemperatures ReadCardTemperatures(std::string_view text, const std::string& file,
                                      metcore::Diagnostics& diagnostics) {
  CardTemperatures cards;
  std::map<int, std::size_t> years;
  LineCursor lines(text, LineEnds::kAny);
  std::string_view line;
  std::size_t number = 0;
  std::size_t errors = 0;
  auto error = [&](std::size_t column, std::string what) {
    ++errors;
    diagnostics.Error("card lines that cannot be read", metcore::Location{file, number, column}, std::move(what));
  };
  while (lines.Next(line, number)) {
    if (Trim(line).empty()) continue;
    bool blank = false;
    CardHour hour;
    auto station = Field(line, common::kCardStation, blank);
    auto year = Field(line, common::kCardYear, blank);
    auto month = Field(line, common::kCardMonth, blank);
    auto day = Field(line, common::kCardDay, blank);
    auto clock = Field(line, common::kCardHour, blank);
    // The order matters: each value is dereferenced after the tests that it exists, and a negative
    // year is refused before the leap-year test sees it.
    if (!station || !year || !month || !day || !clock || *year < 0 ||
        !common::IsDayOfMonth(*month, *day, common::IsLeapYear(*year)) || *clock < 0 || *clock > 23) {
      error(1, "card line without a station, date and hour in columns 1-13 (SSSSSYYMMDDHH); correct the card file");
      continue;
    }
    auto temperature = Field(line, common::kCardTemperature, blank);
    // `blank` belongs to the latest Field call, here the temperature. Blank columns keep the hour
    // with no temperature; other unreadable columns drop the whole line.
    if (!temperature && !blank) {
      error(common::kCardTemperature.first,
            fmt::format("temperature in columns {}-{} is not whole degrees Fahrenheit; correct the card file",
                        common::kCardTemperature.first, common::kCardTemperature.last()));
      continue;
    }
    // -1 marks a station not yet set, so the first accepted line decides and later lines leave it
    // alone.
    if (cards.station < 0) cards.station = *station;
    hour.year = *year;
    hour.month = *month;
    hour.day = *day;
    hour.hour = *clock;
    if (temperature) hour.fahrenheit = *temperature;
    ++years[hour.year];
    cards.hours.push_back(hour);
  }
  std::size_t most = 0;
  for (const auto& [year, count] : years) {
    // The map runs in ascending order and the test is strict, so a tie goes to the smaller
    // two-digit year. With 8784 lines of 64 and 24 of 65, the result is 64.
    if (count > most) {
      most = count;
      cards.year = year;
    }
  }
  // A file whose lines were all refused has had its errors already; this one is for a file with
  // nothing but blank lines.
  if (cards.hours.empty() && errors == 0) {
    diagnostics.Error(metcore::Location{file, 0, 0}, "the card file holds no card line; give the card file of a year");
  }
  return cards;
}

}  // namespace mixing
