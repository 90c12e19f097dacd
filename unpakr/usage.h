// unpakr's help text (--help).
#pragma once

#include <string_view>

namespace unpakr {

// Supplies the one string that main passes to AnswerHelpOrVersion before any other work; when that
// call yields an exit code, main returns it and RunUnpakr is not reached. The adjacent literals
// join into a single constant, so each screen line carries its own newline. The option numbers in
// it must agree with RunUnpakr, where 1 expands and another number edits.
inline constexpr std::string_view kUsage =
    "unpakr: checks a TALON BBS compressed surface file for missing values\n"
    "(edit option), or expands it into the surface observation file, one\n"
    "CD144 card image per hour, filling in missing opaque cloud cover\n"
    "(expansion option).\n"
    "\n"
    "Usage: unpakr [COMPRESSED-FILE [CARD-FILE]]\n"
    "       unpakr --help | -h | --version\n"
    "\n"
    "At the keyboard it first asks for the option, before any file name:\n"
    "0 edit, 1 expansion (any other number edits). Then the files, in order:\n"
    "  unit 7  compressed surface file, read\n"
    "  unit 8  surface observation file (card images), written; expansion\n"
    "          option only (an existing file is replaced)\n"
    "A file that the command line does not name is asked for (\"UNIT n? \").\n"
    "CON or USER names the console, ERR standard error, NUL nothing.\n"
    "\n"
    "Exit codes: 0 normal end; 1 run-time error (its report on standard error).\n"
    "\n"
    "See docs/formats.md in the source tree, section \"Compressed surface file\n"
    "(input of unpakr)\", for its input; docs/faults.md, section \"unpakr\", for\n"
    "every fault.\n";

}  // namespace unpakr
