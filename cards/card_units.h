// One report's values in the units of the card image, rounded as the card
// holds them: whole knots, tens of degrees (00 calm; a direction that rounds
// to 0 is 36), whole degrees Fahrenheit (halves away from zero), ceiling in
// hundreds of feet or unlimited, cover in tenths.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "metcore/completeness.h"
#include "metcore/ledger.h"
#include "sources/observation.h"

namespace cards {

// The fields of a card line, in the order of the ledger's columns
// (metcore::kHourFields).
enum class CardField : std::size_t { kCeiling, kWindDirection, kWindSpeed, kTemperature, kTotalCover, kOpaqueCover };
inline constexpr std::size_t kCardFields = 6;
// The five that the completeness rule judges (all but the opaque cover).
inline constexpr std::array<CardField, 5> kJudgedFields{CardField::kTemperature, CardField::kWindSpeed,
                                                        CardField::kWindDirection, CardField::kTotalCover,
                                                        CardField::kCeiling};
metcore::Field CompletenessField(CardField field);

// The ceiling value that stands for unlimited ("---").
inline constexpr int kUnlimitedCeiling = -1;

struct CardValue {
  std::optional<int> value;
  metcore::Origin origin = metcore::Origin::kAbsent;
  bool present() const { return value.has_value(); }
};

using CardValues = std::array<CardValue, kCardFields>;

inline CardValue& At(CardValues& values, CardField field) { return values[static_cast<std::size_t>(field)]; }
inline const CardValue& At(const CardValues& values, CardField field) {
  return values[static_cast<std::size_t>(field)];
}

// Rounding half away from zero of a value in card units.
int RoundHalfAway(double value);
// Degrees to tens of degrees for a direction that is not calm: 1 to 36.
int DirectionTens(double degrees);

// The report's values: observed where it reports them in the card's range,
// else no value and why (blank, rejected-qc, range). A calm is direction 00
// with speed 0; a variable wind has no direction.
CardValues ConvertReport(const sources::Observation& report);

}  // namespace cards
