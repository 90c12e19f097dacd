// One connection of the unit table: the console, a terminal device, or a
// formatted or unformatted file, with its write buffer of one connection
// record and its read buffer. A unit bound to CON, USER or ERR by name is a
// connection of its own over the console's streams.
#pragma once

#include <sys/types.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/io_error.h"
#include "common/runtime.h"
#include "common/segmented_file.h"

namespace common {

namespace unit_detail {

// Lines of this many characters are checked whole by IsPlainText.
inline constexpr std::size_t kShortestChecked = 16;
inline constexpr std::size_t kLongestChecked = 128;
// The last line's size when it is not one of those.
inline constexpr std::size_t kNoLineSize = std::size_t{1} << 62;

}  // namespace unit_detail

class Unit : public ByteSource {
 public:
  // kConsole is the keyboard and screen that units 0, 5 and 6 use unless the
  // program binds them: it shares the screen's pending line. Every other
  // terminal connection has a pending line of its own.
  enum class Kind { kConsole, kTerminalDevice, kFormattedFile, kUnformattedFile };

  // Takes ownership of `fd` (-1 for a unit over the console's streams).
  Unit(Screen& screen, int number, std::string name, Kind kind, int fd, bool is_nul)
      : screen_(screen), number_(number), name_(std::move(name)), kind_(kind), fd_(fd), is_nul_(is_nul) {}
  ~Unit() override;
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  int number() const { return number_; }
  const std::string& name() const { return name_; }
  // What two bindings of the same file or device have in common: the device
  // (USER is CON) or the file name.
  const std::string& key() const { return key_.empty() ? name_ : key_; }
  void SetKey(std::string key) { key_ = std::move(key); }
  // Reads the unit's file from `text` where it stands instead of from a
  // handle; the text must outlive the unit.
  void UseText(std::string_view text) { text_ = text; has_text_ = true; }
  // Puts the unit on the console's streams instead of a handle: `in` is
  // read (null: nothing to read), `out` written.
  void UseStreams(std::istream* in, std::ostream* out) {
    in_ = in;
    out_ = out;
  }
  Kind kind() const { return kind_; }
  bool is_nul() const { return is_nul_; }
  bool terminal() const {
    return kind_ == Kind::kConsole || kind_ == Kind::kTerminalDevice;
  }
  bool SameFile(dev_t device, ino_t inode) const { return has_identity_ && device == device_ && inode == inode_; }
  // A file on disk (not a device, a pipe or a file in memory); its identity
  // is set when it is bound.
  bool on_disk() const { return has_identity_; }
  void SetIdentity(dev_t device, ino_t inode) {
    has_identity_ = true;
    device_ = device;
    inode_ = inode;
  }

  [[noreturn]] void Fail(ErrorNumber number, Statement statement) const {
    throw RunTimeError(number, statement, name_);
  }

  // ---- writing

  // Starts a WRITE statement. The first WRITE on a sequential file cuts the
  // file at the current position, so what was there before is replaced.
  void BeginWrite();
  // One formatted line: with carriage control on a terminal, else ended by CR LF.
  void WriteLine(std::string_view line);
  // One unformatted record, after the lead byte when the file is new.
  void WriteRecord(std::span<const std::byte> record);

  // Ends the connection: flushes the buffer, writes the end-of-file mark of
  // an unformatted file last written, ends a pending terminal line.
  void Close();

  // A file on disk holds back the buffers that its WRITEs fill, and writes
  // them together: at the next buffer that fills past kHeldBackLimit bytes,
  // at its closing or a READ of it, or when the runtime asks (before any
  // statement on another unit that could be seen, see Runtime). A failure
  // is then reported as the WRITE that filled the buffer would have been,
  // and the file is cut back the same way.
  void WriteHeldBack() {
    if (held_back_.size() != 0) WriteOut(held_back_, Statement::kWrite);
  }

  // ---- reading

