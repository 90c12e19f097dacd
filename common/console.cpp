// Keyboard lines and the screen line of the console.
#include "common/console.h"

#include <ios>
#include <istream>
#include <ostream>

#include "common/io_error.h"

namespace common {

namespace {

constexpr char kCtrlZ = 0x1A;

// Reads one line of the keyboard up to its LF, keeping the characters before
// a CR, at most `keep` of them; `longer` tells that the line held more.
// False at end of input with nothing read.
bool ReadConsoleLine(std::istream& in, std::string& line, std::size_t keep, bool& longer) {
  line.clear();
  longer = false;
  std::streambuf* buffer = in.rdbuf();
  bool any = false;
  bool cut = false;
  for (;;) {
    int c;
    try {
      c = buffer->sbumpc();
    } catch (const std::ios_base::failure&) {
      c = std::char_traits<char>::eof();  // a keyboard that cannot be read is at its end
    }
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      return any;
    }
    any = true;
    if (c == '\n') return true;
    if (c == '\r') cut = true;
    if (cut) continue;
    if (line.size() == keep) {
      longer = true;
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace

void Screen::EndPendingLine() {
  if (pending_) {
    console_.out << "\r\n";
    pending_ = false;
  }
}

std::optional<std::string_view> Screen::ReadLine(std::string& line, const std::string& name) {
  EndPendingLine();
  return ReadKeyboardLine(line, name);
}

std::optional<std::string_view> Screen::ReadKeyboardLine(std::string& line, const std::string& name) {
  console_.out.flush();
  bool longer = false;
  if (!ReadConsoleLine(console_.in, line, kTerminalRecord, longer)) return std::nullopt;
  if (longer) throw RunTimeError(ErrorNumber::kTerminalBufferOverflow, Statement::kRead, name);
  if (!line.empty() && line.back() == kCtrlZ) return std::nullopt;
  return std::string_view(line);
}

std::string Screen::AskFileName(int unit) {
  EndPendingLine();
  console_.out << "File name missing or blank - please enter file name\r\nUNIT " << unit << "? ";
  console_.out.flush();
  // The prompt line stays open on the screen until a reply ends it (it is
  // ended at the closing if the run ends here).
  pending_ = true;
  std::string reply;
  bool longer = false;
  // A reply is used whole, up to the longest name a path can have.
  if (!ReadConsoleLine(console_.in, reply, kLongestFileName, longer))
    throw RunTimeError(ErrorNumber::kEndOfFile, Statement::kRead, "CON");
  pending_ = false;
  return reply;
}

}  // namespace common
