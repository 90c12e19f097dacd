// The day and hour loops of hourprep over the surface observation file and
// the mixing-height window, with the checks that tie the records to the calendar.
#include "hourprep/driver.h"

#include <bit>
#include <cmath>
#include <span>
#include <cstddef>
#include <cstdint>

#include "common/calendar.h"
#include "common/layout.h"
#include "hourprep/mixing_height_file.h"
#include "hourprep/random_digits.h"

namespace hourprep {

namespace {

using common::IntField;
using common::Layout;
using common::Literal;
using common::OutValue;
using common::RealField;

void Show(common::Runtime& runtime, const Layout& layout, std::initializer_list<OutValue> values = {}) {
  runtime.Write(kScreenUnit, layout, std::span<const OutValue>(values.begin(), values.size()));
}

const Layout kMissingData = {Literal(" *****DATA IS MISSING. PLEASE CORRECT INPUT FILE*****")};

// A fatal data error: its message, the missing-data line, and the stop that
// tells a batch script that this station-year failed.
[[noreturn]] void FailCheck(common::Runtime& runtime, const Layout& message, std::initializer_list<OutValue> values) {
  Show(runtime, message, values);
  Show(runtime, kMissingData);
  runtime.StopDataError();
}

void WriteStationHeader(common::Runtime& runtime, const RunState& state, const MixingHeightHeader& header) {
  static const Layout layout = {
      Literal(" STATION NUMBER="), IntField(5), Literal("     YEAR OF DATA="), IntField(2),
      common::RecordBreak(),
      Literal(" LATITUDE="), RealField(7, 1), Literal("   LONGITUDE="), RealField(7, 1),
      Literal("   ZONE= "), RealField(2, 0),
      common::RecordBreak(),
      Literal(" NUMBER OF DAYS IN YEAR="), IntField(3),
  };
  Show(runtime, layout,
       {state.requested_station, state.first_year, header.latitude, header.longitude, header.zone,
        state.days_in_year});
}

void WriteSourceLine(common::Runtime& runtime, const RunState& state) {
  static const Layout layout = {
      Literal(" 19"), IntField(2), Literal(" SURFACE DATA AT STATION "), IntField(5),
      Literal("     19"), IntField(2), Literal(" MIXING HEIGHT DATA AT STATION "), IntField(5),
      Literal("     MIXING HEIGHT SURFACE TEMPERATURE STATION "), IntField(5),
  };
  Show(runtime, layout,
       {state.held.year, state.held.station, state.mixing_year, state.mixing_station, state.mixing_station});
}

void WriteDailyRecord(common::Runtime& runtime, RunState& state) {
  // The year of the data is the one every record of hours 1 to 23 carries;
  // the record held now may already be the next year's hour 00.
  DailySlots& daily = state.daily;
  daily.JYR = state.first_year;
  daily.IMO = state.IMO;
  daily.JDAY = state.day.julian_day;
  if constexpr (std::endian::native == std::endian::little) {
    runtime.WriteRecord(kMetFileUnit, std::as_bytes(std::span(&daily, 1)));
  } else {
    metfile::DailyRecord record{daily.JYR, daily.IMO, daily.JDAY, daily.KST, daily.SPEED, daily.TEMP, daily.AFV,
                                daily.FVR, {}, {}};
    for (std::size_t h = 0; h < metfile::kHoursPerDay; ++h) {
      record.HLH1[h] = daily.HLH[h][0];
      record.HLH2[h] = daily.HLH[h][1];
    }
    runtime.WriteRecord(kMetFileUnit, metfile::EncodeDailyRecord(record));
  }
  state.day_written = true;
}

[[noreturn]] void EndRun(common::Runtime& runtime, RunState& state) {
  if (!state.day_written) WriteDailyRecord(runtime, state);
  static const Layout closing = {
      Literal(" IYEAR="), IntField(2), Literal(" IMONTH="), IntField(2), Literal(" DAY="), IntField(2),
      Literal(" JULIAN DAY="), RealField(5, 0), Literal(" SUNRISE="), RealField(7, 3),
      Literal("  SUNSET="), RealField(7, 3),
  };
  Show(runtime, closing,
       {state.first_year, state.IMO, state.closing_day, state.day.julian_day, state.day.sunrise, state.day.sunset});
  static const Layout all_done = {Literal(" ALL RECORDS HAVE BEEN PROCESSED")};
  Show(runtime, all_done);
  runtime.Stop();
}

// The checks of the held record's station, year and month.
void CheckStationAndDate(common::Runtime& runtime, RunState& state) {
  const SurfaceRecord& held = state.held;
  if (held.station != state.requested_station) {
    static const Layout layout = {Literal(" ID DOES NOT MATCH IN RECORD # "), IntField(4),
                                  Literal("  ID ON TAPE IS "), IntField(5), Literal(" ID REQUESTED IS "),
                                  IntField(5)};
    FailCheck(runtime, layout, {state.IREC, held.station, state.requested_station});
  }
  if (held.year != state.first_year) {
    static const Layout layout = {Literal(" YEAR IS"), IntField(3), Literal(" INSTEAD OF "), IntField(2),
                                  Literal(" IREC="), IntField(4)};
    FailCheck(runtime, layout, {held.year, state.first_year, state.IREC});
  }
  if (held.month != state.loop_month) {
    if (held.month != state.loop_month + 1) {
      static const Layout layout = {Literal(" MONTH "), IntField(2), Literal(" DOES NOT AGREE WITH LOOP "),
                                    IntField(2), Literal(" IREC="), IntField(4)};
      FailCheck(runtime, layout, {held.month, state.loop_month, state.IREC});
    }
    state.loop_month = held.month;
  }
  state.cards.checked = true;
}

// Tells the observer of a loop hour skipped. Out of line: the programs run
// without one.
[[gnu::noinline, gnu::cold]] void TellSkippedHour(RunState& state, int loop_hour) {
  state.observer->ObserveSkippedHour(state.loop_day, loop_hour, state.IREC + 1, state.end_of_surface_file);
}

// The checks of loop hours 1 to 23. Returns false when the hour check fails
// and the loop hour is to be skipped; the other failures end the run.
bool CheckHeldRecord(common::Runtime& runtime, RunState& state, int loop_hour) {
  const SurfaceRecord& held = state.held;
  // The station, year and month are those of the cards before when the
  // reader found the same columns: checked once for all of them.
  if (!state.cards.checked) CheckStationAndDate(runtime, state);

  // Found once a day (state.day_agrees): the julian day is the day's own.
  if (!state.day_agrees) [[unlikely]] {
    // The loop day gets a third column from day 100 on, where two would
    // show only asterisks.
    static const Layout two_columns = {Literal(" DAY "), RealField(4, 0), Literal(" DOES NOT AGREE WITH LOOP "),
                                       IntField(2), Literal(" IREC="), IntField(4)};
    static const Layout three_columns = {Literal(" DAY "), RealField(4, 0),
                                         Literal(" DOES NOT AGREE WITH LOOP "), IntField(3), Literal(" IREC="),
                                         IntField(4)};
    FailCheck(runtime, state.loop_day < 100 ? two_columns : three_columns,
              {state.day.julian_day, state.loop_day, state.IREC});
  }
  if (held.hour != loop_hour) {
    static const Layout layout = {Literal(" HOUR "), IntField(2), Literal(" DOES NOT AGREE WITH LOOP "),
                                  IntField(2), Literal(" IREC="), IntField(4)};
    Show(runtime, layout, {held.hour, loop_hour, state.IREC});
    Show(runtime, kMissingData);
    if (state.observer != nullptr) [[unlikely]] TellSkippedHour(state, loop_hour);
    return false;
  }
  return true;
}

// Loop hour 24: the held record must be the next day's hour 00; the
// mixing-height window then moves on by one day.
void CloseDay(common::Runtime& runtime, RunState& state) {
  if (state.held.hour != 0) {
    static const Layout layout = {Literal(" ERROR: MISSING HOUR LOOP VALUE= "), IntField(3),
                                  Literal(" WHILE VALUE ON RECORD "), IntField(7), Literal(" IS = "),
                                  IntField(3)};
    Show(runtime, layout, {24, state.IREC, state.held.hour});
    runtime.StopDataError();
  }
  MixingHeightWindow& window = state.window;
  window.previous_morning = window.current_morning;
  window.previous_afternoon = window.current_afternoon;
  window.current_morning = window.next_morning;
  window.current_afternoon = window.next_afternoon;
  MixingHeightDay next{0, 0, window.next_morning, window.next_afternoon};
  // At the end of the mixing-height file the next pair silently keeps its values.
  if (ReadMixingHeightDay(runtime, kMixingHeightUnit, false, next, common::AtEnd::kBranch)) {
    window.next_morning = next.morning;
    window.next_afternoon = next.afternoon;
  }
  SetMixingLineTerms(state.lines, state.day.sunrise, state.day.sunset, window);
}

// Tells the observer what the hour just computed was derived from. Out of
// line, and rebuilt from the held record and the daily record's slots, so
// that a run without an observer keeps nothing alive for it.
[[gnu::noinline]] void TellObserver(RunState& state, int loop_hour, int hour, MixingCase mixing_case) {
  const std::size_t slot = static_cast<std::size_t>(loop_hour - 1);
  bool allowed = true;
  const int cloud_cover = DecodeCloudCover(state.held.cloud_cover, allowed);
  const int ceiling = DecodeCeiling(state.held.ceiling);
  // The index and the table's category again, from the same pure steps
  // ClassifyHour took.
  const StabilityInputs inputs{cloud_cover, ceiling, hour, state.held.wind_speed};
  const int index = NetRadiationIndex(state.station, state.day, inputs);
  const int table_category = TableCategory(WindSpeedClass(inputs.wind_speed_knots), index);
  const RadiationCase radiation_case = RadiationCaseOf(state.day, inputs);
  const float elevation = radiation_case == RadiationCase::kDay ? SolarElevation(state.station, state.day, hour) : 0.0f;
  const DailySlots& daily = state.daily;
  const HourWind wind{daily.TEMP[slot], daily.SPEED[slot], daily.AFV[slot], daily.FVR[slot]};
  const MixingHeights heights{daily.HLH[slot][0], daily.HLH[slot][1], mixing_case};
  state.observer->ObserveHour(HourObservation{state.loop_day, loop_hour, hour, state.IREC + 1, state.held,
                                              cloud_cover, allowed, ceiling, state.station, state.day,
                                              index, radiation_case, elevation, table_category, daily.KST[slot], state.wind.last_wind_direction,
                                              wind, state.window, heights});
}

// `digit`: the random digit of the loop day and hour.
void ComputeHour(common::Runtime& runtime, RunState& state, int loop_hour, int hour, int digit) {
  const std::size_t slot = static_cast<std::size_t>(loop_hour - 1);
  bool allowed = true;
  int cloud_cover = DecodeCloudCover(state.held.cloud_cover, allowed);
  if (!allowed) [[unlikely]] {
    static const Layout layout = {Literal(" THE CHARACTER "), common::CharField(1),
                                  Literal(" IS NOT ALLOWABLE. CLOUD COVER DFAULTS TO 10.")};
    Show(runtime, layout, {std::string_view(&state.held.cloud_cover, 1)});
  }
  // The ceiling is decoded only where it can change the index.
  int ceiling = CeilingCounts(cloud_cover) ? DecodeCeiling(state.held.ceiling) : 0;

  HourWind wind = ConvertHourWithDigit(state.held.temperature, state.held.wind_speed, state.held.wind_direction,
                                       digit, state.wind);
  state.daily.TEMP[slot] = wind.TEMP;
  state.daily.SPEED[slot] = wind.SPEED;
  state.daily.AFV[slot] = wind.AFV;
  state.daily.FVR[slot] = wind.FVR;

  StabilityInputs inputs{cloud_cover, ceiling, hour, state.held.wind_speed};
  int category = ClassifyHour(state.elevation, state.day, inputs, state.loop_day, loop_hour, state.stability);
  state.daily.KST[slot] = category;

  MixingHeights heights = InterpolateHour(hour, category, state.lines, state.mixing);
  state.daily.HLH[slot] = {heights.HLH1, heights.HLH2};

  if (state.observer != nullptr) [[unlikely]] {
    if (state.observer->WantsDerivation()) TellObserver(state, loop_hour, hour, heights.mixing_case);
    else state.observer->ObserveCategory(state.loop_day, loop_hour, category);
  }
}

void StartUp(common::Runtime& runtime, RunState& state) {
  SurfaceRecord opening;
  ReadSurfaceRecord(runtime, kSurfaceUnit, opening, state.cards);
  state.requested_station = opening.station;
  state.first_year = opening.year;

  MixingHeightHeader header;
  ReadMixingHeightHeader(runtime, kMixingHeightUnit, header);
  state.days_in_year = common::DaysInYear(header.year);
  state.station = SetUpStation(header.latitude, header.longitude, header.zone);
  state.leap_column = LeapColumn(state.days_in_year);
  WriteStationHeader(runtime, state, header);

  state.wind.last_wind_direction = opening.wind_direction;
  ReadSurfaceRecord(runtime, kSurfaceUnit, state.held, state.cards);

  MixingHeightDay first, second, third;
  ReadMixingHeightDay(runtime, kMixingHeightUnit, false, first);
  ReadMixingHeightDay(runtime, kMixingHeightUnit, true, second);
  state.window.previous_morning = first.morning;
  state.window.previous_afternoon = first.afternoon;
  state.window.current_morning = second.morning;
  state.window.current_afternoon = second.afternoon;
  state.mixing_station = second.station;
  state.mixing_year = second.year;

  metfile::HeaderRecord met_header{state.held.station, state.held.year, state.mixing_station, state.mixing_year};
  runtime.WriteRecord(kMetFileUnit, metfile::EncodeHeaderRecord(met_header));
  WriteSourceLine(runtime, state);

  ReadMixingHeightDay(runtime, kMixingHeightUnit, false, third);
  state.window.next_morning = third.morning;
  state.window.next_afternoon = third.afternoon;
}

}  // namespace

void RunHourprep(common::Runtime& runtime, RunState& state) {
  StartUp(runtime, state);
  for (state.loop_day = 1; state.loop_day <= state.days_in_year; ++state.loop_day) {
    state.day = SetUpDay(state.station, state.held.month, state.held.day, state.leap_column);
    state.elevation = ElevationTermsOf(state.station, state.day);
    SetMixingLineTerms(state.lines, state.day.sunrise, state.day.sunset, state.window);
    state.day_agrees =
        std::trunc(static_cast<double>(state.day.julian_day)) == static_cast<double>(state.loop_day);
    state.day_written = false;
    const auto& digits = kRandomDigits[static_cast<std::size_t>(state.loop_day - 1)];
    for (int loop_hour = 1; loop_hour <= 24; ++loop_hour) {
      int hour = loop_hour;
      state.daily.KST[static_cast<std::size_t>(loop_hour - 1)] = 0;
      if (loop_hour <= 23) {
        if (!CheckHeldRecord(runtime, state, loop_hour)) continue;
      } else {
        CloseDay(runtime, state);
        hour = 0;
      }
      ComputeHour(runtime, state, loop_hour, hour, digits[static_cast<std::size_t>(loop_hour - 1)]);
      if (state.end_of_surface_file) EndRun(runtime, state);
      if (loop_hour == 23) {
        state.IMO = state.held.month;
        state.closing_day = state.held.day;
      }
      if (ReadSurfaceRecord(runtime, kSurfaceUnit, state.held, state.cards, common::AtEnd::kBranch)) {
        ++state.IREC;
      } else {
        state.end_of_surface_file = true;
        state.held.hour = 0;
      }
    }
    WriteDailyRecord(runtime, state);
  }
  // Records beyond the hour 00 that closes the last day are not read; the
  // last day's record is already written.
  EndRun(runtime, state);
}

}  // namespace hourprep
