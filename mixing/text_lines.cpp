// Lines, and the cap on warnings.
#include "mixing/text_lines.h"

namespace mixing {

bool LineCursor::Next(std::string_view& line, std::size_t& number) {
  if (at_ >= text_.size()) return false;
  std::size_t end = text_.find_first_of("\r\n", at_);
  if (end == std::string_view::npos) end = text_.size();
  line = text_.substr(at_, end - at_);
  at_ = end;
  if (at_ < text_.size() && text_[at_] == '\r') ++at_;
  if (at_ < text_.size() && text_[at_] == '\n' && (at_ == end || text_[at_ - 1] == '\r')) ++at_;
  number = ++number_;
  return true;
}

void WarningLimit::Warn(metcore::Diagnostics& diagnostics, metcore::Location where, std::string text) {
  if (++count_ <= kShown) diagnostics.Warning(std::move(where), std::move(text));
}

void WarningLimit::Finish(metcore::Diagnostics& diagnostics, metcore::Location file) {
  if (count_ > kShown) {
    diagnostics.Note(std::move(file), std::to_string(count_ - kShown) + " more warnings of this file not shown");
  }
}

}  // namespace mixing
