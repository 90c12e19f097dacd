// Reading the two station lists, finding stations by id, name and distance.
#include "catalogue/catalogue.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "catalogue/snapshot.h"
#include "metcore/csv.h"
#include "metcore/input_file.h"
#include "metcore/text_lines.h"

namespace catalogue {

namespace {

// The whole trimmed text must be a number: "12.5x" gives nothing, because parsing stops before the
// end. The leading plus is removed first since std::from_chars accepts only a minus sign.
std::optional<double> Number(std::string_view text) {
  text = metcore::Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Gives 0 for text that is empty, out of range for an int or not wholly a number, so callers
// cannot tell these from a written 0. CoversYear and PeriodDate both give 0 a meaning of its own.
int Integer(std::string_view text) {
  text = metcore::Trim(text);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which a byte above 127 can be where char is signed.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool AllAlnum(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Columns `first` to `last` (1-based, inclusive) of a fixed-column line,
// trimmed; empty past the line's end.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  // Columns 13 to 20 become substr(12, 8). On a line that ends inside the range, substr returns
  // what is there. The result is a view into `line` and lives no longer than its text.
  return metcore::Trim(line.substr(first - 1, last - first + 1));
}

// The whole of a gzip stream in memory; false when it is damaged or cut.
bool Gunzip(std::string_view bytes, std::string& text) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
  // wrapper.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  // Five times the packed size is only a first guess; the loop doubles the buffer whenever it is
  // full.
  text.resize(bytes.size() * 5);
  int status = Z_OK;
  while (status == Z_OK) {
    if (stream.total_out == text.size()) text.resize(text.size() * 2);
    // Set again on each pass because resize may have moved the buffer. Output goes on at
    // total_out, after the bytes already unpacked.
    stream.next_out = reinterpret_cast<Bytef*>(text.data() + stream.total_out);
    stream.avail_out = static_cast<uInt>(text.size() - stream.total_out);
    status = inflate(&stream, Z_NO_FLUSH);
  }
  text.resize(stream.total_out);
  inflateEnd(&stream);
  // Cut input ends the loop too: once inflate can make no progress it returns Z_BUF_ERROR, not
  // Z_OK. So only Z_STREAM_END means that the data was whole and its checksum agreed.
  return status == Z_STREAM_END;
}


// Every word of `query` is part of `name` (both upper case).
bool NameHasWords(const std::string& name, const std::vector<std::string>& words) {
  // Words match as substrings, in whatever order: YORK is found in YORKTOWN, and "YORK NEW" finds
  // NEW YORK.
  return std::all_of(words.begin(), words.end(),
                     [&](const std::string& word) { return name.find(word) != std::string::npos; });
}

}  // namespace

// The stations of a list within `radius_km`, nearest first (ties in list
// order), at most `limit`; those without a position left out.
template <typename Station>
std::vector<Near<Station>> Nearest(const std::vector<Station>& stations, double latitude, double longitude,
                                   double radius_km, std::size_t limit, std::optional<int> year) {
  std::vector<Near<Station>> near;
  for (const Station& station : stations) {
    // With a year given, the CoversYear overload for the station's type decides, and the two lists
    // treat an unknown year differently.
    if (!station.latitude || !station.longitude || (year && !CoversYear(station, *year))) continue;
    const double km = DistanceKm(latitude, longitude, *station.latitude, *station.longitude);
    // The entry points at the list's own element, so the list must outlive the result and not be
    // reassigned or grown meanwhile.
    if (km <= radius_km) near.push_back({&station, km});
  }
  // The stable sort keeps stations at equal distance in list order. Cutting to `limit` must come
  // after it, or nearer stations later in the list would be lost.
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.km < b.km; });
  if (near.size() > limit) near.resize(limit);
  return near;
}

std::vector<SurfaceStation> ParseIsdHistory(std::string_view text, const std::string& name,
                                            metcore::Diagnostics& diagnostics) {
  std::vector<SurfaceStation> stations;
  metcore::LineCursor lines(text, metcore::LineEnds::kAny);
  std::string_view line;
  std::size_t number = 0;
  std::vector<std::string> fields;
  while (lines.Next(line, number)) {
    if (metcore::Trim(line).empty()) continue;
    if (number == 1 && line.starts_with("\"USAF\"")) continue;
    // The order of the tests matters: the field count is checked before fields[0] and fields[1]
    // are read.
    if (!metcore::SplitCsvLine(line, fields) || fields.size() != 11 || fields[0].size() != 6 ||
        fields[1].size() != 5) {
      diagnostics.Warning("station rows left out", {name, number, 0},
                          "not a station row of 11 quoted fields (USAF, WBAN, name, country, state, ICAO, "
                          "latitude, longitude, elevation, begin, end); left out");
      continue;
    }
    SurfaceStation station;
    station.usaf = fields[0];
    station.wban = fields[1];
    station.name = fields[2];
    station.country = fields[3];
    station.state = fields[4];
    station.icao = fields[5];
    // A position is both numbers on the globe, and not the (0, 0) placeholder.
    const auto latitude = Number(fields[6]), longitude = Number(fields[7]);
    // Position is set as a pair or not at all. A row that fails here is still kept: Find can
    // return the station, while Nearest passes over it.
    if (latitude && longitude && std::abs(*latitude) <= 90 && std::abs(*longitude) <= 180 &&
        !(*latitude == 0 && *longitude == 0)) {
      station.latitude = latitude;
      station.longitude = longitude;
    }
    station.elevation = Number(fields[8]);
    if (station.elevation && *station.elevation <= -999) station.elevation.reset();
    // Dates stay integers in the form yyyymmdd, such as 19730105. An unreadable one becomes 0,
    // which CoversYear takes as an open end.
    station.begin = Integer(fields[9]);
    station.end = Integer(fields[10]);
    stations.push_back(std::move(station));
  }
  return stations;
}

