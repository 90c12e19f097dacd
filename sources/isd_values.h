// The values of an ISD observation, read from its fields wherever they come
// from: the fixed-width record's columns or the global-hourly CSV's
// comma-separated sub-fields carry the same codes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "sources/observation.h"

namespace sources {

struct IsdWindFields {
  std::string_view direction, direction_qc, type, speed, speed_qc;  // 999, 1, N, 0046, 1
};
struct IsdCeilingFields {
  std::string_view height, qc, cavok;  // 22000, 1, N
};
struct IsdTemperatureFields {
  std::string_view value, qc;  // +0065, 5
};
// One layer: GA coverage or GD state with its code #2; empty views where
// the group is absent.
struct IsdLayerFields {
  std::string_view coverage;  // GA: two-digit code; GD: the one-digit state
  std::string_view code2;     // GD only: two-digit okta code, 99 when not given
  std::string_view qc;
};
struct IsdSkyFields {
  bool has_gf1 = false;
  std::string_view total, opaque, qc;  // GF1
  std::array<IsdLayerFields, 6> ga{}, gd{};
};

// Each sets its values in `observation` and counts rejected values. The
// mandatory fields must be well formed: on a garbled field these return
// false and say why in `why` (the line is then malformed).
bool ApplyIsdWind(const IsdWindFields& fields, Observation& observation, std::size_t& rejected, std::string& why);
bool ApplyIsdCeiling(const IsdCeilingFields& fields, Observation& observation, std::size_t& rejected,
                     std::string& why);
bool ApplyIsdTemperature(const IsdTemperatureFields& fields, Observation& observation, std::size_t& rejected,
                         std::string& why);
// Total cover from the GF1 total, or where that is 99 (or 10) from the
// layers: the greatest summation amount of the GD and GA layers. Opaque
// cover from the GF1 opaque total. Garbled sky groups are taken as missing.
void ApplyIsdSky(const IsdSkyFields& fields, Observation& observation, std::size_t& rejected);

}  // namespace sources
