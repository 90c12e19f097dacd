// hourprep against faults of its files and data, run as a program: inputs
// that are missing or unreadable, a met file that cannot be created or whose
// disk fills up, NUL bytes, very long lines, other line ends and blank lines.
// Each ends with its report or stop and exit code, and the met file is left
// complete, with the days finished before a stop, or not at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::Child;
using test_support::ChildResult;
using test_support::FileExists;
using test_support::ProcessResult;
using test_support::ReadFile;
using test_support::RunProcess;
using test_support::TempDir;
using test_support::WaitUntil;
using test_support::WriteFile;

constexpr int kStation = 14735;
const std::string kMissingData = "\r\n*****DATA IS MISSING. PLEASE CORRECT INPUT FILE*****";
const std::string kStop = "\r\nStop - Program terminated.\r\n\r\n";

std::string Report(const std::string& number, const std::string& statement, const std::string& name,
                   const std::string& message) {
  return "\r\nrun-time error " + number + ": " + statement + "(" + name + ")\r\n- " + message + "\r\n";
}

// One 79-column card image.
std::string Card(int day, int hour, char cover = '5') {
  char line[128];
  std::snprintf(line, sizeof line, "%05d%02d%02d%02d%02d%-3.3s%22s%02d%02d%4s%3d%29s%c", kStation, 89, 1, day, hour,
                hour % 7 == 0 ? "---" : "080", "", 1 + (hour * 3 + day) % 36, (hour * 7 + day) % 15, "", 20 + hour, "",
                cover);
  return line;
}

// Hours 00 to 23 of the first `days` days of January 1989, one card a line.
std::vector<std::string> Cards(int days) {
  std::vector<std::string> cards;
  for (int day = 1; day <= days; ++day)
    for (int hour = 0; hour < 24; ++hour) cards.push_back(Card(day, hour, "0123456789-"[(hour + day) % 11]));
  return cards;
}

std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n", bool final_end = true) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i + 1 < lines.size() || final_end ? end : "");
  return text;
}

// Header, the day before, every day of the year and the day after.
std::vector<std::string> MixingHeights() {
  std::vector<std::string> lines = {"1111189       400       750 5"};
  char line[64];
  for (int k = 1; k <= 367; ++k) {
    std::snprintf(line, sizeof line, "%05d%02d%5s%5d%13s%5d", k == 2 ? 22222 : 11111, 89, "", 300 + k % 50, "",
                  1500 + k % 90);
    lines.push_back(line);
  }
  return lines;
}

// The screen up to and including the end of its `count`th line.
std::string FirstLines(const std::string& out, int count) {
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    at = out.find("\r\n", at);
    if (at == std::string::npos) return "<fewer lines than " + std::to_string(count) + ">";
    at += 2;
  }
  return out.substr(0, at);
}

// The met file of a run stopped after `days` finished days: the same bytes
// as a complete run's up to that day, then the end mark.
std::string MetFileAfter(const std::string& complete, int days) {
  return complete.substr(0, 1 + 18 + 696 * static_cast<std::size_t>(days)) + "\x82";
}

class HourprepFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = dir_.File("sfc");
    mixing_ = dir_.File("mh");
    met_ = dir_.File("met");
    mixing_text_ = Join(MixingHeights());
    WriteFile(mixing_, mixing_text_);
    // The reference: two whole days, every line ended by CR LF.
    reference_ = Run(Join(Cards(2)));
    ASSERT_EQ(reference_.exit_code, 0) << reference_.err;
    ASSERT_EQ(reference_.err, "");
    reference_met_ = ReadFile(met_);
    ASSERT_EQ(reference_met_.size(), 1u + 18 + 696 * 2 + 1);
  }

  // Runs hourprep on `surface` text and the mixing heights, the met file
  // going to `met` (by default a fresh file in the folder).
  ProcessResult Run(const std::string& surface, const std::string& met = "") {
    WriteFile(surface_, surface);
    if (FileExists(met_)) std::remove(met_.c_str());
    return RunProcess(HOURPREP_BIN, {surface_, mixing_, met.empty() ? met_ : met});
  }

  // The station header lines alone: a run that ended before its met file was
  // bound. With the source line too: one that ended during the first day.
  std::string StationHeader() const { return FirstLines(reference_.out, 3); }
  std::string StartOfRun() const { return FirstLines(reference_.out, 4); }

  TempDir dir_;
  std::string surface_, mixing_, met_, mixing_text_;
  ProcessResult reference_;
  std::string reference_met_;
};

