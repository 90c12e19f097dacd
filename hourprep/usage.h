// hourprep's help text (--help).
#pragma once

#include <string_view>

namespace hourprep {

// Holds the whole help text as one compile-time string. The compiler joins the adjacent literals,
// so each line has to carry its own \n, or the next would run on from it. The files are listed in
// command-line order, units 8, 7, 9, not by unit number, and the nested brackets mean a later file
// can be named only after the earlier ones. Changes to units, prompts or exit codes must be
// repeated here by hand.
inline constexpr std::string_view kUsage =
    "hourprep: makes the hourly met file of one station-year from its surface\n"
    "observations and mixing heights: stability category, wind speed,\n"
    "temperature, flow vector, randomised flow vector and two mixing heights\n"
    "for every hour of the year.\n"
    "\n"
    "Usage: hourprep [SURFACE-FILE [MIXING-HEIGHT-FILE [MET-FILE]]]\n"
    "       hourprep --help | -h | --version\n"
    "\n"
    "Files, in the order they are named (each bound to its unit at first use):\n"
    "  unit 8  surface observation file (CD144 card images), read\n"
    "  unit 7  mixing-height file, read\n"
    "  unit 9  hourly met file, written (an existing file is replaced)\n"
    "At the keyboard it asks only for a file that the command line does not\n"
    "name (\"UNIT n? \"); the met file is asked for after the station header.\n"
    "CON or USER names the console, ERR standard error, NUL nothing.\n"
    "\n"
    "Exit codes: 0 normal end; 2 stopped on a data error in the input;\n"
    "1 run-time error (its report on standard error).\n"
    "\n"
    "See docs/programs.md in the source tree, section \"What hourprep checks,\n"
    "and the messages you can see\", for its messages; docs/formats.md for the\n"
    "files; docs/faults.md, section \"hourprep\", for every fault.\n";

}  // namespace hourprep
