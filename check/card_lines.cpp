// Card lines of the surface observation file as the check reads them, and a
// walk of hourprep's day and hour loops over them.
#include <functional>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "check/detail.h"
#include <fmt/format.h>

#include "common/card_columns.h"
#include "common/fields.h"
#include "common/io_error.h"
#include "common/swar.h"
#include "hourprep/solar_geometry.h"
#include "metcore/dates.h"
#include "metcore/text_lines.h"

namespace check::detail {

namespace {

using common::kCardCeiling;
using common::kCardDay;
using common::kCardHour;
using common::kCardMonth;
using common::kCardOpaqueCover;
using common::kCardStation;
using common::kCardTemperature;
using common::kCardTotalCover;
using common::kCardWindDirection;
using common::kCardWindSpeed;
using common::kCardYear;
using metcore::Location;
using metcore::Origin;

constexpr std::string_view kCoverCharacters = "0123456789-";

// Blanks, then at least one digit (after a minus sign where `signed_field`).
// Returns the 0-based offset of the first character that breaks the form,
// or npos when the field has it.
std::size_t BadDigit(std::string_view field, bool signed_field) {
  std::size_t at = 0;
  while (at < field.size() && field[at] == ' ') ++at;
  if (at == field.size()) return 0;  // all blank
  if (signed_field && field[at] == '-') ++at;
  if (at == field.size()) return at - 1;
  for (; at < field.size(); ++at) {
    if (field[at] < '0' || field[at] > '9') return at;
  }
  return std::string_view::npos;
}

// Blank, or the same form as BadDigit's.
std::size_t BadOptionalDigit(std::string_view field, bool signed_field) {
  return common::IsBlank(field) ? std::string_view::npos : BadDigit(field, signed_field);
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

struct NumericColumns {
  common::CardColumns columns;
  const char* name;
  bool optional;  // blank allowed (a missing value)
  bool signed_field;
};

constexpr NumericColumns kNumericColumns[] = {
    {kCardStation, "station", false, false},      {kCardYear, "year", false, false},
    {kCardMonth, "month", false, false},          {kCardDay, "day", false, false},
    {kCardHour, "hour", false, false},            {kCardWindDirection, "wind direction", true, false},
    {kCardWindSpeed, "wind speed", true, false},  {kCardTemperature, "temperature", true, true},
};

// A field's columns of a line that has them all.
std::string_view Columns(std::string_view text, common::CardColumns field) {
  return text.substr(field.offset(), field.width);
}

// A line of the compressed surface file: station, date and hour in digits,
// and no more than its 28 columns (and a few blanks).
bool LooksCompressed(std::string_view line) {
  if (line.size() < 13 || line.size() > 40) return false;
  for (std::size_t i = 0; i < 13; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  return true;
}

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// A field that every card image has: blanks, then at least one digit.
template <std::size_t W>
bool TakeDigits(const char* text, std::int32_t& value) {
  return IsDigit(text[W - 1]) && common::ParseBlankLedColumns<W>(text, value);
}

// The temperature's three columns: blanks (a missing value, read as 0), or
// blanks, an optional minus sign and at least one digit.
bool TakeTemperature(const char* text, std::int32_t& value) {
  if (common::ParseBlankLedColumns<3>(text, value)) return true;
  if (!IsDigit(text[2])) return false;
  if (text[0] == '-' && IsDigit(text[1])) {
    value = -((text[1] - '0') * 10 + (text[2] - '0'));
    return true;
  }
  if (text[0] == ' ' && text[1] == '-') {
    value = -(text[2] - '0');
    return true;
  }
  return false;
}

// The temperature's characters on the usual card line from its first
// non-blank one on (it has no trailing blanks).
CardText TemperatureText(const char* text) {
  std::size_t first = 0;
  while (first < 2 && text[first] == ' ') ++first;
  return CardText::Prefix(text + first, 3 - first);
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // As hourprep's reader does, a line ends at its first CR.
  metcore::LineCursor cursor(text, metcore::LineEnds::kFirstCr);
  std::string_view line;
  std::size_t number = 0;
  while (cursor.Next(line, number)) lines.push_back(line);
  return lines;
}

std::string Calendar::Date(int day_of_year) const { return metcore::DateOfDay(year, day_of_year); }

int Calendar::Month(int day_of_year) const {
  int month = 1;
  while (month < 12 && day_of_year > DaysInMonth(month)) day_of_year -= DaysInMonth(month++);
  return month;
}

CardLine ReadCardLine(std::size_t number, std::string_view text, const std::string& file, Reporter& reporter) {
  CardLine card;
  card.line = number;
  try {
    hourprep::ParseSurfaceRecord(text, card.record);
    card.convertible = true;
  } catch (const common::ConversionError&) {
    card.convertible = false;
  }
  auto fail = [&](std::string_view kind, std::size_t column, std::string what) {
    if (card.fault.empty()) {
      card.fault = kind;
      reporter.Error(std::string("lines that are not card images (") + std::string(kind) + ")",
                     Location{file, number, column}, std::move(what));
    }
  };

  if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
    fail("comma", comma + 1,
         "a comma in a card image: hourprep's reader ends the field there and shifts every later column; "
         "card images hold no commas");
  }
  if (card.fault.empty()) {
    // The first byte that is not printable ASCII, if any.
    std::size_t i = common::FirstUnprintable(text);
    if (i < text.size()) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(text[i]));
      fail("character", i + 1,
           std::string("byte ") + code + " in a card image, which holds only printable ASCII; is this a card file?");
    }
  }
  if (card.fault.empty() && text.size() != 79 && text.size() != 80) {
    if (LooksCompressed(text)) {
      fail("compressed", text.size() + 1,
           "a line of " + std::to_string(text.size()) +
               " columns that looks like the compressed surface file, not a card image of 79 or 80 columns; "
               "expand it first (unpakr, answer 1) and give hourprep the card file");
    } else {
      fail("length", text.size() < 79 ? text.size() + 1 : 81,
           "a card image has 79 or 80 columns, this line has " + std::to_string(text.size()) +
               "; hourprep would read its columns where they are not");
    }
  }
  for (const NumericColumns& field : kNumericColumns) {
    if (!card.fault.empty()) break;
    // The line has its 79 or 80 columns here.
    const std::size_t first = field.columns.first;
    const std::string_view columns = Columns(text, field.columns);
    const std::size_t bad = field.optional ? BadOptionalDigit(columns, field.signed_field)
                                           : BadDigit(columns, field.signed_field);
    if (bad == std::string_view::npos) continue;
    const std::string range = fmt::format("{}-{}", first, field.columns.last());
    if (common::IsBlank(columns)) {
      fail("digits", first, fmt::format("the {} (columns {}) is blank; every card image has it", field.name, range));
    } else if (first == kCardWindSpeed.first && std::string_view("}JKLMNOPQR").find(columns[0]) != std::string_view::npos) {
      fail("digits", first,
           fmt::format("wind speed '{}' is 100 knots or more written with an overpunch; hourprep reads only two "
                       "plain digits and stops with a conversion error here",
                       columns));
    } else {
      fail("digits", first + bad,
           fmt::format("the {} (columns {}) holds '{}', not a whole number in its columns{}", field.name, range,
                       columns, card.convertible ? "" : "; hourprep stops here with a conversion error"));
    }
  }

