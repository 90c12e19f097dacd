// daylist's help text (--help).
#pragma once

#include <string_view>

namespace daylist {

// Holds the whole --help text as one compile-time string view, so showing it needs no formatting.
// The adjacent literals join with nothing between them, which is why each line carries its own \n
// and a blank line is a literal of just \n.
inline constexpr std::string_view kUsage =
    "daylist: lists an hourly met file on the screen, a header line and then\n"
    "every day in readable columns, and ends with the stop message.\n"
    "\n"
    "Usage: daylist [MET-FILE]\n"
    "       daylist --help | -h | --version\n"
    "\n"
    "Files:\n"
    "  unit 7  hourly met file, read\n"
    "At the keyboard it asks only for the met file when the command line does\n"
    "not name it (\"UNIT 7? \"). CON or USER reads it from standard input.\n"
    "\n"
    "Exit codes: 0 normal end; 1 run-time error (its report on standard error).\n"
    "\n"
    "See docs/formats.md in the source tree, section \"The listing (daylist)\",\n"
    "for the listing; docs/faults.md, section \"daylist\", for every fault.\n";

}  // namespace daylist
