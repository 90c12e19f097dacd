// Fuzz target: the sounding readers and the mixing-height computation over
// an arbitrary file. The first byte picks the reader (IGRA2 text, the
// Wyoming TEXT:LIST page, or a zip archive whose members are read as
// IGRA2); every sounding read must lie in time where its header puts it,
// every message must name the file, and each sounding's profile and
// crossing must keep their promises: heights rising from 0 at the surface,
// pressure falling, a crossing between 0 and 5,000 m.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "metcore/diagnostics.h"
#include "mixing/holzworth.h"
#include "mixing/sounding_readers.h"

namespace {

using fuzz_support::Check;

void CheckSounding(const mixing::Sounding& sounding) {
  using namespace std::chrono;
  auto from = sys_seconds(sounding.date) - hours(12);
  auto to = sys_seconds(sounding.date) + hours(36);
  Check(sounding.launch >= from && sounding.launch <= to, "launch far from the sounding's date");
  std::optional<mixing::Profile> profile = mixing::BuildProfile(sounding.levels);
  if (!profile) return;
  Check(!profile->levels.empty(), "a profile without levels");
  Check(profile->levels[0].height == 0.0, "the surface is not at 0 m");
  Check(profile->surface_pressure == profile->levels[0].pressure, "surface pressure is not the first level's");
  for (std::size_t i = 1; i < profile->levels.size(); ++i) {
    Check(profile->levels[i].height > profile->levels[i - 1].height, "heights do not rise");
    Check(profile->levels[i].pressure < profile->levels[i - 1].pressure, "pressure does not fall");
  }
  for (double surface : {-40.0, 0.0, 15.0, 45.0}) {
    mixing::Crossing crossing = mixing::MixingHeight(*profile, surface);
    if (crossing.kind == mixing::CrossingKind::kHeight) {
      Check(std::isfinite(crossing.height) && crossing.height >= 0.0 && crossing.height <= mixing::kSearchCeiling,
            "crossing outside 0-5000 m");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  metcore::Diagnostics diagnostics;
  std::vector<mixing::Sounding> soundings;
  const std::string name = "fuzz-data.txt";
  if (mode == 0) {
    soundings = mixing::ParseIgra2(text, name, diagnostics);
  } else if (mode == 1) {
    soundings = mixing::ParseWyomingTextList(text, name, diagnostics);
  } else {
    // Every member within 1 MB together, as a cap of 1 MB would have it.
    soundings = mixing::ReadSoundingBytes(text, name, diagnostics, {}, 1 << 20);
  }
  for (const mixing::Sounding& sounding : soundings) CheckSounding(sounding);
  for (const metcore::Message& message : diagnostics.messages()) {
    Check(message.where.file.rfind(name, 0) == 0, "a message that does not name the file");
    Check(!message.text.empty() && message.text.find('\n') == std::string::npos, "message empty or of two lines");
  }
  return 0;
}