std::vector<UpperAirStation> ParseIgra2StationList(std::string_view text, const std::string& name,
                                                   metcore::Diagnostics& diagnostics) {
  std::vector<UpperAirStation> stations;
  metcore::LineCursor lines(text, metcore::LineEnds::kAny);
  std::string_view line;
  std::size_t number = 0;
  while (lines.Next(line, number)) {
    if (metcore::Trim(line).empty()) continue;
    UpperAirStation station;
    station.id = std::string(Columns(line, 1, 11));
    auto latitude = Number(Columns(line, 13, 20));
    auto longitude = Number(Columns(line, 22, 30));
    // The id is already trimmed, so one with blanks at either end falls short of 11 characters.
    // Coordinates that are not numbers drop the line, whereas numbers off the globe only leave the
    // station without a position.
    if (station.id.size() != 11 || !AllAlnum(station.id) || !latitude || !longitude) {
      diagnostics.Warning("station lines left out", {name, number, 0},
                          "not a station line (id in columns 1-11, latitude 13-20, longitude 22-30); left out");
      continue;
    }
    if (std::abs(*latitude) <= 90 && std::abs(*longitude) <= 180) {
      station.latitude = *latitude;
      station.longitude = *longitude;
    }
    station.elevation = Number(Columns(line, 32, 37));
    if (station.elevation && *station.elevation <= -998) station.elevation.reset();
    station.state = std::string(Columns(line, 39, 40));
    station.name = std::string(Columns(line, 42, 71));
    // Blank or unreadable years become 0. Here that is no open end: a last year of 0 keeps the
    // station out of every search for a later year.
    station.first_year = Integer(Columns(line, 73, 76));
    station.last_year = Integer(Columns(line, 78, 81));
    station.soundings = Integer(Columns(line, 83, 88));
    stations.push_back(std::move(station));
  }
  return stations;
}

