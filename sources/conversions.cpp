// Unit conversions, sky codes, quality codes and report ranks.
#include "sources/conversions.h"

#include <algorithm>
#include <array>
#include <string>

#include "sources/text_fields.h"

namespace sources {

// Turns the archives' units, sky codes and report types into the values an Observation holds.
// Readings pass through SetReading, which stores value and verdict and counts rejections;
// SetWindSpeed and SetCeiling put their range tests in front of it. A report's layers go one by
// one into SkyLayers::Add, and SkyLayers::Apply then writes cover and ceiling. Report kinds take
// two passes: SetKindFromReportType on an observation, then InferReportKinds over the whole set,
// since it compares minute counts.
double KnotsFromMetresPerSecond(double mps) { return mps * 3600.0 / 1852.0; }

double KnotsFromTenthsMetresPerSecond(std::int64_t tenths) {
  // The tenths are folded into the divisor: 50 tenths gives 180000 / 18520, about 9.72 knots.
  return static_cast<double>(tenths) * 3600.0 / 18520.0;
}

double FahrenheitFromTenthsCelsius(std::int64_t tenths) {
  // The sum is done in integers, so only the division can round: 25 tenths gives 1825 / 50,
  // exactly 36.5.
  return static_cast<double>(9 * tenths + 1600) / 50.0;
}

double FahrenheitFromCelsius(double celsius) { return celsius * 9.0 / 5.0 + 32.0; }

double HundredsOfFeetFromMetres(double metres) { return metres / 30.48; }

std::optional<int> TenthsFromOktaCode(int code) {
  switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 6: return 7;
    case 7: return 9;
    case 8: return 10;
    case 9: return 10;
    case 11: case 12: case 13: return 5;   // thin, plain, dark scattered
    case 14: case 15: case 16: return 9;   // broken
    case 17: case 18: case 19: return 10;  // overcast
    default: return std::nullopt;          // 10 partial obscuration, 99 missing
  }
}

bool OktaCodeIsCeiling(int code) {
  // Thin broken (14) and thin overcast (17) layers are no ceiling.
  return (code >= 5 && code <= 9) || code == 15 || code == 16 || code == 18 || code == 19;
}

std::optional<int> OktaCodeFromAmount(std::string_view amount) {
  if (amount == "SKC" || amount == "CLR") return 0;
  if (amount == "FEW") return 2;
  if (amount == "SCT") return 4;
  if (amount == "BKN") return 7;
  if (amount == "OVC") return 8;
  if (amount == "VV") return 9;
  return std::nullopt;
}

void SkyLayers::Add(int code, std::optional<double> hundreds_feet) {
  // Layers that are no ceiling still raise the cover; a code without an amount leaves best as it
  // was.
  if (auto tenths = TenthsFromOktaCode(code)) best = std::max(best, *tenths);
  if (OktaCodeIsCeiling(code)) {
    if (!hundreds_feet) {
      // A layer without a height matters only while no height is known. Broken without a height
      // sets the flag, and overcast at 40 after it sets the ceiling to 40 and clears the flag; in
      // the reverse order the flag is never set.
      ceiling_unknown = ceiling_unknown || !ceiling;
    } else if (!ceiling || *hundreds_feet < *ceiling) {
      ceiling = hundreds_feet;
      ceiling_unknown = false;
    }
  }
}

void SkyLayers::Apply(bool clear, Observation& o, std::size_t& rejected) const {
  // With no amount and no clear report this stays -1, and the total cover is left untouched.
  int cover = clear && best < 0 ? 0 : best;
  if (cover >= 0) SetReading(o.total_cover, cover, false, rejected);
  if (ceiling) {
    SetCeiling(o.ceiling, *ceiling, false, rejected);
  } else if (!ceiling_unknown) {
    // The 0.0 stored next is only a filler, so ceiling_unlimited must be looked at before the
    // value. When the ceiling is unknown, neither is written.
    o.ceiling_unlimited = true;
    SetReading(o.ceiling, 0.0, false, rejected);
  }
}

bool IsdQualityRejects(char code) { return code == '2' || code == '3' || code == '6' || code == '7'; }

