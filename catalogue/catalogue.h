// The station catalogue: ISD's station history (surface stations by USAF and
// WBAN number) and the IGRA2 station list (radiosonde stations), read from
// the archives' own files, searched by id, by words of the name and by
// distance from a place.
//
// Positions here are as the lists give them: latitude north positive,
// longitude east positive (the card and mixing files use west positive).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metcore/diagnostics.h"

namespace catalogue {

// A row of isd-history.csv:
//   "USAF","WBAN","STATION NAME","CTRY","STATE","ICAO","LAT","LON","ELEV(M)","BEGIN","END"
// every field quoted; the header line is optional.
struct SurfaceStation {
  std::string usaf;  // 6 characters (the first may be a letter); 999999 for WBAN-only stations
  std::string wban;  // 5 digits; 99999 for none
  std::string name, country, state, icao;
  std::optional<double> latitude, longitude, elevation;  // absent when empty or the (0, 0) placeholder
  int begin = 0, end = 0;                                 // YYYYMMDD, 0 when not given
  std::string Id() const { return usaf + "-" + wban; }
};

// A line of igra2-station-list.txt, fixed columns: id 1-11, latitude
// 13-20, longitude 22-30, elevation 32-37 (-998.8 and -999.9 are codes),
// state 39-40, name 42-71, first year 73-76, last year 78-81, soundings 83-88.
struct UpperAirStation {
  std::string id;  // 11 characters: country, network, number (USM00074560)
  // Absent for mobile stations (ships), whose list codes them -98.8888, -998.8888.
  std::optional<double> latitude, longitude;
  std::optional<double> elevation;
  std::string state, name;
  int first_year = 0, last_year = 0;
  long soundings = 0;
};

struct Catalogue {
  std::vector<SurfaceStation> surface;
  std::vector<UpperAirStation> upper_air;
  std::string surface_origin, upper_air_origin;  // the files (or the built-in snapshot) they came from
};

// Rows that cannot be read are warnings naming their line; they are left out.
std::vector<SurfaceStation> ParseIsdHistory(std::string_view text, const std::string& name,
                                            metcore::Diagnostics& diagnostics);
std::vector<UpperAirStation> ParseIgra2StationList(std::string_view text, const std::string& name,
                                                   metcore::Diagnostics& diagnostics);

// Great-circle distance by the haversine formula on a sphere of 6,371 km.
double DistanceKm(double latitude1, double longitude1, double latitude2, double longitude2);

// What a query found: surface and radiosonde stations.
struct Found {
  std::vector<const SurfaceStation*> surface;
  std::vector<const UpperAirStation*> upper_air;
  bool empty() const { return surface.empty() && upper_air.empty(); }
};

// By id when the query is one: USAF-WBAN (or the 11 digits run together),
// a USAF number, a WBAN number, an ICAO call sign or an IGRA2 id; else, or
// when no id matches, by words of the name (every word a part of the name,
// case ignored).
Found Find(const Catalogue& catalogue, std::string_view query);

// Whether a station has data in `year`, by its period.
bool CoversYear(const SurfaceStation& station, int year);
bool CoversYear(const UpperAirStation& station, int year);

template <typename Station>
struct Near {
  const Station* station = nullptr;
  double km = 0;
};

// The stations within `radius_km` of the place, nearest first (ties in list
// order), at most `limit`; with `year`, only those whose period covers it.
std::vector<Near<SurfaceStation>> NearestSurface(const Catalogue& catalogue, double latitude, double longitude,
                                                 double radius_km, std::size_t limit,
                                                 std::optional<int> year = std::nullopt);
std::vector<Near<UpperAirStation>> NearestUpperAir(const Catalogue& catalogue, double latitude, double longitude,
                                                   double radius_km, std::size_t limit,
                                                   std::optional<int> year = std::nullopt);

// "1946-10-01" from 19461001; "?" for 0.
std::string PeriodDate(int yyyymmdd);

// The catalogue: each list from the first of `folders` (the cache, a mirror;
// in the archives' layout: pub/data/noaa/isd-history.csv,
// pub/data/igra/igra2-station-list.txt) that holds it, else from the
// snapshot built into the program. A list found that cannot be read is an
// error (kRunTime); false then.
bool LoadCatalogue(const std::vector<std::string>& folders, Catalogue& catalogue, metcore::Diagnostics& diagnostics);

// The lists' places in the archives' layout.
inline constexpr std::string_view kIsdHistoryPath = "pub/data/noaa/isd-history.csv";
inline constexpr std::string_view kIgra2ListPath = "pub/data/igra/igra2-station-list.txt";

}  // namespace catalogue
