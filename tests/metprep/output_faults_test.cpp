// metprep's outputs under faults, on real processes: a write that fails (a
// file-size limit, a full disk) leaves the old file as it was and no
// temporary file behind; an output another run holds is refused.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::ReadFile;
using test_support::RunProcess;
using test_support::TempDir;
using test_support::WriteFile;

const std::string kSource = SOURCE_DIR;
const std::string kOhare = kSource + "/tests/data/ohare-725300-94846-1983.isd.gz";
const std::string kOld = "the old file, which must stay as it is\n";

// A sounding at 12 UTC each day of 1983 and the days either side, the same
// five levels every day: potential temperature 250 K at the surface, then
// 280, 300 and 320 K up to 4,200 m, so that every day has both heights.
std::string Soundings() {
  std::string levels;
  char line[96];
  const double pressure[] = {990, 880, 780, 600}, height[] = {200, 1200, 2200, 4200}, theta[] = {250, 280, 300, 320};
  for (int i = 0; i < 4; ++i) {
    const double celsius = theta[i] * std::pow(pressure[i] / 1000.0, 0.286) - 273.15;
    std::snprintf(line, sizeof line, "%s -9999 %6ldB%5ldB%5ldB-9999    22   300    50\n", i == 0 ? "21" : "10",
                  std::lround(pressure[i] * 100), std::lround(height[i]), std::lround(celsius * 10));
    levels += line;
  }
  std::string text;
  using namespace std::chrono;
  for (sys_days day = sys_days{year(1982) / 12 / 31}; day <= sys_days{year(1984) / 1 / 1}; day += days(1)) {
    const year_month_day date{day};
    std::snprintf(line, sizeof line, "#USM00074560 %04d %02u %02u 12 1115    4 ncdc-gts           419800  -879000\n",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    text += line + levels;
  }
  return text;
}

// The inputs of every subcommand, made once: O'Hare's card file of 1983 and
// its mixing heights, the sample year's card file, mixing-height file and
// met file.
class OutputFaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    inputs_ = new TempDir();
    WriteFile(In("snd.txt"), Soundings());
    const auto cards = RunProcess(METPREP_BIN, {"cards", kOhare, "--year", "1983", "-o", In("y.crd")});
    ASSERT_EQ(cards.exit_code, 0) << cards.err;
    const auto expand = RunProcess(UNPAKR_BIN, {kSource + "/examples/sample_1989.cmp", In("s.crd")}, "1\n");
    ASSERT_EQ(expand.exit_code, 0) << expand.err;
    WriteFile(In("s.mh"), ReadFile(kSource + "/examples/sample_1989.mh"));
    const auto run = RunProcess(METPREP_BIN, {"run", In("s.crd"), In("s.mh"), "-o", In("s.met")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  static void TearDownTestSuite() {
    delete inputs_;
    inputs_ = nullptr;
  }
  static std::string In(const std::string& name) { return inputs_->File(name); }

  // The arguments of every subcommand writing `output` (and, where it
  // writes two files, the other one to `second`) from the inputs above.
  struct Case {
    std::string name;
    std::vector<std::string> arguments;  // OUT and SECOND stand for the files
    std::string what;                    // the output's name in the message
  };
  static std::vector<Case> Cases() {
    const std::vector<std::string> mixing = {"mixing", In("snd.txt"), "--cards", In("y.crd"), "--lat", "41.98",
                                             "--lon",  "87.9",        "--zone",  "6"};
    auto with = [](std::vector<std::string> a, std::vector<std::string> b) {
      a.insert(a.end(), b.begin(), b.end());
      return a;
    };
    return {
        {"cards -o", {"cards", kOhare, "--year", "1983", "-o", "OUT", "--ledger", "SECOND"}, "card file"},
        {"cards --ledger", {"cards", kOhare, "--year", "1983", "-o", "SECOND", "--ledger", "OUT"}, "ledger"},
        {"mixing -o", with(mixing, {"-o", "OUT", "--ledger", "SECOND"}), "mixing-height file"},
        {"mixing --ledger", with(mixing, {"-o", "SECOND", "--ledger", "OUT"}), "ledger"},
        {"check --ledger", {"check", In("s.crd"), In("s.mh"), "--ledger", "OUT"}, "ledger"},
        {"run -o", {"run", In("s.crd"), In("s.mh"), "-o", "OUT", "--trace", "SECOND"}, "met file"},
        {"run --trace", {"run", In("s.crd"), In("s.mh"), "-o", "SECOND", "--trace", "OUT"}, "trace"},
        {"csv", {"csv", In("s.met"), "-o", "OUT"}, "table"},
        {"star", {"star", In("s.met"), "-o", "OUT"}, "joint frequency table"},
        {"rose", {"rose", In("s.met"), "-o", "OUT"}, "wind rose"},
        {"report", {"report", In("s.met"), "-o", "OUT"}, "report"},
    };
  }
  static std::vector<std::string> Bind(std::vector<std::string> arguments, const std::string& out,
                                       const std::string& second) {
    for (std::string& argument : arguments) {
      if (argument == "OUT") argument = out;
      if (argument == "SECOND") argument = second;
    }
    return arguments;
  }
  // The names in `folder`, temporary files among them.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  static TempDir* inputs_;
};

TempDir* OutputFaults::inputs_ = nullptr;

// Under a file-size limit of 8 KB (ulimit -f, which would end a process
// that does not ask for the error instead of the signal) every output is
// larger than the limit: each subcommand exits 1 naming the file and the
// cause, the old file keeps its bytes, the other output of the same run is
// not written either, and no temporary file is left.
TEST_F(OutputFaults, AFileSizeLimitLeavesEveryOldFileAsItWas) {
  for (const Case& c : Cases()) {
    // The card file, mixing-height file and met file are written first:
    // under the limit they fail before their ledger or trace.
    if (c.name.find("--ledger") != std::string::npos && c.name != "check --ledger") continue;
    if (c.name == "run --trace") continue;
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string out = dir.File("target"), second = dir.File("second");
    WriteFile(out, kOld);
    std::vector<std::string> arguments{"-c", "ulimit -f 16 && exec \"$0\" \"$@\"", METPREP_BIN};
    for (const std::string& argument : Bind(c.arguments, out, second)) arguments.push_back(argument);
    const auto run = RunProcess("/bin/sh", arguments);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find(out + ": error: cannot write the " + c.what + ": File too large; nothing was written"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(out), kOld);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"target"});
  }
}

