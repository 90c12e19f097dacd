// Writing dates.
#include "metcore/dates.h"

#include "metcore/ledger.h"

namespace metcore {

// Turns dates into text through AppendDate, a day of the year first becoming a calendar date.
std::string DateText(const std::chrono::year_month_day& date) {
  std::string text;
  AppendDate(text, date);
  return text;
}

std::string DateOfDay(int year, int day_of_year) {
  namespace chrono = std::chrono;
  // Day 60 gives 2023-03-01 but, in a leap year, 2024-02-29.
  return DateText(chrono::year_month_day{chrono::sys_days{chrono::year{year} / chrono::January / 1} +
                                         chrono::days{day_of_year - 1}});
}

}  // namespace metcore
