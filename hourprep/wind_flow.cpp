// Conversion of one hour's temperature, wind speed and wind direction into
// the 32-bit values of the daily record.
#include "hourprep/wind_flow.h"

#include "hourprep/random_digits.h"

namespace hourprep {
namespace {

constexpr float kFreezingFahrenheit = 32.0f;
constexpr float kKelvinPerFahrenheit = 0.5556f;
constexpr float kFreezingKelvin = 273.15f;
constexpr float kMetresPerSecondPerKnot = 0.51444f;
constexpr float kMinimumSpeed = 1.0f;
constexpr float kDegreesPerDirectionUnit = 10.0f;
constexpr float kHalfTurn = 180.0f;
constexpr float kDigitOffset = 4.0f;
constexpr float kFullTurn = 360.0f;

double D(float value) { return static_cast<double>(value); }

}  // namespace

float Temperature(int fahrenheit) {
  // Subtle: the factor is 0.5556 as a 32-bit float, not 5/9, and the sum is
  // evaluated in double before the one rounding to 32 bits.
  return static_cast<float>((D(static_cast<float>(fahrenheit)) - D(kFreezingFahrenheit)) *
                                D(kKelvinPerFahrenheit) +
                            D(kFreezingKelvin));
}

float WindSpeed(int knots) {
  const float speed = static_cast<float>(D(static_cast<float>(knots)) * D(kMetresPerSecondPerKnot));
  return speed < kMinimumSpeed ? kMinimumSpeed : speed;
}

int DirectionWithCarryOver(int wind_direction, WindState& state) {
  if (wind_direction != 0) state.last_wind_direction = wind_direction;
  return state.last_wind_direction;
}

float FlowVector(int direction) {
  const float degrees =
      static_cast<float>(D(static_cast<float>(direction)) * D(kDegreesPerDirectionUnit));
  if (degrees <= kHalfTurn) return static_cast<float>(D(degrees) + D(kHalfTurn));
  return static_cast<float>(D(degrees) - D(kHalfTurn));
}

float RandomisedFlowVector(float flow_vector, int digit) {
  float randomised =
      static_cast<float>((D(flow_vector) + D(static_cast<float>(digit))) - D(kDigitOffset));
  // Only one correction, and a strict one: 360 stays 360 and a value above
  // 720 keeps a second turn.
  if (randomised > kFullTurn) randomised = static_cast<float>(D(randomised) - D(kFullTurn));
  return randomised;
}

HourWind ConvertHour(int temperature, int wind_speed, int wind_direction, int loop_day,
                     int loop_hour, WindState& state) {
  return ConvertHourWithDigit(temperature, wind_speed, wind_direction, RandomDigit(loop_day, loop_hour), state);
}

HourWind ConvertHourWithDigit(int temperature, int wind_speed, int wind_direction, int digit,
                              WindState& state) {
  HourWind wind;
  wind.TEMP = Temperature(temperature);
  wind.SPEED = WindSpeed(wind_speed);
  wind.AFV = FlowVector(DirectionWithCarryOver(wind_direction, state));
  wind.FVR = RandomisedFlowVector(wind.AFV, digit);
  return wind;
}

}  // namespace hourprep
