// Dates as ledgers, traces and messages write them.
#pragma once

#include <chrono>
#include <string>

namespace metcore {

// "YYYY-MM-DD".
std::string DateText(const std::chrono::year_month_day& date);

// The date of a day of the year (1 is 1 January), "YYYY-MM-DD".
std::string DateOfDay(int year, int day_of_year);

}  // namespace metcore
