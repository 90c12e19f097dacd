// Hourly mixing heights of the worked day (sunrise 6.1351, sunset 18.1203)
// and the pre-sunrise category carried from hour to hour and day to day.
#include "hourprep/mixing_height.h"

#include <gtest/gtest.h>

namespace hourprep {
namespace {

constexpr float kSunrise = 6.1351f;
constexpr float kSunset = 18.1203f;
constexpr double kTwoDecimals = 0.005;

// Previous afternoon 1500, current morning 300 and afternoon 1600, next
// morning 400 and afternoon 1400.
constexpr MixingHeightWindow kWindow{1200.0f, 1500.0f, 300.0f, 1600.0f, 400.0f, 1400.0f};

// The same days as seen by the 24th hour, with the window moved on by one.
constexpr MixingHeightWindow kMovedOnWindow{300.0f, 1600.0f, 400.0f, 1400.0f, 999.0f, 999.0f};

struct HourCase {
  int hour;
  int category;
  int pre_sunrise_before;
  double hlh1;
  double hlh2;
  int pre_sunrise_after;
};

TEST(MixingHeightTest, WorkedDay) {
  const HourCase cases[] = {
      // Before sunrise: the hour's category decides and is kept.
      {3, 6, 0, 1544.67, 300.0, 6},
      {3, 4, 0, 1544.67, 1544.67, 4},
      {6, 5, 4, 1559.76, 300.0, 5},  // 6 <= 6.1351 is still before sunrise
      // Morning: the pre-sunrise category decides, not the hour's own.
      {10, 6, 6, 786.26, 938.83, 6},
      {10, 4, 6, 786.26, 938.83, 6},
      {10, 6, 4, 1579.88, 1579.88, 4},
      {7, 2, 0, 175.95, 442.96, 0},  // start of the run: category 0 is not neutral
      {14, 2, 6, 1600.0, 1600.0, 6},
      // Afternoon up to sunset: the current afternoon value.
      {16, 1, 6, 1600.0, 1600.0, 6},
      {18, 4, 4, 1600.0, 1600.0, 4},
      // Evening.
      {20, 5, 6, 1581.09, 1216.37, 6},
      {20, 4, 6, 1581.09, 1581.09, 6},
      {23, 6, 6, 1550.91, 604.09, 6},
  };
  for (const HourCase& c : cases) {
    MixingHeightState state{c.pre_sunrise_before};
    const MixingHeights heights =
        InterpolateHour(c.hour, kSunrise, kSunset, c.category, kWindow, state);
    EXPECT_NEAR(heights.HLH1, c.hlh1, kTwoDecimals)
        << "hour " << c.hour << " category " << c.category;
    EXPECT_NEAR(heights.HLH2, c.hlh2, kTwoDecimals)
        << "hour " << c.hour << " category " << c.category;
    EXPECT_EQ(state.pre_sunrise_category, c.pre_sunrise_after) << "hour " << c.hour;
  }
}

TEST(MixingHeightTest, TwentyFourthHourIsBeforeSunriseOfTheMovedOnWindow) {
  // Row 2 ends the evening at the following day's morning value.
  MixingHeightState state{6};
  MixingHeights heights = InterpolateHour(0, kSunrise, kSunset, 5, kMovedOnWindow, state);
  EXPECT_EQ(heights.HLH2, 400.0f);
  EXPECT_NEAR(heights.HLH1, 1540.85, kTwoDecimals);
  EXPECT_EQ(state.pre_sunrise_category, 5);

  heights = InterpolateHour(0, kSunrise, kSunset, 4, kMovedOnWindow, state);
  EXPECT_NEAR(heights.HLH1, 1540.85, kTwoDecimals);
  EXPECT_EQ(heights.HLH2, heights.HLH1);
  EXPECT_EQ(state.pre_sunrise_category, 4);

  // Also when the sunrise falls before midnight, far east of the zone meridian.
  state.pre_sunrise_category = 4;
  heights = InterpolateHour(0, -0.25f, kSunset, 6, kMovedOnWindow, state);
  EXPECT_EQ(heights.HLH2, 400.0f);
  EXPECT_EQ(state.pre_sunrise_category, 6);
}

TEST(MixingHeightTest, TwentyFourthHourGovernsAMorningWithNoHourBeforeSunrise) {
  // A sunrise before 1:00 leaves the 24th hour of the day before as the last
  // hour before sunrise.
  MixingHeightState state;
  InterpolateHour(0, 7.0f, kSunset, 4, kWindow, state);
  ASSERT_EQ(state.pre_sunrise_category, 4);
  const MixingHeights neutral_morning = InterpolateHour(1, 0.5f, kSunset, 6, kWindow, state);
  EXPECT_NEAR(neutral_morning.HLH1, 1534.61, kTwoDecimals);  // the overnight line
  EXPECT_EQ(neutral_morning.HLH2, neutral_morning.HLH1);
  EXPECT_EQ(state.pre_sunrise_category, 4);

  InterpolateHour(0, 7.0f, kSunset, 6, kWindow, state);
  const MixingHeights stable_morning = InterpolateHour(1, 0.5f, kSunset, 4, kWindow, state);
  // Row 1 rises from 0 at sunrise: 0.5 / 13.5 of the afternoon value.
  EXPECT_NEAR(stable_morning.HLH1, 59.26, kTwoDecimals);
  EXPECT_NEAR(stable_morning.HLH2, 348.15, kTwoDecimals);
}

}  // namespace
}  // namespace hourprep
