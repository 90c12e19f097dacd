// Sounding files as they are downloaded: zip (IGRA2's "data-por" files),
// gzip or plain; IGRA2 or a Wyoming TEXT:LIST page. A file is read as a
// stream, a piece at a time, so that a station's period of record (tens of
// years, hundreds of MB unpacked) takes the memory of the soundings kept,
// not of the file.
#include <fcntl.h>
#include <isa-l/igzip_lib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "metcore/ledger.h"
#include "mixing/sounding_parsers.h"
#include "mixing/text_lines.h"

namespace mixing {

namespace {

// What the readers take in at a time: the lines of a piece are handed on
// before the next is read. A line longer than this is cut into pieces.
constexpr std::size_t kPiece = std::size_t{1} << 20;

// The bytes of one input (a file, a zip member, bytes in memory), in pieces.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `into`: how many, 0 at the end, or -1 with
  // `error` set.
  virtual long Read(char* into, std::size_t size, std::string& error) = 0;
};

class DescriptorSource : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  long Read(char* into, std::size_t size, std::string& error) override {
    for (;;) {
      const ssize_t got = ::read(fd_, into, size);
      if (got >= 0) return static_cast<long>(got);
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return -1;
    }
  }

 private:
  int fd_;
};

// A gzip stream through zlib, from a descriptor already open.
class GzipSource : public ByteSource {
 public:
  explicit GzipSource(gzFile file) : file_(file) {}
  ~GzipSource() override { gzclose(file_); }
  GzipSource(const GzipSource&) = delete;
  GzipSource& operator=(const GzipSource&) = delete;
  long Read(char* into, std::size_t size, std::string& error) override {
    const int got = gzread(file_, into, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
    int code = 0;
    const char* message = gzerror(file_, &code);
    if (got < 0) {
      error = code == Z_ERRNO ? std::strerror(errno) : fmt::format("damaged compressed data: {}", message);
      return -1;
    }
    // A gzip stream cut short reads as its end with this code.
    if (got == 0 && code == Z_BUF_ERROR) {
      error = "compressed data cut short";
      return -1;
    }
    if (got == 0 && code != Z_OK) {
      error = fmt::format("damaged compressed data: {}", message);
      return -1;
    }
    return got;
  }

 private:
  gzFile file_;
};

// A gzip file unpacked by ISA-L's inflate (about four times zlib's speed),
// each member's header read and its CRC checked; members one after another
// are one text, and bytes after the last member that do not start another
// are ignored, as zlib does. Owns the descriptor.
class FastGzipSource : public ByteSource {
 public:
  explicit FastGzipSource(int fd) : fd_(fd), state_(std::make_unique<inflate_state>()) {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_GZIP;
  }
  ~FastGzipSource() override { ::close(fd_); }
  FastGzipSource(const FastGzipSource&) = delete;
  FastGzipSource& operator=(const FastGzipSource&) = delete;
  long Read(char* into, std::size_t size, std::string& error) override {
    state_->next_out = reinterpret_cast<std::uint8_t*>(into);
    state_->avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(size, 1u << 30));
    while (!finished_ && state_->avail_out > 0) {
      if (state_->block_state == ISAL_BLOCK_FINISH) {
        // The member is whole: another follows only if its magic does.
        if (state_->avail_in < 2 && !Refill(error)) return -1;
        if (state_->avail_in < 2 || state_->next_in[0] != 0x1F || state_->next_in[1] != 0x8B) {
          finished_ = true;
          break;
        }
        std::uint8_t* next_in = state_->next_in;
        const std::uint32_t avail_in = state_->avail_in;
        std::uint8_t* next_out = state_->next_out;
        const std::uint32_t avail_out = state_->avail_out;
        isal_inflate_reset(state_.get());
        state_->crc_flag = ISAL_GZIP;
        state_->next_in = next_in;
        state_->avail_in = avail_in;
        state_->next_out = next_out;
        state_->avail_out = avail_out;
        continue;
      }
      if (state_->avail_in == 0) {
        if (!Refill(error)) return -1;
        if (state_->avail_in == 0) {
          error = "compressed data cut short";
          return -1;
        }
      }
      if (isal_inflate(state_.get()) != ISAL_DECOMP_OK) {
        error = "damaged compressed data: it cannot be unpacked, or does not match its CRC";
        return -1;
      }
    }
    return static_cast<long>(reinterpret_cast<char*>(state_->next_out) - into);
  }

