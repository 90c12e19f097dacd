// Whole-file reads: plain files straight into the string; regular gzip
// files in one call of libdeflate (about a third of zlib's instructions),
// pipes, devices and anything libdeflate refuses through zlib's stream,
// whose messages say what is wrong; all stopped at the cap on what one input
// may hold.
#include "metcore/input_file.h"

#include <libdeflate.h>
#include <zlib.h>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

namespace metcore {

namespace {

// What may be asked of the next read: the room left in `text` past `size`,
// at most one byte past the cap (the byte that shows the cap is passed).
std::size_t Room(std::string& text, std::size_t size, std::uint64_t max_bytes) {
  const std::uint64_t limit = max_bytes + 1;
  if (size == text.size()) {
    const std::uint64_t grown = std::min<std::uint64_t>(std::max<std::size_t>(text.size() * 2, 1 << 16), limit);
    text.resize(static_cast<std::size_t>(grown));
  }
  return text.size() - size;
}

void Refuse(InputText& result, std::string error, ExitCode code) {
  result.error = std::move(error);
  result.code = code;
  result.text.clear();
  result.text.shrink_to_fit();
}

// Standard input, read as it is.
InputText ReadStandardInput(std::uint64_t max_bytes) {
  InputText result;
  struct stat info {};
  const bool regular = fstat(0, &info) == 0 && S_ISREG(info.st_mode);
  std::size_t size = 0;
  for (;;) {
    const std::size_t room = Room(result.text, size, max_bytes);
    const std::streamsize got = std::cin.rdbuf()->sgetn(result.text.data() + size, static_cast<std::streamsize>(room));
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
    if (size > max_bytes) {
      Refuse(result, InputTooLarge(max_bytes, false, regular), ExitCode::kDataError);
      return result;
    }
  }
  result.text.resize(size);
  return result;
}

// A file without the gzip magic, in as few reads as its size allows; one
// that grows while it is read is read to its end, or to the cap.
void ReadPlain(int fd, const struct stat& info, std::uint64_t max_bytes, InputText& result) {
  const bool regular = S_ISREG(info.st_mode);
  if (regular && static_cast<std::uint64_t>(info.st_size) > max_bytes) {
    Refuse(result, InputTooLarge(max_bytes, false, true), ExitCode::kDataError);
    return;
  }
  if (regular) result.text.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t size = 0;
  for (;;) {
    const std::size_t room = Room(result.text, size, max_bytes);
    const ssize_t got = ::read(fd, result.text.data() + size, room);
    if (got < 0) {
      if (errno == EINTR) continue;
      Refuse(result, std::strerror(errno), ExitCode::kRunTime);
      return;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
    if (size > max_bytes) {
      Refuse(result, InputTooLarge(max_bytes, false, regular), ExitCode::kDataError);
      return;
    }
  }
  result.text.resize(size);
}

// The size a regular gzip file says it unpacks to (its last member's, modulo
// 4 GiB): a hint for the first allocation, never trusted beyond what deflate
// can give (at most 1032 bytes out of a byte in).
std::size_t UnpackedSizeHint(int fd, const struct stat& info) {
  if (!S_ISREG(info.st_mode) || info.st_size < 18) return 0;
  unsigned char tail[4] = {0, 0, 0, 0};
  if (::pread(fd, tail, 4, info.st_size - 4) != 4) return 0;
  const std::uint64_t said = std::uint64_t{tail[0]} | std::uint64_t{tail[1]} << 8 | std::uint64_t{tail[2]} << 16 |
                             std::uint64_t{tail[3]} << 24;
  return static_cast<std::size_t>(std::min<std::uint64_t>(said, static_cast<std::uint64_t>(info.st_size) * 1032));
}

// A regular gzip file whose members unpack to no more than the cap, read
// whole and unpacked in one call per member into `result`; false, with
// nothing kept, when it cannot be done so (damaged, cut short, past the cap,
// or a member that says it unpacks to more than the cap): the stream then
// reads it and says why.
bool ReadGzipWhole(int fd, const struct stat& info, std::uint64_t max_bytes, InputText& result) {
  const std::size_t hint = UnpackedSizeHint(fd, info);
  if (hint == 0 || hint > max_bytes) return false;
  // The packed bytes, read over without being cleared first.
  const std::size_t packed_size = static_cast<std::size_t>(info.st_size);
  const std::unique_ptr<char[]> packed_bytes = std::make_unique_for_overwrite<char[]>(packed_size);
  const std::string_view packed(packed_bytes.get(), packed_size);
  std::size_t got = 0;
  while (got < packed_size) {
    const ssize_t n = ::pread(fd, packed_bytes.get() + got, packed_size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  if (!decompressor) return false;
  // Members one after another, as gzip writes a file of several; bytes after
  // the last member that start no other are passed over, as zlib does.
  std::string& text = result.text;
  text.resize(hint);
  std::size_t in = 0, out = 0;
  while (in < packed.size() && (in == 0 || (packed.size() - in >= 2 && static_cast<unsigned char>(packed[in]) == 0x1F &&
                                            static_cast<unsigned char>(packed[in + 1]) == 0x8B))) {
    std::size_t used = 0, made = 0;
    const libdeflate_result code = libdeflate_gzip_decompress_ex(
        decompressor.get(), packed.data() + in, packed.size() - in, text.data() + out, text.size() - out, &used, &made);
    if (code == LIBDEFLATE_INSUFFICIENT_SPACE && text.size() <= max_bytes) {
      text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{text.size()} * 2, max_bytes + 1)));
      continue;
    }
    if (code != LIBDEFLATE_SUCCESS) {
      text.clear();
      return false;
    }
    in += used;
    out += made;
  }
  text.resize(out);
  result.compressed = true;
  return true;
}

// A gzip file (or a pipe, whichever it holds) through zlib, read straight
// into the string.
void ReadGzip(int fd, const struct stat& info, std::uint64_t max_bytes, InputText& result) {
  const bool regular = S_ISREG(info.st_mode);
  const std::size_t hint = UnpackedSizeHint(fd, info);
  // zlib reads the descriptor already open (still at its start: the peek
  // does not move it). Opening a FIFO again could wait for ever for a
  // writer that has come and gone.
  gzFile file = gzdopen(fd, "rb");
  if (file == nullptr) {
    Refuse(result, errno != 0 ? std::strerror(errno) : "cannot be opened", ExitCode::kRunTime);
    ::close(fd);
    return;
  }
  gzbuffer(file, 1 << 17);
  if (hint > 0) result.text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(hint, max_bytes) + 1));
  std::size_t size = 0;
  for (;;) {
    const std::size_t room = std::min<std::size_t>(Room(result.text, size, max_bytes), std::size_t{1} << 30);
    const int got = gzread(file, result.text.data() + size, static_cast<unsigned>(room));
    if (got < 0) {
      int code = 0;
      const char* message = gzerror(file, &code);
      Refuse(result, code == Z_ERRNO ? std::strerror(errno) : std::string("damaged compressed data: ") + message,
             ExitCode::kRunTime);
      break;
    }
    if (got == 0) {
      // A gzip stream cut short reads as end of file with this code.
      int code = 0;
      const char* message = gzerror(file, &code);
      if (code == Z_BUF_ERROR) {
        Refuse(result, "compressed data cut short", ExitCode::kRunTime);
      } else if (code != Z_OK) {
        Refuse(result, std::string("damaged compressed data: ") + message, ExitCode::kRunTime);
      } else {
        result.text.resize(size);
      }
      break;
    }
    // Whether zlib found a gzip stream is known from the first read on
    // (asked at the end, it would look for a further member).
    if (size == 0) result.compressed = gzdirect(file) == 0;
    size += static_cast<std::size_t>(got);
    if (size > max_bytes) {
      Refuse(result, InputTooLarge(max_bytes, result.compressed, regular), ExitCode::kDataError);
      break;
    }
  }
  gzclose(file);
}

}  // namespace

