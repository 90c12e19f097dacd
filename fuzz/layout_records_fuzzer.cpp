// Fuzz target: one READ statement through a whole record layout, over lines
// made of arbitrary bytes. The first byte picks the layout; the rest is cut
// into lines at LF, each line's fields ending at its first CR, as a file
// connection hands them over.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/io_error.h"
#include "common/layout.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace common;
using fuzz_support::Check;

// The card image of a surface observation as hourprep reads it.
const Layout kCard = {
    IntField(5), IntField(2), IntField(2), IntField(2), IntField(2),
    CharField(1), CharField(1), CharField(1),
    Skip(22), IntField(2), IntField(2),
    Skip(4), IntField(3),
    Skip(29), CharField(1),
};

// The mixing-height file: header, a daily record with its station, one without.
const Layout kMixingHeader = {IntField(5), IntField(2), Skip(1), RealField(10, 1), RealField(10, 1), RealField(2, 0)};
const Layout kMixingDayWithStation = {IntField(5), IntField(2), Skip(5), RealField(5, 0), Skip(13), RealField(5, 0)};
const Layout kMixingDay = {Skip(12), RealField(5, 0), Skip(13), RealField(5, 0)};

// Nested repeat groups and record breaks; with more variables than one pass
// takes, the layout resumes on a new line from its last top-level group.
const Layout kGroups = {
    IntField(3),
    Repeat(2, {RealField(6, 2), Repeat(3, {CharField(2), Skip(1)}), RecordBreak()}),
    Skip(2), IntField(4, 2),
};

// Twelve values to a line, resumed on the next line for the next twelve.
const Layout kTwelvePerLine = {Skip(6), Repeat(12, {RealField(5, 0)})};

// Character fields wider and narrower than their variables, and a comma
// ending numeric fields early.
const Layout kCharacters = {CharField(6), CharField(2), CharField(), IntField(8), RealField(8, 3), CharField(4)};

struct Variables {
  std::array<std::int32_t, 16> integers{};
  std::array<float, 32> reals{};
  std::array<std::array<char, 4>, 24> characters{};
  std::size_t next_integer = 0, next_real = 0, next_character = 0;
  std::vector<InTarget> targets;

  void Integer() { targets.push_back(&integers.at(next_integer++)); }
  void Real() { targets.push_back(&reals.at(next_real++)); }
  void Character(std::size_t length) {
    targets.push_back(std::span<char>(characters.at(next_character++).data(), length));
  }
};

void ListFor(int choice, Variables& v) {
  switch (choice) {
    case 0:
      for (int i = 0; i < 5; ++i) v.Integer();
      for (int i = 0; i < 3; ++i) v.Character(1);
      for (int i = 0; i < 3; ++i) v.Integer();
      v.Character(1);
      break;
    case 1:
      v.Integer(), v.Integer(), v.Real(), v.Real(), v.Real();
      break;
    case 2:
      v.Integer(), v.Integer(), v.Real(), v.Real();
      break;
    case 3:
      v.Real(), v.Real();
      break;
    case 4:
      // One pass: i, (r c c c) x 2, i; then resumed passes of (r c c c) x 2, i.
      v.Integer();
      for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < 2; ++i) {
          v.Real();
          for (int j = 0; j < 3; ++j) v.Character(2);
        }
        v.Integer();
      }
      break;
    case 5:
      for (int i = 0; i < 24; ++i) v.Real();
      break;
    default:
      v.Character(4), v.Character(4), v.Character(3), v.Integer(), v.Real(), v.Character(2);
      break;
  }
}

const Layout& LayoutFor(int choice) {
  static const Layout* const kLayouts[] = {&kCard, &kMixingHeader, &kMixingDayWithStation, &kMixingDay,
                                           &kGroups, &kTwelvePerLine, &kCharacters};
  return *kLayouts[choice];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int choice = data[0] % 7;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  // The lines, each cut at its first CR.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    lines.push_back(line.substr(0, line.find('\r')));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  if (lines.empty()) return 0;
  std::size_t next = 1;
  std::size_t asked = 0;
  auto next_line = [&]() -> std::optional<std::string_view> {
    ++asked;
    if (next < lines.size()) return lines[next++];
    return std::nullopt;
  };

  Variables variables;
  ListFor(choice, variables);
  // Mark the character variables, so that a field that leaves one alone shows.
  for (auto& c : variables.characters) c.fill('\x7f');
  bool complete = false;
  try {
    complete = ParseRecords(LayoutFor(choice), lines[0], next_line, variables.targets);
  } catch (const ConversionError& error) {
    int number = static_cast<int>(error.number());
    Check(number == 6100 || number == 6101 || number == 6103 || number == 6104, "unexpected conversion error");
    return 0;
  }
  // Only the end of the lines can leave a statement incomplete, and the
  // statement asks for no line after it has failed to get one.
  Check(complete || next == lines.size(), "statement incomplete with lines left");
  Check(asked <= lines.size(), "statement asked for lines after the end");
  if (complete) {
    // Every character variable was set in full: from the line's own bytes,
    // or blanks beyond its end.
    const bool input_has_marker = std::string_view(reinterpret_cast<const char*>(data), size).find('\x7f') !=
                                  std::string_view::npos;
    for (const InTarget& target : variables.targets) {
      if (const auto* span = std::get_if<std::span<char>>(&target)) {
        for (char ch : *span) Check(ch != '\x7f' || input_has_marker, "character variable left unset");
      }
    }
  }
  return 0;
}
