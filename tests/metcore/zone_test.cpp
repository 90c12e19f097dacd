// The zone against the longitude: the hour either side that agrees, the
// warning up to two hours, the error beyond, at their boundaries.
#include <gtest/gtest.h>

#include <optional>

#include "metcore/zone.h"

namespace {

using metcore::Severity;

TEST(ZoneAgainstLongitude, AgreesWithinAnHourWarnsWithinTwoAndIsAnErrorBeyond) {
  struct Case {
    double zone, west_longitude;
    std::optional<Severity> severity;
  };
  const Case cases[] = {
      {6, 87.9, std::nullopt},          // O'Hare: 5.86 hours behind universal time
      {5, 90.0, std::nullopt},          // exactly one hour apart
      {7, 87.9, Severity::kWarning},    // 1.14
      {4, 90.0, Severity::kWarning},    // exactly two hours apart
      {8, 87.9, Severity::kError},      // 2.14
      {5, -73.8, Severity::kError},     // a longitude written east positive
      {-1, -15.0, std::nullopt},        // east of Greenwich, both negative
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zone " << c.zone << ", longitude " << c.west_longitude);
    const std::optional<metcore::ZoneFault> fault = metcore::ZoneAgainstLongitude(c.zone, c.west_longitude);
    ASSERT_EQ(fault.has_value(), c.severity.has_value());
    if (fault) {
      EXPECT_EQ(fault->severity, *c.severity);
    }
  }
  EXPECT_EQ(metcore::ZoneAgainstLongitude(8, 87.9)->what.rfind("zone 8 is 2.1 hours from longitude 87.9", 0), 0u);
}

}  // namespace
