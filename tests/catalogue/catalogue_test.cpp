// The station catalogue: the two lists read, stations found by id, name and
// distance, and metprep stations on the built-in snapshot and after --update.
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/catalogue.h"
#include "metcore/input_file.h"
#include "tests/fetch/archive_server.h"

namespace {

using archive_test::ArchiveServer;
using archive_test::kArchive;

// Reads both archive excerpts through the same parsers the other tests use and expects them to
// give no message, so the look-ups below start from clean lists. The file names handed to the
// parsers only label messages.
catalogue::Catalogue Excerpt() {
  catalogue::Catalogue catalogue;
  metcore::Diagnostics diagnostics;
  catalogue.surface = catalogue::ParseIsdHistory(
      metcore::ReadInputFile(kArchive + "/pub/data/noaa/isd-history.csv.gz").text, "isd-history.csv", diagnostics);
  catalogue.upper_air = catalogue::ParseIgra2StationList(
      metcore::ReadInputFile(kArchive + "/pub/data/igra/igra2-station-list.txt.gz").text, "igra2-station-list.txt",
      diagnostics);
  // An EXPECT, since gtest's ASSERT macros return without a value and so don't compile in a
  // function that returns a catalogue. After a failure here the caller still gets whatever was
  // read.
  EXPECT_EQ(diagnostics.messages().size(), 0u);
  return catalogue;
}

TEST(CatalogueTest, ListsAreReadWithTheirCodesForNoPosition) {
  metcore::Diagnostics diagnostics;
  auto surface = catalogue::ParseIsdHistory(
      "\"USAF\",\"WBAN\",\"STATION NAME\",\"CTRY\",\"STATE\",\"ICAO\",\"LAT\",\"LON\",\"ELEV(M)\",\"BEGIN\",\"END\"\n"
      "\"725300\",\"94846\",\"CHICAGO O'HARE INTERNATIONAL AIRPORT\",\"US\",\"IL\",\"KORD\",\"+41.960\",\"-087.932\","
      "\"+0204.8\",\"19461001\",\"20230412\"\n"
      "\"007018\",\"99999\",\"WXPOD 7018\",\"\",\"\",\"\",\"+00.000\",\"+000.000\",\"+7018.0\",\"20110309\",\"20130730\"\n"
      "\"722126\",\"04879\",\"HALF A POSITION\",\"US\",\"IL\",\"KIGQ\",\"+41.540\",\"\",\"\",\"20060101\",\"\"\n"
      "\"725300\",\"94846\",\"CUT SHORT\n",
      "isd-history.csv", diagnostics);
  // The heading and the cut row give no station. An ASSERT, because the lines below index the
  // vector and would read past its end if a row were lost.
  ASSERT_EQ(surface.size(), 3u);
  EXPECT_EQ(surface[0].Id(), "725300-94846");
  EXPECT_DOUBLE_EQ(*surface[0].longitude, -87.932);
  EXPECT_EQ(surface[0].end, 20230412);
  EXPECT_FALSE(surface[1].latitude.has_value());  // the (0, 0) placeholder
  EXPECT_FALSE(surface[2].latitude.has_value());  // a latitude without a longitude
  EXPECT_FALSE(surface[2].longitude.has_value());
  // An empty END is read as 0, which callers must not take for a date.
  EXPECT_EQ(surface[2].end, 0);
  // A station without a usable position is kept and gives no message; only the broken row is
  // reported.
  ASSERT_EQ(diagnostics.messages().size(), 1u);
  // The first 38 characters end inside the word "station", so the file, line and severity are
  // fixed while the rest of the wording may change.
  EXPECT_EQ(metcore::FormatMessage(diagnostics.messages()[0]).substr(0, 38), "isd-history.csv:5: warning: not a stat");

  // This list has fixed columns, so a blank moved in one of these rows shifts each field after it.
  // In the second row the -98.8888, -998.8888 and -998.8 stand for values not given.
  auto upper = catalogue::ParseIgra2StationList(
      "USM00072532  40.6667  -89.6833  205.7 IL PEORIA GTR PEORIA AP           1956 1995  29195\n"
      "ZZV0000DBLK -98.8888 -998.8888 -998.8    POLARSTERN                     1985 2024  10645\n",
      "igra2-station-list.txt", diagnostics);
  ASSERT_EQ(upper.size(), 2u);
  EXPECT_EQ(upper[0].name, "PEORIA GTR PEORIA AP");
  EXPECT_EQ(upper[0].first_year, 1956);
  EXPECT_EQ(upper[0].soundings, 29195);
  EXPECT_FALSE(upper[1].latitude.has_value());  // a ship
  EXPECT_FALSE(upper[1].elevation.has_value());
}

TEST(CatalogueTest, HaversineDistances) {
  struct Case {
    double lat1, lon1, lat2, lon2, km;
  };
  // A degree of the equator on the 6,371 km sphere; half-way round; O'Hare to
  // Peoria and Sydney to Heathrow by the spherical law of cosines.
  const Case cases[] = {{0, 0, 0, 1, 111.195}, {0, 0, 0, 180, 20015.087}, {41.96, -87.932, 41.96, -87.932, 0},
                        {41.96, -87.932, 40.6667, -89.6833, 205.113}, {-33.9, 151.2, 51.47, -0.45, 17017.470}};
  for (const Case& c : cases) {
    // One degree is 6371 × π / 180 = 111.195 km and half the circle 6371 × π = 20015.087 km, so
    // 0.01 km leaves room for rounding only. The case with two equal points must give 0; a NaN
    // from rounding would fail, as EXPECT_NEAR doesn't accept it.
    EXPECT_NEAR(catalogue::DistanceKm(c.lat1, c.lon1, c.lat2, c.lon2), c.km, 0.01)
        << c.lat1 << "," << c.lon1 << " to " << c.lat2 << "," << c.lon2;
  }
}

TEST(CatalogueTest, FindsByEveryKindOfIdThenByName) {
  const catalogue::Catalogue catalogue = Excerpt();
  struct Case {
    const char* query;
    std::vector<std::string> surface, upper_air;
  };
  // A WBAN number or ICAO code shared by two surface entries must return both, in the order
  // listed. Case is ignored, and "chicago midway" also has to match the upper-air name
  // CHICAGO/MIDWAY, where a slash stands between the words. 99999 fills the WBAN column of
  // stations that have none, so it must find nothing rather than all of them.
  const Case cases[] = {
      {"725300-94846", {"725300-94846"}, {}},
      {"72530094846", {"725300-94846"}, {}},
      {"94846", {"725300-94846", "999999-94846"}, {}},
      {"725300", {"725300-94846"}, {}},
      {"kord", {"725300-94846", "999999-94846"}, {}},
      {"USM00072534", {}, {"USM00072534"}},
      {"o'hare", {"725300-94846"}, {}},
      {"chicago midway", {"725340-14819", "999999-14819"}, {"USM00072534"}},
      {"99999", {}, {}},
      {"no such place", {}, {}},
  };
  for (const Case& c : cases) {
    const catalogue::Found found = catalogue::Find(catalogue, c.query);
    // The result holds pointers to stations, so the ids are copied out to compare them. The
    // vectors are compared whole: a wrong order fails as well as a missing or extra station.
    std::vector<std::string> surface, upper_air;
    for (auto* station : found.surface) surface.push_back(station->Id());
    for (auto* station : found.upper_air) upper_air.push_back(station->id);
    EXPECT_EQ(surface, c.surface) << c.query;
    EXPECT_EQ(upper_air, c.upper_air) << c.query;
  }
}

TEST(CatalogueTest, NearestStationsOfAYear) {
  const catalogue::Catalogue catalogue = Excerpt();
  // At most three stations within 400 km that have data in 1983.
  auto near = catalogue::NearestUpperAir(catalogue, 41.96, -87.932, 400, 3, 1983);
  ASSERT_EQ(near.size(), 3u);
  EXPECT_EQ(near[0].station->id, "USM00072532");  // Peoria: Midway ended in 1979
  // The haversine test above has 205.113 km for the same two points, which is within 0.05 of
  // 205.1.
  EXPECT_NEAR(near[0].km, 205.1, 0.05);
  EXPECT_LE(near[0].km, near[1].km);
  EXPECT_LE(near[1].km, near[2].km);
  // Midway lies well inside 100 km but ended in 1979, and Peoria is 205 km away, so the year and
  // the radius together leave nothing.
  EXPECT_TRUE(catalogue::NearestUpperAir(catalogue, 41.96, -87.932, 100, 3, 1983).empty());
  auto surface = catalogue::NearestSurface(catalogue, 41.98, -87.90, 5, 10);
  // Without this the loop below would pass on an empty result.
  ASSERT_FALSE(surface.empty());
  for (const auto& s : surface) EXPECT_LE(s.km, 5);
}

// The must-show look-ups, on the snapshot built into the program.
TEST(StationsCommandTest, FindsOhareAndTheNearestRadiosondeStations) {
  // A fresh cache directory holds no fetched lists, so the program falls back on its snapshot
  // whatever the user's own cache contains.
  test_support::TempDir cache;
  for (const char* query : {"94846", "KORD"}) {
    auto run = test_support::RunProcess(METPREP_BIN, {"stations", query, "--cache", cache.path()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The table cuts the name to 34 characters, while the CSV output below gives it in full.
    EXPECT_NE(run.out.find("725300-94846 CHICAGO O'HARE INTERNATIONAL AIRPO US IL KORD   41.960   -87.932   204.8  "
                           "1946-10-01 to 2023-04-12"),
              std::string::npos)
        << run.out;
  }
  auto near = test_support::RunProcess(
      METPREP_BIN, {"stations", "--near", "41.98,-87.90", "--upper-air", "--csv", "--cache", cache.path()});
  EXPECT_EQ(near.exit_code, 0) << near.err;
  // Each row ends with its newline, so the distance is checked to its last digit: whole kilometres
  // from 41.98, -87.90. Surface stations give begin and end as days, upper-air stations as years.
  // No year is asked for, so Midway is listed here.
  for (const char* row : {"kind,id,name,country,state,icao,latitude,longitude,elevation_m,begin,end,distance_km\n",
                          "surface,725300-94846,CHICAGO O'HARE INTERNATIONAL AIRPORT,US,IL,KORD,41.960,-87.932,204.8,"
                          "1946-10-01,2023-04-12,3\n",
                          "upper-air,USM00072534,CHICAGO/MIDWAY,US,IL,,41.783,-87.750,190.0,1928,1979,25\n",
                          "upper-air,USM00072532,PEORIA GTR PEORIA AP,US,IL,,40.667,-89.683,205.7,1956,1995,209\n"}) {
    EXPECT_NE(near.out.find(row), std::string::npos) << row << near.out;
  }
  // A search that finds nothing exits with 2, a malformed request with 1. The first number of
  // --near is the latitude, and 95 is past the pole.
  auto nothing = test_support::RunProcess(METPREP_BIN, {"stations", "xyzzy plugh", "--cache", cache.path()});
  EXPECT_EQ(nothing.exit_code, 2);
  EXPECT_NE(nothing.err.find("no station has the id or name \"xyzzy plugh\""), std::string::npos) << nothing.err;
  auto usage = test_support::RunProcess(METPREP_BIN, {"stations", "--near", "95,0"});
  EXPECT_EQ(usage.exit_code, 1);
}

// After --update the cache's lists (here the test server's excerpts) are used.
TEST(StationsCommandTest, UpdateFetchesTheListsIntoTheCacheAndUsesThem) {
  ArchiveServer server;
  test_support::TempDir cache;
  // The same arguments are run before and after the update. The order matters: once the cache has
  // its own lists, they replace the snapshot instead of adding to it.
  const std::vector<std::string> far = {"stations", "AIREYS INLET", "--cache", cache.path(), "--quiet"};
  EXPECT_EQ(test_support::RunProcess(METPREP_BIN, far).exit_code, 0);  // in the snapshot
  // The query in the same command must already be answered after the fetch. The base URL sends the
  // download to the test server, so no network is needed.
  auto update = test_support::RunProcess(
      METPREP_BIN, {"stations", "--update", "KORD", "--cache", cache.path(), "--base-url", server.Url(), "--quiet"});
  EXPECT_EQ(update.exit_code, 0) << update.err;
  EXPECT_NE(update.out.find("725300-94846"), std::string::npos);
  // The lists are kept under their archive paths but without the .gz of the excerpts' names.
  EXPECT_TRUE(test_support::FileExists(cache.File("pub/data/noaa/isd-history.csv")));
  EXPECT_TRUE(test_support::FileExists(cache.File("pub/data/igra/igra2-station-list.txt")));
  EXPECT_EQ(test_support::RunProcess(METPREP_BIN, far).exit_code, 2);  // not in the excerpt
}

}  // namespace
