// Conversion of one hour's temperature, wind speed and wind direction into
// the 32-bit values of the daily record.
#include "hourprep/wind_flow.h"

#include <array>
#include <cstddef>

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

constexpr double D(float value) { return static_cast<double>(value); }

// The formulas, usable at compile time as well as at run time.

constexpr float TemperatureOf(int fahrenheit) {
  // Subtle: the factor is 0.5556 as a 32-bit float, not 5/9, and the sum is
  // evaluated in double before the one rounding to 32 bits.
  return static_cast<float>((D(static_cast<float>(fahrenheit)) - D(kFreezingFahrenheit)) *
                                D(kKelvinPerFahrenheit) +
                            D(kFreezingKelvin));
}

constexpr float FlowVectorOf(int direction) {
  const float degrees =
      static_cast<float>(D(static_cast<float>(direction)) * D(kDegreesPerDirectionUnit));
  if (degrees <= kHalfTurn) return static_cast<float>(D(degrees) + D(kHalfTurn));
  return static_cast<float>(D(degrees) - D(kHalfTurn));
}

constexpr float RandomisedFlowVectorOf(float flow_vector, int digit) {
  float randomised =
      static_cast<float>((D(flow_vector) + D(static_cast<float>(digit))) - D(kDigitOffset));
  // Only one correction, and a strict one: 360 stays 360 and a value above
  // 720 keeps a second turn.
  if (randomised > kFullTurn) randomised = static_cast<float>(D(randomised) - D(kFullTurn));
  return randomised;
}

// Every temperature a three-column field can hold, and every direction of a
// two-column field with each random digit: the values of the formulas above
// for each, worked out by the compiler. Its arithmetic on floats and doubles
// rounds as the program's does, so each entry is the value the formula
// gives at run time (a test compares them all); an hour takes its values
// from here instead of working them out again.
constexpr int kLowestTemperature = -99;
constexpr int kHighestTemperature = 999;
constexpr int kLowestDirection = -9;
constexpr int kHighestDirection = 99;
constexpr int kDigits = 10;

constexpr auto kTemperatures = [] {
  std::array<float, kHighestTemperature - kLowestTemperature + 1> kelvin{};
  for (int i = 0; i < static_cast<int>(kelvin.size()); ++i)
    kelvin[static_cast<std::size_t>(i)] = TemperatureOf(kLowestTemperature + i);
  return kelvin;
}();

constexpr std::size_t kDirectionCount = kHighestDirection - kLowestDirection + 1;

constexpr auto kFlowVectors = [] {
  std::array<float, kDirectionCount> degrees{};
  for (std::size_t i = 0; i < degrees.size(); ++i) degrees[i] = FlowVectorOf(kLowestDirection + static_cast<int>(i));
  return degrees;
}();

// Direction by direction, the ten digits of each.
constexpr auto kRandomisedFlowVectors = [] {
  std::array<float, kDirectionCount * kDigits> degrees{};
  for (std::size_t i = 0; i < degrees.size(); ++i)
    degrees[i] = RandomisedFlowVectorOf(kFlowVectors[i / kDigits], static_cast<int>(i % kDigits));
  return degrees;
}();

}  // namespace

float Temperature(int fahrenheit) { return TemperatureOf(fahrenheit); }

float WindSpeed(int knots) {
  const float speed = static_cast<float>(D(static_cast<float>(knots)) * D(kMetresPerSecondPerKnot));
  return speed < kMinimumSpeed ? kMinimumSpeed : speed;
}

int DirectionWithCarryOver(int wind_direction, WindState& state) {
  if (wind_direction != 0) state.last_wind_direction = wind_direction;
  return state.last_wind_direction;
}

float FlowVector(int direction) { return FlowVectorOf(direction); }

float RandomisedFlowVector(float flow_vector, int digit) { return RandomisedFlowVectorOf(flow_vector, digit); }

HourWind ConvertHour(int temperature, int wind_speed, int wind_direction, int loop_day,
                     int loop_hour, WindState& state) {
  return ConvertHourWithDigit(temperature, wind_speed, wind_direction, RandomDigit(loop_day, loop_hour), state);
}

HourWind ConvertHourWithDigit(int temperature, int wind_speed, int wind_direction, int digit,
                              WindState& state) {
  HourWind wind;
  // From the tables where the value is in them (always, for a card's
  // fields), else from the formulas.
  const auto temperature_at = static_cast<unsigned>(temperature - kLowestTemperature);
  wind.TEMP = temperature_at < kTemperatures.size() ? kTemperatures[temperature_at] : TemperatureOf(temperature);
  wind.SPEED = WindSpeed(wind_speed);
  const int direction = DirectionWithCarryOver(wind_direction, state);
  const auto direction_at = static_cast<unsigned>(direction - kLowestDirection);
  if (direction_at < kDirectionCount && static_cast<unsigned>(digit) < kDigits) {
    wind.AFV = kFlowVectors[direction_at];
    wind.FVR = kRandomisedFlowVectors[direction_at * kDigits + static_cast<unsigned>(digit)];
  } else {
    wind.AFV = FlowVectorOf(direction);
    wind.FVR = RandomisedFlowVectorOf(wind.AFV, digit);
  }
  return wind;
}

}  // namespace hourprep
