// metprep stations: the options of the station finder.
#include <CLI/CLI.hpp>

#include <memory>

#include "catalogue/stations.h"
#include "metprep/commands.h"
#include "metprep/fetch_options.h"
#include "metprep/number_options.h"

namespace metprep {

// Registers the station finder's options and returns the action that searches. A search starts
// from a query, a place, or both; the action validates the place, makes sure that one of the two
// was given, resolves the download flags into the copied options and then calls
// catalogue::RunStations. Errors in the arguments end the action before that call.
Action DefineStations(CLI::App& command) {
  auto options = std::make_shared<catalogue::StationsOptions>();
  auto near = std::make_shared<std::vector<double>>();
  auto network = std::make_shared<FetchFlags>();
  command.description(
      "Surface stations (ISD's station history) and radiosonde stations (the IGRA2 station list) by id,\n"
      "by words of the name, or nearest to a place. The lists are built in; --update fetches the current ones.\n"
      "Latitude is north positive and longitude east positive here, as maps give them: the card and\n"
      "mixing-height files keep their own convention (longitude west positive).\n"
      "Examples: metprep stations 94846        metprep stations KORD        metprep stations \"o hare\"\n"
      "          metprep stations --near 41.98,-87.90 --upper-air\n"
      "See docs/data.md.");
  command.add_option("QUERY", options->query,
                     "USAF-WBAN, WBAN, USAF, ICAO or IGRA2 id, or words of the station's name");
  // Split at the comma into exactly two numbers, so the action may index both once the option was
  // given. The form with = keeps a leading minus sign from being taken for an option:
  // --near=-33.9,151.2.
  auto* near_option = command.add_option("--near", *near, "LAT,LON: degrees north, degrees east (--near=-33.9,151.2)")
                          ->delimiter(',')
                          ->expected(2);
  command.add_option("--radius", options->radius_km,
                     "km around the place (default 50 for surface stations, 400 for radiosonde stations)")
      ->check(CLI::PositiveNumber);
  command.add_flag("--upper-air", options->upper_air,
                   "also the radiosonde stations nearest to the place, or to the station found");
  AddInteger(command, "--year", options->year, "only stations with data in this year", 1, 9999);
  AddInteger(command, "--limit", options->limit, "at most this many stations of each kind (default 10)", 1, 100000);
  command.add_flag("--csv", options->csv, "CSV for scripts instead of the table");
  command.add_flag("--update", options->update, "download the archives' current lists into the cache first");
  AddFetchFlags(command, *network, false);
  return [=](Streams& streams) {
    catalogue::StationsOptions run = *options;
    if (near_option->count() > 0) {
      const double latitude = (*near)[0], longitude = (*near)[1];
      // The two values have different limits, so they are judged together here. This also catches
      // many swapped pairs: 151.2,-33.9 fails because 151.2 is beyond 90.
      if (latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180) {
        streams.err << "metprep stations: error: --near " << latitude << "," << longitude
                    << " is not a place; give latitude -90 to 90 (north positive), longitude -180 to 180 (east "
                       "positive)\n";
        return metcore::ExitCode::kRunTime;
      }
      // No sign is turned: longitude goes on as east positive, so the place that report and run
      // call 87.9 is -87.9 here.
      run.near_latitude = latitude;
      run.near_longitude = longitude;
    }
    if (run.query.empty() && !run.near_latitude) {
      streams.err << "metprep stations: error: give a QUERY or --near LAT,LON; see metprep stations --help\n";
      return metcore::ExitCode::kRunTime;
    }
    // Comes after the checks of the query and the place, so a mistake there is reported first.
    if (!ResolveFetchFlags(*network, "stations", run.fetch, streams.err)) return metcore::ExitCode::kRunTime;
    run.mirror_folder = MirrorFolder(*network);
    return catalogue::RunStations(run, streams.out, streams.err);
  };
}

}  // namespace metprep
