// Solar geometry of the station: every named quantity is a 32-bit float, each
// formula is evaluated in double from the stored floats and rounded once.
#include "hourprep/solar_geometry.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "common/calendar.h"
#include "common/io_error.h"

namespace hourprep {
namespace {

// Constants are the nearest 32-bit floats to their decimals, promoted to
// double where they enter a formula.
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kDayAngleRate = 0.0172028f;
constexpr float kLongitudeSin1 = 1.914827f;
constexpr float kLongitudeCos1 = 0.079525f;
constexpr float kLongitudeSin2 = 0.019938f;
constexpr float kLongitudeCos2 = 0.00162f;
constexpr float kLongitudeOffset = 279.9348f;
constexpr float kSinObliquity = 0.39785f;
constexpr float kNoonSin1 = 0.12357f;
constexpr float kNoonCos1 = 0.004289f;
constexpr float kNoonSin2 = 0.153809f;
constexpr float kNoonCos2 = 0.060783f;
constexpr float kNoonHour = 12.0f;
constexpr float kDegreesPerHour = 15.0f;
constexpr float kTwo = 2.0f;
constexpr float kOne = 1.0f;

double D(float value) { return static_cast<double>(value); }

}  // namespace

StationTerms SetUpStation(float latitude, float longitude, float zone) {
  StationTerms terms;
  terms.latitude_radians = static_cast<float>(D(latitude) / D(kDegreesPerRadian));
  terms.sin_latitude = static_cast<float>(std::sin(D(terms.latitude_radians)));
  terms.cos_latitude = static_cast<float>(std::cos(D(terms.latitude_radians)));
  terms.clock_shift = static_cast<float>(D(longitude) / D(kDegreesPerHour) - D(zone));
  terms.angle_shift = static_cast<float>(D(zone) * D(kDegreesPerHour) - D(longitude));
  return terms;
}

float JulianDay(int month, int day_of_month, int leap_column) {
  const auto& column = common::kDaysBeforeMonth[leap_column == 2 ? 1 : 0];
  const std::int64_t days_before =
      (month >= 1 && month <= 12) ? column[static_cast<std::size_t>(month - 1)] : 0;
  // The sum is taken in 64 bits so that no day number can overflow it.
  return static_cast<float>(days_before + static_cast<std::int64_t>(day_of_month));
}

DayTerms SetUpDay(const StationTerms& station, int month, int day_of_month, int leap_column) {
  DayTerms day;
  day.julian_day = JulianDay(month, day_of_month, leap_column);
  day.day_angle = static_cast<float>((D(day.julian_day) - D(kOne)) * D(kDayAngleRate));
  // Subtle: 2d is stored first, and sin 2d and cos 2d are taken of the
  // stored float, not of twice the double day angle.
  day.double_day_angle = static_cast<float>(D(day.day_angle) * D(kTwo));
  day.sin_d = static_cast<float>(std::sin(D(day.day_angle)));
  day.cos_d = static_cast<float>(std::cos(D(day.day_angle)));
  day.sin_2d = static_cast<float>(std::sin(D(day.double_day_angle)));
  day.cos_2d = static_cast<float>(std::cos(D(day.double_day_angle)));

  // Subtle: the terms are added up strictly from left to right in double.
  day.solar_longitude = static_cast<float>(
      D(day.day_angle) * D(kDegreesPerRadian) + D(day.sin_d) * D(kLongitudeSin1) -
      D(day.cos_d) * D(kLongitudeCos1) + D(day.sin_2d) * D(kLongitudeSin2) -
      D(day.cos_2d) * D(kLongitudeCos2) + D(kLongitudeOffset));
  day.sin_declination = static_cast<float>(std::sin(D(day.solar_longitude) / D(kDegreesPerRadian)) *
                                           D(kSinObliquity));
  day.cos_declination = static_cast<float>(
      common::CheckedSqrt(D(kOne) - D(day.sin_declination) * D(day.sin_declination)));
  day.solar_noon = static_cast<float>(D(day.sin_d) * D(kNoonSin1) - D(day.cos_d) * D(kNoonCos1) +
                                      D(day.sin_2d) * D(kNoonSin2) + D(day.cos_2d) * D(kNoonCos2) +
                                      D(kNoonHour));

  day.q = static_cast<float>(-(D(station.sin_latitude) * D(day.sin_declination)) /
                             (D(station.cos_latitude) * D(day.cos_declination)));
  // The arc cosine of q in hours, written as an arc tangent. Where the sun
  // does not rise or set, |q| > 1 and the square root raises the math error.
  day.half_day_length =
      static_cast<float>(std::atan2(common::CheckedSqrt(D(kOne) - D(day.q) * D(day.q)), D(day.q)) /
                         D(kDegreesPerHour) * D(kDegreesPerRadian));
  day.sunrise =
      static_cast<float>(D(day.solar_noon) - D(day.half_day_length) + D(station.clock_shift));
  day.sunset =
      static_cast<float>(D(day.solar_noon) + D(day.half_day_length) + D(station.clock_shift));
  return day;
}

float SolarElevation(const StationTerms& station, const DayTerms& day, int hour) {
  return SolarElevation(ElevationTermsOf(station, day), hour);
}

ElevationTerms ElevationTermsOf(const StationTerms& station, const DayTerms& day) {
  return {D(day.solar_noon), D(station.angle_shift), D(day.cos_declination), D(station.cos_latitude),
          D(station.sin_latitude) * D(day.sin_declination)};
}

float SolarElevation(const ElevationTerms& terms, int hour) { return ElevationOfSine(SineOfElevation(terms, hour)); }

float SineOfElevation(const ElevationTerms& terms, int hour) {
  const float hour_angle =
      static_cast<float>(((D(static_cast<float>(hour)) - terms.solar_noon) * D(kDegreesPerHour) + terms.angle_shift) /
                         D(kDegreesPerRadian));
  return static_cast<float>(std::cos(D(hour_angle)) * terms.cos_declination * terms.cos_latitude + terms.sines);
}

float ElevationOfSine(float sin_elevation) {
  return static_cast<float>(
      std::atan2(D(sin_elevation),
                 common::CheckedSqrt(D(kOne) - D(sin_elevation) * D(sin_elevation))) *
      D(kDegreesPerRadian));
}

}  // namespace hourprep
