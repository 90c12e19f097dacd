// Reading CSV lines back: the ledgers, manifests and summaries metprep
// writes (their fields written with CsvField, ledger.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace metcore {

// Splits one CSV line into fields: commas separate, a field in double
// quotes may hold commas and doubled quotes. False when a quote does not
// close; `fields` then holds what was read, the open field to the line's end.
bool SplitCsvLine(std::string_view line, std::vector<std::string>& fields);

// The same, nothing for a line whose quotes do not close.
std::optional<std::vector<std::string>> SplitCsvLine(std::string_view line);

// The fields of one CSV line as views into it, split where SplitCsvLine
// splits, with their quotes as written (a quote left open runs to the
// line's end): for readers that look at a few columns of many rows. Unquote
// a field that holds a quote with CsvValue. False when a quote does not
// close.
bool SplitCsvViews(std::string_view line, std::vector<std::string_view>& fields);

// A field as SplitCsvViews gives it, its quotes taken out as SplitCsvLine
// takes them.
std::string CsvValue(std::string_view field);

}  // namespace metcore
