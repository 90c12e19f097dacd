// Reading a whole met file for metprep's tables and figures: the segmented
// record framing read by common's segment reader, from bytes in memory or
// from a stream, every record checked against the layout of met_record.h.
//
// Bounded for any input: a reader holds one record at a time and at most
// kMaxDays daily records (a year has 366 at most), and stops at the first
// fault, so time is linear in the bytes read and memory is fixed. A damaged
// file is reported with the byte offset where the damage was found.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "metfile/met_record.h"

namespace metfile {

inline constexpr std::size_t kMaxDays = 366;

struct MetFile {
  HeaderRecord header;
  std::vector<DailyRecord> days;  // in file order
};

// What is wrong with a met file, and where.
struct ReadFault {
  std::size_t offset = 0;  // byte offset in the file
  std::string what;        // "what is wrong; what to do"
};

struct ReadResult {
  MetFile file;                    // what was read before a fault
  std::optional<ReadFault> fault;  // empty for a sound file
  std::size_t trailing_bytes = 0;  // bytes after the end mark (ignored)
};

// Reads a met file held in memory.
ReadResult ReadMetFile(std::span<const std::byte> bytes);
// Reads a met file from a stream opened in binary mode (a file or standard
// input); a read error of the stream is a fault at the offset reached.
ReadResult ReadMetFile(std::istream& in);
// Opens and reads `path`; a file that cannot be opened is a fault at 0.
ReadResult ReadMetFileAt(const std::string& path);

// The checks of one daily record's values against the layout: JYR 0-99,
// IMO 1-12, JDAY a whole number 1-366, KST 0-7 and every real finite.
// Empty when the record is sound.
std::optional<std::string> CheckDailyRecord(const DailyRecord& day);

}  // namespace metfile
