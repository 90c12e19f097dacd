// The daylist program body: reads the hourly met file on unit 7 and lists its header and every day on the screen.
#pragma once

#include "common/runtime.h"

namespace daylist {

inline constexpr int kMetFileUnit = 7;
inline constexpr int kScreenUnit = 6;

// Reads the header record (end of file here is a run-time error), writes the
// header line, then one day block per daily record until the end-of-file
// mark, and ends with the stop message. A daily record longer than 684 bytes
// is listed from its first 684; a shorter one is a run-time error.
[[noreturn]] void ListMetFile(common::Runtime& runtime);

}  // namespace daylist