TEST_F(HourprepFaults, InputsThatCannotBeOpened) {
  mkdir(dir_.File("folder").c_str(), 0755);
  const std::string cards = Join(Cards(2));
  WriteFile(surface_, cards);
  struct Row {
    std::string surface, mixing, report;
  } rows[] = {
      {dir_.File("none"), mixing_, Report("F6416", "OPEN", dir_.File("none"), "file not found")},
      {dir_.File("folder"), mixing_, Report("F6414", "OPEN", dir_.File("folder"), "access not allowed")},
      {surface_, dir_.File("none"), Report("F6416", "OPEN", dir_.File("none"), "file not found")},
      {surface_, dir_.File("folder"), Report("F6414", "OPEN", dir_.File("folder"), "access not allowed")},
  };
  std::remove(met_.c_str());
  for (const Row& row : rows) {
    ProcessResult result = RunProcess(HOURPREP_BIN, {row.surface, row.mixing, met_});
    EXPECT_EQ(result.exit_code, 1) << row.report;
    EXPECT_EQ(result.err, row.report);
    EXPECT_EQ(result.out, "") << row.report;
    EXPECT_FALSE(FileExists(met_)) << row.report;
  }
}

TEST_F(HourprepFaults, InputWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root, which reads a file of mode 000 all the same";
  WriteFile(surface_, Join(Cards(2)));
  chmod(mixing_.c_str(), 0);
  std::remove(met_.c_str());
  ProcessResult result = RunProcess(HOURPREP_BIN, {surface_, mixing_, met_});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, Report("F6414", "OPEN", mixing_, "access not allowed"));
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(FileExists(met_));
}

TEST_F(HourprepFaults, MetFileThatCannotBeCreated) {
  mkdir(dir_.File("folder").c_str(), 0755);
  struct Row {
    std::string met, report;
  } rows[] = {
      {dir_.File("folder"), Report("F6414", "OPEN", dir_.File("folder"), "access not allowed")},
      {dir_.File("none/met"), Report("F6414", "OPEN", dir_.File("none/met"), "access not allowed")},
      {surface_ + "/met", Report("F6414", "OPEN", surface_ + "/met", "access not allowed")},  // a path through a file
  };
  for (const Row& row : rows) {
    ProcessResult result = Run(Join(Cards(2)), row.met);
    EXPECT_EQ(result.exit_code, 1) << row.met;
    EXPECT_EQ(result.err, row.report);
    // The station header has been shown; the met file is bound after it.
    EXPECT_EQ(result.out, StationHeader()) << row.met;
  }
}

TEST_F(HourprepFaults, MetFileInAPlaceThatIsNotWritable) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root, who may write into read-only folders and /proc/version";
  std::string read_only = dir_.File("read-only");
  mkdir(read_only.c_str(), 0555);
  for (const std::string& met : {read_only + "/met", std::string("/proc/version")}) {
    ProcessResult result = Run(Join(Cards(2)), met);
    EXPECT_EQ(result.exit_code, 1) << met;
    EXPECT_EQ(result.err, Report("F6414", "OPEN", met, "access not allowed"));
    EXPECT_EQ(result.out, StationHeader()) << met;
  }
  EXPECT_FALSE(FileExists(read_only + "/met"));
}

TEST_F(HourprepFaults, MetFileOnAFullDevice) {
  // Two days fill the file buffer while the second daily record is written:
  // the WRITE fails, and the run ends there, before its closing lines.
  ProcessResult two_days = Run(Join(Cards(2)), "/dev/full");
  EXPECT_EQ(two_days.exit_code, 1);
  EXPECT_EQ(two_days.err, Report("F6422", "WRITE", "/dev/full", "no space left on device"));
  EXPECT_EQ(two_days.out, StartOfRun());

  // One day fits the buffer: the failure comes when the file is closed, after
  // the stop message, and still ends the run with a run-time error.
  ProcessResult one_day_on_disk = Run(Join(Cards(1)));
  ASSERT_EQ(one_day_on_disk.exit_code, 0);
  ProcessResult one_day = Run(Join(Cards(1)), "/dev/full");
  EXPECT_EQ(one_day.exit_code, 1);
  EXPECT_EQ(one_day.err, Report("F6422", "CLOSE", "/dev/full", "no space left on device"));
  EXPECT_EQ(one_day.out, one_day_on_disk.out);
}

