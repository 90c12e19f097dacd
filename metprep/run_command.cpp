// metprep run CARDS MIXING -o MET: the options, and the call of run::RunStationYear.
#include <CLI/CLI.hpp>

#include <memory>

#include "metprep/commands.h"
#include "run/run.h"

namespace metprep {

Action DefineRun(CLI::App& command) {
  auto options = std::make_shared<run::RunOptions>();
  command.add_option("CARDS", options->cards_path, "card-image file (CD144 lines)")->required();
  command.add_option("MIXING", options->mixing_path, "mixing-height file")->required();
  command.add_option("-o,--output", options->met_path, "the met file to write")->required();
  command.add_option("--screen", options->screen_path,
                     "file for hourprep's screen text (default: the met file's name with .txt)");
  command.add_option("--trace", options->trace_path,
                     "write a CSV row per computed hour with what its results were derived from");
  command.add_flag("--allow-incomplete", options->allow_incomplete,
                   "write the met file of an incomplete year too (the exit code is still 3)");
  command.add_option("--min-complete", options->min_complete,
                     "share of each quarter's hours a field must have observed (default 0.90)")
      ->check(CLI::Range(0.0, 1.0));
  command.footer(
      "Example: metprep run cards_1989.cd144 sample_1989.mh -o sample_1989.met --trace trace.csv\n"
      "Runs metprep check first; writes no met file on a data error (exit 2) or an incomplete\n"
      "year (exit 3) unless --allow-incomplete. The met file equals hourprep's byte for byte.");
  return [options](Streams& streams) { return run::RunStationYear(*options, streams.out, streams.err); };
}

}  // namespace metprep
