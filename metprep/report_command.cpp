// metprep report: the options of the HTML page of a station-year.
#include <CLI/CLI.hpp>
#include <memory>

#include "metprep/commands.h"
#include "outputs/report.h"

namespace metprep {

Action DefineReport(CLI::App& command) {
  auto options = std::make_shared<outputs::ReportOptions>();
  command.add_option("MET", options->met, "the hourly met file (- reads standard input)")->required();
  command.add_option("--ledger", options->ledgers,
                     "the hour ledger of metprep cards and the ledger of metprep mixing, for the completeness table "
                     "(else it comes from the met file's skipped hours)");
  AddMaxInputBytes(command, options->max_input_bytes);
  command.add_option("-o,--output", options->output, "the HTML file to write (- for standard output)")->required();
  // Ahead of the exit codes that every subcommand's help ends with.
  AddDurable(command, options->durable);
  command.footer(
      std::string(
          "One self-contained page (no network, no script): station and year, completeness, the wind rose and the\n"
          "roses by stability, the categories by hour and by month, the mixing heights by season and the monthly\n"
          "means of temperature and wind speed.\n"
          "Example: metprep report albany_1989.met --ledger albany_1989_hours.csv -o albany_1989.html") +
      "\n" + command.get_footer());
  return [options](Streams& streams) { return outputs::RunReport(*options, streams.in, streams.out, streams.err); };
}

}  // namespace metprep
