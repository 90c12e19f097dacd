// The met file's hours as CSV rows.
#include "outputs/csv.h"

#include <chrono>
#include <ostream>

#include "outputs/met_input.h"

namespace outputs {

namespace {

// "1989-01-31" for day 31 of 1989; nothing when the year has no such day.
std::optional<std::string> IsoDate(int year, int day_of_year) {
  using namespace std::chrono;
  const year_month_day first{std::chrono::year{year}, January, std::chrono::day{1}};
  const int days_in_year = first.year().is_leap() ? 366 : 365;
  // Checked before the date arithmetic, which would otherwise carry day 366 of 1989 over into 1
  // January 1990.
  if (day_of_year < 1 || day_of_year > days_in_year) return std::nullopt;
  // Day 1 is 1 January itself, hence the minus one: day 32 adds 31 days and gives 1 February.
  const year_month_day date{sys_days{first} + days{day_of_year - 1}};
  char text[16];
  const int y = static_cast<int>(date.year());
  const unsigned m = static_cast<unsigned>(date.month());
  const unsigned d = static_cast<unsigned>(date.day());
  // Each digit is picked by division and remainder: for 1989, 1989 / 100 is 19 and 19 % 10 is 9.
  text[0] = static_cast<char>('0' + y / 1000 % 10);
  text[1] = static_cast<char>('0' + y / 100 % 10);
  text[2] = static_cast<char>('0' + y / 10 % 10);
  text[3] = static_cast<char>('0' + y % 10);
  text[4] = '-';
  text[5] = static_cast<char>('0' + m / 10);
  text[6] = static_cast<char>('0' + m % 10);
  text[7] = '-';
  text[8] = static_cast<char>('0' + d / 10);
  text[9] = static_cast<char>('0' + d % 10);
  // The length is given because the buffer holds no terminating zero.
  return std::string(text, 10);
}

}  // namespace

// Builds the whole table in memory and returns nothing at the first day without a valid date, so
// the caller never gets half a table.
std::optional<std::string> MetFileCsv(const metfile::MetFile& met, std::optional<int> century, const std::string& name,
                                      metcore::Diagnostics& diagnostics) {
  std::string text =
      "station,date,hour,stability,speed_m_s,temperature_k,flow_vector_deg,randomised_flow_vector_deg,"
      "wind_direction_deg,mixing_height_1_m,mixing_height_2_m\n";
  // 80 characters a row is only an estimate that spares reallocations; longer rows still fit, as
  // the string grows.
  text.reserve(text.size() + met.days.size() * metfile::kHoursPerDay * 80);
  const std::string station = std::to_string(met.header.surface_station);
  for (std::size_t d = 0; d < met.days.size(); ++d) {
    const metfile::DailyRecord& day = met.days[d];
    const int year = FullYear(day.JYR, century);
    const std::optional<std::string> date = IsoDate(year, static_cast<int>(day.JDAY));
    // The record number in the message counts from 1, while d counts from 0.
    if (!date) {
      diagnostics.Error({name, 0, 0}, "daily record " + std::to_string(d + 1) + ": day " +
                                          std::to_string(static_cast<int>(day.JDAY)) + " is not a day of " +
                                          std::to_string(year) + "; check --century");
      return std::nullopt;
    }
    for (std::size_t h = 0; h < metfile::kHoursPerDay; ++h) {
      text += station;
      text += ',';
      text += *date;
      text += ',';
      text += std::to_string(h + 1);
      text += ',';
      // The comma before and after is written either way, so a skipped hour keeps its eleven
      // columns.
      if (day.KST[h] != 0) text += std::to_string(day.KST[h]);
      // The order must match the header row above. The wind direction is not a field of the record
      // but is worked out from AFV.
      for (float value : {day.SPEED[h], day.TEMP[h], day.AFV[h], day.FVR[h], WindFromDirection(day.AFV[h]), day.HLH1[h],
                          day.HLH2[h]}) {
        text += ',';
        text += ShortestFloat(value);
      }
      text += '\n';
    }
  }
  return text;
}

// Output is written only when both loading and conversion succeed. The diagnostics are printed
// last so that messages from WriteOutput are among them, and the exit code is taken from the same
// collection.
metcore::ExitCode RunCsv(const CsvOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  metcore::Diagnostics diagnostics;
  if (std::optional<metfile::MetFile> met = LoadMetFile(options.met, in, diagnostics)) {
    if (std::optional<std::string> text = MetFileCsv(*met, options.century, options.met, diagnostics)) {
      WriteOutput(options.output, *text, out, diagnostics, "table", options.durable);
    }
  }
  diagnostics.Print(err);
  return diagnostics.code();
}

}  // namespace outputs
