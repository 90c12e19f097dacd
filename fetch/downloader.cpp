// The downloader: cache and mirror look-ups, then libcurl with retries,
// resumption, checks of what arrived and a progress display.
#include "fetch/downloader.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <thread>

#include "metcore/input_file.h"
#include "metcore/output_file.h"

namespace fetch {

namespace fs = std::filesystem;

namespace {

bool IsHttpUrl(std::string_view text) { return text.starts_with("http://") || text.starts_with("https://"); }

// Drops trailing slashes from the base so that exactly one slash joins the two, whether or not the
// user typed one.
std::string JoinUrl(std::string base, const std::string& path) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + path;
}

// The error_code overload does not throw: a path that cannot be examined counts as not there, and
// the search goes on to the next place.
bool RegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The first line of a body, cut to 80 characters, for a message.
std::string FirstLine(std::string_view body) {
  while (!body.empty() && (body.front() == ' ' || body.front() == '\n' || body.front() == '\r' || body.front() == '\t'))
    body.remove_prefix(1);
  // Without a line break find_first_of gives npos, so the minimum is 80; substr itself stops at
  // the end of a shorter body.
  body = body.substr(0, std::min(body.find_first_of("\r\n"), std::size_t{80}));
  std::string line;
  // Control characters become blanks, so a tab or an escape byte in a server's answer does not
  // reach the terminal.
  for (char c : body) line += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  return line;
}

bool LooksLikeHtml(std::string_view head) {
  while (!head.empty() && (head.front() == ' ' || head.front() == '\n' || head.front() == '\r' || head.front() == '\t'))
    head.remove_prefix(1);
  // 14 is the length of "<!doctype html", the longest start tested below; lower-casing lets any
  // spelling match.
  std::string lower(head.substr(0, 14));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.starts_with("<!doctype html") || lower.starts_with("<html") || lower.starts_with("<head") ||
         lower.starts_with("<body");
}

// Why a whole download is not the file it should be; empty when it is.
std::string CheckContent(const std::string& part, Check check) {
  switch (check) {
    case Check::kGzip: {
      metcore::InputText input = metcore::ReadInputFile(part);
      if (!input.error.empty()) return "its gzip data are damaged (" + input.error + ")";
      // Readable data are not enough: a plain body under a .gz name is refused too.
      if (!input.compressed) return "it is not gzip-compressed";
      return "";
    }
    case Check::kZip: {
      int code = 0;
      // ZIP_CHECKCONS makes libzip compare the archive's own records with each other, which a
      // plain open does not do as strictly.
      zip_t* zip = zip_open(part.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
      if (zip == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // The message is copied into a string before zip_error_fini, because the text belongs to
        // the error object.
        std::string why = std::string("it is not a whole zip archive (") + zip_error_strerror(&error) + ")";
        zip_error_fini(&error);
        return why;
      }
      // Discard closes the archive without writing anything back.
      zip_discard(zip);
      return "";
    }
    case Check::kText: {
      struct stat info {};
      if (stat(part.c_str(), &info) != 0 || info.st_size == 0) return "it is empty";
      return "";
    }
  }
  return "";
}

std::string Size(double bytes) {
  // Units are decimal: 1500000 gives "1.5 MB" and 2300 gives "2 kB".
  if (bytes >= 1e6) return fmt::format("{:.1f} MB", bytes / 1e6);
  if (bytes >= 1e3) return fmt::format("{:.0f} kB", bytes / 1e3);
  return fmt::format("{:.0f} B", bytes);
}

}  // namespace

std::string DefaultCacheFolder() {
  // A relative XDG_CACHE_HOME is passed over in favour of HOME, as it would make the cache depend
  // on the working directory.
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/metprep";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.cache/metprep";
  return "";
}

// One request's state, shared with libcurl's callbacks.
struct Downloader::Transfer {
  CURL* curl = nullptr;
  int fd = -1;
  curl_off_t offset = 0;     // bytes of the .part when the request went out
  bool restarted = false;    // a resume answered with the whole file: the .part started again
  std::string error_body;    // the start of a body sent with an error status
  int write_errno = -1;      // set when the .part could not be written
  // Starts at offset in Attempt and grows with each block written, so received minus offset is
  // what this request brought.
  curl_off_t received = 0;
  // The stall timeout.
  long stall_seconds = 60;
  // The byte count at the last progress call; a change from it is what resets last_byte.
  curl_off_t last_now = 0;
  std::chrono::steady_clock::time_point last_byte;
  bool stalled = false;
  // The progress bar: where it goes (none without one), the file's name and
  // "2 of 3".
  std::ostream* bar = nullptr;
  std::string name, files;
  std::chrono::steady_clock::time_point start, drawn;
};

namespace {

// libcurl hands over the body in blocks. Returning fewer bytes than were given makes it end the
// transfer with a write error, which is how a full disk stops the request.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Downloader::Transfer*>(user);
  const size_t bytes = size * count;
  long status = 0;
  curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &status);
  // The body of an error answer must stay out of the .part, or a later resume would continue after
  // it. Returning the full count lets the request end normally, so that Download can judge the
  // status.
  if (status < 200 || status >= 300) {
    // The limit is loose: with 1023 bytes held, one more block may add 1024, so at most 2047 are
    // kept.
    if (transfer->error_body.size() < 1024) transfer->error_body.append(data, std::min<size_t>(bytes, 1024));
    return bytes;
  }
  if (status == 200 && transfer->offset > 0 && !transfer->restarted) {
    // The server ignored the Range request: the body is the whole file.
    transfer->restarted = true;
    // The file is open with O_APPEND, so after the cut the next write lands at byte 0 without a
    // seek. The restarted flag keeps later blocks of the same body from cutting the file again.
    if (ftruncate(transfer->fd, 0) != 0) {
      transfer->write_errno = errno;
      return 0;
    }
  }
  if (!metcore::WriteAll(transfer->fd, std::string_view(data, bytes))) {
    transfer->write_errno = errno;
    return 0;
  }
  transfer->received += static_cast<curl_off_t>(bytes);
  return bytes;
}

