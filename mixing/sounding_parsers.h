// The sounding parsers fed one line at a time, so that a file of decades is
// read as a stream: the lines of a sounding that is not kept are passed
// over by the level count of its header, their fields never read.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "metcore/diagnostics.h"
#include "mixing/sounding.h"
#include "mixing/sounding_readers.h"

namespace mixing {

class LineParser {
 public:
  virtual ~LineParser() = default;
  // One line, without its line end, numbered from 1 in its file.
  virtual void Line(std::string_view line, std::size_t number) = 0;
  // The soundings read, after the last line. `report_empty`: whether a text
  // without any sounding is an error here (a zip member's emptiness is
  // counted by its archive instead).
  virtual std::vector<Sounding> Finish(bool report_empty = true) = 0;
  // Whether the lines up to the next one that starts with '#' are of a
  // sounding left out, unread: the reader may pass over them unseen.
  virtual bool PassingOver() const { return false; }
  // Whether a sounding header (or heading) was seen.
  virtual bool AnySounding() const = 0;
};

std::unique_ptr<LineParser> MakeIgra2Parser(const std::string& file, metcore::Diagnostics& diagnostics,
                                            const KeepDate& keep);
std::unique_ptr<LineParser> MakeWyomingParser(const std::string& file, metcore::Diagnostics& diagnostics,
                                              const KeepDate& keep);

// Every line of a text in memory through `parser`, and what it read.
std::vector<Sounding> ParseWhole(LineParser& parser, std::string_view text);

// Whether the first bytes of a text are a Wyoming page rather than IGRA2.
bool LooksLikeWyoming(std::string_view head);

}  // namespace mixing
