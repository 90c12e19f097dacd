// Workers over the rows of a manifest, the summary written as rows finish,
// resuming from a summary, and merging the shards' summaries.
#include "batch/batch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <ostream>
#include <sstream>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "metcore/sha256.h"
#include "metcore/input_file.h"
#include "metcore/output_file.h"

namespace batch {

namespace fs = std::filesystem;

namespace {

int Rank(int exit_code) {
  switch (exit_code) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 0: return 3;
    default: return 0;
  }
}

int WorstOf(int a, int b) { return Rank(a) <= Rank(b) ? a : b; }

// Replaces `path` by `bytes` in one step: a temporary file beside it, then
// a rename, so a reader sees the old file or the new one, never half.
bool ReplaceFile(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = metcore::WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ::close(fd);
  return ok && ::rename(temporary.c_str(), path.c_str()) == 0;
}

// The summary file, appended to a whole row at a time by one write.
class SummaryLog {
 public:
  SummaryLog(const std::string& path, bool keep) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (keep ? 0 : O_TRUNC), 0644);
    if (fd_ >= 0 && ::lseek(fd_, 0, SEEK_END) == 0) metcore::WriteAll(fd_, SummaryHeader());
  }
  ~SummaryLog() {
    if (fd_ >= 0) ::close(fd_);
  }
  SummaryLog(const SummaryLog&) = delete;
  SummaryLog& operator=(const SummaryLog&) = delete;
  bool ok() const { return fd_ >= 0; }
  void Append(const SummaryRow& row) {
    std::lock_guard lock(mutex_);
    metcore::WriteAll(fd_, FormatSummaryRow(row));
  }

 private:
  int fd_ = -1;
  std::mutex mutex_;
};

// A path under `folder` relative to it: the folder's own spelling is its
// start, as the rows' paths are made from it.
std::string RelativeTo(const std::string& folder, const std::string& path) {
  if (path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/')
    return fs::path(path.substr(folder.size() + 1)).lexically_normal().generic_string();
  return fs::relative(path, folder).generic_string();
}

SummaryRow FailedRow(const ManifestRow& row, std::string message) {
  SummaryRow summary;
  summary.line = row.line;
  summary.id = row.id;
  summary.exit_code = 1;
  summary.status = std::string(StatusOfExitCode(1));
  summary.message = std::move(message);
  return summary;
}

// A batch's hold on its output folder for its whole run: a lock file in it,
// held exclusively by a batch of the whole manifest (and by --merge), shared
// by the shards of an array, each of which also holds its own shard's lock.
// So two batches on one folder never write the same rows or summary, while
// the shards of one array run side by side.
class FolderHold {
 public:
  FolderHold() = default;
  ~FolderHold() {
    for (int fd : fds_) ::close(fd);
  }
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

  // Empty on success, else why the folder cannot be held.
  std::string Take(const std::string& folder, const std::optional<Shard>& shard) {
    if (!Hold(folder + "/.batch.lock", shard ? LOCK_SH : LOCK_EX)) return Refusal(folder);
    if (shard && !Hold(folder + "/.batch-" + std::to_string(shard->index) + ".lock", LOCK_EX)) return Refusal(folder);
    return "";
  }

 private:
  bool Hold(const std::string& path, int mode) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      busy_ = false;
      error_ = errno;
      return false;
    }
    fds_.push_back(fd);
    if (::flock(fd, mode | LOCK_NB) == 0) return true;
    busy_ = errno == EWOULDBLOCK;
    error_ = errno;
    return false;
  }
  std::string Refusal(const std::string& folder) const {
    if (busy_) {
      return folder + ": error: the output folder is in use by another batch, which holds it to its end; wait for "
                      "it, or give another folder with -o";
    }
    return folder + ": error: cannot hold the output folder: " + std::strerror(error_);
  }
  std::vector<int> fds_;
  bool busy_ = false;
  int error_ = 0;
};

std::string FormatDuration(double seconds) {
  const long total = static_cast<long>(seconds + 0.5);
  return fmt::format("{}:{:02}", total / 60, total % 60);
}

