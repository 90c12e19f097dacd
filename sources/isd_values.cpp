// ISD's wind, ceiling, temperature and sky codes turned into card units.
#include "sources/isd_values.h"

#include "sources/conversions.h"
#include "sources/text_fields.h"

namespace sources {

namespace {

bool Rejects(std::string_view qc) { return qc.size() == 1 && IsdQualityRejects(qc[0]); }

// The tenths of a two-digit okta code, or nothing.
std::optional<int> TenthsOfCode(std::string_view code) {
  auto value = ParseDigits(Trim(code));
  if (!value || code.size() > 2) return std::nullopt;
  return TenthsFromOktaCode(static_cast<int>(*value));
}

// GD coverage state 0-5 as the okta code it stands for.
std::optional<int> CodeOfGdState(std::string_view state) {
  static constexpr int kCodes[] = {0, 2, 4, 7, 8, 9};
  if (state.size() != 1 || state[0] < '0' || state[0] > '5') return std::nullopt;
  return kCodes[state[0] - '0'];
}

}  // namespace

bool ApplyIsdWind(const IsdWindFields& fields, Observation& o, std::size_t& rejected, std::string& why) {
  auto direction = ParseDigits(fields.direction);
  auto speed = ParseDigits(fields.speed);
  if (!direction || !speed || fields.type.size() != 1) {
    why = "the wind group is not numeric";
    return false;
  }
  char type = fields.type[0];
  bool speed_given = *speed != 9999;
  if (speed_given) SetWindSpeed(o.wind_speed, KnotsFromTenthsMetresPerSecond(*speed), Rejects(fields.speed_qc), rejected);
  // Calm coded as type C with speed 9999: nothing is known, not even calm.
  if (type == 'C' && !speed_given) {
    o.wind = Wind::kMissing;
    return true;
  }
  if (o.wind_speed.observed() && *speed == 0 && (type == 'C' || type == '9' || *direction == 999)) {
    o.wind = Wind::kCalm;
    return true;
  }
  if (*direction == 999) {
    o.wind = type == 'V' ? Wind::kVariable : Wind::kMissing;
    return true;
  }
  o.wind = Wind::kDirection;
  // A direction outside 1-360 cannot be right.
  bool bad = Rejects(fields.direction_qc) || *direction < 1 || *direction > 360;
  SetReading(o.wind_direction, static_cast<double>(*direction), bad, rejected);
  return true;
}

bool ApplyIsdCeiling(const IsdCeilingFields& fields, Observation& o, std::size_t& rejected, std::string& why) {
  auto height = ParseDigits(fields.height);
  if (!height) {
    why = "the ceiling is not numeric";
    return false;
  }
  bool bad = Rejects(fields.qc);
  if (*height == kUnlimitedCeilingMetres) {
    o.ceiling_unlimited = !bad;
    SetReading(o.ceiling, 0.0, bad, rejected);
  } else if (*height == 99999) {
    // CAVOK with no ceiling given: no cloud below 5,000 ft and nothing that
    // makes a ceiling is reported.
    if (fields.cavok == "Y") {
      o.ceiling_unlimited = true;
      SetReading(o.ceiling, 0.0, false, rejected);
    }
  } else {
    SetReading(o.ceiling, HundredsOfFeetFromMetres(static_cast<double>(*height)), bad, rejected);
  }
  return true;
}

bool ApplyIsdTemperature(const IsdTemperatureFields& fields, Observation& o, std::size_t& rejected,
                         std::string& why) {
  auto tenths = ParseSigned(fields.value);
  if (!tenths) {
    why = "the air temperature is not numeric";
    return false;
  }
  if (*tenths != 9999) SetReading(o.temperature, FahrenheitFromTenthsCelsius(*tenths), Rejects(fields.qc), rejected);
  return true;
}

void ApplyIsdSky(const IsdSkyFields& fields, Observation& o, std::size_t& rejected) {
  bool have_total = false;
  if (fields.has_gf1) {
    if (auto tenths = TenthsOfCode(fields.total)) {
      SetReading(o.total_cover, *tenths, Rejects(fields.qc), rejected);
      have_total = true;
    }
    if (auto tenths = TenthsOfCode(fields.opaque)) SetReading(o.opaque_cover, *tenths, Rejects(fields.qc), rejected);
  }
  if (have_total) return;
  // The layers' amounts are summations: the greatest is the total. A layer
  // rejected by its quality code gives a rejected total only if it is the
  // greatest.
  int best = -1;
  bool best_bad = false;
  auto consider = [&](std::optional<int> tenths, std::string_view qc) {
    if (!tenths) return;
    bool bad = Rejects(qc);
    if (*tenths > best || (*tenths == best && best_bad && !bad)) {
      best = *tenths;
      best_bad = bad;
    }
  };
  for (const IsdLayerFields& layer : fields.ga) {
    if (!layer.coverage.empty()) consider(TenthsOfCode(layer.coverage), layer.qc);
  }
  for (const IsdLayerFields& layer : fields.gd) {
    if (layer.coverage.empty()) continue;
    std::optional<int> tenths = TenthsOfCode(layer.code2);
    if (!tenths) {
      if (auto code = CodeOfGdState(layer.coverage)) tenths = TenthsFromOktaCode(*code);
    }
    consider(tenths, layer.qc);
  }
  if (best >= 0) SetReading(o.total_cover, best, best_bad, rejected);
}

}  // namespace sources
