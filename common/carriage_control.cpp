// Carriage control of terminal lines.
#include "common/carriage_control.h"

namespace common {

std::string WithCarriageControl(std::string_view line, bool& pending) {
  char control = line.empty() ? ' ' : line[0];
  std::string_view text = line.empty() ? std::string_view() : line.substr(1);
  std::string bytes;
  bytes.reserve(text.size() + 6);
  switch (control) {
    case '0': bytes = pending ? "\r\n\r\n" : "\r\n"; break;
    case '1': bytes = "\r\n\f\b \r"; break;
    case '+': bytes = "\r"; break;
    default:
      if (pending) bytes = "\r\n";
      break;
  }
  bytes.append(text);
  pending = true;
  return bytes;
}

}  // namespace common
