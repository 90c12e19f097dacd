// Unit table, binding of units to files and devices, the console with its
// carriage control, formatted and unformatted statements, stops and closing.
#include "common/runtime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "common/io_error.h"
#include "common/segmented_file.h"

namespace common {

namespace {

constexpr std::size_t kUserSlots = 20;
constexpr std::size_t kFileBuffer = 1024;     // record length of a disk file connection
constexpr std::size_t kReadChunk = 65536;
constexpr std::size_t kTerminalRecord = 132;  // longest keyboard line
constexpr std::size_t kLineKept = 4096;       // columns of an input line kept; the rest read as blanks
constexpr char kCtrlZ = 0x1A;
constexpr std::string_view kStopMessage = "Stop - Program terminated.";

constexpr std::size_t kLongestFileName = 4096;  // the longest path the system opens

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
    int c = buffer->sbumpc();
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

std::string StripBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

bool IsConsoleUnit(int number) { return number == 0 || number == 5 || number == 6; }

// The device a name stands for, if any: the part before the last ".",
// of 3 or 4 characters, matched ignoring case.
struct Device {
  std::string_view name;      // canonical name, used in reports
  std::string_view path;      // opened by path; empty for the console and standard error
  bool console = false;
  bool error_stream = false;
  bool extra_printer = false;  // known only to programs with the extra printers
};

constexpr Device kDevices[] = {
    {"CON", "", true, false, false},          {"USER", "", true, false, false},
    {"ERR", "", false, true, false},          {"PRN", "/dev/lp0", false, false, false},
    {"LPT1", "/dev/lp0", false, false, false}, {"COM1", "/dev/ttyS0", false, false, false},
    {"AUX", "/dev/ttyS0", false, false, false}, {"LINE", "/dev/ttyS0", false, false, false},
    {"NUL", "/dev/null", false, false, false}, {"LPT2", "/dev/lp1", false, false, true},
    {"LPT3", "/dev/lp2", false, false, true},  {"LPT4", "/dev/lp3", false, false, true},
};

const Device* FindDevice(std::string_view name, DeviceSet devices) {
  std::size_t dot = name.rfind('.');
  std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
  if (base.size() < 3 || base.size() > 4) return nullptr;
  for (const Device& device : kDevices) {
    if (device.extra_printer && devices != DeviceSet::kWithExtraPrinters) continue;
    if (device.name.size() != base.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < base.size(); ++i) {
      char c = base[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != device.name[i]) same = false;
    }
    if (same) return &device;
  }
  return nullptr;
}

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

// One connection of the unit table.
class Unit : public ByteSource {
 public:
  enum class Kind { kConsole, kErrorStream, kTerminalDevice, kFormattedFile, kUnformattedFile };

  Unit(Runtime& runtime, int number, std::string name, Kind kind, int fd, bool is_nul)
      : runtime_(runtime), number_(number), name_(std::move(name)), kind_(kind), fd_(fd), is_nul_(is_nul) {}
  ~Unit() override {
    if (fd_ >= 0) ::close(fd_);
  }

  int number() const { return number_; }
  const std::string& name() const { return name_; }
  Kind kind() const { return kind_; }
  bool is_nul() const { return is_nul_; }
  bool terminal() const { return kind_ == Kind::kConsole || kind_ == Kind::kErrorStream || kind_ == Kind::kTerminalDevice; }
  bool SameFile(dev_t device, ino_t inode) const { return has_identity_ && device == device_ && inode == inode_; }
  void SetIdentity(dev_t device, ino_t inode) {
    has_identity_ = true;
    device_ = device;
    inode_ = inode;
  }

  [[noreturn]] void Fail(ErrorNumber number, Statement statement) const {
    throw RunTimeError(number, statement, name_);
  }

  // ---- writing

  void WriteLine(std::string_view line) {
    if (terminal()) {
      WriteWithCarriageControl(line);
    } else {
      Put(line);
      Put("\r\n");
      MarkWhole();
    }
  }

  void WriteRecord(std::span<const std::byte> record) {
    bool first = !written_;
    BeginWrite();
    if (first && position_ == 0) {
      Put(std::string_view("\x4B", 1));  // the lead byte alone is a whole, empty file
      MarkWhole();
    }
    std::string bytes;
    bytes.reserve(record.size() + 2 * (record.size() / kSegmentData + 1));
    AppendSegmentedRecord(bytes, record);
    Put(bytes);
    MarkWhole();
    unformatted_written_ = true;
  }

