// The surface observation record (a CD144 card image) as hourprep reads it,
// and the decoding of its cloud-cover and ceiling characters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/layout.h"
#include "common/runtime.h"
#include "hourprep/card_decoder.h"

namespace hourprep {

// Takes the fields of one card image, cut at its line end. Throws
// common::ConversionError for a field that does not convert.
bool ParseSurfaceRecord(std::string_view line, SurfaceRecord& record);
// The same for a line known to hold a comma (`comma`) or none.
bool ParseSurfaceRecord(std::string_view line, bool comma, SurfaceRecord& record);

// Any card that the usual card's decoding leaves: the fields by the rules,
// a field that does not convert reported as the READ's error.
void ReadOtherSurfaceRecord(common::Runtime& runtime, int unit, std::string_view line, SurfaceRecord& record);

// Reads the next card image of `unit`, with `memory` of the cards read
// before on it. Returns false at end of file when `at_end` is kBranch.
[[gnu::always_inline]] inline bool ReadSurfaceRecord(common::Runtime& runtime, int unit, SurfaceRecord& record,
                                                   CardMemory& memory, common::AtEnd at_end = common::AtEnd::kError) {
  std::optional<std::string_view> line = runtime.ReadLine(unit, at_end);
  if (!line) return false;
  if (line->size() >= card_detail::kCardColumns && card_detail::DecodeCard(line->data(), record, memory)) [[likely]]
    return true;
  memory.checked = false;
  ReadOtherSurfaceRecord(runtime, unit, *line, record);
  return true;
}

// Cloud cover in tenths from the column-79 character: "0" to "9" give 0 to
// 9 and "-" gives 10. Any other character (a blank included) is not
// allowable: the result is then 10 and `allowed` is set false.
int DecodeCloudCover(char character, bool& allowed);

// Ceiling height in hundreds of feet: 998 when the first character is "-";
// otherwise each character gives a digit, with 10 for anything that is not
// a digit, so three blanks give 1110.
int DecodeCeiling(const std::array<char, 3>& ceiling);

}  // namespace hourprep
