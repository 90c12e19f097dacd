// Iowa Environmental Mesonet ASOS downloads: comma- or tab-separated, a
// header naming the columns (station, valid, then the data columns asked
// for), `#` lines skipped, `M` (or empty, or null) for missing. Values are
// already in deg F, knots and feet. Rows carry no report type: the METAR
// text in the `metar` column tells specials (SPECI) and calm from variable.
// Times are taken as UTC (the service's default); a download whose #DEBUG
// lines name another time zone is refused.
#pragma once

#include <string>
#include <string_view>

#include "metcore/diagnostics.h"
#include "sources/source_reader.h"

namespace sources {

bool IdentifyIem(std::string_view text);

void ReadIem(std::string_view text, const std::string& name, metcore::Diagnostics& diagnostics, SourceRead& read);

}  // namespace sources
