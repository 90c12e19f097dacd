// metprep star: the options of the joint frequency of stability, wind direction and speed.
#include <CLI/CLI.hpp>
#include <memory>

#include "metprep/commands.h"
#include "outputs/star.h"

namespace metprep {

// Registers the options of the joint frequency table and returns the action that writes it. The
// parser fills the shared options after this function returns; the action copies them, has the
// paths checked and calls outputs::RunStar with the program's streams.
Action DefineStar(CLI::App& command) {
  auto options = std::make_shared<outputs::StarOptions>();
  command.add_option("MET", options->met, "the hourly met file (- reads standard input)")->required();
  // Not required, unlike the output of rose and report: the table is text that can go to standard
  // output when no file is named.
  command.add_option("-o,--output", options->output, "the file to write (- or none: standard output)");
  command.add_flag("--csv", options->csv, "one CSV row per cell instead of the text blocks");
  AddDurable(command, options->durable);
  // Ahead of the exit codes that every subcommand's help ends with.
  command.footer(
      std::string(
          "Fractions of all hours with a stability category, by category 1-6 (7 counted with 6), 16 sectors of\n"
          "where the wind blows from, and 6 speed classes (0-3, 4-6, 7-10, 11-16, 17-21, >21 knots; boundaries\n"
          "1.80, 3.34, 5.40, 8.49, 11.06 m/s). Calms (1.0 m/s) are spread over the lowest class's sectors.\n"
          "Example: metprep star albany_1989.met --csv -o albany_1989_star.csv") +
      "\n" + command.get_footer());
  return [options](Streams& streams) {
    auto run = *options;
    // Checked before the met file is read, so a refused output path costs no work.
    if (!CheckOutputs("star", {{run.met, "met file"}}, {{&run.output, "joint frequency table"}}, streams.err)) {
      return metcore::ExitCode::kRunTime;
    }
    return outputs::RunStar(run, streams.in, streams.out, streams.err);
  };
}

}  // namespace metprep
