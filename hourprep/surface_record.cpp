// Reading card images and decoding cloud cover and ceiling.
#include "hourprep/surface_record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/card_columns.h"
#include "common/fields.h"
#include "common/io_error.h"

namespace hourprep {

namespace {

const common::Layout& CardLayout() {
  using namespace common;
  constexpr auto width = [](CardColumns field) { return static_cast<int>(field.width); };
  // The blank columns from the end of one field to the start of the next.
  constexpr auto gap = [](CardColumns before, CardColumns after) {
    return static_cast<int>(after.first - before.last() - 1);
  };
  static const Layout layout = {
      IntField(width(kCardStation)), IntField(width(kCardYear)), IntField(width(kCardMonth)),
      IntField(width(kCardDay)), IntField(width(kCardHour)),
      CharField(1), CharField(1), CharField(1),  // the ceiling, a column each
      Skip(gap(kCardCeiling, kCardWindDirection)), IntField(width(kCardWindDirection)),
      IntField(width(kCardWindSpeed)),
      Skip(gap(kCardWindSpeed, kCardTemperature)), IntField(width(kCardTemperature)),
      Skip(gap(kCardTemperature, kCardOpaqueCover)), CharField(width(kCardOpaqueCover)),
  };
  return layout;
}

}  // namespace

namespace {

// The characters of a field's columns in `line`; columns beyond the line
// end are cut off.
std::string_view Columns(std::string_view line, common::CardColumns field) {
  if (field.offset() >= line.size()) return {};
  return line.substr(field.offset(), field.width);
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
    card_detail::TakeCharacterFields(card, read);
    read.wind_direction = common::ParseIntegerColumns<2>(card + card_detail::kWindAt);
    read.wind_speed = common::ParseIntegerColumns<2>(card + card_detail::kSpeedAt);
    read.temperature = common::ParseIntegerColumns<3>(card + card_detail::kTemperatureAt);
  } else {
    // Subtle: without a comma every field stands in its own columns, so
    // taking them straight from the line reads exactly what the layout reads.
    using namespace common;
    read.station = ParseIntegerFieldQuick(Columns(line, kCardStation));
    read.year = ParseIntegerFieldQuick(Columns(line, kCardYear));
    read.month = ParseIntegerFieldQuick(Columns(line, kCardMonth));
    read.day = ParseIntegerFieldQuick(Columns(line, kCardDay));
    read.hour = ParseIntegerFieldQuick(Columns(line, kCardHour));
    const std::size_t ceiling = kCardCeiling.first;
    read.ceiling = {Column(line, ceiling), Column(line, ceiling + 1), Column(line, ceiling + 2)};
    read.wind_direction = ParseIntegerFieldQuick(Columns(line, kCardWindDirection));
    read.wind_speed = ParseIntegerFieldQuick(Columns(line, kCardWindSpeed));
    read.temperature = ParseIntegerFieldQuick(Columns(line, kCardTemperature));
    read.cloud_cover = Column(line, kCardOpaqueCover.first);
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
