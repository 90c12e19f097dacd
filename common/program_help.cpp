// Help and version of a program.
#include "common/program_help.h"

#include <ostream>

namespace common {

// Answers a help or version request on the given stream, and leaves every other command line to
// the caller by returning no exit code.
std::string_view ProjectVersion() { return PROJECT_VERSION_TEXT; }

std::optional<int> AnswerHelpOrVersion(int argc, char** argv, std::string_view program, std::string_view usage,
                                       std::ostream& out) {
  // With argc below 2 there is no argument to compare.
  if (argc < 2 || argv[1] == nullptr) return std::nullopt;
  std::string_view first = argv[1];
  if (first == "--help" || first == "-h") {
    out << usage;
  } else if (first == "--version") {
    out << program << ' ' << ProjectVersion() << '\n';
  } else {
    return std::nullopt;
  }
  out.flush();
  return 0;
}

}  // namespace common
