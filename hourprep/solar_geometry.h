// Sun of the station: station terms once per run, day terms (julian day,
// declination, solar noon, sunrise, sunset) once per day, solar elevation per hour.
#pragma once

namespace hourprep {

// Terms of the station's position, fixed for the whole run.
struct StationTerms {
  float latitude_radians = 0.0f;
  float sin_latitude = 0.0f;
  float cos_latitude = 0.0f;
  float clock_shift = 0.0f;  // hours; positive when west of the zone meridian
  float angle_shift = 0.0f;  // degrees; the same offset with the opposite sign
};

// Terms of one day, held for all of its 24 hours.
struct DayTerms {
  float julian_day = 0.0f;        // day of the year, a whole number
  float day_angle = 0.0f;         // d, radians
  float double_day_angle = 0.0f;  // 2d, radians
  float sin_d = 0.0f;
  float cos_d = 0.0f;
  float sin_2d = 0.0f;
  float cos_2d = 0.0f;
  float solar_longitude = 0.0f;  // degrees, not reduced to 0..360
  float sin_declination = 0.0f;
  float cos_declination = 0.0f;
  float solar_noon = 0.0f;       // local standard time at the zone meridian, hours
  float q = 0.0f;                // cosine of the hour angle at sunrise
  float half_day_length = 0.0f;  // hours
  float sunrise = 0.0f;          // local standard time, hours
  float sunset = 0.0f;           // local standard time, hours
};

// Station terms from latitude (degrees north), longitude (degrees west) and
// zone (hours behind universal time, west positive).
StationTerms SetUpStation(float latitude, float longitude, float zone);

// The cumulative-day table's column of a year of `days_in_year` days: 2 for
// 366, 1 for any other.
constexpr int LeapColumn(int days_in_year) { return days_in_year == 366 ? 2 : 1; }

// Day of the year from the cumulative-day table: `leap_column` 2 selects the
// 366-day column, any other value the 365-day column. A month outside 1..12
// contributes 0 days.
float JulianDay(int month, int day_of_month, int leap_column);

// Day terms for the date of the day's first surface record. Throws
// common::MathDomainError where the sun does not rise or set on that day.
DayTerms SetUpDay(const StationTerms& station, int month, int day_of_month, int leap_column);

// Solar elevation in degrees at hour `hour` of local standard time.
float SolarElevation(const StationTerms& station, const DayTerms& day, int hour);

// What the solar elevation takes from the station and the day, converted
// once a day: each term is the double that its formula evaluates for it
// (the last one the product of the two sines), so an elevation from these
// terms is the same elevation.
struct ElevationTerms {
  double solar_noon = 0.0;
  double angle_shift = 0.0;
  double cos_declination = 0.0;
  double cos_latitude = 0.0;
  double sines = 0.0;  // sine of the latitude times sine of the declination
};

ElevationTerms ElevationTermsOf(const StationTerms& station, const DayTerms& day);

// SolarElevation from those terms.
float SolarElevation(const ElevationTerms& terms, int hour);

// The two halves of SolarElevation: the sine of the elevation at hour
// `hour`, stored as a 32-bit float, and the elevation in degrees of such a
// sine, its arc sine written as an arc tangent. The second throws
// common::MathDomainError for a sine outside -1..1 (or not a number).
float SineOfElevation(const ElevationTerms& terms, int hour);
float ElevationOfSine(float sin_elevation);

}  // namespace hourprep
