// The per-hour trace of a run: an observer of hourprep's hourly computation
// that keeps one CSV row per computed hour with what the hour was derived
// from, and the categories of every day for the run's summary.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "hourprep/hour_observer.h"

namespace run {

// The trace's columns, in order:
//   date, hour            the loop day's date (local standard time) and the
//                         loop hour 01..24; hour 24 is computed from the
//                         next day's 00 line (hour 0)
//   loop_day, card_line   hourprep's day counter and the card line held
//   ceiling, cover, wind_direction, wind_speed, temperature
//                         the card's fields as hourprep read them (ceiling
//                         and cover characters; direction in tens of degrees,
//                         speed in knots, temperature in degrees Fahrenheit)
//   ceiling_height, cloud_cover   decoded: hundreds of feet, tenths
//   sunrise, sunset       the day's, hours of local standard time
//   radiation_case        overcast-low-ceiling, night or day
//   solar_elevation       degrees, for a day hour (else empty)
//   net_radiation_index, category_table, category
//                         the index, the table's category and KST after the
//                         one-step limit
//   direction_used        tens of degrees after the calm carry-over
//   speed, temperature_k, flow_vector, random_digit, randomised_flow_vector
//   mixing_case           afternoon, evening, before-sunrise or morning, with
//                         "-neutral" where a category of 4 chose the line
//   hlh1, hlh2            the two mixing heights
// Reals are written in their shortest form that reads back to the same float.
inline constexpr const char* kTraceHeader =
    "date,hour,loop_day,card_line,ceiling,cover,wind_direction,wind_speed,temperature,ceiling_height,"
    "cloud_cover,sunrise,sunset,radiation_case,solar_elevation,net_radiation_index,category_table,category,"
    "direction_used,speed,temperature_k,flow_vector,random_digit,randomised_flow_vector,mixing_case,hlh1,hlh2";

class HourRecorder : public hourprep::HourObserver {
 public:
  // `trace` false: only the categories are kept. The trace's dates are of
  // the year of the first hour observed (the card file's year).
  explicit HourRecorder(bool trace);

  bool WantsDerivation() const override { return trace_; }
  void ObserveHour(const hourprep::HourObservation& hour) override;
  void ObserveCategory(int loop_day, int loop_hour, int category) override;

  // The CSV, header first; empty when not tracing.
  const std::string& csv() const { return csv_; }
  // KST of loop day d (1-based) and loop hour h as the met file holds it:
  // 0 for an hour not computed.
  int Category(int loop_day, int loop_hour) const;
  int days_seen() const { return static_cast<int>(categories_.size()); }

 private:
  int year_ = 0;
  bool trace_;
  std::string csv_;
  std::vector<std::array<int, 24>> categories_;
};

// "afternoon", "evening", "evening-neutral", ...
const char* MixingCaseName(hourprep::MixingCase mixing_case);

}  // namespace run
