// Conversion of one fixed-column field between its text and its value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Input. `text` is the field's columns as found on the line, already cut at
// the line end (so it may be shorter than the width); the caller has stopped
// it at a comma. Blanks and tabs are ignored wherever they stand. Throws
// ConversionError (F6100, F6101, F6103, F6104).
std::int32_t ParseIntegerField(std::string_view text);
float ParseRealField(std::string_view text, int decimals);

// Output: appends the field's text to `line`.
void AppendIntegerField(std::string& line, std::int32_t value, int width, int min_digits);
void AppendRealField(std::string& line, float value, int width, int decimals);
void AppendCharField(std::string& line, std::string_view value, int width);

}  // namespace common
