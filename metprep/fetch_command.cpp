// metprep fetch: the options of the download of a station-year's files.
#include <CLI/CLI.hpp>

#include <memory>

#include "metprep/commands.h"
#include "metprep/fetch_options.h"
#include "year/run_year.h"

namespace metprep {

// Declares the options of a download and returns the action that runs it. What the user typed
// lands in StationYearFlags, because zone, source and the network settings need interpreting after
// parsing; the action has ResolveStationYear turn them into run.what and then calls
// year::RunFetch.
Action DefineFetch(CLI::App& command) {
  auto options = std::make_shared<year::FetchOptions>();
  auto flags = std::make_shared<StationYearFlags>();
  command.description(
      "A station-year's surface files (ISD for the years it covers, both UTC years the local year needs;\n"
      "GHCNh after ISD ends) and with --upper-air a radiosonde station's IGRA2 soundings, into the cache\n"
      "(or a mirror with --into-mirror); prints the files' paths. A file is fetched once; a cut download\n"
      "is resumed. See docs/data.md.\n"
      "Example: metprep fetch --station 725300-94846 --year 1983 --upper-air USM00072532 -o ord1983/\n"
      "         metprep fetch --station KORD --year 1983 --into-mirror /shared/metprep-mirror");
  // The final true adds --into-mirror to the shared download options.
  AddStationYearFlags(command, *flags, "IGRA2 id of the radiosonde station (USM00074560)", true);
  command.add_option("-o,--output", options->output, "also copy the files into this folder");
  return [=](Streams& streams) {
    year::FetchOptions run = *options;
    // Fills the copy, not the shared options; on false the message is already on err, so nothing
    // more is printed.
    if (!ResolveStationYear(*flags, "fetch", run.what, streams.err)) return metcore::ExitCode::kRunTime;
    return year::RunFetch(run, streams.out, streams.err);
  };
}

}  // namespace metprep