  if (card.fault.empty() && !card.convertible) {
    fail("digits", 1, "hourprep cannot convert a field of this line and would stop with a conversion error");
  }
  if (card.fault.empty()) {
    const Calendar calendar = Calendar::OfYear(card.record.year);
    const hourprep::SurfaceRecord& record = card.record;
    if (record.month < 1 || record.month > 12) {
      fail("date", 8, "month " + std::to_string(record.month) + " is outside 1 to 12");
    } else if (record.day < 1 || record.day > calendar.DaysInMonth(record.month)) {
      fail("date", 10,
           "day " + std::to_string(record.day) + " is outside 1 to " +
               std::to_string(calendar.DaysInMonth(record.month)) + " for month " + std::to_string(record.month));
    } else if (record.hour < 0 || record.hour > 23) {
      fail("date", 12, "hour " + std::to_string(record.hour) + " is outside 00 to 23");
    }
  }
  card.card_image = card.fault.empty();
  if (!card.card_image) {
    card.origins.fill(Origin::kRange);
    return card;
  }

  // The observed values, with their origins.
  auto warn = [&](HourField field, std::size_t column, std::string what) {
    card.origins[field] = Origin::kRange;
    reporter.Warning(fmt::format("values out of range ({})", metcore::kHourFields[field]),
                     Location{file, number, column}, std::move(what));
  };
  const hourprep::SurfaceRecord& record = card.record;
  const std::string_view ceiling = Columns(text, kCardCeiling);
  card.values[kCeiling] = CardText(metcore::Trim(ceiling));
  if (common::IsBlank(ceiling)) {
    card.origins[kCeiling] = Origin::kBlank;
  } else if (ceiling[0] == '-' || ceiling.find_first_not_of("0123456789") == std::string_view::npos) {
    card.origins[kCeiling] = Origin::kObserved;
  } else {
    warn(kCeiling, kCardCeiling.first,
         fmt::format("ceiling '{}' is not three digits or '---'; hourprep reads it as {} hundreds of feet", ceiling,
                     hourprep::DecodeCeiling(record.ceiling)));
  }

