// Readers of sounding files: IGRA2 station files (the "-data.txt" format)
// and the University of Wyoming's TEXT:LIST page, each plain, gzip or zip.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "metcore/diagnostics.h"
#include "metcore/input_file.h"
#include "mixing/sounding.h"

namespace mixing {

// Whether to keep a sounding of this nominal date; an empty filter keeps
// every one. Station files hold decades: the filter keeps memory to the
// days a year needs.
using KeepDate = std::function<bool(std::chrono::sys_days)>;

// IGRA2 "-data.txt" text. A header or level line that cannot be read is a
// warning naming its line; its sounding is left out (a bad level alone is
// skipped). A text without any sounding header is an error. (Files are read
// as a stream by ReadSoundingFile; this whole-text form is kept for the
// tests and the fuzz target.)
std::vector<Sounding> ParseIgra2(std::string_view text, const std::string& file, metcore::Diagnostics& diagnostics,
                                 const KeepDate& keep = {});

// The Wyoming TEXT:LIST page: one or more "<H2>... Observations at HHZ DD
// Mon YYYY</H2>" headings, each followed by its <PRE> table of PRES, HGHT,
// TEMP, ... in columns of seven characters. The nominal hour is the launch.
std::vector<Sounding> ParseWyomingTextList(std::string_view text, const std::string& file,
                                           metcore::Diagnostics& diagnostics, const KeepDate& keep = {});

// Reads a sounding file of either kind: a zip archive (every member is
// read), gzip or plain text, recognised by content, as a stream: memory
// holds the soundings kept, not the file. A file that cannot be read is a
// run-time error; text that is neither kind, or an input that unpacks to
// more than `max_bytes`, a data error. Members of an archive without any
// sounding are counted in one message.
std::vector<Sounding> ReadSoundingFile(const std::string& path, metcore::Diagnostics& diagnostics,
                                       const KeepDate& keep = {},
                                       std::uint64_t max_bytes = metcore::kDefaultMaxInputBytes);

// The same reading of bytes in memory (a zip archive or text), named `name`.
std::vector<Sounding> ReadSoundingBytes(std::string_view bytes, const std::string& name,
                                        metcore::Diagnostics& diagnostics, const KeepDate& keep = {},
                                        std::uint64_t max_bytes = metcore::kDefaultMaxInputBytes);

}  // namespace mixing
