// The cap on what one input may hold, as each subcommand that reads inputs
// meets it: a device that never ends, a small gzip that unpacks past the
// cap, each a data error naming the file, with nothing written.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace {

using test_support::ReadFile;
using test_support::RunProcess;
using test_support::TempDir;
using test_support::WriteFile;

TEST(MetprepInputCap, EverySubcommandRefusesAnInputPastTheCapAsADataError) {
  TempDir dir;
  // A year of cards and its mixing heights, and the met file of them.
  ASSERT_EQ(RunProcess(UNPAKR_BIN, {SOURCE_DIR "/examples/sample_1989.cmp", dir.File("s.cd144")}, "1\n").exit_code, 0);
  WriteFile(dir.File("s.mh"), ReadFile(SOURCE_DIR "/examples/sample_1989.mh"));
  ASSERT_EQ(RunProcess(METPREP_BIN, {"run", dir.File("s.cd144"), dir.File("s.mh"), "-o", dir.File("s.met")}).exit_code,
            0);
  // 4 MB of zeros in a few kilobytes.
  gzFile gz = gzopen(dir.File("zeros.gz").c_str(), "wb9");
  ASSERT_NE(gz, nullptr);
  const std::string block(1 << 20, '\0');
  for (int i = 0; i < 4; ++i) gzwrite(gz, block.data(), static_cast<unsigned>(block.size()));
  gzclose(gz);
  const std::string zeros = dir.File("zeros.gz");
  const std::string out = dir.File("out");
  const std::string cap = "1000000";

  struct Row {
    std::vector<std::string> arguments;
    std::string named;  // the input the message names
  };
  const std::vector<Row> rows = {
      {{"cards", "/dev/zero", "--year", "1989", "-o", out}, "/dev/zero"},
      {{"cards", zeros, "--year", "1989", "-o", out}, zeros},
      {{"check", dir.File("s.cd144"), "/dev/zero"}, "/dev/zero"},
      {{"check", zeros, dir.File("s.mh")}, zeros},
      {{"run", "/dev/zero", dir.File("s.mh"), "-o", out}, "/dev/zero"},
      {{"mixing", dir.File("s.mh"), "--cards", zeros, "--lat", "42", "--lon", "74", "--zone", "5", "-o", out}, zeros},
      {{"report", dir.File("s.met"), "--ledger", "/dev/zero", "-o", out}, "/dev/zero"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> arguments = row.arguments;
    arguments.insert(arguments.end(), {"--max-input-bytes", cap});
    const auto run = RunProcess(METPREP_BIN, arguments);
    const std::string what = arguments[0] + " " + row.named;
    EXPECT_EQ(run.exit_code, 2) << what << "\n" << run.err;
    EXPECT_NE(run.err.find(row.named + ": error: "), std::string::npos) << what << "\n" << run.err;
    EXPECT_NE(run.err.find("more than 1000000 bytes"), std::string::npos) << what << "\n" << run.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << what;
  }
  // Under the default cap the same gzip is read whole and judged by its
  // content.
  const auto read = RunProcess(METPREP_BIN, {"cards", zeros, "--year", "1989", "-o", out});
  EXPECT_EQ(read.exit_code, 1) << read.err;
  EXPECT_EQ(read.err.find("more than"), std::string::npos) << read.err;
}

}  // namespace
