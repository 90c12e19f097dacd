// metprep stations: the look-up, the nearest stations, the two listings and
// the update of the lists.
#include "catalogue/stations.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <ostream>

#include "metcore/ledger.h"

namespace catalogue {

namespace {

// One row of either list, as both listings print it.
struct Row {
  // The kind is the text "surface" or "upper-air" and goes to the CSV only; the tables tell the
  // two apart by their titles.
  std::string kind, id, name, country, state, icao;
  std::optional<double> latitude, longitude, elevation;
  // Already text, because the lists differ: surface rows carry whole dates from PeriodDate,
  // upper-air rows years alone.
  std::string begin, end;
  // Set only for rows found by distance; rows found by the query leave it absent.
  std::optional<double> km;
};

// Fills Row by position, so a field added to or moved in Row must be changed here and in
// UpperAirRow alike.
Row SurfaceRow(const SurfaceStation& station, std::optional<double> km) {
  return {"surface",         station.Id(),      station.name,      station.country,         station.state,
          station.icao,      station.latitude,  station.longitude, station.elevation,       PeriodDate(station.begin),
          PeriodDate(station.end), km};
}

// This list has no country column of its own, so the country is the id's first two characters (US
// from USM00074560); there is no call sign to give.
Row UpperAirRow(const UpperAirStation& station, std::optional<double> km) {
  return {"upper-air", station.id,         station.name,       station.id.substr(0, 2),
          station.state, "",              station.latitude,   station.longitude,
          station.elevation, std::to_string(station.first_year), std::to_string(station.last_year), km};
}

// An absent value becomes empty text, so a missing position leaves an empty field where a true
// zero prints as 0.000.
std::string Fixed(const std::optional<double>& value, int decimals) {
  return value ? fmt::format("{:.{}f}", *value, decimals) : std::string();
}

// The order of the fields must stay that of StationsCsvHeader. The names and codes pass through
// CsvField; the kind, numbers and dates are written as they are.
void PrintCsv(const std::vector<Row>& rows, std::ostream& out) {
  for (const Row& row : rows) {
    out << row.kind << ',' << metcore::CsvField(row.id) << ',' << metcore::CsvField(row.name) << ','
        << metcore::CsvField(row.country) << ',' << metcore::CsvField(row.state) << ',' << metcore::CsvField(row.icao)
        << ',' << Fixed(row.latitude, 3) << ',' << Fixed(row.longitude, 3) << ',' << Fixed(row.elevation, 1) << ','
        << row.begin << ',' << row.end << ',' << Fixed(row.km, 0) << '\n';
  }
}

void PrintTable(const std::string& title, const std::vector<Row>& rows, std::ostream& out) {
  if (rows.empty()) return;
  out << title << '\n';
  // The first row speaks for all: RunStations fills each list from one kind of search, so either
  // every row in it has a distance or none has.
  const bool distances = rows.front().km.has_value();
  out << fmt::format("  {:<12} {:<34} {:<5} {:<4} {:>8} {:>9} {:>7}  {:<23}{}\n", "id", "name", "where", "icao",
                     "lat N", "lon E", "elev m", "period", distances ? "   km" : "");
  for (const Row& row : rows) {
    // The precision in 34.34 cuts a long name to its column so that the later columns stay in
    // line; the CSV keeps the whole name.
    out << fmt::format("  {:<12} {:<34.34} {:<5} {:<4} {:>8} {:>9} {:>7}  {:<23}{}\n", row.id, row.name,
                       row.country + (row.state.empty() ? "" : " " + row.state), row.icao, Fixed(row.latitude, 3),
                       Fixed(row.longitude, 3), Fixed(row.elevation, 1), row.begin + " to " + row.end,
                       row.km ? fmt::format("{:>5.0f}", *row.km) : std::string());
  }
}

// Replaces the cache's lists by the archives' current ones; the old list
// stays when the new one cannot be had.
bool Update(const StationsOptions& options, metcore::Diagnostics& diagnostics, std::ostream& err) {
  fetch::Downloader downloader(options.fetch, err);
  downloader.ExpectFiles(2);
  bool ok = true;
  for (std::string_view path : {kIsdHistoryPath, kIgra2ListPath}) {
    const std::filesystem::path stored = std::filesystem::path(options.fetch.store) / path;
    const std::filesystem::path old = stored.string() + ".old";
    std::error_code error;
    const bool had = std::filesystem::is_regular_file(stored, error);
    // The old list is moved aside before the request, which leaves its path free for the new one;
    // it is moved back on failure and deleted on success.
    if (had) std::filesystem::rename(stored, old, error);
    fetch::Fetched got = downloader.Get({std::string(path), fetch::Check::kText}, diagnostics);
    if (!got.ok) {
      // A failure does not end the loop: the other list is still fetched and kept, though the
      // result is then false.
      ok = false;
      if (had) std::filesystem::rename(old, stored, error);
    } else if (had) {
      std::filesystem::remove(old, error);
    }
  }
  return ok;
}

}  // namespace

std::string StationsCsvHeader() {
  return "kind,id,name,country,state,icao,latitude,longitude,elevation_m,begin,end,distance_km";
}

// Each way out goes through `finish`, which prints the diagnostics gathered so far and takes the
// exit code from them.
metcore::ExitCode RunStations(const StationsOptions& options, std::ostream& out, std::ostream& err) {
  metcore::Diagnostics diagnostics;
  auto finish = [&] {
    diagnostics.Print(err);
    return diagnostics.code();
  };
  // A failed update ends the run here, before any look-up, even though the old lists are back in
  // place.
  if (options.update && !Update(options, diagnostics, err)) return finish();
  Catalogue catalogue;
  if (!LoadCatalogue({options.fetch.store, options.mirror_folder}, catalogue, diagnostics)) return finish();

  std::vector<Row> surface, upper_air;
  // The point distances are measured from: the place given, else the first station found that has
  // a position. Both coordinates must be given together, since only the latitude is tested.
  std::optional<double> latitude = options.near_latitude, longitude = options.near_longitude;
  std::string place = latitude ? fmt::format("{:.3f},{:.3f}", *latitude, *longitude) : std::string();
  if (!options.query.empty()) {
    Found found = Find(catalogue, options.query);
    if (found.empty()) {
      diagnostics.Error({}, "no station has the id or name \"" + options.query +
                                "\"; try fewer words, or metprep stations --near LAT,LON",
                        metcore::ExitCode::kDataError);
      return finish();
    }
    for (const SurfaceStation* station : found.surface) {
      if (!options.year || CoversYear(*station, *options.year)) surface.push_back(SurfaceRow(*station, std::nullopt));
      // Taken from the first match with a position, even one that the year leaves out of the
      // listing. Surface matches come before radiosonde ones, and once the latitude is set later
      // matches no longer change it.
      if (!latitude && station->latitude) {
        latitude = station->latitude;
        longitude = station->longitude;
        place = station->Id();
      }
    }
    for (const UpperAirStation* station : found.upper_air) {
      if (!options.year || CoversYear(*station, *options.year)) upper_air.push_back(UpperAirRow(*station, std::nullopt));
      if (!latitude && station->latitude) {
        latitude = station->latitude;
        longitude = station->longitude;
        place = station->id;
      }
    }
  } else if (latitude) {
    // Reached only without a query; with both, the query picks the surface stations and the place
    // serves just as the centre for the radiosonde search below.
    for (const auto& near : NearestSurface(catalogue, *latitude, *longitude, options.radius_km.value_or(kSurfaceRadiusKm),
                                           options.limit, options.year)) {
      surface.push_back(SurfaceRow(*near.station, near.km));
    }
  }
  // Kept apart from `upper_air` because these rows have distances and a title of their own; a
  // station matched by name can appear in both.
  std::vector<Row> nearby;
  if (options.upper_air) {
    if (!latitude) {
      diagnostics.Error({}, "the stations found have no position to measure from; give --near LAT,LON",
                        metcore::ExitCode::kDataError);
      return finish();
    }
    for (const auto& near : NearestUpperAir(catalogue, *latitude, *longitude,
                                            options.radius_km.value_or(kUpperAirRadiusKm), options.limit, options.year)) {
      nearby.push_back(UpperAirRow(*near.station, near.km));
    }
  }
  if (options.csv) {
    // The header is written even when no rows follow.
    out << StationsCsvHeader() << '\n';
    PrintCsv(surface, out);
    PrintCsv(upper_air, out);
    PrintCsv(nearby, out);
  } else {
    PrintTable(options.query.empty() ? "surface stations within " +
                                           fmt::format("{:.0f}", options.radius_km.value_or(kSurfaceRadiusKm)) +
                                           " km of " + place
                                     : "surface stations",
               surface, out);
    PrintTable("radiosonde stations", upper_air, out);
    PrintTable(fmt::format("radiosonde stations within {:.0f} km of {}", options.radius_km.value_or(kUpperAirRadiusKm),
                           place),
               nearby, out);
    // PrintTable writes nothing for an empty list, so without this line the output would be empty.
    // Unlike a query with no match, this case adds no error.
    if (surface.empty() && upper_air.empty() && nearby.empty()) {
      out << "no station" << (options.year ? fmt::format(" with data in {}", *options.year) : "") << " found\n";
    }
  }
  return finish();
}

}  // namespace catalogue
