// hourprep on the bundled sample year, from its files to the met file,
// against the floor of reading the two inputs and writing a file of the
// same size; the peak memory of the program is reported as a counter.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/runtime.h"
#include "hourprep/driver.h"

namespace {

const std::string kWork = "/tmp/metprep-hourprep-bench";
const std::string kSurface = kWork + "/sample.cd144";
const std::string kMixing = std::string(SOURCE_DIR) + "/examples/sample_1989.mh";
const std::string kMet = kWork + "/sample.met";

int RunQuietly(const std::string& program, const std::vector<std::string>& arguments, const std::string& input_file) {
  pid_t pid = fork();
  if (pid == 0) {
    int in = input_file.empty() ? open("/dev/null", O_RDONLY) : open(input_file.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The card images of the sample year, expanded once by unpakr.
void PrepareInputs() {
  static bool done = false;
  if (done) return;
  std::system(("mkdir -p " + kWork).c_str());
  std::ofstream(kWork + "/answer") << "1\n";
  if (RunQuietly(std::string(BIN_DIR) + "/unpakr",
                 {std::string(SOURCE_DIR) + "/examples/sample_1989.cmp", kSurface}, kWork + "/answer") != 0)
    throw std::runtime_error("unpakr could not expand the sample year");
  done = true;
}

void BM_HourprepInProcess(benchmark::State& state) {
  PrepareInputs();
  for (auto _ : state) {
    std::istringstream in;
    std::ostringstream out, err;
    common::Runtime runtime(common::Console{in, out, err}, {kSurface, kMixing, kMet});
    int code = common::RunProgram(runtime, [](common::Runtime& r) {
      hourprep::RunState run;
      hourprep::RunHourprep(r, run);
    });
    if (code != 0) state.SkipWithError("hourprep failed");
  }
}
BENCHMARK(BM_HourprepInProcess)->Unit(benchmark::kMillisecond);

void BM_HourprepProgram(benchmark::State& state) {
  PrepareInputs();
  for (auto _ : state) {
    if (RunQuietly(std::string(BIN_DIR) + "/hourprep", {kSurface, kMixing, kMet}, "") != 0)
      state.SkipWithError("hourprep failed");
  }
  rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(BM_HourprepProgram)->Unit(benchmark::kMillisecond);

// The floor: read both inputs line by line and write as many bytes as the
// met file holds, in blocks of the same size as the program's buffer.
void BM_ReadInputsWriteSameSize(benchmark::State& state) {
  PrepareInputs();
  std::ifstream probe(kMet, std::ios::binary | std::ios::ate);
  const std::size_t met_size = static_cast<std::size_t>(probe.tellg());
  for (auto _ : state) {
    std::size_t lines = 0;
    for (const std::string& path : {kSurface, kMixing}) {
      std::ifstream in(path, std::ios::binary);
      std::string line;
      while (std::getline(in, line)) ++lines;
    }
    benchmark::DoNotOptimize(lines);
    int fd = open((kWork + "/floor.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char block[1024] = {};
    for (std::size_t written = 0; written < met_size; written += sizeof block)
      if (write(fd, block, std::min(sizeof block, met_size - written)) < 0) state.SkipWithError("write failed");
    close(fd);
  }
}
BENCHMARK(BM_ReadInputsWriteSameSize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
