// The zone against the longitude.
#include "metcore/zone.h"

#include <cmath>

#include <fmt/format.h>

namespace metcore {

// Takes 15 degrees of longitude as one hour and grades how far the zone lies from that.
std::optional<ZoneFault> ZoneAgainstLongitude(double zone, double west_longitude) {
  const double offset = west_longitude / 15.0;
  const double apart = std::fabs(zone - offset);
  // Exactly 1.0 apart still agrees. Zone 7 at longitude 87.9 gives an offset of 5.86, 1.14 apart:
  // a warning.
  if (!(apart > 1.0)) return std::nullopt;
  return ZoneFault{apart > 2.0 ? Severity::kError : Severity::kWarning,
                   fmt::format("zone {:g} is {:.1f} hours from longitude {:.1f} (longitude / 15 = {:.2f}); both count "
                               "west of Greenwich as positive: a longitude east of Greenwich is negative, and the "
                               "zone is the hours behind universal time",
                               zone, apart, west_longitude, offset)};
}

}  // namespace metcore
