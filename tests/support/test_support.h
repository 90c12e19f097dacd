// Helpers shared by the tests: temporary folders, whole-file reads and
// writes, and running a built program as a child process.
#pragma once

#include <functional>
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

namespace test_support {

// How a program started in the background ended.
struct ChildResult {
  int exit_code = -1;  // -1 when killed by a signal
  int signal = 0;      // the signal that killed it, 0 when it exited
  std::string out, err;
  long max_resident_kb = -1;
};

// A program started in the background as a shell would start it: every
// signal at its default action, standard output and error into files of
// `folder`, standard input from `input_file` or, when that is empty, from a
// pipe that stays open (and empty) until the child has ended. With `screen_on_closed_pipe`
// standard output is a pipe whose reading end is already closed.
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
        const std::string& input_file = "", bool screen_on_closed_pipe = false);
  ~Child();  // kills and reaps a child still running
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Signal(int number) const;
  // The most memory the running program has held at once so far (resident
  // kilobytes; -1 once it has ended). Unlike the child's resource usage at
  // its end, this leaves out the copy of this process that it was forked as.
  long PeakResidentKb() const;
  const std::string& out_path() const { return out_path_; }
  // Waits for the end of the child.
  ChildResult Wait();

 private:
  int pid_ = -1;
  int input_fd_ = -1;
  std::string out_path_, err_path_;
};

// Polls `condition` every few milliseconds until it holds; false if it still
// does not after `seconds` (a guard against a hang, not a measure of speed).
bool WaitUntil(const std::function<bool()>& condition, int seconds = 60);

}  // namespace test_support
