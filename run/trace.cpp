// Rows of the per-hour trace, from hourprep's observation of each hour.
#include "run/trace.h"

#include <charconv>
#include <cstdio>

#include "hourprep/random_digits.h"
#include "hourprep/stability.h"
#include "check/check.h"
#include "metcore/dates.h"
#include "metcore/ledger.h"

namespace run {

namespace {

// Turns each observed hour into a category kept by day and hour and, when tracing, one CSV row
// appended to a single string. ObserveHour stores the category through ObserveCategory first, then
// writes the row with the Append helpers, field by field in the column order of kTraceHeader. The
// year used for the dates is taken once, from the first hour traced, so hours must start with the
// first day. Category reads the kept table back for the summary.
void AppendFloat(std::string& out, float value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  if (error == std::errc()) out.append(text, end);
}

void AppendInt(std::string& out, int value) { out += std::to_string(value); }

}  // namespace

const char* MixingCaseName(hourprep::MixingCase mixing_case) {
  switch (mixing_case) {
    case hourprep::MixingCase::kAfternoon: return "afternoon";
    case hourprep::MixingCase::kEvening: return "evening";
    case hourprep::MixingCase::kEveningNeutral: return "evening-neutral";
    case hourprep::MixingCase::kBeforeSunrise: return "before-sunrise";
    case hourprep::MixingCase::kBeforeSunriseNeutral: return "before-sunrise-neutral";
    case hourprep::MixingCase::kMorning: return "morning";
    case hourprep::MixingCase::kMorningNeutral: return "morning-neutral";
  }
  return "afternoon";
}

HourRecorder::HourRecorder(bool trace) : trace_(trace) {
  if (trace_) {
    // 2 MiB leaves about 238 bytes for each of a leap year's 8784 hours, so rows are appended with
    // few or no reallocations.
    csv_.reserve(1 << 21);
    csv_ += kTraceHeader;
    csv_ += '\n';
  }
}

int HourRecorder::Category(int loop_day, int loop_hour) const {
  if (loop_day < 1 || loop_day > days_seen() || loop_hour < 1 || loop_hour > 24) return 0;
  return categories_[static_cast<std::size_t>(loop_day - 1)][static_cast<std::size_t>(loop_hour - 1)];
}

void HourRecorder::ObserveCategory(int loop_day, int loop_hour, int category) {
  if (loop_day < 1) return;
  // The table grows to the highest day seen, and days passed over are filled with zeros, which
  // Category returns as not computed. loop_hour must be 1 to 24, as it indexes the row directly.
  if (static_cast<std::size_t>(loop_day) > categories_.size())
    categories_.resize(static_cast<std::size_t>(loop_day), std::array<int, 24>{});
  categories_[static_cast<std::size_t>(loop_day - 1)][static_cast<std::size_t>(loop_hour - 1)] = category;
}

void HourRecorder::ObserveHour(const hourprep::HourObservation& hour) {
  ObserveCategory(hour.loop_day, hour.loop_hour, hour.category);
  // Without a trace the work ends here, with the category already kept.
  if (!trace_ || hour.loop_day < 1) return;
  // The first hour is of the first day, whose records are all of the year.
  if (year_ == 0) year_ = check::FourDigitYear(hour.held.year);

  std::string& out = csv_;
  const hourprep::SurfaceRecord& held = hour.held;
  out += metcore::DateOfDay(year_, static_cast<int>(hour.day.julian_day));
  char text[16];
  std::snprintf(text, sizeof text, ",%02d,", hour.loop_hour);
  out += text;
  AppendInt(out, hour.loop_day);
  out += ',';
  AppendInt(out, hour.card_line);
  out += ',';
  out += metcore::CsvField(std::string_view(held.ceiling.data(), held.ceiling.size()));
  out += ',';
  // A single character has no terminator, so the view is given its length of 1.
  out += metcore::CsvField(std::string_view(&held.cloud_cover, 1));
  out += ',';
  AppendInt(out, held.wind_direction);
  out += ',';
  AppendInt(out, held.wind_speed);
  out += ',';
  AppendInt(out, held.temperature);
  out += ',';
  AppendInt(out, hour.ceiling_height);
  out += ',';
  AppendInt(out, hour.cloud_cover);
  out += ',';
  AppendFloat(out, hour.day.sunrise);
  out += ',';
  AppendFloat(out, hour.day.sunset);
  out += ',';
  // Each case name brings its own comma, and the comma after the switch closes solar_elevation. A
  // night hour thus gives "night,," with that column empty, which keeps later columns aligned.
  switch (hour.radiation_case) {
    case hourprep::RadiationCase::kOvercastLowCeiling: out += "overcast-low-ceiling,"; break;
    case hourprep::RadiationCase::kNight: out += "night,"; break;
    case hourprep::RadiationCase::kDay:
      out += "day,";
      AppendFloat(out, hour.solar_elevation);
      break;
  }
  out += ',';
  AppendInt(out, hour.net_radiation_index);
  out += ',';
  AppendInt(out, hour.table_category);
  out += ',';
  AppendInt(out, hour.category);
  out += ',';
  AppendInt(out, hour.wind_direction);
  out += ',';
  AppendFloat(out, hour.wind.SPEED);
  out += ',';
  AppendFloat(out, hour.wind.TEMP);
  out += ',';
  AppendFloat(out, hour.wind.AFV);
  out += ',';
  // The digit is worked out again from the loop day and hour, not read from the observation.
  AppendInt(out, hourprep::RandomDigit(hour.loop_day, hour.loop_hour));
  out += ',';
  AppendFloat(out, hour.wind.FVR);
  out += ',';
  out += MixingCaseName(hour.heights.mixing_case);
  out += ',';
  AppendFloat(out, hour.heights.HLH1);
  out += ',';
  AppendFloat(out, hour.heights.HLH2);
  out += '\n';
}

}  // namespace run
