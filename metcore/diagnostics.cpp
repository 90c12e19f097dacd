// Messages in the compiler form, and the order of exit codes.
#include "metcore/diagnostics.h"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>

namespace metcore {

namespace {

// Rank of an exit code: the lower, the worse.
int Rank(ExitCode code) {
  // The enumerators' own numbers do not give this order: kIncomplete is 3 yet less bad than
  // kDataError at 2, and kDone is 0.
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

// The lower rank wins: kIncomplete (2) against kDataError (1) gives kDataError.
ExitCode Worst(ExitCode a, ExitCode b) { return Rank(a) <= Rank(b) ? a : b; }

std::string FormatMessage(const Message& message) {
  std::string text = message.where.file.empty() ? std::string("metprep") : message.where.file;
  // A column is shown only after a line, and neither without a file, so the "metprep" prefix never
  // carries a position.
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

void Diagnostics::Error(std::string_view kind, Location where, std::string text, ExitCode code) {
  Add(Message{Severity::kError, std::move(where), std::move(text), code}, kind);
}

void Diagnostics::Warning(std::string_view kind, Location where, std::string text) {
  Add(Message{Severity::kWarning, std::move(where), std::move(text), ExitCode::kDone}, kind);
}

void Diagnostics::SetCap(std::size_t cap, std::string advice) {
  cap_ = cap;
  advice_ = std::move(advice);
}

// Searches for the pair of kind and file, whatever the severity, so errors and warnings of one
// kind share a count. The reference points into kinds_ and holds only until the next new entry,
// which may move the others.
Diagnostics::Kind& Diagnostics::KindOf(std::string_view kind, const std::string& file) {
  for (Kind& entry : kinds_) {
    if (entry.kind == kind && entry.file == file) return entry;
  }
  return kinds_.emplace_back(Kind{std::string(kind), file});
}

namespace {

// A message is one line: a line end or other control character that came
// in with a name from an input (a zip member's, a station's) is shown as
// \n, \r or \xNN instead of breaking the line (a tab stays).
void OneLine(std::string& text) {
  // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
  // negative there and be taken for control characters.
  const auto control = [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f; };
  if (std::none_of(text.begin(), text.end(), control)) return;
  std::string shown;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (control(c)) {
      shown += fmt::format("\\x{:02x}", byte);
    } else {
      shown += c;
    }
  }
  text = std::move(shown);
}

}  // namespace

// Cleans the text, counts the message, then either keeps it or folds it into its kind's note. The
// file name is cleaned before KindOf sees it, so entries are keyed by the name as printed.
// Counting comes before the cap, which is why a message left out still moves the totals and the
// exit code.
void Diagnostics::Add(Message message, std::string_view kind) {
  OneLine(message.text);
  OneLine(message.where.file);
  if (message.severity == Severity::kError) {
    ++errors_;
    code_ = Worst(code_, message.code);
  } else if (message.severity == Severity::kWarning) {
    ++warnings_;
  }
  if (!kind.empty()) {
    Kind& entry = KindOf(kind, message.where.file);
    ++entry.count;
    // With a cap of 10, the 11th message creates the note saying 1 more, and the 12th rewrites it
    // to say 2.
    if (cap_ != 0 && entry.count > cap_) {
      std::string text = std::to_string(entry.count - cap_) + " more of the same kind (" + entry.kind + ") not shown";
      if (!advice_.empty()) text += "; " + advice_;
      // SIZE_MAX means no note yet. An index is kept, not a pointer, because messages_ may
      // reallocate as it grows; it stays right because messages are only ever appended. The note
      // is pushed directly, so it is not counted against its own kind.
      if (entry.note == SIZE_MAX) {
        entry.note = messages_.size();
        messages_.push_back(Message{Severity::kNote, Location{entry.file, 0, 0}, std::move(text), ExitCode::kDone});
      } else {
        messages_[entry.note].text = std::move(text);
      }
      return;
    }
  }
  messages_.push_back(std::move(message));
}

void Diagnostics::Print(std::ostream& out) const {
  for (const Message& message : messages_) out << FormatMessage(message) << '\n';
}

}  // namespace metcore
