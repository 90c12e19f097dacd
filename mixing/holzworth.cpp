// Potential temperature, the hypsometric placing of levels and the crossing.
#include "mixing/holzworth.h"

#include <cmath>

namespace mixing {

double PotentialTemperature(double temperature_c, double pressure_hpa) {
  return (temperature_c + 273.15) * std::pow(1000.0 / pressure_hpa, 0.286);
}

std::optional<Profile> BuildProfile(const std::vector<Level>& levels) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (levels[i].surface) {
      start = i;
      break;
    }
  }
  // Usable levels from the surface up, with pressure falling strictly.
  struct Usable {
    double pressure, temperature;
    std::optional<double> height;
  };
  std::vector<Usable> usable;
  for (std::size_t i = start; i < levels.size(); ++i) {
    const Level& level = levels[i];
    if (!level.pressure || !level.temperature || !std::isfinite(*level.pressure) || *level.pressure <= 0 ||
        !std::isfinite(*level.temperature) || *level.temperature <= -273.15) {
      continue;
    }
    if (!usable.empty() && *level.pressure >= usable.back().pressure) continue;
    std::optional<double> height;
    if (level.height && std::isfinite(*level.height)) height = level.height;
    usable.push_back({*level.pressure, *level.temperature, height});
  }
  if (usable.empty()) return std::nullopt;

  // Thickness from the first usable level up to each level, by the
  // hypsometric equation for dry air, layer by layer.
  const std::size_t n = usable.size();
  std::vector<double> rise(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) {
    double mean_kelvin = (usable[i - 1].temperature + usable[i].temperature) / 2.0 + 273.15;
    rise[i] = rise[i - 1] + kHypsometric * mean_kelvin * std::log(usable[i - 1].pressure / usable[i].pressure);
  }
  // Each level's height: its own, else placed from the nearest level that
  // has one (below on a tie), else from the surface at 0.
  std::vector<std::ptrdiff_t> below(n, -1), above(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    below[i] = usable[i].height ? static_cast<std::ptrdiff_t>(i) : (i > 0 ? below[i - 1] : -1);
  }
  for (std::size_t k = n; k-- > 0;) {
    above[k] = usable[k].height ? static_cast<std::ptrdiff_t>(k) : (k + 1 < n ? above[k + 1] : -1);
  }
  std::vector<double> height(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    std::ptrdiff_t anchor = below[i];
    auto at = static_cast<std::ptrdiff_t>(i);
    if (above[i] >= 0 && (anchor < 0 || above[i] - at < at - anchor)) anchor = above[i];
    if (anchor < 0) {
      height[i] = rise[i];
    } else {
      auto a = static_cast<std::size_t>(anchor);
      height[i] = *usable[a].height + (rise[i] - rise[a]);
    }
  }
  Profile profile;
  profile.surface_pressure = usable[0].pressure;
  profile.levels.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    double above_ground = height[i] - height[0];
    // A reported height that does not rise over the level below is a fault
    // of the sounding: that level is skipped.
    if (i > 0 && above_ground <= profile.levels.back().height) continue;
    profile.levels.push_back({above_ground, usable[i].pressure, usable[i].temperature,
                              PotentialTemperature(usable[i].temperature, usable[i].pressure)});
  }
  return profile;
}

Crossing MixingHeight(const Profile& profile, double surface_temperature_c) {
  Crossing crossing;
  crossing.theta = PotentialTemperature(surface_temperature_c, profile.surface_pressure);
  const std::vector<ProfileLevel>& levels = profile.levels;
  if (levels.empty()) return crossing;
  if (levels[0].theta >= crossing.theta) {
    crossing.kind = CrossingKind::kHeight;
    crossing.height = 0;
    return crossing;
  }
  for (std::size_t i = 1; i < levels.size(); ++i) {
    const ProfileLevel& low = levels[i - 1];
    const ProfileLevel& high = levels[i];
    if (low.height >= kSearchCeiling) break;
    if (high.theta < crossing.theta) continue;
    double height = low.height + (crossing.theta - low.theta) * (high.height - low.height) / (high.theta - low.theta);
    if (height <= kSearchCeiling && std::isfinite(height)) {
      crossing.kind = CrossingKind::kHeight;
      crossing.height = height;
    }
    return crossing;
  }
  return crossing;
}

}  // namespace mixing
