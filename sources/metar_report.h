// One METAR or SPECI report taken apart: its keyword, time group, wind,
// sky, temperature and the remark that gives tenths of a degree. Used for
// raw report lines and for the report text of IEM rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sources/observation.h"

namespace sources {

struct MetarLayer {
  int code = 99;                      // ISD okta code: 02 FEW, 04 SCT, 07 BKN, 08 OVC, 09 VV, 10 partial obscuration
  std::optional<int> hundreds_feet;   // base height; nothing for "///"
};

struct MetarReport {
  bool speci = false;        // the keyword SPECI
  bool metar = false;        // the keyword METAR
  bool nil = false;          // NIL: no report
  std::string_view station;
  bool has_time = false;
  int day = 0, hour = 0, minute = 0;  // of the DDHHMMZ group

  enum class WindKind { kNone, kCalm, kVariable, kDirection };
  WindKind wind = WindKind::kNone;
  int direction = 0;               // degrees, kDirection
  std::optional<double> knots;     // speed; 100 for P99
  bool direction_out_of_range = false;

  std::optional<std::int64_t> tenths_celsius;  // from the T remark, else whole degrees x 10

  bool cavok = false;
  bool clear = false;              // SKC, CLR, or NCD (automated: no cloud detected)
  bool no_cloud_detail = false;    // NSC: nothing below 5,000 ft, nothing said above
  std::array<MetarLayer, 8> layers{};
  std::size_t layer_count = 0;
};

// Takes `text` apart (groups separated by blanks; the report may end with
// '='). False, with `why`, when no DDHHMMZ time group is found in the first
// groups: the text is not a report.
bool ParseMetar(std::string_view text, MetarReport& report, std::string& why);

// The report's wind in `o`: calm, variable or a direction, and the speed
// (100 kt or more rejected, counted in `rejected`).
void ApplyMetarWind(const MetarReport& report, Observation& o, std::size_t& rejected);

// The report's sky in `o`: total cover from the highest (greatest) layer
// amount, SKC, CLR or NCD 0; ceiling the lowest BKN, OVC or VV layer,
// unlimited when there is none (CAVOK and NSC included). NSC and CAVOK
// alone give no total cover: cloud above 5,000 ft is not reported. False when the report
// has no sky group at all.
bool ApplyMetarSky(const MetarReport& report, Observation& o, std::size_t& rejected);

// Whether a group is a time group DDHHMMZ.
bool IsMetarTimeGroup(std::string_view group);

}  // namespace sources
