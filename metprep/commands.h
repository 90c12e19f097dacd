// The table of metprep's subcommands. Each subcommand is a function over an
// options struct in its own library; here it only gets its command-line
// options (in metprep/NAME_command.cpp) and the call that runs it.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "metcore/diagnostics.h"
#include "metcore/output_file.h"

namespace CLI {
class App;
}

namespace metprep {

// Where a subcommand writes its summary (out) and its messages (err), and
// what "-" reads.
struct Streams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// Runs a subcommand once its options are parsed.
using Action = std::function<metcore::ExitCode(Streams&)>;

struct Command {
  std::string_view name;
  std::string_view summary;  // one line, for metprep --help
  // Adds the subcommand's options to `command` (its own CLI::App, with the
  // name and summary set) and returns what runs it.
  Action (*define)(CLI::App& command);
};

Action DefineCheck(CLI::App& command);
Action DefineRun(CLI::App& command);
Action DefineCards(CLI::App& command);
Action DefineMixing(CLI::App& command);
Action DefineCsv(CLI::App& command);
Action DefineStar(CLI::App& command);
Action DefineRose(CLI::App& command);
Action DefineReport(CLI::App& command);
Action DefineBatch(CLI::App& command);
Action DefineStations(CLI::App& command);
Action DefineFetch(CLI::App& command);
Action DefineYear(CLI::App& command);

// --max-input-bytes N: the most one input may hold, unpacked, in bytes.
void AddMaxInputBytes(CLI::App& command, std::uint64_t& bytes);

// An output option's value (rewritten to "-" when it names the file behind
// standard output) and what the output is, for messages.
struct OutputArgument {
  std::string* path;
  std::string what;
};

// Before a subcommand writes anything: an output that is the file behind
// standard output becomes "-" (the summary then goes to standard error),
// one behind standard error is refused, and no output may be an input or
// another output. False after saying why on `err`: a usage error, exit 1.
// Outputs with an empty path are not given and are passed over.
bool CheckOutputs(std::string_view command, const std::vector<metcore::NamedFile>& inputs,
                  const std::vector<OutputArgument>& outputs, std::ostream& err);
// --durable: every output flushed to the disk (fsync of the file, and of
// its folder after the rename) before the subcommand ends.
void AddDurable(CLI::App& command, bool& durable);

// The table of subcommands. metprep itself looks a subcommand up in it
// inside Main; this is kept for the tests, which walk every subcommand's
// options.
std::span<const Command> Commands();

// The whole program: parses `arguments` (without the program name), runs
// the subcommand and returns the exit code. A usage error is reported on
// err and is exit code 1; --help and --version print on out and are 0.
int Main(const std::vector<std::string>& arguments, Streams streams);

}  // namespace metprep
