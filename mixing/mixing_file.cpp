// Fixed columns of the mixing-height file.
#include "mixing/mixing_file.h"

#include <fmt/format.h>

namespace mixing {

// Builds the mixing-height file as one string and tests whether a header fits it; format widths
// are minimums, so an oversized value shifts later columns instead of being cut.
bool FitsHeader(const MixingFileHeader& header) {
  // Measured as formatted, since rounding can add a digit: 99999999.96 becomes 100000000.0, 11
  // characters.
  return header.station >= 0 && header.station <= 99999 && header.zone >= -9 && header.zone <= 99 &&
         fmt::format("{:.1f}", header.latitude).size() <= 10 && fmt::format("{:.1f}", header.longitude).size() <= 10;
}

std::string FormatMixingFile(const MixingFileHeader& header, const std::vector<MixingFileDay>& days) {
  std::string text = fmt::format("{:05d}{:02d} {:>10.1f}{:>10.1f}{:>2d}\r\n", header.station, header.year % 100,
                                 header.latitude, header.longitude, header.zone);
  for (const MixingFileDay& day : days) {
    std::chrono::year_month_day date{day.date};
    // The year is the day's own, so a 2015 file's first row says 14. The empty string pads columns
    // 18-30 with blanks.
    fmt::format_to(std::back_inserter(text), "{:05d}{:02d}{:02d}{:02d} {:>5d}{:13s}{:>5d}\r\n", header.station,
                   static_cast<int>(date.year()) % 100, static_cast<unsigned>(date.month()),
                   static_cast<unsigned>(date.day()), day.morning, "", day.afternoon);
  }
  return text;
}

}  // namespace mixing
