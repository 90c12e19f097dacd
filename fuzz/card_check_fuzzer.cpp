// Fuzz target: metprep's check of a card file and a mixing-height file held
// in memory. The input is the card file, a NUL byte, then the mixing-height
// file; without a NUL the mixing-height file is a sound one of 1989. Every
// check must end with a consistent result: the exit code that its errors
// call for, a ledger row for every line the year needs, every origin
// counted once per row, messages that name a line the file has, and
// ledger and JSON that can be written. The quick reading of the usual card
// line must agree with the careful one line by line.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "check/check.h"
#include "check/detail.h"
#include "fuzz/fuzz_support.h"

namespace {

using fuzz_support::Check;

std::string SoundMixingFile() {
  std::string text = "1473589       42.7      73.8 5\r\n14735881231   356               542\r\n";
  for (int day = 1; day <= 366; ++day) text += "1473589        400               900\r\n";
  return text;
}

bool SameCard(const check::detail::CardLine& a, const check::detail::CardLine& b) {
  const hourprep::SurfaceRecord& x = a.record;
  const hourprep::SurfaceRecord& y = b.record;
  if (a.line != b.line || a.convertible != b.convertible || a.card_image != b.card_image || a.fault != b.fault ||
      a.origins != b.origins)
    return false;
  for (std::size_t f = 0; f < check::kHourFieldCount; ++f) {
    if (a.values[f].view() != b.values[f].view()) return false;
  }
  return !a.convertible ||
         (x.station == y.station && x.year == y.year && x.month == y.month && x.day == y.day && x.hour == y.hour &&
          x.ceiling == y.ceiling && x.wind_direction == y.wind_direction && x.wind_speed == y.wind_speed &&
          x.temperature == y.temperature && x.cloud_cover == y.cloud_cover);
}

// The card file read in one pass against each line cut apart and read with
// care: the same lines, and the quick reading taken only where the careful
// one says nothing.
void CheckQuickReading(std::string_view cards) {
  metcore::Diagnostics diagnostics;
  check::Reporter reporter(diagnostics, 0);
  const std::vector<check::detail::CardLine> lines = check::detail::ReadCardLines(cards, "cards", reporter);
  const std::vector<std::string_view> split = check::detail::SplitLines(cards);
  Check(lines.size() == split.size(), "the one-pass cut gives the lines of SplitLines");
  for (std::size_t i = 0; i < split.size() && i < lines.size(); ++i) {
    metcore::Diagnostics said;
    check::Reporter careful_reporter(said, 0);
    const check::detail::CardLine careful = check::detail::ReadCardLine(i + 1, split[i], "cards", careful_reporter);
    Check(SameCard(lines[i], careful), "one-pass reading against the careful one");
    check::detail::CardLine quick;
    const bool usual = check::detail::ReadUsualCardLine(i + 1, split[i], quick);
    Check(usual == said.messages().empty(), "the quick reading takes exactly the lines with no message");
    if (usual) Check(SameCard(quick, careful), "the quick reading reads as the careful one");
  }
}

std::size_t CountLines(std::string_view text) {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    ++lines;
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string sound_mixing = SoundMixingFile();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view cards = input.substr(0, nul);
  const std::string_view mixing = nul == std::string_view::npos ? std::string_view(sound_mixing) : input.substr(nul + 1);

  CheckQuickReading(cards);

  check::CheckOptions options;
  const check::CheckResult result = check::CheckTexts("cards", cards, "mixing", mixing, options);

  Check(result.days_in_year == 365 || result.days_in_year == 366, "days in year");
  Check(result.lines_needed == static_cast<std::size_t>(result.days_in_year) * 24 + 1, "lines needed");
  Check(result.ledger.size() == result.lines_needed, "a ledger row per line needed");
  check::CheckOptions lean_options;
  lean_options.keep_ledger = false;
  const check::CheckResult lean = check::CheckTexts("cards", cards, "mixing", mixing, lean_options);
  Check(lean.ledger.empty() && lean.diagnostics.messages().size() == result.diagnostics.messages().size() &&
            lean.errors == result.errors && lean.warnings == result.warnings &&
            lean.origin_counts == result.origin_counts && lean.code == result.code,
        "the check without the ledger's rows says the same");
  Check(result.lines_present <= result.card_lines, "more rows present than lines");
  for (std::size_t f = 0; f < check::kHourFieldCount; ++f) {
    std::size_t total = 0;
    for (std::size_t count : result.origin_counts[f]) total += count;
    Check(total == result.lines_needed, "every row counted once per field");
  }
  // The exit code follows from the errors, and an error-free check is done.
  Check((result.errors == 0) == (result.code == metcore::ExitCode::kDone), "exit code against the errors");
  Check(result.code != metcore::ExitCode::kRunTime, "a check in memory reads every file");
  const std::size_t card_lines = CountLines(cards);
  const std::size_t mixing_lines = CountLines(mixing);
  for (const metcore::Message& message : result.diagnostics.messages()) {
    Check(!message.text.empty(), "a message says something");
    if (message.where.file == "cards") Check(message.where.line <= card_lines, "card line out of the file");
    if (message.where.file == "mixing") Check(message.where.line <= mixing_lines + 1, "mixing line out of the file");
    if (message.severity == metcore::Severity::kError) Check(message.code != metcore::ExitCode::kDone, "error code");
  }
  if (!result.complete) Check(result.code != metcore::ExitCode::kDone, "an incomplete year is not done");

  std::ostringstream ledger;
  check::WriteLedger(result, ledger);
  Check(CountLines(ledger.str()) == result.lines_needed + 1, "ledger rows");
  std::ostringstream json;
  check::WriteJson(result, json);
  Check(!json.str().empty() && json.str().back() == '\n', "json written");
  return 0;
}
