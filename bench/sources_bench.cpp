// Source readers: a year of ISD reports every 20 minutes (26,280 records,
// made from the 24 records of 1 January 1983 at O'Hare in the readers'
// fixtures, dated to every day of the year at minutes 00, 20 and 40), read
// from memory as the cards subcommand reads a file.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/twenty_minute_year.h"
#include "sources/source_reader.h"

namespace {

void BM_IsdTwentyMinuteYear(benchmark::State& state) {
  std::string text = TwentyMinuteYear();
  std::size_t observations = 0;
  for (auto _ : state) {
    metcore::Diagnostics diagnostics;
    sources::SourceRead read = sources::ReadSourceText(text, "725300-94846-1983", {}, diagnostics);
    observations = read.observations.size();
    benchmark::DoNotOptimize(read);
  }
  state.counters["records"] = static_cast<double>(observations);
}
BENCHMARK(BM_IsdTwentyMinuteYear)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
