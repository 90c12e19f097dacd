// The fixed table of random digits 0..9 that perturbs the flow vector, by
// loop day (1..366) and loop hour (1..24).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace hourprep {

inline constexpr int kRandomDigitDays = 366;
inline constexpr int kRandomDigitHours = 24;

using RandomDigitTable = std::array<std::array<std::uint8_t, kRandomDigitHours>, kRandomDigitDays>;

// Row n - 1 holds the digits of loop day n, entry k - 1 that of loop hour k.
extern const RandomDigitTable kRandomDigits;

// The digit of loop day `loop_day` and loop hour `loop_hour`. Throws
// std::out_of_range outside days 1..366 and hours 1..24.
inline int RandomDigit(int loop_day, int loop_hour) {
  if (loop_day < 1 || loop_day > kRandomDigitDays || loop_hour < 1 ||
      loop_hour > kRandomDigitHours) {
    throw std::out_of_range("random digit table index outside its 366 days and 24 hours");
  }
  return kRandomDigits[static_cast<std::size_t>(loop_day - 1)]
                      [static_cast<std::size_t>(loop_hour - 1)];
}

}  // namespace hourprep
