// SHA-256 of a file, for the summary's checksums and --resume.
#pragma once

#include <optional>
#include <string>

namespace batch {

// The lower-case hex digest of the file's bytes; nothing when it cannot be read.
std::optional<std::string> FileSha256(const std::string& path);

}  // namespace batch
