// Turner net radiation index, wind-speed class, stability table and the
// one-step limit of the stability category.
#include "hourprep/stability.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace hourprep {
namespace {

constexpr int kOvercast = 10;
constexpr int kLowCeiling = 70;    // hundreds of feet
constexpr int kHighCeiling = 160;  // hundreds of feet
constexpr int kMaxClearDayCover = 5;
constexpr int kMaxClearNightCover = 4;
constexpr int kMaxWindSpeedClass = 12;

// Elevation thresholds in the order tested, degrees.
constexpr std::array<float, 3> kElevationThresholds = {60.0f, 35.0f, 15.0f};

// Rows by wind-speed class 1..12, columns by net radiation index -2..4.
constexpr std::array<std::array<int, 7>, 12> kStabilityTable = {{
    {7, 6, 4, 3, 2, 1, 1},
    {7, 6, 4, 3, 2, 2, 1},
    {7, 6, 4, 3, 2, 2, 1},
    {6, 5, 4, 4, 3, 2, 1},
    {6, 5, 4, 4, 3, 2, 1},
    {6, 5, 4, 4, 3, 2, 2},
    {5, 4, 4, 4, 3, 2, 2},
    {5, 4, 4, 4, 3, 3, 2},
    {5, 4, 4, 4, 3, 3, 2},
    {5, 4, 4, 4, 4, 3, 3},
    {4, 4, 4, 4, 4, 3, 3},
    {4, 4, 4, 4, 4, 4, 3},
}};

// The least sine of elevation whose elevation (ElevationOfSine) is above
// each threshold, found once with the same arc tangent the elevation takes.
// The elevation of a sine in 0..1 rises with the sine: from one 32-bit sine
// to the next it rises by more than a hundred million times the rounding of
// its double steps, so the rounded elevations never fall. A sine is then
// above a threshold exactly when it is at least that least sine, and the
// class of an hour needs no arc tangent.
std::array<float, 3> LeastSinesAboveThresholds() {
  std::array<float, 3> least{};
  for (std::size_t i = 0; i < kElevationThresholds.size(); ++i) {
    // Bit patterns of non-negative floats are ordered as the floats;
    // the elevation of `low` is at most the threshold, that of `high` above.
    std::uint32_t low = std::bit_cast<std::uint32_t>(0.0f);
    std::uint32_t high = std::bit_cast<std::uint32_t>(1.0f);
    while (high - low > 1) {
      const std::uint32_t middle = low + (high - low) / 2;
      if (ElevationOfSine(std::bit_cast<float>(middle)) > kElevationThresholds[i]) high = middle;
      else low = middle;
    }
    least[i] = std::bit_cast<float>(high);
  }
  return least;
}

const std::array<float, 3> kLeastSinesAboveThresholds = LeastSinesAboveThresholds();

}  // namespace

bool IsOvercastLowCeiling(int cloud_cover, int ceiling_height) {
  return cloud_cover == kOvercast && ceiling_height < kLowCeiling;
}

bool CeilingCounts(int cloud_cover) { return cloud_cover > kMaxClearDayCover; }

bool IsDaytime(const DayTerms& day, int hour) {
  if (hour == 0) return false;
  // Subtle: both comparisons are strict and made between the hour as a
  // 32-bit real and the stored 32-bit sunrise and sunset.
  const float h = static_cast<float>(hour);
  return day.sunrise < h && h < day.sunset;
}

int InsolationClass(float solar_elevation) {
  int band = 1;
  for (float threshold : kElevationThresholds) {
    if (solar_elevation > threshold) return 5 - band;
    ++band;
  }
  return 5 - band;
}

int InsolationClassOfSine(float sin_elevation) {
  // A sine outside -1..1 has no elevation: the arc sine's domain error.
  if (!(sin_elevation >= -1.0f && sin_elevation <= 1.0f)) [[unlikely]]
    return InsolationClass(ElevationOfSine(sin_elevation));
  int band = 1;
  for (float least : kLeastSinesAboveThresholds) {
    if (sin_elevation >= least) return 5 - band;
    ++band;
  }
  return 5 - band;
}

int DaytimeIndex(int insolation_class, int cloud_cover, int ceiling_height) {
  if (cloud_cover <= kMaxClearDayCover) return insolation_class;
  int index = insolation_class - 1;
  if (ceiling_height < kLowCeiling) {
    index = insolation_class - 2;
  } else if (ceiling_height < kHighCeiling) {
    if (cloud_cover == kOvercast) index = insolation_class - 2;
  } else {
    index = cloud_cover == kOvercast ? insolation_class - 1 : insolation_class;
  }
  return index < 1 ? 1 : index;
}

int NightIndex(int cloud_cover) { return cloud_cover <= kMaxClearNightCover ? -2 : -1; }

namespace {

// The index with the elevation from `elevation` (station and day terms, or
// the day's elevation terms), by the rule RadiationCaseOf finds.
template <typename Terms>
[[gnu::always_inline]] inline int IndexOfHour(const Terms& elevation, const DayTerms& day, const StabilityInputs& inputs) {
  switch (RadiationCaseOf(day, inputs)) {
    case RadiationCase::kOvercastLowCeiling: return 0;
    case RadiationCase::kNight: return NightIndex(inputs.cloud_cover);
    case RadiationCase::kDay: break;
  }
  return DaytimeIndex(InsolationClassOfSine(SineOfElevation(elevation, inputs.hour)), inputs.cloud_cover,
                      inputs.ceiling_height);
}

}  // namespace

int NetRadiationIndex(const StationTerms& station, const DayTerms& day,
                      const StabilityInputs& inputs) {
  return IndexOfHour(ElevationTermsOf(station, day), day, inputs);
}

int WindSpeedClass(int wind_speed_knots) {
  if (wind_speed_knots <= 1) return 1;
  if (wind_speed_knots > kMaxWindSpeedClass) return kMaxWindSpeedClass;
  return wind_speed_knots;
}

int TableCategory(int wind_speed_class, int net_radiation_index) {
  const auto row = static_cast<std::size_t>(wind_speed_class - 1);
  const auto column = static_cast<std::size_t>(net_radiation_index + 2);
  // Both are in the table's range by construction (WindSpeedClass and the
  // index functions), so the lookup is checked only in a debug build.
  assert(row < kStabilityTable.size() && column < kStabilityTable[row].size());
  return kStabilityTable[row][column];
}

int LimitCategory(int category, int loop_day, int loop_hour, StabilityState& state) {
  if (loop_day == 1 && loop_hour == 1) state.previous_category = category;
  if (category - state.previous_category > 1) {
    category = state.previous_category + 1;
  } else if (state.previous_category - category > 1) {
    category = state.previous_category - 1;
  }
  state.previous_category = category;
  return category;
}

int ClassifyHour(const StationTerms& station, const DayTerms& day, const StabilityInputs& inputs,
                 int loop_day, int loop_hour, StabilityState& state) {
  return ClassifyHour(ElevationTermsOf(station, day), day, inputs, loop_day, loop_hour, state);
}

int ClassifyHour(const ElevationTerms& elevation, const DayTerms& day, const StabilityInputs& inputs,
                 int loop_day, int loop_hour, StabilityState& state) {
  const int index = IndexOfHour(elevation, day, inputs);
  const int category = TableCategory(WindSpeedClass(inputs.wind_speed_knots), index);
  return LimitCategory(category, loop_day, loop_hour, state);
}

}  // namespace hourprep
