// Station-years given by a station and a year only (a batch's rows by id):
// each looked up, its surface files and soundings fetched once for all the
// rows that need them, before any row's work.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "year/run_year.h"

namespace year {

struct RowRequest {
  std::string station;    // USAF-WBAN, WBAN, USAF or ICAO
  int year = 0;
  std::string upper_air;  // an IGRA2 id; empty: the nearest with soundings in the year within 400 km
  std::optional<int> zone;
};

struct RowFiles {
  std::string error;     // the first error, empty when the files are there
  std::string messages;  // every message and what was chosen, a line each
  std::vector<std::string> sources, soundings;
  double latitude = 0;        // degrees north
  double longitude_west = 0;  // degrees, west positive, as the mixing-height file has it
  int zone = 0;
};

// One result per request, in order. Requests of the same station, year,
// zone and radiosonde station share one result; a file is fetched once
// however many rows need it. `where` gives the settings, the cache and the
// mirror (its station, year and upper_air are not used).
std::vector<RowFiles> FetchRows(const std::vector<RowRequest>& requests, const StationYear& where,
                                std::ostream& progress);

}  // namespace year
