// The `fetch` and `year` subcommands. fetch: a station-year's surface files
// and a radiosonde station's soundings into the cache or a mirror. year:
// from a station and a year to the met file in one go: the files fetched
// (or taken as given), the cards with their ledger, the radiosonde station
// picked, the mixing heights, the run, the CSV and the report, written into
// one folder, with what was chosen said on the way.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "fetch/archive.h"
#include "fetch/downloader.h"
#include "metcore/completeness.h"
#include "metcore/diagnostics.h"

namespace year {

struct FetchOptions {
  std::string station;                 // USAF-WBAN, WBAN, USAF or ICAO
  int year = 0;                        // the local year
  std::optional<int> zone;             // hours behind UT; default from the longitude
  std::string upper_air;               // an IGRA2 id; empty: no soundings
  std::optional<fetch::Source> source;
  std::string output;                  // -o DIR: copies of the files; empty: none
  fetch::FetchSettings settings;
  std::string mirror_folder;           // where the station lists may also be
  std::string cache;                   // the cache, for the station lists
};

metcore::ExitCode RunFetch(const FetchOptions& options, std::ostream& out, std::ostream& err);

inline constexpr double kUpperAirRadiusKm = 400;

struct YearOptions {
  std::string station;                 // USAF-WBAN, WBAN, USAF or ICAO
  int year = 0;                        // the local year, 1901 to 2099
  std::string output;                  // -o DIR
  std::string upper_air;               // an IGRA2 id; empty: the nearest with soundings in the year
  std::optional<int> zone;             // hours behind UT; default from the longitude
  std::optional<fetch::Source> source;
  std::vector<std::string> from_files;  // the surface files, instead of fetching them
  std::vector<std::string> soundings;   // with from_files: the soundings
  bool allow_incomplete = false;
  double min_complete = metcore::kDefaultMinComplete;
  fetch::FetchSettings settings;
  std::string mirror_folder;
  std::string cache;
};

metcore::ExitCode RunYear(const YearOptions& options, std::ostream& out, std::ostream& err);

}  // namespace year