 private:
  // The unread input moved to the front and the rest of the buffer read.
  bool Refill(std::string& error) {
    std::size_t have = state_->avail_in;
    if (have > 0) std::memmove(input_.data(), state_->next_in, have);
    state_->next_in = input_.data();
    for (;;) {
      const ssize_t got = ::read(fd_, input_.data() + have, input_.size() - have);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error = std::strerror(errno);
        return false;
      }
      have += static_cast<std::size_t>(got);
      break;
    }
    state_->avail_in = static_cast<std::uint32_t>(have);
    return true;
  }

  int fd_;
  std::unique_ptr<inflate_state> state_;
  std::array<std::uint8_t, 1 << 18> input_{};
  bool finished_ = false;
};

class ZipMemberSource : public ByteSource {
 public:
  ZipMemberSource(zip_file_t* file, std::string name) : file_(file), name_(std::move(name)) {}
  ~ZipMemberSource() override { zip_fclose(file_); }
  ZipMemberSource(const ZipMemberSource&) = delete;
  ZipMemberSource& operator=(const ZipMemberSource&) = delete;
  long Read(char* into, std::size_t size, std::string& error) override {
    const zip_int64_t got = zip_fread(file_, into, size);
    if (got < 0) {
      error = fmt::format("member {} cannot be read: {}", name_, zip_file_strerror(file_));
      return -1;
    }
    return static_cast<long>(got);
  }

 private:
  zip_file_t* file_;
  std::string name_;
};

// A deflated member, unpacked by ISA-L's inflate (about four times zlib's
// speed: a period-of-record member is hundreds of MB) from the member's
// compressed bytes as libzip gives them, its CRC checked at the end as
// libzip would.
class DeflatedMemberSource : public ByteSource {
 public:
  DeflatedMemberSource(zip_file_t* file, std::string name, std::uint32_t crc, std::uint64_t size)
      : file_(file), name_(std::move(name)), crc_(crc), size_(size), state_(std::make_unique<inflate_state>()) {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_GZIP_NO_HDR;
  }
  ~DeflatedMemberSource() override { zip_fclose(file_); }
  DeflatedMemberSource(const DeflatedMemberSource&) = delete;
  DeflatedMemberSource& operator=(const DeflatedMemberSource&) = delete;
  long Read(char* into, std::size_t size, std::string& error) override {
    if (finished_) return 0;
    state_->next_out = reinterpret_cast<std::uint8_t*>(into);
    state_->avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(size, 1u << 30));
    while (state_->avail_out > 0 && state_->block_state != ISAL_BLOCK_FINISH) {
      if (state_->avail_in == 0) {
        const zip_int64_t got = zip_fread(file_, input_.data(), input_.size());
        if (got < 0) {
          error = fmt::format("member {} cannot be read: {}", name_, zip_file_strerror(file_));
          return -1;
        }
        if (got == 0) {
          error = fmt::format("member {} is cut short", name_);
          return -1;
        }
        state_->next_in = input_.data();
        state_->avail_in = static_cast<std::uint32_t>(got);
      }
      if (isal_inflate(state_.get()) != ISAL_DECOMP_OK) {
        error = fmt::format("member {} is damaged: its compressed data cannot be unpacked", name_);
        return -1;
      }
    }
    const auto got = static_cast<long>(reinterpret_cast<char*>(state_->next_out) - into);
    if (state_->block_state == ISAL_BLOCK_FINISH) {
      finished_ = true;
      if (state_->crc != crc_ || state_->total_out != static_cast<std::uint32_t>(size_)) {
        error = fmt::format("member {} is damaged: what it unpacks to does not match its CRC and size", name_);
        return -1;
      }
    }
    return got;
  }

 private:
  zip_file_t* file_;
  std::string name_;
  std::uint32_t crc_;
  std::uint64_t size_;
  std::unique_ptr<inflate_state> state_;
  std::array<std::uint8_t, 1 << 18> input_{};
  bool finished_ = false;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  long Read(char* into, std::size_t size, std::string&) override {
    const std::size_t n = std::min(size, bytes_.size());
    if (n > 0) std::memcpy(into, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<long>(n);
  }

 private:
  std::string_view bytes_;
};

std::string CannotRead(std::string_view why) { return fmt::format("cannot read the sounding file: {}", why); }

// How much one input may still unpack to, across its members.
struct Budget {
  std::uint64_t max_bytes = 0;
  std::uint64_t used = 0;
  bool regular = true;  // a file on disk or in memory, not a pipe or device
};

