// Getting an archive file: from the cache, then a mirror, then the network,
// with a `.part` file that is renamed only when the file is whole and
// checked, retries with backoff, Range requests that resume a cut body,
// and nothing but the loopback or the archives' hosts touched.
//
// Where a file lands: `store` (the cache, or the mirror being filled) under
// the file's path in the archive's layout. A download goes to PATH.part,
// held under an exclusive lock while it grows, so that two runs asking for
// the same file at once take turns and the second finds it done.
#pragma once

#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "fetch/archive.h"
#include "metcore/diagnostics.h"

namespace fetch {

enum class Progress { kQuiet, kLines, kBar };

// Beside a file's place in the store, a file of this name says that the
// archive answered 404 for it: an offline run takes the file as absent, as
// the online run did, instead of as not fetched.
inline constexpr std::string_view kAbsentSuffix = ".absent";

struct FetchSettings {
  std::string base_url = "https://www.ncei.noaa.gov";  // http(s)://HOST[:PORT][/PREFIX]
  std::string store;         // the cache, or --into-mirror's folder
  std::string mirror;        // a folder or an http(s) URL in the archives' layout; empty: none
  bool offline = false;      // never the network
  double connect_timeout = 30;  // seconds
  long stall_timeout = 60;      // seconds with no byte received: the transfer is given up
  int retries = 3;              // after the first attempt
  double retry_wait = 2;        // seconds before the first retry, doubled for each further one
  std::string user_agent = "metprep";
  Progress progress = Progress::kLines;
};

// $XDG_CACHE_HOME/metprep, else $HOME/.cache/metprep; empty when neither is set.
std::string DefaultCacheFolder();

// Where a file was found.
enum class Origin { kStore, kMirror, kDownloaded };

struct Fetched {
  bool ok = false;
  bool not_found = false;  // every place answered that there is no such file (HTTP 404 or 410)
  std::string local_path;  // the file to read, when ok
  Origin origin = Origin::kStore;
};

class Downloader {
 public:
  // `progress` is where the progress bar or lines go (standard error).
  Downloader(FetchSettings settings, std::ostream& progress);
  ~Downloader();
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  // How many files the caller will ask for, for the progress bar.
  void ExpectFiles(int files);

  // The file, or an error in `diagnostics` naming it (its URL, or its path
  // in the layout when offline) and saying what to do. A 404 is not
  // retried; its message ends with `not_found_note` when one is given
  // (what the catalogue knows of the station). `report_not_found` false
  // leaves a 404 to the caller (a file that may be absent).
  Fetched Get(const ArchiveFile& file, metcore::Diagnostics& diagnostics, const std::string& not_found_note = "",
              bool report_not_found = true);

 // One request's state, shared with libcurl's callbacks.
  struct Transfer;

 private:
  bool Attempt(const std::string& url, Transfer& transfer);
  Fetched Download(const ArchiveFile& file, const std::string& target, metcore::Diagnostics& diagnostics,
                   const std::string& not_found_note, bool report_not_found);

  FetchSettings settings_;
  std::ostream& progress_;
  void* curl_ = nullptr;
  int files_expected_ = 0;
  int files_done_ = 0;
  // The files the archive answered 404 for in this run: not asked again.
  std::set<std::string> absent_;
};

}  // namespace fetch
