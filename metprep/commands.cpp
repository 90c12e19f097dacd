// The subcommand table and the top level of metprep: parsing, the lookup of
// the subcommand, and the exit code.
#include "metprep/commands.h"
#include "metprep/number_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <exception>
#include <iostream>
#include <memory>

#include "common/program_help.h"

namespace metprep {

namespace {

// Turns the argument list into the run of one subcommand and an exit code. Main looks the first
// argument that is not an option up in this table, lets that entry's function declare its options
// and hand back an action, has CLI11 parse the arguments into those options, and then calls the
// action. The order matters, since the action reads what parsing has stored. A parse failure, or a
// standard exception that leaves an action, becomes a message and exit code 1. The other functions
// here serve the subcommands' own definitions, and CheckOutputs is called from their actions, once
// the paths are known.
constexpr std::array<Command, 12> kCommands{{
    {"cards", "card-image file of one year from ISD, global-hourly CSV, GHCNh or METAR archives", DefineCards},
    {"mixing", "mixing-height file of one year from IGRA2 soundings and the card file", DefineMixing},
    {"check", "check a card file and a mixing-height file: the hour ledger and a verdict", DefineCheck},
    {"run", "check, then make the met file with hourprep's computation", DefineRun},
    {"csv", "the met file as a table, one row per hour", DefineCsv},
    {"star", "joint frequency of stability category, wind direction and speed", DefineStar},
    {"rose", "a wind rose of the met file as SVG", DefineRose},
    {"report", "an HTML page of the station-year", DefineReport},
    {"batch", "many station-years from a manifest, in parallel", DefineBatch},
    {"stations", "find surface and radiosonde stations by id, name or place", DefineStations},
    {"fetch", "download a station-year's files into the cache or a mirror", DefineFetch},
    {"year", "from a station and a year to the met file, CSV and report in one go", DefineYear},
}};

constexpr std::string_view kFooter =
    "Exit codes: 0 done and complete, 1 run-time or usage error, 2 data error,\n"
    "3 incomplete year. Messages go to standard error as FILE:LINE:COLUMN: ...\n"
    "See docs/metprep.md in the source tree, a section for each subcommand.";

}  // namespace

// The upper bound is LLONG_MAX although the target is unsigned, because Decimal parses through a
// long long. The lower bound of 1 refuses a limit of 0.
void AddMaxInputBytes(CLI::App& command, std::uint64_t& bytes) {
  AddInteger(command, "--max-input-bytes", bytes,
             "the most one input file may hold, unpacked, in bytes (default 1073741824, 1 GiB); "
             "a larger one, or a device or pipe that reads on past it, is a data error",
             1, LLONG_MAX);
}

// Works in two passes: the outputs are normalised first, then compared with the inputs and with
// one another. Paths are changed through the OutputArgument pointers, so a caller passes pointers
// into the options it will run with. On false an earlier output may already have been rewritten,
// and the caller is expected to stop.
bool CheckOutputs(std::string_view command, const std::vector<metcore::NamedFile>& inputs,
                  const std::vector<OutputArgument>& outputs, std::ostream& err) {
  std::vector<metcore::NamedFile> named;
  for (const OutputArgument& output : outputs) {
    if (output.path->empty()) continue;
    // With "-o out.csv > out.csv" the named file and standard output are one file; as "-" it is
    // written through the stream alone, not opened a second time under its name.
    if (metcore::IsStandardOutput(*output.path)) {
      *output.path = "-";
    } else if (metcore::IsStandardError(*output.path)) {
      err << *output.path << ": error: the file standard error goes to, where the messages would be mixed into the "
          << output.what << "; give another file, or - for standard output\n";
      return false;
    }
    // Recorded after the rewriting, so an output that leads to standard output is compared as "-",
    // whichever way it was spelled.
    named.push_back({*output.path, output.what});
  }
  // An optional input that was not given has an empty path, which names no file and must not take
  // part in the comparison.
  std::vector<metcore::NamedFile> given;
  for (const metcore::NamedFile& input : inputs) {
    if (!input.path.empty()) given.push_back(input);
  }
  if (const auto clash = metcore::OutputClash(given, named)) {
    // A clash on "-" has no file name to report, so the message opens with the subcommand instead,
    // as in "metprep csv: error: ...".
    err << (clash->path == "-" ? "metprep " + std::string(command) : clash->path) << ": error: " << clash->why << '\n';
    return false;
  }
  return true;
}

void AddDurable(CLI::App& command, bool& durable) {
  command.add_flag("--durable", durable,
                   "flush every output to the disk before it replaces the old file, so that it survives a power "
                   "cut (slower: see docs/metprep-faults.md)");
}

std::span<const Command> Commands() { return kCommands; }

int Main(const std::vector<std::string>& arguments, Streams streams) {
  // A bare --version needs no parser: making one, and the exception that
  // CLI11 ends its version flag with, were most of that run.
  if (arguments == std::vector<std::string>{"--version"}) {
    streams.out << "metprep " << common::ProjectVersion() << '\n';
    return 0;
  }
  CLI::App app("metprep: from downloadable weather archives to the hourly met file.", "metprep");
  app.footer(std::string(kFooter));
  // Makes a command line without a subcommand a ParseError, which is reported below with exit code
  // 1.
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("metprep ") + std::string(common::ProjectVersion()));

