// metprep batch as a process: killed in the middle with SIGKILL and started
// again with --resume, it ends with the outputs and summary of one
// uninterrupted run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "batch/summary.h"
#include "tests/batch/summary_support.h"
#include "tests/support/test_support.h"

namespace batch {
namespace {

using test_support::ReadFile;
using test_support::RunProcess;
using test_support::TempDir;
using test_support::WriteFile;

// Counts newline bytes, so a last line still being written is not counted. A file that does not
// exist yet counts as 0, which lets the test poll for the summary before the child has created it.
std::size_t Lines(const std::string& path) {
  const std::string text = test_support::FileExists(path) ? ReadFile(path) : "";
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(BatchProcess, KilledInTheMiddleAndResumedGivesTheSameOutputsAndSummary) {
  TempDir dir;
  const auto unpakr = RunProcess(UNPAKR_BIN, {SOURCE_DIR "/examples/sample_1989.cmp", dir.File("s.cd144")}, "1\n");
  ASSERT_EQ(unpakr.exit_code, 0) << unpakr.err;
  WriteFile(dir.File("s.mh"), ReadFile(SOURCE_DIR "/examples/sample_1989.mh"));
  // The rows share one station-year and differ only in id. Their number has to keep a single
  // worker busy well past the moment the test sees 20 summary lines.
  constexpr int kRows = 400;
  std::string manifest = "id,year,zone,station,lat,lon,cards,mixing,sources,soundings,outputs\n";
  for (int i = 0; i < kRows; ++i) manifest += "y" + std::to_string(i) + ",1989,5,,,,s.cd144,s.mh,,,\n";
  manifest += "missing,1989,5,,,,absent.cd144,s.mh,,,\n";
  WriteFile(dir.File("m.csv"), manifest);

  // The reference run uses two workers, the killed run one and the resumed run two, so the final
  // comparison also requires that the summary not depend on the number of workers.
  const auto whole = RunProcess(METPREP_BIN, {"batch", dir.File("m.csv"), "-o", dir.File("whole"), "-j", "2"});
  ASSERT_EQ(whole.exit_code, 1) << whole.err;  // the row of the missing file

  // Killed once some rows are in the summary and before all are.
  const std::string summary = dir.File("killed/summary.csv");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string output = dir.File("killed");
    const std::string manifest_path = dir.File("m.csv");
    execl(METPREP_BIN, METPREP_BIN, "batch", manifest_path.c_str(), "-o", output.c_str(), "-j", "1",
          static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves the forked copy of the test program without
    // running its exit handlers; the parent then polls until the deadline and fails at
    // WIFSIGNALED.
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // 20 lines are the header and 19 rows, hence the 19 expected below. The deadline keeps a child
  // that writes nothing from hanging the test.
  while (Lines(summary) < 20 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(child, SIGKILL);
  int status = 0;
  // Reaps the child, so it has ended and can write nothing more when the lines are counted and the
  // resumed run opens the same folder.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the batch ended before it could be killed";
  const std::size_t kept = Lines(summary) - 1;
  EXPECT_GE(kept, 19U);
  // The manifest has 401 rows, so fewer than 400 kept means the resumed run still has work to do.
  EXPECT_LT(kept, static_cast<std::size_t>(kRows));

  const auto resumed =
      RunProcess(METPREP_BIN, {"batch", dir.File("m.csv"), "-o", dir.File("killed"), "-j", "2", "--resume"});
  // The row of the absent card file fails in the resumed run too, so the exit code is again 1, as
  // for the whole run.
  EXPECT_EQ(resumed.exit_code, 1) << resumed.err;
  EXPECT_NE(resumed.out.find(" kept from the earlier run"), std::string::npos);
  EXPECT_EQ(WithoutSeconds(ReadFile(summary)), WithoutSeconds(ReadFile(dir.File("whole/summary.csv"))));
  // Samples 11 rows, y0, y37 and so on to y370, instead of comparing all 400 files.
  for (int i = 0; i < kRows; i += 37) {
    const std::string met = "/y" + std::to_string(i) + "/y" + std::to_string(i) + ".met";
    EXPECT_EQ(ReadFile(dir.File("killed") + met), ReadFile(dir.File("whole") + met)) << met;
  }
}

}  // namespace
}  // namespace batch
