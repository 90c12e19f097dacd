// Source readers: a year of ISD reports every 20 minutes (26,280 records,
// made from the 24 records of 1 January 1983 at O'Hare in the readers'
// fixtures, dated to every day of the year at minutes 00, 20 and 40), read
// from memory as the cards subcommand reads a file.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>

#include "bench/twenty_minute_year.h"
#include "metcore/input_file.h"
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

// An ISD year's .gz (O'Hare 1983, 0.47 MB packed, 3.9 MB unpacked): unpacked
// as the input layer does (libdeflate, the file whole), and through zlib's
// stream as it did before, for the comparison that chose the first.
const char* const kIsdYear = SOURCE_DIR "/tests/data/ohare-725300-94846-1983.isd.gz";

void BM_GunzipInputLayer(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    metcore::InputText input = metcore::ReadInputFile(kIsdYear);
    bytes = input.text.size();
    benchmark::DoNotOptimize(input);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GunzipInputLayer)->Unit(benchmark::kMillisecond);

void BM_GunzipZlibStream(benchmark::State& state) {
  std::size_t bytes = 0;
  std::string text(std::size_t{4} << 20, '\0');
  for (auto _ : state) {
    gzFile file = gzopen(kIsdYear, "rb");
    gzbuffer(file, 1 << 17);
    bytes = 0;
    int got = 0;
    while ((got = gzread(file, text.data() + bytes, static_cast<unsigned>(text.size() - bytes))) > 0)
      bytes += static_cast<std::size_t>(got);
    gzclose(file);
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GunzipZlibStream)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
