// Placeholder until the star subcommand is built: it says so and fails.
#include <CLI/CLI.hpp>

#include "metprep/commands.h"

namespace metprep {

Action DefineStar(CLI::App& command) {
  command.allow_extras();
  return [](Streams& streams) {
    streams.err << "metprep star: error: this subcommand is not available in this build\n";
    return metcore::ExitCode::kRunTime;
  };
}

}  // namespace metprep
