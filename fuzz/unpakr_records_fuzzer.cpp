// Fuzz target: unpakr's compressed record reader over an arbitrary file.
// Every record read is checked for missing values, expanded into a card
// image, and the card image read back by hourprep's card reader, which must
// find the same station, date, ceiling and opaque cover in its columns.
#include <cstdint>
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
  std::string_view file(reinterpret_cast<const char*>(data), size);
  std::string path = fuzz_support::ScratchDir::Get().Write("compressed.txt", file);
  auto run = fuzz_support::RunInProcess(
      {path}, "",
      [&](common::Runtime& runtime) {
        std::size_t count = 0;
        for (;;) {
          unpakr::CompressedRecord record;
          const std::vector<common::InTarget> targets = unpakr::CompressedTargets(record);
          if (!runtime.Read(unpakr::kCompressedUnit, unpakr::CompressedLayout(), targets, common::AtEnd::kBranch))
            break;
          Check(++count <= size + 1, "more records than lines");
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
