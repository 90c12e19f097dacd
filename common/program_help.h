// Help and version of a program, asked for by its first command-line
// argument alone; any other argument is a file name.
#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

namespace common {

// The version of this release of the programs, as "major.minor.patch".
std::string_view ProjectVersion();

// When `argv[1]` is exactly "--help" or "-h", writes `usage` to `out`; when it
// is exactly "--version", writes `program`, a blank, the version and LF.
// Returns the exit code (0) then, and nothing otherwise: the run goes on
// and binds its units as usual.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, std::string_view program, std::string_view usage,
                                       std::ostream& out);

}  // namespace common
