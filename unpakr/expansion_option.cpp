// Wind speed overpunch, temperature sign, cover characters and opaque cover fill.
#include "unpakr/expansion_option.h"

#include <string_view>

#include "common/fields.h"

namespace unpakr {

namespace {

// Overpunched tens digits 0 to 9 of speeds from 100 to 199 knots.
constexpr std::string_view kOverpunchedTens = "}JKLMNOPQR";

// Ceilings below this compare as low cloud (under 7,000 feet).
constexpr std::string_view kLowCeilingLimit = "070";
constexpr std::string_view kUnlimitedCeiling = "---";

}  // namespace

const common::Layout& ProgressLayout() {
  static const common::Layout layout = {
      common::Literal("    * * * EXPANDING - STATION/YEAR: "),
      common::IntField(5, 5),
      common::Literal(" "),
      common::IntField(2, 2),
  };
  return layout;
}

std::vector<common::OutValue> ProgressValues(const CompressedRecord& record) {
  return {record.station, record.year};
}

std::int32_t FieldValue(std::span<const char> field) {
  std::string_view text = FieldText(field);
  text = text.substr(0, text.find(','));
  return common::ParseIntegerField(text);
}

namespace {

// FieldValue of a three-column field, the usual text (blanks, digits) converted inline.
std::int32_t ThreeColumnValue(std::span<const char, 3> field) {
  std::int32_t value = 0;
  if (common::ParseBlankLedColumns<3>(field.data(), value)) return value;
  return FieldValue(field);
}

}  // namespace

std::array<char, 2> ExpandWindSpeed(std::span<const char, 3> field) {
  if (IsBlank(field)) return {' ', ' '};
  const std::int32_t speed = ThreeColumnValue(field);
  if (speed <= 99) return {field[1], field[2]};
  if (speed <= 199) return {kOverpunchedTens[static_cast<std::size_t>(speed / 10 - 10)], field[2]};
  return {' ', field[2]};
}

std::array<char, 3> ExpandTemperature(std::span<const char, 3> field) {
  std::array<char, 3> columns{field[0], field[1], field[2]};
  if (IsBlank(field)) return columns;
  const std::int32_t temperature = ThreeColumnValue(field);
  if (temperature >= 0) return columns;
  if (field[0] == '-') return columns;  // "-05", "-12": already signed in column 47
  // Subtle: a sign that is not in the first column, as in " -8", would
  // become "--8" if column 47 were simply overwritten. Write the sign and
  // the magnitude in two zero-filled digits instead. The sign takes one of
  // the three columns after a leading blank, so the magnitude is one digit.
  const std::int32_t magnitude = -temperature;
  return {'-', static_cast<char>('0' + magnitude / 10 % 10), static_cast<char>('0' + magnitude % 10)};
}

char OpaqueCover(const CompressedRecord& record) {
  if (!IsBlank(record.opaque_cover)) return CoverCharacter(record.opaque_cover);
  if (!IsBlank(record.total_cover)) return CoverCharacter(record.total_cover);
  if (IsBlank(record.ceiling)) return ' ';
  // "---" also sorts below "070", so the unlimited ceiling is tested first.
  if (Compare(record.ceiling, kUnlimitedCeiling) == Comparison::kEqual) return '0';
  if (Compare(record.ceiling, kLowCeilingLimit) == Comparison::kLess) return '7';
  return '0';
}

Cd144Fields ExpandRecord(const CompressedRecord& record) {
  Cd144Fields fields;
  fields.station = record.station;
  fields.year = record.year;
  fields.month = record.month;
  fields.day = record.day;
  fields.hour = record.hour;
  fields.ceiling = record.ceiling;
  fields.wind_direction = record.wind_direction;
  fields.wind_speed = ExpandWindSpeed(record.wind_speed);
  fields.temperature = ExpandTemperature(record.temperature);
  fields.opaque_cover = OpaqueCover(record);
  fields.total_cover = CoverCharacter(record.total_cover);
  return fields;
}

}  // namespace unpakr
