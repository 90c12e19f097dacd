// Fuzz target: the GHCNh reader over arbitrary bytes, also with the
// format left to the content; see source_reader_fuzz.h for the checks.
#include "fuzz/source_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return source_fuzz::Run(data, size, sources::Format::kGhcnh);
}
