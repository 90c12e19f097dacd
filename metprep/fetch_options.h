// The download options that stations, fetch and year share: the cache, the
// mirror, the archive's address, --offline, the timeout and the progress.
#pragma once

#include <iosfwd>
#include <string>

#include "fetch/downloader.h"
#include "year/run_year.h"

namespace CLI {
class App;
class Option;
}

namespace metprep {

struct FetchFlags {
  std::string cache;        // --cache DIR
  std::string mirror;       // --mirror DIR-or-URL, else METPREP_MIRROR
  std::string into_mirror;  // --into-mirror DIR
  std::string base_url = "https://www.ncei.noaa.gov";
  bool offline = false;
  long timeout = 60;        // seconds without a byte
  double retry_wait = 2;
  bool quiet = false;
};

// Adds the options to `command`; --into-mirror only when `into_mirror`.
void AddFetchFlags(CLI::App& command, FetchFlags& flags, bool into_mirror);

// The settings the flags give (the store is --into-mirror's folder, else
// the cache); false after a message on `err` for a flag that cannot be used.
bool ResolveFetchFlags(const FetchFlags& flags, const std::string& subcommand, fetch::FetchSettings& settings,
                       std::ostream& err);

// The mirror when it is a folder (not a URL); empty otherwise.
std::string MirrorFolder(const FetchFlags& flags);

// The options of fetch and year that name the station-year: --station,
// --year, --upper-air, --zone, --source and the download options.
struct StationYearFlags {
  year::StationYear what;
  int zone = 0;
  CLI::Option* zone_option = nullptr;
  std::string source;
  FetchFlags network;
};

void AddStationYearFlags(CLI::App& command, StationYearFlags& flags, const std::string& upper_air_help,
                         bool into_mirror);

// What the flags give; false after a message on `err`.
bool ResolveStationYear(const StationYearFlags& flags, const std::string& subcommand, year::StationYear& what,
                        std::ostream& err);

}  // namespace metprep