  const std::string_view direction = Columns(text, kCardWindDirection);
  card.values[kWindDirection] = CardText(metcore::Trim(direction));
  if (common::IsBlank(direction)) {
    card.origins[kWindDirection] = Origin::kBlank;
  } else if (record.wind_direction <= 36) {
    card.origins[kWindDirection] = Origin::kObserved;
  } else {
    warn(kWindDirection, kCardWindDirection.first,
         fmt::format("wind direction {} is outside 00 to 36 tens of degrees; hourprep takes it as {} degrees",
                     record.wind_direction, record.wind_direction * 10));
  }

  const std::string_view speed = Columns(text, kCardWindSpeed);
  card.values[kWindSpeed] = CardText(metcore::Trim(speed));
  card.origins[kWindSpeed] = common::IsBlank(speed) ? Origin::kBlank : Origin::kObserved;

  const std::string_view temperature = Columns(text, kCardTemperature);
  card.values[kTemperature] = CardText(metcore::Trim(temperature));
  if (common::IsBlank(temperature)) {
    card.origins[kTemperature] = Origin::kBlank;
  } else if (record.temperature >= -80 && record.temperature <= 140) {
    card.origins[kTemperature] = Origin::kObserved;
  } else {
    warn(kTemperature, kCardTemperature.first,
         fmt::format("temperature {} degrees Fahrenheit is outside -80 to 140; check the sign and the columns {}-{}",
                     record.temperature, kCardTemperature.first, kCardTemperature.last()));
  }

