// metprep check CARDS MIXING: the options, and the call of check::RunCheck.
#include <CLI/CLI.hpp>

#include <memory>

#include "check/check.h"
#include "metprep/commands.h"
#include "metprep/number_options.h"

namespace metprep {

// Binds the command line to a shared CheckOptions and returns the action that runs the check.
// CLI11 keeps references to the option fields and fills them only when the arguments are parsed,
// after this function has returned, so the action's captured shared_ptr keeps them alive. When it
// runs, the action vets the paths with CheckOutputs and only then hands over to check::RunCheck.
Action DefineCheck(CLI::App& command) {
  auto options = std::make_shared<check::CheckOptions>();
  command.add_option("CARDS", options->cards_path, "card-image file (CD144 lines), as hourprep reads it")
      ->required();
  command.add_option("MIXING", options->mixing_path, "mixing-height file (header, then a line per day)")
      ->required();
  command.add_option("--ledger", options->ledger_path,
                     "write the hour ledger as CSV: one row per line the year needs, per field its value and "
                     "origin (- for standard output)");
  command.add_option("--origins", options->origins_path,
                     "the hour ledger metprep cards wrote for CARDS: completeness counts by its origins "
                     "(without it every value on a card line counts as observed)");
  command.add_flag("--json", options->json, "print the summary as JSON");
  AddMaxInputBytes(command, options->max_input_bytes);
  AddFraction(command, "--min-complete", options->min_complete,
              "share of each quarter's hours a field must have observed (default 0.90)");
  // The lower bound is 0, not 1, because 0 is a meaningful value here: it lifts the limit.
  AddInteger(command, "--max-messages", options->max_messages_per_kind,
             "messages shown per kind of fault, 0 for all (default 10)", 0, INT_MAX);
  AddDurable(command, options->durable);
  command.footer(
      "Example: metprep check cards_1989.cd144 sample_1989.mh --ledger ledger.csv\n"
      "Exit codes: 0 complete (warnings or not), 1 a file cannot be read, 2 a data error,\n"
      "3 the year is incomplete. Messages go to standard error as FILE:LINE:COLUMN: ...");
  return [options](Streams& streams) {
    // CheckOutputs may rewrite ledger_path to "-", so it works on a copy, and that same copy must
    // go to RunCheck.
    check::CheckOptions run = *options;
    // The origins path is empty when --origins is not given; CheckOutputs leaves empty inputs out
    // of the comparison.
    if (!CheckOutputs("check",
                      {{run.cards_path, "card file"}, {run.mixing_path, "mixing-height file"},
                       {run.origins_path, "hour ledger"}},
                      {{&run.ledger_path, "ledger"}}, streams.err)) {
      return metcore::ExitCode::kRunTime;
    }
    return check::RunCheck(run, streams.out, streams.err);
  };
}

}  // namespace metprep
