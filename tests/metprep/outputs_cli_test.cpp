// metprep csv, star, rose and report on the command line: usage errors,
// standard input, and a damaged met file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::RunProcess;

// A met file of the header and no day: lead byte, a 16-byte record, end mark.
std::string HeaderOnly() {
  std::string file = "\x4B\x10";
  for (int value : {14735, 89, 14735, 89}) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  file += "\x10\x82";
  return file;
}

TEST(MetprepOutputs, UsageErrorsExitOneAndWriteNothing) {
  test_support::TempDir dir;
  test_support::WriteFile(dir.File("year.met"), HeaderOnly());
  const std::string met = dir.File("year.met");
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"csv"},
           {"csv", met, "--century", "100"},
           {"star", met, "--no-such-option"},
           {"rose", met},
           {"rose", met, "-o", dir.File("r.svg"), "--months", "13"},
           {"rose", met, "-o", dir.File("r.svg"), "--months", "6-"},
           {"report", met},
       }) {
    const auto run = RunProcess(METPREP_BIN, arguments);
    EXPECT_EQ(run.exit_code, 1) << arguments.back();
    EXPECT_EQ(run.err.rfind("metprep " + arguments[0] + ": error: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(test_support::FileExists(dir.File("r.svg")));
}

TEST(MetprepOutputs, StandardInputAndADamagedFile) {
  const auto csv = RunProcess(METPREP_BIN, {"csv", "-"}, HeaderOnly());
  EXPECT_EQ(csv.exit_code, 0) << csv.err;
  EXPECT_EQ(csv.out.rfind("station,date,hour,", 0), 0u);
  EXPECT_EQ(csv.out.find('\n'), csv.out.size() - 1);  // the header row alone

  const auto star = RunProcess(METPREP_BIN, {"star", "-"}, HeaderOnly().substr(0, 10));
  EXPECT_EQ(star.exit_code, 2);
  EXPECT_EQ(star.err.rfind("<stdin>: error: byte 10: the file ends inside the header record", 0), 0u) << star.err;
  EXPECT_EQ(star.out, "");
}

}  // namespace
