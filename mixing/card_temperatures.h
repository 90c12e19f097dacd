// The hourly temperatures of a card file (CD144 card images in local
// standard time), which the mixing heights take their surface temperatures
// from.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metcore/diagnostics.h"

namespace mixing {

struct CardHour {
  int year = 0;   // two digits, columns 6-7
  int month = 0;  // 8-9
  int day = 0;    // 10-11
  int hour = 0;   // 12-13
  std::optional<double> fahrenheit;  // 47-49, blank when missing
};

struct CardTemperatures {
  int station = -1;  // columns 1-5 of the first line
  int year = -1;     // the two-digit year most lines carry
  std::vector<CardHour> hours;
};

// Reads the card lines. A line whose date, hour or temperature columns do
// not read is an error naming its line and column; its hour is left out.
CardTemperatures ReadCardTemperatures(std::string_view text, const std::string& file,
                                      metcore::Diagnostics& diagnostics);

// Degrees F to C.
inline double FahrenheitToCelsius(double fahrenheit) { return (fahrenheit - 32.0) * 5.0 / 9.0; }

}  // namespace mixing
