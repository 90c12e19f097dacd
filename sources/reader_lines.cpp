// The readers' handling of data lines kept, lines skipped and files refused.
#include "sources/reader_lines.h"

namespace sources {

// Every outcome of reading is recorded in the caller's SourceRead, and the two failing ones also
// raise a diagnostic. ReadDataLine counts the line first, then ends in either SkipMalformed or
// KeepObservation, so malformed never exceeds lines on that path.
void FailRead(std::string error, std::string_view advice, metcore::Location where, metcore::Diagnostics& diagnostics,
              SourceRead& read) {
  read.error = std::move(error);
  // The advice goes only into the diagnostic; read.error keeps the bare message.
  diagnostics.Error(std::move(where), read.error + std::string(advice), metcore::ExitCode::kRunTime);
}

void SkipMalformed(std::string_view what, std::string_view why, const std::string& name, std::size_t number,
                   metcore::Diagnostics& diagnostics, SourceRead& read) {
  ++read.malformed;
  diagnostics.Warning("malformed lines", {name, number, 0},
                      "malformed " + std::string(what) + ": " + std::string(why) + "; the line is skipped");
}

const Observation& KeepObservation(Observation&& o, std::size_t rejected, const std::string& name,
                                   std::size_t number, SourceRead& read) {
  read.rejected_qc += rejected;
  o.file = name;
  o.line = number;
  read.observations.push_back(std::move(o));
  // The reference points into the vector, so a later push_back that has to reallocate leaves it
  // dangling.
  return read.observations.back();
}

bool FieldCountMatches(std::size_t fields, std::size_t named, std::string& why) {
  if (fields == named) return true;
  why = std::to_string(fields) + " fields where the header names " + std::to_string(named);
  return false;
}

}  // namespace sources