TEST_F(HourprepFaults, DiskFillsUpInTheMiddleOfTheRun) {
  // A file size limit stands in for a disk that fills up: the limit is a few
  // kilobytes, far less than the month's met file.
  const std::string month = Join(Cards(31));
  ProcessResult complete = Run(month);
  ASSERT_EQ(complete.exit_code, 0);
  const std::string complete_met = ReadFile(met_);
  WriteFile(surface_, month);
  // The write refused for the size limit fails like any other, whether the
  // caller ignores the signal that the limit raises (SIGXFSZ) or not.
  for (const std::string shell : {"trap '' XFSZ; ulimit -f 4; exec \"$0\" \"$@\"", "ulimit -f 4; exec \"$0\" \"$@\""}) {
    SCOPED_TRACE(shell);
    std::remove(met_.c_str());
    ProcessResult result = RunProcess("/bin/sh", {"-c", shell, HOURPREP_BIN, surface_, mixing_, met_});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, Report("F6422", "WRITE", met_, "no space left on device"));
    EXPECT_EQ(result.out, StartOfRun());
    // The file is cut back to the header and the whole days that reached the
    // disk, and ends with its end-of-file mark.
    const std::string left = ReadFile(met_);
    ASSERT_GE(left.size(), 20u + 696);
    EXPECT_LT(left.size(), complete_met.size());
    EXPECT_EQ((left.size() - 20) % 696, 0u) << left.size();
    EXPECT_EQ(left.substr(0, left.size() - 1), complete_met.substr(0, left.size() - 1));
    EXPECT_EQ(left.back(), '\x82');
    ProcessResult listing = RunProcess(DAYLIST_BIN, {met_});
    EXPECT_EQ(listing.exit_code, 0) << listing.err;
  }
}

TEST_F(HourprepFaults, NulBytesInTheSurfaceFile) {
  struct Row {
    const char* name;
    std::size_t column;  // counting from 1; 0 for a whole line of NUL bytes
    int exit_code;
    std::string messages;  // between the source line and the closing line
  } rows[] = {
      {"in a column that is not read", 20, 0, ""},
      {"as the cloud cover", 79, 0,
       std::string("\r\nTHE CHARACTER ") + '\0' + " IS NOT ALLOWABLE. CLOUD COVER DFAULTS TO 10."},
      {"in the station number", 3, 1, ""},
      {"as the whole line", 0, 1, ""},
  };
  for (Row& row : rows) {
    std::vector<std::string> cards = Cards(2);
    std::string& card = cards[5];  // hour 05 of 1 January
    if (row.column == 0) {
      card = std::string(40, '\0');
    } else {
      card[row.column - 1] = '\0';
    }
    ProcessResult result = Run(Join(cards));
    EXPECT_EQ(result.exit_code, row.exit_code) << row.name;
    if (row.exit_code == 0) {
      EXPECT_EQ(result.err, "") << row.name;
      EXPECT_EQ(result.out, StartOfRun().substr(0, StartOfRun().size() - 2) + row.messages +
                                reference_.out.substr(StartOfRun().size() - 2))
          << row.name;
      EXPECT_EQ(ReadFile(met_).size(), reference_met_.size()) << row.name;
      if (row.messages.empty()) {
        EXPECT_EQ(ReadFile(met_), reference_met_) << row.name;
      }
    } else {
      EXPECT_EQ(result.err, Report("F6101", "READ", surface_, "invalid INTEGER")) << row.name;
      EXPECT_EQ(result.out, StartOfRun()) << row.name;
      // The header record only: no day was finished.
      EXPECT_EQ(ReadFile(met_), MetFileAfter(reference_met_, 0)) << row.name;
    }
  }
}

TEST_F(HourprepFaults, VeryLongLines) {
  const std::string megabyte(1 << 20, ' ');
  // Columns after the card image are not read, however many there are.
  std::vector<std::string> cards = Cards(2);
  cards[5] += megabyte;
  ProcessResult long_line = Run(Join(cards));
  EXPECT_EQ(long_line.exit_code, 0);
  EXPECT_EQ(long_line.out, reference_.out);
  EXPECT_EQ(ReadFile(met_), reference_met_);

  // A whole file of one line without a line end: the opening record, then
  // the end of the file where the second record should be.
  ProcessResult one_line = Run(Cards(1)[0] + megabyte);
  EXPECT_EQ(one_line.exit_code, 1);
  EXPECT_EQ(one_line.err, Report("F6501", "READ", surface_, "end of file encountered"));
  EXPECT_EQ(one_line.out, StationHeader());
  EXPECT_FALSE(FileExists(met_));

  ProcessResult garbage = Run(std::string(1 << 20, 'x'));
  EXPECT_EQ(garbage.exit_code, 1);
  EXPECT_EQ(garbage.err, Report("F6101", "READ", surface_, "invalid INTEGER"));
  EXPECT_EQ(garbage.out, "");
  EXPECT_FALSE(FileExists(met_));
}