ReportKind KindFromReportType(std::string_view type) {
  // Upper case without hyphens, blanks or underscores: "FM-15", "FM15" and
  // "FM15-METAR" all become FM15...
  char buffer[16];
  std::size_t length = 0;
  for (char c : type) {
    if (c == '-' || c == ' ' || c == '_' || c == '\t') continue;
    // Cutting at 16 characters cannot change the match, as the longest prefix in the table has
    // five.
    if (length == sizeof buffer) break;
    buffer[length++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::string_view name(buffer, length);
  struct Rank {
    std::string_view prefix;
    ReportKind kind;
  };
  // Longer names first where one is the start of another (SAOSP, SAO).
  static constexpr std::array<Rank, 17> kRanks{{
      {"SAOSP", ReportKind::kSpecial}, {"SAO", ReportKind::kRoutine},    {"FM15", ReportKind::kRoutine},
      {"FM16", ReportKind::kSpecial},  {"FM12", ReportKind::kSynoptic},  {"FM14", ReportKind::kSynoptic},
      {"SYSA", ReportKind::kRoutine},  {"SYAU", ReportKind::kRoutine},   {"SYMT", ReportKind::kRoutine},
      {"SYAE", ReportKind::kRoutine},  {"SAAU", ReportKind::kRoutine},   {"SSA", ReportKind::kRoutine},
      {"AUTO", ReportKind::kRoutine},  {"METAR", ReportKind::kRoutine},  {"SPECI", ReportKind::kSpecial},
      {"SYNOP", ReportKind::kSynoptic}, {"SOD", ReportKind::kOther},
  }};
  // The first match wins, so the order of the table matters: with SAO ahead of SAOSP, a special
  // would rank as routine.
  for (const Rank& rank : kRanks) {
    if (name.substr(0, rank.prefix.size()) != rank.prefix) continue;
    // "FM15METAR" is FM15; "FM150" is not.
    std::string_view rest = name.substr(rank.prefix.size());
    if (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') continue;
    return rank.kind;
  }
  return ReportKind::kOther;
}

void SetKindFromReportType(Observation& o) {
  // Clearing the type and setting kind_inferred marks the observation for InferReportKinds. A type
  // that is given but unknown also ranks kOther, but the flag is not set for it here.
  if (o.report_type.empty() || o.report_type == "99999") {
    o.report_type.clear();
    o.kind = ReportKind::kOther;
    o.kind_inferred = true;
    return;
  }
  o.kind = KindFromReportType(o.report_type);
}

void InferReportKinds(std::vector<Observation>& observations) {
  std::array<std::size_t, 60> count{};
  for (const Observation& o : observations) {
    if (!o.kind_inferred || o.kind != ReportKind::kOther) continue;
    // Despite its name, this holds the start of the hour; the difference from it is the minute.
    // Flooring keeps that difference from going negative, even for times before the epoch.
    auto minutes = std::chrono::floor<std::chrono::hours>(o.utc);
    ++count[static_cast<std::size_t>((o.utc - minutes).count())];
  }
  std::size_t most = *std::max_element(count.begin(), count.end());
  for (Observation& o : observations) {
    if (!o.kind_inferred || o.kind != ReportKind::kOther) continue;
    auto minutes = std::chrono::floor<std::chrono::hours>(o.utc);
    std::size_t n = count[static_cast<std::size_t>((o.utc - minutes).count())];
    // Strictly more than half of the top count: if that is 700, a minute seen 351 times is routine
    // and one seen 350 times is special.
    bool usual = 2 * n > most;
    o.kind = usual ? ReportKind::kRoutine : ReportKind::kSpecial;
    o.report_type = usual ? "METAR" : "SPECI";
  }
}

void SetReading(Reading& reading, double value, bool rejected, std::size_t& rejected_count) {
  // A rejected value is stored too, so the verdict must be checked before the value is used. The
  // count is added to, never reset, so one counter can serve many readings.
  reading.value = value;
  reading.verdict = rejected ? Verdict::kRejectedQc : Verdict::kObserved;
  if (rejected) ++rejected_count;
}

void SetWindSpeed(Reading& reading, double knots, bool rejected, std::size_t& rejected_count) {
  // The limit itself is rejected: 100.0 knots fails, 99.9 passes, and a calm of 0 is accepted.
  SetReading(reading, knots, rejected || knots >= kImplausibleWindKnots || knots < 0, rejected_count);
}

void SetCeiling(Reading& reading, double hundreds_feet, bool rejected, std::size_t& rejected_count) {
  SetReading(reading, hundreds_feet, rejected || hundreds_feet < 0, rejected_count);
}

void DropPlaceholderCoordinates(Observation& observation) {
  // Both must be present and exactly zero, so a station on the equator with another longitude
  // keeps its coordinates.
  if (observation.latitude && observation.longitude && *observation.latitude == 0.0 &&
      *observation.longitude == 0.0) {
    observation.latitude.reset();
    observation.longitude.reset();
  }
}

}  // namespace sources
