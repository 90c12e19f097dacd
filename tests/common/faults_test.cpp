// Faults of the units that every program shares, run through the programs
// themselves: a screen that cannot be written, unpakr's surface observation
// file that cannot be created or fills the disk, its compressed file unreadable
// or with NUL bytes, other line ends or very long lines, and a keyboard answer
// too long or missing, which must not take memory in proportion to its length.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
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

std::string Report(const std::string& number, const std::string& statement, const std::string& name,
                   const std::string& message) {
  return "\r\nrun-time error " + number + ": " + statement + "(" + name + ")\r\n- " + message + "\r\n";
}

const std::string kScreenFull = Report("F6422", "CLOSE", "CON", "no space left on device");

// Runs `program` with its screen sent to /dev/full.
ProcessResult RunOnFullScreen(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& input = "") {
  std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" >/dev/full", program};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  return RunProcess("/bin/sh", shell, input);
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

// Lines of a compressed surface file: every hour of the first `days` days
// of January 1989, with a few values missing.
std::vector<std::string> CompressedLines(int days) {
  std::vector<std::string> lines;
  char line[64];
  for (int day = 1; day <= days; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      std::snprintf(line, sizeof line, "%05d%02d%02d%02d%02d%3s%02d%3d%3d%2d%2s", 14735, 89, 1, day, hour,
                    hour % 5 == 0 ? "---" : "045", (hour * 7) % 36, hour % 13, hour - 5, hour % 11,
                    hour % 4 == 0 ? "  " : " 3");
      lines.push_back(line);
    }
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n", bool final_end = true) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i + 1 < lines.size() || final_end ? end : "");
  return text;
}

// The help text and the option prompt, ended by the answer's READ.
constexpr int kDialogueLines = 12;

class UnpakrFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    compressed_ = dir_.File("cmp");
    cards_ = dir_.File("cd144");
    WriteFile(compressed_, Join(CompressedLines(2)));
    reference_ = RunProcess(UNPAKR_BIN, {compressed_, cards_}, "1\n");
    ASSERT_EQ(reference_.exit_code, 0) << reference_.err;
    reference_cards_ = ReadFile(cards_);
    ASSERT_EQ(reference_cards_.size(), 48u * 81);
    std::remove(cards_.c_str());
  }

  ProcessResult Expand(const std::string& compressed_text, const std::string& output) {
    WriteFile(compressed_, compressed_text);
    return RunProcess(UNPAKR_BIN, {compressed_, output}, "1\n");
  }

  TempDir dir_;
  std::string compressed_, cards_;
  ProcessResult reference_;
  std::string reference_cards_;
};

TEST(ScreenFaults, ScreenThatCannotBeWrittenEndsEveryProgramWithAnError) {
  TempDir dir;
  // hourprep: two days of card images made by unpakr, and their mixing heights.
  WriteFile(dir.File("cmp"), Join(CompressedLines(2)));
  ASSERT_EQ(RunProcess(UNPAKR_BIN, {dir.File("cmp"), dir.File("cd144")}, "1\n").exit_code, 0);
  std::string mixing = "1111189       400       750 5\r\n";
  for (int k = 1; k <= 4; ++k) mixing += "1111189     " + std::to_string(300 + k) + "             1500\r\n";
  WriteFile(dir.File("mh"), mixing);
  ProcessResult on_disk = RunProcess(HOURPREP_BIN, {dir.File("cd144"), dir.File("mh"), dir.File("met")});
  ASSERT_EQ(on_disk.exit_code, 0) << on_disk.err;
  const std::string met = ReadFile(dir.File("met"));

  ProcessResult hourprep = RunOnFullScreen(HOURPREP_BIN, {dir.File("cd144"), dir.File("mh"), dir.File("met2")});
  EXPECT_EQ(hourprep.exit_code, 1);
  EXPECT_EQ(hourprep.err, kScreenFull);
  EXPECT_EQ(ReadFile(dir.File("met2")), met);  // the run itself went through

  ProcessResult daylist = RunOnFullScreen(DAYLIST_BIN, {dir.File("met")});
  EXPECT_EQ(daylist.exit_code, 1);
  EXPECT_EQ(daylist.err, kScreenFull);

  ProcessResult edit = RunOnFullScreen(UNPAKR_BIN, {dir.File("cmp")}, "0\n");
  EXPECT_EQ(edit.exit_code, 1);
  EXPECT_EQ(edit.err, kScreenFull);
}

