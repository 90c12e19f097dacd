// metprep's outputs under faults, on real processes: a write that fails (a
// file-size limit, a full disk) leaves the old file as it was and no
// temporary file behind; an output another run holds is refused.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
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

// `a`, then `b`.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// metprep mixing of O'Hare's 1983 from the soundings and card file named.
std::vector<std::string> Mixing(const std::string& soundings, const std::string& cards) {
  return {"mixing", soundings, "--cards", cards, "--lat", "41.98", "--lon", "87.9", "--zone", "6"};
}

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
    const std::vector<std::string> mixing = Mixing(In("snd.txt"), In("y.crd"));
    return {
        {"cards -o", {"cards", kOhare, "--year", "1983", "-o", "OUT", "--ledger", "SECOND"}, "card file"},
        {"cards --ledger", {"cards", kOhare, "--year", "1983", "-o", "SECOND", "--ledger", "OUT"}, "ledger"},
        {"mixing -o", With(mixing, {"-o", "OUT", "--ledger", "SECOND"}), "mixing-height file"},
        {"mixing --ledger", With(mixing, {"-o", "SECOND", "--ledger", "OUT"}), "ledger"},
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

namespace {

// Every byte of every file in `folder`, by name.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename()] = ReadFile(entry.path());
  }
  return files;
}

// An output that is one of the inputs, or another output, under its own
// name, another spelling or a link: refused before anything is written,
// exit 1, the message naming both; every file as it was, none added.
TEST_F(OutputFaults, NoOutputIsWrittenOverAnInputOrAnotherOutput) {
  struct Clash {
    std::vector<std::string> arguments;  // in the folder of c.crd, m.mh, a.met, snd.txt, y.crd, s.isd.gz
    std::string output, other;           // the two names the message gives
  };
  const std::vector<std::string> mixing = Mixing("snd.txt", "y.crd");
  const std::vector<Clash> clashes{
      {{"csv", "a.met", "-o", "a.met"}, "a.met", "a.met"},
      {{"star", "a.met", "-o", "./a.met"}, "./a.met", "a.met"},
      {{"rose", "a.met", "-o", "link.met"}, "link.met", "a.met"},
      {{"report", "a.met", "-o", "a.met"}, "a.met", "a.met"},
      {{"report", "a.met", "--ledger", "c.crd", "-o", "c.crd"}, "c.crd", "c.crd"},
      {{"cards", "s.isd.gz", "--year", "1983", "-o", "x.crd", "--ledger", "x.crd"}, "x.crd", "x.crd"},
      {{"cards", "s.isd.gz", "--year", "1983", "-o", "s.isd.gz"}, "s.isd.gz", "s.isd.gz"},
      {With(mixing, {"-o", "y.crd"}), "y.crd", "y.crd"},
      {With(mixing, {"-o", "snd.txt"}), "snd.txt", "snd.txt"},
      {With(mixing, {"-o", "new.mh", "--ledger", "y.crd"}), "y.crd", "y.crd"},
      {With(mixing, {"-o", "new.mh", "--ledger", "snd.txt"}), "snd.txt", "snd.txt"},
      {With(mixing, {"-o", "new.mh", "--ledger", "new.mh"}), "new.mh", "new.mh"},
      {With(mixing, {"-o", "link.crd"}), "link.crd", "y.crd"},
      {{"check", "c.crd", "m.mh", "--ledger", "c.crd"}, "c.crd", "c.crd"},
      {{"check", "c.crd", "m.mh", "--ledger", "m.mh"}, "m.mh", "m.mh"},
      {{"run", "c.crd", "m.mh", "-o", "m.mh"}, "m.mh", "m.mh"},
      {{"run", "c.crd", "m.mh", "-o", "new.met", "--trace", "new.met"}, "new.met", "new.met"},
      {{"run", "c.crd", "m.mh", "-o", "new.met", "--screen", "c.crd"}, "c.crd", "c.crd"},
      // The mixing ledger of --from, NAME.mixing.csv, is the soundings.
      {{"run", "--from", "s.isd.gz", "--soundings", "x.mixing.csv", "--year", "1983", "--lat", "41.98", "--lon",
        "87.9", "--zone", "6", "-o", "x.met"},
       "x.mixing.csv",
       "x.mixing.csv"},
  };
  for (const Clash& c : clashes) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back() + " " + c.output);
    TempDir dir;
    WriteFile(dir.File("c.crd"), ReadFile(In("s.crd")));
    WriteFile(dir.File("m.mh"), ReadFile(In("s.mh")));
    WriteFile(dir.File("a.met"), ReadFile(In("s.met")));
    WriteFile(dir.File("snd.txt"), ReadFile(In("snd.txt")));
    WriteFile(dir.File("x.mixing.csv"), ReadFile(In("snd.txt")));
    WriteFile(dir.File("y.crd"), ReadFile(In("y.crd")));
    WriteFile(dir.File("s.isd.gz"), ReadFile(kOhare));
    ASSERT_EQ(::symlink("a.met", dir.File("link.met").c_str()), 0);
    ASSERT_EQ(::symlink("y.crd", dir.File("link.crd").c_str()), 0);
    const auto before = Contents(dir.path());
    const auto run = RunProcess(METPREP_BIN, c.arguments, "", dir.path());
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(run.err.rfind(c.output + ": error: the same file as " + c.other, 0), 0U) << run.err;
    EXPECT_TRUE(Contents(dir.path()) == before);
  }
}