// Called by libcurl a few times a second: ends a stalled transfer, draws
// the progress bar.
int Progressed(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Downloader::Transfer*>(user);
  const auto clock = std::chrono::steady_clock::now();
  // Any change in the count is a sign of life. The clock starts in Attempt before the request, so
  // time spent connecting or waiting for the first byte counts as silence as well.
  if (now != transfer->last_now) {
    transfer->last_now = now;
    transfer->last_byte = clock;
  } else if (clock - transfer->last_byte > std::chrono::seconds(transfer->stall_seconds)) {
    transfer->stalled = true;
    // A non-zero return makes libcurl abort; the stalled flag tells Attempt why.
    return 1;
  }
  // The stall test stands above this return so that it works without a bar too. Drawing is held to
  // about ten times a second.
  if (!transfer->bar || clock - transfer->drawn < std::chrono::milliseconds(100)) return 0;
  transfer->drawn = clock;
  const double seconds = std::chrono::duration<double>(clock - transfer->start).count();
  // libcurl counts this request's bytes alone, so the offset is added: with 3 MB kept and 7 MB to
  // come, a resumed transfer shows "of 10.0 MB". The rate uses the new bytes only. Padding and
  // cutting to 79 characters lets a short line cover a longer one before it.
  const std::string line =
      fmt::format("\r{} of {}  {}/s  file {}  {}", Size(static_cast<double>(transfer->offset + now)),
                  total > 0 ? Size(static_cast<double>(transfer->offset + total)) : std::string("?"),
                  Size(seconds > 0 ? static_cast<double>(now) / seconds : 0), transfer->files, transfer->name);
  *transfer->bar << fmt::format("{:<79.79}", line) << std::flush;
  return 0;
}

}  // namespace

Downloader::Downloader(FetchSettings settings, std::ostream& progress)
    : settings_(std::move(settings)), progress_(progress) {}

