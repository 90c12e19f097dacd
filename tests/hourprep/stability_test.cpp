// Net radiation index, wind-speed class, stability table and the one-step
// limit of the stability category.
#include "hourprep/stability.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/io_error.h"

namespace hourprep {
namespace {

float Above(float value) { return std::nextafter(value, std::numeric_limits<float>::infinity()); }

TEST(StabilityTest, InsolationClassBands) {
  const struct {
    float elevation;
    int insolation_class;
  } cases[] = {
      {90.0f, 4}, {61.0f, 4}, {Above(60.0f), 4}, {60.0f, 3}, {50.0f, 3}, {Above(35.0f), 3},
      {35.0f, 2}, {20.0f, 2}, {Above(15.0f), 2}, {15.0f, 1}, {0.5f, 1},  {-10.0f, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InsolationClass(c.elevation), c.insolation_class) << "elevation " << c.elevation;
  }
}

// The class from the sine must be the class of the sine's elevation for
// every sine: all of them around each threshold's sine, a sweep of the
// rest, and the domain error outside -1..1.
TEST(StabilityTest, InsolationClassOfTheSineIsTheClassOfItsElevation) {
  const auto same_class = [](float sine) {
    return InsolationClassOfSine(sine) == InsolationClass(ElevationOfSine(sine));
  };
  for (double threshold : {60.0, 35.0, 15.0}) {
    const float near = static_cast<float>(std::sin(threshold * std::acos(-1.0) / 180.0));
    float sine = near;
    for (int step = 0; step < 4096; ++step) sine = std::nextafter(sine, 0.0f);
    int changes = 0;
    int previous = InsolationClassOfSine(sine);
    for (int step = 0; step < 8192; ++step, sine = Above(sine)) {
      ASSERT_TRUE(same_class(sine)) << "sine " << sine << " near the threshold " << threshold;
      changes += InsolationClassOfSine(sine) != previous;
      previous = InsolationClassOfSine(sine);
    }
    EXPECT_EQ(changes, 1) << "threshold " << threshold;
  }
  for (std::uint32_t bits = 0; bits <= std::bit_cast<std::uint32_t>(1.0f); bits += 997) {
    const float sine = std::bit_cast<float>(bits);
    ASSERT_TRUE(same_class(sine)) << "sine " << sine;
    ASSERT_TRUE(same_class(-sine)) << "sine " << -sine;
  }
  for (float sine : {1.0f, -1.0f, 0.0f, -0.0f}) EXPECT_TRUE(same_class(sine)) << "sine " << sine;
  EXPECT_EQ(InsolationClassOfSine(1.0f), 4);
  EXPECT_EQ(InsolationClassOfSine(0.5f), 2);  // 30 degrees
  for (float sine : {Above(1.0f), -Above(1.0f), std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_THROW(InsolationClassOfSine(sine), common::MathDomainError) << "sine " << sine;
  }
}

TEST(StabilityTest, DaytimeIndexFromCloudsAndCeiling) {
  const struct {
    int insolation_class;
    int cloud_cover;
    int ceiling_height;
    int index;
  } cases[] = {
      // Cover 5 or less: the insolation class, whatever the ceiling.
      {4, 0, 998, 4},
      {3, 5, 50, 3},
      {1, 5, 10, 1},
      // Cover 6..10 under a ceiling below 70: class - 2, never below 1.
      {4, 9, 69, 2},
      {2, 6, 50, 1},
      {1, 8, 0, 1},
      // Ceiling 70 up to 160: cover 6..9 class - 1, cover 10 class - 2.
      {4, 8, 70, 3},
      {2, 6, 100, 1},
      {4, 9, 159, 3},
      {3, 10, 70, 1},
      {4, 10, 159, 2},
      {1, 10, 100, 1},
      // Ceiling 160 or more: cover 6..9 the class, cover 10 class - 1.
      {4, 9, 998, 4},
      {4, 10, 998, 3},
      {3, 6, 160, 3},
      {3, 10, 160, 2},
      {1, 10, 1110, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DaytimeIndex(c.insolation_class, c.cloud_cover, c.ceiling_height), c.index)
        << "class " << c.insolation_class << " cover " << c.cloud_cover << " ceiling "
        << c.ceiling_height;
  }
  // Worked cases: cover 10 under an unlimited ceiling at 61 degrees, cover 9
  // likewise, cover 6 at 20 degrees under ceilings of 100 and 50.
  EXPECT_EQ(DaytimeIndex(InsolationClass(61.0f), 10, 998), 3);
  EXPECT_EQ(DaytimeIndex(InsolationClass(61.0f), 9, 998), 4);
  EXPECT_EQ(DaytimeIndex(InsolationClass(20.0f), 6, 100), 1);
  EXPECT_EQ(DaytimeIndex(InsolationClass(20.0f), 6, 50), 1);
  EXPECT_EQ(DaytimeIndex(InsolationClass(50.0f), 10, 70), 1);
}

TEST(StabilityTest, NightIndexAndCategoriesAtThreeKnots) {
  EXPECT_EQ(NightIndex(0), -2);
  EXPECT_EQ(NightIndex(4), -2);
  EXPECT_EQ(NightIndex(5), -1);
  EXPECT_EQ(NightIndex(10), -1);
  EXPECT_EQ(TableCategory(WindSpeedClass(3), NightIndex(4)), 7);
  EXPECT_EQ(TableCategory(WindSpeedClass(3), NightIndex(5)), 6);
}

TEST(StabilityTest, WindSpeedClassAndTableCorners) {
  const struct {
    int knots;
    int wind_class;
  } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {7, 7}, {11, 11}, {12, 12}, {13, 12}, {99, 12}};
  for (const auto& c : cases) EXPECT_EQ(WindSpeedClass(c.knots), c.wind_class) << c.knots;

  // Calm: strongest insolation gives 1, clear night 7; row 12 is never
  // below 3 and never above 4.
  EXPECT_EQ(TableCategory(1, 4), 1);
  EXPECT_EQ(TableCategory(1, 3), 1);
  EXPECT_EQ(TableCategory(2, 3), 2);
  EXPECT_EQ(TableCategory(1, -2), 7);
  EXPECT_EQ(TableCategory(12, 4), 3);
  EXPECT_EQ(TableCategory(12, 3), 4);
  EXPECT_EQ(TableCategory(12, -2), 4);
  EXPECT_EQ(TableCategory(11, -2), 4);
  EXPECT_EQ(TableCategory(10, -2), 5);
  EXPECT_EQ(TableCategory(10, 2), 4);
  EXPECT_EQ(TableCategory(6, 4), 2);
  EXPECT_EQ(TableCategory(5, 4), 1);
  // Index 0 is neutral at every wind speed.
  for (int wind_class = 1; wind_class <= 12; ++wind_class)
    EXPECT_EQ(TableCategory(wind_class, 0), 4);
}

TEST(StabilityTest, DayAndNightUseStrictSunriseAndSunset) {
  DayTerms day;
  day.sunrise = 5.0f;
  day.sunset = 19.0f;
  EXPECT_FALSE(IsDaytime(day, 4));
  EXPECT_FALSE(IsDaytime(day, 5));
  EXPECT_TRUE(IsDaytime(day, 6));
  EXPECT_TRUE(IsDaytime(day, 18));
  EXPECT_FALSE(IsDaytime(day, 19));
  EXPECT_FALSE(IsDaytime(day, 23));
  // The 24th hour is night even when the sunrise falls before midnight.
  day.sunrise = -0.25f;
  EXPECT_FALSE(IsDaytime(day, 0));
  EXPECT_TRUE(IsDaytime(day, 1));
}

// 40 N 75 W on 21 June: sunrise 4.603, sunset 19.447, elevation 73.4 at
// noon (class 4), 3.98 at hour 5 (class 1).
class NetRadiationIndexTest : public testing::Test {
 protected:
  StationTerms station_ = SetUpStation(40.0f, 75.0f, 5.0f);
  DayTerms day_ = SetUpDay(station_, 6, 21, 1);

