// Card lines of the surface observation file as the check reads them.
#include <cstdint>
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

// The characters ReadCardLine accepts for a cloud cover; ReadUsualCardLine tests for the same set
// by hand, so the two must change together.
constexpr std::string_view kCoverCharacters = "0123456789-";

// Blanks, then at least one digit (after a minus sign where `signed_field`).
// Returns the 0-based offset of the first character that breaks the form,
// or npos when the field has it.
std::size_t BadDigit(std::string_view field, bool signed_field) {
  // Once the digits begin, a blank breaks the form too: "1 2" gives 1, and " 1A" gives 2.
  std::size_t at = 0;
  while (at < field.size() && field[at] == ' ') ++at;
  // A blank field counts as bad at its first column; where blanks are allowed, BadOptionalDigit
  // has to test for them before calling this.
  if (at == field.size()) return 0;  // all blank
  if (signed_field && field[at] == '-') ++at;
  // A minus sign with nothing after it: "  -" gives 2, the sign itself, so the offset stays inside
  // the field.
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

struct NumericColumns {
  common::CardColumns columns;
  const char* name;
  bool optional;  // blank allowed (a missing value)
  bool signed_field;
};

// ReadCardLine goes through these in order and stops at the first bad one, so the order decides
// which field is named when several are wrong.
constexpr NumericColumns kNumericColumns[] = {
    {kCardStation, "station", false, false},      {kCardYear, "year", false, false},
    {kCardMonth, "month", false, false},          {kCardDay, "day", false, false},
    {kCardHour, "hour", false, false},            {kCardWindDirection, "wind direction", true, false},
    {kCardWindSpeed, "wind speed", true, false},  {kCardTemperature, "temperature", true, true},
};

// A field's columns of a line that has them all.
std::string_view Columns(std::string_view text, common::CardColumns field) {
  // The offset must not lie past the end of the text, or substr throws; ReadCardLine calls this
  // only after it has checked the length.
  return text.substr(field.offset(), field.width);
}

// A line of the compressed surface file: station, date and hour in digits,
// and no more than its 28 columns (and a few blanks).
bool LooksCompressed(std::string_view line) {
  // Thirteen is five digits of station and two each of year, month, day and hour. The answer only
  // chooses which message a line of the wrong length gets.
  if (line.size() < 13 || line.size() > 40) return false;
  for (std::size_t i = 0; i < 13; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  return true;
}

// The cast to unsigned makes one comparison enough: a character below '0' wraps round to a large
// value, as a blank does (32 - 48 becomes 240).
bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// A field that every card image has: blanks, then at least one digit.
template <std::size_t W>
bool TakeDigits(const char* text, std::int32_t& value) {
  // ParseBlankLedColumns also accepts a field that is all blank, so the last column is tested
  // first; a required field left blank then fails here.
  return IsDigit(text[W - 1]) && common::ParseBlankLedColumns<W>(text, value);
}

// The temperature's three columns: blanks (a missing value, read as 0), or
// blanks, an optional minus sign and at least one digit.
bool TakeTemperature(const char* text, std::int32_t& value) {
  // Takes the blank and unsigned forms; what is left to try is "-12", read as -(1 * 10 + 2), and "
  // -5". Other forms, such as "-5 " or "- 5", return false and leave the line to ReadCardLine.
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
  // Stops at the last column at the latest, so at least one character is kept: " -5" gives "-5"
  // and "  7" gives "7".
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

// Takes off whole months until the rest fits. Day 60 of a common year leaves 29 after January and
// 1 after February, so March; in a leap year the 29 fits February. Days past the end of the year
// give 12.
int Calendar::Month(int day_of_year) const {
  int month = 1;
  while (month < 12 && day_of_year > DaysInMonth(month)) day_of_year -= DaysInMonth(month++);
  return month;
}

// The full reading, with messages. The checks run from the coarsest to the finest (comma,
// characters, length, digits, date), each relying on those before it, and only the first failure
// is reported. Values and origins are worked out only for a line that passes them all.
CardLine ReadCardLine(std::size_t number, std::string_view text, const std::string& file, Reporter& reporter) {
  CardLine card;
  card.line = number;
  try {
    // Tried on the raw line before any check, so that `convertible` tells whether hourprep itself
    // could read it, apart from whether it is a proper card image; the messages below use the
    // difference.
    hourprep::ParseSurfaceRecord(text, card.record);
    card.convertible = true;
  } catch (const common::ConversionError&) {
    card.convertible = false;
  }
  auto fail = [&](std::string_view kind, std::size_t column, std::string what) {
    // Keeps the first finding only: one wrong column often upsets others, and a line should not be
    // reported twice.
    if (card.fault.empty()) {
      card.fault = kind;
      reporter.Error(fmt::format("lines that are not card images ({})", kind),
                     Location{file, number, column}, std::move(what));
    }
  };

  if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
    // Offsets in the text count from 0 and reported columns from 1, hence the + 1 here and below.
    fail("comma", comma + 1,
         "a comma in a card image: hourprep's reader ends the field there and shifts every later column; "
         "card images hold no commas");
  }
  if (card.fault.empty()) {
    // The first byte that is not printable ASCII, if any.
    std::size_t i = common::FirstUnprintable(text);
    if (i < text.size()) {
      fail("character", i + 1,
           fmt::format("byte 0x{:02X} in a card image, which holds only printable ASCII; is this a card file?",
                       static_cast<unsigned char>(text[i])));
    }
  }
  // From here on, a line without a fault has every column up to 79, which the column look-ups
  // below depend on.
  if (card.fault.empty() && text.size() != 79 && text.size() != 80) {
    if (LooksCompressed(text)) {
      fail("compressed", text.size() + 1,
           fmt::format("a line of {} columns that looks like the compressed surface file, not a card image of 79 "
                       "or 80 columns; expand it first (unpakr, answer 1) and give hourprep the card file",
                       text.size()));
    } else {
      // Points at the first column missing or the first too many: 76 for a line of 75 columns, 81
      // for one of 83.
      fail("length", text.size() < 79 ? text.size() + 1 : 81,
           fmt::format("a card image has 79 or 80 columns, this line has {}; hourprep would read its columns "
                       "where they are not",
                       text.size()));
    }
  }
  for (const NumericColumns& field : kNumericColumns) {
    // Also keeps lines of the wrong length, whose columns may not exist, away from the look-up
    // below.
    if (!card.fault.empty()) break;
    // The line has its 79 or 80 columns here.
    const std::size_t first = field.columns.first;
    const std::string_view columns = Columns(text, field.columns);
    const std::size_t bad = field.optional ? BadOptionalDigit(columns, field.signed_field)
                                           : BadDigit(columns, field.signed_field);
    if (bad == std::string_view::npos) continue;
    const std::string range = fmt::format("{}-{}", first, field.columns.last());
    // Only required fields get here blank, as BadOptionalDigit has already passed the optional
    // ones.
    if (common::IsBlank(columns)) {
      // Names the whole field from its first column, since no single character is to blame.
      fail("digits", first, fmt::format("the {} (columns {}) is blank; every card image has it", field.name, range));
    } else if (first == kCardWindSpeed.first && std::string_view("}JKLMNOPQR").find(columns[0]) != std::string_view::npos) {
      fail("digits", first,
           fmt::format("wind speed '{}' is 100 knots or more written with an overpunch; hourprep reads only two "
                       "plain digits and stops with a conversion error here",
                       columns));
    } else {
      // `first` counts from 1 and `bad` from 0, so their sum is the column of the offending
      // character as reported.
      fail("digits", first + bad,
           fmt::format("the {} (columns {}) holds '{}', not a whole number in its columns{}", field.name, range,
                       columns, card.convertible ? "" : "; hourprep stops here with a conversion error"));
    }
  }

  // Catches what the table above does not explain: each numeric field has its form, yet the
  // conversion failed. The field is not known here, so the message points at column 1.
  if (card.fault.empty() && !card.convertible) {
    fail("digits", 1, "hourprep cannot convert a field of this line and would stop with a conversion error");
  }
  if (card.fault.empty()) {
    const Calendar calendar = Calendar::OfYear(card.record.year);
    const hourprep::SurfaceRecord& record = card.record;
    // The month is tested first because the number of days is looked up by it; the year decides
    // whether 29 February passes.
    if (record.month < 1 || record.month > 12) {
      fail("date", kCardMonth.first, fmt::format("month {} is outside 1 to 12", record.month));
    } else if (record.day < 1 || record.day > calendar.DaysInMonth(record.month)) {
      fail("date", kCardDay.first,
           fmt::format("day {} is outside 1 to {} for month {}", record.day, calendar.DaysInMonth(record.month),
                       record.month));
    } else if (record.hour < 0 || record.hour > 23) {
      fail("date", kCardHour.first, fmt::format("hour {} is outside 00 to 23", record.hour));
    }
  }
  card.card_image = card.fault.empty();
  if (!card.card_image) {
    // A line that is no card image has none of its fields taken as observed, and its values are
    // not filled in.
    card.origins.fill(Origin::kRange);
    return card;
  }

  // The observed values, with their origins.
  auto warn = [&](HourField field, std::size_t column, std::string what) {
    // A value out of range is a warning, not a fault: the line stays a card image and keeps the
    // value's text, but the origin sets it apart from observed ones.
    card.origins[field] = Origin::kRange;
    reporter.Warning(fmt::format("values out of range ({})", metcore::kHourFields[field]),
                     Location{file, number, column}, std::move(what));
  };
  const hourprep::SurfaceRecord& record = card.record;
  const std::string_view ceiling = Columns(text, kCardCeiling);
  // The values hold the card's own characters without the blanks around them, not the converted
  // numbers, so "05" stays "05".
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
  // Blank is tested before the number, because a blank field does not show in the converted value.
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
  // No range test is needed: the field has passed as blank or digits, and two columns hold at most
  // 99.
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
    // `column` counts from 1. A blank leaves the value empty and is told from a cover of zero by
    // its origin.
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

// The quick reading for lines with nothing to report; it writes no message. It must accept only
// lines that ReadCardLine would pass without an error or a warning, and give the same values and
// origins for them. On false the card may be partly filled, so the caller has to replace it whole.
bool ReadUsualCardLine(std::size_t number, std::string_view text, CardLine& card) {
  if (text.size() != 79 && text.size() != 80) return false;
  const char* columns = text.data();
  if (common::HasCommaOrUnprintable(columns, text.size())) return false;

  // The card as hourprep's decoder takes it, or with its station and date
  // not zero-filled or a temperature below zero.
  hourprep::SurfaceRecord& record = card.record;
  // When the quick decoder declines, the fields are read one by one with blanks allowed in front.
  // The station and date need a digit, while wind and temperature may be blank.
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
    // The loop-free reading above covers the numeric fields only; this fills in the rest of the
    // record, which the decoder would otherwise have done.
    hourprep::card_detail::TakeCharacterFields(columns, record);
  }
  // The month must be known to be 1 to 12 before the day is tested against it. The hour needs no
  // lower bound, as its columns admit no minus sign.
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
    // A mixed field such as "12 " is left to ReadCardLine, which words the warning.
    return false;
  }

  // A numeric field in its form is blank only when its last column is.
  const char* direction = columns + kCardWindDirection.offset();
  if (direction[1] == ' ') {
    card.values[kWindDirection] = CardText();
    card.origins[kWindDirection] = Origin::kBlank;
  } else if (record.wind_direction <= 36) {
    // Leaves out the leading blank, so " 5" becomes "5" and "05" is kept as it is.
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
    // The same limits as in ReadCardLine; a value beyond them has to go there to be reported.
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
  // Set only once every field has passed. The fault is cleared as well, so nothing from an earlier
  // use of the card remains.
  card.line = number;
  card.convertible = true;
  card.card_image = true;
  card.fault = {};
  return true;
}

// Tries the quick reading on each line and falls back to the full one. Every line gets an entry,
// good or not, so entry i always belongs to line i + 1.
std::vector<CardLine> ReadCardLines(std::string_view text, const std::string& file, Reporter& reporter) {
  std::vector<CardLine> lines;
  // An estimate from the usual 81 bytes a line (80 columns and LF, or 79 and CR LF); shorter lines
  // only make the vector grow.
  lines.reserve(text.size() / 81 + 1);
  std::size_t start = 0;
  while (start < text.size()) {
    // Taken before the new entry is added, so the first line is number 1.
    const std::size_t number = lines.size() + 1;
    CardLine& card = lines.emplace_back();
    // The usual line end after 79 or 80 columns: CR LF or LF alone. The line
    // is then as SplitLines cuts it when those columns hold no CR or LF,
    // which ReadUsualCardLine makes sure of.
    const char* at = text.data() + start;
    const std::size_t left = text.size() - start;
    std::size_t size = 0;
    std::size_t next = 0;
    // This test must come before the one for 80 columns and LF, which would also match these bytes
    // and count the CR as a column. Each test of `left` keeps the reads inside the text.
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
    // The size is still 0 when no usual line end was found, for example on a last line that ends
    // with the text.
    if (size != 0 && ReadUsualCardLine(number, std::string_view(at, size), card)) {
      start = next;
      continue;
    }
    // The cursor starts afresh at this line, so its own line number is of no use here, and its
    // position counts from `start`.
    metcore::LineCursor rest(text.substr(start), metcore::LineEnds::kFirstCr);
    std::string_view line;
    std::size_t ignored = 0;
    rest.Next(line, ignored);
    // A line with an unusual end can still be a usual card, so the quick reading gets another try
    // with the line as the cursor cuts it. If it fails, the assignment replaces whatever it left
    // in the card.
    if (!ReadUsualCardLine(number, line, card)) card = ReadCardLine(number, line, file, reporter);
    start += rest.position();
  }
  return lines;
}

}  // namespace check::detail
