// An observer of hourprep's hourly computation: told, once per computed
// hour, what that hour was derived from. The programs run without one (a
// null pointer in the run state); metprep's per-hour trace is one, so the
// trace comes from the very computation that writes the met file.
#pragma once

#include "hourprep/mixing_height.h"
#include "hourprep/solar_geometry.h"
#include "hourprep/stability.h"
#include "hourprep/surface_record.h"
#include "hourprep/wind_flow.h"

namespace hourprep {

// One computed hour. The references are valid only during the call.
struct HourObservation {
  int loop_day = 0;
  int loop_hour = 0;        // 1..24
  int hour = 0;             // the computation hour: loop hour, 0 for loop hour 24
  int card_line = 0;        // line of the surface observation file held (IREC + 1)
  const SurfaceRecord& held;
  int cloud_cover = 0;      // tenths, decoded
  bool cover_allowed = true;  // false: the character was not allowable and 10 was taken
  int ceiling_height = 0;   // hundreds of feet, decoded
  const StationTerms& station;
  const DayTerms& day;
  int net_radiation_index = 0;
  RadiationCase radiation_case = RadiationCase::kNight;  // the rule that gave the index
  float solar_elevation = 0.0f;  // degrees, for a day hour; else 0
  int table_category = 0;   // from the stability table, before the one-step limit
  int category = 0;         // KST of the hour, after the limit
  int wind_direction = 0;   // tens of degrees used, after the calm carry-over
  HourWind wind;
  const MixingHeightWindow& window;  // as used for this hour (moved on at loop hour 24)
  MixingHeights heights;
};

class HourObserver {
 public:
  virtual ~HourObserver() = default;
  // Whether the observer takes what each hour was derived from; when not,
  // it is told only each hour's category, which the run has at hand.
  virtual bool WantsDerivation() const { return true; }
  virtual void ObserveHour(const HourObservation& hour) = 0;
  // The category of loop hour `loop_hour` of loop day `loop_day`, for an
  // observer that does not want the derivation.
  virtual void ObserveCategory(int loop_day, int loop_hour, int category) = 0;
  // A loop hour skipped because the held record is of another hour
  // (category 0 in the met file): the record's card line, and whether the
  // surface file had already ended (the record then stands for hour 00).
  virtual void ObserveSkippedHour(int /*loop_day*/, int /*loop_hour*/, int /*card_line*/, bool /*file_ended*/) {}
};

}  // namespace hourprep
