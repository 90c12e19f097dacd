// metprep: the command line over the front end's libraries.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "metprep/commands.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // A file-size limit (ulimit -f) makes a write fail, reported with the
  // file's name, instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return metprep::Main(arguments, metprep::Streams{std::cin, std::cout, std::cerr});
}
