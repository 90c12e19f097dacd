// Local standard time of the lines of one year.
#include "cards/local_time.h"

#include "metcore/dates.h"
#include "metcore/ledger.h"

namespace cards {

std::string HourText(const LocalHour& hour) {
  std::string text = metcore::DateText(hour.date);
  text += ' ';
  metcore::AppendNumber(text, hour.hour, 2);
  return text;
}

using namespace std::chrono;

LocalYear::LocalYear(int year, int zone_hours)
    : year_(year),
      zone_(zone_hours),
      days_(std::chrono::year{year}.is_leap() ? 366 : 365),
      first_(sys_days(std::chrono::year{year} / January / 1)) {}

LocalHour LocalYear::Hour(std::ptrdiff_t line) const {
  // LST as a time without zone: the first hour of the year plus `line` hours.
  const auto local = sys_time<hours>(first_) + hours(line);
  const auto day = floor<std::chrono::days>(local);
  return {year_month_day(day), static_cast<int>((local - day).count())};
}

Minutes LocalYear::Utc(std::ptrdiff_t line) const {
  // LST = UTC - zone, so UTC = LST + zone.
  return time_point_cast<minutes>(sys_time<hours>(first_) + hours(line) + hours(zone_));
}

int LocalYear::DayOf(std::size_t line) const {
  if (line == 0) return 0;
  return static_cast<int>((line - 1) / 24);
}

int LocalYear::QuarterOf(std::size_t line) const {
  const unsigned month = static_cast<unsigned>(DateOfDay(DayOf(line)).month());
  return static_cast<int>((month - 1) / 3);
}

year_month_day LocalYear::DateOfDay(int day) const { return year_month_day(first_ + std::chrono::days(day)); }

}  // namespace cards
