// Reading card images and decoding cloud cover and ceiling.
#include "hourprep/surface_record.h"

#include <string_view>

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

bool ReadSurfaceRecord(common::Runtime& runtime, int unit, SurfaceRecord& record, common::AtEnd at_end) {
  SurfaceRecord read;
  const common::InTarget targets[] = {
      &read.station,     &read.year,
      &read.month,       &read.day,
      &read.hour,        std::span<char>(&read.ceiling[0], 1),
      std::span<char>(&read.ceiling[1], 1), std::span<char>(&read.ceiling[2], 1),
      &read.wind_direction, &read.wind_speed,
      &read.temperature, std::span<char>(&read.cloud_cover, 1),
  };
  if (!runtime.Read(unit, CardLayout(), targets, at_end)) return false;
  record = read;
  return true;
}

int DecodeCloudCover(char character, bool& allowed) {
  constexpr std::string_view kCoverCharacters = "0123456789-";
  std::size_t position = kCoverCharacters.find(character);
  allowed = position != std::string_view::npos && character != '\0';
  return allowed ? static_cast<int>(position) : 10;
}

int DecodeCeiling(const std::array<char, 3>& ceiling) {
  if (ceiling[0] == '-') return 998;
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : 10; };
  return 100 * digit(ceiling[0]) + 10 * digit(ceiling[1]) + digit(ceiling[2]);
}

}  // namespace hourprep
