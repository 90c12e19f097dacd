// Helpers shared by the tests: temporary folders, whole-file reads and
// writes, and running a built program as a child process.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

struct ProcessResult {
  int exit_code = -1;  // -1 when the child was killed by a signal
  std::string out;
  std::string err;
};

// Runs `program` with `arguments`, feeding `input` on standard input (then
// closing it), in the folder `working_dir` (empty: the current one).
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input = "", const std::string& working_dir = "");

}  // namespace test_support
