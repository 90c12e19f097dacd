// Reading layout and character-field tests of the compressed surface record.
#include "unpakr/compressed_record.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <type_traits>

#include "common/fields.h"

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

namespace {

// The columns read from each line.
constexpr std::size_t kCompressedColumns = 28;

}  // namespace

void ParseCompressedRecord(std::string_view line, CompressedRecord& record) {
  ParseCompressedRecord(line, line.find(',') != std::string_view::npos, record);
}

namespace {

// Any other line: a comma, a short line, or a station or date that is not
// all digits. Kept out of line, so that the usual line's decoding stays small.
[[gnu::noinline]] void ParseOtherCompressedRecord(std::string_view line, bool comma, CompressedRecord& record);

}  // namespace

void ParseCompressedRecord(std::string_view line, bool comma, CompressedRecord& record) {
  const char* c = line.data();
  if (!comma && line.size() >= kCompressedColumns && common::EightDigits(c) && common::EightDigits(c + 5)) {
    // The usual line: every column present, the station and date
    // zero-filled; decoded where they stand, straight into the record.
    common::TakeStationAndDate(c, record);
    // The observed fields lie in the record as in columns 14-28.
    static_assert(offsetof(CompressedRecord, wind_direction) == offsetof(CompressedRecord, ceiling) + 3 &&
                  offsetof(CompressedRecord, wind_speed) == offsetof(CompressedRecord, ceiling) + 5 &&
                  offsetof(CompressedRecord, temperature) == offsetof(CompressedRecord, ceiling) + 8 &&
                  offsetof(CompressedRecord, total_cover) == offsetof(CompressedRecord, ceiling) + 11 &&
                  offsetof(CompressedRecord, opaque_cover) == offsetof(CompressedRecord, ceiling) + 13 &&
                  sizeof(record.opaque_cover) == 2);
    static_assert(std::is_trivially_copyable_v<CompressedRecord>);
    std::memcpy(reinterpret_cast<char*>(&record) + offsetof(CompressedRecord, ceiling), c + 13, kCompressedColumns - 13);
    return;
  }
  ParseOtherCompressedRecord(line, comma, record);
}

namespace {

void ParseOtherCompressedRecord(std::string_view line, bool comma, CompressedRecord& record) {
  const char* c = line.data();
  CompressedRecord read;
  if (comma) {
    // A comma ends a numeric field early and moves the later columns.
    const std::vector<common::InTarget> targets = CompressedTargets(read);
    common::ParseRecords(CompressedLayout(), line, [] { return std::optional<std::string_view>(); }, targets);
  } else if (line.size() >= kCompressedColumns) {
    // Every column present, each field decoded where it stands.
    common::ParseStationAndDate(c, read);
    read.ceiling = {c[13], c[14], c[15]};
    read.wind_direction = {c[16], c[17]};
    read.wind_speed = {c[18], c[19], c[20]};
    read.temperature = {c[21], c[22], c[23]};
    read.total_cover = {c[24], c[25]};
    read.opaque_cover = {c[26], c[27]};
  } else {
    // Subtle: without a comma every field stands in its own columns, so this
    // reads exactly what the layout reads.
    auto columns = [line](std::size_t first, std::size_t width) {
      return first >= line.size() ? std::string_view() : line.substr(first, width);
    };
    auto characters = [&columns](std::size_t first, std::span<char> field) {
      std::string_view text = columns(first, field.size());
      std::fill(field.begin(), field.end(), ' ');
      std::copy(text.begin(), text.end(), field.begin());
    };
    read.station = common::ParseIntegerFieldQuick(columns(0, 5));
    read.year = common::ParseIntegerFieldQuick(columns(5, 2));
    read.month = common::ParseIntegerFieldQuick(columns(7, 2));
    read.day = common::ParseIntegerFieldQuick(columns(9, 2));
    read.hour = common::ParseIntegerFieldQuick(columns(11, 2));
    characters(13, read.ceiling);
    characters(16, read.wind_direction);
    characters(18, read.wind_speed);
    characters(21, read.temperature);
    characters(24, read.total_cover);
    characters(26, read.opaque_cover);
  }
  record = read;
}

}  // namespace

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
  if (field[0] == '1' && field[1] == '0') return '-';  // equal to "10"
  if (field[0] == ' ' && field[1] == ' ') return ' ';
  return field[1];
}

}  // namespace unpakr
