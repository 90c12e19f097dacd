// Where each field of a card image (the CD144 surface observation card)
// stands: the one table of columns for every reader of card images (hourprep's
// decoder, the check of a card file, the mixing heights' temperatures).
#pragma once

#include <cstddef>
#include <span>

namespace common {

// A field's columns, counting from 1 as the card layout does.
struct CardColumns {
  std::size_t first;
  std::size_t width;
  constexpr std::size_t offset() const { return first - 1; }      // of its first character in the line
  constexpr std::size_t last() const { return first + width - 1; }  // its last column
};

inline constexpr CardColumns kCardStation{1, 5};
inline constexpr CardColumns kCardYear{6, 2};           // two digits
inline constexpr CardColumns kCardMonth{8, 2};
inline constexpr CardColumns kCardDay{10, 2};           // of the month
inline constexpr CardColumns kCardHour{12, 2};          // 00 to 23, local standard time
inline constexpr CardColumns kCardCeiling{14, 3};       // hundreds of feet, "---" unlimited
inline constexpr CardColumns kCardWindDirection{39, 2};  // tens of degrees
inline constexpr CardColumns kCardWindSpeed{41, 2};     // knots
inline constexpr CardColumns kCardTemperature{47, 3};   // degrees Fahrenheit
inline constexpr CardColumns kCardTotalCover{56, 1};    // tenths, "-" ten tenths
inline constexpr CardColumns kCardOpaqueCover{79, 1};   // tenths, "-" ten tenths

// Columns up to the opaque cover's, the last one read.
inline constexpr std::size_t kCardColumnsRead = kCardOpaqueCover.last();

// Whether every character of a field is a blank: on a card, a value that is
// missing (only blanks count; a tab is a character like any other).
constexpr bool IsBlank(std::span<const char> field) {
  for (char c : field)
    if (c != ' ') return false;
  return true;
}

}  // namespace common
