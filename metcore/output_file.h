// Writing whole outputs for metprep's subcommands.
#pragma once

#include <string_view>

namespace metcore {

// Writes `bytes` whole to the descriptor `fd`, going on after interruptions
// and short writes; false on failure, with errno saying why (0 when the
// system wrote nothing and gave no reason).
bool WriteAll(int fd, std::string_view bytes);

}  // namespace metcore
