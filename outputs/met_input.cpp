// Loading the met file for the outputs, the derived quantities of an hour,
// and output files written whole.
#include "outputs/met_input.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>

#include "metcore/output_file.h"

namespace outputs {

// The outcome is either a whole file or a message in `diagnostics` with an empty optional, so a
// caller that gets nothing has no need to report it again.
std::optional<metfile::MetFile> LoadMetFile(const std::string& path, std::istream& in,
                                            metcore::Diagnostics& diagnostics) {
  const bool from_stdin = path == "-";
  struct stat info {};
  // When stat fails, as for a missing path, the test is false and the reader below is left to give
  // the fault.
  if (!from_stdin && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    diagnostics.Error({path, 0, 0}, "is a folder, not a file; give the met file", metcore::ExitCode::kRunTime);
    return std::nullopt;
  }
  metfile::ReadResult result = from_stdin ? metfile::ReadMetFile(in) : metfile::ReadMetFileAt(path);
  const std::string name = from_stdin ? "<stdin>" : path;
  if (result.fault) {
    // The reader's wording decides the case: a fault text beginning with "cannot" gives kRunTime
    // and no offset. Any other text is damage in the data, printed as "byte 120: ..." for an
    // offset of 120.
    const bool unreadable = result.fault->what.rfind("cannot", 0) == 0;
    diagnostics.Error(
        {name, 0, 0},
        unreadable ? result.fault->what : "byte " + std::to_string(result.fault->offset) + ": " + result.fault->what,
        unreadable ? metcore::ExitCode::kRunTime : metcore::ExitCode::kDataError);
    return std::nullopt;
  }
  if (result.trailing_bytes > 0) {
    diagnostics.Warning({name, 0, 0}, std::to_string(result.trailing_bytes) +
                                          " bytes after the end mark are ignored; hourprep writes none");
  }
  return std::move(result.file);
}

bool WriteOutput(const std::string& path, std::string_view text, std::ostream& out, metcore::Diagnostics& diagnostics,
                 std::string_view what, bool durable) {
  if (path.empty() || path == "-") {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushing before the test brings out a failure that would otherwise still sit in the stream's
    // buffer.
    out.flush();
    if (!out) {
      diagnostics.Error({}, "cannot write the standard output", metcore::ExitCode::kRunTime);
      return false;
    }
    return true;
  }
  if (const std::string error = metcore::WriteFileWhole(path, text, durable); !error.empty()) {
    diagnostics.Error({path, 0, 0}, metcore::CannotWrite(what, error), metcore::ExitCode::kRunTime);
    return false;
  }
  return true;
}

int FullYear(int jyr, std::optional<int> century) {
  // The header's year is read from the file as it stands: only its last two
  // digits are a year.
  const int two_digits = ((jyr % 100) + 100) % 100;
  // A century of 18 with 89 gives 1889; without one, 89 gives 1989 and 49 gives 2049.
  if (century) return *century * 100 + two_digits;
  return two_digits < 50 ? 2000 + two_digits : 1900 + two_digits;
}

std::string StationYear(const metfile::MetFile& met) {
  const int jyr = met.days.empty() ? met.header.surface_year : met.days.front().JYR;
  return "station " + std::to_string(met.header.surface_station) + ", " + std::to_string(FullYear(jyr, std::nullopt));
}

float WindFromDirection(float flow_vector) {
  // fmod keeps the sign of its first argument, so the next line lifts a negative result: -200
  // gives -20, then 340. A flow vector of 350 gives 530, then 170.
  double direction = std::fmod(static_cast<double>(flow_vector) + 180.0, 360.0);
  if (direction < 0.0) direction += 360.0;
  return static_cast<float>(direction);
}

int Sector(float direction) {
  double d = std::fmod(static_cast<double>(direction), 360.0);
  if (d < 0.0) d += 360.0;
  // Adding half a sector centres sector 0 on north, and the modulo folds the last half back: 350
  // gives 361.25 / 22.5, floored to 16, then 0.
  return static_cast<int>(std::floor((d + 11.25) / 22.5)) % kSectors;
}

double ClassUpperMetresPerSecond(int c) {
  return kClassUpperKnots[static_cast<std::size_t>(c)] * kMetresPerSecondPerKnot;
}

int SpeedClass(float speed) {
  const double knots = static_cast<double>(speed) / kMetresPerSecondPerKnot;
  // A speed on a boundary goes to the class above: 3.5 knots is class 1. The loop stops at class
  // 5, which has no upper boundary.
  int c = 0;
  while (c < kSpeedClasses - 1 && knots >= kClassUpperKnots[static_cast<std::size_t>(c)]) ++c;
  return c;
}

std::string ShortestFloat(float value) {
  char text[32];
  // to_chars writes no terminating null, so the string is built up to the returned end pointer.
  std::string shortest(text, std::to_chars(text, text + sizeof text, value).ptr);
  // A whole number keeps a decimal point, so that a column reads as reals
  // whatever its values ("110.0", not "110").
  if (shortest.find_first_not_of("-0123456789") == std::string::npos) shortest += ".0";
  return shortest;
}

// Unlike ShortestFloat this adds no ".0": 110 stays "110".
std::string ShortestDouble(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace outputs
