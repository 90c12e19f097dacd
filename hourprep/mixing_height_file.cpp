// Record layouts of the mixing-height file.
#include "hourprep/mixing_height_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/fields.h"
#include "common/io_error.h"
#include "common/layout.h"

namespace hourprep {

namespace {

// Columns of a daily line up to the afternoon height's, the last one read.
constexpr std::size_t kHeightColumns = 35;

// A height of five columns with no decimals. The usual one, blanks and then
// digits, is the whole number they spell, which a float holds exactly;
// any other text is converted by the field rules.
float HeightField(std::string_view columns) {
  std::int32_t digits = 0;
  if (common::ParseBlankLedColumns<5>(columns.data(), digits)) return static_cast<float>(digits);
  return common::ParseRealField(columns, 0);
}

}  // namespace

void ReadMixingHeightHeader(common::Runtime& runtime, int unit, MixingHeightHeader& header) {
  using namespace common;
  static const Layout layout = {IntField(5), IntField(2), Skip(1), RealField(10, 1), RealField(10, 1),
                                RealField(2, 0)};
  const InTarget targets[] = {&header.station, &header.year, &header.latitude, &header.longitude, &header.zone};
  runtime.Read(unit, layout, targets);
}

bool ReadMixingHeightDay(common::Runtime& runtime, int unit, bool with_station, MixingHeightDay& day,
                         common::AtEnd at_end) {
  using namespace common;
  static const Layout with_station_layout = {IntField(5), IntField(2), Skip(5), RealField(5, 0), Skip(13),
                                             RealField(5, 0)};
  static const Layout heights_layout = {Skip(12), RealField(5, 0), Skip(13), RealField(5, 0)};
  MixingHeightDay read = day;
  if (with_station) {
    const InTarget targets[] = {&read.station, &read.year, &read.morning, &read.afternoon};
    if (!runtime.Read(unit, with_station_layout, targets, at_end)) return false;
  } else {
    bool comma = false;
    std::optional<std::string_view> line = runtime.ReadLine(unit, at_end, comma);
    if (!line) return false;
    try {
      if (!comma && line->size() >= kHeightColumns) {
        // The usual line: both heights where they stand.
        read.morning = HeightField(line->substr(12, 5));
        read.afternoon = HeightField(line->substr(30, 5));
      } else {
        const InTarget targets[] = {&read.morning, &read.afternoon};
        ParseRecords(heights_layout, *line, [] { return std::optional<std::string_view>(); }, targets);
      }
    } catch (const ConversionError& error) {
      throw RunTimeError(error.number(), Statement::kRead, runtime.FileName(unit));
    }
  }
  day = read;
  return true;
}

}  // namespace hourprep
