// metprep year: the options of the one command from a station and a year to
// the met file.
#include <CLI/CLI.hpp>

#include <memory>

#include "metprep/commands.h"
#include "metprep/fetch_options.h"
#include "metprep/number_options.h"
#include "year/run_year.h"

namespace metprep {

// Registers the options of the whole path from a station and a year to the met file, and returns
// the action that starts it. The output folder and the file lists go straight into the shared
// options, while the station, year and download flags are gathered apart. The action copies the
// options, checks that the file lists fit together, resolves the flags into the copy and calls
// year::RunYear.
Action DefineYear(CLI::App& command) {
  auto options = std::make_shared<year::YearOptions>();
  auto flags = std::make_shared<StationYearFlags>();
  command.description(
      "From a station and a year to the met file: looks the station up, fetches its files (or takes them\n"
      "from the cache or mirror), makes the cards, picks the nearest radiosonde station with soundings in\n"
      "the year within 400 km (unless --upper-air), makes the mixing heights, runs, and writes into DIR\n"
      "ID-YEAR.crd, .hours.csv, .mh, .mixing.csv, .met, .txt (hourprep's screen), .csv and .html.\n"
      "Positions printed are north and east positive; the card and mixing files keep west positive.\n"
      "See docs/data.md.\n"
      "Example: metprep year --station KORD --year 1983 -o ord1983/\n"
      "         metprep year --station 725300-94846 --year 1983 -o ord1983/ --mirror /shared/mirror --offline");
  AddStationYearFlags(command, *flags, "IGRA2 id of the radiosonde station (default: the nearest)", false);
  command.add_option("-o,--output", options->output, "the folder for the files made")->required();
  command.add_option("--from-files", options->from_files,
                     "no download: the station's surface files (as metprep cards reads), with --soundings");
  command.add_option("--soundings", options->soundings, "with --from-files: the soundings (as metprep mixing reads)");
  command.add_flag("--allow-incomplete", options->allow_incomplete,
                   "write the met file of an incomplete year too (the exit code is still 3)");
  AddFraction(command, "--min-complete", options->min_complete,
              "share of each quarter's hours a field must have (default 0.90)");
  return [=](Streams& streams) {
    year::YearOptions run = *options;
    // True when just one of the two lists is empty. Both given means working from local files, and
    // neither means looking the files up; either passes.
    if (run.from_files.empty() != run.soundings.empty()) {
      streams.err << "metprep year: error: --from-files and --soundings go together; see metprep year --help\n";
      return metcore::ExitCode::kRunTime;
    }
    // Fills in run.what, so it must succeed before RunYear is called; on failure the action ends
    // with the run-time code.
    if (!ResolveStationYear(*flags, "year", run.what, streams.err)) return metcore::ExitCode::kRunTime;
    return year::RunYear(run, streams.out, streams.err);
  };
}

}  // namespace metprep
