// Fuzz target: hourprep's record readers over an arbitrary file. The first
// byte picks the surface observation reader (card images until the end of
// the file, each decoded, and each line also read through the card layout,
// which must give the same fields) or the mixing-height reader (the header,
// then daily records with and without their station). Another bit puts the
// records where they are split between two reads of the file.
#include <cstdint>
#include <optional>
#include <string>

#include "common/io_error.h"
#include "common/layout.h"
#include "common/runtime.h"
#include "fuzz/fuzz_support.h"
#include "hourprep/mixing_height_file.h"
#include "hourprep/surface_record.h"

namespace {

using fuzz_support::Check;

// The card image of a surface observation as a layout of fixed columns.
const common::Layout& CardLayout() {
  using namespace common;
  static const Layout layout = {
      IntField(5), IntField(2), IntField(2), IntField(2), IntField(2),
      CharField(1), CharField(1), CharField(1),
      Skip(22), IntField(2), IntField(2),
      Skip(4), IntField(3),
      Skip(29), CharField(1),
  };
  return layout;
}

bool Same(const hourprep::SurfaceRecord& a, const hourprep::SurfaceRecord& b) {
  return a.station == b.station && a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.ceiling == b.ceiling && a.wind_direction == b.wind_direction && a.wind_speed == b.wind_speed &&
         a.temperature == b.temperature && a.cloud_cover == b.cloud_cover;
}

// The line read through the card layout; the error number when a field does
// not convert.
std::optional<int> ReadThroughLayout(std::string_view line, hourprep::SurfaceRecord& read) {
  const common::InTarget targets[] = {
      &read.station, &read.year, &read.month, &read.day, &read.hour,
      std::span<char>(&read.ceiling[0], 1), std::span<char>(&read.ceiling[1], 1), std::span<char>(&read.ceiling[2], 1),
      &read.wind_direction, &read.wind_speed, &read.temperature, std::span<char>(&read.cloud_cover, 1),
  };
  try {
    common::ParseRecords(CardLayout(), line, [] { return std::optional<std::string_view>(); }, targets);
  } catch (const common::ConversionError& error) {
    return static_cast<int>(error.number());
  }
  return std::nullopt;
}

void ReadSurface(common::Runtime& runtime, std::size_t size) {
  hourprep::SurfaceRecord record;
  std::size_t count = 0;
  while (std::optional<std::string_view> line = runtime.ReadLine(8, common::AtEnd::kBranch)) {
    Check(++count <= size + 1, "more records than lines");
    hourprep::SurfaceRecord by_layout;
    std::optional<int> layout_error = ReadThroughLayout(*line, by_layout);
    try {
      hourprep::ParseSurfaceRecord(*line, record);
    } catch (const common::ConversionError& error) {
      Check(layout_error == static_cast<int>(error.number()), "card reader and layout disagree on an error");
      throw common::RunTimeError(error.number(), common::Statement::kRead, runtime.FileName(8));
    }
    Check(!layout_error.has_value(), "card reader accepted a line the layout rejects");
    Check(Same(record, by_layout), "card reader and layout read different fields");
    bool allowed = true;
    int cover = hourprep::DecodeCloudCover(record.cloud_cover, allowed);
    Check(cover >= 0 && cover <= 10, "cloud cover out of range");
    Check(allowed || cover == 10, "a cover not allowed that is not 10");
    int ceiling = hourprep::DecodeCeiling(record.ceiling);
    Check((ceiling >= 0 && ceiling <= 1110) || ceiling == 998, "ceiling out of range");
    // Two- and three-column fields cannot hold more than their columns.
    Check(record.month >= -9 && record.month <= 99 && record.hour >= -9 && record.hour <= 99, "date out of its columns");
    Check(record.temperature >= -99 && record.temperature <= 999, "temperature out of its columns");
  }
}

void ReadMixingHeights(common::Runtime& runtime, std::size_t size) {
  hourprep::MixingHeightHeader header;
  hourprep::ReadMixingHeightHeader(runtime, 7, header);
  hourprep::MixingHeightDay day;
  std::size_t count = 0;
  while (hourprep::ReadMixingHeightDay(runtime, 7, count % 3 == 1, day, common::AtEnd::kBranch)) {
    Check(++count <= size + 1, "more records than lines");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 2) != 0) file = fuzz_support::PadToSecondRead(4 * (data[0] >> 2)) + file;
  std::string path = fuzz_support::ScratchDir::Get().Write("records.txt", file);
  const bool surface = (data[0] & 1) == 0;
  auto run = fuzz_support::RunInProcess({path}, "", [&](common::Runtime& runtime) {
    if (surface) {
      ReadSurface(runtime, file.size());
    } else {
      ReadMixingHeights(runtime, file.size());
    }
  });
  Check(run.out.empty(), "reading wrote to the screen");
  if (run.exit_code == 0) {
    Check(run.err.empty(), "a normal end with an error report");
  } else {
    Check(run.exit_code == 1, "unexpected exit code");
    // Surface records end silently; the mixing-height header is needed.
    fuzz_support::CheckSingleReport(run.err, surface ? std::initializer_list<int>{6100, 6101}
                                                     : std::initializer_list<int>{6100, 6101, 6103, 6104, 6501});
  }
  return 0;
}
