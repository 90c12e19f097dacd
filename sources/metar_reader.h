// Raw METAR and SPECI reports, one a line, each with or without a leading
// date stamp ("YYYYMMDDHHMM", "YYYY/MM/DD HH:MM", "YYYY-MM-DD HH:MM" or
// "YYYY-MM-DDTHH:MM[:SS][Z]"); a line holding only a stamp dates the next
// line. The report's own DDHHMMZ group gives the day and time; the stamp,
// or else the year and month given by the user, the year and month.
#pragma once

#include <string>
#include <string_view>

#include "metcore/diagnostics.h"
#include "sources/source_reader.h"

namespace sources {

bool IdentifyMetar(std::string_view text);

void ReadMetar(std::string_view text, const std::string& name, const ReadOptions& options,
               metcore::Diagnostics& diagnostics, SourceRead& read);

}  // namespace sources
