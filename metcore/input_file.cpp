// Whole-file reads: plain files straight into the string, gzip files
// through zlib.
#include "metcore/input_file.h"

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sys/stat.h>

namespace metcore {

InputText ReadInputFile(const std::string& path) {
  InputText result;
  if (path == "-") {
    result.text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return result;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    result.error = std::strerror(errno);
    return result;
  }
  if (S_ISDIR(info.st_mode)) {
    result.error = "is a folder, not a file";
    return result;
  }
  // A plain file (no gzip magic) is read as it is, in as few reads as its
  // size allows; one that grows while it is read is read to its end.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.error = std::strerror(errno);
    return result;
  }
  unsigned char magic[2] = {0, 0};
  const ssize_t peeked = ::pread(fd, magic, 2, 0);
  // A pipe cannot be peeked at: zlib reads it, whichever it holds.
  if (peeked >= 0 && !(peeked == 2 && magic[0] == 0x1F && magic[1] == 0x8B)) {
    std::size_t size = 0;
    result.text.resize(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1 : std::size_t{1} << 16);
    for (;;) {
      if (size == result.text.size()) result.text.resize(result.text.size() * 2);
      const ssize_t got = ::read(fd, result.text.data() + size, result.text.size() - size);
      if (got < 0) {
        if (errno == EINTR) continue;
        result.error = std::strerror(errno);
        result.text.clear();
        break;
      }
      if (got == 0) break;
      size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (result.error.empty()) result.text.resize(size);
    return result;
  }
  // zlib reads the descriptor already open (still at its start: the peek
  // does not move it). Opening a FIFO again could wait for ever for a
  // writer that has come and gone.
  gzFile file = gzdopen(fd, "rb");
  if (file == nullptr) {
    result.error = errno != 0 ? std::strerror(errno) : "cannot be opened";
    ::close(fd);
    return result;
  }
  gzbuffer(file, 1 << 17);
  char buffer[1 << 16];
  for (;;) {
    const int got = gzread(file, buffer, sizeof buffer);
    if (got < 0) {
      int code = 0;
      const char* message = gzerror(file, &code);
      result.error = code == Z_ERRNO ? std::strerror(errno) : std::string("damaged compressed data: ") + message;
      result.text.clear();
      break;
    }
    if (got == 0) {
      // A gzip stream cut short reads as end of file with this code.
      int code = 0;
      const char* message = gzerror(file, &code);
      if (code == Z_BUF_ERROR) {
        result.error = "compressed data cut short";
        result.text.clear();
      } else if (code != Z_OK) {
        result.error = std::string("damaged compressed data: ") + message;
        result.text.clear();
      }
      break;
    }
    // Whether zlib found a gzip stream is known from the first read on
    // (asked at the end, it would look for a further member).
    if (result.text.empty()) result.compressed = gzdirect(file) == 0;
    result.text.append(buffer, static_cast<std::size_t>(got));
  }
  gzclose(file);
  return result;
}

}  // namespace metcore