  auto cover = [&](HourField field, std::size_t column, const char* name) {
    const char c = column <= text.size() ? text[column - 1] : ' ';
    if (c != ' ') card.values[field] = CardText(text.substr(column - 1, 1));
    if (c == ' ') {
      card.origins[field] = Origin::kBlank;
    } else if (kCoverCharacters.find(c) != std::string_view::npos) {
      card.origins[field] = Origin::kObserved;
    } else {
      warn(field, column,
           fmt::format("{} '{}' is not 0 to 9 tenths or '-' (ten tenths){}", name, c,
                       field == kOpaqueCover ? "; hourprep takes 10 tenths" : ""));
    }
  };
  cover(kTotalCover, kCardTotalCover.first, "total cover");
  cover(kOpaqueCover, kCardOpaqueCover.first, "opaque cover");
  return card;
}

bool ReadUsualCardLine(std::size_t number, std::string_view text, CardLine& card) {
  if (text.size() != 79 && text.size() != 80) return false;
  const char* columns = text.data();
  if (common::HasCommaOrUnprintable(columns, text.size())) return false;

  // The card as hourprep's decoder takes it, or with its station and date
  // not zero-filled or a temperature below zero.
  hourprep::SurfaceRecord& record = card.record;
  if (!hourprep::card_detail::DecodeUsualCard(columns, record)) {
    if (!TakeDigits<5>(columns + kCardStation.offset(), record.station) ||
        !TakeDigits<2>(columns + kCardYear.offset(), record.year) ||
        !TakeDigits<2>(columns + kCardMonth.offset(), record.month) ||
        !TakeDigits<2>(columns + kCardDay.offset(), record.day) ||
        !TakeDigits<2>(columns + kCardHour.offset(), record.hour) ||
        !common::ParseBlankLedColumns<2>(columns + kCardWindDirection.offset(), record.wind_direction) ||
        !common::ParseBlankLedColumns<2>(columns + kCardWindSpeed.offset(), record.wind_speed) ||
        !TakeTemperature(columns + kCardTemperature.offset(), record.temperature))
      return false;
    hourprep::card_detail::TakeCharacterFields(columns, record);
  }
  if (record.month < 1 || record.month > 12 || record.hour > 23) return false;
  if (!common::IsDayOfMonth(record.month, record.day, common::IsLeapYear(record.year))) return false;

  // The observed values: only those in range make a usual line.
  const char* ceiling = columns + kCardCeiling.offset();
  if (ceiling[0] == '-') {
    // "-" and what follows it, trailing blanks stripped.
    card.values[kCeiling] = CardText::Prefix(ceiling, ceiling[2] != ' ' ? 3 : ceiling[1] != ' ' ? 2 : 1);
    card.origins[kCeiling] = Origin::kObserved;
  } else if (IsDigit(ceiling[0]) && IsDigit(ceiling[1]) && IsDigit(ceiling[2])) {
    card.values[kCeiling] = CardText::Prefix(ceiling, 3);
    card.origins[kCeiling] = Origin::kObserved;
  } else if (ceiling[0] == ' ' && ceiling[1] == ' ' && ceiling[2] == ' ') {
    card.values[kCeiling] = CardText();
    card.origins[kCeiling] = Origin::kBlank;
  } else {
    return false;
  }

  // A numeric field in its form is blank only when its last column is.
  const char* direction = columns + kCardWindDirection.offset();
  if (direction[1] == ' ') {
    card.values[kWindDirection] = CardText();
    card.origins[kWindDirection] = Origin::kBlank;
  } else if (record.wind_direction <= 36) {
    card.values[kWindDirection] = direction[0] == ' ' ? CardText::Prefix(direction + 1, 1) : CardText::Prefix(direction, 2);
    card.origins[kWindDirection] = Origin::kObserved;
  } else {
    return false;
  }

  const char* speed = columns + kCardWindSpeed.offset();
  if (speed[1] == ' ') {
    card.values[kWindSpeed] = CardText();
    card.origins[kWindSpeed] = Origin::kBlank;
  } else {
    card.values[kWindSpeed] = speed[0] == ' ' ? CardText::Prefix(speed + 1, 1) : CardText::Prefix(speed, 2);
    card.origins[kWindSpeed] = Origin::kObserved;
  }

  const char* temperature = columns + kCardTemperature.offset();
  if (temperature[2] == ' ') {
    card.values[kTemperature] = CardText();
    card.origins[kTemperature] = Origin::kBlank;
  } else if (record.temperature >= -80 && record.temperature <= 140) {
    card.values[kTemperature] = TemperatureText(temperature);
    card.origins[kTemperature] = Origin::kObserved;
  } else {
    return false;
  }

  // The cloud covers: blank, "0" to "9" or "-".
  for (const auto& [field, column] :
       {std::pair{kTotalCover, kCardTotalCover.offset()}, std::pair{kOpaqueCover, kCardOpaqueCover.offset()}}) {
    const char c = columns[column];
    if (c == ' ') {
      card.values[field] = CardText();
      card.origins[field] = Origin::kBlank;
    } else if (IsDigit(c) || c == '-') {
      card.values[field] = CardText(std::string_view(columns + column, 1));
      card.origins[field] = Origin::kObserved;
    } else {
      return false;
    }
  }
  card.line = number;
  card.convertible = true;
  card.card_image = true;
  card.fault = {};
  return true;
}

std::vector<CardLine> ReadCardLines(std::string_view text, const std::string& file, Reporter& reporter) {
  std::vector<CardLine> lines;
  lines.reserve(text.size() / 81 + 1);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t number = lines.size() + 1;
    CardLine& card = lines.emplace_back();
    // The usual line end after 79 or 80 columns: CR LF or LF alone. The line
    // is then as SplitLines cuts it when those columns hold no CR or LF,
    // which ReadUsualCardLine makes sure of.
    const char* at = text.data() + start;
    const std::size_t left = text.size() - start;
    std::size_t size = 0;
    std::size_t next = 0;
    if (left >= 81 && at[79] == '\r' && at[80] == '\n') {
      size = 79;
      next = start + 81;
    } else if (left >= 80 && at[79] == '\n') {
      size = 79;
      next = start + 80;
    } else if (left >= 82 && at[80] == '\r' && at[81] == '\n') {
      size = 80;
      next = start + 82;
    } else if (left >= 81 && at[80] == '\n') {
      size = 80;
      next = start + 81;
    }
    if (size != 0 && ReadUsualCardLine(number, std::string_view(at, size), card)) {
      start = next;
      continue;
    }
    metcore::LineCursor rest(text.substr(start), metcore::LineEnds::kFirstCr);
    std::string_view line;
    std::size_t ignored = 0;
    rest.Next(line, ignored);
    if (!ReadUsualCardLine(number, line, card)) card = ReadCardLine(number, line, file, reporter);
    start += rest.position();
  }
  return lines;
}

