// What the outputs share: the met file loaded with its faults turned into
// messages, the hour-by-hour quantities derived from its records, and the
// writing of an output file.
#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "metcore/diagnostics.h"
#include "metfile/met_reader.h"

namespace outputs {

// Reads the met file `path` ("-" is `in`). A damaged file is an error
// message naming the file and the byte offset (kDataError; kRunTime when it
// cannot be opened); bytes after the end mark are a warning.
std::optional<metfile::MetFile> LoadMetFile(const std::string& path, std::istream& in,
                                            metcore::Diagnostics& diagnostics);

// Writes `text` to `path` whole ("-" or empty: to `out`); a file that cannot
// be written is an error (kRunTime) naming it as `what`, and is left as it
// was. `durable`: flushed to the disk before it replaces the old file.
bool WriteOutput(const std::string& path, std::string_view text, std::ostream& out, metcore::Diagnostics& diagnostics,
                 std::string_view what, bool durable);

// The four-digit year of a two-digit JYR: 00-49 is 20YY, 50-99 19YY; a
// century given (19 for 19YY) overrides. Of a larger number (a header's
// year), its last two digits.
int FullYear(int jyr, std::optional<int> century);

// "station 14735, 1989": the header's surface station and the year of the
// first day (of the header when there is no day).
std::string StationYear(const metfile::MetFile& met);

// Where the wind blows from, degrees: the flow vector + 180, modulo 360.
float WindFromDirection(float flow_vector);

inline constexpr int kSectors = 16;
inline constexpr std::array<std::string_view, kSectors> kSectorNames{"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                                                     "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
// The sector of a direction, 0 for N (348.75 to 11.25 degrees), clockwise.
int Sector(float direction);

// The speed classes of the joint frequency, by whole knots: 0-3, 4-6, 7-10,
// 11-16, 17-21, above 21; a speed goes to the class of its nearest whole
// knot, so the boundaries are at 3.5, 6.5, 10.5, 16.5 and 21.5 knots.
inline constexpr int kSpeedClasses = 6;
inline constexpr double kMetresPerSecondPerKnot = 0.514444;
inline constexpr std::array<double, kSpeedClasses - 1> kClassUpperKnots{3.5, 6.5, 10.5, 16.5, 21.5};
inline constexpr std::array<std::string_view, kSpeedClasses> kClassKnots{"0-3 kt",   "4-6 kt",   "7-10 kt",
                                                                         "11-16 kt", "17-21 kt", ">21 kt"};
// Upper boundary of class `c` (0-4) in m/s.
double ClassUpperMetresPerSecond(int c);
int SpeedClass(float speed);
// A calm: the floor of exactly 1.0 m/s that hourprep gives calm and
// near-calm hours.
inline bool IsCalm(float speed) { return speed == 1.0F; }

// Stability categories as climatological models take them: 1 to 6, 7
// counted with 6; 0 (a skipped hour) is not counted.
inline constexpr int kCategories = 6;
inline constexpr std::array<std::string_view, 7> kCategoryLetters{"A", "B", "C", "D", "E", "F", "G"};
inline int StarCategory(int kst) { return kst >= 7 ? 6 : kst; }

// "1.8" for 1.8F: the shortest text that reads back to the same float, with
// ".0" after a whole number ("110.0").
std::string ShortestFloat(float value);
std::string ShortestDouble(double value);

}  // namespace outputs
