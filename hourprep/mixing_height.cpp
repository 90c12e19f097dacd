// Afternoon, evening, before-sunrise and morning cases of the hourly mixing
// heights; a category of 4 (neutral) switches to the overnight line.
#include "hourprep/mixing_height.h"

namespace hourprep {
namespace {

constexpr float kAfternoonAnchor = 14.0f;  // 14:00
constexpr float kMidnight = 24.0f;
constexpr float kNextAfternoonAnchor = 38.0f;  // 14:00 of the next day
constexpr int kAfternoonHour = 14;
constexpr int kNeutral = 4;

double D(float value) { return static_cast<double>(value); }

// Subtle: each line is evaluated in double in the order written and rounded
// to 32 bits only when stored.

// Evening line from the current afternoon value at sunset to `value` at
// `anchor` (midnight or 14:00 of the next day).
float EveningLine(float t, float sunset, float anchor, float value,
                  const MixingHeightWindow& window) {
  return static_cast<float>((D(t) - D(sunset)) / (D(anchor) - D(sunset)) *
                                (D(value) - D(window.current_afternoon)) +
                            D(window.current_afternoon));
}

// Overnight line from the previous afternoon value at the previous sunset to
// the current afternoon value at 14:00.
float OvernightLine(float t, float sunset, const MixingHeightWindow& window) {
  return static_cast<float>(((D(kMidnight) - D(sunset)) + D(t)) /
                                (D(kNextAfternoonAnchor) - D(sunset)) *
                                (D(window.current_afternoon) - D(window.previous_afternoon)) +
                            D(window.previous_afternoon));
}

}  // namespace

MixingHeights InterpolateHour(int hour, float sunrise, float sunset, int category,
                              const MixingHeightWindow& window, MixingHeightState& state) {
  const float t = static_cast<float>(hour);
  MixingHeights heights;

  if (hour > kAfternoonHour && t <= sunset) {
    heights.HLH1 = window.current_afternoon;
    heights.HLH2 = window.current_afternoon;
    heights.mixing_case = MixingCase::kAfternoon;
    return heights;
  }
  // The 24th hour is always before sunrise, also where the sunrise falls
  // before midnight or the sunset after it.
  if (hour != 0 && t > sunset) {
    if (category != kNeutral) {
      heights.HLH2 = EveningLine(t, sunset, kMidnight, window.next_morning, window);
      heights.HLH1 = EveningLine(t, sunset, kNextAfternoonAnchor, window.next_afternoon, window);
      heights.mixing_case = MixingCase::kEvening;
    } else {
      heights.HLH2 = EveningLine(t, sunset, kNextAfternoonAnchor, window.next_afternoon, window);
      heights.HLH1 = heights.HLH2;
      heights.mixing_case = MixingCase::kEveningNeutral;
    }
    return heights;
  }
  if (hour == 0 || t <= sunrise) {
    state.pre_sunrise_category = category;
    if (category != kNeutral) {
      heights.HLH2 = window.current_morning;
      heights.HLH1 = OvernightLine(t, sunset, window);
      heights.mixing_case = MixingCase::kBeforeSunrise;
    } else {
      heights.HLH2 = OvernightLine(t, sunset, window);
      heights.HLH1 = heights.HLH2;
      heights.mixing_case = MixingCase::kBeforeSunriseNeutral;
    }
    return heights;
  }
  // Morning: governed by the category of the last hour before sunrise.
  if (state.pre_sunrise_category != kNeutral) {
    heights.HLH2 =
        static_cast<float>((D(t) - D(sunrise)) / (D(kAfternoonAnchor) - D(sunrise)) *
                               (D(window.current_afternoon) - D(window.current_morning)) +
                           D(window.current_morning));
    heights.HLH1 = static_cast<float>(((D(t) - D(sunrise)) * D(window.current_afternoon)) /
                                      (D(kAfternoonAnchor) - D(sunrise)));
    heights.mixing_case = MixingCase::kMorning;
  } else {
    heights.HLH1 = OvernightLine(t, sunset, window);
    heights.HLH2 = heights.HLH1;
    heights.mixing_case = MixingCase::kMorningNeutral;
  }
  return heights;
}

}  // namespace hourprep
