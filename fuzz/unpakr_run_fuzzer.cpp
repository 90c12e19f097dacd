// Fuzz target: a whole unpakr run in-process. The input's first line is what
// is typed at the option prompt; the rest is the compressed surface file.
// Every run ends normally or by a single run-time error report, and the
// surface observation file it leaves holds whole card images only, one for
// each compressed line when the run ended normally.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/runtime.h"
#include "fuzz/fuzz_support.h"
#include "unpakr/unpakr.h"

namespace {

using fuzz_support::Check;

std::size_t Lines(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += c == '\n';
  return count + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t end = input.find('\n');
  if (end == std::string_view::npos) return 0;
  std::string keyboard(input.substr(0, end + 1));
  std::string_view compressed = input.substr(end + 1);

  fuzz_support::ScratchDir& scratch = fuzz_support::ScratchDir::Get();
  std::string compressed_path = scratch.Write("surface.cmp", compressed);
  std::string card_path = scratch.File("surface.cd144");
  scratch.Remove("surface.cd144");

  auto run = fuzz_support::RunInProcess({compressed_path, card_path}, keyboard, unpakr::RunUnpakr,
                                        common::DeviceSet::kWithExtraPrinters);
  if (run.exit_code == 0) {
    Check(run.err.empty(), "a normal end with an error report");
  } else {
    Check(run.exit_code == 1, "unexpected exit code");
    // 6407 and 6501: the typed answer is too long, or there is none.
    fuzz_support::CheckSingleReport(run.err, {6100, 6101, 6407, 6501});
  }

  auto cards = fuzz_support::ReadWhole(card_path);
  if (!cards) return 0;
  Check(cards->size() % 81 == 0, "surface observation file holds a cut card image");
  for (std::size_t at = 0; at < cards->size(); at += 81)
    Check(cards->compare(at + 79, 2, "\r\n") == 0 && cards->find_first_of("\r\n", at) == at + 79,
          "card image not 79 columns and CR LF");
  if (run.exit_code == 0) Check(cards->size() / 81 == Lines(compressed), "not one card image for each line");
  return 0;
}
