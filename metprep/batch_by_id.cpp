// Rows of a batch by id: the manifest read for them, their downloads made
// once, and the rows filled with the files before their work.
#include "metprep/batch_by_id.h"

#include <map>
#include <memory>
#include <ostream>

#include "batch/station_year.h"
#include "metcore/input_file.h"
#include "year/rows.h"

namespace metprep {

std::optional<batch::RowJob> JobWithRowsById(const batch::BatchOptions& options, const FetchFlags& network,
                                             std::ostream& err) {
  const metcore::InputText input = metcore::ReadInputFile(options.manifest);
  // A manifest that cannot be read or has no rows by id is the batch's to report.
  if (!input.error.empty()) return batch::RowJob(batch::RunStationYearRow);
  const batch::Manifest manifest = batch::ParseManifest(input.text, "");
  std::vector<const batch::ManifestRow*> rows;
  std::vector<year::RowRequest> requests;
  for (const batch::ManifestRow& row : manifest.rows) {
    if (!row.by_id || !row.error.empty()) continue;
    if (options.shard && row.index % options.shard->count != options.shard->index) continue;
    rows.push_back(&row);
    requests.push_back({row.station, row.year, row.upper_air, row.zone});
  }
  if (rows.empty()) return batch::RowJob(batch::RunStationYearRow);

  year::StationYear where;
  if (!ResolveFetchFlags(network, "batch", where.settings, err)) return std::nullopt;
  where.cache = network.cache.empty() ? fetch::DefaultCacheFolder() : network.cache;
  where.mirror_folder = MirrorFolder(network);
  const std::vector<year::RowFiles> fetched = year::FetchRows(requests, where, err);
  auto files = std::make_shared<std::map<std::string, year::RowFiles>>();
  for (std::size_t i = 0; i < rows.size(); ++i) (*files)[rows[i]->id] = fetched[i];

  return batch::RowJob([files](const batch::ManifestRow& row, const std::string& folder, std::ostream& log) {
    if (!row.by_id) return batch::RunStationYearRow(row, folder, log);
    const auto found = files->find(row.id);
    if (found == files->end() || !found->second.error.empty()) {
      batch::RowOutcome failed;
      failed.message = found == files->end() ? "the row's files were not fetched" : found->second.error;
      if (found != files->end()) log << found->second.messages;
      return failed;
    }
    const year::RowFiles& got = found->second;
    log << got.messages;
    batch::ManifestRow filled = row;
    filled.by_id = false;
    filled.station.clear();  // the card files' station: the WBAN number, as metprep cards gives it
    filled.sources = got.sources;
    filled.soundings = got.soundings;
    filled.lat = got.latitude;
    filled.lon = got.longitude_west;
    filled.zone = got.zone;
    return batch::RunStationYearRow(filled, folder, log);
  });
}

}  // namespace metprep
