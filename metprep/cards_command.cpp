// The cards subcommand's options.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "cards/run_cards.h"
#include "metprep/commands.h"
#include "metprep/number_options.h"

namespace metprep {

// Defines the options of the cards command and returns the action that runs it. Parsing writes
// into shared objects that the returned lambda holds too, so they outlive this function. The
// action copies the parsed options, moves in the optional values that were really given, and
// checks the format name and the first month. It then passes inputs and outputs to CheckOutputs
// before RunCards starts; a refusal at one of these checks ends the command with kRunTime.
Action DefineCards(CLI::App& command) {
  auto options = std::make_shared<cards::CardsOptions>();
  auto zone = std::make_shared<int>(0);
  auto station = std::make_shared<int>(0);
  auto format = std::make_shared<std::string>();
  auto window = std::make_shared<std::vector<int>>();
  command.description(
      "The card-image file of one year in local standard time from one station's reports:\n"
      "ISD fixed-width, global-hourly CSV, GHCNh PSV, IEM ASOS CSV or raw METAR lines, plain or .gz,\n"
      "several files in any order (a local year west of Greenwich needs the next UTC year's first hours).\n"
      "Example: metprep cards 725300-94846-1983.gz 725300-94846-1984.gz --year 1983 -o ord1983.crd \\\n"
      "           --ledger ord1983-hours.csv");
  command.add_option("sources", options->sources, "the station's files (- standard input)")->required();
  AddInteger(command, "--year", options->year, "the local year, 1901 to 2099")->required();
  command.add_option("-o,--output", options->output, "the card file to write (- standard output)")->required();
  // The 0 held in zone cannot mean "not given", since 0 is also the zone of Greenwich; the
  // option's count tells the two apart.
  auto* zone_option = AddInteger(
      command, "--zone", *zone, "hours behind universal time, west positive, no daylight saving (default: from the longitude)");
  auto* station_option =
      AddStation(command, "--station", *station, "station number for card columns 1-5 (default: the WBAN number)");
  command.add_option("--ledger", options->ledger, "CSV ledger, one row per line of the year");
  command.add_option("--backup", options->backups,
                     "another station's files: its reports fill what remains, hour for hour (put this option last)");
  auto* format_option =
      command.add_option("--format", *format, "isd, global-hourly, ghcnh, iem or metar (default: from the content)");
  // The comma splits one argument in two and expected(2) asks for both, which the action relies on
  // when it reads elements 0 and 1: 30,10 means 30 before and 10 after.
  auto* window_option = AddInteger(command, "--window", *window,
                                           "minutes before and after the top of the hour a report may be taken "
                                           "(default 30,10)")
                            ->delimiter(',')
                            ->expected(2);
  auto first_month = std::make_shared<std::string>();
  auto* first_month_option = command.add_option(
      "--first-month", *first_month,
      "YYYY-MM: the UTC month of the first raw METAR line without a date stamp; later lines go on from it");
  AddInteger(command, "--max-gap", options->max_gap, "longest gap filled from its neighbours, hours (default 3)");
  command.add_flag("--tolerant", options->tolerant, "more than 1 % malformed lines is no data error");
  AddMaxInputBytes(command, options->max_input_bytes);
  AddFraction(command, "--min-complete", options->min_complete,
              "fraction of the hours of each quarter each field needs (default 0.9)");
  AddDurable(command, options->durable);
  // Captures by value: the shared pointers keep the parsed values alive, while the raw option
  // pointers belong to the command, which has to outlive the action.
  return [=](Streams& streams) {
    cards::CardsOptions run = *options;
    if (zone_option->count() > 0) run.zone = *zone;
    if (station_option->count() > 0) run.station = *station;
    if (window_option->count() > 0) {
      run.window.before_minutes = (*window)[0];
      run.window.after_minutes = (*window)[1];
    }
    if (format_option->count() > 0) {
      run.format = sources::FormatFromName(*format);
      // An empty format would look the same as the option left out, so an unknown name has to stop
      // here.
      if (!run.format) {
        streams.err << "metprep cards: error: --format " << *format
                    << " is not known; give isd, global-hourly, ghcnh, iem or metar\n";
        return metcore::ExitCode::kRunTime;
      }
    }
    if (first_month_option->count() > 0) {
      int year = 0, month = 0;
      char dash = 0, extra = 0;
      // Exactly three conversions must succeed: 1989-12 gives 3, while 1989-123 gives 4 because
      // the last %c picks up the 3 that the two-digit month leaves.
      if (std::sscanf(first_month->c_str(), "%4d%c%2d%c", &year, &dash, &month, &extra) != 3 || dash != '-' ||
          month < 1 || month > 12 || year < 1900) {
        streams.err << "metprep cards: error: --first-month " << *first_month
                    << " is not a year and month YYYY-MM, such as 1989-12\n";
        return metcore::ExitCode::kRunTime;
      }
      run.first_month = std::pair{year, month};
    }
    // Sources and backups go into one list, each with its own label, so that one call sees both
    // beside the outputs.
    std::vector<metcore::NamedFile> inputs;
    for (const std::string& source : run.sources) inputs.push_back({source, "source file"});
    for (const std::string& backup : run.backups) inputs.push_back({backup, "backup file"});
    if (!CheckOutputs("cards", inputs, {{&run.output, "card file"}, {&run.ledger, "ledger"}}, streams.err)) {
      return metcore::ExitCode::kRunTime;
    }
    return cards::RunCards(run, streams.out, streams.err);
  };
}

}  // namespace metprep
