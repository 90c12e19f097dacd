// metprep rose: the options of the wind rose.
#include <CLI/CLI.hpp>
#include <memory>

#include "metprep/commands.h"
#include "outputs/rose.h"

namespace metprep {

// Registers the wind rose's options and returns the action that draws it. The parser fills the
// shared options later; the action copies them, adds the parsed month range, has the paths checked
// and hands over to outputs::RunRose.
Action DefineRose(CLI::App& command) {
  auto options = std::make_shared<outputs::RoseOptions>();
  auto months = std::make_shared<std::string>();
  command.add_option("MET", options->met, "the hourly met file (- reads standard input)")->required();
  command.add_option("-o,--output", options->output, "the SVG file to write (- for standard output)")->required();
  command.add_flag("--by-stability", options->by_stability, "one rose per stability category, in a grid");
  command.add_option("--months", *months, "only the days of these months, as FIRST-LAST (6-8, 12-2) or one month")
      ->check([](const std::string& text) {
        // An empty string tells CLI11 that the value is good; other text is the error it shows.
        return outputs::ParseMonthRange(text) ? std::string() : "not a month range such as 6-8 or 12-2: " + text;
      });
  AddDurable(command, options->durable);
  // Ahead of the exit codes that every subcommand's help ends with.
  command.footer(std::string("Example: metprep rose albany_1989.met --by-stability --months 6-8 -o albany_summer.svg") +
                 "\n" + command.get_footer());
  return [options, months](Streams& streams) {
    outputs::RoseOptions run = *options;
    // The text passed the same parser in the option's check, so this second parse yields a range.
    // Without --months, run.months keeps its default.
    if (!months->empty()) run.months = outputs::ParseMonthRange(*months);
    if (!CheckOutputs("rose", {{run.met, "met file"}}, {{&run.output, "wind rose"}}, streams.err)) {
      return metcore::ExitCode::kRunTime;
    }
    return outputs::RunRose(run, streams.in, streams.out, streams.err);
  };
}

}  // namespace metprep
