// Writing dates.
#include "metcore/dates.h"

#include <cstdio>

namespace metcore {

std::string DateText(const std::chrono::year_month_day& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

std::string DateOfDay(int year, int day_of_year) {
  namespace chrono = std::chrono;
  return DateText(chrono::year_month_day{chrono::sys_days{chrono::year{year} / chrono::January / 1} +
                                         chrono::days{day_of_year - 1}});
}

}  // namespace metcore
