// The work of one manifest row: the card and mixing-height files (made from
// the archives when the row gives sources and soundings), the check, the
// met file, and the outputs the row asks for, all in-process.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "mixing/mixing.h"

namespace batch {

// The upper-air files of a batch's rows, each read once for all the rows
// that name it (a station's period of record is unpacked once, not once a
// row), keeping the soundings near the years of those rows.
struct SharedSoundings {
  std::map<std::string, std::shared_ptr<const mixing::SoundingRead>> by_path;
};

// Reads, on `workers` threads, each sounding file that the rows made from
// sources name, for the card years of every row that names it. Call it
// before the rows run.
SharedSoundings ReadSharedSoundings(const std::vector<const ManifestRow*>& rows, unsigned workers);

RowOutcome RunStationYearRow(const ManifestRow& row, const std::string& folder, std::ostream& log);

// The same, taking the row's sounding files from `shared` where it has them.
RowOutcome RunStationYearRowSharing(const ManifestRow& row, const std::string& folder, std::ostream& log,
                                    const SharedSoundings& shared);

}  // namespace batch
