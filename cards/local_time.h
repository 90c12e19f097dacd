// The lines of one year in local standard time: a fixed offset from UTC
// (the zone, hours behind UT, west positive; never daylight saving). The
// year runs from hour 00 of 1 January, which opens it, to hour 00 of
// 1 January of the next year, which closes 31 December: 24 lines a day and
// one more, 8,761 or 8,785 lines.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace cards {

using Minutes = std::chrono::sys_time<std::chrono::minutes>;

struct LocalHour {
  std::chrono::year_month_day date;  // LST date written on the card line
  int hour = 0;                      // 00 to 23
};

// "1983-12-30 18", as ledgers and messages date a card line.
std::string HourText(const LocalHour& hour);

class LocalYear {
 public:
  LocalYear(int year, int zone_hours);

  int year() const { return year_; }
  int zone() const { return zone_; }
  int days() const { return days_; }
  std::size_t lines() const { return static_cast<std::size_t>(days_) * 24 + 1; }

  // Line i is the hour i after hour 00 of 1 January. Indices outside the
  // year (negative, or beyond the closing line) name the hours around it.
  LocalHour Hour(std::ptrdiff_t line) const;
  // The UTC time of the top of the line's hour.
  Minutes Utc(std::ptrdiff_t line) const;

  // The day of the year (0-based) whose record the line belongs to in
  // hourprep's loops: the opening line is day 0's, an hour 00 line closes
  // the day before it.
  int DayOf(std::size_t line) const;
  // The calendar quarter (0 to 3) of that day.
  int QuarterOf(std::size_t line) const;
  // The line of hour `hour` (1 to 23; 24 is the hour 00 line that closes
  // the day) of day `day` (0-based).
  static std::size_t LineOf(int day, int hour) { return static_cast<std::size_t>(day) * 24 + static_cast<std::size_t>(hour); }
  // Month (1 to 12) and day of month of day `day` (0-based).
  std::chrono::year_month_day DateOfDay(int day) const;

 private:
  int year_;
  int zone_;
  int days_;
  std::chrono::sys_days first_;
};

}  // namespace cards
