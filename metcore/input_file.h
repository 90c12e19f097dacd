// Reading a whole input file for metprep's readers: plain or gzip-compressed
// (recognised by its content, not its name), or standard input for "-".
#pragma once

#include <string>

namespace metcore {

struct InputText {
  std::string text;   // the bytes, decompressed
  std::string error;  // empty on success, else why the file cannot be read
  bool compressed = false;  // the file was gzip-compressed
};

// Reads `path` whole. A gzip file is decompressed; a file that is neither is
// taken as it is. "-" reads standard input.
InputText ReadInputFile(const std::string& path);

}  // namespace metcore
