// The console: the run's standard streams, the keyboard lines read from it
// and the screen line that may still be open.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "common/process_streams.h"

namespace common {

// The process's standard streams, or string streams in tests.
struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

constexpr std::size_t kTerminalRecord = 132;    // longest keyboard line
constexpr std::size_t kLongestFileName = 4096;  // the longest path the system opens

// The screen and keyboard of one run.
class Screen {
 public:
  explicit Screen(Console console) : console_(console) {}

  Console& console() { return console_; }
  // Whether a line written to the screen is not yet ended.
  bool& pending() { return pending_; }

  // The stop signal that the run polls at record boundaries (none: never).
  void StopOn(const StopSignal* stop) { stop_ = stop; }
  // Throws Interrupted once a stop signal has come.
  void CheckStop() const {
    if (stop_ == nullptr) return;
    if (int number = stop_->load(std::memory_order_relaxed)) throw Interrupted{number};
  }
  int StopSignalled() const { return stop_ == nullptr ? 0 : stop_->load(std::memory_order_relaxed); }

  // Ends the open screen line, if any.
  void EndPendingLine();

  // One keyboard line for a READ from the console unit `name`: at most
  // kTerminalRecord characters (a longer line overflows the terminal
  // buffer), cut at a CR. Nothing at end
  // of input or when the line ends with Ctrl-Z.
  std::optional<std::string_view> ReadLine(std::string& line, const std::string& name);
  // The same for a unit bound to the console by name, which has its own
  // pending line: the screen's line is left as it is.
  std::optional<std::string_view> ReadKeyboardLine(std::string& line, const std::string& name);

  // Prompts for the file name of `unit` and returns the reply as typed (up
  // to kLongestFileName characters). F6501 at end of input.
  std::string AskFileName(int unit);

 private:
  Console console_;
  bool pending_ = false;
  const StopSignal* stop_ = nullptr;
};

}  // namespace common
