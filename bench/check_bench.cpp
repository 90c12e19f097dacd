// metprep's check of the bundled sample year, its card file and
// mixing-height file already in memory: the bulk of a batch row. Reports the
// time of one check and the card lines checked per second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "check/check.h"

namespace {

const std::string kWork = "/tmp/metprep-check-bench";
const std::string kCards = kWork + "/sample.cd144";
const std::string kMixing = std::string(SOURCE_DIR) + "/examples/sample_1989.mh";

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The card images of the sample year, expanded once by unpakr.
const std::string& Cards() {
  static const std::string cards = [] {
    std::system(("mkdir -p " + kWork).c_str());
    std::ofstream(kWork + "/answer") << "1\n";
    const std::string unpakr = std::string(BIN_DIR) + "/unpakr";
    const std::string compressed = std::string(SOURCE_DIR) + "/examples/sample_1989.cmp";
    pid_t pid = fork();
    if (pid == 0) {
      const int in = open((kWork + "/answer").c_str(), O_RDONLY);
      const int out = open("/dev/null", O_WRONLY);
      dup2(in, 0);
      dup2(out, 1);
      dup2(out, 2);
      execl(unpakr.c_str(), unpakr.c_str(), compressed.c_str(), kCards.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      throw std::runtime_error("unpakr could not expand the sample year");
    return ReadWhole(kCards);
  }();
  return cards;
}

void BM_CheckSampleYear(benchmark::State& state) {
  const std::string& cards = Cards();
  const std::string mixing = ReadWhole(kMixing);
  const check::CheckOptions options;
  for (auto _ : state) {
    check::CheckResult result = check::CheckTexts(kCards, cards, kMixing, mixing, options);
    benchmark::DoNotOptimize(result);
    if (result.code != metcore::ExitCode::kDone) state.SkipWithError("the sample year does not check complete");
  }
  state.SetItemsProcessed(state.iterations() * 8760);  // card lines
}
BENCHMARK(BM_CheckSampleYear)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
