// The command line as a user meets it: help, version, usage errors.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

using test_support::RunProcess;

TEST(MetprepCommandLine, HelpListsEverySubcommandAndVersionPrintsIt) {
  const auto help = RunProcess(METPREP_BIN, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  // Each name is looked for anywhere in the help text. The list is kept by hand, so a new
  // subcommand is covered only once it is added here.
  for (const char* name : {"cards", "mixing", "check", "run", "csv", "star", "rose", "report", "batch"}) {
    EXPECT_NE(help.out.find(name), std::string::npos) << name;
  }
  const auto version = RunProcess(METPREP_BIN, {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("metprep ", 0), 0U);
}

TEST(MetprepCommandLine, UsageErrorsExitOneWithAMessage) {
  // The first entry spells out its type because the list's element type is deduced from it; bare
  // braces have none.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"no-such-subcommand"}, {"--no-such-option"}}) {
    const auto run = RunProcess(METPREP_BIN, arguments);
    // The empty command line has no arguments[0] to print.
    EXPECT_EQ(run.exit_code, 1) << (arguments.empty() ? "" : arguments[0]);
    EXPECT_NE(run.err.find("error: "), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
