// The mixing-height file that hourprep reads: a header line with the
// station, year and position, then one line per day from the day before
// the year to the day after it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace mixing {

struct MixingFileHeader {
  int station = 0;     // columns 1-5
  int year = 0;        // four digits; columns 6-7 hold the last two
  double latitude = 0;   // 9-18, degrees north, one decimal
  double longitude = 0;  // 19-28, degrees west positive, one decimal
  int zone = 0;          // 29-30, hours behind universal time
};

struct MixingFileDay {
  std::chrono::sys_days date{};
  long morning = 0;    // columns 13-17, whole metres
  long afternoon = 0;  // 31-35
};

// The file's text, CR LF line ends as the bundled example has them:
//   "1103515      48.2     -16.4-1"
//   "11035141231   356               542"
// (station, two-digit year, month and day in columns 1-11). Values that do
// not fit their columns are the caller's to prevent (see FitsHeader).
std::string FormatMixingFile(const MixingFileHeader& header, const std::vector<MixingFileDay>& days);

// Whether the header's fields fit their columns: station 0-99999, latitude
// and longitude within 10 columns, zone an integer of two columns (-9 to 99).
bool FitsHeader(const MixingFileHeader& header);

}  // namespace mixing