// An output that is the file behind standard output (/dev/stdout, or its
// own name, with standard output redirected to a file) is standard output,
// as "-" is in every subcommand: the file holds the output alone, byte for
// byte as it is written to a file, the summary goes to standard error, and
// no file named "-" appears. The file behind standard error is refused.
TEST_F(OutputFaults, StandardOutputIsDashAndHoldsTheOutputAlone) {
  struct Redirected {
    std::vector<std::string> arguments;  // STDOUT stands for the output
    std::string written_alone;           // the file the same output makes when named
  };
  const std::vector<std::string> mixing = Mixing(In("snd.txt"), In("y.crd"));
  const std::vector<Redirected> cases{
      {{"run", In("s.crd"), In("s.mh"), "-o", "STDOUT", "--screen", "s.txt"}, In("s.met")},
      {{"cards", kOhare, "--year", "1983", "-o", "STDOUT"}, In("y.crd")},
      {{"cards", kOhare, "--year", "1983", "-o", "y.crd", "--ledger", "STDOUT"}, ""},
      {With(mixing, {"-o", "STDOUT"}), ""},
      {With(mixing, {"-o", "y.mh", "--ledger", "STDOUT"}), ""},
      {{"check", In("s.crd"), In("s.mh"), "--ledger", "STDOUT"}, ""},
      {{"csv", In("s.met"), "-o", "STDOUT"}, ""},
      {{"star", In("s.met"), "-o", "STDOUT"}, ""},
  };
  for (const Redirected& c : cases) {
    for (const std::string spelling : {"/dev/stdout", "-", "so.bin"}) {
      SCOPED_TRACE(c.arguments[0] + " " + spelling);
      TempDir dir;
      std::string command = "exec \"$0\"";
      std::vector<std::string> arguments{"-c", "", METPREP_BIN};
      for (const std::string& argument : c.arguments) {
        arguments.push_back(argument == "STDOUT" ? spelling : argument);
        command += " \"${" + std::to_string(arguments.size() - 3) + "}\"";
      }
      arguments[1] = command + " > so.bin";
      const auto run = RunProcess("/bin/sh", arguments, "", dir.path());
      EXPECT_NE(run.exit_code, 1) << run.err;
      const std::string bytes = ReadFile(dir.File("so.bin"));
      if (!c.written_alone.empty()) {
        EXPECT_TRUE(bytes == ReadFile(c.written_alone)) << bytes.size() << " bytes";
      }
      // The output alone: what the subcommand writes to a named file.
      std::vector<std::string> named = c.arguments;
      for (std::string& argument : named) {
        if (argument == "STDOUT") argument = dir.File("named.out");
      }
      const auto reference = RunProcess(METPREP_BIN, named, "", dir.path());
      EXPECT_TRUE(bytes == ReadFile(dir.File("named.out"))) << bytes.substr(0, 200);
      // The summary on standard error, where the named run has it on
      // standard output.
      if (!reference.out.empty()) {
        EXPECT_NE(run.err.find(reference.out.substr(0, 20)), std::string::npos) << run.err;
      }
      EXPECT_FALSE(test_support::FileExists(dir.File("-")));
      EXPECT_FALSE(test_support::FileExists(dir.File("-.txt")));
    }
  }
  TempDir dir;
  const auto refused = RunProcess(
      "/bin/sh", {"-c", "exec \"$0\" csv \"$1\" -o err.txt 2> err.txt; ", METPREP_BIN, In("s.met")}, "", dir.path());
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(ReadFile(dir.File("err.txt")).find("err.txt: error: the file standard error goes to"), std::string::npos)
      << ReadFile(dir.File("err.txt"));
}

}  // namespace