TEST_F(UnpakrFaults, SurfaceObservationFileThatCannotBeWritten) {
  mkdir(dir_.File("folder").c_str(), 0755);
  struct Row {
    const char* name;
    int days;
    std::string output, report;
  } rows[] = {
      {"a folder", 2, dir_.File("folder"), Report("F6414", "OPEN", dir_.File("folder"), "access not allowed")},
      {"in a missing folder", 2, dir_.File("none/cd144"),
       Report("F6414", "OPEN", dir_.File("none/cd144"), "access not allowed")},
      // Twelve card images fit the file buffer, so a full device fails at
      // the close; two days fill the buffer and fail at a WRITE.
      {"full, few lines", 0, "/dev/full", Report("F6422", "CLOSE", "/dev/full", "no space left on device")},
      {"full, two days", 2, "/dev/full", Report("F6422", "WRITE", "/dev/full", "no space left on device")},
  };
  for (const Row& row : rows) {
    std::vector<std::string> lines = CompressedLines(2);
    if (row.days == 0) lines.resize(12);
    ProcessResult result = Expand(Join(lines), row.output);
    EXPECT_EQ(result.exit_code, 1) << row.name;
    EXPECT_EQ(result.err, row.report);
    // The dialogue and the progress line were shown before the first card.
    EXPECT_EQ(result.out, reference_.out) << row.name;
  }
}

TEST_F(UnpakrFaults, DiskFillsUpInTheMiddleOfTheRun) {
  // A file size limit of a few kilobytes stands in for a full disk.
  const std::string month = Join(CompressedLines(31));
  ASSERT_EQ(Expand(month, cards_).exit_code, 0);
  const std::string complete = ReadFile(cards_);
  std::remove(cards_.c_str());
  // The caller need not ignore the signal of the size limit (SIGXFSZ).
  for (const std::string shell : {"trap '' XFSZ; ulimit -f 4; exec \"$0\" \"$@\"", "ulimit -f 4; exec \"$0\" \"$@\""}) {
    SCOPED_TRACE(shell);
    std::remove(cards_.c_str());
    ProcessResult result = RunProcess("/bin/sh", {"-c", shell, UNPAKR_BIN, compressed_, cards_}, "1\n");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, Report("F6422", "WRITE", cards_, "no space left on device"));
    EXPECT_EQ(result.out, reference_.out);
    // The start of the complete file, cut back to the whole card images that
    // reached the disk.
    const std::string left = ReadFile(cards_);
    EXPECT_GE(left.size(), 81u);
    EXPECT_LT(left.size(), complete.size());
    EXPECT_EQ(left.size() % 81, 0u) << left.size();
    EXPECT_EQ(left, complete.substr(0, left.size()));
  }
}

TEST_F(UnpakrFaults, CompressedFileFaults) {
  mkdir(dir_.File("folder").c_str(), 0755);
  ProcessResult folder = RunProcess(UNPAKR_BIN, {dir_.File("folder"), cards_}, "1\n");
  EXPECT_EQ(folder.exit_code, 1);
  EXPECT_EQ(folder.err, Report("F6414", "OPEN", dir_.File("folder"), "access not allowed"));
  EXPECT_EQ(folder.out, FirstLines(reference_.out, kDialogueLines));
  EXPECT_FALSE(FileExists(cards_));

  // A NUL byte in the station number of the third line: the two cards before
  // it are in the file, whole.
  std::vector<std::string> lines = CompressedLines(2);
  lines[2][1] = '\0';
  ProcessResult nul = Expand(Join(lines), cards_);
  EXPECT_EQ(nul.exit_code, 1);
  EXPECT_EQ(nul.err, Report("F6101", "READ", compressed_, "invalid INTEGER"));
  EXPECT_EQ(nul.out, reference_.out);
  EXPECT_EQ(ReadFile(cards_), reference_cards_.substr(0, 2 * 81));

  // NUL bytes in the observed fields are copied as found.
  lines = CompressedLines(2);
  lines[2][15] = '\0';
  ProcessResult copied = Expand(Join(lines), cards_);
  EXPECT_EQ(copied.exit_code, 0);
  std::string expected = reference_cards_;
  expected[2 * 81 + 15] = '\0';
  EXPECT_EQ(ReadFile(cards_), expected);
}

