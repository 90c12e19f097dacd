// Fuzz target: the files a batch reads back, from arbitrary bytes: the
// manifest, the summary of an earlier run (for --resume and --merge) and
// the ledgers the report counts. A manifest row is good only with an id
// that may name a folder, unique among the good rows; a summary read and
// written again reads back the same; a ledger's counts are no more than
// its lines.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "batch/manifest.h"
#include "batch/summary.h"
#include "fuzz/fuzz_support.h"
#include "metcore/completeness.h"
#include "metcore/diagnostics.h"
#include "outputs/report.h"

namespace {

using fuzz_support::Check;

void CheckManifest(std::string_view text) {
  const batch::Manifest manifest = batch::ParseManifest(text, "in");
  if (!manifest.error.empty()) Check(manifest.rows.empty(), "rows of a manifest that cannot be used");
  std::set<std::string> ids;
  std::size_t previous = 1;
  for (std::size_t i = 0; i < manifest.rows.size(); ++i) {
    const batch::ManifestRow& row = manifest.rows[i];
    Check(row.index == i, "rows out of manifest order");
    Check(row.line > previous, "a row's line not after the one before");
    previous = row.line;
    if (!row.error.empty()) continue;
    Check(!row.id.empty() && row.id.front() != '.' && !batch::IsBatchFileName(row.id), "a good row with a bad id");
    Check(row.id.find('/') == std::string::npos, "an id that leaves the output folder");
    Check(ids.insert(row.id).second, "two good rows with one id");
    Check(row.year >= 1900 && row.year <= 2099, "a good row's year outside 1900-2099");
    Check(!row.cards.empty() == !row.mixing.empty(), "a good row with cards or mixing alone");
    // Files, or archives, or (by_id) neither: the station's files fetched.
    Check(row.by_id ? row.cards.empty() && row.sources.empty() && !row.station.empty()
                    : row.cards.empty() != row.sources.empty(),
          "a good row with both files and archives, or neither without a station to fetch for");
  }
}

void CheckSummary(std::string_view text) {
  const auto rows = batch::ParseSummary(text);
  if (!rows) return;
  std::string written = batch::SummaryHeader();
  for (const batch::SummaryRow& row : *rows) written += batch::FormatSummaryRow(row);
  const auto again = batch::ParseSummary(written);
  Check(again.has_value() && again->size() == rows->size(), "a summary written from its rows does not read back");
  std::string twice = batch::SummaryHeader();
  for (const batch::SummaryRow& row : *again) twice += batch::FormatSummaryRow(row);
  Check(twice == written, "a summary read back and written again differs");
}

void CheckLedger(std::string_view text) {
  metcore::Completeness completeness;
  metcore::Diagnostics diagnostics;
  outputs::CountLedger(std::string(text), "ledger", 1989, completeness, diagnostics);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n' || c == '\r';
  for (std::size_t f = 0; f < metcore::kFieldCount; ++f) {
    std::size_t total = 0;
    for (int q = 0; q < 4; ++q) {
      const auto field = static_cast<metcore::Field>(f);
      Check(completeness.Counted(field, q) <= completeness.Total(field, q), "more values count than were counted");
      total += completeness.Total(field, q);
    }
    Check(total <= lines, "more values of a field than the ledger has lines");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckManifest(text);
  CheckSummary(text);
  CheckLedger(text);
  return 0;
}
