// Fuzz target: the METAR line reader over arbitrary bytes, also with the
// format left to the content. The first byte picks whether the year and
// month of undated lines are given; see source_reader_fuzz.h for the checks.
#include "fuzz/source_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sources::ReadOptions options;
  if (size > 0 && (data[0] & 1)) {
    options.year = 2024;
    options.month = 1 + data[0] % 12;
  }
  return source_fuzz::Run(data, size, sources::Format::kMetar, options);
}
