// Station identity across the formats: ids of one kind compared whole, of
// two kinds by a WBAN or call letters both give.
#include <gtest/gtest.h>

#include "sources/station_identity.h"

namespace {

using sources::Observation;
using sources::StationIdKind;

// Tests when two observations count as one station and how a run of reports is searched for a
// second station. Report fills in only the id kind and the three identity texts and leaves the
// rest of the observation at its defaults. The first test sends pairs of such reports through
// SameStation and checks two names from StationName. The second hands vectors by pointer to
// FindOtherStation and gets back pointers into them, so the vectors must stay unchanged between
// the search and the checks.
Observation Report(StationIdKind kind, std::string usaf, std::string wban, std::string call) {
  Observation o;
  o.id_kind = kind;
  o.usaf = std::move(usaf);
  o.wban = std::move(wban);
  o.call = std::move(call);
  return o;
}

TEST(StationIdentity, FullIdsOfEachFormatAreCompared) {
  const auto isd = StationIdKind::kIsd;
  const auto ghcnh = StationIdKind::kGhcnh;
  const auto call = StationIdKind::kCall;
  struct Row {
    const char* what;
    Observation a, b;
    bool same;
  };
  const Row rows[] = {
      {"one ISD station", Report(isd, "725300", "94846", "KORD"), Report(isd, "725300", "94846", ""), true},
      {"ISD, WBAN 99999, two USAF", Report(isd, "725300", "99999", ""), Report(isd, "123450", "99999", ""), false},
      {"ISD, one USAF, two WBAN", Report(isd, "725300", "94846", ""), Report(isd, "725300", "14735", ""), false},
      {"GHCNh USW and CA", Report(ghcnh, "USW00094846", "94846", ""), Report(ghcnh, "CA006158355", "", ""), false},
      {"one GHCNh station", Report(ghcnh, "CA006158355", "", ""), Report(ghcnh, "CA006158355", "", ""), true},
      {"ISD and GHCNh by WBAN", Report(isd, "725300", "94846", ""), Report(ghcnh, "USW00094846", "94846", ""), true},
      {"ISD and GHCNh, other WBAN", Report(isd, "725300", "94846", ""), Report(ghcnh, "USW00014735", "14735", ""),
       false},
      {"ISD and METAR by call letters", Report(isd, "037720", "99999", "EGLL"), Report(call, "", "", "EGLL"), true},
      {"IEM and METAR, ORD and KORD", Report(call, "", "", "ORD"), Report(call, "", "", "KORD"), true},
      {"IEM, two stations", Report(call, "", "", "ORD"), Report(call, "", "", "MDW"), false},
      {"nothing to compare", Report(isd, "123450", "99999", ""), Report(ghcnh, "CA006158355", "", ""), false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(sources::SameStation(row.a, row.b), row.same) << row.what;
    // The pair is compared again with its sides swapped, so a rule that looks at the kind of one
    // side alone fails on the mixed rows.
    EXPECT_EQ(sources::SameStation(row.b, row.a), row.same) << row.what;
  }
  // The rows are picked by position, so a row inserted above the fourth one changes which names
  // are checked here. An ISD name keeps its WBAN even when that is 99999.
  EXPECT_EQ(sources::StationName(rows[1].b), "ISD 123450-99999");
  EXPECT_EQ(sources::StationName(rows[3].b), "GHCNh CA006158355");
}

// In one file or across files: the first report of another station, after
// any number of reports of the first; reports naming no station passed over.
TEST(StationIdentity, TheFirstReportOfAnotherStationIsFound) {
  std::vector<Observation> first(3, Report(StationIdKind::kIsd, "725300", "99999", ""));
  // The blank observation now stands at index 0, so the first report that names a station is
  // first[1].
  first.insert(first.begin(), Observation{});
  std::vector<Observation> second = first;
  EXPECT_EQ(sources::FindOtherStation({&first, &second}).other, nullptr);
  // The other station replaces one report in the middle of the second vector: 725300 stands both
  // before and after it, and the search must still stop at index 2.
  second[2] = Report(StationIdKind::kIsd, "123450", "99999", "");
  const sources::OtherStation found = sources::FindOtherStation({&first, &second});
  EXPECT_EQ(found.first, &first[1]);
  EXPECT_EQ(found.other, &second[2]);
}

}  // namespace
