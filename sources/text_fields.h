// Small pieces every source reader uses: lines of a text in memory, trimmed
// fields, fixed-width and decimal numbers, and calendar checks. Nothing here
// allocates; fields are views into the file's bytes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "metcore/text_lines.h"

namespace sources {

// The readers' lines end at LF (metcore::LineEnds::kLf), a CR before it
// dropped; Trim drops blanks, tabs and CRs.
using metcore::LineCursor;
using metcore::Trim;

bool IsBlank(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
bool AllDigits(std::string_view text);

// An unsigned decimal integer made only of digits (no sign, no blanks).
std::optional<std::int64_t> ParseDigits(std::string_view text);
// A signed integer: an optional '+' or '-' then digits only.
std::optional<std::int64_t> ParseSigned(std::string_view text);

// A decimal number as written ("-12.8", "+01036", "1000.00", "5"): its digits
// as an integer and how many of them follow the point, so that values with
// one decimal stay exact in integer arithmetic. Blanks around it are allowed.
struct Decimal {
  std::int64_t digits = 0;  // the number times 10^places
  int places = 0;
  double value() const;
  // The number in tenths when it has at most one decimal.
  std::optional<std::int64_t> tenths() const;
};
std::optional<Decimal> ParseDecimal(std::string_view text);

// Splits `line` at every `separator` (no quoting).
void SplitPlain(std::string_view line, char separator, std::vector<std::string_view>& fields);

// Field `index` of a split line, trimmed; empty when the line has fewer.
inline std::string_view Field(const std::vector<std::string_view>& fields, std::size_t index) {
  return index < fields.size() ? Trim(fields[index]) : std::string_view{};
}

// A UTC time from its calendar parts, or nothing when a part is out of range
// (month 1-12, the day within its month, hour 0-23, minute 0-59).
std::optional<std::chrono::sys_time<std::chrono::minutes>> UtcTime(int year, int month, int day, int hour,
                                                                   int minute);

// "YYYY-MM-DDTHH:MM[:SS]" or with a blank in place of the T; seconds ignored.
std::optional<std::chrono::sys_time<std::chrono::minutes>> ParseIsoTime(std::string_view text);

}  // namespace sources
