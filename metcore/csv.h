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

}  // namespace metcore