  // Ends the connection: flushes the buffer, writes the end-of-file mark of
  // an unformatted file last written, ends a pending terminal line.
  void Close() {
    if (closed_) return;
    closed_ = true;
    if (kind_ == Kind::kErrorStream && pending_) runtime_.console_.err << "\r\n";
    if (!broken_) {
      if (kind_ == Kind::kTerminalDevice && pending_) PutRaw("\r\n");
      if (last_was_write_ && unformatted_written_) PutRaw(std::string(1, static_cast<char>(kEndMark)));
      FlushBuffer(Statement::kClose);
    }
    last_was_write_ = false;
    if (fd_ >= 0) {
      int fd = fd_;
      fd_ = -1;
      if (::close(fd) != 0 && errno != EINTR) Fail(ErrorNumber::kNoSpace, Statement::kClose);
    }
  }

  // ---- reading

  // The next line of a formatted file, cut at its line end. Nothing at end of file.
  std::optional<std::string_view> ReadLine() {
    if (kind_ == Kind::kConsole) return runtime_.ReadKeyboardLine(line_, name_);
    if (fd_ < 0) return std::nullopt;
    if (read_pos_ < read_len_) {
      // The usual case: the whole line is in the buffer, and is handed out
      // where it stands (valid until the next read on this unit).
      const char* start = read_buffer_.data() + read_pos_;
      const void* found = std::memchr(start, '\n', read_len_ - read_pos_);
      if (found != nullptr) {
        std::string_view line(start, static_cast<std::size_t>(static_cast<const char*>(found) - start));
        read_pos_ += line.size() + 1;
        std::size_t cr = line.find('\r');
        if (cr != std::string_view::npos) line = line.substr(0, cr);
        return line.substr(0, kLineKept);
      }
    }
    if (os_end_) return std::nullopt;
    line_.clear();
    bool any = false;
    bool cut = false;  // a CR or LF has ended the visible part of the line
    for (;;) {
      if (read_pos_ == read_len_ && !Fill()) break;
      const char* start = read_buffer_.data() + read_pos_;
      std::size_t available = read_len_ - read_pos_;
      const void* found = std::memchr(start, '\n', available);
      std::size_t count = found ? static_cast<std::size_t>(static_cast<const char*>(found) - start) : available;
      any = true;
      if (!cut) {
        std::string_view piece(start, count);
        std::size_t cr = piece.find('\r');
        if (cr != std::string_view::npos) {
          piece = piece.substr(0, cr);
          cut = true;
        }
        std::size_t room = kLineKept - std::min(kLineKept, line_.size());
        line_.append(piece.data(), std::min(room, piece.size()));
      }
      read_pos_ += count;
      if (found) {
        ++read_pos_;
        return std::string_view(line_);
      }
    }
    if (!any) return std::nullopt;
    return std::string_view(line_);
  }

  // Bytes of an unformatted file.
  int Next() override {
    if (read_pos_ == read_len_ && !Fill()) return -1;
    return static_cast<unsigned char>(read_buffer_[read_pos_++]);
  }

  std::size_t Take(std::byte* to, std::size_t n) override {
    std::size_t taken = 0;
    while (taken < n) {
      if (read_pos_ == read_len_ && !Fill()) break;
      std::size_t count = std::min(n - taken, read_len_ - read_pos_);
      if (to != nullptr) std::memcpy(to + taken, read_buffer_.data() + read_pos_, count);
      read_pos_ += count;
      taken += count;
    }
    return taken;
  }

  bool ReadRecord(std::span<std::byte> values, AtEnd at_end) {
    if (last_was_write_) {
      // A READ after a WRITE: the end-of-file mark goes out first, and the
      // READ then stands on it.
      if (unformatted_written_) PutRaw(std::string(1, static_cast<char>(kEndMark)));
      FlushBuffer(Statement::kRead);
      last_was_write_ = false;
      unformatted_written_ = false;
      at_end_mark_ = true;
    }
    if (at_end_mark_) {
      if (at_end == AtEnd::kBranch) return false;
      Fail(ErrorNumber::kEndOfFile, Statement::kRead);
    }
    if (!lead_byte_read_) {
      RecordStatus lead = ReadLeadByte(*this);
      if (lead == RecordStatus::kPhysicalEnd) Fail(ErrorNumber::kEndOfFile, Statement::kRead);
      if (lead != RecordStatus::kRecord) Fail(ErrorNumber::kIllegalStructure, Statement::kRead);
      lead_byte_read_ = true;
    }
    switch (ReadSegmentedRecord(*this, values)) {
      case RecordStatus::kRecord: return true;
      case RecordStatus::kAtEndMark:
        at_end_mark_ = true;
        if (at_end == AtEnd::kBranch) return false;
        Fail(ErrorNumber::kEndOfFile, Statement::kRead);
      case RecordStatus::kPhysicalEnd:
        // The data stop where a record should start and no end mark says
        // that the file is complete: never taken as a normal end.
        Fail(ErrorNumber::kEndOfFile, Statement::kRead);
      case RecordStatus::kIllegalStructure: Fail(ErrorNumber::kIllegalStructure, Statement::kRead);
      case RecordStatus::kShortRecord: Fail(ErrorNumber::kTooManyBytesRead, Statement::kRead);
    }
    Fail(ErrorNumber::kIllegalStructure, Statement::kRead);
  }

