// Help and version of the three programs: only as the first argument alone,
// answered before any unit is bound; anywhere else the words are file names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::FileExists;
using test_support::ProcessResult;
using test_support::ReadFile;
using test_support::RunProcess;
using test_support::TempDir;
using test_support::WriteFile;

struct Program {
  std::string name, path;
  std::vector<std::string> units;  // what the usage says of each unit
};

const Program kPrograms[] = {
    {"hourprep", HOURPREP_BIN,
     {"unit 8  surface observation file", "unit 7  mixing-height file", "unit 9  hourly met file"}},
    {"daylist", DAYLIST_BIN, {"unit 7  hourly met file"}},
    {"unpakr", UNPAKR_BIN, {"first asks for the option", "unit 7  compressed surface file", "unit 8  surface observation file"}},
};

TEST(ProgramHelp, HelpAndVersionAsTheFirstArgumentBindNoUnit) {
  for (const Program& program : kPrograms) {
    TempDir dir;
    for (const char* word : {"--help", "-h"}) {
      // Surplus arguments after the word are not bound either: no file appears.
      ProcessResult help = RunProcess(program.path, {word, "out1", "out2"}, "1\n", dir.path());
      EXPECT_EQ(help.exit_code, 0) << program.name << " " << word;
      EXPECT_EQ(help.err, "") << program.name;
      EXPECT_EQ(help.out.find('\r'), std::string::npos) << program.name << ": LF line ends only";
      EXPECT_NE(help.out.find("Usage: " + program.name + " ["), std::string::npos) << program.name;
      for (const std::string& unit : program.units) EXPECT_NE(help.out.find(unit), std::string::npos) << unit;
      EXPECT_NE(help.out.find("Exit codes: 0 normal end"), std::string::npos) << program.name;
      EXPECT_NE(help.out.find("docs/"), std::string::npos) << program.name;
      EXPECT_EQ(help.out.find("please enter file name"), std::string::npos) << program.name;
      EXPECT_FALSE(FileExists(dir.File("out1")) || FileExists(dir.File(word))) << program.name;
    }
    ProcessResult version = RunProcess(program.path, {"--version", "out1"}, "", dir.path());
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, program.name + " " + PROJECT_VERSION_TEXT + "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_FALSE(FileExists(dir.File("out1")));
  }
}

TEST(ProgramHelp, TheWordsAnywhereElseAreFileNames) {
  TempDir dir;
  // Not first: unpakr's card file is named "--help" and written.
  WriteFile(dir.File("cmp"), "147358901010112529009 20 6 5\n");
  ProcessResult expand = RunProcess(UNPAKR_BIN, {dir.File("cmp"), "--help"}, "1\n", dir.path());
  EXPECT_EQ(expand.exit_code, 0) << expand.err;
  EXPECT_EQ(ReadFile(dir.File("--help")).size(), 81u);
  // Not exactly the word: an input file that is not there.
  TempDir empty;
  for (const char* word : {"--HELP", "-help", "--version=1", " --help"}) {
    ProcessResult result = RunProcess(DAYLIST_BIN, {word}, "", empty.path());
    std::string name = std::string(word) == " --help" ? "--help" : word;  // blanks around a name are dropped
    EXPECT_EQ(result.exit_code, 1) << word;
    EXPECT_EQ(result.err, "\r\nrun-time error F6416: OPEN(" + name + ")\r\n- file not found\r\n") << word;
  }
}

}  // namespace