  // The next line of a formatted file, cut at its line end. Nothing at end
  // of file. `comma`, when given, is set to whether the line holds a comma.
  std::optional<std::string_view> ReadLine(bool* comma = nullptr) {
    // Lines of a file are mostly as long as the one before (card images,
    // compressed lines): such a line, whole in the buffer, is taken inline.
    if (comma == nullptr) {
      if (std::optional<std::string_view> line = LineOfLastLength<false>()) return line;
    } else if (std::optional<std::string_view> line = LineOfLastLength<true>()) {
      *comma = false;
      return line;
    }
    return ReadOtherLine(comma);
  }

  // Unformatted READ of one record into `values` (see Runtime::ReadRecord).
  bool ReadRecord(std::span<std::byte> values, AtEnd at_end);

  // Bytes of an unformatted file.
  int Next() override;
  std::size_t Take(std::byte* to, std::size_t n) override;

 private:
  void Put(std::string_view bytes);
  void PutRaw(const std::string& bytes);
  void FlushBuffer(Statement statement);
  class WriteBuffer;
  // Writes `bytes` (the held-back buffers or the buffer) at the file position.
  void WriteOut(WriteBuffer& bytes, Statement statement);
  // Records (or lines) that were handed to the buffer whole end here.
  void MarkWhole() {
    whole_in_buffer_.push_back(position_ + static_cast<off_t>(held_back_.size() + write_buffer_.size()));
  }
  void CutBackToWholeRecords(off_t on_disk);
  bool Fill();
  bool ReadsKeyboard() const { return kind_ == Kind::kConsole || (kind_ == Kind::kTerminalDevice && in_ != nullptr); }
  // The next line when it is as long as the last line scanned, ends there
  // with CR LF or LF, and lies whole in the buffer with a byte to spare;
  // `kWithComma`: and holds no comma. Nothing otherwise (the line is then
  // left to ReadOtherLine).
  template <bool kWithComma>
  std::optional<std::string_view> LineOfLastLength();
  std::optional<std::string_view> ReadOtherLine(bool* comma);
  std::optional<std::string_view> ReadLineAcrossFills();

  Screen& screen_;
  int number_;
  std::string name_;
  Kind kind_;
  int fd_;
  bool is_nul_;
  std::string key_;
  std::istream* in_ = nullptr;   // console streams of a unit that has no handle
  std::ostream* out_ = nullptr;
  bool has_identity_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;

  bool closed_ = false;
  bool written_ = false;           // the first WRITE (which truncates) has happened
  bool last_was_write_ = false;
  bool unformatted_written_ = false;
  bool pending_ = false;           // terminal devices other than the console
  off_t position_ = 0;
  // The bytes written and not yet handed to the file: a plain run of
  // characters that keeps its room, so that a line goes in as one copy.
  class WriteBuffer {
   public:
    std::size_t size() const { return size_; }
    const char* data() const { return data_.get(); }
    void clear() { size_ = 0; }
    void append(const char* bytes, std::size_t count) {
      if (count == 0) return;
      if (size_ + count > capacity_) Grow(size_ + count);
      std::memcpy(data_.get() + size_, bytes, count);
      size_ += count;
    }
    void Reserve(std::size_t capacity) {
      if (capacity > capacity_) Grow(capacity);
    }
    // Room for `count` more bytes at the end, to be written there.
    char* Extend(std::size_t count) {
      if (size_ + count > capacity_) Grow(size_ + count);
      char* at = data_.get() + size_;
      size_ += count;
      return at;
    }

   private:
    void Grow(std::size_t wanted);
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };
  WriteBuffer write_buffer_;
  WriteBuffer held_back_;               // full buffers not yet written; the file position is their start
  off_t whole_on_disk_ = 0;             // file offset after the last whole record that reached the file
  std::vector<off_t> whole_in_buffer_;  // file offsets after the whole records not yet written, in order
  bool broken_ = false;                 // a write failed; the file was cut back to whole records

  std::string terminal_line_;  // a terminal line with its carriage control, as written
  std::string segments_;       // an unformatted record with its segment bytes, as written

