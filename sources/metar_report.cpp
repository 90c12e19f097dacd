// METAR and SPECI groups, in the order the code form writes them; unknown
// groups (visibility, weather, pressure, RVR) are passed over.
#include "sources/metar_report.h"

#include <algorithm>

#include "sources/conversions.h"
#include "sources/text_fields.h"

namespace sources {

namespace {

// The limit keeps the value well inside an int. The callers that dereference the result have
// tested for digits first and pass at most three of them.
std::optional<int> Digits(std::string_view text) {
  auto value = ParseDigits(text);
  if (!value || *value > 100000) return std::nullopt;
  return static_cast<int>(*value);
}

// dddff(f)(Gfmfm(fm))KT, VRBffKT, /////KT, dddP99KT; KT, MPS or KMH.
bool ParseWind(std::string_view group, MetarReport& report) {
  // Turns the group's unit into knots: 10MPS is 10 * 3600 / 1852, about 19.4 kt.
  double factor = 0;
  std::string_view body;
  auto ends = [&](std::string_view unit) {
    return group.size() > unit.size() && group.substr(group.size() - unit.size()) == unit;
  };
  if (ends("KT")) {
    factor = 1.0;
    body = group.substr(0, group.size() - 2);
  } else if (ends("MPS")) {
    factor = 3600.0 / 1852.0;
    body = group.substr(0, group.size() - 3);
  } else if (ends("KMH")) {
    factor = 1.0 / 1.852;
    body = group.substr(0, group.size() - 3);
  } else {
    return false;
  }
  // The shortest body is three characters of direction and two of speed.
  if (body.size() < 5) return false;
  std::string_view direction = body.substr(0, 3);
  std::string_view rest = body.substr(3);
  std::size_t gust = rest.find('G');
  std::string_view speed = gust == std::string_view::npos ? rest : rest.substr(0, gust);
  // The gust is checked for form but not stored; a malformed one makes the whole group no wind
  // group.
  if (gust != std::string_view::npos) {
    std::string_view g = rest.substr(gust + 1);
    if (g.empty() || (!AllDigits(g) && g != "//" && !(g[0] == 'P' && AllDigits(g.substr(1))))) return false;
  }
  bool direction_ok = direction == "VRB" || direction == "///" || AllDigits(direction);
  bool speed_ok = speed == "//" || speed == "///" || (speed.size() >= 2 && speed.size() <= 3 && AllDigits(speed)) ||
                  (speed.size() >= 2 && speed[0] == 'P' && AllDigits(speed.substr(1)));
  // The last refusal. `report` is written only below this line, so a group that fails leaves it
  // untouched for the other parsers.
  if (!direction_ok || !speed_ok) return false;
  // The digits after P and the unit factor are not used here; the constant stands in for any such
  // speed.
  if (speed[0] == 'P') {
    report.knots = kImplausibleWindKnots;  // 100 kt or more
  } else if (AllDigits(speed)) {
    report.knots = *Digits(speed) * factor;
  }
  if (direction == "VRB") {
    report.wind = MetarReport::WindKind::kVariable;
  } else if (AllDigits(direction)) {
    report.direction = *Digits(direction);
    report.wind = MetarReport::WindKind::kDirection;
  } else {
    report.wind = MetarReport::WindKind::kNone;
  }
  // Overrides the direction just set: 00000KT and VRB00KT are both calm, while ///00KT stays
  // without a wind.
  if (report.knots && *report.knots == 0.0 && direction != "///") report.wind = MetarReport::WindKind::kCalm;
  // Comes after the calm test so that the 000 of 00000KT is not flagged. 00005KT and 37010KT are,
  // and ApplyMetarWind passes the flag on to SetReading.
  if (report.wind == MetarReport::WindKind::kDirection && (report.direction < 1 || report.direction > 360))
    report.direction_out_of_range = true;
  return true;
}

// FEWhhh, SCThhh, BKNhhh, OVChhh (then CB, TCU or ///), VVhhh; hhh or ///.
bool ParseLayer(std::string_view group, MetarReport& report) {
  std::string_view amount, height;
  if (group.size() >= 6 && (group.substr(0, 3) == "FEW" || group.substr(0, 3) == "SCT" ||
                            group.substr(0, 3) == "BKN" || group.substr(0, 3) == "OVC")) {
    amount = group.substr(0, 3);
    height = group.substr(3, 3);
    std::string_view type = group.substr(6);
    if (!type.empty() && type != "CB" && type != "TCU" && type != "///") return false;
  } else if (group.size() == 5 && group.substr(0, 2) == "VV") {
    amount = "VV";
    height = group.substr(2, 3);
  } else {
    return false;
  }
  if (height != "///" && !AllDigits(height)) return false;
  MetarLayer layer;
  // Dereferenced unchecked: `amount` can only be one of the five names matched above, so a name
  // added there must be known to OktaCodeFromAmount too.
  layer.code = *OktaCodeFromAmount(amount);
  // A height of /// leaves hundreds_feet empty, which does not equal 0 in the test below. BKN025
  // gives 25.
  if (AllDigits(height)) layer.hundreds_feet = *Digits(height);
  // FEW000 or SCT000: a partial obscuration, no amount of cloud.
  if (layer.hundreds_feet == 0 && (amount == "FEW" || amount == "SCT")) layer.code = 10;
  // Layers beyond the array's size are dropped, yet the group still counts as recognised and is
  // not tried as a temperature.
  if (report.layer_count < report.layers.size()) report.layers[report.layer_count++] = layer;
  return true;
}

// TT/TdTd with M for minus; "//" missing; the dew point may be absent.
bool ParseTemperature(std::string_view group, MetarReport& report) {
  std::size_t slash = group.find('/');
  if (slash == std::string_view::npos) return false;
  std::string_view t = group.substr(0, slash);
  std::string_view d = group.substr(slash + 1);
  auto degrees = [](std::string_view x) -> std::optional<int> {
    bool minus = !x.empty() && x[0] == 'M';
    if (minus) x.remove_prefix(1);
    // Exactly two digits are asked for, which keeps out other groups with a slash: in 1/2SM the
    // part before it is a single digit.
    if (x.size() != 2 || !AllDigits(x)) return std::nullopt;
    return minus ? -*Digits(x) : *Digits(x);
  };
  bool t_missing = t == "//" || t == "MM";
  bool d_ok = d.empty() || d == "//" || d == "MM" || degrees(d).has_value();
  // Both halves are tested before anything is stored, so the dereference below cannot meet an
  // empty value.
  if (!d_ok || (!t_missing && !degrees(t))) return false;
  // M05/M10 gives -50. With // or MM the group is still accepted but the temperature stays unset.
  if (!t_missing) report.tenths_celsius = static_cast<std::int64_t>(*degrees(t)) * 10;
  return true;
}

// The remark TsnTTTsnTdTdTd (or its first half): tenths of a degree.
std::optional<std::int64_t> RemarkTenths(std::string_view group) {
  // The length test comes first and protects the indexing after it. T10281044 gives -28, that is
  // -2.8 degrees; the dew point half only has to be digits.
  if ((group.size() != 9 && group.size() != 5) || group[0] != 'T' || (group[1] != '0' && group[1] != '1') ||
      !AllDigits(group.substr(1)))
    return std::nullopt;
  std::int64_t value = *Digits(group.substr(2, 3));
  return group[1] == '1' ? -value : value;
}

}  // namespace

bool IsMetarTimeGroup(std::string_view group) {
  return group.size() == 7 && group[6] == 'Z' && AllDigits(group.substr(0, 6));
}

bool ParseMetar(std::string_view text, MetarReport& report, std::string& why) {
  // Clears what an earlier line left, since ReadMetar passes the same report for every line.
  report = MetarReport{};
  text = Trim(text);
  while (!text.empty() && (text.back() == '=' || text.back() == ' ')) text.remove_suffix(1);
  // The groups, at most a few hundred.
  std::array<std::string_view, 64> groups;
  std::size_t count = 0;
  std::size_t i = 0;
  // Splitting stops at 64 groups; anything after that is ignored without an error.
  while (i < text.size() && count < groups.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) groups[count++] = text.substr(start, i - start);
  }
  std::size_t g = 0;
  // The time group must be among the first six groups. It anchors the parse: the station is looked
  // for before it, the weather groups after it.
  for (; g < count && g < 6; ++g) {
    if (IsMetarTimeGroup(groups[g])) break;
    if (groups[g] == "METAR") report.metar = true;
    if (groups[g] == "SPECI") report.speci = true;
  }
  if (g == count || g == 6) {
    why = "no time group DDHHMMZ";
    return false;
  }
  // The station is the group right before the time. In "METAR 010056Z" that is the report type, so
  // the station stays empty.
  if (g > 0 && groups[g - 1] != "METAR" && groups[g - 1] != "SPECI" && groups[g - 1] != "COR")
    report.station = groups[g - 1];
  std::string_view time = groups[g];
  report.day = *Digits(time.substr(0, 2));
  report.hour = *Digits(time.substr(2, 2));
  report.minute = *Digits(time.substr(4, 2));
  // The day is checked only against 31 here; whether the month has such a day is settled by the
  // caller, which knows the month.
  if (report.day < 1 || report.day > 31 || report.hour > 23 || report.minute > 59) {
    why = "the time group " + std::string(time) + " is not a day, hour and minute";
    return false;
  }
  report.has_time = true;
  bool wind_seen = false, temperature_seen = false;
  for (++g; g < count; ++g) {
    std::string_view group = groups[g];
    // Leaves `g` on RMK, where the second loop picks up, and keeps remarks from being read as
    // layers or temperatures.
    if (group == "RMK") break;
    if (group == "NIL") {
      report.nil = true;
      continue;
    }
    // Only the first group that parses as wind is taken; a later one cannot overwrite it.
    if (!wind_seen && ParseWind(group, report)) {
      wind_seen = true;
      continue;
    }
    if (group == "CAVOK") {
      report.cavok = true;
    } else if (group == "SKC" || group == "CLR" || group == "NCD") {
      report.clear = true;
    } else if (group == "NSC") {
      report.no_cloud_detail = true;
    } else if (ParseLayer(group, report)) {
    } else if (!temperature_seen && ParseTemperature(group, report)) {
      temperature_seen = true;
    }
  }
  // Without RMK `g` already equals `count`, and the loop does not run.
  for (; g < count; ++g) {
    if (auto tenths = RemarkTenths(groups[g])) {
      // Replaces the whole degrees of the body, or fills in a missing temperature: 12/08 gave 120,
      // T01220083 makes it 122. The first such remark wins.
      report.tenths_celsius = *tenths;
      break;
    }
  }
  // Also true when no wind, sky or temperature was found; only the time group is required.
  return true;
}