// A source's bytes into the buffer from `filled` on until it is full or the
// source ends. False with `error` set when reading fails or the input
// passes its budget.
bool Fill(ByteSource& source, std::string& buffer, std::size_t& filled, bool& ended, Budget& budget, bool compressed,
          std::string& error, metcore::ExitCode& code) {
  while (!ended && filled < buffer.size()) {
    const long got = source.Read(buffer.data() + filled, buffer.size() - filled, error);
    if (got < 0) {
      code = metcore::ExitCode::kRunTime;
      return false;
    }
    if (got == 0) ended = true;
    filled += static_cast<std::size_t>(got);
    budget.used += static_cast<std::uint64_t>(got);
    if (budget.used > budget.max_bytes) {
      error = metcore::InputTooLarge(budget.max_bytes, compressed, budget.regular);
      code = metcore::ExitCode::kDataError;
      return false;
    }
  }
  return true;
}

// The lines of a sounding left out, from the end of its last line read at
// `from` to the next line that starts with '#' (or the window's end): found
// with two scans of the bytes, not line by line. Sets `next` to where that
// line starts and `passed` to the lines in between. False where lines end
// in CR alone or in a mixture of ends: those are walked line by line.
bool PassOver(std::string_view window, std::size_t from, std::size_t& next, std::size_t& passed) {
  std::size_t hash = from;
  next = window.size();
  while ((hash = window.find('#', hash)) != std::string_view::npos) {
    if (hash > from && window[hash - 1] == '\n') {
      next = hash;
      break;
    }
    ++hash;
  }
  const std::string_view span = window.substr(from, next - from);
  // Counted in blocks of 255 bytes, whose counts fit a byte: the compiler
  // makes the inner loop compare 16 bytes at a time.
  std::size_t lf = 0, cr = 0;
  for (std::size_t i = 0; i < span.size();) {
    const std::size_t end = std::min(span.size(), i + 255);
    unsigned char block_lf = 0, block_cr = 0;
    for (; i < end; ++i) {
      block_lf = static_cast<unsigned char>(block_lf + (span[i] == '\n'));
      block_cr = static_cast<unsigned char>(block_cr + (span[i] == '\r'));
    }
    lf += block_lf;
    cr += block_cr;
  }
  if (lf == 0 || (cr != 0 && cr != lf)) return false;
  // The first LF ends the line read; a last line without an end still counts.
  passed = lf - 1 + (span.back() != '\n' ? 1 : 0);
  return true;
}

struct StreamResult {
  std::vector<Sounding> soundings;
  bool any_sounding = false;
  bool failed = false;  // the message is in the diagnostics
};

// Reads one text (a file, or a member of an archive) line by line into the
// parser its first bytes call for. `name` is what messages call it.
StreamResult ReadText(ByteSource& source, const std::string& name, const std::string& file, Budget& budget,
                      bool compressed, bool report_empty, metcore::Diagnostics& diagnostics, const KeepDate& keep) {
  StreamResult result;
  std::string buffer(kPiece, '\0');
  std::size_t filled = 0;
  bool ended = false;
  std::string error;
  metcore::ExitCode code = metcore::ExitCode::kDone;
  auto fail = [&] {
    diagnostics.Error(metcore::Location{file, 0, 0},
                      code == metcore::ExitCode::kDataError ? error : CannotRead(error), code);
    result.failed = true;
    return std::move(result);
  };
  if (!Fill(source, buffer, filled, ended, budget, compressed, error, code)) return fail();
  std::unique_ptr<LineParser> parser =
      LooksLikeWyoming(std::string_view(buffer.data(), filled)) ? MakeWyomingParser(name, diagnostics, keep)
                                                                 : MakeIgra2Parser(name, diagnostics, keep);
  std::size_t lines_before = 0;
  for (;;) {
    // The piece ends after its last line end (a CR only when there is no LF
    // in it at all, and never the piece's last byte, which could be the CR
    // of a CR LF); at the source's end, with its last byte.
    std::size_t cut = filled;
    if (!ended) {
      const void* lf = ::memrchr(buffer.data(), '\n', filled);
      const void* cr = filled > 1 ? ::memrchr(buffer.data(), '\r', filled - 1) : nullptr;
      if (lf != nullptr) cut = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer.data()) + 1;
      else if (cr != nullptr) cut = static_cast<std::size_t>(static_cast<const char*>(cr) - buffer.data()) + 1;
    }
    const std::string_view window(buffer.data(), cut);
    std::size_t at = 0;
    while (at < cut) {
      LineCursor lines(window.substr(at), LineEnds::kAny);
      std::string_view line;
      std::size_t number = 0;
      std::size_t next = cut;
      while (lines.Next(line, number)) {
        parser->Line(line, lines_before + number);
        if (!parser->PassingOver()) continue;
        std::size_t passed = 0;
        if (PassOver(window, static_cast<std::size_t>(line.data() + line.size() - window.data()), next, passed)) {
          number += passed;
          break;
        }
        next = cut;
      }
      lines_before += number;
      at = next;
    }
    std::memmove(buffer.data(), buffer.data() + cut, filled - cut);
    filled -= cut;
    if (ended && filled == 0) break;
    if (!Fill(source, buffer, filled, ended, budget, compressed, error, code)) {
      parser->Finish(false);
      return fail();
    }
  }
  result.any_sounding = parser->AnySounding();
  result.soundings = parser->Finish(report_empty);
  return result;
}

