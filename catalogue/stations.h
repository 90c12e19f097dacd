// The `stations` subcommand: find surface and radiosonde stations by id, by
// name or near a place, as a table or CSV; --update fetches the archives'
// current lists into the cache.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "catalogue/catalogue.h"
#include "fetch/downloader.h"

namespace catalogue {

struct StationsOptions {
  std::string query;                    // an id or words of the name; empty with `near`
  std::optional<double> near_latitude;  // --near LAT,LON: degrees north, degrees east
  std::optional<double> near_longitude;
  std::optional<double> radius_km;      // default 50 km for surface stations, 400 km for radiosonde stations
  bool upper_air = false;               // also the radiosonde stations nearest to the place or station
  std::optional<int> year;              // only stations with data in that year
  std::size_t limit = 10;               // rows of each kind at most
  bool csv = false;
  bool update = false;                  // download the current lists first
  std::string mirror_folder;            // a mirror whose lists come before the snapshot
  fetch::FetchSettings fetch;           // for --update (its store is the cache)
};

inline constexpr double kSurfaceRadiusKm = 50;
inline constexpr double kUpperAirRadiusKm = 400;

// The CSV header of the listing, without the line end.
std::string StationsCsvHeader();

metcore::ExitCode RunStations(const StationsOptions& options, std::ostream& out, std::ostream& err);

}  // namespace catalogue
