// Time to list a 366-day hourly met file: in-process into a null stream, and the real daylist binary with its screen on /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/runtime.h"
#include "daylist/lister.h"
#include "metfile/met_record.h"

namespace {

// A stream buffer that accepts and drops every character.
class NullBuffer : public std::streambuf {
 protected:
  // Returning a value other than eof tells the stream that the character was taken; eof would set
  // badbit and the stream would drop later output before it reached the buffer.
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  // Claiming all n characters keeps the stream good and handles a whole run in one call instead of
  // one overflow per character.
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A leap year of daily records with varied values, written through the
// runtime's segmented writer to a temporary file that lives as long as the
// benchmark process.
class YearFile {
 public:
  // The process id in the name keeps two benchmark processes running at once from writing the same
  // file.
  YearFile()
      : path_((std::filesystem::temp_directory_path() /
               ("daylist-bench-" + std::to_string(::getpid()) + ".met"))
                  .string()) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    common::Runtime runtime(common::Console{in, out, err}, {path_});
    const metfile::HeaderBytes header = metfile::EncodeHeaderRecord({13874, 89, 13873, 89});
    runtime.WriteRecord(daylist::kMetFileUnit, header);
    for (int d = 1; d <= kDays; ++d) {
      metfile::DailyRecord day;
      day.JYR = 89;
      // Months are plain blocks of 31 days, not calendar months: day 31 gives 1, day 32 gives 2
      // and day 366 gives 1 + 365 / 31 = 12, so the value stays within 1 to 12.
      day.IMO = 1 + (d - 1) / 31;
      day.JDAY = static_cast<float>(d);
      for (int h = 0; h < static_cast<int>(metfile::kHoursPerDay); ++h) {
        const auto hour = static_cast<float>(h + 1);
        // Cycles through 1 to 7, shifting by one each day: day 1 starts at 2, and its hour index 6
        // wraps to 1.
        day.KST[h] = 1 + (d + h) % 7;
        day.SPEED[h] = 0.37F * hour;
        day.TEMP[h] = 270.15F + hour;
        day.AFV[h] = 15.0F * hour;
        day.FVR[h] = 15.0F * hour + 3.0F;
        day.HLH1[h] = 120.5F * hour;
        day.HLH2[h] = 240.25F * hour;
      }
      const metfile::DailyBytes bytes = metfile::EncodeDailyRecord(day);
      runtime.WriteRecord(daylist::kMetFileUnit, bytes);
    }
    // The file is closed before the constructor returns, so the listing runs open a finished file.
    runtime.CloseAll();
  }
  ~YearFile() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  // A copy would hold the same path, and whichever object died first would delete the file under
  // the other.
  YearFile(const YearFile&) = delete;
  YearFile& operator=(const YearFile&) = delete;

  static constexpr int kDays = 366;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The static is built on the first call and destroyed at normal process exit, so both benchmarks
// share one file. Each calls this before its timed loop, which keeps the writing out of the
// figures.
const std::string& YearFilePath() {
  static const YearFile file;
  return file.path();
}

void BM_ListYearInProcess(benchmark::State& state) {
  const std::string& path = YearFilePath();
  NullBuffer null_buffer;
  std::ostream null_out(&null_buffer);
  std::ostringstream err;
  for (auto _ : state) {
    // Each pass gets a new runtime and empty input, so opening the file is timed along with the
    // listing.
    std::istringstream in;
    common::Runtime runtime(common::Console{in, null_out, err}, {path});
    const int exit_code = common::RunProgram(runtime, daylist::ListMetFile);
    if (exit_code != 0) state.SkipWithError("daylist did not stop normally");
    benchmark::DoNotOptimize(exit_code);
  }
  state.SetItemsProcessed(state.iterations() * YearFile::kDays);
}
BENCHMARK(BM_ListYearInProcess)->Unit(benchmark::kMillisecond);

void BM_ListYearBinary(benchmark::State& state) {
  const std::string& path = YearFilePath();
  const std::string program = std::string(BIN_DIR) + "/daylist";
  // The spawn call wants non-const pointers. They point into program and path, which both outlive
  // the loop.
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                             nullptr};
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only input and output are redirected; standard error stays inherited, so the program's
    // messages remain visible.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number directly, not -1, so any nonzero value means that there
    // is no child to wait for.
    if (failed != 0) {
      state.SkipWithError("cannot start the daylist binary");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("daylist did not stop normally");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * YearFile::kDays);
}
// The work happens in a child, whose processor time is not counted as this process's own, so
// wall-clock time is used.
BENCHMARK(BM_ListYearBinary)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