 private:
  friend class common::Runtime;

  // The first WRITE on a sequential file cuts the file at the current
  // position, so what was there before is replaced.
  void BeginWrite() {
    if (written_) {
      last_was_write_ = true;
      return;
    }
    whole_on_disk_ = position_;
    if (!written_ && (kind_ == Kind::kFormattedFile || kind_ == Kind::kUnformattedFile)) {
      struct stat info;
      if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd_, position_) != 0)
        Fail(ErrorNumber::kAccessNotAllowed, Statement::kWrite);
    }
    written_ = true;
    last_was_write_ = true;
  }

  void WriteWithCarriageControl(std::string_view line) {
    char control = line.empty() ? ' ' : line[0];
    std::string_view text = line.empty() ? std::string_view() : line.substr(1);
    bool& pending = kind_ == Kind::kConsole ? runtime_.screen_pending_ : pending_;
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
    Put(bytes);
  }

  void Put(std::string_view bytes) {
    if (kind_ == Kind::kConsole) {
      runtime_.console_.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      return;
    }
    if (kind_ == Kind::kErrorStream) {
      runtime_.console_.err.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      return;
    }
    // Subtle: the buffer holds one connection record (1024 bytes); a write
    // that fails is reported by the statement that fills it.
    while (!bytes.empty()) {
      std::size_t room = kFileBuffer - write_buffer_.size();
      std::size_t count = std::min(room, bytes.size());
      write_buffer_.append(bytes.data(), count);
      bytes.remove_prefix(count);
      if (write_buffer_.size() == kFileBuffer) FlushBuffer(Statement::kWrite);
    }
  }

  void PutRaw(const std::string& bytes) {
    if (kind_ == Kind::kConsole) {
      runtime_.console_.out << bytes;
    } else if (fd_ >= 0) {
      write_buffer_ += bytes;
    }
  }

  void FlushBuffer(Statement statement) {
    std::size_t done = 0;
    while (done < write_buffer_.size()) {
      ssize_t count = ::write(fd_, write_buffer_.data() + done, write_buffer_.size() - done);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        write_buffer_.clear();
        CutBackToWholeRecords(position_ + static_cast<off_t>(done));
        Fail(ErrorNumber::kNoSpace, statement);
      }
      done += static_cast<std::size_t>(count);
    }
    position_ += static_cast<off_t>(done);
    write_buffer_.clear();
    if (!whole_in_buffer_.empty()) {
      whole_on_disk_ = whole_in_buffer_.back();
      whole_in_buffer_.clear();
    }
  }

  // Records (or lines) that were handed to the buffer whole end here.
  void MarkWhole() { whole_in_buffer_.push_back(position_ + static_cast<off_t>(write_buffer_.size())); }

  // Subtle: after a failed write the file ends wherever the disk was full,
  // possibly inside a record. Cut it back to the last whole record that
  // reached it, and end an unformatted file there with its end-of-file mark,
  // so that it holds exactly the records written before the failure.
  void CutBackToWholeRecords(off_t on_disk) {
    broken_ = true;
    off_t whole = whole_on_disk_;
    for (off_t end : whole_in_buffer_)
      if (end <= on_disk) whole = end;
    whole_in_buffer_.clear();
    struct stat info;
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd_, whole) != 0) return;
    if (kind_ == Kind::kUnformattedFile && whole > 0) {
      const char mark = static_cast<char>(kEndMark);
      if (::pwrite(fd_, &mark, 1, whole) != 1) (void)::ftruncate(fd_, whole);
    }
  }

  bool Fill() {
    if (os_end_ || fd_ < 0) return false;
    if (read_buffer_.size() != kReadChunk) read_buffer_.resize(kReadChunk);
    for (;;) {
      ssize_t count = ::read(fd_, read_buffer_.data(), kReadChunk);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) Fail(ErrorNumber::kAccessNotAllowed, Statement::kRead);
      if (count == 0) {
        os_end_ = true;
        return false;
      }
      read_pos_ = 0;
      read_len_ = static_cast<std::size_t>(count);
      position_ += count;
      return true;
    }
  }

  Runtime& runtime_;
  int number_;
  std::string name_;
  Kind kind_;
  int fd_;
  bool is_nul_;
  bool has_identity_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;

  bool closed_ = false;
  bool written_ = false;           // the first WRITE (which truncates) has happened
  bool last_was_write_ = false;
  bool unformatted_written_ = false;
  bool pending_ = false;           // terminal devices other than the console
  off_t position_ = 0;
  std::string write_buffer_;
  off_t whole_on_disk_ = 0;             // file offset after the last whole record that reached the file
  std::vector<off_t> whole_in_buffer_;  // file offsets after the whole records still in the buffer
  bool broken_ = false;                 // a write failed; the file was cut back to whole records

  std::vector<char> read_buffer_;
  std::size_t read_pos_ = 0;
  std::size_t read_len_ = 0;
  bool os_end_ = false;
  bool lead_byte_read_ = false;
  bool at_end_mark_ = false;
  std::string line_;
};