  std::unique_ptr<char[]> read_buffer_;  // data, then zero bytes for the line scan
  // What is read: the read buffer, or a stretch of `text_` where it stands
  // (its bytes after the stretch readable, as the line scan needs).
  const char* read_data_ = nullptr;
  std::string_view text_;   // the rest of a file read in place
  bool has_text_ = false;
  // The size of the last line scanned in the buffer when it is one that
  // LineOfLastLength checks (kShortestChecked to kLongestChecked), else
  // kNoLineSize. Set only from a file's lines, never from the keyboard's.
  std::size_t last_line_size_ = unit_detail::kNoLineSize;
  std::size_t last_line_blocks_ = 0;  // unit_detail::BlocksBeforeLast(last_line_size_)
  std::size_t read_pos_ = 0;
  std::size_t read_len_ = 0;
  bool os_end_ = false;
  bool lead_byte_read_ = false;
  bool at_end_mark_ = false;
  std::string line_;
};

namespace unit_detail {

// The sixteen-character blocks before the last one that IsPlainText tests
// for a line of `count` (kShortestChecked to kLongestChecked) characters.
constexpr std::size_t BlocksBeforeLast(std::size_t count) { return (count - 1) / 16; }

// True when every one of the `count` (kShortestChecked to kLongestChecked)
// characters at `text` is above CR and below 0x80, and (`kWithComma`) none
// is a comma: then no LF or CR ends the line early. A line that fails is
// not wrong, only left to the full scan. Every block is tested and the
// answer taken once, reading nothing outside the characters. `blocks` is
// BlocksBeforeLast(count).
template <bool kWithComma>
inline bool IsPlainText(const char* text, std::size_t count, std::size_t blocks) {
#if defined(__GNUC__)
  // Sixteen bytes at a time: the compiler's vector extension, which both
  // GCC and Clang lower to the target's vector compares. Bytes from 0x80 on
  // are negative here and fail with the control characters.
  using Block = signed char __attribute__((vector_size(16)));
  auto plain = [](const char* at) {
    Block block;
    std::memcpy(&block, at, sizeof block);
    if constexpr (kWithComma) return (block > '\r') & (block != ',');
    return block > '\r';
  };
  // The last sixteen characters, then the blocks before them, unrolled.
  auto all = plain(text + count - 16);
  switch (blocks) {
    case 7: all &= plain(text + 96); [[fallthrough]];
    case 6: all &= plain(text + 80); [[fallthrough]];
    case 5: all &= plain(text + 64); [[fallthrough]];
    case 4: all &= plain(text + 48); [[fallthrough]];
    case 3: all &= plain(text + 32); [[fallthrough]];
    case 2: all &= plain(text + 16); [[fallthrough]];
    case 1: all &= plain(text); [[fallthrough]];
    case 0: break;
    default: __builtin_unreachable();
  }
#if defined(__SSE2__)
  // One byte mask of the sixteen lanes.
  using Bytes = char __attribute__((vector_size(16)));
  return __builtin_ia32_pmovmskb128(reinterpret_cast<Bytes>(all)) == 0xFFFF;
#else
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  std::memcpy(&first, &all, 8);
  std::memcpy(&second, reinterpret_cast<const char*>(&all) + 8, 8);
  return (first & second) == ~std::uint64_t{0};
#endif
#else
  for (std::size_t at = 0; at < count; ++at) {
    const auto c = static_cast<signed char>(text[at]);
    if (c <= '\r' || (kWithComma && c == ',')) return false;
  }
  return true;
#endif
}

}  // namespace unit_detail

template <bool kWithComma>
inline std::optional<std::string_view> Unit::LineOfLastLength() {
  // Subtle: no size check and no keyboard check here. The size is one that
  // IsPlainText takes, or kNoLineSize, which no buffer holds; and a unit
  // that reads the keyboard never sets it.
  const std::size_t size = last_line_size_;
  if (read_len_ - read_pos_ <= size + 1) return std::nullopt;
  const char* const start = read_data_ + read_pos_;
  std::uint16_t line_end = 0;
  std::memcpy(&line_end, start + size, sizeof line_end);
  constexpr std::uint16_t kCrLf = std::endian::native == std::endian::little ? 0x0A0D : 0x0D0A;
  const std::size_t ending = line_end == kCrLf ? 2 : start[size] == '\n' ? 1 : 0;
  if (ending == 0 || !unit_detail::IsPlainText<kWithComma>(start, size, last_line_blocks_)) return std::nullopt;
  read_pos_ += size + ending;
  return std::string_view(start, size);
}

}  // namespace common
