// A unit's connection: its write buffer of one connection record, the read
// buffer, formatted lines, unformatted records and the closing.
#include "common/unit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>

#include "common/carriage_control.h"

namespace common {

namespace {

constexpr std::size_t kFileBuffer = 1024;  // record length of a disk file connection
// The full buffers a file on disk holds back before it writes them.
constexpr std::size_t kHeldBackLimit = 64 * kFileBuffer;
constexpr std::size_t kReadChunk = 65536;
constexpr std::size_t kLineKept = 4096;    // columns of an input line kept; the rest read as blanks
// The read buffer holds this many zero bytes after the data read, so that
// the line scan may look at whole blocks past the data's end.
constexpr std::size_t kScanPadding = 16;

// The first LF, CR or comma in [from, end), or `end`; may look at up to
// kScanPadding - 1 bytes after `end`, which must be readable and hold none
// of the three.
const char* FindLineMark(const char* from, const char* end) {
#if defined(__GNUC__)
  // Sixteen bytes at a time: the compiler's vector extension, which both
  // GCC and Clang lower to the target's vector compares.
  using Block = char __attribute__((vector_size(16)));
  for (const char* at = from; at < end; at += 16) {
    Block block;
    std::memcpy(&block, at, sizeof block);
    const auto marks = (block == '\n') | (block == '\r') | (block == ',');
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::memcpy(&first, &marks, 8);
    std::memcpy(&second, reinterpret_cast<const char*>(&marks) + 8, 8);
    if ((first | second) == 0) continue;
    std::size_t lane = 0;
    if constexpr (std::endian::native == std::endian::little) {
      lane = first != 0 ? std::countr_zero(first) / 8 : 8 + std::countr_zero(second) / 8;
    } else {
      lane = first != 0 ? std::countl_zero(first) / 8 : 8 + std::countl_zero(second) / 8;
    }
    return std::min(at + lane, end);
  }
  return end;
#else
  for (const char* at = from; at < end; ++at)
    if (*at == '\n' || *at == '\r' || *at == ',') return at;
  return end;
#endif
}

}  // namespace

Unit::~Unit() {
  if (fd_ >= 0) ::close(fd_);
}

// ---- writing

void Unit::BeginWrite() {
  if (written_) {
    last_was_write_ = true;
    return;
  }
  whole_on_disk_ = position_;
  if (!written_ && (kind_ == Kind::kFormattedFile || kind_ == Kind::kUnformattedFile)) {
    struct stat info;
    // Subtle: only a file that goes on past here is cut. Cutting a file to
    // nothing makes the file system write it to disk at its close, to guard
    // a replaced file; a new, empty file needs no cut.
    if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > position_ &&
        ::ftruncate(fd_, position_) != 0)
      Fail(ErrorNumber::kAccessNotAllowed, Statement::kWrite);
  }
  written_ = true;
  last_was_write_ = true;
}

void Unit::WriteLine(std::string_view line) {
  if (terminal()) {
    PutWithCarriageControl(terminal_line_, line, kind_ == Kind::kConsole ? screen_.pending() : pending_);
    Put(terminal_line_);
  } else if (out_ == nullptr && write_buffer_.size() + line.size() + 2 < kFileBuffer) {
    // The usual line: it and its CR LF fit in the buffer without filling
    // it, so no statement but a later one can flush it.
    write_buffer_.append(line.data(), line.size());
    write_buffer_.append("\r\n", 2);
    MarkWhole();
  } else {
    Put(line);
    Put("\r\n");
    MarkWhole();
  }
}

void Unit::WriteRecord(std::span<const std::byte> record) {
  bool first = !written_;
  BeginWrite();
  if (first && position_ == 0) {
    Put(std::string_view("\x4B", 1));  // the lead byte alone is a whole, empty file
    MarkWhole();
  }
  // A record whose segments fit in the buffer without filling it is framed
  // where it goes (no flush can fall inside it). Any other record of the
  // size these programs write is framed on the stack; a longer one in one
  // buffer for every record of the unit, so that there is no allocation per
  // record.
  std::array<char, 1040> framed;
  const std::size_t size = SegmentedSize(record.size());
  if (out_ == nullptr && write_buffer_.size() + size < kFileBuffer) {
    PutSegmentedRecord(write_buffer_.Extend(size), record);
  } else if (size <= framed.size()) {
    const char* end = PutSegmentedRecord(framed.data(), record);
    Put(std::string_view(framed.data(), static_cast<std::size_t>(end - framed.data())));
  } else {
    segments_.clear();
    AppendSegmentedRecord(segments_, record);
    Put(segments_);
  }
  MarkWhole();
  unformatted_written_ = true;
}

