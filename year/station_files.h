// A station-year's files from the archives: the surface station found in
// the catalogue, the UTC years its local year needs, the radiosonde
// station, and their files got through the cache, the mirror or the network.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "fetch/archive.h"
#include "fetch/downloader.h"
#include "metcore/diagnostics.h"

namespace year {

// The one surface station of `query` (USAF-WBAN, WBAN, USAF or ICAO) with
// data in `year`; an error naming the candidates when there are none or
// several.
const catalogue::SurfaceStation* FindStation(const catalogue::Catalogue& catalogue, const std::string& query, int year,
                                             metcore::Diagnostics& diagnostics);

// Hours behind universal time from a longitude east positive: the nearest
// whole hour of -longitude / 15.
int ZoneOfLongitude(double longitude_east);

// What the catalogue knows of a station's period, for a file the archive
// does not have: "725300-94846 has ISD data 1946-10-01 to 2023-04-12; no
// file for 2030".
std::string PeriodNote(const catalogue::SurfaceStation& station, fetch::Source source, int year);

struct SurfaceFiles {
  bool ok = false;
  fetch::Source source = fetch::Source::kIsd;
  std::vector<int> utc_years;       // the years fetched
  std::vector<std::string> paths;   // their files, in that order
  std::vector<int> missing_years;   // neighbour years the archive has no file for
};

// The files of the local `year` in `zone`. The local year's own UTC year
// must be there; a neighbour year the archive lacks (the station's last
// year, say) is a warning: the hours it would give stay without reports.
SurfaceFiles FetchSurface(const catalogue::SurfaceStation& station, int year, int zone,
                          std::optional<fetch::Source> source, fetch::Downloader& downloader,
                          metcore::Diagnostics& diagnostics);

// The radiosonde station of a year: the nearest with soundings in that year
// within `radius_km`; an error saying what to do when there is none.
std::optional<catalogue::Near<catalogue::UpperAirStation>> PickUpperAir(const catalogue::Catalogue& catalogue,
                                                                        double latitude, double longitude, int year,
                                                                        double radius_km,
                                                                        metcore::Diagnostics& diagnostics);

// The soundings of a radiosonde station (its period-of-record zip).
std::optional<std::string> FetchUpperAir(const std::string& id, fetch::Downloader& downloader,
                                         metcore::Diagnostics& diagnostics);

}  // namespace year
