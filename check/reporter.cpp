// Capped messages per kind of fault.
#include "check/reporter.h"

#include <utility>

namespace check {

bool Reporter::Keep(std::string_view kind, const metcore::Location& where) {
  auto found = kinds_.find(kind);
  if (found == kinds_.end()) found = kinds_.emplace(std::string(kind), Kind{0, 0, where.file}).first;
  Kind& counts = found->second;
  if (cap_ != 0 && counts.shown >= cap_) {
    ++counts.left_out;
    return false;
  }
  ++counts.shown;
  return true;
}

void Reporter::Error(std::string_view kind, metcore::Location where, std::string text, metcore::ExitCode code) {
  ++errors_;
  code_ = metcore::Worst(code_, code);
  if (Keep(kind, where)) diagnostics_.Error(std::move(where), std::move(text), code);
}

void Reporter::Warning(std::string_view kind, metcore::Location where, std::string text) {
  ++warnings_;
  if (Keep(kind, where)) diagnostics_.Warning(std::move(where), std::move(text));
}

void Reporter::Note(metcore::Location where, std::string text) { diagnostics_.Note(std::move(where), std::move(text)); }

void Reporter::Finish() {
  for (const auto& [kind, counts] : kinds_) {
    if (counts.left_out == 0) continue;
    diagnostics_.Note(metcore::Location{counts.file, 0, 0},
                      std::to_string(counts.left_out) + " more lines with " + kind +
                          " not shown; the ledger (--ledger FILE) lists every line");
  }
}

}  // namespace check