TEST_F(HourprepFaults, LineEnds) {
  // LF alone, or no line end after the last line, read as CR LF does.
  for (const std::string& surface : {Join(Cards(2), "\n"), Join(Cards(2), "\r\n", false)}) {
    ProcessResult result = Run(surface);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, reference_.out);
    EXPECT_EQ(ReadFile(met_), reference_met_);
  }
  WriteFile(mixing_, Join(MixingHeights(), "\r\n", false));
  ProcessResult mixing_unended = Run(Join(Cards(2)));
  EXPECT_EQ(mixing_unended.exit_code, 0);
  EXPECT_EQ(ReadFile(met_), reference_met_);

  // CR alone ends no line: the whole file is one line, whose fields end at
  // its first CR.
  ProcessResult surface_cr = Run(Join(Cards(2), "\r"));
  EXPECT_EQ(surface_cr.exit_code, 1);
  EXPECT_EQ(surface_cr.err, Report("F6501", "READ", surface_, "end of file encountered"));
  EXPECT_EQ(surface_cr.out, StationHeader());
  EXPECT_FALSE(FileExists(met_));

  WriteFile(mixing_, Join(MixingHeights(), "\r"));
  ProcessResult mixing_cr = Run(Join(Cards(2)));
  EXPECT_EQ(mixing_cr.exit_code, 1);
  EXPECT_EQ(mixing_cr.err, Report("F6501", "READ", mixing_, "end of file encountered"));
  EXPECT_EQ(mixing_cr.out, StationHeader());
  EXPECT_FALSE(FileExists(met_));
}

TEST_F(HourprepFaults, BlankLinesAndEmptyFiles) {
  // A blank line in place of hour 05 of 2 January reads as station 0.
  std::vector<std::string> cards = Cards(2);
  cards[24 + 5] = "";
  ProcessResult blank = Run(Join(cards));
  EXPECT_EQ(blank.exit_code, 2);
  EXPECT_EQ(blank.err, "");
  EXPECT_EQ(blank.out, StartOfRun().substr(0, StartOfRun().size() - 2) +
                           "\r\nID DOES NOT MATCH IN RECORD #   29  ID ON TAPE IS     0 ID REQUESTED IS 14735" +
                           kMissingData + kStop);
  EXPECT_EQ(ReadFile(met_), MetFileAfter(reference_met_, 1));

  ProcessResult empty_surface = Run("");
  EXPECT_EQ(empty_surface.exit_code, 1);
  EXPECT_EQ(empty_surface.err, Report("F6501", "READ", surface_, "end of file encountered"));
  EXPECT_EQ(empty_surface.out, "");

  WriteFile(mixing_, "");
  ProcessResult empty_mixing = Run(Join(Cards(2)));
  EXPECT_EQ(empty_mixing.exit_code, 1);
  EXPECT_EQ(empty_mixing.err, Report("F6501", "READ", mixing_, "end of file encountered"));
  EXPECT_EQ(empty_mixing.out, "");
  EXPECT_FALSE(FileExists(met_));
}

// ---- the runtime under an operator's faults: closed descriptors, signals,
// a screen on a closed pipe, a met file locked or named as the screen

