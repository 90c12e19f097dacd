// Whole-file reads through zlib, which passes plain files through unchanged.
#include "metcore/input_file.h"

#include <zlib.h>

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
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    result.error = errno != 0 ? std::strerror(errno) : "cannot be opened";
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
    result.text.append(buffer, static_cast<std::size_t>(got));
  }
  gzclose(file);
  return result;
}

}  // namespace metcore
