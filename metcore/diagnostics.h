// The messages and exit codes that every metprep subcommand shares: faults
// found in an input, named by file, line and column, collected as values and
// printed in the compiler form by the one place that picks the exit code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace metcore {

// Exit codes of every subcommand. Worst first: run-time or usage error, data
// error, incomplete year, done.
enum class ExitCode : int { kDone = 0, kRunTime = 1, kDataError = 2, kIncomplete = 3 };

// The worse of two exit codes in the order 1, 2, 3, 0.
ExitCode Worst(ExitCode a, ExitCode b);

enum class Severity { kError, kWarning, kNote };

// Where a fault is. A line or column of 0 is not known (a message about a
// whole file, or about a whole line).
struct Location {
  std::string file;
  std::size_t line = 0;
  std::size_t column = 0;
};

struct Message {
  Severity severity = Severity::kError;
  Location where;
  std::string text;  // "what is wrong; what to do"
  // The exit code the message stands for: errors of a file that cannot be
  // read are kRunTime, errors in the data kDataError, an incomplete year
  // kIncomplete; warnings and notes kDone.
  ExitCode code = ExitCode::kDone;
};

// One message as it is printed, without the line end:
//   "FILE:LINE:COLUMN: error: text", "FILE:LINE: warning: text",
//   "FILE: note: text", or "metprep: error: text" when no file is known.
std::string FormatMessage(const Message& message);

// The messages of one run of a subcommand, in the order found. Not shared
// between threads: each station-year of a batch has its own.
//
// Messages of one kind (a short plural name: "malformed lines", "duplicated
// hours") in one file are capped: the first cap() are kept, then one note
// counts the rest ("1,204 more of the same kind (malformed lines) not
// shown"), kept where the first one left out came and updated as more come.
// Counts and the exit code take in every message, kept or not. Messages
// without a kind are always kept.
class Diagnostics {
 public:
  static constexpr std::size_t kDefaultCap = 10;

  void Error(Location where, std::string text, ExitCode code = ExitCode::kDataError);
  void Warning(Location where, std::string text);
  void Note(Location where, std::string text);
  void Error(std::string_view kind, Location where, std::string text, ExitCode code = ExitCode::kDataError);
  void Warning(std::string_view kind, Location where, std::string text);
  void Add(Message message, std::string_view kind = {});

  // Messages kept of each kind and file (0 keeps them all), and what the
  // note of those left out advises ("the ledger lists every line"), if any.
  void SetCap(std::size_t cap, std::string advice = {});
  std::size_t cap() const { return cap_; }

  const std::vector<Message>& messages() const { return messages_; }
  std::size_t errors() const { return errors_; }
  std::size_t warnings() const { return warnings_; }
  // The worst code of the errors so far (kDone without errors).
  ExitCode code() const { return code_; }

  // Prints every message, one line each, LF line ends.
  void Print(std::ostream& out) const;

 private:
  struct Kind {
    std::string kind;
    std::string file;
    std::size_t count = 0;       // messages of this kind and file, kept or not
    std::size_t note = SIZE_MAX; // index in messages_ of the note counting those left out
  };
  // The entry of `kind` in `file`, made on first use.
  Kind& KindOf(std::string_view kind, const std::string& file);

  std::vector<Message> messages_;
  std::vector<Kind> kinds_;  // few: a linear search is quicker than a map
  std::size_t cap_ = kDefaultCap;
  std::string advice_;
  std::size_t errors_ = 0;
  std::size_t warnings_ = 0;
  ExitCode code_ = ExitCode::kDone;
};

}  // namespace metcore
