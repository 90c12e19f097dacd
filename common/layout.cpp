// Record layouts, and the walkers that turn a layout plus a value list into
// text lines (output) or text lines into values (input).
#include "common/layout.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "common/fields.h"

namespace common {

LayoutItem IntField(int width, int min_digits) {
  LayoutItem item;
  item.kind = LayoutItem::Kind::kInteger;
  item.width = width;
  item.digits = min_digits;
  return item;
}

LayoutItem RealField(int width, int decimals) {
  LayoutItem item;
  item.kind = LayoutItem::Kind::kReal;
  item.width = width;
  item.digits = decimals;
  return item;
}

LayoutItem CharField(int width) {
  LayoutItem item;
  item.kind = LayoutItem::Kind::kCharacter;
  item.width = width;
  return item;
}

LayoutItem Skip(int columns) {
  LayoutItem item;
  item.kind = LayoutItem::Kind::kSkip;
  item.count = columns;
  return item;
}

LayoutItem Literal(std::string text) {
  LayoutItem item;
  item.kind = LayoutItem::Kind::kLiteral;
  item.text = std::move(text);
  return item;
}

LayoutItem RecordBreak() {
  LayoutItem item;
  item.kind = LayoutItem::Kind::kRecordBreak;
  return item;
}

LayoutItem Repeat(int count, std::vector<LayoutItem> items) {
  LayoutItem item;
  item.kind = LayoutItem::Kind::kGroup;
  item.count = count;
  item.items = std::move(items);
  return item;
}

namespace {

using Kind = LayoutItem::Kind;
using Items = std::span<const LayoutItem>;

// Where a layout resumes when it ends with values left over: its last
// top-level repeat group, or its beginning if it has none.
std::size_t ResumeIndex(const Layout& layout) {
  for (std::size_t i = layout.size(); i > 0; --i) {
    if (layout[i - 1].kind == Kind::kGroup) return i - 1;
  }
  return 0;
}

bool HasLiteral(Items items) {
  return std::any_of(items.begin(), items.end(), [](const LayoutItem& item) {
    return item.kind == Kind::kLiteral || (item.kind == Kind::kGroup && HasLiteral(item.items));
  });
}

// --- Output -----------------------------------------------------------------

class RecordWriter {
 public:
  RecordWriter(std::span<const OutValue> values, const std::function<void(std::string_view)>& emit)
      : values_(values), emit_(emit) {}

  void Run(const Layout& layout) {
    const std::size_t resume = ResumeIndex(layout);
    std::size_t start = 0;
    for (;;) {
      const std::size_t before = next_;
      const bool finished = Walk(Items(layout).subspan(start));
      if (!finished || next_ == values_.size()) break;
      if (next_ == before) throw std::logic_error("output layout has no field for the values left");
      EndLine();
      start = resume;
    }
    EndLine();
  }

 private:
  // Returns false when a field is met with the value list exhausted.
  bool Walk(Items items) {
    for (const LayoutItem& item : items) {
      switch (item.kind) {
        case Kind::kInteger:
        case Kind::kReal:
        case Kind::kCharacter:
          if (next_ == values_.size()) return false;
          Field(item, values_[next_++]);
          break;
        case Kind::kSkip:
          pending_blanks_ += static_cast<std::size_t>(std::max(item.count, 0));
          break;
        case Kind::kLiteral:
          FlushBlanks();
          std::copy(item.text.begin(), item.text.end(), Extend(item.text.size()));
          break;
        case Kind::kRecordBreak:
          EndLine();
          break;
        case Kind::kGroup:
          if (item.items.size() == 1 && IsField(item.items.front().kind)) {
            // A repeat count on a field: its values one after another.
            if (item.count <= 0) break;
            const auto wanted = static_cast<std::size_t>(item.count);
            const std::size_t count = std::min(wanted, values_.size() - next_);
            if (!NumericRun(item.items.front(), count)) {
              for (std::size_t i = 0; i < count; ++i) Field(item.items.front(), values_[next_++]);
            }
            if (count < wanted) return false;
            break;
          }
          for (int i = 0; i < item.count; ++i) {
            if (!Walk(item.items)) return false;
          }
          break;
      }
    }
    return true;
  }

  static bool IsField(Kind kind) { return kind == Kind::kInteger || kind == Kind::kReal || kind == Kind::kCharacter; }

