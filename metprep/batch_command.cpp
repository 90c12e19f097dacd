// metprep batch: the command line of the batch runner.
#include <CLI/CLI.hpp>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>

#include "batch/batch.h"
#include "batch/station_year.h"
#include "metprep/batch_by_id.h"
#include "metprep/commands.h"
#include "metprep/number_options.h"

namespace metprep {

namespace {

struct BatchCommandOptions {
  batch::BatchOptions batch;
  std::string shard;
  std::string merge;
};

// A whole number from the environment, or nothing.
std::optional<std::size_t> EnvironmentNumber(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (*end != '\0' || text[0] == '-') return std::nullopt;
  return value;
}

}  // namespace

Action DefineBatch(CLI::App& command) {
  auto options = std::make_shared<BatchCommandOptions>();
  auto network = std::make_shared<FetchFlags>();
  command.add_option("manifest", options->batch.manifest,
                     "CSV manifest: id,year,zone,station,lat,lon,cards,mixing,sources,soundings,outputs[,upper_air]; "
                     "a row with neither files nor archives is fetched by its station and year");
  AddInteger(command, "-j,--jobs", options->batch.workers, "workers (default: the cores available)", 1, 4096);
  command.add_option("-o,--output", options->batch.output_folder, "output folder, a folder per row (default batch-out)");
  command.add_flag("--resume", options->batch.resume, "skip the rows whose outputs still have their summary's checksums");
  command.add_flag("--ledgers", options->batch.ledgers,
                   "keep the cards and mixing ledgers of the rows made from sources (as 'ledgers' in a row's outputs)");
  command.add_option("--shard", options->shard,
                     "K/N: every N-th row from row K (default from SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT)");
  command.add_option("--merge", options->merge, "join OUTDIR's shard summaries into OUTDIR/summary.csv and stop");
  AddFetchFlags(command, *network, false);  // for the rows by id (see docs/data.md)
  command.footer(
      "Example: metprep batch stations.csv -j 8 -o out\n"
      "         sbatch --array=0-31 contrib/slurm/metprep-array.sbatch stations.csv out\n"
      "         metprep batch --merge out\n"
      "Exit code: the worst of the rows (1, 2, 3, 0). See docs/batch.md,\n"
      "section \"Many station-years with metprep batch\".");
  return [options, network](Streams& streams) {
    if (!options->merge.empty()) return batch::MergeShards(options->merge, streams.out, streams.err);
    if (options->batch.manifest.empty()) {
      streams.err << "metprep batch: error: no manifest given; see metprep batch --help\n";
      return metcore::ExitCode::kRunTime;
    }
    batch::BatchOptions run = options->batch;
    if (!options->shard.empty()) {
      run.shard = batch::ParseShard(options->shard);
      if (!run.shard) {
        streams.err << "metprep batch: error: --shard " << options->shard << " is not K/N with 0 <= K < N\n";
        return metcore::ExitCode::kRunTime;
      }
    } else if (const auto task = EnvironmentNumber("SLURM_ARRAY_TASK_ID")) {
      const auto count = EnvironmentNumber("SLURM_ARRAY_TASK_COUNT");
      if (!count || *task >= *count) {
        streams.err << "metprep batch: error: SLURM_ARRAY_TASK_ID " << *task
                    << " without a larger SLURM_ARRAY_TASK_COUNT; give --shard K/N, and an array from 0\n";
        return metcore::ExitCode::kRunTime;
      }
      run.shard = batch::Shard{*task, *count};
    }
    run.progress = ::isatty(2) == 1;
    // Subtle: each row allocates and frees buffers of a station-year (about
    // a megabyte). Left to mmap and munmap, every free makes the kernel stop
    // all workers to flush their address translations; kept in the heap,
    // the rows reuse the memory.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    const auto job = JobWithRowsById(run, *network, streams.err);
    if (!job) return metcore::ExitCode::kRunTime;
    // The sounding files that several rows name, each read once, beside
    // the rows and before they need it.
    std::ostringstream unused;  // the batch itself reports a manifest it cannot use
    const auto manifest = batch::LoadManifest(run, unused);
    auto shared = manifest ? std::make_shared<batch::SharedSoundings>(
                                 batch::ShardRows(*manifest, run.shard),
                                 run.workers == 0 ? batch::AvailableCores() : run.workers)
                           : std::make_shared<batch::SharedSoundings>();
    const batch::RowJob sharing = [job = *job, shared](const batch::ManifestRow& row, const std::string& folder,
                                                      std::ostream& log) {
      return row.by_id ? job(row, folder, log) : batch::RunStationYearRowSharing(row, folder, log, *shared);
    };
    return batch::RunBatch(run, sharing, streams.out, streams.err);
  };
}

}  // namespace metprep