void ShowProgress(std::ostream& err, std::size_t done, std::size_t failed, std::size_t total, double elapsed) {
  constexpr int kWidth = 30;
  const int filled = total == 0 ? kWidth : static_cast<int>(kWidth * done / total);
  const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0.0;
  err << fmt::format("\r[{}{}] {}/{} done, {} failed, {:.1f} rows/s, {} left ",
                     std::string(static_cast<std::size_t>(filled), '#'),
                     std::string(static_cast<std::size_t>(kWidth - filled), ' '), done, total, failed, rate,
                     rate > 0 ? FormatDuration(static_cast<double>(total - done) / rate) : std::string("-:--"))
      << std::flush;
}


// The files a row reads, as the manifest resolves them.
std::vector<std::string> RowInputs(const ManifestRow& row) {
  std::vector<std::string> inputs;
  if (!row.cards.empty()) inputs.push_back(row.cards);
  if (!row.mixing.empty()) inputs.push_back(row.mixing);
  inputs.insert(inputs.end(), row.sources.begin(), row.sources.end());
  inputs.insert(inputs.end(), row.soundings.begin(), row.soundings.end());
  return inputs;
}

// The digest of what shapes a row's outputs besides its input files' bytes:
// its fields, the paths it reads and the outputs it asks for.
std::string RowOptionsDigest(const ManifestRow& row) {
  std::string text = fmt::format("id={}\nyear={}\nzone={}\nstation={}\nlat={}\nlon={}\nledgers={}\n", row.id, row.year,
                                 row.zone ? std::to_string(*row.zone) : "", row.station,
                                 row.lat ? fmt::format("{}", *row.lat) : "", row.lon ? fmt::format("{}", *row.lon) : "",
                                 row.ledgers ? 1 : 0);
  for (const std::string& input : RowInputs(row)) text += "input=" + input + "\n";
  for (const std::string& output : row.outputs) text += "output=" + output + "\n";
  return metcore::Sha256(text);
}

// The order the rows run in: a row whose input is in another row's folder
// runs after that row. `wave[i]` is the row's place in that order (rows of
// one wave run side by side); `cycle[i]` says why a row cannot run when its
// inputs come, through other rows, from its own outputs.
struct RowOrder {
  std::vector<std::set<std::size_t>> needs;  // [i]: the rows whose outputs row i reads
  std::vector<std::size_t> wave;
  std::vector<std::string> cycle;
  std::size_t waves = 0;
};

// The name of the entry of `folder` that `path` lies in (a row's folder,
// when it is a row's id); nothing for a path outside the folder.
std::optional<std::string> EntryOf(const fs::path& folder, const std::string& path) {
  const fs::path relative = fs::absolute(path).lexically_normal().lexically_relative(folder);
  if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".") return std::nullopt;
  return relative.begin()->string();
}

RowOrder OrderRows(const std::vector<const ManifestRow*>& rows, const std::string& output_folder) {
  const fs::path folder = fs::absolute(output_folder).lexically_normal();
  std::map<std::string, std::size_t> by_id;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i]->error.empty()) by_id[rows[i]->id] = i;
  }
  RowOrder order;
  order.needs.resize(rows.size());
  std::vector<std::set<std::size_t>>& needs = order.needs;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (const std::string& input : RowInputs(*rows[i])) {
      const auto entry = EntryOf(folder, input);
      const auto found = entry ? by_id.find(*entry) : by_id.end();
      if (found != by_id.end() && found->second != i) needs[i].insert(found->second);
    }
  }
  order.wave.assign(rows.size(), 0);
  order.cycle.assign(rows.size(), "");
  std::vector<bool> placed(rows.size(), false);
  for (std::size_t left = rows.size(), wave = 0; left > 0; ++wave) {
    std::vector<std::size_t> ready;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!placed[i] && std::all_of(needs[i].begin(), needs[i].end(), [&](std::size_t n) { return placed[n]; }))
        ready.push_back(i);
    }
    if (ready.empty()) {
      // What is left is a cycle, or waits on one.
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (placed[i]) continue;
        const std::size_t other = *std::find_if(needs[i].begin(), needs[i].end(), [&](std::size_t n) { return !placed[n]; });
        order.cycle[i] = fmt::format(
            "its input is an output of row '{}' (line {}), whose own inputs come from this row's outputs (the "
            "manifest has a cycle); give one of the rows files that no row writes",
            rows[other]->id, rows[other]->line);
      }
      break;
    }
    for (std::size_t i : ready) {
      placed[i] = true;
      order.wave[i] = wave;
    }
    left -= ready.size();
    order.waves = wave + 1;
  }
  return order;
}

