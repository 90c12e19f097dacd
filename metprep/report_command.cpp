// metprep report: the options of the HTML page of a station-year.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "metcore/sha256.h"
#include "common/program_help.h"
#include "metprep/commands.h"
#include "metprep/number_options.h"
#include "outputs/report.h"

namespace metprep {

namespace {

// An argument as a shell would take it back: quoted when it holds
// anything but letters, digits and the few safe marks.
std::string ShellWord(const std::string& word) {
  // An empty word has no character outside the list either, so it is tested by itself; it then
  // comes out as '' instead of vanishing from the line and shifting the arguments after it.
  if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                              "-_./=:,+@%") == std::string::npos)
    return word;
  std::string quoted = "'";
  // A shell cannot escape a quote inside single quotes, so each one closes the string, adds an
  // escaped quote and opens the string again: o'hare.met becomes 'o'\''hare.met'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The command that makes this page, as the options read it.
std::string CommandLine(const outputs::ReportOptions& options, const std::vector<std::string>& mixing_ledgers) {
  std::string line = "metprep report " + ShellWord(options.met);
  for (const std::string& ledger : options.ledgers) {
    // options.ledgers already holds both kinds when DefineReport's action calls this, so the
    // option to print is told by looking the path up in mixing_ledgers.
    const bool mixing = std::find(mixing_ledgers.begin(), mixing_ledgers.end(), ledger) != mixing_ledgers.end();
    line += (mixing ? " --mixing-ledger " : " --ledger ") + ShellWord(ledger);
  }
  if (!options.station_name.empty()) line += " --name " + ShellWord(options.station_name);
  // Tested for presence, not for zero, so a latitude of 0 is still printed. The {} format gives
  // the shortest decimal that reads back as the same number: 41.98 stays 41.98, where
  // std::to_string would give 41.980000.
  if (options.latitude) line += " --lat " + fmt::format("{}", *options.latitude);
  if (options.longitude) line += " --lon " + fmt::format("{}", *options.longitude);
  if (options.zone) line += " --zone " + std::to_string(*options.zone);
  return line + " -o " + ShellWord(options.output);
}

}  // namespace

// Registers the options and returns the action that runs after parsing. The parser writes into the
// options once this function has returned, so they live on the heap and the action's captures keep
// them alive; the action must therefore exist until parsing is done.
Action DefineReport(CLI::App& command) {
  auto options = std::make_shared<outputs::ReportOptions>();
  auto mixing_ledgers = std::make_shared<std::vector<std::string>>();
  command.add_option("MET", options->met, "the hourly met file (- reads standard input)")->required();
  command.add_option("--ledger", options->ledgers,
                     "the hour ledger of metprep cards (or check), for capture by month, the gaps and the shading of "
                     "filled days (else the completeness comes from the met file's skipped hours)");
  command.add_option("--mixing-ledger", *mixing_ledgers,
                     "the ledger of metprep mixing, for the daily mixing heights and their origins");
  command.add_option("--name", options->station_name, "the station's name, for the page's title and provenance");
  command.add_option("--lat", options->latitude, "latitude of the station, degrees north (for day and night roses)");
  command.add_option("--lon", options->longitude,
                     "longitude of the station, degrees, west positive as in the mixing-height file");
  AddInteger(command, "--zone", options->zone, "time zone, hours behind universal time (west positive)", -12, 14);
  AddMaxInputBytes(command, options->max_input_bytes);
  command.add_option("-o,--output", options->output, "the HTML file to write (- for standard output)")->required();
  AddDurable(command, options->durable);
  // Ahead of the exit codes that every subcommand's help ends with.
  command.footer(
      std::string(
          "One self-contained page (no network, no script): where the data came from, capture by month, the gaps,\n"
          "the year as daily series, the wind roses (all hours, by stability, by season, by day and night), the\n"
          "stability categories and the joint frequency as tables, the mixing heights by season and the monthly\n"
          "means of temperature and wind speed. Longitude is west positive, as in the card and mixing files.\n"
          "Example: metprep report ord1983.met --ledger ord1983-hours.csv --mixing-ledger ord1983-mixing.csv \\\n"
          "           --lat 41.98 --lon 87.90 --zone 6 -o ord1983.html") +
      "\n" + command.get_footer());
  return [options, mixing_ledgers](Streams& streams) {
    // The action changes its own copy, so the parsed options stay as the user gave them.
    outputs::ReportOptions run = *options;
    // Must come before CommandLine and the list of inputs, which both walk run.ledgers: --ledger a
    // --mixing-ledger b gives {a, b}.
    run.ledgers.insert(run.ledgers.end(), mixing_ledgers->begin(), mixing_ledgers->end());
    run.command_line = CommandLine(run, *mixing_ledgers);
    run.version = std::string("metprep ") + std::string(common::ProjectVersion());
    // Handed over as a function, so a file is hashed only when the report asks for its digest.
    run.digest = [](const std::string& path) { return metcore::FileSha256(path); };
    std::vector<metcore::NamedFile> inputs{{run.met, "met file"}};
    for (const std::string& ledger : run.ledgers) inputs.push_back({ledger, "ledger"});
    // The output goes in by address, so from here on its path must be read from run. The command
    // line was made earlier and shows the path as it was typed.
    if (!CheckOutputs("report", inputs, {{&run.output, "report"}}, streams.err)) return metcore::ExitCode::kRunTime;
    return outputs::RunReport(run, streams.in, streams.out, streams.err);
  };
}

}  // namespace metprep