// Runs hourprep under the shell command `shell` (which ends with exec
// "$0" "$@" and its redirections) on the files named.
ProcessResult RunUnderShell(const std::string& shell, const std::vector<std::string>& files,
                            const std::string& working_dir = "") {
  std::vector<std::string> arguments = {"-c", shell, HOURPREP_BIN};
  arguments.insert(arguments.end(), files.begin(), files.end());
  return RunProcess("/bin/sh", arguments, "", working_dir);
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::size_t FileSize(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

TEST_F(HourprepFaults, StandardDescriptorsClosedAtStart) {
  // With a descriptor closed, the first file opened would take its number:
  // the screen would be written into the surface file, the error report
  // into the met file.
  WriteFile(surface_, Join(Cards(2)));
  for (const std::string shell : {"exec \"$0\" \"$@\" >&-", "exec \"$0\" \"$@\" <&- >&- 2>&-"}) {
    SCOPED_TRACE(shell);
    std::remove(met_.c_str());
    ProcessResult result = RunUnderShell(shell, {surface_, mixing_, met_});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(met_), reference_met_);
  }

  // Keyboard closed and the met file left to the prompt: the prompt must
  // not read a line of the surface file (here from its second 64 KB on) as
  // the met file's name.
  std::string surface = Join(Cards(2));
  while (surface.size() < 3 * 65536) surface += std::string(79, 'x') + "\r\n";
  WriteFile(surface_, surface);
  std::remove(met_.c_str());
  ProcessResult prompt = RunUnderShell("exec \"$0\" \"$@\" <&-", {"sfc", "mh"}, dir_.path());
  EXPECT_EQ(prompt.exit_code, 1);
  EXPECT_EQ(prompt.err, Report("F6501", "READ", "CON", "end of file encountered"));
  EXPECT_EQ(FilesIn(dir_.path()), (std::set<std::string>{"sfc", "mh"}));
}

TEST_F(HourprepFaults, MetFileNamedAsTheScreenOrStandardError) {
  // The screen text and the met file would be written into one file.
  const std::string out = dir_.File("out.txt"), err = dir_.File("err.txt");
  WriteFile(surface_, Join(Cards(2)));
  struct Row {
    std::string redirection, met, report;
  } rows[] = {
      {">" + out, "/dev/stdout", Report("F6413", "OPEN", "/dev/stdout", "file already connected to a different unit")},
      {">" + out, out, Report("F6413", "OPEN", out, "file already connected to a different unit")},
      {">" + out + " 2>" + err, "/dev/stderr",
       Report("F6413", "OPEN", "/dev/stderr", "file already connected to a different unit")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.met);
    std::remove(err.c_str());
    ProcessResult result = RunUnderShell("exec \"$0\" \"$@\" " + row.redirection, {surface_, mixing_, row.met});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(FileExists(err) ? ReadFile(err) : result.err, row.report);
    EXPECT_EQ(ReadFile(out), StationHeader());
  }
  // Devices are exempt: the null device as both the screen and the met file.
  ProcessResult null = RunUnderShell("exec \"$0\" \"$@\" >/dev/null", {surface_, mixing_, "/dev/stdout"});
  EXPECT_EQ(null.exit_code, 0);
  EXPECT_EQ(null.err, "");
}

TEST_F(HourprepFaults, MetFileWrittenByAnotherRun) {
  // Another run holds the met file (its lock); this one must leave it alone.
  WriteFile(surface_, Join(Cards(2)));
  WriteFile(met_, "another run's met file");
  int held = ::open(met_.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  ProcessResult locked = RunProcess(HOURPREP_BIN, {surface_, mixing_, met_});
  EXPECT_EQ(locked.exit_code, 1);
  EXPECT_EQ(locked.err, Report("F6414", "OPEN", met_, "access not allowed"));
  EXPECT_EQ(locked.out, StationHeader());
  EXPECT_EQ(ReadFile(met_), "another run's met file");
  ::close(held);

  // Devices are never locked: the null device locked elsewhere is written all the same.
  int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ASSERT_GE(null, 0);
  ASSERT_EQ(::flock(null, LOCK_EX | LOCK_NB), 0);
  ProcessResult device = RunProcess(HOURPREP_BIN, {surface_, mixing_, "/dev/null"});
  EXPECT_EQ(device.exit_code, 0) << device.err;
  ::close(null);
}

// Writes `bytes` to the FIFO `fifo`, which hourprep reads as its surface file.
void Feed(int fifo, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t count = ::write(fifo, bytes.data() + done, bytes.size() - done);
    ASSERT_GT(count, 0);
    done += static_cast<std::size_t>(count);
  }
}

TEST_F(HourprepFaults, InterruptedInTheMiddleOfTheRun) {
  const std::vector<std::string> cards = Cards(4);
  ASSERT_EQ(Run(Join(cards)).exit_code, 0);
  const std::string complete_met = ReadFile(met_);
  std::remove(met_.c_str());
  // The surface file is a FIFO fed two days and a half, so that the run
  // waits for more in the middle of the third day.
  const std::string fifo = dir_.File("sfc.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    std::remove(met_.c_str());
    Child child(HOURPREP_BIN, {fifo, mixing_, met_}, dir_.path(), "/dev/null");
    int feed = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    Feed(feed, Join(std::vector<std::string>(cards.begin(), cards.begin() + 2 * 24 + 12)));
    // The second day's record fills the file buffer (1024 bytes): the run is
    // in the third day.
    ASSERT_TRUE(WaitUntil([&] { return FileSize(met_) >= 1024; }));
    child.Signal(signal);
    ChildResult result = child.Wait();
    ::close(feed);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_code, 128 + signal);
    EXPECT_EQ(result.err, "\r\ninterrupted by signal " + std::to_string(signal) + "\r\n");
    EXPECT_EQ(result.out, StartOfRun());
    // The header and the two whole days, with the end mark.
    EXPECT_EQ(ReadFile(met_), MetFileAfter(complete_met, 2));
  }
}

