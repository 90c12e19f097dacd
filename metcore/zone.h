// The zone against the longitude, for every subcommand given both: the zone
// (hours behind universal time, west positive) is the longitude (degrees,
// west positive) / 15 give or take an hour; more than 1 hour apart is a
// warning, more than 2 hours an error.
#pragma once

#include <optional>
#include <string>

#include "metcore/diagnostics.h"

namespace metcore {

struct ZoneFault {
  Severity severity = Severity::kWarning;  // kWarning or kError
  std::string what;  // what is wrong, without what to do
};

// Nothing when the two agree within an hour.
std::optional<ZoneFault> ZoneAgainstLongitude(double zone, double west_longitude);

}  // namespace metcore
