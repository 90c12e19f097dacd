// Temperature, wind speed, flow vector and randomised flow vector of an
// hour, the calm carry-over, and the random digit table.
#include "hourprep/wind_flow.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "hourprep/random_digits.h"

namespace hourprep {
namespace {

TEST(WindFlowTest, TemperatureInKelvin) {
  const struct {
    int fahrenheit;
    float kelvin;
  } cases[] = {{32, 273.15f}, {0, 255.37079f}, {100, 310.93079f}, {-40, 233.14679f}};
  for (const auto& c : cases) EXPECT_EQ(Temperature(c.fahrenheit), c.kelvin) << c.fahrenheit;
}

TEST(WindFlowTest, WindSpeedNeverBelowOne) {
  const struct {
    int knots;
    float metres_per_second;
  } cases[] = {{0, 1.0f}, {1, 1.0f}, {-7, 1.0f}, {2, 1.02888f}, {10, 5.1444f}};
  for (const auto& c : cases) EXPECT_EQ(WindSpeed(c.knots), c.metres_per_second) << c.knots;
}

TEST(WindFlowTest, FlowVectorPointsDownwind) {
  const struct {
    int direction;
    float flow_vector;
  } cases[] = {{9, 270.0f}, {18, 360.0f}, {27, 90.0f}, {36, 180.0f},
               {0, 180.0f}, {19, 10.0f},  {99, 810.0f}};
  for (const auto& c : cases) EXPECT_EQ(FlowVector(c.direction), c.flow_vector) << c.direction;
}

TEST(WindFlowTest, RandomisedFlowVectorHasOneStrictCorrection) {
  const struct {
    float flow_vector;
    int digit;
    float randomised;
  } cases[] = {
      {358.0f, 9, 3.0f},     {360.0f, 4, 360.0f}, {360.0f, 5, 1.0f},
      {90.0f, 5, 91.0f},     {180.0f, 0, 176.0f},
      {810.0f, 9, 455.0f},    // reduced once only
      {-120.0f, 0, -124.0f},  // nothing corrects a value below 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RandomisedFlowVector(c.flow_vector, c.digit), c.randomised)
        << c.flow_vector << " + digit " << c.digit;
  }
}

TEST(WindFlowTest, CalmHoursKeepTheLastDirection) {
  WindState state{27};
  EXPECT_EQ(ConvertHour(50, 0, 0, 1, 1, state).AFV, 90.0f);
  EXPECT_EQ(ConvertHour(50, 5, 9, 1, 2, state).AFV, 270.0f);
  EXPECT_EQ(state.last_wind_direction, 9);
  EXPECT_EQ(ConvertHour(50, 0, 0, 1, 3, state).AFV, 270.0f);

  // A run that opens calm points at 180 until the first direction.
  WindState calm_start;
  EXPECT_EQ(ConvertHour(50, 0, 0, 1, 1, calm_start).AFV, 180.0f);
  EXPECT_EQ(ConvertHour(50, 0, 0, 1, 2, calm_start).AFV, 180.0f);
  EXPECT_EQ(ConvertHour(50, 4, 36, 1, 3, calm_start).AFV, 180.0f);
  EXPECT_EQ(ConvertHour(50, 0, 0, 1, 4, calm_start).AFV, 180.0f);
  EXPECT_EQ(ConvertHour(50, 4, 9, 1, 5, calm_start).AFV, 270.0f);
}

TEST(WindFlowTest, ConvertHourFillsAllFourValues) {
  WindState state;
  const HourWind wind = ConvertHour(100, 10, 27, 1, 1, state);
  EXPECT_EQ(wind.TEMP, 310.93079f);
  EXPECT_EQ(wind.SPEED, 5.1444f);
  EXPECT_EQ(wind.AFV, 90.0f);
  EXPECT_EQ(wind.FVR, 91.0f);  // digit 5 of day 1, hour 1
  // The 24th hour of day 366 takes the last digit of the table, 2.
  EXPECT_EQ(ConvertHour(100, 10, 27, 366, 24, state).FVR, 88.0f);
  EXPECT_THROW(ConvertHour(100, 10, 27, 367, 1, state), std::out_of_range);
}

// The hour's values come from tables worked out when the program is
// compiled; each must be bit for bit what the formula gives at run time, for
// every temperature, direction and digit a card and the digit table can
// give, and just outside them (where the formulas are used).
TEST(WindFlowTest, AnHoursValuesAreTheFormulasBitForBit) {
  auto bits = [](float value) {
    std::uint32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
  };
  // volatile: the formulas below are worked out at run time.
  volatile int step = 1;
  for (int temperature = -120; temperature <= 1020; temperature += step) {
    WindState state{27};
    const HourWind wind = ConvertHourWithDigit(temperature, 10, 27, 5, state);
    ASSERT_EQ(bits(wind.TEMP), bits(Temperature(temperature))) << temperature;
  }
  for (int direction = -20; direction <= 110; direction += step) {
    for (int digit = -1; digit <= 10; digit += step) {
      WindState state{27};
      const HourWind wind = ConvertHourWithDigit(50, 10, direction, digit, state);
      const int used = direction != 0 ? direction : 27;
      ASSERT_EQ(bits(wind.AFV), bits(FlowVector(used))) << direction;
      ASSERT_EQ(bits(wind.FVR), bits(RandomisedFlowVector(FlowVector(used), digit))) << direction << " " << digit;
    }
  }
}

TEST(RandomDigitsTest, TellingRows) {
  const struct {
    int day;
    std::array<int, 24> digits;
  } rows[] = {
      {1, {5, 2, 8, 7, 7, 6, 9, 7, 1, 5, 8, 0, 7, 3, 6, 8, 5, 1, 8, 1, 4, 6, 4, 4}},
      {2, {0, 6, 6, 4, 0, 1, 3, 0, 4, 5, 9, 5, 3, 1, 4, 8, 2, 5, 6, 9, 8, 9, 1, 2}},
      {3, {4, 0, 8, 4, 1, 3, 0, 3, 2, 8, 6, 2, 5, 6, 1, 4, 3, 5, 1, 2, 1, 3, 5, 1}},
      {365, {1, 6, 9, 5, 2, 8, 7, 8, 7, 3, 7, 4, 7, 5, 9, 8, 4, 1, 7, 1, 3, 6, 8, 2}},
      {366, {9, 6, 1, 7, 4, 2, 6, 9, 1, 6, 6, 3, 8, 4, 2, 7, 6, 5, 8, 7, 2, 5, 5, 2}},
  };
  for (const auto& row : rows) {
    for (int hour = 1; hour <= 24; ++hour) {
      EXPECT_EQ(RandomDigit(row.day, hour), row.digits[static_cast<std::size_t>(hour - 1)])
          << "day " << row.day << " hour " << hour;
    }
  }
}

TEST(RandomDigitsTest, DigitCountsOverTheWholeTable) {
  std::array<int, 10> counts{};
  for (const auto& row : kRandomDigits) {
    for (const auto digit : row) {
      ASSERT_LE(digit, 9);
      ++counts[digit];
    }
  }
  const std::array<int, 10> expected = {1009, 814, 992, 841, 832, 808, 935, 717, 949, 887};
  EXPECT_EQ(counts, expected);
}

TEST(RandomDigitsTest, IndicesOutsideTheTableThrow) {
  EXPECT_THROW(RandomDigit(0, 1), std::out_of_range);
  EXPECT_THROW(RandomDigit(367, 1), std::out_of_range);
  EXPECT_THROW(RandomDigit(1, 0), std::out_of_range);
  EXPECT_THROW(RandomDigit(1, 25), std::out_of_range);
  EXPECT_NO_THROW(RandomDigit(366, 24));
}

}  // namespace
}  // namespace hourprep
