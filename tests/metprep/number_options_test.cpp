// Whole numbers on metprep's command line are decimal as typed, in every
// subcommand, and fractions are 0 to 1.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "metprep/commands.h"
#include "tests/support/test_support.h"

namespace {

using test_support::RunProcess;

// Every whole-number option and positional of every subcommand, given with
// leading zeros (and, for a list, each item so), reads as the decimal
// number: CLI11's own reading takes 010 for 8 and refuses 09.
TEST(NumberOptions, EveryIntegerOptionOfEverySubcommandIsDecimal) {
  std::size_t checked = 0;
  for (const metprep::Command& command : metprep::Commands()) {
    CLI::App app(std::string(command.summary), std::string(command.name));
    // The action owns the options the parsed values go to.
    const metprep::Action action = command.define(app);
    for (CLI::Option* option : app.get_options([](const CLI::Option* o) { return o->get_type_name().rfind("INT", 0) == 0 || o->get_type_name().rfind("UINT", 0) == 0; })) {
      for (CLI::Option* other : app.get_options()) other->required(false);
      const bool list = option->get_expected_max() > 1;
      // The leading zeros: 09 is no octal number, 010 would be 8.
      const std::string given = list ? "09,010" : "09";
      std::vector<std::string> arguments{given};
      if (!option->get_lnames().empty()) arguments.push_back("--" + option->get_lnames().front());
      else if (!option->get_snames().empty()) arguments.push_back("-" + option->get_snames().front());
      SCOPED_TRACE(std::string(command.name) + " " + option->get_name());
      try {
        app.parse(arguments);  // CLI11 takes them last first
      } catch (const CLI::ParseError& error) {
        // A range that leaves out 9 or 10 is the option's own: the error
        // must say the range, not that the text cannot be converted.
        EXPECT_NE(std::string(error.what()).find("is not a whole number from"), std::string::npos) << error.what();
        app.clear();
        ++checked;
        continue;
      }
      if (list) {
        EXPECT_EQ(option->as<std::vector<int>>(), (std::vector<int>{9, 10}));
      } else {
        EXPECT_EQ(option->as<long long>(), 9);
      }
      app.clear();
      ++checked;
    }
  }
  // cards: year, zone, station, window, max-gap; mixing: zone, station,
  // max-gap; check: max-messages; run: year, zone, station; csv: century;
  // report: zone; batch: jobs, timeout; --max-input-bytes of cards, mixing,
  // check, run and report; stations: year, limit, timeout; fetch and year:
  // year, zone, timeout.
  EXPECT_EQ(checked, 30U);
}

TEST(NumberOptions, ValuesAsTypedAndTheirRefusals) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;  // empty: parsed
  };
  const std::string isd = SOURCE_DIR "/tests/data/ohare-725300-94846-1983.isd.gz";
  test_support::TempDir dir;
  const std::vector<Case> cases{
      {{"csv", "x.met", "--century", "020"}, ""},
      {{"csv", "x.met", "--century", "21"}, "--century: '21' is not a whole number from 19 to 20"},
      {{"csv", "x.met", "--century", "0x14"}, "--century: '0x14' is not a whole number from 19 to 20"},
      {{"mixing", "s", "--cards", "c", "--lat", "1", "--lon", "2", "--zone", "5.5", "-o", "m"},
       "--zone: '5.5' is not a whole number in decimal"},
      {{"batch", "m.csv", "-j", "010"}, ""},
      {{"cards", isd, "--year", "1983", "-o", "-", "--station", "123456"},
       "--station: '123456' is not a whole number from 0 to 99999"},
      {{"check", "c", "m", "--min-complete", "nan"}, "--min-complete: 'nan' is not a fraction from 0 to 1"},
      {{"run", "c", "m", "-o", "x.met", "--min-complete", "1.5"}, "--min-complete: '1.5' is not a fraction from 0 to 1"},
      {{"run", "c", "m", "-o", "x.met", "--min-complete", "-0"}, ""},
      {{"cards", isd, "--year", "1983", "-o", "-", "--min-complete", "inf"},
       "--min-complete: 'inf' is not a fraction from 0 to 1"},
      {{"mixing", "s", "--cards", "c", "--lat", "1", "--lon", "2", "--zone", "5", "-o", "m", "--min-complete", "nan"},
       "--min-complete: 'nan' is not a fraction from 0 to 1"},
  };
  for (const Case& c : cases) {
    const auto run = RunProcess(METPREP_BIN, c.arguments, "", dir.path());
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
    if (c.message.empty()) {
      EXPECT_EQ(run.err.find("see metprep"), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
  }
}

// The station and year as typed reach the card file: columns 1-5 hold the
// station given with its zeros, and a zero-padded year is that year.
TEST(NumberOptions, ZeroPaddedStationYearAndGapReachTheCardFile) {
  const std::string isd = SOURCE_DIR "/tests/data/ohare-725300-94846-1983.isd.gz";
  const auto run = RunProcess(METPREP_BIN, {"cards", isd, "--year", "01983", "--station", "00164", "--max-gap", "03",
                                            "--zone", "06", "-o", "-"});
  EXPECT_EQ(run.exit_code, 0) << run.err;  // the whole year
  ASSERT_GE(run.out.size(), 80U) << run.err;
  EXPECT_EQ(run.out.substr(0, 7), "0016483") << run.out.substr(0, 80);
  EXPECT_NE(run.err.find("station 164, local year 1983"), std::string::npos) << run.err;
}

}  // namespace
