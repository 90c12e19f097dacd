// Finding a station-year's stations and getting their files.
#include "year/station_files.h"

#include <fmt/format.h>

#include <cmath>

namespace year {

// Looks the query up first and narrows by year afterwards, so a name shared by several stations
// still resolves when just one of them has data in the year. The result is null after every error,
// so callers must test it before use; otherwise it is one of the pointers the lookup gave, not a
// new object to free.
const catalogue::SurfaceStation* FindStation(const catalogue::Catalogue& catalogue, const std::string& query, int year,
                                             metcore::Diagnostics& diagnostics) {
  const catalogue::Found found = catalogue::Find(catalogue, query);
  std::vector<const catalogue::SurfaceStation*> covering;
  for (const catalogue::SurfaceStation* station : found.surface) {
    if (catalogue::CoversYear(*station, year)) covering.push_back(station);
  }
  // Three matches of which one covers the year succeed here; the count that matters is of covering
  // stations, not of matches.
  if (covering.size() == 1) return covering.front();
  auto list = [](const std::vector<const catalogue::SurfaceStation*>& stations) {
    std::string text;
    // At most eight stations are spelled out to keep the message short; with nine, eight are
    // listed and ", ..." follows.
    for (std::size_t i = 0; i < stations.size() && i < 8; ++i) {
      text += fmt::format("{}{} {} ({} to {})", i > 0 ? ", " : "", stations[i]->Id(), stations[i]->name,
                          catalogue::PeriodDate(stations[i]->begin), catalogue::PeriodDate(stations[i]->end));
    }
    return text + (stations.size() > 8 ? ", ..." : "");
  };
  // The order matters: an empty match list also leaves covering empty, so it must be tested first.
  // The second case lists every match with its period, since none covers the year; the last lists
  // the covering ones alone.
  if (found.surface.empty()) {
    diagnostics.Error({}, "no surface station has the id or name \"" + query + "\"; find it with metprep stations",
                      metcore::ExitCode::kRunTime);
  } else if (covering.empty()) {
    diagnostics.Error({}, fmt::format("no station \"{}\" has data in {}: {}; pick another year or station", query, year,
                                      list(found.surface)),
                      metcore::ExitCode::kRunTime);
  } else {
    diagnostics.Error({}, fmt::format("\"{}\" names {} stations with data in {}: {}; give --station USAF-WBAN", query,
                                      covering.size(), year, list(covering)),
                      metcore::ExitCode::kRunTime);
  }
  return nullptr;
}

// The sign flips because zones count hours behind UT: -88 gives 5.87 and so 6, while 139.7 gives
// -9.31 and so -9. Halves round away from zero, so -97.5 gives 7. Legal time zone borders play no
// part.
int ZoneOfLongitude(double longitude_east) { return static_cast<int>(std::lround(-longitude_east / 15.0)); }

std::string PeriodNote(const catalogue::SurfaceStation& station, fetch::Source source, int year) {
  std::string_view name = source == fetch::Source::kIsd ? "ISD" : source == fetch::Source::kGhcnh ? "GHCNh" : "global-hourly";
  return fmt::format("{} has {} data {} to {} by the station list; no file for {}", station.Id(), name,
                     catalogue::PeriodDate(station.begin), catalogue::PeriodDate(station.end), year);
}

SurfaceFiles FetchSurface(const catalogue::SurfaceStation& station, int year, int zone,
                          std::optional<fetch::Source> source, fetch::Downloader& downloader,
                          metcore::Diagnostics& diagnostics) {
  SurfaceFiles files;
  // The default is chosen once from the local year, so a neighbour UTC year comes from the same
  // source.
  files.source = source.value_or(fetch::DefaultSource(year));
  const std::vector<int> years = fetch::UtcYears(year, zone);
  downloader.ExpectFiles(static_cast<int>(years.size()) + 1);
  for (int utc_year : years) {
    const std::optional<fetch::ArchiveFile> file = fetch::SurfaceFile(files.source, station.Id(), utc_year);
    if (!file) {
      diagnostics.Error({}, fmt::format("{} has no WBAN number, so its {} id is not known; give --source isd or the "
                                        "files with --from-files",
                                        station.Id(), fetch::SourceName(files.source)),
                        metcore::ExitCode::kRunTime);
      // ok is still false here, though paths may already hold files from earlier years; callers
      // must check ok first.
      return files;
    }
    const bool own_year = utc_year == year;
    fetch::Fetched got = downloader.Get(*file, diagnostics, PeriodNote(station, files.source, utc_year), own_year);
    if (got.ok) {
      files.utc_years.push_back(utc_year);
      files.paths.push_back(got.local_path);
    } else if (got.not_found && !own_year) {
      // Zone 6 puts the last 6 hours of a local year in the next UTC year; zone -9 puts the first
      // 9 in the previous one, hence the absolute value.
      files.missing_years.push_back(utc_year);
      diagnostics.Warning({file->path, 0, 0},
                          fmt::format("the archive has no file for {}: the {} {} hours of the local year {} have no "
                                      "reports",
                                      utc_year, utc_year > year ? "last" : "first", std::abs(zone), year));
    } else {
      // A missing own year ends the fetch, and so does a neighbour year that failed for another
      // reason than not being found, since its reports may exist.
      return files;
    }
  }
  files.ok = true;
  return files;
}

std::optional<catalogue::Near<catalogue::UpperAirStation>> PickUpperAir(const catalogue::Catalogue& catalogue,
                                                                        double latitude, double longitude, int year,
                                                                        double radius_km,
                                                                        metcore::Diagnostics& diagnostics) {
  // The limit of 1 asks for the nearest station alone, which front() then returns.
  auto near = catalogue::NearestUpperAir(catalogue, latitude, longitude, radius_km, 1, year);
  if (near.empty()) {
    diagnostics.Error({}, fmt::format("no radiosonde station with soundings in {} lies within {:.0f} km of {:.3f},{:.3f}; "
                                      "give --upper-air ID (see metprep stations --near {:.3f},{:.3f} --upper-air "
                                      "--radius 1000 --year {})",
                                      year, radius_km, latitude, longitude, latitude, longitude, year),
                      metcore::ExitCode::kRunTime);
    return std::nullopt;
  }
  return near.front();
}

std::optional<std::string> FetchUpperAir(const std::string& id, fetch::Downloader& downloader,
                                         metcore::Diagnostics& diagnostics) {
  // The id is checked before a file is built from it, so a mistyped one never reaches the
  // downloader.
  if (!fetch::IsUpperAirId(id)) {
    diagnostics.Error({}, "\"" + id + "\" is not an IGRA2 id (eleven letters and digits, such as USM00074560)",
                      metcore::ExitCode::kRunTime);
    return std::nullopt;
  }
  fetch::Fetched got = downloader.Get(fetch::UpperAirFile(id), diagnostics,
                                      id + " is not a radiosonde station the archive has; find one with metprep "
                                           "stations --near LAT,LON --upper-air");
  if (!got.ok) return std::nullopt;
  return got.local_path;
}

}  // namespace year
