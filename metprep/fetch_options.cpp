// The shared download options and what they become.
#include "metprep/fetch_options.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string_view>

#include "common/program_help.h"
#include "metprep/number_options.h"

namespace metprep {

namespace {

// Declares the download options and, after parsing, turns the raw flags into settings. The work is
// split in two because defaults from the environment, the choice of folder and the check of the
// address depend on which flags were given. The Add functions only bind fields, so the flags
// structs must outlive parsing; the Resolve functions must run after it. ResolveStationYear builds
// on ResolveFetchFlags, and both Mirror and MirrorFolder follow the same precedence of flag over
// environment.
bool IsHttpUrl(const std::string& text) { return text.starts_with("http://") || text.starts_with("https://"); }

// The flag wins over METPREP_MIRROR. The null test is needed because getenv returns null for an
// unset variable, and a std::string cannot be made from null.
std::string Mirror(const FetchFlags& flags) {
  if (!flags.mirror.empty()) return flags.mirror;
  const char* environment = std::getenv("METPREP_MIRROR");
  return environment != nullptr ? environment : "";
}

}  // namespace

void AddFetchFlags(CLI::App& command, FetchFlags& flags, bool into_mirror) {
  command.add_option("--cache", flags.cache, "the download cache (default $XDG_CACHE_HOME/metprep, else ~/.cache/metprep)");
  command.add_option("--mirror", flags.mirror,
                     "a folder or URL in the archives' layout, tried before the archive (default $METPREP_MIRROR)");
  if (into_mirror) {
    command.add_option("--into-mirror", flags.into_mirror,
                       "fill this folder in the archives' layout instead of the cache (for --mirror on other machines)");
  }
  command.add_option("--base-url", flags.base_url,
                     "the archive's address (default https://www.ncei.noaa.gov; a private mirror, or a test server)");
  command.add_flag("--offline", flags.offline,
                   "never use the network: only the cache and the mirror folder (also METPREP_OFFLINE=1)");
  AddInteger(command, "--timeout", flags.timeout, "seconds without a byte before a transfer is retried (default 60)", 1,
             3600);
  // Accepts fractions of a second, and 0 for no wait. With the default of 2 the retries wait 2, 4
  // and 8 seconds.
  command.add_option("--retry-wait", flags.retry_wait,
                     "seconds before the first of at most 3 retries, doubled for each (default 2)")
      ->check(CLI::Range(0.0, 600.0));
  command.add_flag("-q,--quiet", flags.quiet, "no progress on standard error");
}

// The address is tested before anything is stored, so on false the settings are left as they came
// in.
bool ResolveFetchFlags(const FetchFlags& flags, const std::string& subcommand, fetch::FetchSettings& settings,
                       std::ostream& err) {
  if (!IsHttpUrl(flags.base_url)) {
    err << "metprep " << subcommand << ": error: --base-url " << flags.base_url
        << " is not an http:// or https:// address\n";
    return false;
  }
  settings.base_url = flags.base_url;
  settings.mirror = Mirror(flags);
  // Where downloads are written: --into-mirror beats --cache, which beats the default folder.
  // DefaultCacheFolder is called only when neither was given.
  settings.store = !flags.into_mirror.empty() ? flags.into_mirror
                   : !flags.cache.empty()     ? flags.cache
                                              : fetch::DefaultCacheFolder();
  const char* offline = std::getenv("METPREP_OFFLINE");
  // Either the flag or the variable is enough. An unset or empty METPREP_OFFLINE, or exactly "0",
  // leaves the network on; any other text, even "no", turns it off.
  settings.offline = flags.offline || (offline != nullptr && offline[0] != '\0' && std::string_view(offline) != "0");
  settings.stall_timeout = flags.timeout;
  settings.retry_wait = flags.retry_wait;
  settings.user_agent = "metprep/" + std::string(common::ProjectVersion());
  // A progress bar is for a terminal; when standard error goes to a file or pipe, progress comes
  // as lines instead. --quiet overrides both.
  settings.progress = flags.quiet ? fetch::Progress::kQuiet
                      : isatty(STDERR_FILENO) ? fetch::Progress::kBar
                                              : fetch::Progress::kLines;
  return true;
}

void AddStationYearFlags(CLI::App& command, StationYearFlags& flags, const std::string& upper_air_help,
                         bool into_mirror) {
  command.add_option("--station", flags.what.station, "USAF-WBAN, WBAN, USAF or ICAO (see metprep stations)")
      ->required();
  AddInteger(command, "--year", flags.what.year, "the local year, 1901 to 2099", 1901, 2099)->required();
  command.add_option("--upper-air", flags.what.upper_air, upper_air_help);
  // The Option pointer is kept because the value alone cannot tell "--zone 0" from no --zone. The
  // command owns the Option, so it is valid only while the command exists.
  flags.zone_option = AddInteger(command, "--zone", flags.zone,
                                 "hours behind universal time, west positive (default: from the station's longitude)");
  command.add_option("--source", flags.source, "isd, global-hourly or ghcnh (default: isd up to 2024, then ghcnh)");
  AddFetchFlags(command, flags.network, into_mirror);
}

// Starts from a copy of the parsed station-year and adds what needs interpreting. On false, what
// may be partly filled and must not be used.
bool ResolveStationYear(const StationYearFlags& flags, const std::string& subcommand, year::StationYear& what,
                        std::ostream& err) {
  what = flags.what;
  // Set only when --zone was given; otherwise the field keeps its initial state, for which the
  // help promises a zone from the station's longitude.
  if (flags.zone_option->count() > 0) what.zone = flags.zone;
  if (!flags.source.empty()) {
    what.source = fetch::SourceFromName(flags.source);
    if (!what.source) {
      err << "metprep " << subcommand << ": error: --source " << flags.source
          << " is not known; give isd, global-hourly or ghcnh\n";
      return false;
    }
  }
  if (!ResolveFetchFlags(flags.network, subcommand, what.settings, err)) return false;
  // Unlike settings.store, this ignores --into-mirror: with "--into-mirror M --cache C" the store
  // is M while the cache stays C.
  what.cache = flags.network.cache.empty() ? fetch::DefaultCacheFolder() : flags.network.cache;
  what.mirror_folder = MirrorFolder(flags.network);
  return true;
}

std::string MirrorFolder(const FetchFlags& flags) {
  const std::string mirror = Mirror(flags);
  return IsHttpUrl(mirror) ? std::string() : mirror;
}

}  // namespace metprep
