// Card images through unpakr's expansion.
#include "cards/card_writer.h"

#include <array>
#include <charconv>

#include "unpakr/cd144_record.h"
#include "unpakr/expansion_option.h"

namespace cards {

namespace {

// Fills the field from its last column leftwards. The last column always gets a digit, so 0 in two
// columns is " 0", or "00" when zero-filled; 7 in three is "007" zero-filled. Digits beyond N are
// lost from the left (1234 in three columns gives "234"), and value must not be negative.
template <std::size_t N>
void Digits(std::array<char, N>& field, int value, bool zero_filled) {
  for (std::size_t i = N; i-- > 0;) {
    const bool leading = value == 0 && i + 1 < N;
    field[i] = leading && !zero_filled ? ' ' : static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

template <std::size_t N>
void Signed(std::array<char, N>& field, int value) {
  // Right-justified with a leading minus: -5 is " -5", which the expansion
  // writes as "-05".
  char digits[12];
  // Twelve characters hold any 32-bit int, the longest being the 11 of -2147483648, so the error
  // result needs no check.
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  const auto length = static_cast<std::size_t>(end - digits);
  // Text longer than the field would lose its last digits: -100 in three columns would become
  // "-10". The range -99 to 999 kept by ConvertReport rules that out for temperatures.
  const std::size_t pad = length < N ? N - length : 0;
  for (std::size_t i = 0; i < N; ++i) field[i] = i < pad ? ' ' : digits[i - pad];
}

}  // namespace

// A field without a value is skipped and stays as the new record has it. The year keeps two
// digits: 1983 becomes 83.
unpakr::CompressedRecord CompressedHour(int station, const LocalHour& hour, const CardValues& values) {
  unpakr::CompressedRecord record;
  record.station = station;
  record.year = static_cast<int>(hour.date.year()) % 100;
  record.month = static_cast<int>(static_cast<unsigned>(hour.date.month()));
  record.day = static_cast<int>(static_cast<unsigned>(hour.date.day()));
  record.hour = hour.hour;
  if (const auto& ceiling = At(values, CardField::kCeiling).value) {
    // The marker must be caught before Digits, which would turn -1 into "00/".
    if (*ceiling == kUnlimitedCeiling) {
      record.ceiling = {'-', '-', '-'};
    } else {
      Digits(record.ceiling, *ceiling, true);
    }
  }
  if (const auto& direction = At(values, CardField::kWindDirection).value) Digits(record.wind_direction, *direction, true);
  if (const auto& speed = At(values, CardField::kWindSpeed).value) Digits(record.wind_speed, *speed, true);
  if (const auto& temperature = At(values, CardField::kTemperature).value) Signed(record.temperature, *temperature);
  if (const auto& total = At(values, CardField::kTotalCover).value) Digits(record.total_cover, *total, false);
  if (const auto& opaque = At(values, CardField::kOpaqueCover).value) Digits(record.opaque_cover, *opaque, false);
  return record;
}

// Goes through the compressed form, so that a line is expanded and formatted by unpakr's own
// functions.
void FormatCardLine(int station, const LocalHour& hour, const CardValues& values, std::string& line) {
  unpakr::FormatCd144Line(unpakr::ExpandRecord(CompressedHour(station, hour, values)), line);
}

}  // namespace cards
