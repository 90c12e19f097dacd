// SHA-256 of a file, for the summary's checksums and --resume.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace batch {

// The lower-case hex digest of the file's bytes; nothing when it cannot be read.
std::optional<std::string> FileSha256(const std::string& path);

// The lower-case hex digest of bytes in memory.
std::string Sha256(std::string_view bytes);

// The same with the plain code where the processor has SHA instructions
// (kept for the tests, which check both).
std::string Sha256WithPlainCode(std::string_view bytes);

}  // namespace batch