void Unit::Close() {
  if (closed_) return;
  closed_ = true;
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

void Unit::Put(std::string_view bytes) {
  if (out_ != nullptr) {
    // Straight to the stream's buffer (what write does after its checks);
    // a short write marks the stream bad, as write would.
    const auto size = static_cast<std::streamsize>(bytes.size());
    if (!*out_ || out_->rdbuf()->sputn(bytes.data(), size) != size) out_->setstate(std::ios::badbit);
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

void Unit::PutRaw(const std::string& bytes) {
  if (out_ != nullptr) {
    *out_ << bytes;
  } else if (fd_ >= 0) {
    write_buffer_.append(bytes.data(), bytes.size());
  }
}

void Unit::WriteBuffer::Grow(std::size_t wanted) {
  const std::size_t capacity = std::max({wanted, 2 * capacity_, kFileBuffer});
  // Allocated without being cleared: only bytes appended are written.
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void Unit::FlushBuffer(Statement statement) {
  if (statement == Statement::kWrite && on_disk()) {
    // Subtle: the buffer that a WRITE fills is held back and written with
    // the ones after it. Nothing but a failure could show when it reaches
    // the file, and a failure is still the WRITE's (see WriteHeldBack).
    if (held_back_.size() == 0) held_back_.Reserve(kHeldBackLimit);
    held_back_.append(write_buffer_.data(), write_buffer_.size());
    write_buffer_.clear();
    if (held_back_.size() >= kHeldBackLimit) WriteOut(held_back_, Statement::kWrite);
    return;
  }
  WriteHeldBack();
  WriteOut(write_buffer_, statement);
}

void Unit::WriteOut(WriteBuffer& bytes, Statement statement) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t count = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      // What came after the bytes that failed was never written.
      held_back_.clear();
      write_buffer_.clear();
      CutBackToWholeRecords(position_ + static_cast<off_t>(done));
      Fail(ErrorNumber::kNoSpace, statement);
    }
    done += static_cast<std::size_t>(count);
  }
  position_ += static_cast<off_t>(done);
  bytes.clear();
  const auto written = std::upper_bound(whole_in_buffer_.begin(), whole_in_buffer_.end(), position_);
  if (written != whole_in_buffer_.begin()) {
    whole_on_disk_ = *(written - 1);
    whole_in_buffer_.erase(whole_in_buffer_.begin(), written);
  }
}

// Subtle: after a failed write the file ends wherever the disk was full,
// possibly inside a record. Cut it back to the last whole record that
// reached it, and end an unformatted file there with its end-of-file mark,
// so that it holds exactly the records written before the failure.
void Unit::CutBackToWholeRecords(off_t on_disk) {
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

// ---- reading

namespace {

// Tells whether a line holds a comma, for readers that asked.
std::optional<std::string_view> WithComma(std::optional<std::string_view> line, bool* comma) {
  if (comma != nullptr) *comma = line && line->find(',') != std::string_view::npos;
  return line;
}

}  // namespace

std::optional<std::string_view> Unit::ReadOtherLine(bool* comma) {
  // A file's line first; the keyboard's lines never come from the buffer.
  if (read_pos_ < read_len_ && !ReadsKeyboard()) {
    // The whole line is in the buffer, and is handed out where it stands
    // (valid until the next read on this unit). One scan finds its end, a
    // CR that cuts it, and any comma before them.
    const char* const start = read_data_ + read_pos_;
    const char* const end = read_data_ + read_len_;
    const char* mark = FindLineMark(start, end);
    bool has_comma = false;
    while (mark != end && *mark == ',') {
      has_comma = true;
      mark = FindLineMark(mark + 1, end);
    }
    const char* line_end = mark;
    if (mark != end && *mark == '\r') {
      // Mostly the CR of a CR LF; anything after a CR is not part of the line.
      const void* found = mark + 1 != end && mark[1] == '\n'
                              ? mark + 1
                              : std::memchr(mark + 1, '\n', static_cast<std::size_t>(end - mark - 1));
      line_end = found != nullptr ? static_cast<const char*>(found) : end;
    }
    if (line_end != end) {
      read_pos_ = static_cast<std::size_t>(line_end + 1 - read_data_);
      std::string_view line(start, static_cast<std::size_t>(mark - start));
      if (line.size() >= unit_detail::kShortestChecked && line.size() <= unit_detail::kLongestChecked) {
        last_line_size_ = line.size();
        last_line_blocks_ = unit_detail::BlocksBeforeLast(line.size());
      } else {
        last_line_size_ = unit_detail::kNoLineSize;
      }
      if (line.size() > kLineKept) return WithComma(line.substr(0, kLineKept), comma);
      if (comma != nullptr) *comma = has_comma;
      return line;
    }
  }
  if (kind_ == Kind::kConsole) return WithComma(screen_.ReadLine(line_, name_), comma);
  if (kind_ == Kind::kTerminalDevice && in_ != nullptr) {
    // The keyboard through a unit of its own: its own pending line ends.
    if (pending_) PutRaw("\r\n");
    pending_ = false;
    return WithComma(screen_.ReadKeyboardLine(line_, name_), comma);
  }
  if (fd_ < 0 && in_ == nullptr && !has_text_) return WithComma(std::nullopt, comma);
  return WithComma(ReadLineAcrossFills(), comma);
}

// A line that does not end in the buffer: taken piece by piece across fills.
std::optional<std::string_view> Unit::ReadLineAcrossFills() {
  if (os_end_) return std::nullopt;
  line_.clear();
  bool any = false;
  bool cut = false;  // a CR or LF has ended the visible part of the line
  for (;;) {
    if (read_pos_ == read_len_ && !Fill()) break;
    const char* start = read_data_ + read_pos_;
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

bool Unit::Fill() {
  if (os_end_ || (fd_ < 0 && in_ == nullptr && !has_text_)) return false;
  if (text_.size() > kScanPadding) {
    // All but the text's last bytes where they stand: the bytes after the
    // stretch are the text's own, there to be looked at by the line scan.
    read_data_ = text_.data();
    read_pos_ = 0;
    read_len_ = text_.size() - kScanPadding;
    text_.remove_prefix(read_len_);
    position_ += static_cast<off_t>(read_len_);
    return true;
  }
  // Allocated without being cleared: only what a read fills is looked at.
  if (!read_buffer_) read_buffer_.reset(new char[kReadChunk + kScanPadding]);
  read_data_ = read_buffer_.get();
  std::int64_t count = 0;
  if (has_text_) {
    // The text's last bytes, with zero bytes after them.
    count = static_cast<std::int64_t>(text_.size());
    if (!text_.empty()) std::memcpy(read_buffer_.get(), text_.data(), text_.size());
    text_ = {};
  } else if (in_ != nullptr) {
    count = in_->rdbuf()->sgetn(read_buffer_.get(), static_cast<std::streamsize>(kReadChunk));
  } else {
    for (;;) {
      // A stop is taken here too: an input may never end a line (/dev/zero)
      // or wait for more (a FIFO).
      screen_.CheckStop();
      count = ::read(fd_, read_buffer_.get(), kReadChunk);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) Fail(ErrorNumber::kAccessNotAllowed, Statement::kRead);
      break;
    }
  }
  if (count <= 0) {
    os_end_ = true;
    return false;
  }
  read_pos_ = 0;
  read_len_ = static_cast<std::size_t>(count);
  position_ += count;
  std::memset(read_buffer_.get() + read_len_, 0, kScanPadding);
  return true;
}

int Unit::Next() {
  if (read_pos_ == read_len_ && !Fill()) return -1;
  return static_cast<unsigned char>(read_data_[read_pos_++]);
}

std::size_t Unit::Take(std::byte* to, std::size_t n) {
  std::size_t taken = 0;
  while (taken < n) {
    if (read_pos_ == read_len_ && !Fill()) break;
    std::size_t count = std::min(n - taken, read_len_ - read_pos_);
    if (to != nullptr) std::memcpy(to + taken, read_data_ + read_pos_, count);
    read_pos_ += count;
    taken += count;
  }
  return taken;
}

bool Unit::ReadRecord(std::span<std::byte> values, AtEnd at_end) {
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
      // A file these programs write ends at its mark. A byte behind it means
      // that the mark is a damaged length byte, and the rest of the file
      // would be dropped unseen.
      if (Next() >= 0) Fail(ErrorNumber::kIllegalStructure, Statement::kRead);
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

}  // namespace common
