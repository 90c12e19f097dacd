// Station identity across the formats.
#include "sources/station_identity.h"

#include <string_view>

namespace sources {

namespace {

bool RealWban(const std::string& wban) { return !wban.empty() && wban != "99999" && wban != "00000"; }

// "ORD" and "KORD", "ANC" and "PANC": the US three-letter id and its ICAO
// form.
bool SameCall(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (a.size() > b.size()) std::swap(a, b);
  return a.size() == 3 && b.size() == 4 && b.substr(1) == a && (b[0] == 'K' || b[0] == 'P');
}

// The report's id in its own kind, or empty.
std::string OwnId(const Observation& report) {
  switch (report.id_kind) {
    case StationIdKind::kNone: return {};
    case StationIdKind::kIsd: return report.usaf.empty() && report.wban.empty() ? std::string() : report.usaf + "-" + report.wban;
    case StationIdKind::kGhcnh: return report.usaf;
    case StationIdKind::kCall: return report.call;
  }
  return {};
}

// Whether the report names its station at all (without building its id).
bool NamesStation(const Observation& report) {
  switch (report.id_kind) {
    case StationIdKind::kNone: return false;
    case StationIdKind::kIsd: return !report.usaf.empty() || !report.wban.empty();
    case StationIdKind::kGhcnh: return !report.usaf.empty();
    case StationIdKind::kCall: return !report.call.empty();
  }
  return false;
}

}  // namespace

std::string StationName(const Observation& report) {
  const std::string id = OwnId(report);
  if (id.empty()) return {};
  switch (report.id_kind) {
    case StationIdKind::kIsd: return "ISD " + id;
    case StationIdKind::kGhcnh: return "GHCNh " + id;
    case StationIdKind::kCall: return "call letters " + id;
    case StationIdKind::kNone: break;
  }
  return {};
}

bool SameStation(const Observation& a, const Observation& b) {
  if (a.id_kind == b.id_kind) {
    return a.id_kind == StationIdKind::kCall ? SameCall(a.call, b.call) : OwnId(a) == OwnId(b);
  }
  if (RealWban(a.wban) && RealWban(b.wban)) return a.wban == b.wban;
  if (!a.call.empty() && !b.call.empty()) return SameCall(a.call, b.call);
  return false;
}

OtherStation FindOtherStation(const std::vector<const std::vector<Observation>*>& reports) {
  OtherStation found;
  // The ids met so far that are of the first station: most files name one
  // id on every line, so a report is compared with few.
  std::vector<const Observation*> same;
  for (const std::vector<Observation>* list : reports) {
    for (const Observation& report : *list) {
      if (!NamesStation(report)) continue;
      if (found.first == nullptr) {
        found.first = &report;
        same.push_back(&report);
        continue;
      }
      bool known = false;
      for (const Observation* seen : same) {
        if (seen->id_kind == report.id_kind && seen->usaf == report.usaf && seen->wban == report.wban &&
            seen->call == report.call) {
          known = true;
          break;
        }
      }
      if (known) continue;
      if (!SameStation(*found.first, report)) {
        found.other = &report;
        return found;
      }
      same.push_back(&report);
    }
  }
  return found;
}

}  // namespace sources
