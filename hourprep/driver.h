// The run of hourprep: start-up, the day loop and the hour loop over the
// held surface record, the consistency checks, the daily records of the
// hourly met file, and the end of the run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/runtime.h"
#include "hourprep/hour_observer.h"
#include "hourprep/mixing_height.h"
#include "hourprep/solar_geometry.h"
#include "hourprep/stability.h"
#include "hourprep/surface_record.h"
#include "hourprep/wind_flow.h"
#include "metfile/met_record.h"

namespace hourprep {

// Units of the run.
inline constexpr int kScreenUnit = 6;
inline constexpr int kMixingHeightUnit = 7;
inline constexpr int kSurfaceUnit = 8;
inline constexpr int kMetFileUnit = 9;

// The daily record with its values in the order of the record's bytes, so
// that on a little-endian machine it is written as it stands, each hour's
// values stored in their places as they are computed.
struct DailySlots {
  std::int32_t JYR = 0;
  std::int32_t IMO = 0;
  float JDAY = 0.0f;
  std::array<std::int32_t, metfile::kHoursPerDay> KST{};
  std::array<float, metfile::kHoursPerDay> SPEED{};
  std::array<float, metfile::kHoursPerDay> TEMP{};
  std::array<float, metfile::kHoursPerDay> AFV{};
  std::array<float, metfile::kHoursPerDay> FVR{};
  std::array<std::array<float, 2>, metfile::kHoursPerDay> HLH{};  // HLH1 and HLH2 of each hour
};
static_assert(sizeof(DailySlots) == metfile::kDailyRecordBytes);
static_assert(offsetof(DailySlots, KST) == metfile::kKstOffset && offsetof(DailySlots, SPEED) == metfile::kSpeedOffset &&
              offsetof(DailySlots, TEMP) == metfile::kTempOffset && offsetof(DailySlots, AFV) == metfile::kAfvOffset &&
              offsetof(DailySlots, FVR) == metfile::kFvrOffset && offsetof(DailySlots, HLH) == metfile::kHlhOffset);

// The run-wide values of one hourprep run.
struct RunState {
  bool end_of_surface_file = false;
  int IREC = 1;                 // line number of the held record minus one
  int loop_month = 1;
  int requested_station = 0;    // station of the opening record
  int first_year = 0;           // year of the opening record
  int days_in_year = 365;
  int leap_column = 1;
  int loop_day = 0;
  int IMO = 0;
  int closing_day = 0;
  SurfaceRecord held;
  CardMemory cards;             // of the surface observation file
  int mixing_station = 0;       // from the second daily mixing-height record
  int mixing_year = 0;
  MixingHeightWindow window;
  StationTerms station;
  DayTerms day;
  ElevationTerms elevation;     // of `day`
  MixingLineTerms lines;        // of `day` and the window as it stands
  bool day_agrees = true;       // the julian day of `day` is the loop day
  StabilityState stability;
  WindState wind;
  MixingHeightState mixing;
  DailySlots daily;             // not cleared between days: a skipped hour keeps its slots
  bool day_written = false;
  HourObserver* observer = nullptr;  // told of every computed hour; null in the programs
};

// Runs hourprep over `runtime`'s units; ends with a stop (StopRequest) or a
// run-time error, as the programs' top level expects.
void RunHourprep(common::Runtime& runtime, RunState& state);

}  // namespace hourprep
