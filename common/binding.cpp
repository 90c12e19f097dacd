// The unit table: finding a unit for a statement, and binding a unit at its
// first use to the next command-line argument, else to a name typed at the
// prompt, as a device or a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/device.h"
#include "common/io_error.h"
#include "common/runtime.h"
#include "common/unit.h"

namespace common {

namespace {

constexpr std::size_t kUserSlots = 20;

std::string StripBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

bool IsConsoleUnit(int number) { return number == 0 || number == 5 || number == 6; }

ErrorNumber OpenErrorNumber(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return ErrorNumber::kFileNotFound;  // no such file can exist
    case EMFILE:
    case ENFILE: return ErrorNumber::kTooManyOpenFiles;
    case ENOSPC: return ErrorNumber::kNoSpace;
    default: return ErrorNumber::kAccessNotAllowed;
  }
}

}  // namespace

Unit& Runtime::Find(int number, bool for_write, bool formatted) {
  for (const std::unique_ptr<Unit>& unit : slots_)
    if (unit->number() == number) return *unit;
  if (IsConsoleUnit(number)) return *console_unit_;
  return Bind(number, for_write, formatted);
}

std::string Runtime::NextFileName(int number) {
  std::string name;
  if (cursor_ < arguments_.size()) name = StripBlanks(arguments_[cursor_++]);
  while (name.empty()) name = StripBlanks(screen_.AskFileName(number));
  return name;
}

Unit& Runtime::Bind(int number, bool for_write, bool formatted) {
  std::string name = NextFileName(number);
  if (slots_.size() >= kUserSlots) throw RunTimeError(ErrorNumber::kTooManyUnits, Statement::kOpen, name);

  const Device* device = FindDevice(name, devices_);
  std::string canonical = device != nullptr ? std::string(device->name) : name;
  if (device != nullptr && canonical == "USER") canonical = "CON";
  bool is_nul = device != nullptr && device->name == "NUL";
  if (!is_nul) {
    for (const std::unique_ptr<Unit>& unit : slots_)
      if (unit->name() == canonical) throw RunTimeError(ErrorNumber::kAlreadyConnected, Statement::kOpen, name);
  }

  Unit::Kind kind;
  if (device != nullptr && device->console) {
    kind = Unit::Kind::kConsole;
  } else if (device != nullptr && device->error_stream) {
    kind = Unit::Kind::kErrorStream;
  } else {
    std::string path = device != nullptr ? std::string(device->path) : name;
    int flags = for_write ? (O_WRONLY | O_CREAT) : O_RDONLY;
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) throw RunTimeError(OpenErrorNumber(errno), Statement::kOpen, name);
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      ::close(fd);
      throw RunTimeError(ErrorNumber::kAccessNotAllowed, Statement::kOpen, name);
    }
    if (!is_nul) {
      // The same file under another spelling of its name is the same file.
      for (const std::unique_ptr<Unit>& unit : slots_) {
        if (unit->SameFile(info.st_dev, info.st_ino)) {
          ::close(fd);
          throw RunTimeError(ErrorNumber::kAlreadyConnected, Statement::kOpen, name);
        }
      }
    }
    if (device != nullptr && formatted)
      kind = Unit::Kind::kTerminalDevice;
    else
      kind = formatted ? Unit::Kind::kFormattedFile : Unit::Kind::kUnformattedFile;
    auto unit = std::make_unique<Unit>(screen_, number, canonical, kind, fd, is_nul);
    if (S_ISREG(info.st_mode)) unit->SetIdentity(info.st_dev, info.st_ino);
    slots_.push_back(std::move(unit));
    return *slots_.back();
  }
  slots_.push_back(std::make_unique<Unit>(screen_, number, canonical, kind, -1, false));
  return *slots_.back();
}

}  // namespace common
