// Holzworth's crossing on constructed soundings whose answers are known:
// levels are given by pressure, height and potential temperature, so that
// each answer can be read off the profile.
#include "mixing/holzworth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace mixing {
namespace {

// A level of pressure p (hPa), geopotential height z (m above sea level,
// nothing for none) and potential temperature theta (K, nothing for a
// missing temperature).
Level At(double p, std::optional<double> z, std::optional<double> theta, bool surface = false) {
  Level level;
  level.pressure = p;
  level.height = z;
  if (theta) level.temperature = *theta * std::pow(p / 1000.0, 0.286) - 273.15;
  level.surface = surface;
  return level;
}

// The surface temperature (deg C) whose potential temperature at 1000 hPa is `theta`.
double SurfaceFor(double theta) { return theta - 273.15; }

struct Case {
  std::string name;
  std::vector<Level> levels;
  double surface_theta;           // the surface parcel, at 1000 hPa
  std::optional<double> expected;  // m above ground; nothing: no crossing
};

class CrossingTest : public ::testing::TestWithParam<Case> {};

TEST_P(CrossingTest, HeightAboveGround) {
  const Case& c = GetParam();
  std::optional<Profile> profile = BuildProfile(c.levels);
  ASSERT_TRUE(profile.has_value());
  ASSERT_DOUBLE_EQ(profile->surface_pressure, 1000.0);
  Crossing crossing = MixingHeight(*profile, SurfaceFor(c.surface_theta));
  EXPECT_NEAR(crossing.theta, c.surface_theta, 1e-9);
  if (c.expected) {
    ASSERT_EQ(crossing.kind, CrossingKind::kHeight);
    EXPECT_NEAR(crossing.height, *c.expected, 0.01);
  } else {
    EXPECT_EQ(crossing.kind, CrossingKind::kNoCrossing) << "height " << crossing.height;
  }
}

// The station stands at 100 m above sea level; every expected height is
// above ground.
INSTANTIATE_TEST_SUITE_P(
    Soundings, CrossingTest,
    ::testing::Values(
        // A well-mixed layer of 290 K up to 900 hPa (900 m above ground),
        // capped by an inversion gaining 10 K in 10 m: a 293 K parcel stops
        // at the inversion base, 3 m into it.
        Case{"adiabatic_layer_under_inversion",
             {At(1000, 100, 290, true), At(950, 540, 290), At(900, 1000, 290), At(899, 1010, 300),
              At(800, 2000, 302)},
             293, 903.0},
        // The surface is already warmer than the parcel: height 0.
        Case{"stable_surface_layer",
             {At(1000, 100, 295, true), At(950, 540, 297), At(900, 1000, 299)},
             293, 0.0},
        // Equal potential temperature counts as reached: height 0.
        Case{"parcel_equal_to_surface", {At(1000, 100, 293, true), At(900, 1000, 300)}, 293, 0.0},
        // Never as warm as the parcel up to the sounding's top: missing,
        // never the top.
        Case{"never_crosses",
             {At(1000, 100, 290, true), At(900, 1000, 290.5), At(700, 3100, 291)},
             293, std::nullopt},
        // Reached only at 5,367 m (two thirds from 4,500 m to 5,800 m),
        // above 5,000 m: missing.
        Case{"crossing_above_5000_m",
             {At(1000, 100, 290, true), At(600, 4600, 291), At(500, 5900, 294)},
             293, std::nullopt},
        // Reached a fifth of the way from 4,500 m to 5,800 m, at 4,760 m:
        // below 5,000 m, counted.
        Case{"crossing_just_below_5000_m",
             {At(1000, 100, 290, true), At(600, 4600, 292), At(500, 5900, 297)},
             293, 4760.0},
        // 290 K at the surface, 295 K at 1,000 m: 293 K is reached three
        // fifths of the way, at 600 m.
        Case{"interpolated_between_levels",
             {At(1000, 100, 290, true), At(900, 1100, 295), At(800, 2100, 300)},
             293, 600.0},
        // The same profile with levels lacking temperature or pressure, a
        // level whose pressure does not fall, and levels below the surface
        // (extrapolated underground): all skipped.
        Case{"missing_levels_skipped",
             {At(1010, 20, std::nullopt), At(1005, 60, 280), At(1000, 100, 290, true), At(950, 600, std::nullopt),
              Level{std::nullopt, 650.0, 10.0, false}, At(1000, 700, 400), At(900, 1100, 295), At(800, 2100, 300)},
             293, 600.0},
        // No geopotential heights at all: the layer 1000-900 hPa at 0 deg C
        // is 29.27 x 273.15 x ln(1000/900) = 842.37 m thick; its top has
        // 273.15 (1000/900)^0.286 = 281.506 K, so a 275.15 K parcel stops
        // at 2 / 8.356 of it, 201.62 m.
        Case{"hypsometric_placing",
             {Level{1000.0, std::nullopt, 0.0, true}, Level{900.0, std::nullopt, 0.0, false}},
             275.15, 201.62},
        // The surface without a height, the level above with one: the
        // surface is placed 842.37 m below it, so the answer is the same.
        Case{"surface_placed_from_the_level_above",
             {Level{1000.0, std::nullopt, 0.0, true}, Level{900.0, 1500.0, 0.0, false}},
             275.15, 201.62}),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

TEST(ProfileTest, NoUsableLevelIsNoProfile) {
  EXPECT_FALSE(BuildProfile({}).has_value());
  EXPECT_FALSE(BuildProfile({At(1000, 100, std::nullopt, true), Level{std::nullopt, 900.0, 5.0, false}}).has_value());
}

TEST(ProfileTest, PotentialTemperature) {
  // 15 deg C at 850 hPa: 288.15 x (1000/850)^0.286.
  EXPECT_NEAR(PotentialTemperature(15.0, 850.0), 301.86, 0.01);
  EXPECT_DOUBLE_EQ(PotentialTemperature(20.0, 1000.0), 293.15);
}

}  // namespace
}  // namespace mixing
