// Counting values by origin per quarter, and the verdict of the rule.
#include "metcore/completeness.h"

namespace metcore {

namespace {
// Tallies values by field, quarter and origin, and works out shares from the tallies on demand.
// Count adds to a cell and Of reads one; Total and Counted sum those reads over the origins,
// Fraction divides the two sums, and Complete holds each quarter's fraction against a minimum.
std::size_t Index(Field field) { return static_cast<std::size_t>(field); }
std::size_t Index(Origin origin) { return static_cast<std::size_t>(origin); }
}  // namespace

std::string_view FieldName(Field field) {
  switch (field) {
    case Field::kTemperature: return "temperature";
    case Field::kWindSpeed: return "wind speed";
    case Field::kWindDirection: return "wind direction";
    case Field::kCloudCover: return "cloud cover";
    case Field::kCeiling: return "ceiling";
    case Field::kMixingHeight: return "mixing height";
  }
  return "temperature";
}

void Completeness::Count(Field field, int quarter, Origin origin, std::size_t values) {
  // Tested while still signed: cast first, -1 would become a huge index.
  if (quarter < 0 || quarter > 3) return;
  counts_[Index(field)][static_cast<std::size_t>(quarter)][Index(origin)] += values;
}

std::size_t Completeness::Of(Field field, int quarter, Origin origin) const {
  if (quarter < 0 || quarter > 3) return 0;
  return counts_[Index(field)][static_cast<std::size_t>(quarter)][Index(origin)];
}

std::size_t Completeness::Total(Field field, int quarter) const {
  std::size_t total = 0;
  for (std::size_t o = 0; o < kOrigins; ++o) total += Of(field, quarter, static_cast<Origin>(o));
  return total;
}

std::size_t Completeness::Counted(Field field, int quarter) const {
  std::size_t counted = 0;
  for (std::size_t o = 0; o < kOrigins; ++o) {
    const auto origin = static_cast<Origin>(o);
    if (CountsTowardsCompleteness(origin)) counted += Of(field, quarter, origin);
  }
  return counted;
}

double Completeness::Fraction(Field field, int quarter) const {
  const std::size_t total = Total(field, quarter);
  // Without this, 0/0 would give NaN, which is never below a minimum, so Complete would pass an
  // empty quarter.
  if (total == 0) return 0.0;
  return static_cast<double>(Counted(field, quarter)) / static_cast<double>(total);
}

bool Completeness::Has(Field field) const {
  for (int q = 0; q < 4; ++q) {
    if (Total(field, q) > 0) return true;
  }
  return false;
}

bool Completeness::Complete(double min_fraction) const {
  for (std::size_t f = 0; f < kFieldCount; ++f) {
    const auto field = static_cast<Field>(f);
    // A field with no values at all cannot fail the rule, but one with values in a single quarter
    // fails on its empty quarters under any positive minimum.
    if (!Has(field)) continue;
    for (int q = 0; q < 4; ++q) {
      // Strict, so 90 counted of 100 passes a minimum of 0.9.
      if (Fraction(field, q) < min_fraction) return false;
    }
  }
  return true;
}

}  // namespace metcore
