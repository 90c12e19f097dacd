// The lines of a text in memory and its fields trimmed, for every reader of
// the files metprep takes in (source files, soundings, card images, mixing
// heights, ledgers, manifests, summaries): the one place that cuts text into
// lines. Nothing here allocates: lines and fields are views into the bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace metcore {

// What ends a line.
enum class LineEnds {
  kLf,       // LF; a CR just before it is dropped, any other CR stays in the line
  kAny,      // LF, CR LF or CR alone
  kFirstCr,  // LF; the line ends at its first CR, what follows it up to the LF dropped (as hourprep reads a card)
};

// Walks the lines of a text, numbered from 1; a last line without a line end
// is still a line. Each line costs one memchr for its LF and, in kAny and
// kFirstCr, one for a CR before it.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text, LineEnds ends = LineEnds::kLf) : text_(text), ends_(ends) {}
  // The next line and its number; false at the end of the text.
  bool Next(std::string_view& line, std::size_t& number);
  // Where the next line starts (the size of the text, or one past it, at the end).
  std::size_t position() const { return position_; }
  // Whether the line last given had a line end (the last line of a text cut
  // short has none).
  bool ended() const { return ended_; }

 private:
  std::string_view text_;
  LineEnds ends_;
  std::size_t position_ = 0;
  std::size_t number_ = 0;
  // In kAny, the next LF at or after position_ (the text's size when there
  // is none; npos until looked for): a file of CR line ends is not scanned
  // to its end for every line.
  std::size_t lf_ = std::string_view::npos;
  bool ended_ = false;
};

// `text` without the blanks, tabs and CRs at either end.
std::string_view Trim(std::string_view text);

}  // namespace metcore