void ApplyMetarWind(const MetarReport& report, Observation& o, std::size_t& rejected) {
  // Done whatever the wind kind, so ///10KT keeps its speed although its wind is set to missing.
  if (report.knots) SetWindSpeed(o.wind_speed, *report.knots, false, rejected);
  switch (report.wind) {
    case MetarReport::WindKind::kNone: o.wind = Wind::kMissing; break;
    case MetarReport::WindKind::kCalm: o.wind = Wind::kCalm; break;
    case MetarReport::WindKind::kVariable: o.wind = Wind::kVariable; break;
    case MetarReport::WindKind::kDirection:
      o.wind = Wind::kDirection;
      SetReading(o.wind_direction, report.direction, report.direction_out_of_range, rejected);
      break;
  }
}

bool ApplyMetarSky(const MetarReport& report, Observation& o, std::size_t& rejected) {
  SkyLayers sky;
  for (std::size_t i = 0; i < report.layer_count; ++i) {
    const MetarLayer& layer = report.layers[i];
    std::optional<double> base;
    // A layer of unknown height is still added, with an empty base.
    if (layer.hundreds_feet) base = *layer.hundreds_feet;
    sky.Add(layer.code, base);
  }
  bool any = report.layer_count > 0 || report.clear || report.no_cloud_detail || report.cavok;
  // With no sky group at all `o` is left as it was, and false tells the caller so.
  if (!any) return false;
  sky.Apply(report.clear, o, rejected);
  return true;
}

}  // namespace sources
