// The completeness rule for modelling data: each of temperature, wind speed,
// wind direction, cloud cover and ceiling observed, interpolated or
// substituted for at least 90 % of the hours of each calendar quarter, and
// the mixing heights computed or interpolated for at least 90 % of the days.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "metcore/ledger.h"

namespace metcore {

enum class Field { kTemperature, kWindSpeed, kWindDirection, kCloudCover, kCeiling, kMixingHeight };
inline constexpr std::size_t kFieldCount = 6;

// "temperature", "wind speed", "wind direction", "cloud cover", "ceiling",
// "mixing height".
std::string_view FieldName(Field field);

inline constexpr double kDefaultMinComplete = 0.90;

// Counts of values by origin, per field and calendar quarter (0 for
// January to March).
class Completeness {
 public:
  void Count(Field field, int quarter, Origin origin, std::size_t values = 1);

  std::size_t Total(Field field, int quarter) const;
  std::size_t Counted(Field field, int quarter) const;  // those that count
  std::size_t Of(Field field, int quarter, Origin origin) const;
  // Counted over total; 0 when the quarter has none. Count every line (or
  // day) the year needs, a missing one as kAbsent, so that the total is
  // the quarter's length.
  double Fraction(Field field, int quarter) const;
  // Whether a field was counted at all (hour fields for card files, the
  // mixing height for mixing-height files).
  bool Has(Field field) const;

  // Every quarter of every field counted holds at least `min_fraction`.
  bool Complete(double min_fraction = kDefaultMinComplete) const;

 private:
  static constexpr std::size_t kOrigins = 11;
  // [field][quarter][origin]
  std::array<std::array<std::array<std::size_t, kOrigins>, 4>, kFieldCount> counts_{};
};

}  // namespace metcore
