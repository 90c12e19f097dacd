// Names of the origins of a value, and CSV quoting.
#include "metcore/ledger.h"

#include <array>
#include <utility>

namespace metcore {

namespace {

constexpr std::array<std::pair<Origin, std::string_view>, 11> kOriginNames{{
    {Origin::kObserved, "observed"},
    {Origin::kInterpolated, "interpolated"},
    {Origin::kSubstituted, "substituted"},
    {Origin::kCarried, "carried"},
    {Origin::kRejectedQc, "rejected-qc"},
    {Origin::kBlank, "blank"},
    {Origin::kRange, "range"},
    {Origin::kAbsent, "absent"},
    {Origin::kComputed, "computed"},
    {Origin::kNoCrossing, "no-crossing"},
    {Origin::kNoSounding, "no-sounding"},
}};

}  // namespace

std::string_view OriginName(Origin origin) {
  for (const auto& [value, name] : kOriginNames) {
    if (value == origin) return name;
  }
  return "absent";
}

std::optional<Origin> OriginFromName(std::string_view name) {
  for (const auto& [value, origin_name] : kOriginNames) {
    if (origin_name == name) return value;
  }
  return std::nullopt;
}

bool CountsTowardsCompleteness(Origin origin) {
  return origin == Origin::kObserved || origin == Origin::kInterpolated ||
         origin == Origin::kSubstituted || origin == Origin::kComputed;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace metcore