// Haversine distance on a sphere. One degree of longitude on the equator gives about 111.2 km.
// Longitudes 179 and -179 come out 2 degrees apart without special handling, because the squared
// sine of half the difference is the same for 358 degrees as for 2.
double DistanceKm(double latitude1, double longitude1, double latitude2, double longitude2) {
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  constexpr double kEarthRadiusKm = 6371.0;
  const double dlat = (latitude2 - latitude1) * kRadians;
  const double dlon = (longitude2 - longitude1) * kRadians;
  const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                   std::cos(latitude1 * kRadians) * std::cos(latitude2 * kRadians) * std::sin(dlon / 2) *
                       std::sin(dlon / 2);
  // Rounding can lift the root slightly above 1 for points on opposite sides of the globe, and
  // asin would then return NaN; hence the cap.
  return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

// The result points into `catalogue`, so loading the lists again invalidates it. Names are
// searched only when no id matched in either list.
Found Find(const Catalogue& catalogue, std::string_view query) {
  Found found;
  const std::string key = Upper(metcore::Trim(query));
  if (key.empty()) return found;
  // Ids first.
  std::string usaf, wban;
  // Both written forms of the id pair end up the same: "725030-14732" and "72503014732" give usaf
  // 725030 and wban 14732.
  if (key.size() == 12 && key[6] == '-') {
    usaf = key.substr(0, 6);
    wban = key.substr(7);
  } else if (key.size() == 11 && AllDigits(key)) {
    usaf = key.substr(0, 6);
    wban = key.substr(6);
  }
  for (const SurfaceStation& station : catalogue.surface) {
    // The shape of the key selects a single comparison: five digits are compared with wban only,
    // four letters or digits with icao only. A six-letter word such as BOSTON is tried as a usaf
    // id and, without a match, goes on to the name search.
    const bool match = !usaf.empty()                        ? station.usaf == usaf && station.wban == wban
                       : key.size() == 5 && AllDigits(key)  ? station.wban == key && key != "99999"
                       : key.size() == 6 && AllAlnum(key)   ? station.usaf == key && key != "999999"
                       : key.size() == 4 && AllAlnum(key)   ? station.icao == key
                                                            : false;
    if (match) found.surface.push_back(&station);
  }
  // An 11-digit key has been tried as a surface pair above and is tried here as well, so both
  // lists can contribute.
  if (key.size() == 11 && AllAlnum(key)) {
    for (const UpperAirStation& station : catalogue.upper_air) {
      if (station.id == key) found.upper_air.push_back(&station);
    }
  }
  if (!found.empty()) return found;
  // Words of the name.
  std::vector<std::string> words;
  for (std::size_t at = 0; at < key.size();) {
    std::size_t end = key.find_first_of(" \t,", at);
    if (end == std::string::npos) end = key.size();
    // Neighbouring separators yield no empty word: "NEW YORK, NY" splits into NEW, YORK and NY.
    if (end > at) words.push_back(key.substr(at, end - at));
    at = end + 1;
  }
  for (const SurfaceStation& station : catalogue.surface) {
    if (NameHasWords(Upper(station.name), words)) found.surface.push_back(&station);
  }
  for (const UpperAirStation& station : catalogue.upper_air) {
    if (NameHasWords(Upper(station.name), words)) found.upper_air.push_back(&station);
  }
  return found;
}

bool CoversYear(const SurfaceStation& station, int year) {
  // Dividing by 10000 leaves the year: 19730105 becomes 1973. Whole years are compared, so a
  // station that closed in January still covers that year. A bound of 0 is open.
  return (station.begin == 0 || station.begin / 10000 <= year) && (station.end == 0 || station.end / 10000 >= year);
}

bool CoversYear(const UpperAirStation& station, int year) {
  return station.first_year <= year && year <= station.last_year;
}

std::vector<Near<SurfaceStation>> NearestSurface(const Catalogue& catalogue, double latitude, double longitude,
                                                 double radius_km, std::size_t limit, std::optional<int> year) {
  return Nearest(catalogue.surface, latitude, longitude, radius_km, limit, year);
}

std::vector<Near<UpperAirStation>> NearestUpperAir(const Catalogue& catalogue, double latitude, double longitude,
                                                   double radius_km, std::size_t limit, std::optional<int> year) {
  return Nearest(catalogue.upper_air, latitude, longitude, radius_km, limit, year);
}

std::string PeriodDate(int yyyymmdd) {
  // Covers the 0 that Integer returns for an unreadable date.
  if (yyyymmdd <= 0) return "?";
  char text[16];
  // 19730105 splits into 1973, 1 and 5 and prints as 1973-01-05. Even the largest int needs only
  // 12 characters, so the buffer suffices.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
  return text;
}

bool LoadCatalogue(const std::vector<std::string>& folders, Catalogue& catalogue, metcore::Diagnostics& diagnostics) {
  auto load = [&](std::string_view relative, std::string_view snapshot, std::string& origin, auto parse) {
    std::string text;
    std::filesystem::path cached;
    std::error_code error;
    for (const std::string& folder : folders) {
      // The first folder that holds the file wins; later ones are not looked at.
      if (folder.empty() || !cached.empty()) continue;
      if (std::filesystem::is_regular_file(std::filesystem::path(folder) / relative, error)) {
        cached = std::filesystem::path(folder) / relative;
      }
    }
    if (!cached.empty()) {
      origin = cached.string();
      metcore::InputText input = metcore::ReadInputFile(origin);
      // A cached file that exists but cannot be read is an error. There is no fallback to the
      // built-in snapshot, which serves only when no folder has the file.
      if (!input.error.empty()) {
        diagnostics.Error({origin, 0, 0}, "cannot be read: " + input.error + "; fetch it again with metprep stations --update",
                          metcore::ExitCode::kRunTime);
        return false;
      }
      text = std::move(input.text);
    } else {
      origin = "the built-in snapshot of " + std::string(relative);
      if (!Gunzip(snapshot, text)) {
        diagnostics.Error({}, origin + " is damaged; rebuild metprep", metcore::ExitCode::kRunTime);
        return false;
      }
    }
    // Parsing runs only after a successful read, so a failed load leaves the previous stations in
    // place, although the origin text has already changed.
    parse(text, origin);
    return true;
  };
  const bool surface = load(kIsdHistoryPath, SnapshotIsdHistory(), catalogue.surface_origin,
                            [&](std::string_view text, const std::string& name) {
                              catalogue.surface = ParseIsdHistory(text, name, diagnostics);
                            });
  // Loaded even when the surface list failed, so that one run reports the errors of both. Moving
  // this call into the && below would skip it.
  const bool upper = load(kIgra2ListPath, SnapshotIgra2StationList(), catalogue.upper_air_origin,
                          [&](std::string_view text, const std::string& name) {
                            catalogue.upper_air = ParseIgra2StationList(text, name, diagnostics);
                          });
  return surface && upper;
}

}  // namespace catalogue
