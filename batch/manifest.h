// The manifest of a batch: CSV with the header
//   id,year,zone,station,lat,lon,cards,mixing,sources,soundings,outputs
// (optionally a last column upper_air), one station-year a row. A row gives
// either `cards` and `mixing` or `sources` and `soundings` (paths relative
// to the manifest, ";" between several), or neither: then `station` is a
// station of the catalogue (USAF-WBAN, WBAN or ICAO) whose files are
// fetched, with the radiosonde station `upper_air` or the nearest. `outputs`
// is a ";" list of csv, star, rose, report and ledgers. An id is unique and
// names the row's folder: see kIdRule.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

// What an id may be, as messages say it.
inline constexpr std::string_view kIdRule =
    "letters, digits, '.', '_' and '-', not starting with '.' and not one of the batch's own file names "
    "(summary.*, summary-*, messages.txt, *.tmp, *.lock)";

// A name of the batch's own files in its output folder or a row's folder:
// summary.csv and its temporary file, the shards' summary-K.csv, a row's
// messages.txt, temporary and lock files.
bool IsBatchFileName(std::string_view name);

struct ManifestRow {
  std::size_t line = 0;   // line in the manifest, 1 for the header
  std::size_t index = 0;  // 0 for the first data row, in manifest order
  std::string id;
  int year = 0;
  std::optional<int> zone;
  std::string station;  // five digits, or empty; a catalogue id when by_id
  // Neither files nor archives given: the station and upper_air are looked
  // up and their files fetched before the rows' work.
  bool by_id = false;
  std::string upper_air;  // an IGRA2 id, or empty
  std::optional<double> lat, lon;
  std::string cards, mixing;                      // resolved paths, or empty
  std::vector<std::string> sources, soundings;    // resolved paths
  std::vector<std::string> outputs;               // csv, star, rose, report
  // The cards and mixing ledgers of a row made from sources are kept
  // ("ledgers" in its outputs, or metprep batch --ledgers).
  bool ledgers = false;
  // Empty for a good row; else what is wrong with it ("what; what to do"),
  // and the row fails alone.
  std::string error;
};

struct Manifest {
  std::vector<ManifestRow> rows;
  // Empty unless the manifest as a whole is unusable (its header is not the
  // one above); then there are no rows.
  std::string error;
};

// Parses the manifest's text; `folder` is the folder the manifest is in,
// which relative paths are taken from ("" for the current one).
Manifest ParseManifest(std::string_view text, const std::string& folder);

}  // namespace batch
