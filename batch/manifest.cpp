// Reading and checking a batch manifest, row by row.
#include "batch/manifest.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

#include <fmt/format.h>

#include "metcore/csv.h"
#include "metcore/text_lines.h"

namespace batch {

namespace {

// Turns manifest text into rows checked for use by a batch. ParseManifest matches the header
// first, which settles how many fields a row must have, then hands the split fields of a line to
// FillRow, which checks them with the small helpers above it and fills the row in place. Faults
// come at two levels: a bad or absent header sets the manifest's error and yields no rows, while a
// bad row keeps its place and carries its own error, so the others can still run.
constexpr std::array<std::string_view, 12> kColumns{"id",     "year",    "zone",      "station", "lat",      "lon",
                                                    "cards",  "mixing",  "sources",   "soundings", "outputs", "upper_air"};
// The values index both kColumns and a row's fields, so the two lists must keep the same order.
// kUpperAir has to stay last, since the shorter header is matched by dropping the last name.
enum Column { kId, kYear, kZone, kStation, kLat, kLon, kCards, kMixing, kSources, kSoundings, kOutputs, kUpperAir };

using metcore::Trim;

// The id becomes one entry of the output folder: no slash is allowed, a leading dot is refused (so
// neither '..' nor '.batch.lock' passes), and names the batch writes itself are kept back.
bool ValidId(std::string_view id) {
  if (id.empty() || id.front() == '.' || IsBatchFileName(id)) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

// The whole text must be the number: '12x' stops before the end and fails, as does an empty text.
// `value` may already be overwritten when this returns false.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

std::string Resolve(const std::string& folder, std::string_view path) {
  if (path.empty() || path.front() == '/' || folder.empty()) return std::string(path);
  return folder + "/" + std::string(path);
}

std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> items;
  while (!text.empty()) {
    const std::size_t semicolon = text.find(';');
    // Without a further semicolon the position is npos, and substr then takes all that is left. So
    // 'a;;b;' gives a and b, empty items dropped.
    const std::string_view item = Trim(text.substr(0, semicolon));
    if (!item.empty()) items.emplace_back(item);
    if (semicolon == std::string_view::npos) break;
    text.remove_prefix(semicolon + 1);
  }
  return items;
}

// Fills `row` from its fields; returns what is wrong, or "".
std::string FillRow(const std::vector<std::string>& fields, std::size_t columns, const std::string& folder,
                    ManifestRow& row) {
  // This must come before any use of `field`, which indexes `fields` by column and relies on the
  // two sizes being equal.
  if (fields.size() != columns) {
    return fmt::format("{} fields instead of {}; give every column of the header, empty where unused", fields.size(),
                       columns);
  }
  // With the 11-column header, kUpperAir (11) is not below `columns`, so it reads as empty instead
  // of past the end.
  auto field = [&](Column column) { return column < columns ? Trim(fields[column]) : std::string_view(); };
  const bool by_id = field(kCards).empty() && field(kMixing).empty() && field(kSources).empty() &&
                     field(kSoundings).empty();
  row.id = std::string(field(kId));
  if (!ValidId(row.id)) {
    return fmt::format("id '{}' is not {}; it names the row's folder", row.id, kIdRule);
  }
  if (!ParseNumber(field(kYear), row.year) || row.year < 1900 || row.year > 2099) {
    return fmt::format("year '{}' is not a year from 1900 to 2099", field(kYear));
  }
  if (!field(kZone).empty()) {
    int zone = 0;
    if (!ParseNumber(field(kZone), zone) || zone < -9 || zone > 12) {
      return fmt::format("zone '{}' is not a whole number of hours from -9 to 12", field(kZone));
    }
    row.zone = zone;
  }
  row.station = std::string(field(kStation));
  // A row that names no files is found by its station, which may then have any form but empty;
  // beside files the station is optional, and digits only.
  if (by_id) {
    row.by_id = true;
    row.upper_air = std::string(field(kUpperAir));
    if (row.station.empty()) {
      return "give cards and mixing, or sources and soundings, or a station to fetch (USAF-WBAN, WBAN or ICAO)";
    }
  } else if (!row.station.empty() && (row.station.size() > 5 || !std::all_of(row.station.begin(), row.station.end(),
                                                                       [](char c) { return c >= '0' && c <= '9'; }))) {
    return fmt::format("station '{}' is not a number of up to five digits", row.station);
  }
  struct Coordinate {
    Column column;
    std::optional<double>* target;
    double low, high;
  };
  for (const Coordinate& coordinate : {Coordinate{kLat, &row.lat, -90.0, 90.0}, Coordinate{kLon, &row.lon, -180.0, 180.0}}) {
    const std::string_view text = field(coordinate.column);
    // An empty coordinate leaves the optional unset, which the check for sources and soundings
    // below depends on.
    if (text.empty()) continue;
    double value = 0;
    if (!ParseNumber(text, value) || value < coordinate.low || value > coordinate.high) {
      return fmt::format("{} '{}' is not a number from {} to {}", kColumns[coordinate.column], text, coordinate.low,
                         coordinate.high);
    }
    *coordinate.target = value;
  }
  row.cards = field(kCards).empty() ? "" : Resolve(folder, field(kCards));
  row.mixing = field(kMixing).empty() ? "" : Resolve(folder, field(kMixing));
  for (const std::string& path : SplitList(field(kSources))) row.sources.push_back(Resolve(folder, path));
  for (const std::string& path : SplitList(field(kSoundings))) row.soundings.push_back(Resolve(folder, path));
  for (std::string& output : SplitList(field(kOutputs))) {
    if (output == "ledgers") {
      row.ledgers = true;
    } else if (output == "csv" || output == "star" || output == "rose" || output == "report") {
      row.outputs.push_back(std::move(output));
    } else {
      return fmt::format("output '{}' is not one of csv, star, rose, report, ledgers", output);
    }
  }
  const bool files = !row.cards.empty() || !row.mixing.empty();
  const bool archives = !row.sources.empty() || !row.soundings.empty();
  // Such a row has neither files nor archives, so the next check would refuse it.
  if (by_id) return "";
  // Equal flags mean both kinds or neither: cards with sources is refused here, and so is a
  // sources field of just ';', which is not empty but splits into no paths. The other two tests
  // catch half a pair.
  if (files == archives || (files && (row.cards.empty() || row.mixing.empty())) ||
      (archives && (row.sources.empty() || row.soundings.empty()))) {
    return "give either cards and mixing, or sources and soundings";
  }
  // These test presence, not value, so a latitude or zone of 0 counts as given.
  if (archives && (!row.lat || !row.lon || !row.zone)) {
    return "a row made from sources and soundings needs lat, lon and zone for its mixing-height file";
  }
  return "";
}

}  // namespace

bool IsBatchFileName(std::string_view name) {
  const auto starts = [&](std::string_view start) { return name.substr(0, start.size()) == start; };
  const auto ends = [&](std::string_view end) {
    // The size is compared first because the subtraction is unsigned and would wrap for a name
    // shorter than `end`.
    return name.size() >= end.size() && name.substr(name.size() - end.size()) == end;
  };
  // 'summary-2020' is refused as an id, while 'summary' and 'summary2020' are free.
  return starts("summary.") || starts("summary-") || name == "messages.txt" || ends(".tmp") || ends(".lock");
}

Manifest ParseManifest(std::string_view text, const std::string& folder) {
  Manifest manifest;
  std::size_t line_number = 0;
  std::set<std::string> ids;
  bool header_seen = false;
  std::size_t columns = kColumns.size();
  metcore::LineCursor lines(text);
  for (std::string_view cut; lines.Next(cut, line_number);) {
    const std::string_view line = Trim(cut);
    // The first line has to be the header, even if it is blank; blank lines are skipped only after
    // it.
    if (!header_seen) {
      std::string_view header = line;
      if (header.substr(0, 3) == "\xEF\xBB\xBF") header.remove_prefix(3);  // a byte order mark
      const auto names = metcore::SplitCsvLine(header);
      std::vector<std::string> expected(kColumns.begin(), kColumns.end());
      columns = kColumns.size();
      if (names && *names != expected) {
        expected.pop_back();  // without upper_air
        columns = expected.size();
      }
      if (!names || *names != expected) {
        manifest.error =
            "the header is not 'id,year,zone,station,lat,lon,cards,mixing,sources,soundings,outputs' (with "
            "',upper_air' or without)";
        return manifest;
      }
      header_seen = true;
      continue;
    }
    if (line.empty()) continue;
    ManifestRow row;
    row.line = line_number;
    // Rows with errors count too, so correcting one moves no other row to another shard, as
    // ShardRows deals rows out by this index.
    row.index = manifest.rows.size();
    const auto fields = metcore::SplitCsvLine(line);
    if (!fields) {
      row.error = "a quoted field does not end; close its double quote";
    } else {
      row.error = FillRow(*fields, columns, folder, row);
    }
    // Only a row without error claims its id, so a faulty row does not block a later one that uses
    // the same id; of two good rows the first keeps it.
    if (row.error.empty() && !ids.insert(row.id).second) {
      row.error = fmt::format("id '{}' is used by an earlier row; give every row its own id", row.id);
    }
    // A usable id stays on a failed row, so that its summary row can still name it.
    if (!row.error.empty() && !ValidId(row.id)) row.id.clear();
    manifest.rows.push_back(std::move(row));
  }
  if (!header_seen) manifest.error = "the manifest is empty; it needs the header line and a row per station-year";
  return manifest;
}

}  // namespace batch
