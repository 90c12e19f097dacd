// The mixing subcommand's options.
#include <CLI/CLI.hpp>

#include <memory>

#include "metprep/commands.h"
#include "metprep/number_options.h"
#include "mixing/mixing.h"

namespace metprep {

// Declares the options of the mixing-height computation and returns the action that runs it. CLI11
// fills a shared MixingOptions, with the station and the zone kept in integers of their own, and
// the three shared_ptrs captured by the action keep these targets alive until it runs. The action
// puts the pieces together in a copy, checks the file names against each other and calls
// mixing::RunMixing.
Action DefineMixing(CLI::App& command) {
  auto options = std::make_shared<mixing::MixingOptions>();
  // -1 stands for "not given": AddStation accepts 0 to 99999, so no command line can produce it,
  // and 0 remains a station number that can be asked for.
  auto station = std::make_shared<int>(-1);
  auto zone = std::make_shared<int>(0);
  command.description(
      "Morning and afternoon mixing heights of the card file's year from radiosonde soundings\n"
      "(Holzworth's method), in the mixing-height file hourprep reads.\n"
      "Example: metprep mixing USM00072558-data.txt.zip --cards oma2021.crd --lat 41.3 --lon 96.4 \\\n"
      "           --zone 6 -o oma2021.mh --ledger oma2021-mixing.csv");
  // A list: several sounding files may be given in one run.
  command.add_option("soundings", options->soundings, "IGRA2 station files (plain, .gz or .zip) or Wyoming TEXT:LIST pages")
      ->required();
  command.add_option("--cards", options->cards, "the card file of the year (hourly temperatures, local standard time)")
      ->required();
  command.add_option("--lat", options->latitude, "latitude of the surface station, degrees north")->required();
  command.add_option("--lon", options->longitude, "longitude of the surface station, degrees, west positive")
      ->required();
  // A whole number of hours, as the file's header holds it.
  AddInteger(command, "--zone", *zone, "time zone, hours behind universal time (5 for 75 degrees west)")->required();
  command.add_option("-o,--output", options->output, "the mixing-height file to write (- standard output)")
      ->required();
  AddStation(command, "--station", *station,
             "station number for the file (default: the sounding station's, the WMO index of USM00072558 is 72558)");
  command.add_option("--ledger", options->ledger, "CSV ledger, one row per day");
  AddInteger(command, "--max-gap", options->max_gap, "longest run of missing days interpolated (default 2)");
  command.add_option("--morning-hour", options->morning_hour,
                     "local standard hour the morning sounding is nearest to (default 6)");
  command.add_option("--window", options->window, "hours either side of it (default 6)");
  AddMaxInputBytes(command, options->max_input_bytes);
  AddFraction(command, "--min-complete", options->min_complete,
              "fraction of the days of each quarter that must have heights (default 0.9)");
  AddDurable(command, options->durable);
  return [options, station, zone](Streams& streams) {
    mixing::MixingOptions run = *options;
    run.zone = *zone;
    // Without --station the field is left untouched, and the default of the help text applies.
    if (*station >= 0) run.station = *station;
    std::vector<metcore::NamedFile> inputs{{run.cards, "card file"}};
    // Each sounding file is listed as an input of its own, so that an output naming any one of
    // them is refused before it could overwrite it.
    for (const std::string& file : run.soundings) inputs.push_back({file, "sounding file"});
    // The ledger is optional; when its path is empty, CheckOutputs skips it and compares only the
    // mixing-height file.
    if (!CheckOutputs("mixing", inputs, {{&run.output, "mixing-height file"}, {&run.ledger, "ledger"}}, streams.err)) {
      return metcore::ExitCode::kRunTime;
    }
    return mixing::RunMixing(run, streams.out, streams.err);
  };
}

}  // namespace metprep
