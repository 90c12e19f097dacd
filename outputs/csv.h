// metprep csv: the met file as a table, one row per hour.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "metcore/diagnostics.h"
#include "metfile/met_reader.h"

namespace outputs {

struct CsvOptions {
  std::string met;             // the met file; "-" reads standard input
  std::string output = "-";    // "-" writes standard output
  std::optional<int> century;  // 19 or 20: the century of every JYR
  bool durable = false;  // --durable: flushed to the disk before it replaces the old file
};

// The header row "station,date,hour,stability,speed_m_s,temperature_k,
// flow_vector_deg,randomised_flow_vector_deg,wind_direction_deg,
// mixing_height_1_m,mixing_height_2_m", then one row per hour of every day:
// the date in local standard time (ISO), the hour 1 to 24, the stability
// category (empty for a skipped hour, KST 0) and the record's reals in the
// shortest form that reads back to the same float. A day whose JDAY is not
// a day of its year is an error naming the record.
std::optional<std::string> MetFileCsv(const metfile::MetFile& met, std::optional<int> century, const std::string& name,
                                      metcore::Diagnostics& diagnostics);

metcore::ExitCode RunCsv(const CsvOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace outputs
