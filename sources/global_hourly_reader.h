// NCEI global-hourly CSV ("access" format): ISD's observations one per row,
// every group a quoted field of comma-separated sub-fields, columns found
// by their header names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "metcore/diagnostics.h"
#include "sources/source_reader.h"

namespace sources {

// Whether the first line is a global-hourly header (STATION, DATE, WND ...).
bool IdentifyGlobalHourly(std::string_view text);

void ReadGlobalHourly(std::string_view text, const std::string& name, metcore::Diagnostics& diagnostics,
                      SourceRead& read);

// Splits one CSV line: fields separated by commas, a field in double quotes
// may hold commas (a doubled quote inside stays doubled in the view). False
// when a quote is not closed or text follows a closing quote.
bool SplitCsvLine(std::string_view line, std::vector<std::string_view>& fields);

}  // namespace sources
