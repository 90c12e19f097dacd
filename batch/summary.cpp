// Writing and reading the summary table.
#include "batch/summary.h"

#include <charconv>

#include <fmt/format.h>

#include "batch/manifest.h"
#include "metcore/csv.h"
#include "metcore/ledger.h"
#include "metcore/text_lines.h"

namespace batch {

namespace {

// A share is written as a percentage with one decimal: 0.9567 becomes "95.7", which ParseSummary
// reads back as 0.957. An unknown share is an empty field, distinct from "0.0".
std::string FormatFraction(const std::optional<double>& value) {
  if (!value) return "";
  return fmt::format("{:.1f}", *value * 100.0);
}

// The whole text must be the number: "" and "12x" both give false. The value may still change on
// false, since from_chars stores the 12 of "12x" before the end is compared.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// 64 lower-case hex digits.
bool IsDigest(std::string_view text) {
  return text.size() == 64 &&
         text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

constexpr std::size_t kFixedBefore = 4;  // line, id, status, exit_code

// 4 fixed + 6 completeness + 2 (days, warnings) + 2 * 7 outputs + 5 last columns = 31. This must
// agree with SummaryHeader and FormatSummaryRow, or ParseSummary drops the rows they write.
std::size_t ColumnCount() { return kFixedBefore + kCompletenessColumns.size() + 2 + 2 * kOutputKinds.size() + 5; }

std::string FormatFileList(const std::vector<OutputFile>& files) {
  std::string text;
  for (const OutputFile& file : files) text += fmt::format("{}{}={}", text.empty() ? "" : ";", file.path, file.sha256);
  return text;
}

// "PATH=SHA256;..." (a path may hold '=', a digest cannot); nothing when an
// item is not a path and a digest.
std::optional<std::vector<OutputFile>> ParseFileList(std::string_view text) {
  std::vector<OutputFile> files;
  while (!text.empty()) {
    const std::size_t semicolon = text.find(';');
    const std::string_view item = text.substr(0, semicolon);
    const std::size_t equals = item.rfind('=');
    // The last '=' is the separator, so "a=b.csv=DIGEST" gives the path "a=b.csv". An empty item,
    // as between two semicolons, has no '=' and rejects the whole list.
    if (equals == 0 || equals == std::string_view::npos || !IsDigest(item.substr(equals + 1))) return std::nullopt;
    files.push_back(OutputFile{std::string(item.substr(0, equals)), std::string(item.substr(equals + 1))});
    if (semicolon == std::string_view::npos) break;
    text.remove_prefix(semicolon + 1);
  }
  return files;
}

}  // namespace

// Exit code 1 and any code not listed here count as failed.
std::string_view StatusOfExitCode(int exit_code) {
  switch (exit_code) {
    case 0: return "complete";
    case 3: return "incomplete";
    case 2: return "data-error";
    default: return "failed";
  }
}

// ParseSummary compares this text byte for byte, so renaming, adding or moving a column makes
// summaries written earlier unreadable as a whole.
std::string SummaryHeader() {
  std::string header = "line,id,status,exit_code";
  for (std::string_view column : kCompletenessColumns) header += ",complete_" + std::string(column);
  header += ",days,warnings";
  for (std::string_view kind : kOutputKinds) header += "," + std::string(kind) + "," + std::string(kind) + "_sha256";
  header += ",other_files,inputs,options_sha256,seconds,message\n";
  return header;
}

// The fields follow SummaryHeader's order. Free text (id, paths, message) goes through CsvField,
// as it may hold a comma.
std::string FormatSummaryRow(const SummaryRow& row) {
  std::string text = std::to_string(row.line) + "," + metcore::CsvField(row.id) + "," + row.status + "," +
                     std::to_string(row.exit_code);
  for (const auto& fraction : row.completeness) text += "," + FormatFraction(fraction);
  text += "," + (row.days ? std::to_string(*row.days) : std::string()) + "," + std::to_string(row.warnings);
  for (const auto& output : row.outputs) {
    text += ",";
    // An output that was not written still takes its two columns, both empty, so that later fields
    // keep their places.
    if (output) text += metcore::CsvField(output->path) + "," + output->sha256;
    else text += ",";
  }
  text += fmt::format(",{},{},{},{:.3f},{}\n", metcore::CsvField(FormatFileList(row.other_files)),
                      metcore::CsvField(FormatFileList(row.inputs)), row.options_sha256, row.seconds,
                      metcore::CsvField(row.message));
  return text;
}

// A different header gives nothing at all, while a damaged row is only skipped and the rows after
// it are still read.
std::optional<std::vector<SummaryRow>> ParseSummary(std::string_view text) {
  const std::string header = SummaryHeader();
  if (text.substr(0, header.size()) != header) return std::nullopt;
  text.remove_prefix(header.size());
  std::vector<SummaryRow> rows;
  metcore::LineCursor lines(text);
  std::string_view line;
  std::size_t number = 0;
  // A row's fields are views into the text; only those kept are copied.
  std::vector<std::string_view> f;
  while (lines.Next(line, number)) {
    // The field count cannot reveal each cut: one inside the message, the last column, still
    // leaves 31 fields.
    if (!lines.ended()) break;  // a row cut short has no line end
    if (!metcore::SplitCsvViews(line, f) || f.size() != ColumnCount()) continue;
    SummaryRow row;
    if (!ParseNumber(f[0], row.line) || !ParseNumber(f[3], row.exit_code)) continue;
    row.id = metcore::CsvValue(f[1]);
    row.status = metcore::CsvValue(f[2]);
    // From here i walks the columns: 4 to 9 completeness, 10 days, 11 warnings, 12 to 25 outputs,
    // 26 other files, 27 inputs, 28 options digest, 29 seconds, 30 message.
    std::size_t i = kFixedBefore;
    for (auto& fraction : row.completeness) {
      double percent = 0;
      // An empty or unreadable share stays unknown and does not cost the row its place.
      if (!f[i].empty() && ParseNumber(f[i], percent)) fraction = percent / 100.0;
      ++i;
    }
    int days = 0;
    if (!f[i].empty() && ParseNumber(f[i], days)) row.days = days;
    ++i;
    ParseNumber(f[i++], row.warnings);
    bool digests = true;  // a damaged digest leaves the row out: it runs again
    for (auto& output : row.outputs) {
      // An empty path means the row has no such output, and the digest column beside it is then
      // not looked at.
      if (!f[i].empty()) output = OutputFile{metcore::CsvValue(f[i]), metcore::CsvValue(f[i + 1])};
      if (output && !IsDigest(output->sha256)) digests = false;
      i += 2;
    }
    if (!digests) continue;
    auto other_files = ParseFileList(metcore::CsvValue(f[i++]));
    auto inputs = ParseFileList(metcore::CsvValue(f[i++]));
    row.options_sha256 = metcore::CsvValue(f[i++]);
    // An empty options digest is accepted, unlike an empty digest of an output or of a listed
    // file, which leaves the row out.
    if (!other_files || !inputs || (!row.options_sha256.empty() && !IsDigest(row.options_sha256))) continue;
    row.other_files = std::move(*other_files);
    row.inputs = std::move(*inputs);
    ParseNumber(f[i++], row.seconds);
    row.message = metcore::CsvValue(f[i]);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace batch
