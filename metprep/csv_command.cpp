// metprep csv: the options of the table of the met file's hours.
#include <CLI/CLI.hpp>
#include <memory>

#include "metprep/commands.h"
#include "metprep/number_options.h"
#include "outputs/csv.h"

namespace metprep {

// Declares the options of the table of hours over a shared CsvOptions and returns the action that
// writes it. The action holds the shared_ptr, so the fields CLI11 fills at parse time outlive this
// call. It checks the output against the input before outputs::RunCsv starts.
Action DefineCsv(CLI::App& command) {
  auto options = std::make_shared<outputs::CsvOptions>();
  command.add_option("MET", options->met, "the hourly met file (- reads standard input)")->required();
  command.add_option("-o,--output", options->output, "the CSV file to write (- or none: standard output)");
  // Only 19 and 20 pass the range; the default rule of the help text applies when the option is
  // absent.
  AddInteger(command, "--century", options->century,
             "the century of the two-digit years: 19 for 19YY, 20 for 20YY (default: 00-49 is 20YY, 50-99 is 19YY)",
             19, 20);
  AddDurable(command, options->durable);
  // Ahead of the exit codes that every subcommand's help ends with.
  command.footer(
      std::string(
          "One row per hour, with a header row: station, date (ISO, local standard time), hour 1-24, stability\n"
          "category (empty for a skipped hour), wind speed m/s, temperature K, flow vector, randomised flow vector,\n"
          "wind direction (where the wind blows from), mixing heights 1 and 2 in m. Every number reads back to the\n"
          "met file's 32-bit float.\nExample: metprep csv albany_1989.met -o albany_1989.csv") +
      "\n" + command.get_footer());
  return [options](Streams& streams) {
    auto run = *options;
    // The output is optional, and an empty path is passed over here. A given one may come back as
    // "-", which is why the copy is checked and then run.
    if (!CheckOutputs("csv", {{run.met, "met file"}}, {{&run.output, "table"}}, streams.err)) {
      return metcore::ExitCode::kRunTime;
    }
    return outputs::RunCsv(run, streams.in, streams.out, streams.err);
  };
}

}  // namespace metprep
