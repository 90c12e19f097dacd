// Units of runs that share one process, as a batch of station-years does:
// an output in use by another run, a stop asked for from outside the run,
// and string streams in place of the standard ones.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "common/io_error.h"
#include "common/process_streams.h"
#include "common/runtime.h"
#include "tests/support/test_support.h"

namespace {

using test_support::ReadFile;
using test_support::TempDir;

struct InProcessRun {
  explicit InProcessRun(std::vector<std::string> arguments) : runtime(common::Console{in, out, err}, std::move(arguments)) {}
  std::istringstream in;
  std::ostringstream out, err;
  common::Runtime runtime;
};

const std::vector<std::byte> kRecord(16, std::byte{7});

TEST(RunsInOneProcess, AnOutputInUseByAnotherRunIsRefused) {
  TempDir dir;
  InProcessRun first({dir.File("a")}), second({dir.File("b")}), third({dir.File("a")});
  // Two runs writing different files at once do not disturb each other.
  first.runtime.WriteRecord(9, kRecord);
  second.runtime.WriteRecord(9, kRecord);
  // A third on the first one's file is refused while the first holds it...
  int code = common::RunProgram(third.runtime, [](common::Runtime& r) { r.WriteRecord(9, kRecord); });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(third.err.str(), "\r\nrun-time error F6414: OPEN(" + dir.File("a") + ")\r\n- access not allowed\r\n");
  first.runtime.CloseAll();
  second.runtime.CloseAll();
  const std::string one_record = "\x4B\x10" + std::string(16, '\x07') + "\x10\x82";
  EXPECT_EQ(ReadFile(dir.File("a")), one_record);
  EXPECT_EQ(ReadFile(dir.File("b")), one_record);
  // ... and may write it once the first has closed it.
  InProcessRun fourth({dir.File("a")});
  EXPECT_EQ(common::RunProgram(fourth.runtime, [](common::Runtime& r) { r.WriteRecord(9, kRecord); }), 0);
}

TEST(RunsInOneProcess, StopAskedForFromOutside) {
  // A run given a stop signal polls it at each statement: once set, it stops
  // there and closes its units as at a run-time error.
  TempDir dir;
  InProcessRun run({dir.File("met")});
  common::StopSignal stop{0};
  run.runtime.StopOn(&stop);
  int records = 0;
  int code = common::RunProgram(run.runtime, [&](common::Runtime& r) {
    for (;;) {
      r.WriteRecord(9, kRecord);
      if (++records == 2) stop.store(SIGTERM);
    }
  });
  EXPECT_EQ(code, 128 + SIGTERM);
  EXPECT_EQ(records, 2);
  EXPECT_EQ(run.err.str(), "\r\ninterrupted by signal 15\r\n");
  const std::string record = "\x10" + std::string(16, '\x07') + "\x10";
  EXPECT_EQ(ReadFile(dir.File("met")), "\x4B" + record + record + "\x82");
}

TEST(RunsInOneProcess, StringStreamsAreNotComparedWithTheProcessScreen) {
  // Only a run over the process's standard streams refuses the file behind
  // descriptor 1: here descriptor 1 is a file, and a run over string streams
  // writes it as any other.
  TempDir dir;
  const std::string path = dir.File("screen.txt");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, 1) < 0) _exit(100);
    InProcessRun run({path});
    _exit(common::RunProgram(run.runtime, [](common::Runtime& r) { r.WriteLine(9, "written"); }));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(path), "written\r\n");
}

}  // namespace
