// What every reader does with the lines of its file: a data line read into
// an observation is kept with the file and line it came from, one that
// cannot be read is counted and reported, and a file that cannot be read at
// all is said so once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "metcore/diagnostics.h"
#include "sources/observation.h"
#include "sources/source_reader.h"

namespace sources {

// The file cannot be read: `error` in read.error, and in the diagnostics
// with `advice` after it ("; check the file, or its --format").
void FailRead(std::string error, std::string_view advice, metcore::Location where, metcore::Diagnostics& diagnostics,
              SourceRead& read);

// A data line that cannot be read: counted malformed and reported as
// "malformed <what>: <why>; the line is skipped".
void SkipMalformed(std::string_view what, std::string_view why, const std::string& name, std::size_t number,
                   metcore::Diagnostics& diagnostics, SourceRead& read);

// A data line read into `o`, its `rejected` values counted, kept with the
// file and line it came from.
const Observation& KeepObservation(Observation&& o, std::size_t rejected, const std::string& name,
                                   std::size_t number, SourceRead& read);

// False, with `why`, when a row has not as many fields as the header names.
bool FieldCountMatches(std::size_t fields, std::size_t named, std::string& why);

// One data line, counted, read by `read_line(o, rejected, why)` into a new
// observation: kept (the kept one returned), or, when it returns false,
// reported malformed as a `what` with its `why` (nothing returned).
template <class ReadLine>
const Observation* ReadDataLine(std::string_view what, const std::string& name, std::size_t number,
                                metcore::Diagnostics& diagnostics, SourceRead& read, std::string& why,
                                ReadLine&& read_line) {
  ++read.lines;
  Observation o;
  std::size_t rejected = 0;
  if (!std::forward<ReadLine>(read_line)(o, rejected, why)) {
    SkipMalformed(what, why, name, number, diagnostics, read);
    return nullptr;
  }
  return &KeepObservation(std::move(o), rejected, name, number, read);
}

}  // namespace sources
