// The batch runner: every row of a manifest run in-process on N workers,
// each into OUTDIR/ID/, with one summary table written row by row as the
// rows finish, so that a batch killed in the middle keeps what it did and
// --resume goes on from there. Slurm job arrays take one shard each.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "batch/manifest.h"
#include "batch/summary.h"
#include "metcore/diagnostics.h"

namespace batch {

// Every N-th row from row K (0-based, in manifest order).
struct Shard {
  std::size_t index = 0;
  std::size_t count = 1;
};

// "K/N" with 0 <= K < N; nothing otherwise.
std::optional<Shard> ParseShard(const std::string& text);

struct BatchOptions {
  std::string manifest;
  std::string output_folder = "batch-out";
  unsigned workers = 0;  // 0: the cores available to the process
  bool resume = false;
  bool ledgers = false;  // every row made from sources keeps its cards and mixing ledgers
  std::optional<Shard> shard;
  bool progress = false;  // a progress bar on err (the caller decides: a terminal)
};

// What one row's work came to.
struct RowOutcome {
  int exit_code = 1;  // 0 complete, 3 incomplete, 2 data error, 1 failed
  std::array<std::optional<double>, kCompletenessColumns.size()> completeness{};
  std::optional<int> days;
  std::size_t warnings = 0;
  // Paths of the files written, by kind (kOutputKinds), empty when none.
  std::array<std::string, kOutputKinds.size()> files{};
  // Their SHA-256 digests where the row knew the bytes it wrote; empty:
  // taken from the file.
  std::array<std::string, kOutputKinds.size()> digests{};
  // The other files written (screen text, ledgers), which --resume checks too.
  std::vector<std::string> other_files;
  std::string message;  // the first error, when it did not complete
};

// The work of one row: writes into `folder` (which exists) and its messages
// to `log`. Called from several threads at once, each with its own row.
using RowJob = std::function<RowOutcome(const ManifestRow& row, const std::string& folder, std::ostream& log)>;

// The summary's file name in the output folder: summary.csv, or
// summary-K.csv for shard K.
std::string SummaryFileName(const std::optional<Shard>& shard);

// The manifest `options` names, with --ledgers given to every row; nothing
// (and the reason on err) when it cannot be read or used.
std::optional<Manifest> LoadManifest(const BatchOptions& options, std::ostream& err);

// The rows of the manifest that `shard` takes (all without one), in order.
std::vector<const ManifestRow*> ShardRows(const Manifest& manifest, const std::optional<Shard>& shard);

// Runs the batch; returns the worst exit code of its rows (1, 2, 3, 0), or
// 1 when the manifest cannot be read or the output folder not made.
metcore::ExitCode RunBatch(const BatchOptions& options, const RowJob& job, std::ostream& out, std::ostream& err);

// Joins the shards' summaries in `output_folder` into summary.csv, rows in
// manifest order; returns the worst exit code of the rows.
metcore::ExitCode MergeShards(const std::string& output_folder, std::ostream& out, std::ostream& err);

// The number of cores this process may run on.
unsigned AvailableCores();

}  // namespace batch
