// SHA-256 of a file, for the summary's checksums and --resume.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace batch {

// The lower-case hex digest of the file's bytes; nothing when it cannot be read.
std::optional<std::string> FileSha256(const std::string& path);

// The lower-case hex digest of bytes in memory; empty if it cannot be made.
std::string Sha256(std::string_view bytes);

}  // namespace batch