// The digests of the files the rows read, each file read once for all the
// rows that name it; a file inside the output folder (another row's output)
// is read anew for each row, after the row that writes it has run.
class InputDigests {
 public:
  explicit InputDigests(const std::string& output_folder)
      : folder_(fs::absolute(output_folder).lexically_normal()) {}

  // Nothing for a file that is not a regular one (a pipe is read once, by
  // the row) or cannot be read: the row then cannot be kept by --resume.
  std::optional<std::string> Of(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    if (EntryOf(folder_, path)) return metcore::FileSha256(path);
    std::lock_guard lock(mutex_);
    const auto found = digests_.find(path);
    if (found != digests_.end()) return found->second;
    return digests_[path] = metcore::FileSha256(path);
  }

 private:
  fs::path folder_;
  std::mutex mutex_;
  std::map<std::string, std::optional<std::string>> digests_;
};

// A summary row of an earlier run that still holds: the row did not fail,
// its options are the same, and each input, output and other file it lists
// still has its digest.
bool StillValid(const SummaryRow& row, const ManifestRow& manifest_row, const std::string& output_folder,
                InputDigests& inputs) {
  if (row.exit_code == 1) return false;  // failed rows run again
  if (row.options_sha256 != RowOptionsDigest(manifest_row)) return false;
  std::vector<std::string> listed;
  for (const OutputFile& input : row.inputs) {
    const auto digest = inputs.Of(input.path);
    if (!digest || *digest != input.sha256) return false;
    listed.push_back(input.path);
  }
  if (listed != RowInputs(manifest_row)) return false;
  for (const auto& output : row.outputs) {
    if (!output) continue;
    const auto digest = metcore::FileSha256(output_folder + "/" + output->path);
    if (!digest || *digest != output->sha256) return false;
  }
  for (const OutputFile& file : row.other_files) {
    const auto digest = metcore::FileSha256(output_folder + "/" + file.path);
    if (!digest || *digest != file.sha256) return false;
  }
  return true;
}

// The state of one batch run, shared by its workers.
struct BatchRun {
  const BatchOptions& options;
  const RowJob& job;
  std::ostream& err;
  std::vector<const ManifestRow*> rows;  // this shard's, in manifest order
  RowOrder order;
  std::vector<SummaryRow> results;       // by row
  SummaryLog* log = nullptr;
  std::mutex err_mutex;
};

// The rows an earlier run of this batch did and that still hold (--resume),
// by row; a row that needs the outputs of a row that runs again runs again.
std::vector<std::optional<SummaryRow>> KeptRows(BatchRun& run, const std::string& summary_path) {
  std::vector<std::optional<SummaryRow>> kept(run.rows.size());
  if (!run.options.resume) return kept;
  const metcore::InputText earlier = metcore::ReadInputFile(summary_path);
  if (!earlier.error.empty()) return kept;
  const auto parsed = ParseSummary(earlier.text);
  if (!parsed) return kept;
  std::map<std::pair<std::size_t, std::string>, const SummaryRow*> listed;
  for (const SummaryRow& row : *parsed) listed[{row.line, row.id}] = &row;
  InputDigests digests(run.options.output_folder);
  for (std::size_t wave = 0; wave < run.order.waves; ++wave) {
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
      const ManifestRow& row = *run.rows[i];
      if (run.order.wave[i] != wave || !run.order.cycle[i].empty() || !row.error.empty()) continue;
      const auto found = listed.find({row.line, row.id});
      if (found == listed.end() || !StillValid(*found->second, row, run.options.output_folder, digests)) continue;
      kept[i] = *found->second;
    }
    // A row whose input another row makes again is made again after it.
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
      if (!kept[i] || run.order.wave[i] != wave) continue;
      const auto& needs = run.order.needs[i];
      if (std::any_of(needs.begin(), needs.end(), [&](std::size_t n) { return !kept[n]; })) kept[i].reset();
    }
  }
  return kept;
}