TEST_F(UnpakrFaults, LineEndsAndVeryLongLines) {
  // LF alone, no line end after the last line, and a megabyte after column
  // 28 all give the same card images.
  std::vector<std::string> long_lines = CompressedLines(2);
  long_lines[7] += std::string(1 << 20, '7');
  for (const std::string& text :
       {Join(CompressedLines(2), "\n"), Join(CompressedLines(2), "\r\n", false), Join(long_lines)}) {
    ProcessResult result = Expand(text, cards_);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, reference_.out);
    EXPECT_EQ(ReadFile(cards_), reference_cards_);
  }
  // CR alone ends no line: the file is one line, read as one record.
  ProcessResult cr_only = Expand(Join(CompressedLines(2), "\r"), cards_);
  EXPECT_EQ(cr_only.exit_code, 0);
  EXPECT_EQ(cr_only.out, reference_.out);
  EXPECT_EQ(ReadFile(cards_), reference_cards_.substr(0, 81));
}

TEST_F(UnpakrFaults, KeyboardAnswerTooLongOrMissing) {
  struct Row {
    const char* name;
    std::string keyboard, report;
  } rows[] = {
      {"an answer of a megabyte", std::string(1 << 20, '1') + "\n",
       Report("F6407", "READ", "CON", "terminal buffer overflow")},
      {"no answer at all", "", Report("F6501", "READ", "CON", "end of file encountered")},
  };
  for (const Row& row : rows) {
    ProcessResult result = RunProcess(UNPAKR_BIN, {compressed_, cards_}, row.keyboard);
    EXPECT_EQ(result.exit_code, 1) << row.name;
    EXPECT_EQ(result.err, row.report);
    EXPECT_EQ(result.out, FirstLines(reference_.out, kDialogueLines)) << row.name;
    EXPECT_FALSE(FileExists(cards_)) << row.name;
  }
}

// Runs `program` with a keyboard line of `megabytes` MB of "1" and returns,
// with its result, the most memory it held at once (resident kilobytes). The
// line is made by a pipeline as it is read, and the run is measured in a
// child of its own, so that no other memory counts.
struct MeasuredRun {
  ProcessResult result;
  long max_resident_kb = -1;
};

MeasuredRun RunWithHugeKeyboardLine(const std::string& program, const std::vector<std::string>& arguments,
                                    int megabytes, const std::string& working_dir = "") {
  std::vector<std::string> shell = {
      "-c", "{ head -c " + std::to_string(megabytes) + "m /dev/zero | tr '\\0' 1; echo; } | exec \"$0\" \"$@\"",
      program};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    ProcessResult result = RunProcess("/bin/sh", shell, "", working_dir);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    long values[2] = {result.exit_code, usage.ru_maxrss};
    std::size_t err_size = result.err.size();
    ssize_t ignored = write(pipe_fds[1], values, sizeof values);
    ignored = write(pipe_fds[1], &err_size, sizeof err_size);
    ignored = write(pipe_fds[1], result.err.data(), std::min<std::size_t>(err_size, 256));
    (void)ignored;
    _exit(0);
  }
  close(pipe_fds[1]);
  MeasuredRun measured;
  long values[2] = {-1, -1};
  std::size_t err_size = 0;
  char err[256];
  if (read(pipe_fds[0], values, sizeof values) == sizeof values &&
      read(pipe_fds[0], &err_size, sizeof err_size) == sizeof err_size) {
    std::size_t kept = std::min<std::size_t>(err_size, sizeof err);
    std::size_t got = 0;
    while (got < kept) {
      ssize_t k = read(pipe_fds[0], err + got, kept - got);
      if (k <= 0) break;
      got += static_cast<std::size_t>(k);
    }
    measured.result.exit_code = static_cast<int>(values[0]);
    measured.result.err.assign(err, got);
    if (err_size > got) measured.result.err += "... (" + std::to_string(err_size) + " bytes in all)";
    measured.max_resident_kb = values[1];
  }
  close(pipe_fds[0]);
  waitpid(pid, nullptr, 0);
  return measured;
}

