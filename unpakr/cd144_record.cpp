// Layout and output list of the CD144 card image.
#include "unpakr/cd144_record.h"

#include <string_view>

#include "common/fields.h"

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

void FormatCd144Line(const Cd144Fields& fields, std::string& line) {
  // Subtle: the same text as the layout gives: zero-filled whole numbers
  // (asterisks when too wide), then every column up to 79 written.
  line.clear();
  common::AppendIntegerField(line, fields.station, 5, 5);
  common::AppendIntegerField(line, fields.year, 2, 2);
  common::AppendIntegerField(line, fields.month, 2, 2);
  common::AppendIntegerField(line, fields.day, 2, 2);
  common::AppendIntegerField(line, fields.hour, 2, 2);
  line.append(fields.ceiling.data(), fields.ceiling.size());
  line.append(22, ' ');
  line.append(fields.wind_direction.data(), fields.wind_direction.size());
  line.append(fields.wind_speed.data(), fields.wind_speed.size());
  line.append(4, ' ');
  line.append(fields.temperature.data(), fields.temperature.size());
  line.append(6, ' ');
  line.push_back(fields.total_cover);
  line.append(22, ' ');
  line.push_back(fields.opaque_cover);
}

}  // namespace unpakr