namespace {

const std::string kManifestHeader = "id,year,zone,station,lat,lon,cards,mixing,sources,soundings,outputs\n";

// A batch holds its output folder from start to end: a second batch on it,
// a shard of an array or --merge is refused at once, exit 1, naming the
// folder; the shards of one array share it.
TEST_F(OutputFaults, ABatchHoldsItsOutputFolder) {
  TempDir dir;
  // The first batch waits on a named pipe for its card file, holding the
  // folder meanwhile.
  ASSERT_EQ(::mkfifo(dir.File("wait.crd").c_str(), 0644), 0);
  WriteFile(dir.File("s.mh"), ReadFile(In("s.mh")));
  WriteFile(dir.File("m.csv"), kManifestHeader + "slow,1989,5,,,,wait.crd,s.mh,,,\n");
  WriteFile(dir.File("n.csv"), kManifestHeader + "other,1989,5,,,,s.mh,s.mh,,,\n");
  const std::string out = dir.File("out");
  test_support::Child first(METPREP_BIN, {"batch", dir.File("m.csv"), "-o", out, "-j", "1"}, dir.path());
  ASSERT_TRUE(test_support::WaitUntil([&] { return test_support::FileExists(out + "/slow"); }));
  for (const std::vector<std::string>& second : std::vector<std::vector<std::string>>{
           {"batch", dir.File("n.csv"), "-o", out},
           {"batch", dir.File("n.csv"), "-o", out, "--shard", "0/2"},
           {"batch", "--merge", out},
       }) {
    SCOPED_TRACE(second.back());
    const auto refused = RunProcess(METPREP_BIN, second);
    EXPECT_EQ(refused.exit_code, 1) << refused.err;
    EXPECT_EQ(refused.err, out + ": error: the output folder is in use by another batch, which holds it to its end; "
                                 "wait for it, or give another folder with -o\n");
  }
  EXPECT_FALSE(test_support::FileExists(out + "/other"));
  // Let the first batch read an empty card file and end.
  const int writer = ::open(dir.File("wait.crd").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ::close(writer);
  EXPECT_NE(first.Wait().exit_code, 0);
  // Once it has ended, the folder is free.
  const auto after = RunProcess(METPREP_BIN, {"batch", dir.File("n.csv"), "-o", out});
  EXPECT_EQ(after.err.find("in use by another batch"), std::string::npos) << after.err;

  // Two shards of one array run side by side.
  ASSERT_EQ(::unlink(dir.File("wait.crd").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.File("wait.crd").c_str(), 0644), 0);
  const std::string shared = dir.File("shared");
  test_support::Child shard0(METPREP_BIN, {"batch", dir.File("m.csv"), "-o", shared, "--shard", "0/2"}, dir.path());
  ASSERT_TRUE(test_support::WaitUntil([&] { return test_support::FileExists(shared + "/slow"); }));
  const auto shard1 = RunProcess(METPREP_BIN, {"batch", dir.File("m.csv"), "-o", shared, "--shard", "1/2"});
  EXPECT_EQ(shard1.exit_code, 0) << shard1.err;
  const int release = ::open(dir.File("wait.crd").c_str(), O_WRONLY);
  ::close(release);
  shard0.Wait();
}

// A row whose own output would be written over its card file or its
// mixing-height file fails before it writes anything, and is not complete;
// the other rows run.
TEST_F(OutputFaults, ABatchRowNeverWritesOverItsOwnInputs) {
  TempDir dir;
  const std::string cards = ReadFile(In("s.crd")), mixing = ReadFile(In("s.mh"));
  std::filesystem::create_directories(dir.File("out/r1"));
  std::filesystem::create_directories(dir.File("out/r2"));
  WriteFile(dir.File("out/r1/r1.met"), cards);
  WriteFile(dir.File("out/r2/r2.csv"), mixing);
  WriteFile(dir.File("c.crd"), cards);
  WriteFile(dir.File("m.mh"), mixing);
  WriteFile(dir.File("m.csv"), kManifestHeader + "r1,1989,5,,,,out/r1/r1.met,m.mh,,,\n" +
                                   "r2,1989,5,,,,c.crd,out/r2/r2.csv,,,csv\n" + "r3,1989,5,,,,c.crd,m.mh,,,csv\n");
  const auto run = RunProcess(METPREP_BIN, {"batch", dir.File("m.csv"), "-o", dir.File("out")});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.out.find("3 station-years: 1 complete"), std::string::npos) << run.out;
  EXPECT_TRUE(ReadFile(dir.File("out/r1/r1.met")) == cards);
  EXPECT_TRUE(ReadFile(dir.File("out/r2/r2.csv")) == mixing);
  const std::string summary = ReadFile(dir.File("out/summary.csv"));
  EXPECT_NE(summary.find("r1,failed,1,"), std::string::npos) << summary;
  EXPECT_NE(summary.find("r2,failed,1,"), std::string::npos) << summary;
  EXPECT_NE(summary.find("r3,complete,0,"), std::string::npos) << summary;
  EXPECT_NE(ReadFile(dir.File("out/r1/messages.txt")).find("r1.met: error: the same file as "), std::string::npos);
}

}  // namespace

