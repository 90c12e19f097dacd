// Reading card images and decoding cloud cover and ceiling.
#include "hourprep/surface_record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/fields.h"
#include "common/io_error.h"

namespace hourprep {

namespace {

const common::Layout& CardLayout() {
  using namespace common;
  static const Layout layout = {
      IntField(5), IntField(2), IntField(2), IntField(2), IntField(2),   // station, date, hour
      CharField(1), CharField(1), CharField(1),                          // ceiling, 14-16
      Skip(22), IntField(2), IntField(2),                                // wind direction, speed
      Skip(4), IntField(3),                                              // temperature
      Skip(29), CharField(1),                                            // cloud cover, 79
  };
  return layout;
}

}  // namespace

namespace {

// The characters of columns [first, first + width) of `line`, counting
// from 1; columns beyond the line end are cut off.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t width) {
  if (first - 1 >= line.size()) return {};
  return line.substr(first - 1, width);
}

char Column(std::string_view line, std::size_t column) { return column <= line.size() ? line[column - 1] : ' '; }

// Any other card: a comma, a short line, or fields of other text. Kept out
// of line, so that the usual card's decoding stays small.
[[gnu::noinline]] void ParseOtherSurfaceRecord(std::string_view line, bool comma, SurfaceRecord& record);

}  // namespace

bool ParseSurfaceRecord(std::string_view line, SurfaceRecord& record) {
  if (line.size() >= card_detail::kCardColumns && card_detail::DecodeUsualCard(line.data(), record)) return true;
  ParseOtherSurfaceRecord(line, line.find(',') != std::string_view::npos, record);
  return true;
}

bool ParseSurfaceRecord(std::string_view line, bool comma, SurfaceRecord& record) {
  if (!comma && line.size() >= card_detail::kCardColumns && card_detail::DecodeUsualCard(line.data(), record))
    return true;
  ParseOtherSurfaceRecord(line, comma, record);
  return true;
}

namespace {

void ParseOtherSurfaceRecord(std::string_view line, bool comma, SurfaceRecord& record) {
  SurfaceRecord read;
  if (comma) {
    // A comma ends a numeric field early and moves the later columns: let
    // the layout walker follow it.
    const common::InTarget targets[] = {
        &read.station,     &read.year,
        &read.month,       &read.day,
        &read.hour,        std::span<char>(&read.ceiling[0], 1),
        std::span<char>(&read.ceiling[1], 1), std::span<char>(&read.ceiling[2], 1),
        &read.wind_direction, &read.wind_speed,
        &read.temperature, std::span<char>(&read.cloud_cover, 1),
    };
    common::ParseRecords(CardLayout(), line, [] { return std::optional<std::string_view>(); }, targets);
  } else if (line.size() >= card_detail::kCardColumns) {
    // The usual card: every column present, each field decoded where it
    // stands.
    const char* card = line.data();
    common::ParseStationAndDate(card, read);
    read.ceiling = {card[13], card[14], card[15]};
    read.wind_direction = common::ParseIntegerColumns<2>(card + 38);
    read.wind_speed = common::ParseIntegerColumns<2>(card + 40);
    read.temperature = common::ParseIntegerColumns<3>(card + 46);
    read.cloud_cover = card[78];
  } else {
    // Subtle: without a comma every field stands in its own columns, so
    // taking them straight from the line reads exactly what the layout reads.
    read.station = common::ParseIntegerFieldQuick(Columns(line, 1, 5));
    read.year = common::ParseIntegerFieldQuick(Columns(line, 6, 2));
    read.month = common::ParseIntegerFieldQuick(Columns(line, 8, 2));
    read.day = common::ParseIntegerFieldQuick(Columns(line, 10, 2));
    read.hour = common::ParseIntegerFieldQuick(Columns(line, 12, 2));
    read.ceiling = {Column(line, 14), Column(line, 15), Column(line, 16)};
    read.wind_direction = common::ParseIntegerFieldQuick(Columns(line, 39, 2));
    read.wind_speed = common::ParseIntegerFieldQuick(Columns(line, 41, 2));
    read.temperature = common::ParseIntegerFieldQuick(Columns(line, 47, 3));
    read.cloud_cover = Column(line, 79);
  }
  record = read;
}

}  // namespace

// Out of line: the hour loop inlines the usual card's reading only.
[[gnu::noinline]] void ReadOtherSurfaceRecord(common::Runtime& runtime, int unit, std::string_view line,
                                              SurfaceRecord& record) {
  try {
    ParseOtherSurfaceRecord(line, line.find(',') != std::string_view::npos, record);
  } catch (const common::ConversionError& error) {
    throw common::RunTimeError(error.number(), common::Statement::kRead, runtime.FileName(unit));
  }
}

int DecodeCloudCover(char character, bool& allowed) {
  // Its place in "0123456789-": the digits, then "-" for ten tenths.
  if (character >= '0' && character <= '9') {
    allowed = true;
    return character - '0';
  }
  allowed = character == '-';
  return 10;
}

int DecodeCeiling(const std::array<char, 3>& ceiling) {
  if (ceiling[0] == '-') return 998;
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : 10; };
  return 100 * digit(ceiling[0]) + 10 * digit(ceiling[1]) + digit(ceiling[2]);
}

}  // namespace hourprep
