// Lines and trimmed fields.
#include "metcore/text_lines.h"

#include <cstring>

namespace metcore {

namespace {

// The first `byte` in [from, to) of `text`, or `to`.
std::size_t Find(std::string_view text, char byte, std::size_t from, std::size_t to) {
  const void* found = std::memchr(text.data() + from, byte, to - from);
  return found == nullptr ? to : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

}  // namespace

bool LineCursor::Next(std::string_view& line, std::size_t& number) {
  // position_ is one past the size after a last line without an LF, hence >=. A text ending in LF
  // gives no empty line after it.
  if (position_ >= text_.size()) return false;
  const std::size_t size = text_.size();
  switch (ends_) {
    case LineEnds::kLf: {
      const std::size_t end = Find(text_, '\n', position_, size);
      line = text_.substr(position_, end - position_);
      // Only one CR goes: "ab\r\r\n" gives "ab\r".
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ended_ = end < size;
      position_ = end + 1;
      break;
    }
    case LineEnds::kFirstCr: {
      const std::size_t end = Find(text_, '\n', position_, size);
      // The search stops at this line's LF, so a CR in a later line is not taken.
      line = text_.substr(position_, Find(text_, '\r', position_, end) - position_);
      ended_ = end < size;
      position_ = end + 1;
      break;
    }
    case LineEnds::kAny: {
      // Searched again only once the position has passed it; with no LF left it stays at the size.
      if (lf_ == std::string_view::npos || lf_ < position_) lf_ = Find(text_, '\n', position_, size);
      const std::size_t cr = Find(text_, '\r', position_, lf_);
      if (cr < lf_) {
        // A CR alone, or the CR of a CR LF.
        line = text_.substr(position_, cr - position_);
        ended_ = true;
        // In "a\r\nb" the CR is at 1 and the LF at 2, so the next line starts at 3. The test
        // against size keeps a final CR from being paired with an LF that is not there.
        position_ = cr + 1 == lf_ && lf_ < size ? lf_ + 1 : cr + 1;
      } else {
        line = text_.substr(position_, lf_ - position_);
        ended_ = lf_ < size;
        position_ = lf_ + 1;
      }
      break;
    }
  }
  number = ++number_;
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace metcore
