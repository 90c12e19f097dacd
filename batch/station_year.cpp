// One station-year of a batch, in-process.
#include "batch/station_year.h"

#include <ostream>
#include <sstream>

#include "common/runtime.h"
#include "hourprep/driver.h"

namespace batch {

RowOutcome RunStationYearRow(const ManifestRow& row, const std::string& folder, std::ostream& log) {
  RowOutcome outcome;
  if (row.cards.empty()) {
    outcome.message = "rows from sources and soundings are not supported in this build";
    log << outcome.message << '\n';
    return outcome;
  }
  const std::string met = folder + "/" + row.id + ".met";
  std::istringstream in;
  std::ostringstream screen;
  std::ostringstream errors;
  common::Runtime runtime(common::Console{in, screen, errors}, {row.cards, row.mixing, met});
  outcome.exit_code = common::RunProgram(runtime, [](common::Runtime& r) {
    hourprep::RunState state;
    hourprep::RunHourprep(r, state);
  });
  log << screen.str() << errors.str();
  outcome.files[2] = met;
  if (outcome.exit_code != 0) outcome.message = errors.str().empty() ? "hourprep stopped" : errors.str();
  return outcome;
}

}  // namespace batch
