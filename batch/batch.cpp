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
#include <ostream>
#include <sstream>
#include <thread>
#include <vector>

#include "batch/sha256.h"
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

// A summary row whose every output file still has the recorded checksum.
bool StillValid(const SummaryRow& row, const std::string& output_folder) {
  if (row.exit_code == 1) return false;  // failed rows run again
  for (const auto& output : row.outputs) {
    if (!output) continue;
    const auto digest = FileSha256(output_folder + "/" + output->path);
    if (!digest || *digest != output->sha256) return false;
  }
  return true;
}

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
  std::ostringstream text;
  text << total / 60 << ':' << (total % 60 < 10 ? "0" : "") << total % 60;
  return text.str();
}

void ShowProgress(std::ostream& err, std::size_t done, std::size_t failed, std::size_t total, double elapsed) {
  constexpr int kWidth = 30;
  const int filled = total == 0 ? kWidth : static_cast<int>(kWidth * done / total);
  const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0.0;
  std::ostringstream line;
  line << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
       << std::string(static_cast<std::size_t>(kWidth - filled), ' ') << "] " << done << '/' << total << " done, "
       << failed << " failed, ";
  line.setf(std::ios::fixed);
  line.precision(1);
  line << rate << " rows/s, ";
  line << (rate > 0 ? FormatDuration(static_cast<double>(total - done) / rate) : std::string("-:--")) << " left ";
  err << line.str() << std::flush;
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

metcore::ExitCode RunBatch(const BatchOptions& options, const RowJob& job, std::ostream& out, std::ostream& err) {
  const metcore::InputText input = metcore::ReadInputFile(options.manifest);
  if (!input.error.empty()) {
    err << options.manifest << ": error: cannot read the manifest: " << input.error << '\n';
    return metcore::ExitCode::kRunTime;
  }
  const std::string manifest_folder = fs::path(options.manifest).parent_path().string();
  Manifest manifest = ParseManifest(input.text, manifest_folder);
  if (options.ledgers) {
    for (ManifestRow& row : manifest.rows) row.ledgers = true;
  }
  if (!manifest.error.empty()) {
    err << options.manifest << ":1: error: " << manifest.error << '\n';
    return metcore::ExitCode::kRunTime;
  }
  std::error_code error;
  fs::create_directories(options.output_folder, error);
  if (error) {
    err << options.output_folder << ": error: cannot make the output folder: " << error.message() << '\n';
    return metcore::ExitCode::kRunTime;
  }
  FolderHold hold;
  if (const std::string refused = hold.Take(options.output_folder, options.shard); !refused.empty()) {
    err << refused << '\n';
    return metcore::ExitCode::kRunTime;
  }

  // The rows of this shard, in manifest order.
  std::vector<const ManifestRow*> rows;
  for (const ManifestRow& row : manifest.rows) {
    if (!options.shard || row.index % options.shard->count == options.shard->index) rows.push_back(&row);
  }

  const std::string summary_path = options.output_folder + "/" + SummaryFileName(options.shard);
  // Rows already done, from the summary of an earlier run of this batch.
  std::map<std::pair<std::size_t, std::string>, SummaryRow> done;
  if (options.resume) {
    const metcore::InputText earlier = metcore::ReadInputFile(summary_path);
    if (earlier.error.empty()) {
      if (const auto parsed = ParseSummary(earlier.text)) {
        for (const SummaryRow& row : *parsed) {
          if (StillValid(row, options.output_folder)) done[{row.line, row.id}] = row;
        }
      }
    }
  }
  // Subtle: the summary is started anew with the rows kept, so that a row
  // that is run again is not listed twice.
  {
    std::string kept = SummaryHeader();
    for (const ManifestRow* row : rows) {
      const auto found = done.find({row->line, row->id});
      if (found != done.end()) kept += FormatSummaryRow(found->second);
    }
    if (!ReplaceFile(summary_path, kept)) {
      err << summary_path << ": error: cannot write the summary: " << std::strerror(errno) << '\n';
      return metcore::ExitCode::kRunTime;
    }
  }
  SummaryLog log(summary_path, true);
  if (!log.ok()) {
    err << summary_path << ": error: cannot write the summary: " << std::strerror(errno) << '\n';
    return metcore::ExitCode::kRunTime;
  }

  std::vector<SummaryRow> results(rows.size());
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto found = done.find({rows[i]->line, rows[i]->id});
    if (found != done.end()) results[i] = found->second;
    else pending.push_back(i);
  }

  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> finished{0};
  std::atomic<std::size_t> failed{0};
  std::mutex wake_mutex;
  std::condition_variable wake;

  auto run_row = [&](std::size_t i) {
    const ManifestRow& row = *rows[i];
    const auto start = std::chrono::steady_clock::now();
    SummaryRow summary;
    if (!row.error.empty()) {
      summary = FailedRow(row, row.error);
      std::lock_guard lock(wake_mutex);
      err << options.manifest << ':' << row.line << ": error: " << row.error << '\n';
    } else {
      const std::string folder = options.output_folder + "/" + row.id;
      std::error_code made;
      fs::create_directories(folder, made);
      if (made) {
        summary = FailedRow(row, "cannot make the row's folder: " + made.message());
      } else {
        std::ostringstream messages;
        RowOutcome outcome;
        try {
          outcome = job(row, folder, messages);
        } catch (const std::exception& exception) {
          outcome = RowOutcome{};
          outcome.message = exception.what();
        }
        if (const std::string unwritten = metcore::WriteFileWhole(folder + "/messages.txt", messages.str());
            !unwritten.empty()) {
          // A row whose messages are lost has not run as it should.
          outcome.exit_code = 1;
          outcome.message = folder + "/messages.txt: error: " + metcore::CannotWrite("messages", unwritten);
        }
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
          const auto digest = outcome.digests[k].empty() ? FileSha256(file) : outcome.digests[k];
          if (!digest) continue;
          summary.outputs[k] = OutputFile{RelativeTo(options.output_folder, file), *digest};
        }
      }
    }
    summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    log.Append(summary);
    if (summary.exit_code == 1) ++failed;
    results[i] = std::move(summary);
    ++finished;
    wake.notify_one();
  };

  const unsigned workers =
      std::max(1U, std::min<unsigned>(options.workers == 0 ? AvailableCores() : options.workers,
                                      static_cast<unsigned>(std::max<std::size_t>(1, pending.size()))));
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (std::size_t k = next++; k < pending.size(); k = next++) run_row(pending[k]);
    });
  }
  const auto started = std::chrono::steady_clock::now();
  if (options.progress) {
    std::unique_lock lock(wake_mutex);
    while (finished < pending.size()) {
      wake.wait_for(lock, std::chrono::milliseconds(200));
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      ShowProgress(err, rows.size() - pending.size() + finished, failed, rows.size(), elapsed);
    }
    err << '\n';
  }
  for (std::thread& thread : threads) thread.join();

  // The final summary, rows in manifest order.
  std::string text = SummaryHeader();
  int worst = 0;
  std::size_t counts[4] = {};
  for (const SummaryRow& row : results) {
    text += FormatSummaryRow(row);
    worst = WorstOf(worst, row.exit_code);
    ++counts[std::clamp(row.exit_code, 0, 3)];
  }
  if (!ReplaceFile(summary_path, text)) {
    err << summary_path << ": error: cannot write the summary: " << std::strerror(errno) << '\n';
    return metcore::ExitCode::kRunTime;
  }
  out << rows.size() << " station-years: " << counts[0] << " complete, " << counts[3] << " incomplete, " << counts[2]
      << " data errors, " << counts[1] << " failed; " << (rows.size() - pending.size())
      << " kept from the earlier run. Summary: " << summary_path << '\n';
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
