// Placeholder until the rose subcommand is built: it says so and fails.
#include <CLI/CLI.hpp>

#include "metprep/commands.h"

namespace metprep {

Action DefineRose(CLI::App& command) {
  command.allow_extras();
  return [](Streams& streams) {
    streams.err << "metprep rose: error: this subcommand is not available in this build\n";
    return metcore::ExitCode::kRunTime;
  };
}

}  // namespace metprep