  // Only the subcommand named (the first argument that is not an option)
  // is made, with its options: making every subcommand was most of the
  // start of a run. All are made, without their options, for the table of
  // metprep --help and the error of a name that is none of them.
  const auto word = std::find_if(arguments.begin(), arguments.end(),
                                 [](const std::string& argument) { return !argument.starts_with('-'); });
  // For "metprep csv a.met" the word is "csv", found at index 4. With no such word, as in "metprep
  // --help", the search runs to the end of the table.
  const auto named = std::find_if(kCommands.begin(), kCommands.end(),
                                  [&](const Command& command) { return word != arguments.end() && *word == command.name; });
  const auto named_index = static_cast<std::size_t>(named - kCommands.begin());  // the table's size: none
  const bool table = named == kCommands.end();
  // Both vectors run parallel to kCommands. A null entry in subcommands marks one that was not
  // made, so later loops must test for it.
  std::vector<Action> actions(kCommands.size());
  std::vector<CLI::App*> subcommands(kCommands.size(), nullptr);
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    const bool this_one = i == named_index;
    if (!this_one && !table) continue;
    subcommands[i] = app.add_subcommand(std::string(kCommands[i].name), std::string(kCommands[i].summary));
    // Set before define is called, so that a subcommand can replace this footer, as check does, or
    // append it to its own text through get_footer(), as csv does.
    subcommands[i]->footer(std::string(kFooter));
    if (this_one) actions[i] = kCommands[i].define(*subcommands[i]);
  }

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  // CLI11 reports help and version requests as exceptions derived from ParseError, so their
  // handlers must stand before the general one; otherwise --help would be printed as an error and
  // end with 1.
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // CLI11's help() passes the request on to a subcommand that was parsed, so "metprep csv
    // --help" prints the options of csv, not the table.
    streams.out << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    streams.out << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::CallForVersion&) {
    streams.out << "metprep " << common::ProjectVersion() << '\n';
    return 0;
  } catch (const CLI::ParseError& error) {
    // A subcommand's own --help arrives as CallForHelp from inside it.
    std::string where = "metprep";
    // Names the subcommand the parser had reached, so a mistake in the options of csv reads
    // "metprep csv: error: ...; see metprep csv --help".
    for (CLI::App* command : subcommands) {
      if (command != nullptr && command->parsed()) where += " " + command->get_name();
    }
    streams.err << where << ": error: " << error.what() << "; see " << where << " --help\n";
    return static_cast<int>(metcore::ExitCode::kRunTime);
  }

  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    if (subcommands[i] == nullptr || !subcommands[i]->parsed()) continue;
    // Covers the action alone: an exception from a subcommand's library ends as one message line
    // and exit code 1 instead of terminating the process.
    try {
      return static_cast<int>(actions[i](streams));
    } catch (const std::exception& error) {
      streams.err << "metprep " << kCommands[i].name << ": error: " << error.what() << '\n';
      return static_cast<int>(metcore::ExitCode::kRunTime);
    }
  }
  streams.err << "metprep: error: no subcommand; see metprep --help\n";
  return static_cast<int>(metcore::ExitCode::kRunTime);
}

}  // namespace metprep
