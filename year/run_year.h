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

// The station-year asked for, and where its files come from.
struct StationYear {
  std::string station;                 // USAF-WBAN, WBAN, USAF or ICAO
  int year = 0;                        // the local year, 1901 to 2099
  std::optional<int> zone;             // hours behind UT; default from the longitude
  std::string upper_air;               // an IGRA2 id; empty: none (fetch), the nearest (year)
  std::optional<fetch::Source> source;
  fetch::FetchSettings settings;
  std::string cache;                   // where the station lists may be (then the mirror folder)
  std::string mirror_folder;
};

struct FetchOptions {
  StationYear what;
  std::string output;                  // -o DIR: copies of the files; empty: none
};

metcore::ExitCode RunFetch(const FetchOptions& options, std::ostream& out, std::ostream& err);

inline constexpr double kUpperAirRadiusKm = 400;

struct YearOptions {
  StationYear what;
  std::string output;                   // -o DIR
  std::vector<std::string> from_files;  // the surface files, instead of fetching them
  std::vector<std::string> soundings;   // with from_files: the soundings
  bool allow_incomplete = false;
  double min_complete = metcore::kDefaultMinComplete;
};

metcore::ExitCode RunYear(const YearOptions& options, std::ostream& out, std::ostream& err);

}  // namespace year