namespace {

// A folder where a met file is read or an output written is "is a folder",
// a run-time error (exit 1), in every subcommand; a met file that cannot be
// written leaves no word of days written on standard output.
TEST_F(OutputFaults, FoldersAndUnwritablePlaces) {
  TempDir dir;
  const std::string folder = dir.path();
  struct Fault {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::vector<Fault> faults{
      {{"csv", folder}, folder + ": error: is a folder, not a file"},
      {{"star", folder}, folder + ": error: is a folder, not a file"},
      {{"rose", folder, "-o", dir.File("r.svg")}, folder + ": error: is a folder, not a file"},
      {{"report", folder, "-o", dir.File("r.html")}, folder + ": error: is a folder, not a file"},
      {{"csv", In("s.met"), "-o", folder}, folder + ": error: cannot write the table: is a folder, not a file"},
      {{"cards", kOhare, "--year", "1983", "-o", folder}, folder + ": error: cannot write the card file: is a folder"},
      {{"run", In("s.crd"), In("s.mh"), "-o", dir.File("none/x.met")},
       dir.File("none/x.met") + ": error: cannot write the met file: No such file or directory"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.arguments[0] + " " + fault.arguments.back());
    const auto run = RunProcess(METPREP_BIN, fault.arguments);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find(fault.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("written to"), std::string::npos) << run.out;
  }
  EXPECT_EQ(Names(folder), std::vector<std::string>{});
}

}  // namespace
