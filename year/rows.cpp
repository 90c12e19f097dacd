// Fetching the files of many station-years given by id, each once.
#include "year/rows.h"

#include <fmt/format.h>

#include <map>
#include <sstream>
#include <tuple>

#include "year/station_files.h"

namespace year {

namespace {

// The files of one station-year, with its messages.
RowFiles FetchRow(const catalogue::Catalogue& catalogue, const RowRequest& request, fetch::Downloader& downloader) {
  RowFiles files;
  metcore::Diagnostics diagnostics;
  // Every return of FetchRow goes through this lambda, which turns the collected diagnostics into
  // the row's text and takes the first error as its error. It appends, so the line on the chosen
  // station stands before the diagnostics.
  auto finish = [&] {
    std::ostringstream text;
    diagnostics.Print(text);
    files.messages += text.str();
    for (const metcore::Message& message : diagnostics.messages()) {
      if (message.severity == metcore::Severity::kError && files.error.empty()) {
        files.error = metcore::FormatMessage(message);
      }
    }
    return files;
  };
  const catalogue::SurfaceStation* station = FindStation(catalogue, request.station, request.year, diagnostics);
  if (station == nullptr) return finish();
  if (!station->latitude || !station->longitude) {
    diagnostics.Error({}, station->Id() + " has no position in the station list; give the row's sources, soundings, "
                                          "lat, lon and zone",
                      metcore::ExitCode::kRunTime);
    return finish();
  }
  files.latitude = *station->latitude;
  // The catalogue counts east as positive and RowFiles west, so -97.5 is stored as 97.5.
  // ZoneOfLongitude still takes the catalogue's own sign.
  files.longitude_west = -*station->longitude;
  files.zone = request.zone.value_or(ZoneOfLongitude(*station->longitude));
  SurfaceFiles surface = FetchSurface(*station, request.year, files.zone, std::nullopt, downloader, diagnostics);
  if (!surface.ok) return finish();
  files.sources = surface.paths;
  std::string id = request.upper_air;
  if (id.empty()) {
    // The second minus turns the stored west-positive longitude back to the catalogue's sign,
    // which PickUpperAir takes here as it does in RunYear.
    auto near = PickUpperAir(catalogue, files.latitude, -files.longitude_west, request.year, kUpperAirRadiusKm,
                             diagnostics);
    if (!near) return finish();
    id = near->station->id;
    files.messages += fmt::format("station {}, upper air {} ({:.0f} km away), zone {}\n", station->Id(), id, near->km,
                                  files.zone);
  } else {
    files.messages += fmt::format("station {}, upper air {}, zone {}\n", station->Id(), id, files.zone);
  }
  // When the soundings cannot be had the list stays empty, while the surface paths and position
  // already stored remain in the result.
  if (auto soundings = FetchUpperAir(id, downloader, diagnostics)) files.soundings.push_back(*soundings);
  return finish();
}

}  // namespace

std::vector<RowFiles> FetchRows(const std::vector<RowRequest>& requests, const StationYear& where,
                                std::ostream& progress) {
  // Sized in advance so that result i belongs to request i, whether it is fetched, copied from an
  // earlier row or filled with the loading error.
  std::vector<RowFiles> results(requests.size());
  catalogue::Catalogue catalogue;
  metcore::Diagnostics loading;
  if (!catalogue::LoadCatalogue({where.cache, where.mirror_folder}, catalogue, loading)) {
    std::ostringstream text;
    loading.Print(text);
    // Without the catalogue no row can be looked up, so each one gets the same text, with the last
    // loading message as its error.
    for (RowFiles& files : results) {
      files.error = metcore::FormatMessage(loading.messages().back());
      files.messages = text.str();
    }
    return results;
  }
  fetch::FetchSettings settings = where.settings;
  // One line per file a thousand rows share would bury the batch's own progress.
  if (settings.progress == fetch::Progress::kLines) settings.progress = fetch::Progress::kQuiet;
  fetch::Downloader downloader(settings, progress);
  // Maps a request to the index of its first result. The key holds the fields as written, so one
  // station given once by ICAO and once by WBAN makes two entries, and an empty upper_air differs
  // from the same radiosonde station named outright.
  std::map<std::tuple<std::string, int, std::string, std::optional<int>>, std::size_t> done;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const RowRequest& request = requests[i];
    const auto key = std::make_tuple(request.station, request.year, request.upper_air, request.zone);
    if (auto same = done.find(key); same != done.end()) {
      // A copy of the whole result, errors included, so a repeated request that failed is not
      // tried again. If requests 0 and 2 are equal, result 2 is copied from result 0.
      results[i] = results[same->second];
      continue;
    }
    results[i] = FetchRow(catalogue, request, downloader);
    done.emplace(key, i);
  }
  return results;
}

}  // namespace year