// A keyboard line holds at most 132 characters and a typed file name at most
// 81, so a line of 128 MB must be read without being held whole. The bound
// of 96 MB leaves room for a sanitizer's own memory.
constexpr int kHugeLineMegabytes = 128;
constexpr long kMemoryBoundKb = 96 * 1024;

TEST_F(UnpakrFaults, HugeOptionAnswerTakesBoundedMemory) {
  MeasuredRun answer = RunWithHugeKeyboardLine(UNPAKR_BIN, {compressed_, cards_}, kHugeLineMegabytes);
  EXPECT_EQ(answer.result.exit_code, 1);
  EXPECT_EQ(answer.result.err, Report("F6407", "READ", "CON", "terminal buffer overflow"));
  EXPECT_LT(answer.max_resident_kb, kMemoryBoundKb);
}

TEST(PromptFaults, HugeFileNameReplyTakesBoundedMemory) {
  // hourprep asks for its surface observation file. A reply is used whole up
  // to the longest path the system can open (4096 characters); no file can
  // have a longer name, so the rest is dropped unread into memory.
  TempDir dir;
  MeasuredRun name = RunWithHugeKeyboardLine(HOURPREP_BIN, {}, kHugeLineMegabytes, dir.path());
  EXPECT_EQ(name.result.exit_code, 1);
  const std::string report = "\r\nrun-time error F6416: OPEN(" + std::string(4096, '1') + ")\r\n- file not found\r\n";
  EXPECT_EQ(name.result.err, report.substr(0, 256) + "... (" + std::to_string(report.size()) + " bytes in all)");
  EXPECT_LT(name.max_resident_kb, kMemoryBoundKb);
}

TEST_F(UnpakrFaults, KeyboardClosedOrUnreadable) {
  // A keyboard that is closed, or cannot be read (a folder), is at its end:
  // the option is never answered.
  for (const std::string redirection : {"<&-", "< ."}) {
    SCOPED_TRACE(redirection);
    ProcessResult result =
        RunProcess("/bin/sh", {"-c", "exec \"$0\" \"$@\" " + redirection, UNPAKR_BIN, compressed_, cards_});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, Report("F6501", "READ", "CON", "end of file encountered"));
    EXPECT_EQ(result.out, FirstLines(reference_.out, kDialogueLines));
    EXPECT_FALSE(FileExists(cards_));
  }
}

std::size_t FileSize(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

TEST_F(UnpakrFaults, TerminatedInTheMiddleOfTheRunWhileAnotherRunTriesItsOutput) {
  // The compressed file is a FIFO fed twenty lines, after which the run waits
  // for more with twenty card images written (more than the 1024 bytes of
  // the file buffer, which never hold a whole number of them).
  const std::vector<std::string> lines = CompressedLines(2);
  const std::vector<std::string> fed(lines.begin(), lines.begin() + 20);
  WriteFile(dir_.File("answer"), "1\n");
  const std::string fifo = dir_.File("cmp.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Child first(UNPAKR_BIN, {fifo, cards_}, dir_.path(), dir_.File("answer"));
  int feed = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  const std::string text = Join(fed);
  ASSERT_EQ(::write(feed, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ASSERT_TRUE(WaitUntil([&] { return FileSize(cards_) >= 1024; }));

  // A second run on the same surface observation file finds it in use and
  // leaves it alone.
  ProcessResult second = RunProcess(UNPAKR_BIN, {compressed_, cards_}, "1\n");
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_EQ(second.err, Report("F6414", "OPEN", cards_, "access not allowed"));
  EXPECT_EQ(second.out, reference_.out);

  first.Signal(SIGTERM);
  ChildResult result = first.Wait();
  ::close(feed);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_code, 128 + SIGTERM);
  EXPECT_EQ(result.err, "\r\ninterrupted by signal 15\r\n");
  EXPECT_EQ(result.out, reference_.out);
  // The twenty card images, whole.
  EXPECT_EQ(ReadFile(cards_), reference_cards_.substr(0, 20 * 81));
}

}  // namespace