TEST_F(HourprepFaults, SurfaceFileThatNeverEndsALine) {
  // A stream of NUL bytes without a line end (as /dev/zero is) is read for
  // ever, one line in bounded memory, until the run is interrupted.
  const std::string fifo = dir_.File("zeros");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::remove(met_.c_str());
  Child child(HOURPREP_BIN, {fifo, mixing_, met_}, dir_.path(), "/dev/null");
  int feed = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  const std::string megabyte(1 << 20, '\0');
  for (int i = 0; i < 128; ++i) Feed(feed, megabyte);
  const long peak_kb = child.PeakResidentKb();
  child.Signal(SIGINT);
  ChildResult result = child.Wait();
  ::close(feed);
  EXPECT_EQ(result.exit_code, 130);
  EXPECT_EQ(result.err, "\r\ninterrupted by signal 2\r\n");
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(FileExists(met_));
  EXPECT_GT(peak_kb, 0);
  EXPECT_LT(peak_kb, 96 * 1024);
}

TEST_F(HourprepFaults, ScreenOnAClosedPipe) {
  // Only hours 00 and 23 of every day of January: 22 messages a day fill the
  // screen's buffer before the end, while the met file is not yet whole.
  std::vector<std::string> cards;
  for (int day = 1; day <= 31; ++day) {
    cards.push_back(Card(day, 0));
    cards.push_back(Card(day, 23));
  }
  cards.push_back(Card(31, 0).replace(7, 4, "0201"));
  WriteFile(surface_, Join(cards));
  std::remove(met_.c_str());
  ProcessResult on_screen = RunProcess(HOURPREP_BIN, {surface_, mixing_, met_});
  ASSERT_EQ(on_screen.exit_code, 0) << on_screen.err;
  ASSERT_GT(on_screen.out.size(), 65536u);
  const std::string complete_met = ReadFile(met_);

  std::remove(met_.c_str());
  Child child(HOURPREP_BIN, {surface_, mixing_, met_}, dir_.path(), "/dev/null", true);
  ChildResult result = child.Wait();
  // Killed by SIGPIPE, as a closed pipe ends a Unix tool, with no report...
  EXPECT_EQ(result.signal, SIGPIPE);
  EXPECT_EQ(result.err, "");
  // ... after closing the met file soundly: the header and whole days, then
  // its end mark.
  const std::string left = ReadFile(met_);
  ASSERT_GE(left.size(), 20u);
  EXPECT_LT(left.size(), complete_met.size());
  EXPECT_EQ((left.size() - 20) % 696, 0u) << left.size();
  EXPECT_EQ(left.substr(0, left.size() - 1), complete_met.substr(0, left.size() - 1));
  EXPECT_EQ(left.back(), '\x82');
}

TEST_F(HourprepFaults, MetFileOnAPipeWhoseReaderHasGone) {
  // The met file is a FIFO whose reader opens it and goes away at once; the
  // surface file a FIFO too, fed its first lines before and the rest after,
  // so that the met file's first write comes after the reader has gone. A
  // write that cannot be completed, as on a full disk; not a kill by SIGPIPE.
  const std::string surface_fifo = dir_.File("sfc.fifo"), met_fifo = dir_.File("met.fifo");
  ASSERT_EQ(::mkfifo(surface_fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(met_fifo.c_str(), 0600), 0);
  const std::vector<std::string> cards = Cards(2);
  Child child(HOURPREP_BIN, {surface_fifo, mixing_, met_fifo}, dir_.path(), "/dev/null");
  int feed = ::open(surface_fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  Feed(feed, Join(std::vector<std::string>(cards.begin(), cards.begin() + 2)));
  int reader = ::open(met_fifo.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ::close(reader);
  Feed(feed, Join(std::vector<std::string>(cards.begin() + 2, cards.end())));
  ::close(feed);
  ChildResult result = child.Wait();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, Report("F6422", "WRITE", met_fifo, "no space left on device"));
  EXPECT_EQ(result.out, StartOfRun());
}

}  // namespace
