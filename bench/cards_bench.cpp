// metprep cards over a year of ISD reports every 20 minutes (26,280
// records, made as in the readers' benchmark from the 24 records of
// 1 January 1983 at O'Hare, dated to every day at minutes 00, 20 and 40):
// the whole subcommand from the file to the card file and ledger, and the
// year's lines alone from reports already read.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/twenty_minute_year.h"
#include "cards/run_cards.h"
#include "cards/year_builder.h"
#include "sources/source_reader.h"

namespace {

void BM_CardsTwentyMinuteYear(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "metprep-cards-bench";
  std::filesystem::create_directories(folder);
  const std::string source = (folder / "725300-94846-1983").string();
  std::ofstream(source, std::ios::binary) << TwentyMinuteYear();
  cards::CardsOptions options;
  options.sources = {source};
  options.year = 1983;
  options.output = (folder / "ord1983.crd").string();
  options.ledger = (folder / "ord1983.csv").string();
  for (auto _ : state) {
    std::ostringstream out, err;
    benchmark::DoNotOptimize(cards::RunCards(options, out, err));
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CardsTwentyMinuteYear)->Unit(benchmark::kMillisecond);

void BM_CardsYearLinesOnly(benchmark::State& state) {
  metcore::Diagnostics diagnostics;
  const sources::SourceRead read = sources::ReadSourceText(TwentyMinuteYear(), "725300-94846-1983", {}, diagnostics);
  const cards::ReportIndex index(read.observations);
  const cards::LocalYear year(1983, 6);
  for (auto _ : state) benchmark::DoNotOptimize(cards::BuildYear(year, index, nullptr, cards::BuildOptions{}));
}
BENCHMARK(BM_CardsYearLinesOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