  int Index(int cloud_cover, int ceiling_height, int hour) {
    return NetRadiationIndex(station_, day_, StabilityInputs{cloud_cover, ceiling_height, hour, 5});
  }
};

TEST_F(NetRadiationIndexTest, OvercastLowCeilingRuleDayAndNight) {
  EXPECT_EQ(Index(10, 69, 12), 0);
  EXPECT_EQ(Index(10, 69, 2), 0);
  EXPECT_EQ(Index(10, 69, 0), 0);
  // At 70 the ordinary rules apply.
  EXPECT_EQ(Index(10, 70, 12), 2);
  EXPECT_EQ(Index(10, 70, 2), -1);
  // Cover 9 under a low ceiling is not overcast.
  EXPECT_EQ(Index(9, 50, 12), 2);
  EXPECT_EQ(Index(9, 50, 2), -1);
}

TEST_F(NetRadiationIndexTest, DaytimeUsesTheElevationOfTheHour) {
  EXPECT_EQ(Index(0, 998, 12), 4);
  EXPECT_EQ(Index(0, 998, 5), 1);
  EXPECT_EQ(Index(0, 998, 4), -2);   // before sunrise
  EXPECT_EQ(Index(0, 998, 20), -2);  // after sunset
  EXPECT_EQ(Index(0, 998, 0), -2);   // the 24th hour
  EXPECT_EQ(Index(5, 998, 20), -1);
}

TEST(StabilityTest, ElevationIsComputedOnlyForDaytimeHoursNotOvercastLow) {
  // Terms whose elevation formula meets a negative square root at noon.
  StationTerms station;
  station.sin_latitude = 1.0f;
  station.cos_latitude = 1.0f;
  DayTerms day;
  day.sin_declination = 1.0f;
  day.cos_declination = 1.0f;
  day.solar_noon = 12.0f;
  day.sunrise = 5.0f;
  day.sunset = 19.0f;
  EXPECT_THROW(NetRadiationIndex(station, day, StabilityInputs{0, 998, 12, 5}),
               common::MathDomainError);
  EXPECT_EQ(NetRadiationIndex(station, day, StabilityInputs{10, 69, 12, 5}), 0);
  EXPECT_EQ(NetRadiationIndex(station, day, StabilityInputs{0, 998, 3, 5}), -2);
  EXPECT_EQ(NetRadiationIndex(station, day, StabilityInputs{0, 998, 0, 5}), -2);
}

TEST(StabilityTest, OneStepLimit) {
  const struct {
    int previous;
    int category;
    int loop_day;
    int loop_hour;
    int limited;
  } cases[] = {
      {2, 5, 3, 7, 3},  // rising by more than one
      {6, 2, 3, 7, 5},  // falling by more than one
      {3, 4, 3, 7, 4},  // one step up or down, or none, stands
      {4, 3, 3, 7, 3},
      {4, 4, 3, 7, 4},
      {0, 6, 1, 1, 6},  // the first hour of the year starts from its own category
      {0, 5, 1, 2, 1},  // day 1, hour 1 skipped: previous still 0
      {2, 7, 2, 1, 3},  // hour 1 of a later day is limited as usual
      {7, 1, 1, 1, 1},  // the start-up rule replaces any previous value
  };
  for (const auto& c : cases) {
    StabilityState state{c.previous};
    EXPECT_EQ(LimitCategory(c.category, c.loop_day, c.loop_hour, state), c.limited)
        << "previous " << c.previous << " category " << c.category;
    EXPECT_EQ(state.previous_category, c.limited);
  }
}

TEST(StabilityTest, ClassifyHourCarriesTheLimitAcrossHoursAndDays) {
  const StationTerms station = SetUpStation(40.0f, 75.0f, 5.0f);
  const DayTerms day = SetUpDay(station, 6, 21, 1);
  StabilityState state;
  // Clear and calm: night 7, noon 1 in the table, reached one step at a time.
  EXPECT_EQ(ClassifyHour(station, day, {0, 998, 1, 0}, 1, 1, state), 7);
  EXPECT_EQ(ClassifyHour(station, day, {0, 998, 12, 0}, 1, 12, state), 6);
  EXPECT_EQ(ClassifyHour(station, day, {0, 998, 13, 0}, 1, 13, state), 5);
  // Overcast low ceiling is neutral at any speed.
  EXPECT_EQ(ClassifyHour(station, day, {10, 50, 14, 30}, 1, 14, state), 4);
  EXPECT_EQ(ClassifyHour(station, day, {10, 50, 0, 0}, 1, 24, state), 4);
  // Hour 1 of the next day follows the 24th hour of the day before.
  EXPECT_EQ(ClassifyHour(station, day, {0, 998, 1, 0}, 2, 1, state), 5);
  EXPECT_EQ(state.previous_category, 5);
}

}  // namespace
}  // namespace hourprep
