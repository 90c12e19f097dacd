// The work of one manifest row: the card and mixing-height files (made from
// the archives when the row gives sources and soundings), the check, the
// met file, and the outputs the row asks for, all in-process.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch.h"
#include "mixing/mixing.h"

namespace batch {

// The upper-air files that two or more of a batch's rows name, each read
// once for all of them (a station's period of record is unpacked once, not
// once a row), keeping the soundings near the years of those rows. The
// reads start when this is made, on threads of their own beside the rows,
// so that the rows' card files are made meanwhile; a row waits for a read
// only when it needs the soundings, and a read is let go once every row
// that names its file has had it.
class SharedSoundings {
 public:
  SharedSoundings() = default;
  // Starts the reads of the files that two or more of `rows` (those made
  // from sources) name, on up to `workers` threads.
  SharedSoundings(const std::vector<const ManifestRow*>& rows, unsigned workers);
  ~SharedSoundings();
  SharedSoundings(const SharedSoundings&) = delete;
  SharedSoundings& operator=(const SharedSoundings&) = delete;

  // Whether `path` is read here.
  bool Shares(const std::string& path) const { return files_.count(path) > 0; }
  // A row's share of the read of `path`, waiting for it; nothing when the
  // file is not read here or its read failed (the row reads it itself).
  // Each row that names the file takes it, or lets it go, once.
  std::shared_ptr<const mixing::SoundingRead> Take(const std::string& path);
  void LetGo(const std::string& path) { Take(path); }

 private:
  struct File {
    std::vector<int> years;  // two-digit card years of the rows that name it
    std::size_t rows = 0;    // that have yet to take it
    bool ready = false;
    std::shared_ptr<const mixing::SoundingRead> read;
  };
  std::map<std::string, File> files_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::thread> readers_;
};
RowOutcome RunStationYearRow(const ManifestRow& row, const std::string& folder, std::ostream& log);

// The same, taking the row's sounding files from `shared` where it reads them.
RowOutcome RunStationYearRowSharing(const ManifestRow& row, const std::string& folder, std::ostream& log,
                                    SharedSoundings& shared);

}  // namespace batch
