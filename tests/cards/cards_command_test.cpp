// metprep cards as a program: its options, the card file on standard
// output, and the exit codes of a bad option.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

using test_support::RunProcess;

// The path is absolute through SOURCE_DIR, so the tests run from any working directory.
const std::string kOhare = SOURCE_DIR "/tests/data/ohare-725300-94846-1983.isd.gz";

TEST(CardsCommand, CardFileOnStandardOutputAndOptions) {
  // With "-o -" the cards take standard output, so run.out must hold card bytes and nothing else
  // for the size check below to work.
  const auto run = RunProcess(METPREP_BIN, {"cards", kOhare, "--year", "1983", "-o", "-", "--window", "45,0",
                                            "--max-gap", "2", "--format", "isd"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // A line is 79 columns plus CR LF, 81 bytes, and the year has 365 x 24 + 1 = 8761 lines, the
  // last being the closing hour 00 of 1 January 1984.
  EXPECT_EQ(run.out.size(), 8761u * 81);
  // Station 94846, then year 83, month 01, day 01 and hour 00.
  EXPECT_EQ(run.out.substr(0, 13), "9484683010100");
  // The summary goes to standard error when the cards go to standard output.
  EXPECT_NE(run.err.find("card file -: 8761 of 8761 lines"), std::string::npos) << run.err;

  struct Row {
    std::vector<std::string> arguments;
    int exit_code;
    const char* message;
  };
  // Exit code 1 goes with options refused as given; the zone row expects 2 because zone 9 is
  // measured against the station's longitude: 9 - 87.9 / 15 = 3.1 hours.
  const Row rows[] = {
      {{"cards", kOhare, "-o", "x.crd"}, 1, "--year is required"},
      {{"cards", kOhare, "--year", "1983", "-o", "-", "--format", "bufr"}, 1, "--format bufr is not known"},
      {{"cards", kOhare, "--year", "1983", "-o", "-", "--window", "30"}, 1, "--window"},
      {{"cards", kOhare, "--year", "1983", "-o", "-", "--window", "90,10"}, 1, "--window out of range"},
      {{"cards", kOhare, "--year", "1983", "-o", "-", "--zone", "9"}, 2, "zone 9 is 3.1 hours from longitude"},
      {{"cards", kOhare, "--year", "1983", "-o", "-", "--ledger", kOhare}, 1, ", the source file, which the ledger would be written over"},
  };
  for (const Row& row : rows) {
    const auto bad = RunProcess(METPREP_BIN, row.arguments);
    EXPECT_EQ(bad.exit_code, row.exit_code) << row.message << "\n" << bad.err;
    EXPECT_NE(bad.err.find(row.message), std::string::npos) << bad.err;
  }
  const auto help = RunProcess(METPREP_BIN, {"cards", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--backup"), std::string::npos);
}

}  // namespace