// The summary row of a row's outcome: its outputs' and other files' paths
// relative to the output folder with their digests, and its inputs'.
SummaryRow SummaryOf(const ManifestRow& row, const RowOutcome& outcome, const std::string& output_folder,
                     const std::vector<OutputFile>& inputs) {
  SummaryRow summary;
  summary.line = row.line;
  summary.id = row.id;
  summary.exit_code = outcome.exit_code;
  summary.status = std::string(StatusOfExitCode(outcome.exit_code));
  summary.completeness = outcome.completeness;
  summary.days = outcome.days;
  summary.warnings = outcome.warnings;
  summary.message = outcome.message;
  for (std::size_t k = 0; k < kOutputKinds.size(); ++k) {
    const std::string& file = outcome.files[k];
    if (file.empty()) continue;
    const auto digest = outcome.digests[k].empty() ? metcore::FileSha256(file) : outcome.digests[k];
    if (!digest) continue;
    summary.outputs[k] = OutputFile{RelativeTo(output_folder, file), *digest};
  }
  for (const std::string& file : outcome.other_files) {
    if (const auto digest = metcore::FileSha256(file)) summary.other_files.push_back({RelativeTo(output_folder, file), *digest});
  }
  summary.inputs = inputs;
  summary.options_sha256 = RowOptionsDigest(row);
  return summary;
}

// One row: its folder, its job, its messages.txt, and its summary row.
SummaryRow RunRow(BatchRun& run, std::size_t i, InputDigests& digests) {
  const ManifestRow& row = *run.rows[i];
  const std::string& problem = !row.error.empty() ? row.error : run.order.cycle[i];
  if (!problem.empty()) {
    std::lock_guard lock(run.err_mutex);
    run.err << fmt::format("{}:{}: error: {}\n", run.options.manifest, row.line, problem);
    return FailedRow(row, problem);
  }
  const std::string folder = run.options.output_folder + "/" + row.id;
  std::error_code made;
  fs::create_directories(folder, made);
  if (made) return FailedRow(row, fmt::format("cannot make the row's folder: {}", made.message()));
  // The inputs' digests as the row reads them.
  std::vector<OutputFile> inputs;
  for (const std::string& input : RowInputs(row)) {
    if (const auto digest = digests.Of(input)) inputs.push_back({input, *digest});
  }
  std::ostringstream messages;
  RowOutcome outcome;
  try {
    outcome = run.job(row, folder, messages);
  } catch (const std::exception& exception) {
    outcome = RowOutcome{};
    outcome.message = exception.what();
  }
  const std::string messages_path = folder + "/messages.txt";
  if (const std::string unwritten = metcore::WriteFileWhole(messages_path, messages.str()); !unwritten.empty()) {
    // A row whose messages are lost has not run as it should.
    outcome.exit_code = 1;
    outcome.message = fmt::format("{}: error: {}", messages_path, metcore::CannotWrite("messages", unwritten));
  } else {
    outcome.other_files.push_back(messages_path);
  }
  return SummaryOf(row, outcome, run.options.output_folder, inputs);
}

