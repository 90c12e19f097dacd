// Stability category of an hour by the Turner net radiation index method,
// with the one-step limit against the previous hour's category.
#pragma once

#include "hourprep/solar_geometry.h"

namespace hourprep {

// The previous hour's category, carried across hours and days; 0 at the
// start of the run.
struct StabilityState {
  int previous_category = 0;
};

// Observation of one hour as the stability step sees it.
struct StabilityInputs {
  int cloud_cover = 0;       // tenths, 0..10
  int ceiling_height = 0;    // hundreds of feet; 998 unlimited
  int hour = 0;              // hour of the held record; 0 for the 24th hour
  int wind_speed_knots = 0;  // as read, before conversion
};

// Cover 10 under a ceiling below 7,000 feet: index 0 by day and by night.
bool IsOvercastLowCeiling(int cloud_cover, int ceiling_height);

// Whether the ceiling enters the index at all: only under a cover of more
// than 5 tenths (the overcast rule and the index of a cloudy day). Under
// less cover NetRadiationIndex gives the same index whatever the ceiling.
bool CeilingCounts(int cloud_cover);

// Day only strictly between sunrise and sunset; hour 0 (the 24th hour) is
// always night.
bool IsDaytime(const DayTerms& day, int hour);

// Insolation class 1..4 from the solar elevation in degrees; an elevation
// exactly on a threshold falls into the lower class.
int InsolationClass(float solar_elevation);
// The same class from the sine of the elevation (see SineOfElevation):
// always InsolationClass(ElevationOfSine(sin_elevation)), without the arc
// tangent for a sine in -1..1.
int InsolationClassOfSine(float sin_elevation);

// Net radiation index by day (1..4) from the insolation class and the clouds.
int DaytimeIndex(int insolation_class, int cloud_cover, int ceiling_height);

// Net radiation index by night: -2 under cover 4 or less, else -1.
int NightIndex(int cloud_cover);

// Net radiation index -2..4 of the hour; the solar elevation is computed only
// for a daytime hour not under the overcast low-ceiling rule.
int NetRadiationIndex(const StationTerms& station, const DayTerms& day,
                      const StabilityInputs& inputs);

// Which rule gives an hour's net radiation index, in the order they are
// tried: the overcast low ceiling, then night, then day (the only one that
// takes the solar elevation).
enum class RadiationCase { kOvercastLowCeiling, kNight, kDay };
inline RadiationCase RadiationCaseOf(const DayTerms& day, const StabilityInputs& inputs) {
  if (IsOvercastLowCeiling(inputs.cloud_cover, inputs.ceiling_height)) return RadiationCase::kOvercastLowCeiling;
  if (!IsDaytime(day, inputs.hour)) return RadiationCase::kNight;
  return RadiationCase::kDay;
}

// Wind-speed class 1..12 from whole knots.
int WindSpeedClass(int wind_speed_knots);

// Entry of the stability table for a wind-speed class (1..12) and a net
// radiation index (-2..4).
int TableCategory(int wind_speed_class, int net_radiation_index);

// One-step limit: at loop day 1, loop hour 1 the previous category is first
// set to `category`; the result differs from the previous category by at
// most 1 and becomes the new previous category.
int LimitCategory(int category, int loop_day, int loop_hour, StabilityState& state);

// `KST` of the hour: index, table, limit.
int ClassifyHour(const StationTerms& station, const DayTerms& day, const StabilityInputs& inputs,
                 int loop_day, int loop_hour, StabilityState& state);
// The same with the day's elevation terms ready (see ElevationTerms).
int ClassifyHour(const ElevationTerms& elevation, const DayTerms& day, const StabilityInputs& inputs,
                 int loop_day, int loop_hour, StabilityState& state);

}  // namespace hourprep
