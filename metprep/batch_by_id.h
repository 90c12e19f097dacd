// The batch's rows given by station and year only: their files fetched once
// for all of them before the batch starts, and the job that runs such a row
// on the files fetched.
#pragma once

#include <iosfwd>
#include <optional>

#include "batch/batch.h"
#include "metprep/fetch_options.h"

namespace metprep {

// The job for the batch `options` runs: RunStationYearRow, and for the rows
// by id (of this shard) the same on their fetched files. Nothing after a
// message on `err` when the download options cannot be used.
std::optional<batch::RowJob> JobWithRowsById(const batch::BatchOptions& options, const FetchFlags& network,
                                             std::ostream& err);

}  // namespace metprep
