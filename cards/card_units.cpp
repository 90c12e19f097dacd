// Rounding of a report's values to the card's units and ranges.
#include "cards/card_units.h"

#include <cmath>

namespace cards {

using metcore::Origin;
using sources::Reading;
using sources::Verdict;

metcore::Field CompletenessField(CardField field) {
  switch (field) {
    case CardField::kCeiling: return metcore::Field::kCeiling;
    case CardField::kWindDirection: return metcore::Field::kWindDirection;
    case CardField::kWindSpeed: return metcore::Field::kWindSpeed;
    case CardField::kTemperature: return metcore::Field::kTemperature;
    case CardField::kTotalCover:
    case CardField::kOpaqueCover: return metcore::Field::kCloudCover;
  }
  return metcore::Field::kCloudCover;
}

int RoundHalfAway(double value) {
  // Subtle: a reader's conversion may land a hair off an exact half
  // (36.4999999 for 36.5); values are first taken to a millionth.
  return static_cast<int>(std::round(std::round(value * 1e6) / 1e6));
}

int DirectionTens(double degrees) {
  int tens = RoundHalfAway(degrees / 10.0) % 36;
  if (tens <= 0) tens += 36;  // 00 is calm: north is 36
  return tens;
}

namespace {

// A reading rounded into [low, high], or why there is no value.
CardValue Rounded(const Reading& reading, int low, int high) {
  switch (reading.verdict) {
    case Verdict::kMissing: return {std::nullopt, Origin::kBlank};
    case Verdict::kRejectedQc: return {std::nullopt, Origin::kRejectedQc};
    case Verdict::kObserved: break;
  }
  if (!std::isfinite(reading.value)) return {std::nullopt, Origin::kRange};
  if (reading.value < low - 1.0 || reading.value > high + 1.0) return {std::nullopt, Origin::kRange};
  const int rounded = RoundHalfAway(reading.value);
  if (rounded < low || rounded > high) return {std::nullopt, Origin::kRange};
  return {rounded, Origin::kObserved};
}

}  // namespace

CardValues ConvertReport(const sources::Observation& report) {
  CardValues values;
  // Wind: direction and speed always from this one report.
  CardValue& direction = At(values, CardField::kWindDirection);
  CardValue& speed = At(values, CardField::kWindSpeed);
  speed = Rounded(report.wind_speed, 0, 99);
  switch (report.wind) {
    case sources::Wind::kCalm:
      direction = {0, Origin::kObserved};
      speed = {0, Origin::kObserved};
      break;
    case sources::Wind::kVariable:
    case sources::Wind::kMissing: direction = {std::nullopt, Origin::kBlank}; break;
    case sources::Wind::kDirection: {
      const Reading& degrees = report.wind_direction;
      if (degrees.verdict == Verdict::kRejectedQc) {
        direction = {std::nullopt, Origin::kRejectedQc};
      } else if (degrees.verdict == Verdict::kMissing) {
        direction = {std::nullopt, Origin::kBlank};
      } else if (!std::isfinite(degrees.value) || degrees.value < 0.0 || degrees.value > 360.0) {
        direction = {std::nullopt, Origin::kRange};
      } else {
        direction = {DirectionTens(degrees.value), Origin::kObserved};
      }
      break;
    }
  }
  // A card's temperature has three columns: -99 to 999.
  At(values, CardField::kTemperature) = Rounded(report.temperature, -99, 999);
  CardValue& ceiling = At(values, CardField::kCeiling);
  if (report.ceiling_unlimited && report.ceiling.verdict == Verdict::kObserved) {
    ceiling = {kUnlimitedCeiling, Origin::kObserved};
  } else {
    ceiling = Rounded(report.ceiling, 0, 999);
  }
  At(values, CardField::kTotalCover) = Rounded(report.total_cover, 0, 10);
  At(values, CardField::kOpaqueCover) = Rounded(report.opaque_cover, 0, 10);
  return values;
}

}  // namespace cards