HourprepWalk WalkHourprep(const std::vector<CardLine>& lines, const Calendar& calendar, const std::string& file,
                          Reporter& reporter) {
  HourprepWalk walk;
  const int leap_column = hourprep::LeapColumn(calendar.days);
  auto where = [&](std::size_t index) { return Location{file, index + 1, 0}; };
  std::function<void()> flush_pending;
  auto stop = [&](std::size_t index, std::string what, int days_written) {
    if (flush_pending) flush_pending();
    walk.stops = true;
    walk.stop_line = index + 1;
    walk.days_written = days_written;
    reporter.Error("hourprep stops", where(index),
                   "hourprep stops at this line: " + what + "; it writes " + std::to_string(days_written) +
                       " daily records of " + std::to_string(calendar.days));
    return walk;
  };
  auto convertible = [&](std::size_t index) { return index < lines.size() && lines[index].convertible; };
  auto date_of = [&](const hourprep::SurfaceRecord& record) {
    char text[24];
    std::snprintf(text, sizeof text, "%02d-%02d hour %02d", record.month, record.day, record.hour);
    return std::string(text);
  };

  // Runs of hours skipped on one held line, said in one message.
  struct SkipRun {
    std::size_t index = 0;
    int day = 0;
    int first_hour = 0;
    int last_hour = 0;
    int count = 0;
  } skip;
  auto flush_skips = [&] {
    if (skip.count == 0) return;
    const std::string hours = skip.count == 1 ? "hour " + TwoDigits(skip.first_hour)
                                              : "hours " + TwoDigits(skip.first_hour) + " to " +
                                                    TwoDigits(skip.last_hour);
    reporter.Warning("hours hourprep skips", where(skip.index),
                     "hourprep skips " + hours + " of " + calendar.Date(skip.day) + " (this line holds hour " +
                         TwoDigits(lines[skip.index].record.hour) + "): " +
                         (skip.count == 1 ? "that hour's" : "those hours'") +
                         " category is 0 in the met file and the other values are the day before's");
    skip.count = 0;
  };
  flush_pending = flush_skips;

  if (lines.size() < 2) {
    walk.stops = true;
    walk.stop_line = lines.size();
    reporter.Error("hourprep stops", Location{file, 0, 0},
                   "the card file has " + std::to_string(lines.size()) +
                       " lines; hourprep needs the opening hour 00 and the hour 01 of 1 January to start and "
                       "stops with an end-of-file error");
    return walk;
  }
  if (!convertible(0)) return stop(0, "a field it cannot convert (run-time error)", 0);
  const hourprep::SurfaceRecord& opening = lines[0].record;
  if (!convertible(1)) return stop(1, "a field it cannot convert (run-time error)", 0);

  const std::size_t line_count = lines.size();
  std::size_t held_index = 1;
  // The held record, and the last one with its hour read as 00 once the
  // file has ended.
  const hourprep::SurfaceRecord* held = &lines[1].record;
  hourprep::SurfaceRecord after_end;
  bool end_of_file = false;
  int loop_month = 1;
  for (int loop_day = 1; loop_day <= calendar.days; ++loop_day) {
    const float julian_day = hourprep::JulianDay(held->month, held->day, leap_column);
    for (int loop_hour = 1; loop_hour <= 24; ++loop_hour) {
      if (loop_hour <= 23) {
        if (held->station != opening.station) {
          return stop(held_index,
                      "station " + std::to_string(held->station) + " is not the first line's " +
                          std::to_string(opening.station) + " (\"ID DOES NOT MATCH\")",
                      loop_day - 1);
        }
        if (held->year != opening.year) {
          return stop(held_index,
                      "year " + std::to_string(held->year) + " is not the first line's " +
                          std::to_string(opening.year) + " (\"YEAR IS ... INSTEAD OF\")",
                      loop_day - 1);
        }
        if (held->month != loop_month) {
          if (held->month != loop_month + 1) {
            return stop(held_index,
                        "month " + std::to_string(held->month) + " where month " + std::to_string(loop_month) +
                            " or " + std::to_string(loop_month + 1) +
                            " is due: a month is missing or out of order (\"MONTH ... DOES NOT AGREE WITH LOOP\")",
                        loop_day - 1);
          }
          loop_month = held->month;
        }
        if (static_cast<int>(julian_day) != loop_day) {
          return stop(held_index,
                      "its day begins with " + date_of(*held) + ", day " +
                          std::to_string(static_cast<int>(julian_day)) + " of the year, where day " +
                          std::to_string(loop_day) + " (" + calendar.Date(loop_day) +
                          ") is due: a day is missing or out of order (\"DAY ... DOES NOT AGREE WITH LOOP\")",
                      loop_day - 1);
        }
        if (held->hour != loop_hour) {
          if (!end_of_file) {
            ++walk.skipped_hours;
            if (skip.count > 0 && (skip.index != held_index || skip.day != loop_day)) flush_skips();
            if (skip.count++ == 0) {
              skip.index = held_index;
              skip.day = loop_day;
              skip.first_hour = loop_hour;
            }
            skip.last_hour = loop_hour;
          }
          continue;
        }
      } else if (held->hour != 0) {
        return stop(held_index,
                    "hour 00 of the next day is due as hour 24 of " + calendar.Date(loop_day) +
                        ", this line holds hour " + std::to_string(held->hour) +
                        " (\"ERROR: MISSING HOUR LOOP VALUE\"); a duplicated or extra line comes before it",
                    loop_day - 1);
      }
      if (end_of_file) {
        flush_skips();
        walk.days_written = loop_day;
        if (loop_day < calendar.days) {
          walk.ends_early = true;
          reporter.Error("card file ends early", where(held_index),
                         "the card file ends here, at " + date_of(lines[held_index].record) + "; hourprep ends the year with day " +
                             std::to_string(loop_day) + " (" + calendar.Date(loop_day) + ") and writes " +
                             std::to_string(loop_day) + " daily records of " + std::to_string(calendar.days) +
                             " as if the year were done",
                         metcore::ExitCode::kIncomplete);
        } else {
          walk.closing_line_absent = true;
        }
        return walk;
      }
      if (held_index + 1 < line_count) {
        if (!lines[held_index + 1].convertible) {
          return stop(held_index + 1, "a field it cannot convert (run-time error)", loop_day - 1);
        }
        held = &lines[++held_index].record;
      } else {
        end_of_file = true;
        after_end = *held;
        after_end.hour = 0;
        held = &after_end;
      }
    }
  }
  flush_skips();
  walk.days_written = calendar.days;
  walk.lines_unread = end_of_file ? 0 : lines.size() - held_index;
  return walk;
}

}  // namespace check::detail
