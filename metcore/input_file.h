// Reading a whole input file for metprep's readers: plain or gzip-compressed
// (recognised by its content, not its name), or standard input for "-",
// never more of it than a cap (so that a small gzip of zeros, /dev/zero or a
// pipe that never ends is refused instead of filling memory).
#pragma once

#include <cstdint>
#include <string>

#include "metcore/diagnostics.h"

namespace metcore {

// The most one input may hold, unpacked, unless --max-input-bytes says
// otherwise: 1 GiB, a thousand times a station-year of ISD.
inline constexpr std::uint64_t kDefaultMaxInputBytes = std::uint64_t{1} << 30;

struct InputText {
  std::string text;   // the bytes, decompressed
  // Empty on success, else why the file was not read: "No such file or
  // directory" and the like (code kRunTime), or, for an input past the cap,
  // a whole "what; what to do" message (code kDataError).
  std::string error;
  ExitCode code = ExitCode::kDone;
  bool compressed = false;  // the file was gzip-compressed
};

// Reads `path` whole. A gzip file is decompressed; a file that is neither is
// taken as it is. "-" reads standard input. Reading stops, with nothing
// kept, once more than `max_bytes` have come out of the file.
InputText ReadInputFile(const std::string& path, std::uint64_t max_bytes = kDefaultMaxInputBytes);

// The message of an input past the cap: `compressed` says it unpacks to
// more, `regular` whether it is a file at all (a device or a pipe read on).
// Readers that unpack by themselves (zip members) say it with this text.
std::string InputTooLarge(std::uint64_t max_bytes, bool compressed, bool regular);

// The message of an input that was not read, as the subcommands print it:
// "cannot read <what>: why; check its name and permissions", or the cap's
// message as it is. Its code is input.code.
std::string InputErrorText(const InputText& input, const std::string& what);

}  // namespace metcore
