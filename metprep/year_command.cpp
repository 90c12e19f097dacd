// metprep year: the options of the one command from a station and a year to
// the met file.
#include <CLI/CLI.hpp>

#include <memory>

#include "metprep/commands.h"
#include "metprep/fetch_options.h"
#include "metprep/number_options.h"
#include "year/run_year.h"

namespace metprep {

bool SourceOption(const std::string& name, const std::string& subcommand, std::optional<fetch::Source>& source,
                  std::ostream& err);

Action DefineYear(CLI::App& command) {
  auto options = std::make_shared<year::YearOptions>();
  auto network = std::make_shared<FetchFlags>();
  auto source = std::make_shared<std::string>();
  auto zone = std::make_shared<int>(0);
  command.description(
      "From a station and a year to the met file: looks the station up, fetches its files (or takes them\n"
      "from the cache or mirror), makes the cards, picks the nearest radiosonde station with soundings in\n"
      "the year within 400 km (unless --upper-air), makes the mixing heights, runs, and writes into DIR\n"
      "ID-YEAR.crd, .hours.csv, .mh, .mixing.csv, .met, .txt (hourprep's screen), .csv and .html.\n"
      "Positions printed are north and east positive; the card and mixing files keep west positive.\n"
      "Example: metprep year --station KORD --year 1983 -o ord1983/\n"
      "         metprep year --station 725300-94846 --year 1983 -o ord1983/ --mirror /shared/mirror --offline");
  command.add_option("--station", options->station, "USAF-WBAN, WBAN, USAF or ICAO (see metprep stations)")->required();
  AddInteger(command, "--year", options->year, "the local year, 1901 to 2099", 1901, 2099)->required();
  command.add_option("-o,--output", options->output, "the folder for the files made")->required();
  command.add_option("--upper-air", options->upper_air, "IGRA2 id of the radiosonde station (default: the nearest)");
  auto* zone_option = AddInteger(
      command, "--zone", *zone, "hours behind universal time, west positive (default: from the station's longitude)");
  command.add_option("--source", *source, "isd, global-hourly or ghcnh (default: isd up to 2024, then ghcnh)");
  command.add_option("--from-files", options->from_files,
                     "no download: the station's surface files (as metprep cards reads), with --soundings");
  command.add_option("--soundings", options->soundings, "with --from-files: the soundings (as metprep mixing reads)");
  command.add_flag("--allow-incomplete", options->allow_incomplete,
                   "write the met file of an incomplete year too (the exit code is still 3)");
  AddFraction(command, "--min-complete", options->min_complete,
              "share of each quarter's hours a field must have (default 0.90)");
  AddFetchFlags(command, *network, false);
  return [=](Streams& streams) {
    year::YearOptions run = *options;
    if (zone_option->count() > 0) run.zone = *zone;
    if (run.from_files.empty() != run.soundings.empty()) {
      streams.err << "metprep year: error: --from-files and --soundings go together; see metprep year --help\n";
      return metcore::ExitCode::kRunTime;
    }
    if (!SourceOption(*source, "year", run.source, streams.err)) return metcore::ExitCode::kRunTime;
    if (!ResolveFetchFlags(*network, "year", run.settings, streams.err)) return metcore::ExitCode::kRunTime;
    run.mirror_folder = MirrorFolder(*network);
    run.cache = run.settings.store;
    return year::RunYear(run, streams.out, streams.err);
  };
}

}  // namespace metprep