void Append(std::vector<Sounding>& to, std::vector<Sounding>&& from) {
  if (to.empty()) {
    to = std::move(from);
    return;
  }
  for (Sounding& sounding : from) to.push_back(std::move(sounding));
}

// Every member of an archive (its folders apart), each its own text, named
// "ARCHIVE(MEMBER)" in messages. Members without any sounding are counted
// in one message, not one each.
std::vector<Sounding> ReadArchive(zip_source_t* archive, zip_error_t& zip_error, const std::string& path,
                                  Budget& budget, metcore::Diagnostics& diagnostics, const KeepDate& keep) {
  zip_t* zip = archive != nullptr ? zip_open_from_source(archive, ZIP_RDONLY, &zip_error) : nullptr;
  if (zip == nullptr) {
    diagnostics.Error(metcore::Location{path, 0, 0},
                      fmt::format("cannot unpack the sounding archive: not a readable zip archive: {}",
                                  zip_error_strerror(&zip_error)),
                      metcore::ExitCode::kRunTime);
    if (archive != nullptr) zip_source_free(archive);
    zip_error_fini(&zip_error);
    return {};
  }
  zip_error_fini(&zip_error);
  std::unique_ptr<zip_t, void (*)(zip_t*)> owner(zip, zip_discard);
  std::vector<Sounding> soundings;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  std::size_t members = 0, empty = 0;
  std::string first_empty;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* got_name = zip_get_name(zip, index, 0);
    const std::string name = got_name != nullptr ? got_name : "";
    if (!name.empty() && name.back() == '/') continue;  // a folder
    ++members;
    // A deflated member (as IGRA2's are) unpacked by ISA-L; any other
    // (stored, another method, encrypted) by libzip.
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool deflated = zip_stat_index(zip, index, 0, &stat) == 0 &&
                          (stat.valid & (ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_SIZE |
                                         ZIP_STAT_ENCRYPTION_METHOD)) ==
                              (ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_SIZE | ZIP_STAT_ENCRYPTION_METHOD) &&
                          stat.comp_method == ZIP_CM_DEFLATE && stat.encryption_method == ZIP_EM_NONE;
    zip_file_t* entry = zip_fopen_index(zip, index, deflated ? ZIP_FL_COMPRESSED : 0);
    if (entry == nullptr) {
      diagnostics.Error(metcore::Location{path, 0, 0},
                        fmt::format("cannot unpack the sounding archive: member {} cannot be opened: {}", name,
                                    zip_strerror(zip)),
                        metcore::ExitCode::kRunTime);
      return {};
    }
    std::unique_ptr<ByteSource> source;
    if (deflated) source = std::make_unique<DeflatedMemberSource>(entry, name, stat.crc, stat.size);
    else source = std::make_unique<ZipMemberSource>(entry, name);
    // A member without any sounding is counted, its own messages (a stray
    // line or two of another file) left unsaid: thousands of such members
    // are one line, not thousands.
    metcore::Diagnostics said;
    StreamResult read = ReadText(*source, fmt::format("{}({})", path, name), path, budget, true, false, said, keep);
    if (read.failed || read.any_sounding) {
      for (const metcore::Message& message : said.messages()) diagnostics.Add(message);
    }
    if (read.failed) return {};
    if (!read.any_sounding) {
      if (empty++ == 0) first_empty = name;
      continue;
    }
    Append(soundings, std::move(read.soundings));
  }
  if (empty == members) {
    diagnostics.Error(metcore::Location{path, 0, 0},
                      members == 0 ? std::string("the sounding archive holds no file")
                                   : fmt::format("none of the archive's {} members holds a sounding (the first is "
                                                 "\"{}\"); give IGRA2 \"-data.txt\" files or Wyoming pages",
                                                 members, first_empty));
  } else if (empty > 0) {
    diagnostics.Warning(metcore::Location{path, 0, 0},
                        fmt::format("{} of the archive's {} members hold no sounding (the first is \"{}\"); they are "
                                    "left out",
                                    empty, members, first_empty));
  }
  return soundings;
}

