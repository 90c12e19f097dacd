// Messages of one check, with a cap per kind of fault: a file with the same
// fault on thousands of lines shows the first few and then how many more,
// while the exit code still counts every one.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "metcore/diagnostics.h"

namespace check {

class Reporter {
 public:
  // At most `cap` messages of each kind are kept; 0 keeps them all.
  Reporter(metcore::Diagnostics& diagnostics, std::size_t cap) : diagnostics_(diagnostics), cap_(cap) {}

  void Error(std::string_view kind, metcore::Location where, std::string text,
             metcore::ExitCode code = metcore::ExitCode::kDataError);
  void Warning(std::string_view kind, metcore::Location where, std::string text);
  void Note(metcore::Location where, std::string text);

  // Adds, per kind that went over the cap, a note with the count left out.
  void Finish();

  // The worst exit code of every error, kept or left out.
  metcore::ExitCode code() const { return code_; }
  std::size_t errors() const { return errors_; }
  std::size_t warnings() const { return warnings_; }

 private:
  struct Kind {
    std::size_t shown = 0;
    std::size_t left_out = 0;
    std::string file;
  };
  bool Keep(std::string_view kind, const metcore::Location& where);

  metcore::Diagnostics& diagnostics_;
  std::size_t cap_;
  std::map<std::string, Kind, std::less<>> kinds_;
  metcore::ExitCode code_ = metcore::ExitCode::kDone;
  std::size_t errors_ = 0;
  std::size_t warnings_ = 0;
};

}  // namespace check
