// The usual card image decoded where it stands in the read buffer: the
// station and date columns from word loads (and from the card before when
// they are the same), the wind and temperature columns when they are blanks
// and digits. Inline, for the hour loop reads a card an hour; any other
// card is left to the field rules (surface_record.cpp).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/card_columns.h"
#include "common/fields.h"

namespace hourprep {

// The columns hourprep takes from one card image.
struct SurfaceRecord {
  std::int32_t station = 0;         // columns 1-5
  std::int32_t year = 0;            // 6-7, two digits
  std::int32_t month = 0;           // 8-9
  std::int32_t day = 0;             // 10-11, day of the month
  std::int32_t hour = 0;            // 12-13, 00 to 23
  std::array<char, 3> ceiling{' ', ' ', ' '};  // 14-16, hundreds of feet, "-" unlimited
  std::int32_t wind_direction = 0;  // 39-40, tens of degrees, 0 calm
  std::int32_t wind_speed = 0;      // 41-42, knots
  std::int32_t temperature = 0;     // 47-49, degrees Fahrenheit
  char cloud_cover = ' ';           // 79, tenths, "-" ten tenths
};

// What the reader of the surface observation file keeps from one usual card
// to the next: its station and date columns (1 to 11) as read and their
// values. The cards of one day differ only from column 12 on, so these
// columns are converted once a day.
struct CardMemory {
  // Eight LFs, which no line holds: no card is remembered yet.
  static constexpr std::uint64_t kNoColumns = 0x0A0A0A0A0A0A0A0Au;
  std::uint64_t station_columns = kNoColumns;  // columns 1-8, in memory order
  std::uint64_t date_columns = kNoColumns;     // columns 6-11 in the first six bytes
  std::int32_t station = 0;
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  // The run's checks of the station, year and month found these columns'
  // values right; they hold for every later card with the same columns.
  // Cleared whenever the record read is not the one remembered.
  bool checked = false;
};

namespace card_detail {

// Columns up to the cloud cover's, the last one read.
inline constexpr std::size_t kCardColumns = common::kCardColumnsRead;

// Where the fields read from the card stand in it.
inline constexpr std::size_t kWindAt = common::kCardWindDirection.offset();
inline constexpr std::size_t kSpeedAt = common::kCardWindSpeed.offset();
inline constexpr std::size_t kTemperatureAt = common::kCardTemperature.offset();
inline constexpr std::size_t kCeilingAt = common::kCardCeiling.offset();
inline constexpr std::size_t kCoverAt = common::kCardOpaqueCover.offset();
static_assert(kSpeedAt == kWindAt + 2, "the wind direction and speed are read from one word");

// The two fields of two columns at `text` when all four columns are digits
// (the wind direction and speed as unpakr writes them), from one load.
inline bool TwoDigitPairs(const char* text, std::int32_t& first, std::int32_t& second) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t word = 0;
    std::memcpy(&word, text, sizeof word);
    if (!common::DigitsInWord<4>(word)) return false;
    word -= 0x30303030u;
    word = word * 10 + (word >> 8);
    first = static_cast<std::int32_t>(word & 0xFFu);
    second = static_cast<std::int32_t>((word >> 16) & 0xFFu);
    return true;
  } else {
    return false;
  }
}

// The field of the two characters in `pair` (the first in the low byte)
// when both are digits.
inline bool TwoDigits(std::uint32_t pair, std::int32_t& value) {
  if (!common::DigitsInWord<2>(pair)) return false;
  value = static_cast<std::int32_t>((pair & 0xFFu) - '0') * 10 + static_cast<std::int32_t>((pair >> 8) - '0');
  return true;
}

inline std::uint32_t Pair(const char* text) {
  return static_cast<unsigned char>(text[0]) | static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8;
}

// The wind and temperature fields of a card whose every column is present,
// when they are blanks and digits. `wind_direction` may be set when the
// answer is false.
[[gnu::always_inline]] inline bool DecodeWindAndTemperature(const char* card, std::int32_t& wind_direction,
                                                            std::int32_t& wind_speed, std::int32_t& temperature) {
  if (!TwoDigitPairs(card + kWindAt, wind_direction, wind_speed) &&
      (!common::ParseBlankLedColumns<2>(card + kWindAt, wind_direction) ||
       !common::ParseBlankLedColumns<2>(card + kSpeedAt, wind_speed)))
    return false;
  // The usual temperature: a blank, then two digits.
  if (card[kTemperatureAt] == ' ' && TwoDigits(Pair(card + kTemperatureAt + 1), temperature)) return true;
  return common::ParseBlankLedColumns<3>(card + kTemperatureAt, temperature);
}

// The character fields from the ceiling's columns on.
inline void TakeCharacterFields(const char* card, SurfaceRecord& record) {
  record.ceiling = {card[kCeilingAt], card[kCeilingAt + 1], card[kCeilingAt + 2]};
  record.cloud_cover = card[kCoverAt];
}

// The card as unpakr writes it: the station and date fields zero-filled,
// wind and temperature blanks and digits. Decoded straight into `record`;
// false, with `record` untouched, for any other card.
//
// Subtle: a comma counts only inside a numeric field, and the usual card's
// numeric fields are blanks and digits; so a comma elsewhere on it (in the
// skipped columns or a character field) changes nothing, and the line need
// not be searched for one.
[[gnu::always_inline]] inline bool DecodeUsualCard(const char* card, SurfaceRecord& record) {
  if (!common::EightDigits(card) || !common::EightDigits(card + 5)) return false;
  std::int32_t wind_direction = 0;
  std::int32_t wind_speed = 0;
  std::int32_t temperature = 0;
  if (!DecodeWindAndTemperature(card, wind_direction, wind_speed, temperature)) return false;
  common::TakeStationAndDate(card, record);
  record.wind_direction = wind_direction;
  record.wind_speed = wind_speed;
  record.temperature = temperature;
  TakeCharacterFields(card, record);
  return true;
}

// The same, with the station and date of the card before taken from
// `memory` when columns 1 to 11 are those of that card, and remembered
// otherwise. Unlike DecodeUsualCard, false may leave some of the card's
// fields in `record`: the caller then decodes the card in full.
[[gnu::always_inline]] inline bool DecodeCard(const char* card, SurfaceRecord& record, CardMemory& memory) {
  std::uint64_t station_columns = 0;
  std::uint64_t date_columns = 0;
  std::memcpy(&station_columns, card, sizeof station_columns);
  std::memcpy(&date_columns, card + 5, sizeof date_columns);
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kSixColumns = 0x0000FFFFFFFFFFFFu;
    if (station_columns == memory.station_columns && (date_columns & kSixColumns) == memory.date_columns) {
      // Columns 1 to 11 are digits, as on the card remembered: the hour's
      // two columns and the rest decide.
      if (!TwoDigits(static_cast<std::uint32_t>(date_columns >> 48), record.hour) ||
          !DecodeWindAndTemperature(card, record.wind_direction, record.wind_speed, record.temperature))
        return false;
      record.station = memory.station;
      record.year = memory.year;
      record.month = memory.month;
      record.day = memory.day;
      TakeCharacterFields(card, record);
      return true;
    }
    date_columns &= kSixColumns;
  }
  if (!DecodeUsualCard(card, record)) return false;
  memory = {station_columns, date_columns, record.station, record.year, record.month, record.day, false};
  return true;
}

}  // namespace card_detail

}  // namespace hourprep