// The handle is made by the first download, so it is still null when every file was found locally.
Downloader::~Downloader() {
  if (curl_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

// The number is only for display: Download shows the larger of it and the files done, so a low
// guess does not give "4 of 3".
void Downloader::ExpectFiles(int files) { files_expected_ = files; }

Fetched Downloader::Get(const ArchiveFile& file, metcore::Diagnostics& diagnostics, const std::string& not_found_note,
                        bool report_not_found) {
  Fetched fetched;
  // This must come before the path is joined to the store or mirror folder, since a ".." part
  // could lead out of either.
  if (!IsSafeRelativePath(file.path)) {
    diagnostics.Error({file.path, 0, 0}, "not a path inside the archive; give ids of letters and digits only",
                      metcore::ExitCode::kRunTime);
    return fetched;
  }
  // A repeated request for an absent file is answered from memory, before files_done_ grows, so it
  // is not counted twice.
  if (absent_.count(file.path) > 0) {
    fetched.not_found = true;
    if (report_not_found) {
      diagnostics.Error({file.path, 0, 0},
                        "no such file at the archive (HTTP 404)" + (not_found_note.empty() ? "" : "; " + not_found_note),
                        metcore::ExitCode::kRunTime);
    }
    return fetched;
  }
  ++files_done_;
  const fs::path stored = fs::path(settings_.store) / file.path;
  // Fills the result for a file found locally and, unless quiet, says where it came from.
  auto found = [&](const fs::path& path, Origin origin, std::string_view where) {
    fetched.ok = true;
    fetched.local_path = path.string();
    fetched.origin = origin;
    if (settings_.progress != Progress::kQuiet) progress_ << "metprep: " << where << ": " << fetched.local_path << '\n';
    return fetched;
  };
  // The test for an empty store is needed: joining an empty folder leaves the bare relative path,
  // which would be looked up in the working directory.
  if (!settings_.store.empty() && RegularFile(stored)) return found(stored, Origin::kStore, "already here");
  // A mirror given as a URL is skipped here and tried in Download, so offline runs do not use it.
  const bool mirror_folder = !settings_.mirror.empty() && !IsHttpUrl(settings_.mirror);
  const fs::path mirrored = fs::path(settings_.mirror) / file.path;
  // A file in a mirror folder is read in place; it is not copied into the store.
  if (mirror_folder && RegularFile(mirrored)) return found(mirrored, Origin::kMirror, "from the mirror");
  // Offline is tested after both local look-ups, so files already in the store or the mirror
  // folder are still served.
  if (settings_.offline) {
    // A file the archive was found to lack when the store or the mirror was
    // filled is as absent offline as it was online.
    if (RegularFile(stored.string() + std::string(kAbsentSuffix)) ||
        (mirror_folder && RegularFile(mirrored.string() + std::string(kAbsentSuffix)))) {
      fetched.not_found = true;
      if (report_not_found) {
        diagnostics.Error({file.path, 0, 0},
                          "the archive had no such file when it was fetched" +
                              (not_found_note.empty() ? "" : "; " + not_found_note),
                          metcore::ExitCode::kRunTime);
      }
      return fetched;
    }
    std::string places = "not in " + (settings_.store.empty() ? std::string("a cache") : stored.string());
    places += mirror_folder ? " nor in the mirror " + mirrored.string() : std::string(", and no mirror folder given");
    diagnostics.Error({file.path, 0, 0},
                      places + "; --offline forbids downloading it: fetch it first (metprep fetch ... --into-mirror "
                               "DIR on a machine with internet)",
                      metcore::ExitCode::kRunTime);
    return fetched;
  }
  // A missing cache folder matters only from here on: a file found in a mirror folder needs none.
  if (settings_.store.empty()) {
    diagnostics.Error({file.path, 0, 0}, "no cache folder: neither XDG_CACHE_HOME nor HOME is set; give --cache DIR",
                      metcore::ExitCode::kRunTime);
    return fetched;
  }
  fetched = Download(file, stored.string(), diagnostics, not_found_note, report_not_found);
  // Only a definite "no such file" is remembered. After any other failure a later Get tries the
  // network again.
  if (fetched.not_found) absent_.insert(file.path);
  return fetched;
}

// Runs one request and appends its body to the .part. True means that libcurl completed the
// exchange, whatever the HTTP status, so the caller must still look at that; on false the reason
// is in error_body.
bool Downloader::Attempt(const std::string& url, Transfer& transfer) {
  CURL* curl = static_cast<CURL*>(curl_);
  // A reset clears every option but keeps open connections, so a further attempt or file can reuse
  // one. All options must therefore be set again below.
  curl_easy_reset(curl);
  transfer.curl = curl;
  transfer.error_body.clear();
  transfer.restarted = false;
  transfer.write_errno = -1;
  struct stat info {};
  // The size on disk decides where to resume, whether the bytes came from the last attempt or from
  // an earlier run: a .part of 4000000 bytes asks for the rest from byte 4000000. An empty one
  // asks for the whole file.
  transfer.offset = fstat(transfer.fd, &info) == 0 ? static_cast<curl_off_t>(info.st_size) : 0;
  transfer.received = transfer.offset;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect may not leave HTTPS for plain HTTP.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, url.starts_with("https://") ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for its timeouts, which could disturb other threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, settings_.user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_MAXCONNECTS, 4L);
  // libcurl wants whole milliseconds: 2.5 seconds becomes 2500.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connect_timeout * 1000));
  curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, transfer.offset);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  // The stall timeout is kept here rather than by libcurl's low-speed
  // check, whose average over several seconds hides a stop after a burst.
  transfer.last_byte = std::chrono::steady_clock::now();
  transfer.last_now = 0;
  transfer.stalled = false;
  // libcurl calls Progressed only with NOPROGRESS off, so this is needed for the stall timeout
  // even when no bar is drawn.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progressed);
  char error[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  const CURLcode result = curl_easy_perform(curl);
  // Blanks out the bar's 79 columns so that the next message starts on a clean line.
  if (settings_.progress == Progress::kBar) progress_ << '\r' << std::string(79, ' ') << '\r' << std::flush;
  // A stall is tested first, because libcurl itself would report no more than an abort by a
  // callback.
  if (transfer.stalled) {
    transfer.error_body = fmt::format("no byte arrived for {} s (--timeout)", settings_.stall_timeout);
  } else if (result != CURLE_OK) {
    // The error buffer has the more exact text but may stay empty; then the general text for the
    // code is used.
    transfer.error_body = error[0] != '\0' ? error : curl_easy_strerror(result);
  }
  return result == CURLE_OK;
}

// Fetches one file into target, trying each URL in turn with retries. The .part is kept when
// attempts run out, and removed when the answer shows that its contents are of no use.
Fetched Downloader::Download(const ArchiveFile& file, const std::string& target, metcore::Diagnostics& diagnostics,
                             const std::string& not_found_note, bool report_not_found) {
  Fetched fetched;
  // libcurl's global set-up belongs to the whole process, so it runs once however many Downloaders
  // there are.
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (curl_ == nullptr) curl_ = curl_easy_init();
  if (curl_ == nullptr) {
    diagnostics.Error({file.path, 0, 0}, "libcurl cannot start a transfer", metcore::ExitCode::kRunTime);
    return fetched;
  }
  const std::string part = target + ".part";
  std::error_code made;
  // A failure here is not reported by itself: the open below then fails and names the path.
  fs::create_directories(fs::path(target).parent_path(), made);
  // There is no O_TRUNC, because bytes left by an earlier run are what a resume builds on.
  const int fd = ::open(part.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    diagnostics.Error({part, 0, 0}, std::string("cannot be written: ") + std::strerror(errno) + "; give --cache DIR",
                      metcore::ExitCode::kRunTime);
    return fetched;
  }
  // Another run fetching the same file holds the lock until it is done.
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  // Closes the descriptor on every return below, and with it gives up the lock.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Another run may have finished the file while this one waited for the lock, so the look-up in
  // Get is repeated here. The origin stays kStore, as nothing was downloaded by this run.
  if (RegularFile(target)) {
    ::unlink(part.c_str());
    fetched.ok = true;
    fetched.local_path = target;
    return fetched;
  }

  // The mirror URL first, then the archive; a 404 at the mirror sends the
  // request on to the archive.
  std::vector<std::string> urls;
  if (IsHttpUrl(settings_.mirror)) urls.push_back(JoinUrl(settings_.mirror, file.path));
  urls.push_back(JoinUrl(settings_.base_url, file.path));
  Transfer transfer;
  transfer.fd = fd;
  transfer.stall_seconds = settings_.stall_timeout;
  transfer.bar = settings_.progress == Progress::kBar ? &progress_ : nullptr;
  transfer.name = fs::path(file.path).filename().string();
  transfer.files = fmt::format("{} of {}", files_done_, std::max(files_expected_, files_done_));
  std::string url, reason;
  // Only a 404 or 410 moves on to the next URL. A mirror that keeps failing in another way ends
  // the request without asking the archive.
  for (std::size_t u = 0; u < urls.size(); ++u) {
    url = urls[u];
    bool not_found = false;
    // With 3 retries there are up to 4 attempts, and each one resumes from what the .part then
    // holds.
    for (int attempt = 0; attempt <= settings_.retries; ++attempt) {
      if (attempt > 0) {
        // The wait doubles: with retry_wait 2 the pauses are 2, 4 and 8 seconds.
        std::this_thread::sleep_for(std::chrono::duration<double>(settings_.retry_wait * std::pow(2.0, attempt - 1)));
      }
      transfer.start = std::chrono::steady_clock::now();
      const bool finished = Attempt(url, transfer);
      long status = 0;
      curl_easy_getinfo(static_cast<CURL*>(curl_), CURLINFO_RESPONSE_CODE, &status);
      // A local write failure also makes Attempt return false, so it is tested first: trying again
      // would not help a full disk.
      if (transfer.write_errno >= 0) {
        diagnostics.Error({part, 0, 0}, std::string("cannot be written: ") + std::strerror(transfer.write_errno),
                          metcore::ExitCode::kRunTime);
        return fetched;
      }
      if (!finished) {
        // Timeouts, resets, refused connections and cut bodies are worth another try.
        reason = transfer.error_body;
        continue;
      }
      if (status == 404 || status == 410) {
        not_found = true;
        break;
      }
      // Typical when the .part is already as long as the server's file or longer, so that no bytes
      // remain to ask for. Emptying it makes the next attempt fetch from the start.
      if (status == 416) {
        // The .part is not a start of the file the server has now.
        reason = "the server refused to resume the download (HTTP 416)";
        // Without the cut the same refusal would come back, so the loop ends and the failure is
        // reported below.
        if (ftruncate(fd, 0) != 0) break;
        continue;
      }
      if (status >= 500) {
        reason = fmt::format("the server answered HTTP {}", status);
        continue;
      }
      // Other answers, such as 403, are final: the same request would meet the same refusal, so no
      // retry is spent on them.
      if (status < 200 || status >= 300) {
        ::unlink(part.c_str());
        diagnostics.Error({url, 0, 0},
                          fmt::format("the server answered HTTP {} ({}); check the URL and --base-url", status,
                                      FirstLine(transfer.error_body)),
                          metcore::ExitCode::kRunTime);
        return fetched;
      }
      char head[512];
      // Reads from byte 0 whatever this request brought, so the true start of the file is seen
      // after a resume as well.
      const ssize_t got = ::pread(fd, head, sizeof head, 0);
      const std::string_view start(head, got > 0 ? static_cast<std::size_t>(got) : 0);
      const char* type = nullptr;
      curl_easy_getinfo(static_cast<CURL*>(curl_), CURLINFO_CONTENT_TYPE, &type);
      // A server or proxy may send an error page with status 200, which WriteBody stores like any
      // body. The content type catches pages that do not begin with a known tag; it is null when
      // the server named none.
      if (LooksLikeHtml(start) || (type != nullptr && std::string_view(type).starts_with("text/html"))) {
        ::unlink(part.c_str());
        diagnostics.Error({url, 0, 0},
                          "the server sent an HTML page, not the file: \"" + FirstLine(start) +
                              "\"; the archive may be down or the URL wrong (see --base-url)",
                          metcore::ExitCode::kRunTime);
        return fetched;
      }
      reason = CheckContent(part, file.check);
      if (!reason.empty()) {
        reason = "the file arrived whole but " + reason;
        // Damaged content cannot be mended by resuming after it, so the next attempt starts from
        // an empty file.
        if (ftruncate(fd, 0) != 0) break;
        continue;
      }
      // Both names are in one folder, so the rename is a single step: other runs see either no
      // target or the whole checked file. The lock is still held here.
      if (::rename(part.c_str(), target.c_str()) != 0) {
        diagnostics.Error({target, 0, 0}, std::string("cannot be made: ") + std::strerror(errno),
                          metcore::ExitCode::kRunTime);
        return fetched;
      }
      if (settings_.progress != Progress::kQuiet) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - transfer.start).count();
        const double bytes = static_cast<double>(transfer.received);
        progress_ << "metprep: fetched " << url << " (" << Size(bytes) << ", "
                  << Size(seconds > 0 ? static_cast<double>(transfer.received - transfer.offset) / seconds : 0)
                  << "/s)\n";
      }
      fetched.ok = true;
      fetched.local_path = target;
      fetched.origin = Origin::kDownloaded;
      return fetched;
    }
    // Reached when the attempts are used up or the .part could not be emptied. Leaving not_found
    // false tells the caller that the file may well exist.
    if (!not_found) {
      diagnostics.Error({url, 0, 0},
                        fmt::format("gave up after {} attempts: {}; the part fetched is kept in {} and the next run "
                                    "resumes it (a longer --timeout may help)",
                                    settings_.retries + 1, reason, part),
                        metcore::ExitCode::kRunTime);
      return fetched;
    }
    // The mirror lacks the file, but the archive is still to be asked; absence is recorded only
    // once the last URL has answered.
    if (u + 1 < urls.size()) continue;
    ::unlink(part.c_str());
    fetched.not_found = true;
    // Said in the store for an offline run to find; an online run asks again.
    const std::string absent = target + std::string(kAbsentSuffix);
    // The marker is a help for offline runs, so failing to make it is no error and does not change
    // the result.
    const int marker = ::open(absent.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (marker >= 0) {
      metcore::WriteAll(marker, url + " answered 404\n");
      ::close(marker);
    }
    // With report_not_found false the caller still learns of the absence through not_found, just
    // without an error in the diagnostics.
    if (report_not_found) {
      diagnostics.Error({url, 0, 0},
                        "no such file at the archive (HTTP 404)" + (not_found_note.empty() ? "" : "; " + not_found_note),
                        metcore::ExitCode::kRunTime);
    }
    return fetched;
  }
  return fetched;
}

}  // namespace fetch
