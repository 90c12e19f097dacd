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
// to 32 bits only when stored. The terms that do not change within a day
// (sunrise and sunset, and the window's differences) come ready from
// MixingLineTerms, each the very double its formula evaluates.

// Evening line from the current afternoon value at sunset to the value whose
// rise over the afternoon value is `rise`, at the anchor that lies
// `sunset_to_anchor` after sunset (midnight or 14:00 of the next day).
float EveningLine(double t, double sunset_to_anchor, double rise, const MixingLineTerms& terms) {
  return static_cast<float>((t - terms.sunset_d) / sunset_to_anchor * rise + terms.current_afternoon);
}

// Overnight line from the previous afternoon value at the previous sunset to
// the current afternoon value at 14:00.
float OvernightLine(double t, const MixingLineTerms& terms) {
  return static_cast<float>((terms.sunset_to_midnight + t) / terms.sunset_to_next_afternoon * terms.overnight_rise +
                            terms.previous_afternoon);
}

}  // namespace

MixingLineTerms MixingLineTermsOf(float sunrise, float sunset, const MixingHeightWindow& window) {
  MixingLineTerms terms;
  SetMixingLineTerms(terms, sunrise, sunset, window);
  return terms;
}

void SetMixingLineTerms(MixingLineTerms& terms, float sunrise, float sunset, const MixingHeightWindow& window) {
  terms.sunrise = sunrise;
  terms.sunset = sunset;
  terms.sunrise_d = D(sunrise);
  terms.sunset_d = D(sunset);
  terms.sunset_to_midnight = D(kMidnight) - D(sunset);
  terms.sunset_to_next_afternoon = D(kNextAfternoonAnchor) - D(sunset);
  terms.sunrise_to_afternoon = D(kAfternoonAnchor) - D(sunrise);
  terms.previous_afternoon = D(window.previous_afternoon);
  terms.current_morning = D(window.current_morning);
  terms.current_afternoon = D(window.current_afternoon);
  terms.to_next_morning = D(window.next_morning) - D(window.current_afternoon);
  terms.to_next_afternoon = D(window.next_afternoon) - D(window.current_afternoon);
  terms.overnight_rise = D(window.current_afternoon) - D(window.previous_afternoon);
  terms.morning_rise = D(window.current_afternoon) - D(window.current_morning);
  terms.current_morning_f = window.current_morning;
  terms.current_afternoon_f = window.current_afternoon;
}

MixingHeights InterpolateHour(int hour, float sunrise, float sunset, int category,
                              const MixingHeightWindow& window, MixingHeightState& state) {
  return InterpolateHour(hour, category, MixingLineTermsOf(sunrise, sunset, window), state);
}

MixingHeights InterpolateHour(int hour, int category, const MixingLineTerms& terms, MixingHeightState& state) {
  const float t = static_cast<float>(hour);
  const double td = D(t);
  MixingHeights heights;

  if (hour > kAfternoonHour && t <= terms.sunset) {
    heights.HLH1 = terms.current_afternoon_f;
    heights.HLH2 = terms.current_afternoon_f;
    heights.mixing_case = MixingCase::kAfternoon;
    return heights;
  }
  // The 24th hour is always before sunrise, also where the sunrise falls
  // before midnight or the sunset after it.
  if (hour != 0 && t > terms.sunset) {
    if (category != kNeutral) {
      heights.HLH2 = EveningLine(td, terms.sunset_to_midnight, terms.to_next_morning, terms);
      heights.HLH1 = EveningLine(td, terms.sunset_to_next_afternoon, terms.to_next_afternoon, terms);
      heights.mixing_case = MixingCase::kEvening;
    } else {
      heights.HLH2 = EveningLine(td, terms.sunset_to_next_afternoon, terms.to_next_afternoon, terms);
      heights.HLH1 = heights.HLH2;
      heights.mixing_case = MixingCase::kEveningNeutral;
    }
    return heights;
  }
  if (hour == 0 || t <= terms.sunrise) {
    state.pre_sunrise_category = category;
    if (category != kNeutral) {
      heights.HLH2 = terms.current_morning_f;
      heights.HLH1 = OvernightLine(td, terms);
      heights.mixing_case = MixingCase::kBeforeSunrise;
    } else {
      heights.HLH2 = OvernightLine(td, terms);
      heights.HLH1 = heights.HLH2;
      heights.mixing_case = MixingCase::kBeforeSunriseNeutral;
    }
    return heights;
  }
  // Morning: governed by the category of the last hour before sunrise.
  if (state.pre_sunrise_category != kNeutral) {
    heights.HLH2 = static_cast<float>((td - terms.sunrise_d) / terms.sunrise_to_afternoon * terms.morning_rise +
                                      terms.current_morning);
    heights.HLH1 = static_cast<float>(((td - terms.sunrise_d) * terms.current_afternoon) / terms.sunrise_to_afternoon);
    heights.mixing_case = MixingCase::kMorning;
  } else {
    heights.HLH1 = OvernightLine(td, terms);
    heights.HLH2 = heights.HLH1;
    heights.mixing_case = MixingCase::kMorningNeutral;
  }
  return heights;
}

}  // namespace hourprep
