// Whether reports are of one station, by the full id each format gives:
// ISD and global-hourly CSV their USAF and WBAN numbers (WBAN 99999 is every
// station outside the US, so the WBAN alone tells nothing there), GHCNh its
// station id, IEM and raw METAR lines the call letters.
#pragma once

#include <string>
#include <vector>

#include "sources/observation.h"

namespace sources {

// The station as the report's format names it: "ISD 725300-94846",
// "GHCNh USW00094846", "call letters KORD"; empty when it names none.
std::string StationName(const Observation& report);

// Whether two reports, each naming its station, are of the same one. Ids of
// one kind are compared whole; across kinds, by a WBAN number both give (not
// 99999), else by call letters both give (ORD and KORD the same). Reports
// whose ids cannot be compared are taken as of two stations.
bool SameStation(const Observation& a, const Observation& b);

struct OtherStation {
  const Observation* first = nullptr;  // the first report naming a station
  const Observation* other = nullptr;  // the first report of another one; nullptr when none
};

// The first report, in the order given, of another station than the first
// report that names one. Reports naming none are passed over.
OtherStation FindOtherStation(const std::vector<const std::vector<Observation>*>& reports);

}  // namespace sources
