// Carriage control: the first character of a formatted line written to a
// terminal says where the line goes ("0" one line down more, "1" a new page,
// "+" over the last line, anything else the next line).
#pragma once

#include <string>
#include <string_view>

namespace common {

// Puts into `bytes` (replaced, its storage kept) the bytes that put `line`
// on a terminal. `pending` tells whether the last line written is still open
// (not yet ended); it is open afterwards.
void PutWithCarriageControl(std::string& bytes, std::string_view line, bool& pending);

}  // namespace common
