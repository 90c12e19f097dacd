// metprep fetch: the options of the download of a station-year's files.
#include <CLI/CLI.hpp>

#include <memory>

#include "metprep/commands.h"
#include "metprep/fetch_options.h"
#include "metprep/number_options.h"
#include "year/run_year.h"

namespace metprep {

// --source NAME into `source`; false after a message on `err`.
bool SourceOption(const std::string& name, const std::string& subcommand, std::optional<fetch::Source>& source,
                  std::ostream& err) {
  if (name.empty()) return true;
  source = fetch::SourceFromName(name);
  if (!source) err << "metprep " << subcommand << ": error: --source " << name << " is not known; give isd, global-hourly or ghcnh\n";
  return source.has_value();
}

Action DefineFetch(CLI::App& command) {
  auto options = std::make_shared<year::FetchOptions>();
  auto network = std::make_shared<FetchFlags>();
  auto source = std::make_shared<std::string>();
  auto zone = std::make_shared<int>(0);
  command.description(
      "A station-year's surface files (ISD for the years it covers, both UTC years the local year needs;\n"
      "GHCNh after ISD ends) and with --upper-air a radiosonde station's IGRA2 soundings, into the cache\n"
      "(or a mirror with --into-mirror); prints the files' paths. A file is fetched once; a cut download\n"
      "is resumed.\n"
      "Example: metprep fetch --station 725300-94846 --year 1983 --upper-air USM00072532 -o ord1983/\n"
      "         metprep fetch --station KORD --year 1983 --into-mirror /shared/metprep-mirror");
  command.add_option("--station", options->station, "USAF-WBAN, WBAN, USAF or ICAO (see metprep stations)")->required();
  AddInteger(command, "--year", options->year, "the local year, 1901 to 2099", 1901, 2099)->required();
  command.add_option("--upper-air", options->upper_air, "IGRA2 id of the radiosonde station (USM00074560)");
  command.add_option("--source", *source, "isd, global-hourly or ghcnh (default: isd up to 2024, then ghcnh)");
  auto* zone_option = AddInteger(
      command, "--zone", *zone, "hours behind universal time, west positive (default: from the station's longitude)");
  command.add_option("-o,--output", options->output, "also copy the files into this folder");
  AddFetchFlags(command, *network, true);
  return [=](Streams& streams) {
    year::FetchOptions run = *options;
    if (zone_option->count() > 0) run.zone = *zone;
    if (!SourceOption(*source, "fetch", run.source, streams.err)) return metcore::ExitCode::kRunTime;
    if (!ResolveFetchFlags(*network, "fetch", run.settings, streams.err)) return metcore::ExitCode::kRunTime;
    run.mirror_folder = MirrorFolder(*network);
    run.cache = network->cache.empty() ? fetch::DefaultCacheFolder() : network->cache;
    return year::RunFetch(run, streams.out, streams.err);
  };
}

}  // namespace metprep
