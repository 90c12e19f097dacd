// A radiosonde sounding as the mixing-height computation needs it: when it
// was launched and, level by level, pressure, geopotential height and
// temperature (each possibly missing).
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mixing {

struct Level {
  std::optional<double> pressure;     // hPa
  std::optional<double> height;       // geopotential height, m above sea level
  std::optional<double> temperature;  // degrees C
  bool surface = false;               // the level the sounding marks as the surface
};

struct Sounding {
  std::string station;               // the file's station id
  std::chrono::sys_days date{};      // nominal date, UTC
  int nominal_hour = -1;             // 0 to 23, -1 when missing
  int release_minutes = -1;          // release time of day in minutes, -1 when missing
  std::chrono::sys_seconds launch{};  // the release time, else the nominal hour
  std::size_t declared_levels = 0;   // as the header says
  std::vector<Level> levels;         // in the file's order, upwards
  std::string file;                  // where it was read
  std::size_t line = 0;              // its header line
};

// "2015-01-23T23:30Z". (Kept for the tests, which compare launch times as
// text.)
std::string FormatLaunch(std::chrono::sys_seconds launch);

// The number a sounding station goes by in the files hourprep reads: the
// WMO index of an IGRA2 id of network M (USM00072558 -> 72558), the WBAN
// number of one of network W (AQW00061704 -> 61704), a Wyoming page's
// station number as it stands ("72357"). Nothing for the other networks
// (an ICAO id, a ship's call sign, IGRA2's own numbers of networks I, V
// and X), whose ids are not such a number.
std::optional<int> StationNumber(std::string_view id);

}  // namespace mixing
