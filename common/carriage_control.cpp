// Carriage control of terminal lines.
#include "common/carriage_control.h"

namespace common {

// Turns the control character into leading bytes and leaves the line unterminated, so the next
// call, finding `pending` set, supplies the CR LF.
void PutWithCarriageControl(std::string& bytes, std::string_view line, bool& pending) {
  char control = line.empty() ? ' ' : line[0];
  std::string_view text = line.empty() ? std::string_view() : line.substr(1);
  std::string_view before;
  switch (control) {
    // With a line open, the first CR LF ends it and the second leaves a blank line.
    case '0': before = pending ? "\r\n\r\n" : "\r\n"; break;
    case '1': before = "\r\n\f\b \r"; break;
    case '+': before = "\r"; break;
    default:
      if (pending) before = "\r\n";
      break;
  }
  bytes.clear();
  bytes.append(before.data(), before.size());
  bytes.append(text.data(), text.size());
  pending = true;
}

}  // namespace common
