// unpakr on the bundled sample year: the edit option's report and the
// expansion into card images, in-process and as the real program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "common/runtime.h"
#include "unpakr/unpakr.h"

namespace {

const std::string kCompressed = std::string(SOURCE_DIR) + "/examples/sample_1989.cmp";
// Both expansion benchmarks write to this one path, one after the other within a run.
const std::string kCards = "/tmp/metprep-unpakr-bench.cd144";

// Plays the program's dialogue from memory: answer is what it reads as standard input, arguments
// its command line.
void RunInProcess(benchmark::State& state, const std::string& answer, std::vector<std::string> arguments) {
  for (auto _ : state) {
    // A run consumes the answer, so every pass needs a fresh stream.
    std::istringstream in(answer);
    std::ostringstream out, err;
    common::Runtime runtime(common::Console{in, out, err}, arguments, common::DeviceSet::kWithExtraPrinters);
    if (common::RunProgram(runtime, unpakr::RunUnpakr) != 0) state.SkipWithError("unpakr failed");
    benchmark::DoNotOptimize(out.str().size());
  }
  // One item is an hour of a 365-day year: 365 * 24 = 8760.
  state.SetItemsProcessed(state.iterations() * 8760);
}

void BM_EditOptionInProcess(benchmark::State& state) { RunInProcess(state, "0\n", {kCompressed}); }
BENCHMARK(BM_EditOptionInProcess)->Unit(benchmark::kMillisecond);

void BM_ExpansionInProcess(benchmark::State& state) { RunInProcess(state, "1\n", {kCompressed, kCards}); }
BENCHMARK(BM_ExpansionInProcess)->Unit(benchmark::kMillisecond);

void BM_ExpansionProgram(benchmark::State& state) {
  for (auto _ : state) {
    int answer[2];
    if (pipe(answer) != 0) state.SkipWithError("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(answer[0], 0);
      dup2(null, 1);
      // While the child held its own copy of the write end, it could never see end of file on its
      // input.
      close(answer[1]);
      const std::string program = std::string(BIN_DIR) + "/unpakr";
      execl(program.c_str(), program.c_str(), kCompressed.c_str(), kCards.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails; _exit leaves without running the exit handlers copied from
      // the parent, and the status 127 fails the check after waitpid.
      _exit(127);
    }
    close(answer[0]);
    // Two bytes fit in the pipe's buffer, so this does not wait for the child to read.
    if (write(answer[1], "1\n", 2) != 2) state.SkipWithError("write failed");
    close(answer[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("unpakr failed");
  }
  state.SetItemsProcessed(state.iterations() * 8760);
}
// Wall-clock time, because the expansion runs in the child and not in this process.
BENCHMARK(BM_ExpansionProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
