// Record layouts of fixed-column fields, and the walkers that turn a layout
// plus a value list into text lines (output) or text lines into values (input).
//
// A layout is a list of items: integer field (width, minimum digits), real
// field (width, decimals), character field (width, or the variable's own
// length), skip, literal, record break, and repeat group (count, items).
// Groups nest. Values are consumed in order; the walkers implement the layout
// control rules: output stops at the first field after the value list is
// exhausted, and a layout that ends with values left over is resumed on a
// new line from its last top-level repeat group (or from its beginning).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace common {

struct LayoutItem {
  enum class Kind { kInteger, kReal, kCharacter, kSkip, kLiteral, kRecordBreak, kGroup };
  Kind kind = Kind::kLiteral;
  int width = 0;       // fields; 0 for a character field means "the variable's length"
  int digits = 1;      // integer field: minimum digits (Iw.m); real field: decimals (Fw.d)
  int count = 1;       // skip: columns; group: repetitions
  std::string text;    // literal
  std::vector<LayoutItem> items;  // group
};

// Builders, so that a layout reads like its column table.
LayoutItem IntField(int width, int min_digits = 1);
LayoutItem RealField(int width, int decimals);
LayoutItem CharField(int width = 0);
LayoutItem Skip(int columns);
LayoutItem Literal(std::string text);
LayoutItem RecordBreak();
LayoutItem Repeat(int count, std::vector<LayoutItem> items);

using Layout = std::vector<LayoutItem>;

// One value of an output list.
using OutValue = std::variant<std::int32_t, float, std::string_view>;

// One variable of an input list. A character variable is a fixed-length,
// blank-padded buffer.
using InTarget = std::variant<std::int32_t*, float*, std::span<char>>;

// Output: the lines (records) that one WRITE statement produces, without any
// line end. On a terminal the first character of each is carriage control.
// Skipped columns become blanks only when later text follows on the line. A
// character field of width 0 writes the whole string. A repeat count on a
// field is a group of one (Repeat(12, {RealField(5, 0)})), so it counts as a
// top-level group for resumption.
// Throws std::logic_error when a value does not suit its field or when a
// layout with values left over has no field at all.
std::vector<std::string> FormatRecords(const Layout& layout, std::span<const OutValue> values);
// The same, handing each line to `emit` as soon as it is complete.
void FormatRecords(const Layout& layout, std::span<const OutValue> values,
                   const std::function<void(std::string_view)>& emit);

// Input: reads the values of one READ statement. `first` is the statement's
// first line, already cut at its line end (CR or LF). `next_line` is called for
// each further line the statement needs (record break, or a layout resumed
// with variables left over); it returns nothing at end of file, and then
// ParseRecords returns false with the variables filled so far. Reading stops
// as soon as the last variable is filled (a record break after it reads no
// line); the caller skips the rest of the current line. A comma ends an
// integer or real field early and is consumed. Conversion failures throw
// ConversionError. A literal anywhere in an input layout, a variable of the
// wrong kind for its field, or a layout with variables left over but no field
// throws std::logic_error.
bool ParseRecords(const Layout& layout, std::string_view first,
                  const std::function<std::optional<std::string_view>()>& next_line,
                  std::span<const InTarget> targets);

}  // namespace common
