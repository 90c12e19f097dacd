// The batch's summary table: one CSV row per manifest row, with its status,
// exit code, completeness per field, days written, warnings, the SHA-256 of
// each output file, of its other files, of its inputs and of its options,
// and the seconds taken. A list of files is "PATH=SHA256;PATH=SHA256".
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

// The files a row can write, in the summary's column order.
inline constexpr std::array<std::string_view, 7> kOutputKinds{"cards", "mixing", "met", "csv", "star", "rose", "report"};
// The completeness columns, in order: the hour fields, then the mixing height.
inline constexpr std::array<std::string_view, 6> kCompletenessColumns{
    "temperature", "wind_speed", "wind_direction", "cloud_cover", "ceiling", "mixing_height"};

struct OutputFile {
  std::string path;    // relative to the batch's output folder
  std::string sha256;  // lower-case hex
};

struct SummaryRow {
  std::size_t line = 0;  // manifest line
  std::string id;
  std::string status;    // complete, incomplete, data-error, failed
  int exit_code = 1;
  // Lowest quarter's share counted, per field; nothing when not known.
  std::array<std::optional<double>, kCompletenessColumns.size()> completeness{};
  std::optional<int> days;
  std::size_t warnings = 0;
  std::array<std::optional<OutputFile>, kOutputKinds.size()> outputs{};
  // What --resume checks besides the outputs: the row's other files (screen
  // text, ledgers, messages.txt; paths relative to the output folder), the
  // files it read (paths as the manifest resolves them), and the digest of
  // the options that shape its outputs.
  std::vector<OutputFile> other_files;
  std::vector<OutputFile> inputs;
  std::string options_sha256;
  double seconds = 0.0;
  std::string message;   // the first error, for a row that did not complete
};

// "complete", "incomplete", "data-error" or "failed" for exit codes 0, 3, 2, 1.
std::string_view StatusOfExitCode(int exit_code);

std::string SummaryHeader();  // with its LF
std::string FormatSummaryRow(const SummaryRow& row);  // with its LF

// Parses a summary's text; rows that do not parse are left out (a row cut
// by a crash, say). The header must match.
std::optional<std::vector<SummaryRow>> ParseSummary(std::string_view text);

}  // namespace batch
