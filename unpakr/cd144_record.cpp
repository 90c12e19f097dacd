// Layout and output list of the CD144 card image.
#include "unpakr/cd144_record.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/card_columns.h"
#include "common/fields.h"

namespace unpakr {

const common::Layout& Cd144Layout() {
  static const common::Layout layout = {
      common::IntField(5, 5), common::IntField(2, 2), common::IntField(2, 2),
      common::IntField(2, 2), common::IntField(2, 2), common::CharField(3),
      common::Skip(22),       common::CharField(2),   common::CharField(2),
      common::Skip(4),        common::CharField(3),   common::Skip(6),
      common::CharField(1),   common::Skip(22),       common::CharField(1),
  };
  return layout;
}

std::vector<common::OutValue> Cd144Values(const Cd144Fields& fields) {
  return {
      fields.station,
      fields.year,
      fields.month,
      fields.day,
      fields.hour,
      std::string_view(fields.ceiling.data(), fields.ceiling.size()),
      std::string_view(fields.wind_direction.data(), fields.wind_direction.size()),
      std::string_view(fields.wind_speed.data(), fields.wind_speed.size()),
      std::string_view(fields.temperature.data(), fields.temperature.size()),
      std::string_view(&fields.total_cover, 1),
      std::string_view(&fields.opaque_cover, 1),
  };
}

namespace {

// Columns of the card image up to the opaque cover, the last one written.
constexpr std::size_t kCardColumns = 79;

// A zero-filled whole number of W digits: written straight when it fits,
// by the general rule (asterisks, a sign) otherwise.
template <int W>
void PutZeroFilled(char* out, std::int32_t value) {
  static_assert(W >= 1 && W <= 9);
  constexpr std::int32_t kLimit = [] {
    std::int32_t limit = 1;
    for (int i = 0; i < W; ++i) limit *= 10;
    return limit;
  }();
  if (value < 0 || value >= kLimit) {
    common::PutIntegerField(out, value, W, W);
    return;
  }
  common::PutZeroFilledDigits<W>(out, static_cast<std::uint32_t>(value));
}

}  // namespace

void FormatCd144Line(const Cd144Fields& fields, std::string& line) {
  // Subtle: the same text as the layout gives: zero-filled whole numbers
  // (asterisks when too wide), then every column up to 79 written.
  static constexpr std::array<char, kCardColumns> kBlankCard = [] {
    std::array<char, kCardColumns> blanks{};
    blanks.fill(' ');
    return blanks;
  }();
  line.resize(kCardColumns);
  char* card = line.data();
  std::memcpy(card, kBlankCard.data(), kCardColumns);
  using namespace common;
  PutZeroFilled<kCardStation.width>(card + kCardStation.offset(), fields.station);
  PutZeroFilled<kCardYear.width>(card + kCardYear.offset(), fields.year);
  PutZeroFilled<kCardMonth.width>(card + kCardMonth.offset(), fields.month);
  PutZeroFilled<kCardDay.width>(card + kCardDay.offset(), fields.day);
  PutZeroFilled<kCardHour.width>(card + kCardHour.offset(), fields.hour);
  std::copy(fields.ceiling.begin(), fields.ceiling.end(), card + kCardCeiling.offset());
  std::copy(fields.wind_direction.begin(), fields.wind_direction.end(), card + kCardWindDirection.offset());
  std::copy(fields.wind_speed.begin(), fields.wind_speed.end(), card + kCardWindSpeed.offset());
  std::copy(fields.temperature.begin(), fields.temperature.end(), card + kCardTemperature.offset());
  card[kCardTotalCover.offset()] = fields.total_cover;
  card[kCardOpaqueCover.offset()] = fields.opaque_cover;
}

}  // namespace unpakr
