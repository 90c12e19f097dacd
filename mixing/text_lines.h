// Small text helpers of the sounding and card readers: lines of any line
// end and fixed columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "metcore/text_lines.h"

namespace mixing {

// The soundings' and cards' lines end at LF, CR LF or CR alone
// (metcore::LineEnds::kAny): no CR is left in a line.
using metcore::LineCursor;
using metcore::LineEnds;
using metcore::Trim;

// Columns [first, first + width) of `line`, counting from 1, cut at its end.
inline std::string_view Columns(std::string_view line, std::size_t first, std::size_t width) {
  if (first == 0 || first - 1 >= line.size()) return {};
  return line.substr(first - 1, width);
}

}  // namespace mixing
