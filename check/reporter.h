// Messages of one check, by kind of fault: a file with the same fault on
// thousands of lines shows the first few and then how many more (the cap of
// the diagnostics, pointing at the ledger), while the exit code still counts
// every one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "metcore/diagnostics.h"

namespace check {

class Reporter {
 public:
  // At most `cap` messages of each kind are kept; 0 keeps them all.
  Reporter(metcore::Diagnostics& diagnostics, std::size_t cap);

  void Error(std::string_view kind, metcore::Location where, std::string text,
             metcore::ExitCode code = metcore::ExitCode::kDataError) {
    diagnostics_.Error(kind, std::move(where), std::move(text), code);
  }
  void Warning(std::string_view kind, metcore::Location where, std::string text) {
    diagnostics_.Warning(kind, std::move(where), std::move(text));
  }
  void Note(metcore::Location where, std::string text) { diagnostics_.Note(std::move(where), std::move(text)); }

  // The worst exit code of every error, kept or left out.
  metcore::ExitCode code() const { return diagnostics_.code(); }
  std::size_t errors() const { return diagnostics_.errors(); }
  std::size_t warnings() const { return diagnostics_.warnings(); }

 private:
  metcore::Diagnostics& diagnostics_;
};

}  // namespace check
