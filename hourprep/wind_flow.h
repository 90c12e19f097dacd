// Temperature in kelvin, wind speed in metres per second, the flow vector and
// the randomised flow vector of one hour, with the calm carry-over of the
// last wind direction.
#pragma once

namespace hourprep {

// The last non-zero wind direction (tens of degrees), carried across hours
// and days. The driver seeds it from the opening surface record.
struct WindState {
  int last_wind_direction = 0;
};

// The four per-hour values of the daily record.
struct HourWind {
  float TEMP = 0.0f;   // kelvin
  float SPEED = 0.0f;  // metres per second, at least 1.0
  float AFV = 0.0f;    // flow vector, degrees
  float FVR = 0.0f;    // randomised flow vector, degrees
};

// Kelvin from whole degrees Fahrenheit.
float Temperature(int fahrenheit);

// Metres per second from whole knots, never below 1.0.
float WindSpeed(int knots);

// The direction used this hour: a calm hour (0) takes the last direction,
// any other direction becomes the last direction.
int DirectionWithCarryOver(int wind_direction, WindState& state);

// Direction toward which the wind blows, degrees, from tens of degrees.
// (This and RandomisedFlowVector are kept for the tests; the hour's
// conversion takes both from tables the compiler works out with them.)
float FlowVector(int direction);

// Flow vector perturbed by a random digit 0..9 (offset -4..+5), with one
// strict correction above 360.
float RandomisedFlowVector(float flow_vector, int digit);

// TEMP, SPEED, AFV and FVR of loop hour `loop_hour` (1..24) of loop day
// `loop_day` (1..366). (Kept for the tests; the driver looks the digit up
// itself and calls ConvertHourWithDigit.)
HourWind ConvertHour(int temperature, int wind_speed, int wind_direction, int loop_day,
                     int loop_hour, WindState& state);
// The same with the hour's random digit already looked up.
HourWind ConvertHourWithDigit(int temperature, int wind_speed, int wind_direction, int digit,
                              WindState& state);

}  // namespace hourprep
