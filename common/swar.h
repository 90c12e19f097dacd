// Tests of several bytes at once, in one machine word: whether columns are
// all digits (the card and compressed-line readers' usual fields), and
// whether a line is all printable ASCII without a comma (the check of a card
// file). Each test's rule is stated beside it; tests/common/swar_test.cpp
// holds every one to that rule for every byte value in every place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace common {

// Whether each of the low N bytes of `word` is a decimal digit ("0" to "9").
// A byte below "0" borrows and one above "9" carries into its high bit; the
// first byte that fails decides, and no byte can make another pass.
template <std::size_t N, typename Word>
constexpr bool DigitsInWord(Word word) {
  static_assert(N >= 1 && N <= sizeof(Word));
  constexpr Word kOnes = static_cast<Word>(~Word{0} / 0xFF) >> (8 * (sizeof(Word) - N));
  constexpr Word kZeros = static_cast<Word>(kOnes * 0x30);
  constexpr Word kPastNine = static_cast<Word>(kOnes * 0x46);
  constexpr Word kHighBits = static_cast<Word>(kOnes * 0x80);
  return ((static_cast<Word>(word - kZeros) | static_cast<Word>(word + kPastNine)) & kHighBits) == 0;
}

// Whether the N characters at `text` (N = 2, 4 or 8) are all digits, from
// one load of their bytes in memory order.
template <std::size_t N>
inline bool DigitsAt(const char* text) {
  using Word = std::conditional_t<N == 8, std::uint64_t, std::uint32_t>;
  static_assert(N == 2 || N == 4 || N == 8);
  Word word = 0;
  std::memcpy(&word, text, N);
  return DigitsInWord<N>(word);
}

// True when the 8 characters at `text` are all decimal digits.
inline bool EightDigits(const char* text) { return DigitsAt<8>(text); }

// Whether every byte of `word` is printable ASCII (0x20 to 0x7E). A byte
// below 0x20 borrows into its high bit where the byte had none; 0x7F carries
// into it, and a byte from 0x80 up has it already.
constexpr bool PrintableWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const std::uint64_t below = (word - kOnes * 0x20) & ~word;
  const std::uint64_t above = (word + kOnes) | word;
  return ((below | above) & kHigh) == 0;
}

// The offset of the first byte of `text` that is not printable ASCII, or its
// size: eight bytes at a time, then one by one from the word that has one.
inline std::size_t FirstUnprintable(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    if (!PrintableWord(word)) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i] - 0x20) < 0x5F) ++i;
  return i;
}

// Whether any of the `size` (at least 16) bytes at `text` is a comma or not
// printable ASCII, sixteen bytes at a time (the last block overlapping the
// one before it).
inline bool HasCommaOrUnprintable(const char* text, std::size_t size) {
  using Bytes16 = unsigned char __attribute__((vector_size(16)));
  Bytes16 found{};
  auto block = [&](const char* at) {
    Bytes16 bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    // Printable ASCII is 0x20 to 0x7E: below 0x20 wraps past 0x5E.
    const Bytes16 above_blank = bytes - 0x20;
    found |= reinterpret_cast<Bytes16>((above_blank > 0x5E) | (bytes == ','));
  };
  for (std::size_t at = 0; at + 16 <= size; at += 16) block(text + at);
  block(text + size - 16);
  std::uint64_t halves[2];
  std::memcpy(halves, &found, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

}  // namespace common
