// Holzworth's mixing height: the height above ground at which the dry
// adiabat through the surface temperature meets the sounding's profile of
// potential temperature.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "mixing/sounding.h"

namespace mixing {

// theta = (T + 273.15) (1000 / p)^0.286, T in degrees C, p in hPa.
double PotentialTemperature(double temperature_c, double pressure_hpa);

// The dry-air gas constant over gravity, m/K: a layer's thickness is
// kHypsometric x its mean temperature (K) x ln(p_lower / p_upper).
inline constexpr double kHypsometric = 29.27;

// The crossing is searched below this height above ground (or the
// sounding's top, whichever is lower).
inline constexpr double kSearchCeiling = 5000.0;

struct ProfileLevel {
  double height = 0;  // m above the surface level
  double pressure = 0;
  double temperature = 0;  // degrees C
  double theta = 0;        // K
};

// The levels a mixing height is computed from: from the surface up, each
// with pressure and temperature (others are skipped), pressure falling
// strictly, heights above the surface level. A level without geopotential
// height is placed by the hypsometric equation, layer by layer from the
// nearest level that has one (from the surface at 0 when none has).
struct Profile {
  std::vector<ProfileLevel> levels;
  double surface_pressure = 0;
};

// Nothing when no level at or above the surface has pressure and
// temperature. The surface is the level the sounding marks as such (the
// first usable level from it up), else the first usable level.
std::optional<Profile> BuildProfile(const std::vector<Level>& levels);

enum class CrossingKind { kHeight, kNoCrossing };
struct Crossing {
  CrossingKind kind = CrossingKind::kNoCrossing;
  double height = 0;  // m above ground, for kHeight
  double theta = 0;   // the surface's potential temperature
};

// The lowest height at which the profile's potential temperature reaches
// that of `surface_temperature_c` at the surface pressure, linearly
// interpolated between the two levels around it; 0 when the surface level
// is already as warm; no crossing when it is not reached below
// kSearchCeiling and the top.
Crossing MixingHeight(const Profile& profile, double surface_temperature_c);

}  // namespace mixing
