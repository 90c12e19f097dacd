// Station terms, julian days, sunrise, sunset and solar elevation against
// known values for two stations, plus the polar day and night math error.
#include "hourprep/solar_geometry.h"

#include <gtest/gtest.h>

#include <climits>

#include "common/io_error.h"

namespace hourprep {
namespace {

// At 75 W in zone 5 the station stands on its zone meridian (15 * 5 = 75), so both station shifts
// are zero and solar noon differs from 12 only by the day's own correction.
TEST(SolarGeometryTest, DayOneTerms) {
  const StationTerms station = SetUpStation(40.0f, 75.0f, 5.0f);
  const DayTerms day = SetUpDay(station, 1, 1, 1);
  // Day 1 gives a day angle of exactly 0, hence sine 0 and cosine 1. The exact comparisons here
  // pin the float results to the last bit, so even a reordering of the arithmetic can fail them.
  EXPECT_EQ(day.julian_day, 1.0f);
  EXPECT_EQ(day.day_angle, 0.0f);
  EXPECT_EQ(day.sin_d, 0.0f);
  EXPECT_EQ(day.cos_d, 1.0f);
  EXPECT_EQ(day.solar_longitude, 279.85367f);
  EXPECT_NEAR(day.sin_declination, -0.391981, 5e-7);
  EXPECT_EQ(day.solar_noon, 12.056494f);
}

TEST(SolarGeometryTest, StationShifts) {
  const StationTerms meridian = SetUpStation(40.0f, 75.0f, 5.0f);
  EXPECT_EQ(meridian.clock_shift, 0.0f);
  EXPECT_EQ(meridian.angle_shift, 0.0f);

  // Longitude counts positive to the west. The clock shift is 97.6 / 15 - 6 = 0.506667 hours, and
  // the angle shift is 15 * 6 - 97.6 = -7.6 degrees, the same offset with the opposite sign.
  const StationTerms west = SetUpStation(35.4f, 97.6f, 6.0f);
  EXPECT_NEAR(west.clock_shift, 0.506667, 5e-7);
  // 97.6 as a float is 97.59999847, so the angle shift sits just above -7.6.
  EXPECT_NEAR(west.angle_shift, -7.6, 2e-6);
}

// Sunrise and sunset are decimal hours of zone time, so 7.453 is about 7:27.
struct SunCase {
  float latitude;
  float longitude;
  float zone;
  int month;
  int day_of_month;
  double sunrise;
  double sunset;
  int hour;          // hour of the elevation below, or -1 for none
  double elevation;  // degrees
};

class SunTimesTest : public testing::TestWithParam<SunCase> {};

TEST_P(SunTimesTest, SunriseSunsetAndElevationToThreeDecimals) {
  const SunCase& c = GetParam();
  const StationTerms station = SetUpStation(c.latitude, c.longitude, c.zone);
  const DayTerms day = SetUpDay(station, c.month, c.day_of_month, 1);
  // The expected values are rounded to three decimals, so the tolerance is half a unit of the
  // third.
  EXPECT_NEAR(day.sunrise, c.sunrise, 5e-4);
  EXPECT_NEAR(day.sunset, c.sunset, 5e-4);
  if (c.hour >= 0) {
    EXPECT_NEAR(SolarElevation(station, day, c.hour), c.elevation, 5e-4);
  }
}

// Day 172 of a 365-day year is 21 June.
INSTANTIATE_TEST_SUITE_P(
    TwoStations, SunTimesTest,
    testing::Values(SunCase{40.0f, 75.0f, 5.0f, 1, 1, 7.453, 16.660, 12, 26.917},
                    SunCase{40.0f, 75.0f, 5.0f, 6, 21, 4.603, 19.447, 12, 73.437},
                    SunCase{35.4f, 97.6f, 6.0f, 1, 1, 7.738, 17.388, -1, 0.0},
                    SunCase{35.4f, 97.6f, 6.0f, 6, 21, 5.335, 19.728, 10, 55.082}));

TEST(SolarGeometryTest, StationEastOfZoneMeridianSeesTheSunAnHourEarlier) {
  const StationTerms meridian = SetUpStation(40.0f, 75.0f, 5.0f);
  // 60 / 15 - 5 = -1 hour and 75 - 60 = 15 degrees.
  const StationTerms east = SetUpStation(40.0f, 60.0f, 5.0f);
  EXPECT_EQ(east.clock_shift, -1.0f);
  EXPECT_EQ(east.angle_shift, 15.0f);
  for (int month : {1, 6}) {
    const DayTerms at_meridian = SetUpDay(meridian, month, 21, 1);
    const DayTerms at_east = SetUpDay(east, month, 21, 1);
    EXPECT_NEAR(at_east.sunrise, at_meridian.sunrise - 1.0, 1e-5);
    EXPECT_NEAR(at_east.sunset, at_meridian.sunset - 1.0, 1e-5);
    // Both stations share latitude and day, so clock hour 11 in the east must find the sun where
    // hour 12 finds it on the meridian.
    EXPECT_NEAR(SolarElevation(east, at_east, 11), SolarElevation(meridian, at_meridian, 12), 1e-4);
  }
}

TEST(SolarGeometryTest, SunBelowHorizonGivesNegativeElevation) {
  const StationTerms station = SetUpStation(40.0f, 75.0f, 5.0f);
  const DayTerms day = SetUpDay(station, 6, 21, 1);
  // The elevation is not cut off at zero, so hours outside daylight keep their sign.
  EXPECT_LT(SolarElevation(station, day, 4), 0.0f);  // before the 4.603 sunrise
  EXPECT_GT(SolarElevation(station, day, 5), 0.0f);
}

// Column 1 is the 365-day year and column 2 the leap year.
struct JulianCase {
  int month;
  int day_of_month;
  int leap_column;
  float julian_day;
};

TEST(SolarGeometryTest, JulianDayFromCumulativeDayTable) {
  // The result is the days before the month plus the day: 21 June gives 151 + 21 = 172, or 152 +
  // 21 = 173 in a leap year. The extreme rows require that no month outside the table is used as
  // an index and that the sum does not overflow an int.
  const JulianCase cases[] = {
      {1, 1, 1, 1.0f},
      {2, 28, 1, 59.0f},
      {3, 1, 1, 60.0f},
      {12, 31, 1, 365.0f},
      {2, 29, 2, 60.0f},
      {3, 1, 2, 61.0f},
      {12, 31, 2, 366.0f},
      {6, 21, 1, 172.0f},
      {6, 21, 2, 173.0f},
      // A month outside 1..12 adds no days.
      {0, 5, 1, 5.0f},
      {13, 5, 2, 5.0f},
      {-40, 7, 1, 7.0f},
      {INT_MIN, 3, 1, 3.0f},
      // 335 + INT_MAX does not fit an int; its nearest float is 2^31 + 256.
      {12, INT_MAX, 2, 2147483904.0f},
  };
  for (const JulianCase& c : cases) {
    EXPECT_EQ(JulianDay(c.month, c.day_of_month, c.leap_column), c.julian_day)
        << "month " << c.month << " day " << c.day_of_month << " column " << c.leap_column;
  }
  // The leap column given to SetUpDay must reach the julian day.
  const StationTerms station = SetUpStation(40.0f, 75.0f, 5.0f);
  EXPECT_EQ(SetUpDay(station, 12, 31, 2).julian_day, 366.0f);
}

// At latitude 80 the sun neither rises nor sets once its declination passes about 10 degrees
// either way. Near the solstices it is about 23.4, so there is no sunrise hour to compute, whether
// the sun stays up or down.
TEST(SolarGeometryTest, PolarNightAndPolarDayRaiseTheMathError) {
  const StationTerms arctic = SetUpStation(80.0f, 0.0f, 0.0f);
  EXPECT_THROW(SetUpDay(arctic, 12, 21, 1), common::MathDomainError);
  EXPECT_THROW(SetUpDay(arctic, 6, 21, 1), common::MathDomainError);
  const StationTerms antarctic = SetUpStation(-80.0f, 0.0f, 0.0f);
  EXPECT_THROW(SetUpDay(antarctic, 12, 21, 1), common::MathDomainError);
  // The same latitude in spring has a sunrise and a sunset.
  EXPECT_NO_THROW(SetUpDay(arctic, 3, 21, 1));
}

}  // namespace
}  // namespace hourprep
