// Reading layout and character-field tests of the compressed surface record.
#include "unpakr/compressed_record.h"

#include <algorithm>
#include <cstddef>

namespace unpakr {

const common::Layout& CompressedLayout() {
  static const common::Layout layout = {
      common::IntField(5), common::IntField(2), common::IntField(2),
      common::IntField(2), common::IntField(2), common::CharField(3),
      common::CharField(2), common::CharField(3), common::CharField(3),
      common::CharField(2), common::CharField(2),
  };
  return layout;
}

std::vector<common::InTarget> CompressedTargets(CompressedRecord& record) {
  return {
      &record.station,
      &record.year,
      &record.month,
      &record.day,
      &record.hour,
      std::span<char>(record.ceiling),
      std::span<char>(record.wind_direction),
      std::span<char>(record.wind_speed),
      std::span<char>(record.temperature),
      std::span<char>(record.total_cover),
      std::span<char>(record.opaque_cover),
  };
}

bool IsBlank(std::span<const char> field) {
  return std::all_of(field.begin(), field.end(), [](char c) { return c == ' '; });
}

Comparison Compare(std::span<const char> field, std::string_view text) {
  const std::size_t length = std::max(field.size(), text.size());
  for (std::size_t i = 0; i < length; ++i) {
    // Character-code order: compare as unsigned codes, blank past the end.
    const auto left = static_cast<unsigned char>(i < field.size() ? field[i] : ' ');
    const auto right = static_cast<unsigned char>(i < text.size() ? text[i] : ' ');
    if (left < right) return Comparison::kLess;
    if (left > right) return Comparison::kGreater;
  }
  return Comparison::kEqual;
}

char CoverCharacter(std::span<const char, 2> field) {
  if (Compare(field, "10") == Comparison::kEqual) return '-';
  if (IsBlank(field)) return ' ';
  return field[1];
}

}  // namespace unpakr
