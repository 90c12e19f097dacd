// The lines of a text in memory and its fields trimmed, for every reader of
// the files metprep takes in. Nothing here allocates: lines and fields are
// views into the file's bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace metcore {

// What ends a line.
enum class LineEnds {
  kLf,   // LF; a CR just before it is dropped, any other CR stays in the line
  kAny,  // LF, CR LF or CR alone
};

// Walks the lines of a text, numbered from 1; a last line without a line end
// is still a line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text, LineEnds ends = LineEnds::kLf) : text_(text), ends_(ends) {}
  // The next line and its number; false at the end of the text.
  bool Next(std::string_view& line, std::size_t& number);

 private:
  std::string_view text_;
  LineEnds ends_;
  std::size_t position_ = 0;
  std::size_t number_ = 0;
};

// `text` without the blanks, tabs and CRs at either end.
std::string_view Trim(std::string_view text);

}  // namespace metcore
