// SHA-256 of a file or of bytes: the batch summary's checksums and --resume, the
// report's provenance.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace metcore {

// The lower-case hex digest of the file's bytes; nothing when it cannot be read.
std::optional<std::string> FileSha256(const std::string& path);

// The lower-case hex digest of bytes in memory.
std::string Sha256(std::string_view bytes);

// The same with the plain code where the processor has SHA instructions
// (kept for the tests, which check both).
std::string Sha256WithPlainCode(std::string_view bytes);

}  // namespace metcore