  // A run of `count` integer or real fields of one width, one after another:
  // the whole run's room is taken at once and each value goes straight to
  // its converter. False, with nothing done, for a field of any other kind.
  bool NumericRun(const LayoutItem& field, std::size_t count) {
    if ((field.kind != Kind::kReal && field.kind != Kind::kInteger) || field.width <= 0 || count == 0) return false;
    FlushBlanks();
    char* out = Extend(count * static_cast<std::size_t>(field.width));
    const OutValue* value = values_.data() + next_;
    next_ += count;
    if (field.kind == Kind::kReal && field.width >= 5 && field.width <= 16 && (field.digits == 0 || field.digits == 1)) {
      if (field.digits == 0) {
        ShortRealRun<0>(out, value, count, field.width);
      } else {
        ShortRealRun<1>(out, value, count, field.width);
      }
    } else if (field.kind == Kind::kReal) {
      for (std::size_t i = 0; i < count; ++i) {
        const auto* real = std::get_if<float>(&value[i]);
        if (real == nullptr) throw std::logic_error("real field given a value that is not a real");
        out = PutRealFieldInSlack(out, *real, field.width, field.digits);
      }
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        const auto* integer = std::get_if<std::int32_t>(&value[i]);
        if (integer == nullptr) throw std::logic_error("integer field given a value that is not an integer");
        out = PutIntegerFieldInSlack(out, *integer, field.width, field.digits);
      }
    }
    return true;
  }

  // The listing's usual real fields: each written inline, the rare other
  // value by the general converter.
  template <int Decimals>
  static void ShortRealRun(char* out, const OutValue* value, std::size_t count, int width) {
    for (std::size_t i = 0; i < count; ++i) {
      const auto* real = std::get_if<float>(&value[i]);
      if (real == nullptr) throw std::logic_error("real field given a value that is not a real");
      if (!PutShortRealInSlack<Decimals>(out, *real, width)) out = PutRealFieldInSlack(out, *real, width, Decimals);
    }
  }

  // The walker only dispatches: each field's text is written in place by
  // its converter.
  void Field(const LayoutItem& item, const OutValue& value) {
    FlushBlanks();
    const std::size_t width = static_cast<std::size_t>(std::max(item.width, 0));
    switch (item.kind) {
      case Kind::kInteger:
        if (const auto* v = std::get_if<std::int32_t>(&value)) {
          PutIntegerFieldInSlack(Extend(width), *v, item.width, item.digits);
          return;
        }
        throw std::logic_error("integer field given a value that is not an integer");
      case Kind::kReal:
        if (const auto* v = std::get_if<float>(&value)) {
          PutRealFieldInSlack(Extend(width), *v, item.width, item.digits);
          return;
        }
        throw std::logic_error("real field given a value that is not a real");
      case Kind::kCharacter:
        if (const auto* v = std::get_if<std::string_view>(&value)) {
          // Right-justified when the field is wider than the text, cut to
          // its leftmost characters otherwise; width 0 writes the whole text.
          const std::size_t w = item.width > 0 ? width : v->size();
          char* out = Extend(w);
          const std::size_t taken = std::min(w, v->size());
          out = std::fill_n(out, w - taken, ' ');
          std::copy_n(v->data(), taken, out);
          return;
        }
        throw std::logic_error("character field given a value that is not a string");
      default:
        break;
    }
  }

  // Room for `count` more characters of the line, and kFieldSlack spare
  // ones after them; returns where they go.
  char* Extend(std::size_t count) {
    if (size_ + count + kFieldSlack > line_.size()) line_.resize(std::max(2 * line_.size(), size_ + count + kFieldSlack));
    char* at = line_.data() + size_;
    size_ += count;
    return at;
  }

  // Subtle: skipped columns become blanks only once later text is written, so
  // a skip at the end of a line writes nothing.
  void FlushBlanks() {
    if (pending_blanks_ == 0) return;
    std::fill_n(Extend(pending_blanks_), pending_blanks_, ' ');
    pending_blanks_ = 0;
  }

  void EndLine() {
    emit_(std::string_view(line_.data(), size_));
    size_ = 0;  // the buffer keeps its size for the next line
    pending_blanks_ = 0;
  }

  std::span<const OutValue> values_;
  const std::function<void(std::string_view)>& emit_;
  std::size_t next_ = 0;
  std::string line_ = std::string(160, ' ');  // the line is its first size_ characters
  std::size_t size_ = 0;
  std::size_t pending_blanks_ = 0;
};

// --- Input ------------------------------------------------------------------

class RecordReader {
 public:
  RecordReader(std::string_view first, const std::function<std::optional<std::string_view>()>& next_line,
               std::span<const InTarget> targets)
      : line_(first), comma_(first.find(',') != std::string_view::npos), next_line_(next_line), targets_(targets) {}

  // A layout of fields and skips only, with a field for every variable, is
  // read from the one line in a single pass. Returns false when the layout
  // is not of that kind and has to be walked in full.
  bool RunFlat(const Layout& layout) {
    std::size_t fields = 0;
    for (const LayoutItem& item : layout) {
      if (item.kind == Kind::kGroup || item.kind == Kind::kRecordBreak || item.kind == Kind::kLiteral) return false;
      if (item.kind != Kind::kSkip) ++fields;
    }
    if (fields < targets_.size()) return false;
    for (const LayoutItem& item : layout) {
      if (next_ == targets_.size()) break;
      if (item.kind == Kind::kSkip) {
        pos_ = std::min(line_.size(), pos_ + static_cast<std::size_t>(std::max(item.count, 0)));
      } else {
        Field(item, targets_[next_++]);
      }
    }
    return true;
  }