Runtime::Runtime(Console console, std::vector<std::string> arguments, DeviceSet devices)
    : console_(console), arguments_(std::move(arguments)), devices_(devices) {
  console_unit_ = std::make_unique<Unit>(*this, 6, "CON", Unit::Kind::kConsole, -1, false);
}

Runtime::~Runtime() {
  try {
    CloseAll();
  } catch (...) {
    // A destructor cannot report; RunProgram closes explicitly first.
  }
}

Unit& Runtime::Find(int number, bool for_write, bool formatted) {
  for (const std::unique_ptr<Unit>& unit : slots_)
    if (unit->number() == number) return *unit;
  if (IsConsoleUnit(number)) return *console_unit_;
  return Bind(number, for_write, formatted);
}

std::string Runtime::NextFileName(int number) {
  std::string name;
  if (cursor_ < arguments_.size()) name = StripBlanks(arguments_[cursor_++]);
  while (name.empty()) {
    EndPendingLine();
    console_.out << "File name missing or blank - please enter file name\r\nUNIT " << number << "? ";
    console_.out.flush();
    std::string reply;
    bool longer = false;
    // A reply is used whole, up to the longest name a path can have.
    if (!ReadConsoleLine(console_.in, reply, kLongestFileName, longer)) {
      screen_pending_ = true;  // the prompt line is still open on the screen
      throw RunTimeError(ErrorNumber::kEndOfFile, Statement::kRead, "CON");
    }
    name = StripBlanks(reply);
  }
  return name;
}

Unit& Runtime::Bind(int number, bool for_write, bool formatted) {
  std::string name = NextFileName(number);
  if (slots_.size() >= kUserSlots) throw RunTimeError(ErrorNumber::kTooManyUnits, Statement::kOpen, name);

  const Device* device = FindDevice(name, devices_);
  std::string canonical = device != nullptr ? std::string(device->name) : name;
  if (canonical == "USER") canonical = "CON";
  bool is_nul = device != nullptr && device->name == "NUL";
  if (!is_nul) {
    for (const std::unique_ptr<Unit>& unit : slots_)
      if (unit->name() == canonical) throw RunTimeError(ErrorNumber::kAlreadyConnected, Statement::kOpen, name);
  }

  Unit::Kind kind;
  int fd = -1;
  if (device != nullptr && device->console) {
    kind = Unit::Kind::kConsole;
  } else if (device != nullptr && device->error_stream) {
    kind = Unit::Kind::kErrorStream;
  } else {
    std::string path = device != nullptr ? std::string(device->path) : name;
    int flags = for_write ? (O_WRONLY | O_CREAT) : O_RDONLY;
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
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
    auto unit = std::make_unique<Unit>(*this, number, canonical, kind, fd, is_nul);
    if (S_ISREG(info.st_mode)) unit->SetIdentity(info.st_dev, info.st_ino);
    slots_.push_back(std::move(unit));
    return *slots_.back();
  }
  slots_.push_back(std::make_unique<Unit>(*this, number, canonical, kind, -1, false));
  return *slots_.back();
}

void Runtime::EndPendingLine() {
  if (screen_pending_) {
    console_.out << "\r\n";
    screen_pending_ = false;
  }
}

