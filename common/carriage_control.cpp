// Carriage control of terminal lines.
#include "common/carriage_control.h"

namespace common {

std::string WithCarriageControl(std::string_view line, bool& pending) {
  std::string bytes;
  PutWithCarriageControl(bytes, line, pending);
  return bytes;
}

void PutWithCarriageControl(std::string& bytes, std::string_view line, bool& pending) {
  char control = line.empty() ? ' ' : line[0];
  std::string_view text = line.empty() ? std::string_view() : line.substr(1);
  switch (control) {
    case '0': bytes.assign(pending ? "\r\n\r\n" : "\r\n"); break;
    case '1': bytes.assign("\r\n\f\b \r"); break;
    case '+': bytes.assign("\r"); break;
    default: bytes.assign(pending ? "\r\n" : ""); break;
  }
  bytes.append(text);
  pending = true;
}

}  // namespace common
