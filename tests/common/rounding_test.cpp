// The build's evaluation of formulas over 32-bit reals: a real rounded from a
// double and widened again is the rounded value, also where the compiler
// packs two such formulas side by side into one vector register (as the
// sunrise and the sunset of a day are).
#include <gtest/gtest.h>

namespace {

struct DayEnds {
  float sunrise, sunset;
  double sunrise_d, sunset_d, to_afternoon;
};

double D(float value) { return static_cast<double>(value); }

[[gnu::noinline]] void SetDayEnds(double noon, double half_day, double shift, DayEnds& ends) {
  const float sunrise = static_cast<float>(noon - half_day + shift);
  const float sunset = static_cast<float>(noon + half_day + shift);
  ends.sunrise = sunrise;
  ends.sunset = sunset;
  ends.sunrise_d = D(sunrise);
  ends.sunset_d = D(sunset);
  ends.to_afternoon = 14.0 - D(sunrise);
}

TEST(Rounding, ARealWidenedAgainIsTheRoundedReal) {
  // Operands the compiler cannot see, whose sums are not 32-bit reals.
  volatile double noon = 12.0931, half_day = 4.70213, shift = 0.0713;
  DayEnds ends{};
  SetDayEnds(noon, half_day, shift, ends);
  ASSERT_NE(static_cast<double>(ends.sunrise), noon - half_day + shift);
  EXPECT_EQ(ends.sunrise_d, static_cast<double>(ends.sunrise));
  EXPECT_EQ(ends.sunset_d, static_cast<double>(ends.sunset));
  EXPECT_EQ(ends.to_afternoon, 14.0 - static_cast<double>(ends.sunrise));
}

}  // namespace