InputText ReadInputFile(const std::string& path, std::uint64_t max_bytes) {
  if (path == "-") return ReadStandardInput(max_bytes);
  InputText result;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    Refuse(result, std::strerror(errno), ExitCode::kRunTime);
    return result;
  }
  if (S_ISDIR(info.st_mode)) {
    Refuse(result, "is a folder, not a file", ExitCode::kRunTime);
    return result;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Refuse(result, std::strerror(errno), ExitCode::kRunTime);
    return result;
  }
  unsigned char magic[2] = {0, 0};
  const ssize_t peeked = ::pread(fd, magic, 2, 0);
  // A pipe or a device cannot be peeked at: zlib reads it, whichever it holds.
  if (peeked >= 0 && !(peeked == 2 && magic[0] == 0x1F && magic[1] == 0x8B)) {
    ReadPlain(fd, info, max_bytes, result);
    ::close(fd);
    return result;
  }
  if (S_ISREG(info.st_mode) && ReadGzipWhole(fd, info, max_bytes, result)) {
    ::close(fd);
    return result;
  }
  ReadGzip(fd, info, max_bytes, result);
  return result;
}

std::string InputTooLarge(std::uint64_t max_bytes, bool compressed, bool regular) {
  const std::string cap = std::to_string(max_bytes) + " bytes, the most one input may hold (--max-input-bytes)";
  if (!regular) {
    return "is not a regular file and gave more than " + cap +
           "; give a file of the station's data (a device or a pipe that does not end is not read), "
           "or raise --max-input-bytes";
  }
  return std::string(compressed ? "unpacks to more than " : "is larger than ") + cap +
         "; give a smaller file (one station, a few years), or raise --max-input-bytes";
}

std::string InputErrorText(const InputText& input, const std::string& what) {
  if (input.code == ExitCode::kDataError) return input.error;
  return "cannot read " + what + ": " + input.error + "; check its name and permissions";
}

}  // namespace metcore
