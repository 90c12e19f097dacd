// Hourly mixing heights interpolated in time between sunrise, 14:00, sunset,
// midnight and 14:00 of the next day from the daily morning and afternoon values.
#pragma once

namespace hourprep {

// Morning and afternoon mixing heights of the previous, current and next day,
// in the unit of the mixing-height file. At the 24th hour the driver has
// already moved it on by one day.
struct MixingHeightWindow {
  float previous_morning = 0.0f;  // carried along, used by nothing here
  float previous_afternoon = 0.0f;
  float current_morning = 0.0f;
  float current_afternoon = 0.0f;
  float next_morning = 0.0f;
  float next_afternoon = 0.0f;
};

// The category of the last hour before sunrise, carried across days; 0 at
// the start of the run.
struct MixingHeightState {
  int pre_sunrise_category = 0;
};

// Which line an hour's mixing heights come from; the neutral cases are those
// where a category of 4 (the hour's own, or before sunrise the one before it)
// switched to the overnight or next-afternoon line.
enum class MixingCase : unsigned char {
  kAfternoon,             // after 14:00 up to sunset: the afternoon value
  kEvening,               // after sunset: evening lines to midnight and 14:00
  kEveningNeutral,
  kBeforeSunrise,         // up to sunrise (and the 24th hour): morning value and overnight line
  kBeforeSunriseNeutral,
  kMorning,               // sunrise to 14:00: rising from the morning value
  kMorningNeutral,
};

// `HLH` of one hour: row 1 and row 2, and the case that gave them.
struct MixingHeights {
  float HLH1 = 0.0f;
  float HLH2 = 0.0f;
  MixingCase mixing_case = MixingCase::kAfternoon;
};

// Mixing heights of hour `hour` (1..23, or 0 for the 24th hour) from the
// day's sunrise and sunset and the hour's final stability category.
MixingHeights InterpolateHour(int hour, float sunrise, float sunset, int category,
                              const MixingHeightWindow& window, MixingHeightState& state);

// What the lines take from the day's sunrise and sunset and from the window,
// converted and subtracted once: each term is the double that the line's
// formula evaluates for it, so a line from these terms is the same line.
struct MixingLineTerms {
  float sunrise = 0.0f;
  float sunset = 0.0f;
  double sunrise_d = 0.0;
  double sunset_d = 0.0;
  double sunset_to_midnight = 0.0;        // 24 - sunset
  double sunset_to_next_afternoon = 0.0;  // 38 - sunset
  double sunrise_to_afternoon = 0.0;      // 14 - sunrise
  double previous_afternoon = 0.0;
  double current_morning = 0.0;
  double current_afternoon = 0.0;
  double to_next_morning = 0.0;           // next morning - current afternoon
  double to_next_afternoon = 0.0;         // next afternoon - current afternoon
  double overnight_rise = 0.0;            // current afternoon - previous afternoon
  double morning_rise = 0.0;              // current afternoon - current morning
  float current_morning_f = 0.0f;
  float current_afternoon_f = 0.0f;
};

// The terms of a day's sunrise and sunset and a window; made again when the
// window moves on. SetMixingLineTerms makes them in place.
MixingLineTerms MixingLineTermsOf(float sunrise, float sunset, const MixingHeightWindow& window);
void SetMixingLineTerms(MixingLineTerms& terms, float sunrise, float sunset, const MixingHeightWindow& window);

// InterpolateHour from those terms.
MixingHeights InterpolateHour(int hour, int category, const MixingLineTerms& terms, MixingHeightState& state);

}  // namespace hourprep
