// Small text helpers of the sounding and card readers: lines of any line
// end, fixed columns, and a cap on repeated warnings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "metcore/diagnostics.h"

namespace mixing {

// The lines of a text, numbered from 1, with LF, CR LF or CR line ends.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line, std::size_t& number);

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t number_ = 0;
};

// Columns [first, first + width) of `line`, counting from 1, cut at its end.
inline std::string_view Columns(std::string_view line, std::size_t first, std::size_t width) {
  if (first == 0 || first - 1 >= line.size()) return {};
  return line.substr(first - 1, width);
}

inline std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// At most `kShown` warnings of one file; the rest are counted in one note.
class WarningLimit {
 public:
  static constexpr std::size_t kShown = 20;
  void Warn(metcore::Diagnostics& diagnostics, metcore::Location where, std::string text);
  void Finish(metcore::Diagnostics& diagnostics, metcore::Location file);

 private:
  std::size_t count_ = 0;
};

}  // namespace mixing
