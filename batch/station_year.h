// The work of one manifest row: the card and mixing-height files (made from
// the archives when the row gives sources and soundings), the check, the
// met file, and the outputs the row asks for, all in-process.
#pragma once

#include "batch/batch.h"

namespace batch {

RowOutcome RunStationYearRow(const ManifestRow& row, const std::string& folder, std::ostream& log);

}  // namespace batch
