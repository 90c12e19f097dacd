// Paired wall-clock runs of a program against its floor: the program as a
// whole process, then `cat` of its input files and of every byte it wrote
// (its output file and its screen text, saved from a first run) into a file,
// in one process. The two alternate run by run, which comes first swapping
// each time, so that both see the same load; the figure is the median of
// the run-by-run ratios.
//
//   paired_runs RUNS NAME STDIN SCREEN OUTPUT -- PROGRAM ARGS... -- INPUTS...
//
// STDIN is the file the program reads as its standard input (- for none),
// SCREEN the file its standard output goes to, OUTPUT the file it writes
// (- for none), INPUTS the files it reads. Prints one line:
//   NAME  ratio R  program P ms  floor F ms  peak RSS K KB
//
//   paired_runs --against RUNS NAME -- PROGRAM ARGS... -- OTHER ARGS...
//
// pairs a program with another run instead of the floor (a period-of-record
// input against one year's), both with standard output in /dev/null:
//   NAME  ratio R  program P ms  against A ms  peak RSS K KB / L KB
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::vector<std::string> argv;
  std::string in;   // standard input, empty for /dev/null
  std::string out;  // standard output
};

struct Result {
  double seconds = 0;
  long peak_rss_kb = 0;
  bool ok = false;
};

Result Run(const Command& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, command.in.empty() ? "/dev/null" : command.in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, command.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& argument : command.argv) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  Result result;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return result;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  result.peak_rss_kb = usage.ru_maxrss;
  // hourprep and daylist end with a stop (exit 0); only a signal or a
  // run-time error (1) counts as a failure here.
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) != 1;
  return result;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// RUNS runs of each, in turn, which comes first swapping each time.
struct Paired {
  std::vector<double> ratios, program_times, other_times;
  long peak = 0, other_peak = 0;
  bool ok = true;
};

Paired RunPaired(int runs, const std::string& name, const Command& program, const Command& other) {
  Paired paired;
  for (int i = 0; i < runs; ++i) {
    Result a, b;
    if (i % 2 == 0) {
      a = Run(program);
      b = Run(other);
    } else {
      b = Run(other);
      a = Run(program);
    }
    if (!a.ok || !b.ok) {
      std::fprintf(stderr, "%s: a run failed\n", name.c_str());
      paired.ok = false;
      return paired;
    }
    paired.ratios.push_back(a.seconds / b.seconds);
    paired.program_times.push_back(a.seconds);
    paired.other_times.push_back(b.seconds);
    paired.peak = std::max(paired.peak, a.peak_rss_kb);
    paired.other_peak = std::max(paired.other_peak, b.peak_rss_kb);
  }
  return paired;
}

// The --against form: the medians of the ratios and of each run's time.
int Against(const std::vector<std::string>& args) {
  if (args.size() < 6 || args[3] != "--") return 2;
  const int runs = std::atoi(args[1].c_str());
  const std::string name = args[2];
  Command program, other;
  std::size_t at = 4;
  while (at < args.size() && args[at] != "--") program.argv.push_back(args[at++]);
  for (++at; at < args.size(); ++at) other.argv.push_back(args[at]);
  program.out = other.out = "/dev/null";
  const Paired paired = RunPaired(runs, name, program, other);
  if (!paired.ok) return 1;
  std::printf("%-20s ratio %5.2f   program %6.3f ms   against %6.3f ms   peak RSS %5ld KB / %5ld KB\n", name.c_str(),
              Median(paired.ratios), 1e3 * Median(paired.program_times), 1e3 * Median(paired.other_times),
              paired.peak, paired.other_peak);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--against") return Against(args);
  if (args.size() < 8) {
    std::fprintf(stderr, "usage: paired_runs RUNS NAME STDIN SCREEN OUTPUT -- PROGRAM ARGS... -- INPUTS...\n");
    return 2;
  }
  const int runs = std::atoi(args[0].c_str());
  const std::string name = args[1];
  const std::string stdin_file = args[2] == "-" ? "" : args[2];
  const std::string screen = args[3];
  const std::string output = args[4] == "-" ? "" : args[4];
  std::size_t at = 5;
  if (args[at++] != "--") return 2;
  Command program;
  while (at < args.size() && args[at] != "--") program.argv.push_back(args[at++]);
  ++at;
  std::vector<std::string> inputs(args.begin() + static_cast<long>(std::min(at, args.size())), args.end());
  program.in = stdin_file;
  program.out = screen;

  // The first run saves the screen text and the output file the floor copies.
  if (!Run(program).ok) {
    std::fprintf(stderr, "%s: the program failed\n", name.c_str());
    return 1;
  }
  Command floor;
  floor.argv = {"cat"};
  if (!stdin_file.empty()) floor.argv.push_back(stdin_file);
  floor.argv.insert(floor.argv.end(), inputs.begin(), inputs.end());
  if (!output.empty()) floor.argv.push_back(output);
  const std::string saved_screen = screen + ".saved";
  std::rename(screen.c_str(), saved_screen.c_str());
  floor.argv.push_back(saved_screen);
  floor.out = screen + ".copy";

  const Paired paired = RunPaired(runs, name, program, floor);
  if (!paired.ok) return 1;
  std::printf("%-20s ratio %5.2f   program %6.3f ms   floor %6.3f ms   peak RSS %5ld KB\n", name.c_str(),
              Median(paired.ratios), 1e3 * Median(paired.program_times), 1e3 * Median(paired.other_times),
              paired.peak);
  return 0;
}
