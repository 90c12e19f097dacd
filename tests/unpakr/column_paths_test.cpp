// The compressed line read straight from its columns, and the card image
// built straight into its line, must give exactly what their layouts give.
#include <gtest/gtest.h>

#include <optional>

#include "common/io_error.h"
#include "common/layout.h"
#include "unpakr/cd144_record.h"
#include "unpakr/compressed_record.h"

namespace {

// Feeds random data to two ways of reading a compressed line and two ways of building a card
// image, and requires the same result from both. Lcg supplies the data: it starts from a fixed
// state and wraps at 32 bits, so a failing trial comes back on the next run. The reading test
// compares error numbers first and fields only after two successes; the card test compares the
// finished text. Each draw moves the sequence on, so an added or moved draw changes the trials
// after it.
struct Lcg {
  std::uint32_t state = 2024;
  std::uint32_t operator()() { return state = state * 1664525u + 1013904223u; }
};

TEST(ColumnPaths, CompressedLineAgreesWithItsLayout) {
  const std::string alphabet = "0123456789     -+\t,x.";
  Lcg next;
  for (int trial = 0; trial < 20000; ++trial) {
    std::string line = "147358901020712529009 20 6 5 trailing text";
    // The text has 42 characters and the new length is 0 to 44. Short lengths cut inside or before
    // the 28 columns of the record, and 43 and 44 add one or two NUL characters.
    line.resize(next() % 45);
    // Overwrites up to three characters. The test for an empty line keeps the remainder below from
    // dividing by zero.
    for (int i = static_cast<int>(next() % 4); i > 0 && !line.empty(); --i)
      line[next() % line.size()] = alphabet[next() % alphabet.size()];

    unpakr::CompressedRecord by_columns, by_layout;
    int column_error = 0, layout_error = 0;
    try {
      unpakr::ParseCompressedRecord(line, by_columns);
    } catch (const common::ConversionError& error) {
      column_error = static_cast<int>(error.number());
    }
    try {
      const std::vector<common::InTarget> targets = unpakr::CompressedTargets(by_layout);
      // The callback that would supply a further record returns nothing, so the layout has to
      // manage with this one line.
      common::ParseRecords(unpakr::CompressedLayout(), line, [] { return std::optional<std::string_view>(); },
                           targets);
    } catch (const common::ConversionError& error) {
      layout_error = static_cast<int>(error.number());
    }
    ASSERT_EQ(column_error, layout_error) << "[" << line << "]";
    // After an error the two records may be filled to different points, so only the error numbers
    // are compared.
    if (column_error != 0) continue;
    ASSERT_EQ(std::tie(by_columns.station, by_columns.year, by_columns.month, by_columns.day, by_columns.hour),
              std::tie(by_layout.station, by_layout.year, by_layout.month, by_layout.day, by_layout.hour))
        << "[" << line << "]";
    ASSERT_EQ(by_columns.ceiling, by_layout.ceiling) << "[" << line << "]";
    ASSERT_EQ(by_columns.wind_direction, by_layout.wind_direction) << "[" << line << "]";
    ASSERT_EQ(by_columns.wind_speed, by_layout.wind_speed) << "[" << line << "]";
    ASSERT_EQ(by_columns.temperature, by_layout.temperature) << "[" << line << "]";
    ASSERT_EQ(by_columns.total_cover, by_layout.total_cover) << "[" << line << "]";
    ASSERT_EQ(by_columns.opaque_cover, by_layout.opaque_cover) << "[" << line << "]";
  }
}

TEST(ColumnPaths, CardImageAgreesWithItsLayout) {
  // The list holds numbers too wide for their columns and negative ones, such as 100000 for the
  // five-column station, so both ways must also agree on what they write when a number does not
  // fit.
  const std::int32_t numbers[] = {0, 5, 7, 12, 99, 100, 723, 14735, 99999, 100000, -1, -12};
  const std::string characters = " 0-9}R";
  Lcg next;
  for (int trial = 0; trial < 5000; ++trial) {
    unpakr::Cd144Fields fields;
    auto number = [&] { return numbers[next() % std::size(numbers)]; };
    auto character = [&] { return characters[next() % characters.size()]; };
    fields.station = number();
    fields.year = number();
    fields.month = number();
    fields.day = number();
    fields.hour = number();
    for (char& c : fields.ceiling) c = character();
    for (char& c : fields.wind_direction) c = character();
    for (char& c : fields.wind_speed) c = character();
    for (char& c : fields.temperature) c = character();
    fields.total_cover = character();
    fields.opaque_cover = character();

    std::string direct;
    unpakr::FormatCd144Line(fields, direct);
    const std::vector<common::OutValue> values = unpakr::Cd144Values(fields);
    const std::vector<std::string> by_layout = common::FormatRecords(unpakr::Cd144Layout(), values);
    ASSERT_EQ(by_layout.size(), 1u);
    ASSERT_EQ(direct, by_layout[0]);
    // 13 columns of station, date and hour, 3 of ceiling, 22 blank, 2 of direction, 2 of speed, 4
    // blank, 3 of temperature, 6 blank, 1 of total cover, 22 blank and 1 of opaque cover make 79.
    ASSERT_EQ(direct.size(), 79u);
  }
}

}  // namespace
