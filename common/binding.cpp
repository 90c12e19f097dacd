// The unit table: finding a unit for a statement, and binding a unit at its
// first use to the next command-line argument, else to a name typed at the
// prompt, as a device or a file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <istream>
#include <ostream>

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

// The error of a disk file that cannot be opened. Only an input file can be
// "not found"; an output file that cannot be created is not allowed.
ErrorNumber OpenErrorNumber(int error, bool for_write) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:  // no such file can exist
      return for_write ? ErrorNumber::kAccessNotAllowed : ErrorNumber::kFileNotFound;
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
  // A prompt, or a file opened or created, is seen: what is held back goes first.
  WriteHeldBack();
  std::string name = NextFileName(number);
  if (slots_.size() >= kUserSlots) throw RunTimeError(ErrorNumber::kTooManyUnits, Statement::kOpen, name);

  const Device* device = FindDevice(name, devices_);
  if (device != nullptr) return BindDevice(number, *device, name.substr(0, name.rfind('.')), for_write, formatted);
  for (const std::unique_ptr<Unit>& unit : slots_)
    if (unit->key() == name) throw RunTimeError(ErrorNumber::kAlreadyConnected, Statement::kOpen, name);
  Unit::Kind kind = formatted ? Unit::Kind::kFormattedFile : Unit::Kind::kUnformattedFile;
  for (const MemoryFile& file : memory_files_) {
    if (file.name != name) continue;
    auto unit = std::make_unique<Unit>(screen_, number, name, kind, -1, false);
    if (file.out != nullptr) unit->UseStreams(nullptr, file.out);
    else unit->UseText(file.text);
    slots_.push_back(std::move(unit));
    return *slots_.back();
  }

  int flags = for_write ? (O_WRONLY | O_CREAT) : O_RDONLY;
  int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR) {  // a FIFO waiting for its other end, and a signal
    screen_.CheckStop();
    fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  }
  if (fd < 0) throw RunTimeError(OpenErrorNumber(errno, for_write), Statement::kOpen, name);
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    throw RunTimeError(ErrorNumber::kAccessNotAllowed, Statement::kOpen, name);
  }
  // The same file under another spelling of its name is the same file.
  for (const std::unique_ptr<Unit>& unit : slots_) {
    if (unit->SameFile(info.st_dev, info.st_ino)) {
      ::close(fd);
      throw RunTimeError(ErrorNumber::kAlreadyConnected, Statement::kOpen, name);
    }
  }
  if (guard_standard_streams_ && S_ISREG(info.st_mode)) {
    // The screen or standard error redirected to this very file (devices,
    // the null device among them, are shared freely).
    for (int standard : {1, 2}) {
      struct stat stream;
      if (::fstat(standard, &stream) == 0 && S_ISREG(stream.st_mode) && stream.st_dev == info.st_dev &&
          stream.st_ino == info.st_ino) {
        ::close(fd);
        throw RunTimeError(ErrorNumber::kAlreadyConnected, Statement::kOpen, name);
      }
    }
  }
  // An output on disk is held from its binding to its closing, so that a
  // second run writing it at the same time finds it in use and leaves it
  // alone. The lock belongs to this open file description: runs in one
  // process on different files never meet.
  if (for_write && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    throw RunTimeError(ErrorNumber::kAccessNotAllowed, Statement::kOpen, name);
  }
  auto unit = std::make_unique<Unit>(screen_, number, name, kind, fd, false);
  if (S_ISREG(info.st_mode)) unit->SetIdentity(info.st_dev, info.st_ino);
  slots_.push_back(std::move(unit));
  return *slots_.back();
}

// A unit bound to a device is named in reports as it was given, without its
// extension. A device is opened, never created: a printer or serial line
// that is not there fails the binding.
Unit& Runtime::BindDevice(int number, const Device& device, std::string name, bool for_write, bool formatted) {
  std::string key(device.name == "USER" ? "CON" : device.name);
  bool is_nul = device.name == "NUL";
  if (!is_nul) {
    for (const std::unique_ptr<Unit>& unit : slots_)
      if (unit->key() == key) throw RunTimeError(ErrorNumber::kAlreadyConnected, Statement::kOpen, name);
  }
  Unit::Kind kind = formatted ? Unit::Kind::kTerminalDevice : Unit::Kind::kUnformattedFile;
  int fd = -1;
  if (!device.path.empty()) {
    // Subtle: a serial line may wait for its carrier when opened; the
    // handle is opened without waiting and then made blocking again.
    std::string path(device.path);
    fd = ::open(path.c_str(), (for_write ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat info;
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode))) {
      ::close(fd);
      fd = -1;
    }
    if (fd >= 0) {
      int status = ::fcntl(fd, F_GETFL);
      if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        fd = -1;
      }
    }
    if (fd < 0) throw RunTimeError(ErrorNumber::kAccessNotAllowed, Statement::kOpen, name);
  }
  auto unit = std::make_unique<Unit>(screen_, number, std::move(name), kind, fd, is_nul);
  unit->SetKey(std::move(key));
  Console& console = screen_.console();
  if (device.console) unit->UseStreams(&console.in, &console.out);
  if (device.error_stream) unit->UseStreams(nullptr, &console.err);
  slots_.push_back(std::move(unit));
  return *slots_.back();
}

}  // namespace common