// Runs the rows not kept, wave by wave, each wave on the workers; the
// summary gets each row as it finishes, and a progress bar goes to err
// when asked.
void RunPendingRows(BatchRun& run, const std::vector<std::optional<SummaryRow>>& kept) {
  std::size_t total_pending = 0;
  for (const auto& row : kept) total_pending += row ? 0 : 1;
  std::atomic<std::size_t> finished{0};
  std::atomic<std::size_t> failed{0};
  std::mutex wake_mutex;
  std::condition_variable wake;
  InputDigests digests(run.options.output_folder);
  const auto started = std::chrono::steady_clock::now();
  for (std::size_t wave = 0; wave < std::max<std::size_t>(run.order.waves, 1); ++wave) {
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
      const bool last_wave = wave + 1 >= std::max<std::size_t>(run.order.waves, 1);
      const bool in_wave = run.order.cycle[i].empty() ? run.order.wave[i] == wave : last_wave;
      if (!kept[i] && in_wave) pending.push_back(i);
    }
    std::atomic<std::size_t> next{0};
    const unsigned workers =
        std::max(1U, std::min<unsigned>(run.options.workers == 0 ? AvailableCores() : run.options.workers,
                                        static_cast<unsigned>(std::max<std::size_t>(1, pending.size()))));
    std::atomic<std::size_t> wave_finished{0};
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
      threads.emplace_back([&] {
        for (std::size_t k = next++; k < pending.size(); k = next++) {
          const auto start = std::chrono::steady_clock::now();
          SummaryRow summary = RunRow(run, pending[k], digests);
          summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          run.log->Append(summary);
          if (summary.exit_code == 1) ++failed;
          run.results[pending[k]] = std::move(summary);
          ++finished;
          ++wave_finished;
          wake.notify_one();
        }
      });
    }
    if (run.options.progress) {
      std::unique_lock lock(wake_mutex);
      while (wave_finished < pending.size()) {
        wake.wait_for(lock, std::chrono::milliseconds(200));
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ShowProgress(run.err, run.rows.size() - total_pending + finished, failed, run.rows.size(), elapsed);
      }
    }
    for (std::thread& thread : threads) thread.join();
  }
  if (run.options.progress) run.err << '\n';
}

}  // namespace

std::optional<Shard> ParseShard(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  try {
    std::size_t used = 0;
    const unsigned long index = std::stoul(text.substr(0, slash), &used);
    if (used != slash) return std::nullopt;
    const std::string count_text = text.substr(slash + 1);
    const unsigned long count = std::stoul(count_text, &used);
    if (used != count_text.size() || count == 0 || index >= count) return std::nullopt;
    if (text[0] == '-' || count_text[0] == '-') return std::nullopt;
    return Shard{index, count};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

unsigned AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? hardware : 1;
}

std::string SummaryFileName(const std::optional<Shard>& shard) {
  return shard ? "summary-" + std::to_string(shard->index) + ".csv" : std::string("summary.csv");
}

std::optional<Manifest> LoadManifest(const BatchOptions& options, std::ostream& err) {
  const metcore::InputText input = metcore::ReadInputFile(options.manifest);
  if (!input.error.empty()) {
    err << fmt::format("{}: error: cannot read the manifest: {}\n", options.manifest, input.error);
    return std::nullopt;
  }
  Manifest manifest = ParseManifest(input.text, fs::path(options.manifest).parent_path().string());
  if (!manifest.error.empty()) {
    err << fmt::format("{}:1: error: {}\n", options.manifest, manifest.error);
    return std::nullopt;
  }
  if (options.ledgers) {
    for (ManifestRow& row : manifest.rows) row.ledgers = true;
  }
  return manifest;
}

std::vector<const ManifestRow*> ShardRows(const Manifest& manifest, const std::optional<Shard>& shard) {
  std::vector<const ManifestRow*> rows;
  for (const ManifestRow& row : manifest.rows) {
    if (!shard || row.index % shard->count == shard->index) rows.push_back(&row);
  }
  return rows;
}

metcore::ExitCode RunBatch(const BatchOptions& options, const RowJob& job, std::ostream& out, std::ostream& err) {
  std::optional<Manifest> manifest = LoadManifest(options, err);
  if (!manifest) return metcore::ExitCode::kRunTime;
  std::error_code error;
  fs::create_directories(options.output_folder, error);
  if (error) {
    err << fmt::format("{}: error: cannot make the output folder: {}\n", options.output_folder, error.message());
    return metcore::ExitCode::kRunTime;
  }
  FolderHold hold;
  if (const std::string refused = hold.Take(options.output_folder, options.shard); !refused.empty()) {
    err << refused << '\n';
    return metcore::ExitCode::kRunTime;
  }

  // The rows of this shard, in manifest order.
  BatchRun run{options, job, err, ShardRows(*manifest, options.shard), {}, {}, {}, {}};
  run.order = OrderRows(run.rows, options.output_folder);
  const std::string summary_path = options.output_folder + "/" + SummaryFileName(options.shard);
  const std::vector<std::optional<SummaryRow>> kept = KeptRows(run, summary_path);

  // Subtle: the summary is started anew with the rows kept, so that a row
  // that is run again is not listed twice.
  std::string kept_text = SummaryHeader();
  for (const auto& row : kept) {
    if (row) kept_text += FormatSummaryRow(*row);
  }
  if (!ReplaceFile(summary_path, kept_text)) {
    err << fmt::format("{}: error: cannot write the summary: {}\n", summary_path, std::strerror(errno));
    return metcore::ExitCode::kRunTime;
  }
  SummaryLog log(summary_path, true);
  if (!log.ok()) {
    err << fmt::format("{}: error: cannot write the summary: {}\n", summary_path, std::strerror(errno));
    return metcore::ExitCode::kRunTime;
  }
  run.log = &log;

  run.results.resize(run.rows.size());
  std::size_t kept_count = 0;
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    if (kept[i]) {
      run.results[i] = *kept[i];
      ++kept_count;
    }
  }
  RunPendingRows(run, kept);

  // The final summary, rows in manifest order.
  std::string text = SummaryHeader();
  int worst = 0;
  std::size_t counts[4] = {};
  for (const SummaryRow& row : run.results) {
    text += FormatSummaryRow(row);
    worst = WorstOf(worst, row.exit_code);
    ++counts[std::clamp(row.exit_code, 0, 3)];
  }
  if (!ReplaceFile(summary_path, text)) {
    err << fmt::format("{}: error: cannot write the summary: {}\n", summary_path, std::strerror(errno));
    return metcore::ExitCode::kRunTime;
  }
  out << fmt::format(
      "{} station-years: {} complete, {} incomplete, {} data errors, {} failed; {} kept from the earlier run. "
      "Summary: {}\n",
      run.rows.size(), counts[0], counts[3], counts[2], counts[1], kept_count, summary_path);
  return static_cast<metcore::ExitCode>(worst);
}

