// Fuzz target: unpakr's compressed record reader over an arbitrary file.
// Every line is read by the column reader and by the layout walker, which
// must agree; every record is checked for missing values and expanded into a
// card image, built by columns and by its layout alike, and the card image is
// read back by hourprep's card reader, which must find the same station,
// date, ceiling and opaque cover in its columns. The first byte may put the
// lines where they are split between two reads of the file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/io_error.h"
#include "common/layout.h"
#include "common/runtime.h"
#include "fuzz/fuzz_support.h"
#include "hourprep/surface_record.h"
#include "unpakr/cd144_record.h"
#include "unpakr/compressed_record.h"
#include "unpakr/edit_option.h"
#include "unpakr/expansion_option.h"

namespace {

using fuzz_support::Check;

bool Fits(std::int32_t value, std::int32_t limit) { return value >= 0 && value <= limit; }

void CheckRecord(const unpakr::CompressedRecord& record) {
  std::vector<std::string_view> messages = unpakr::MissingValueMessages(record);
  Check(messages.size() <= 5, "more than five missing values");
  for (std::string_view message : messages) Check(message.size() == 28, "report message not of 28 characters");

  unpakr::Cd144Fields fields;
  try {
    fields = unpakr::ExpandRecord(record);
  } catch (const common::ConversionError& error) {
    Check(error.number() == common::ErrorNumber::kInvalidInteger || error.number() == common::ErrorNumber::kIntegerOverflow,
          "expansion failed with an error that is not an integer field's");
    return;
  }
  const std::vector<common::OutValue> values = unpakr::Cd144Values(fields);
  std::vector<std::string> lines = common::FormatRecords(unpakr::Cd144Layout(), values);
  Check(lines.size() == 1 && lines[0].size() == 79, "card image not one line of 79 columns");
  std::string built = "left over";
  unpakr::FormatCd144Line(fields, built);
  Check(built == lines[0], "card image built by columns differs from its layout's");

  // hourprep reads what unpakr wrote, as long as the numbers fit their columns.
  if (!Fits(record.station, 99999) || !Fits(record.year, 99) || !Fits(record.month, 99) || !Fits(record.day, 99) ||
      !Fits(record.hour, 99))
    return;
  hourprep::SurfaceRecord card;
  try {
    hourprep::ParseSurfaceRecord(lines[0], card);
  } catch (const common::ConversionError&) {
    // Wind direction, speed and temperature are copied as found, and need
    // not be numbers.
    return;
  }
  Check(card.station == record.station && card.year == record.year && card.month == record.month &&
            card.day == record.day && card.hour == record.hour,
        "station, date or hour changed on the way through the card image");
  Check(card.ceiling == record.ceiling, "ceiling changed on the way through the card image");
  // A comma copied into an observed field ends hourprep's numeric field
  // early and moves the columns after it, so only then may column 79 differ.
  Check(card.cloud_cover == fields.opaque_cover || lines[0].find(',') != std::string::npos,
        "opaque cover changed on the way through the card image");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) != 0) file = fuzz_support::PadToSecondRead(2 * (data[0] >> 1)) + file;
  std::string path = fuzz_support::ScratchDir::Get().Write("compressed.txt", file);
  auto run = fuzz_support::RunInProcess(
      {path}, "",
      [&](common::Runtime& runtime) {
        std::size_t count = 0;
        while (std::optional<std::string_view> line = runtime.ReadLine(unpakr::kCompressedUnit, common::AtEnd::kBranch)) {
          Check(++count <= file.size() + 1, "more records than lines");
          unpakr::CompressedRecord by_layout;
          std::optional<int> layout_error;
          const std::vector<common::InTarget> targets = unpakr::CompressedTargets(by_layout);
          try {
            common::ParseRecords(unpakr::CompressedLayout(), *line, [] { return std::optional<std::string_view>(); },
                                 targets);
          } catch (const common::ConversionError& error) {
            layout_error = static_cast<int>(error.number());
          }
          unpakr::CompressedRecord record;
          // Fields left over from an earlier record must not show.
          record.ceiling = {'x', 'x', 'x'};
          record.opaque_cover = {'x', 'x'};
          try {
            unpakr::ParseCompressedRecord(*line, record);
          } catch (const common::ConversionError& error) {
            Check(layout_error == static_cast<int>(error.number()), "column reader and layout disagree on an error");
            throw common::RunTimeError(error.number(), common::Statement::kRead, runtime.FileName(7));
          }
          Check(!layout_error.has_value(), "column reader accepted a line the layout rejects");
          Check(record.station == by_layout.station && record.year == by_layout.year &&
                    record.month == by_layout.month && record.day == by_layout.day && record.hour == by_layout.hour &&
                    record.ceiling == by_layout.ceiling && record.wind_direction == by_layout.wind_direction &&
                    record.wind_speed == by_layout.wind_speed && record.temperature == by_layout.temperature &&
                    record.total_cover == by_layout.total_cover && record.opaque_cover == by_layout.opaque_cover,
                "column reader and layout read different fields");
          CheckRecord(record);
        }
      },
      common::DeviceSet::kWithExtraPrinters);
  Check(run.out.empty(), "reading wrote to the screen");
  if (run.exit_code != 0) {
    Check(run.exit_code == 1, "unexpected exit code");
    fuzz_support::CheckSingleReport(run.err, {6100, 6101});
  }
  return 0;
}
