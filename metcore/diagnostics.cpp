// Messages in the compiler form, and the order of exit codes.
#include "metcore/diagnostics.h"

#include <ostream>

namespace metcore {

namespace {

// Rank of an exit code: the lower, the worse.
int Rank(ExitCode code) {
  switch (code) {
    case ExitCode::kRunTime: return 0;
    case ExitCode::kDataError: return 1;
    case ExitCode::kIncomplete: return 2;
    case ExitCode::kDone: return 3;
  }
  return 3;
}

std::string_view SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kError: return "error";
    case Severity::kWarning: return "warning";
    case Severity::kNote: return "note";
  }
  return "error";
}

}  // namespace

ExitCode Worst(ExitCode a, ExitCode b) { return Rank(a) <= Rank(b) ? a : b; }

std::string FormatMessage(const Message& message) {
  std::string text = message.where.file.empty() ? std::string("metprep") : message.where.file;
  if (!message.where.file.empty() && message.where.line > 0) {
    text += ':' + std::to_string(message.where.line);
    if (message.where.column > 0) text += ':' + std::to_string(message.where.column);
  }
  text += ": ";
  text += SeverityName(message.severity);
  text += ": ";
  text += message.text;
  return text;
}

void Diagnostics::Error(Location where, std::string text, ExitCode code) {
  Add(Message{Severity::kError, std::move(where), std::move(text), code});
}

void Diagnostics::Warning(Location where, std::string text) {
  Add(Message{Severity::kWarning, std::move(where), std::move(text), ExitCode::kDone});
}

void Diagnostics::Note(Location where, std::string text) {
  Add(Message{Severity::kNote, std::move(where), std::move(text), ExitCode::kDone});
}

void Diagnostics::Add(Message message) {
  if (message.severity == Severity::kError) {
    ++errors_;
    code_ = Worst(code_, message.code);
  } else if (message.severity == Severity::kWarning) {
    ++warnings_;
  }
  messages_.push_back(std::move(message));
}

void Diagnostics::Print(std::ostream& out) const {
  for (const Message& message : messages_) out << FormatMessage(message) << '\n';
}

}  // namespace metcore