// A small file system holding a good met file, filled so that a second met
// file does not fit beside it: run exits 1, the good file is whole.
TEST_F(OutputFaults, AFullDiskKeepsTheOldMetFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root; the file-size limit test stands in";
  TempDir dir;
  const std::string disk = dir.File("disk");
  std::filesystem::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=512k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  const std::string good = ReadFile(In("s.met"));
  WriteFile(disk + "/good.met", good);
  // What is left free is less than a met file.
  WriteFile(disk + "/filler", std::string(512 * 1024 - 2 * good.size() + 64 * 1024, 'x'));
  const auto run = RunProcess(METPREP_BIN, {"run", In("s.crd"), In("s.mh"), "-o", disk + "/good.met"});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find(disk + "/good.met: error: cannot write the met file: No space left on device"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.out.find("days written"), std::string::npos) << run.out;
  EXPECT_TRUE(ReadFile(disk + "/good.met") == good);
  EXPECT_EQ(Names(disk), (std::vector<std::string>{"filler", "good.met"}));
  ::umount2(disk.c_str(), MNT_DETACH);
}

// A file that another run holds while it writes (as hourprep and metprep
// run hold their outputs) is refused by every subcommand, and keeps its
// bytes; once let go, the same command replaces it.
TEST_F(OutputFaults, AnOutputThatAnotherRunHoldsIsRefused) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string out = dir.File("locked.out");
    WriteFile(out, kOld);
    const int held = ::open(out.c_str(), O_WRONLY);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const std::vector<std::string> arguments = Bind(c.arguments, out, dir.File("second"));
    const auto refused = RunProcess(METPREP_BIN, arguments);
    EXPECT_EQ(refused.exit_code, 1) << refused.err;
    EXPECT_NE(refused.err.find(out + ": error: cannot write the " + c.what + ": in use by another run"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(ReadFile(out), kOld);
    // The other output of the same run is not written without this one.
    EXPECT_FALSE(test_support::FileExists(dir.File("second")));
    ::close(held);
    const auto run = RunProcess(METPREP_BIN, arguments);
    EXPECT_NE(run.exit_code, 1) << run.err;
    EXPECT_NE(ReadFile(out), kOld);
  }
}

}  // namespace
