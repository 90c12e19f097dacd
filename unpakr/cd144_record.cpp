// Layout and output list of the CD144 card image.
#include "unpakr/cd144_record.h"

#include <string_view>

namespace unpakr {

const common::Layout& Cd144Layout() {
  static const common::Layout layout = {
      common::IntField(5, 5), common::IntField(2, 2), common::IntField(2, 2),
      common::IntField(2, 2), common::IntField(2, 2), common::CharField(3),
      common::Skip(22),       common::CharField(2),   common::CharField(2),
      common::Skip(4),        common::CharField(3),   common::Skip(6),
      common::CharField(1),   common::Skip(22),       common::CharField(1),
  };
  return layout;
}

std::vector<common::OutValue> Cd144Values(const Cd144Fields& fields) {
  return {
      fields.station,
      fields.year,
      fields.month,
      fields.day,
      fields.hour,
      std::string_view(fields.ceiling.data(), fields.ceiling.size()),
      std::string_view(fields.wind_direction.data(), fields.wind_direction.size()),
      std::string_view(fields.wind_speed.data(), fields.wind_speed.size()),
      std::string_view(fields.temperature.data(), fields.temperature.size()),
      std::string_view(&fields.total_cover, 1),
      std::string_view(&fields.opaque_cover, 1),
  };
}

}  // namespace unpakr