  bool Run(const Layout& layout) {
    if (targets_.empty()) return true;
    const std::size_t resume = ResumeIndex(layout);
    std::size_t start = 0;
    for (;;) {
      const std::size_t before = next_;
      const Outcome outcome = Walk(Items(layout).subspan(start));
      if (outcome == Outcome::kEndOfFile) return false;
      if (outcome == Outcome::kTargetsDone || next_ == targets_.size()) return true;
      if (next_ == before) throw std::logic_error("input layout has no field for the variables left");
      if (!NextLine()) return false;
      start = resume;
    }
  }

 private:
  enum class Outcome { kLayoutDone, kTargetsDone, kEndOfFile };

  Outcome Walk(Items items) {
    for (const LayoutItem& item : items) {
      switch (item.kind) {
        case Kind::kInteger:
        case Kind::kReal:
        case Kind::kCharacter:
          if (next_ == targets_.size()) return Outcome::kTargetsDone;
          Field(item, targets_[next_++]);
          // Subtle: unlike output, input stops at once when the variables are
          // exhausted; a record break after the last field reads no line.
          if (next_ == targets_.size()) return Outcome::kTargetsDone;
          break;
        case Kind::kSkip:
          pos_ = std::min(line_.size(), pos_ + static_cast<std::size_t>(std::max(item.count, 0)));
          break;
        case Kind::kLiteral:
          throw std::logic_error("literal in an input layout");
        case Kind::kRecordBreak:
          if (!NextLine()) return Outcome::kEndOfFile;
          break;
        case Kind::kGroup:
          for (int i = 0; i < item.count; ++i) {
            Outcome outcome = Walk(item.items);
            if (outcome != Outcome::kLayoutDone) return outcome;
          }
          break;
      }
    }
    return Outcome::kLayoutDone;
  }

  // The text of a numeric field: the next `width` columns, cut at the line end
  // and at a comma, which is consumed.
  std::string_view NumericText(int width) {
    std::string_view text = line_.substr(pos_, static_cast<std::size_t>(std::max(width, 0)));
    // Most lines hold no comma at all: look for one once per line, not per field.
    std::size_t comma = comma_ ? text.find(',') : std::string_view::npos;
    if (comma != std::string_view::npos) {
      text = text.substr(0, comma);
      pos_ += comma + 1;
    } else {
      pos_ += text.size();
    }
    return text;
  }

  void Field(const LayoutItem& item, const InTarget& target) {
    switch (item.kind) {
      case Kind::kInteger:
        if (auto* const* v = std::get_if<std::int32_t*>(&target)) {
          **v = ParseIntegerField(NumericText(item.width));
          return;
        }
        throw std::logic_error("integer field given a variable that is not an integer");
      case Kind::kReal:
        if (auto* const* v = std::get_if<float*>(&target)) {
          **v = ParseRealField(NumericText(item.width), item.digits);
          return;
        }
        throw std::logic_error("real field given a variable that is not a real");
      case Kind::kCharacter:
        if (const auto* v = std::get_if<std::span<char>>(&target)) {
          CharacterField(item.width, *v);
          return;
        }
        throw std::logic_error("character field given a variable that is not a character buffer");
      default:
        break;
    }
  }

  // Columns beyond the line end count as blanks.
  void CharacterField(int width, std::span<char> variable) {
    const std::size_t length = variable.size();
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : length;
    // w > L: the last L of the w columns; otherwise the w columns, blank-filled.
    const std::size_t first = w > length ? pos_ + (w - length) : pos_;
    const std::size_t taken = std::min(w, length);
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t column = first + i;
      variable[i] = i < taken && column < line_.size() ? line_[column] : ' ';
    }
    pos_ = std::min(line_.size(), pos_ + w);
  }

  bool NextLine() {
    std::optional<std::string_view> next = next_line_();
    if (!next) return false;
    line_ = *next;
    comma_ = line_.find(',') != std::string_view::npos;
    pos_ = 0;
    return true;
  }

  std::string_view line_;
  bool comma_;  // the current line holds a comma somewhere
  std::size_t pos_ = 0;
  const std::function<std::optional<std::string_view>()>& next_line_;
  std::span<const InTarget> targets_;
  std::size_t next_ = 0;
};

}  // namespace

void FormatRecords(const Layout& layout, std::span<const OutValue> values,
                   const std::function<void(std::string_view)>& emit) {
  RecordWriter(values, emit).Run(layout);
}

std::vector<std::string> FormatRecords(const Layout& layout, std::span<const OutValue> values) {
  std::vector<std::string> lines;
  FormatRecords(layout, values, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

bool ParseRecords(const Layout& layout, std::string_view first,
                  const std::function<std::optional<std::string_view>()>& next_line,
                  std::span<const InTarget> targets) {
  RecordReader reader(first, next_line, targets);
  if (reader.RunFlat(layout)) return true;
  if (HasLiteral(layout)) throw std::logic_error("literal in an input layout");
  return reader.Run(layout);
}

}  // namespace common