bool IsZip(std::string_view bytes) {
  return bytes.size() >= 4 && bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

}  // namespace

std::vector<Sounding> ParseWhole(LineParser& parser, std::string_view text) {
  LineCursor lines(text, LineEnds::kAny);
  std::string_view line;
  std::size_t number = 0;
  while (lines.Next(line, number)) parser.Line(line, number);
  return parser.Finish(true);
}

std::vector<Sounding> ReadSoundingFile(const std::string& path, metcore::Diagnostics& diagnostics,
                                       const KeepDate& keep, std::uint64_t max_bytes) {
  auto cannot = [&](const std::string& why) {
    diagnostics.Error(metcore::Location{path, 0, 0}, CannotRead(why),
                      metcore::ExitCode::kRunTime);
    return std::vector<Sounding>{};
  };
  Budget budget{max_bytes, 0, true};
  if (path == "-") {
    // An archive cannot be read as a stream: standard input is read whole,
    // within the cap, and then as bytes in memory.
    budget.regular = false;
    DescriptorSource source(STDIN_FILENO);
    std::string bytes(kPiece, '\0');
    std::size_t filled = 0;
    bool ended = false;
    std::string error;
    metcore::ExitCode code = metcore::ExitCode::kDone;
    while (!ended) {
      if (filled == bytes.size()) bytes.resize(2 * bytes.size());
      if (!Fill(source, bytes, filled, ended, budget, false, error, code)) {
        diagnostics.Error(metcore::Location{path, 0, 0},
                          code == metcore::ExitCode::kDataError ? error : CannotRead(error),
                          code);
        return {};
      }
    }
    bytes.resize(filled);
    return ReadSoundingBytes(bytes, path, diagnostics, keep, max_bytes);
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return cannot(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return cannot("is a folder, not a file");
  budget.regular = S_ISREG(info.st_mode);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return cannot(std::strerror(errno));
  unsigned char magic[4] = {0, 0, 0, 0};
  const ssize_t peeked = budget.regular ? ::pread(fd, magic, sizeof magic, 0) : 0;
  const std::string_view head(reinterpret_cast<const char*>(magic), peeked > 0 ? static_cast<std::size_t>(peeked) : 0);
  if (IsZip(head)) {
    // libzip reads the archive from its central directory, at its end.
    ::close(fd);
    zip_error_t zip_error;
    zip_error_init(&zip_error);
    return ReadArchive(zip_source_file_create(path.c_str(), 0, -1, &zip_error), zip_error, path, budget, diagnostics,
                       keep);
  }
  const bool compressed = head.size() >= 2 && magic[0] == 0x1F && magic[1] == 0x8B;
  if (compressed) {
    FastGzipSource source(fd);
    return std::move(ReadText(source, path, path, budget, true, true, diagnostics, keep).soundings);
  }
  // zlib reads plain text as it is; a pipe cannot be peeked at, so zlib
  // looks at whatever it holds.
  gzFile file = gzdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    return cannot(errno != 0 ? std::strerror(errno) : "cannot be opened");
  }
  gzbuffer(file, 1 << 17);
  GzipSource source(file);
  StreamResult read = ReadText(source, path, path, budget, false, true, diagnostics, keep);
  return std::move(read.soundings);
}

std::vector<Sounding> ReadSoundingBytes(std::string_view bytes, const std::string& name,
                                        metcore::Diagnostics& diagnostics, const KeepDate& keep,
                                        std::uint64_t max_bytes) {
  Budget budget{max_bytes, 0, true};
  if (!IsZip(bytes)) {
    MemorySource source(bytes);
    return std::move(ReadText(source, name, name, budget, false, true, diagnostics, keep).soundings);
  }
  zip_error_t zip_error;
  zip_error_init(&zip_error);
  return ReadArchive(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zip_error), zip_error, name, budget,
                     diagnostics, keep);
}

std::optional<int> StationNumber(std::string_view id) {
  auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  std::string_view number;
  if (id.size() == 11 && (id[2] == 'M' || id[2] == 'W') && digits(id.substr(3, 3)) && digits(id.substr(6))) {
    number = id.substr(6);
  } else if (id.size() <= 5 && digits(id)) {
    number = id;
  } else {
    return std::nullopt;
  }
  int value = 0;
  for (char c : number) value = value * 10 + (c - '0');
  return value;
}

std::string FormatLaunch(std::chrono::sys_seconds launch) {
  std::string text;
  metcore::AppendUtcMinute(text, std::chrono::floor<std::chrono::minutes>(launch));
  return text;
}

}  // namespace mixing