metcore::ExitCode MergeShards(const std::string& output_folder, std::ostream& out, std::ostream& err) {
  std::vector<SummaryRow> rows;
  std::size_t shards = 0;
  std::error_code error;
  // Not while a shard still writes its summary.
  FolderHold hold;
  if (fs::is_directory(output_folder, error)) {
    if (const std::string refused = hold.Take(output_folder, std::nullopt); !refused.empty()) {
      err << refused << '\n';
      return metcore::ExitCode::kRunTime;
    }
  }
  for (const auto& entry : fs::directory_iterator(output_folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("summary-", 0) != 0 || entry.path().extension() != ".csv") continue;
    const metcore::InputText input = metcore::ReadInputFile(entry.path().string());
    const auto parsed = input.error.empty() ? ParseSummary(input.text) : std::nullopt;
    if (!parsed) {
      err << entry.path().string() << ": error: not a batch summary; remove it or run its shard again\n";
      return metcore::ExitCode::kRunTime;
    }
    rows.insert(rows.end(), parsed->begin(), parsed->end());
    ++shards;
  }
  if (error || shards == 0) {
    err << output_folder << ": error: no shard summaries (summary-K.csv) to merge\n";
    return metcore::ExitCode::kRunTime;
  }
  std::stable_sort(rows.begin(), rows.end(), [](const SummaryRow& a, const SummaryRow& b) { return a.line < b.line; });
  std::string text = SummaryHeader();
  int worst = 0;
  for (const SummaryRow& row : rows) {
    text += FormatSummaryRow(row);
    worst = WorstOf(worst, row.exit_code);
  }
  const std::string path = output_folder + "/summary.csv";
  if (!ReplaceFile(path, text)) {
    err << path << ": error: cannot write the summary: " << std::strerror(errno) << '\n';
    return metcore::ExitCode::kRunTime;
  }
  out << rows.size() << " rows from " << shards << " shards merged into " << path << '\n';
  return static_cast<metcore::ExitCode>(worst);
}

}  // namespace batch
