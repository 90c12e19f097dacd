// Test helpers: temporary folders, file contents and child processes.
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

// Gives the tests a scratch folder, whole-file reads and writes, and two ways to run a program.
// RunProcess serves the child's three streams through pipes in one poll loop and returns when the
// child has ended. Child starts a program in the background with its output going to files, so
// that a test can signal it, measure it and collect the result later with Wait. Both fork, put the
// child's streams on descriptors 0 to 2 and end in Exec; a child whose set-up or execv fails exits
// with 127.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "metprep-XXXXXX").string();
  // mkdtemp replaces the six X in place, so the pattern must be a writable buffer; afterwards it
  // holds the name of the new folder.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken rights away from the folder, and without them its entries could not be
  // deleted. Errors go into an error code because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  // An empty file inserts no characters and sets the fail state of `text`, but str() still returns
  // the empty string.
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // A failed open is caught here too, since it leaves the stream in the failed state.
  if (!out) throw std::runtime_error("cannot write " + path);
}

namespace {

// In a forked child: becomes `program` with `arguments`, or exits with 127.
[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& arguments) {
  // execv wants the program itself as first argument and a null pointer at the end. The pointers
  // borrow from the strings of the caller, which live until the process image is replaced.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  // Reached only when execv failed. _exit skips the exit handlers and stream buffers copied from
  // the parent, which would otherwise run or be flushed a second time.
  _exit(127);
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat info;
  // True for a folder as well as for a file; a path that cannot be reached counts as not existing.
  return ::stat(path.c_str(), &info) == 0;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, const std::string& working_dir) {
  signal(SIGPIPE, SIG_IGN);  // a child that never reads its input must not kill the test
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
    throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The child must drop the originals after dup2: with its own copy of in_pipe[1] open it would
    // never see the end of its standard input.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    if (!working_dir.empty() && chdir(working_dir.c_str()) != 0) _exit(127);
    Exec(program, arguments);
  }
  // The parent gives up the child's ends. If it kept a writing end of the output pipes, read would
  // never return 0 and the loop below would not end.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  ProcessResult result;
  std::size_t written = 0;
  int in_fd = in_pipe[1];
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  } else {
    // Non-blocking, so that a large input is written in pieces between reads. A blocking write
    // could wait for a child that is itself waiting for its output to be read.
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      // A hang-up or error also sets revents, so a closed output pipe gets to the read below,
      // which returns 0 and ends that stream.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        ssize_t k = write(in_fd, input.data() + written, input.size() - written);
        if (k > 0) written += static_cast<std::size_t>(k);
        // When the child has closed its input, write fails; the rest of the input is dropped and
        // the reading of the output goes on.
        if (k < 0 || written == input.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buffer[65536];
      ssize_t k = read(fds[i].fd, buffer, sizeof buffer);
      std::string& sink = fds[i].fd == out_fd ? result.out : result.err;
      if (k > 0) {
        sink.append(buffer, static_cast<std::size_t>(k));
      } else {
        close(fds[i].fd);
        (fds[i].fd == out_fd ? out_fd : err_fd) = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace test_support

namespace test_support {

Child::Child(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
             const std::string& input_file, bool screen_on_closed_pipe) {
  // Numbers the children of this process, so that several in one folder get separate files:
  // child1.out, child2.out and so on.
  static int started = 0;
  ++started;
  out_path_ = folder + "/child" + std::to_string(started) + ".out";
  err_path_ = folder + "/child" + std::to_string(started) + ".err";
  int in_pipe[2] = {-1, -1};
  if (input_file.empty() && pipe(in_pipe) != 0) throw std::runtime_error("pipe failed");
  int screen_pipe[2] = {-1, -1};
  if (screen_on_closed_pipe && pipe(screen_pipe) != 0) throw std::runtime_error("pipe failed");
  // Subtle: the reading end is closed before the child exists, so that no
  // write of the child can land in the pipe before it is closed.
  if (screen_on_closed_pipe) close(screen_pipe[0]);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Ignored signals stay ignored across execv, and RunProcess leaves SIGPIPE ignored in this
    // process. The signal mask is inherited too, so it is emptied below.
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int in = input_file.empty() ? in_pipe[0] : open(input_file.c_str(), O_RDONLY);
    int out = screen_on_closed_pipe ? screen_pipe[1] : open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Also drops the child's copies of the input pipes of other running Child objects, which would
    // otherwise be held open here.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    Exec(program, arguments);
  }
  pid_ = pid;
  if (input_file.empty()) {
    close(in_pipe[0]);
    input_fd_ = in_pipe[1];
  }
  if (screen_on_closed_pipe) {
    close(screen_pipe[1]);
    // The child opens no output file in this mode, so an empty one is made for the ReadFile in
    // Wait.
    WriteFile(out_path_, "");
  }
}

Child::~Child() {
  if (input_fd_ >= 0) close(input_fd_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void Child::Signal(int number) const {
  // After Wait pid_ is -1, and kill with -1 would signal every process this user may signal.
  if (pid_ > 0) kill(pid_, number);
}

long Child::PeakResidentKb() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // A line such as "VmHWM:    5120 kB" gives 5120: strtol starts after the six characters of the
    // label, skips the blanks and stops at the unit.
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

ChildResult Child::Wait() {
  ChildResult result;
  int status = 0;
  rusage usage{};
  // Tries again when a signal interrupts the wait. The input pipe is still open here, so a child
  // that reads until end of input must be ended by other means, such as Signal.
  while (wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (input_fd_ >= 0) close(input_fd_);
  input_fd_ = -1;
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.max_resident_kb = usage.ru_maxrss;
  result.out = ReadFile(out_path_);
  result.err = ReadFile(err_path_);
  return result;
}

bool WaitUntil(const std::function<bool()>& condition, int seconds) {
  // 200 rounds of 5 ms make one second, so 60 seconds are 12000 rounds. Time spent inside the
  // condition is not counted.
  for (int waited = 0; waited < seconds * 200; ++waited) {
    if (condition()) return true;
    usleep(5000);
  }
  // One last look after the final sleep; it also means that with 0 seconds the condition is still
  // checked once.
  return condition();
}

}  // namespace test_support
