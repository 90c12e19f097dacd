// The calendar of the card and mixing-height files: years of two digits, a
// leap year every fourth, and the days of each month. hourprep's day count,
// the solar day of the year and every check of a date take it from here.
#pragma once

#include <array>
#include <cstddef>

namespace common {

// A leap year: one whose number (two digits or four) is a multiple of 4.
// Right for every year from 1901 to 2099, the years the files can hold.
constexpr bool IsLeapYear(int year) { return year % 4 == 0; }

constexpr int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }

// Days of the year before the first of each month: [0] a year of 365 days,
// [1] a leap year.
inline constexpr std::array<std::array<int, 12>, 2> kDaysBeforeMonth = {{
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
}};

// Days of `month` (1 to 12); 0 for any other month.
constexpr int DaysInMonth(int month, bool leap) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Whether `day` is a day of `month`.
constexpr bool IsDayOfMonth(int month, int day, bool leap) { return day >= 1 && day <= DaysInMonth(month, leap); }

// Day of the year (1-based) of a date of the calendar; 0 for any other.
constexpr int DayOfYear(int month, int day, bool leap) {
  if (!IsDayOfMonth(month, day, leap)) return 0;
  return kDaysBeforeMonth[leap ? 1 : 0][static_cast<std::size_t>(month - 1)] + day;
}

}  // namespace common