std::optional<std::string_view> Runtime::ReadKeyboardLine(std::string& line, const std::string& name) {
  EndPendingLine();
  console_.out.flush();
  bool longer = false;
  if (!ReadConsoleLine(console_.in, line, kTerminalRecord, longer)) return std::nullopt;
  if (longer) throw RunTimeError(ErrorNumber::kTerminalBufferOverflow, Statement::kRead, name);
  if (!line.empty() && line.back() == kCtrlZ) return std::nullopt;
  return std::string_view(line);
}

void Runtime::Write(int unit, const Layout& layout, std::span<const OutValue> values) {
  if (closed_) throw std::logic_error("WRITE after the units were closed");
  Unit& target = Find(unit, true, true);
  target.BeginWrite();
  FormatRecords(layout, values, [&target](std::string_view line) { target.WriteLine(line); });
}

bool Runtime::Read(int unit, const Layout& layout, std::span<const InTarget> targets, AtEnd at_end) {
  if (closed_) throw std::logic_error("READ after the units were closed");
  Unit& source = Find(unit, false, true);
  std::optional<std::string_view> first = source.ReadLine();
  bool complete = false;
  if (first) {
    try {
      complete = ParseRecords(layout, *first, [&source] { return source.ReadLine(); }, targets);
    } catch (const ConversionError& error) {
      throw RunTimeError(error.number(), Statement::kRead, source.name());
    }
  }
  if (complete) return true;
  if (at_end == AtEnd::kBranch) return false;
  throw RunTimeError(ErrorNumber::kEndOfFile, Statement::kRead, source.name());
}

void Runtime::WriteLine(int unit, std::string_view line) {
  if (closed_) throw std::logic_error("WRITE after the units were closed");
  Unit& target = Find(unit, true, true);
  target.BeginWrite();
  target.WriteLine(line);
}

std::optional<std::string_view> Runtime::ReadLine(int unit, AtEnd at_end) {
  if (closed_) throw std::logic_error("READ after the units were closed");
  Unit& source = Find(unit, false, true);
  std::optional<std::string_view> line = source.ReadLine();
  if (!line && at_end == AtEnd::kError) throw RunTimeError(ErrorNumber::kEndOfFile, Statement::kRead, source.name());
  return line;
}

void Runtime::WriteRecord(int unit, std::span<const std::byte> record) {
  if (closed_) throw std::logic_error("WRITE after the units were closed");
  Find(unit, true, false).WriteRecord(record);
}

bool Runtime::ReadRecord(int unit, std::span<std::byte> values, AtEnd at_end) {
  if (closed_) throw std::logic_error("READ after the units were closed");
  return Find(unit, false, false).ReadRecord(values, at_end);
}

const std::string& Runtime::FileName(int unit) { return Find(unit, false, true).name(); }

void Runtime::WriteStop(int exit_code) {
  EndPendingLine();
  console_.out << kStopMessage << "\r\n";
  // The stop line is ended once more when the console closes, so a run
  // that stops leaves one empty line after the message.
  screen_pending_ = true;
  throw StopRequest{exit_code};
}

void Runtime::Stop() { WriteStop(0); }
void Runtime::StopDataError() { WriteStop(2); }

void Runtime::CloseAll() {
  if (closed_) return;
  closed_ = true;
  std::optional<RunTimeError> first_error;
  for (const std::unique_ptr<Unit>& unit : slots_) {
    try {
      unit->Close();
    } catch (const RunTimeError& error) {
      if (!first_error) first_error = error;
    }
  }
  EndPendingLine();
  console_.out.flush();
  console_.err.flush();
  if (!first_error && !console_.out) first_error = RunTimeError(ErrorNumber::kNoSpace, Statement::kClose, "CON");
  if (first_error) throw *first_error;
}

int RunProgram(Runtime& runtime, const std::function<void(Runtime&)>& body) {
  int exit_code = 0;
  try {
    body(runtime);
  } catch (const StopRequest& stop) {
    exit_code = stop.exit_code;
  } catch (const RunTimeError& error) {
    runtime.console().err << error.Report();
    exit_code = 1;
  } catch (const MathDomainError&) {
    runtime.console().err << MathDomainError::Report();
    exit_code = 1;
  }
  try {
    runtime.CloseAll();
  } catch (const RunTimeError& error) {
    if (exit_code != 1) {
      runtime.console().err << error.Report();
      runtime.console().err.flush();
      exit_code = 1;
    }
  }
  return exit_code;
}

}  // namespace common

namespace common {

int RunMain(int argc, char** argv, const std::function<void(Runtime&)>& body, DeviceSet devices) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  Runtime runtime(Console{std::cin, std::cout, std::cerr}, std::move(arguments), devices);
  return RunProgram(runtime, body);
}

}  // namespace common
