// Names of the origins of a value, and CSV quoting.
#include "metcore/ledger.h"

#include <array>
#include <charconv>
#include <utility>

namespace metcore {

namespace {

// Turns the origin of a value into its written name and back, and appends the pieces of a CSV row:
// column names, quoted fields, padded numbers, dates, times and fixed-point values. One table
// serves both directions, so each name in it reads back as the origin it was written for. The
// append functions add to the end of the caller's string and leave what it already holds; dates
// and times are built from AppendNumber.
constexpr std::array<std::pair<Origin, std::string_view>, 11> kOriginNames{{
    {Origin::kObserved, "observed"},
    {Origin::kInterpolated, "interpolated"},
    {Origin::kSubstituted, "substituted"},
    {Origin::kCarried, "carried"},
    {Origin::kRejectedQc, "rejected-qc"},
    {Origin::kBlank, "blank"},
    {Origin::kRange, "range"},
    {Origin::kAbsent, "absent"},
    {Origin::kComputed, "computed"},
    {Origin::kNoCrossing, "no-crossing"},
    {Origin::kNoSounding, "no-sounding"},
}};

}  // namespace

// Each name brings its comma in front, so these columns follow others already in the header.
void AppendHourFieldColumns(std::string& out) {
  for (std::string_view field : kHourFields) {
    out += ',';
    out += field;
    out += ',';
    out += field;
    out += "_origin";
  }
}

std::string_view OriginName(Origin origin) {
  for (const auto& [value, name] : kOriginNames) {
    if (value == origin) return name;
  }
  // An origin outside the table reads as absent, which does not count towards completeness;
  // OriginFromName instead returns nothing for an unknown name.
  return "absent";
}

std::optional<Origin> OriginFromName(std::string_view name) {
  for (const auto& [value, origin_name] : kOriginNames) {
    if (origin_name == name) return value;
  }
  return std::nullopt;
}

bool CountsTowardsCompleteness(Origin origin) {
  return origin == Origin::kObserved || origin == Origin::kInterpolated ||
         origin == Origin::kSubstituted || origin == Origin::kComputed;
}

std::string CsvField(std::string_view text) {
  std::string field;
  AppendCsvField(field, text);
  return field;
}

void AppendCsvField(std::string& out, std::string_view text) {
  bool plain = true;
  // Only these four characters force quotes; 5" pipe then becomes "5"" pipe".
  for (char c : text) plain = plain && c != ',' && c != '"' && c != '\r' && c != '\n';
  if (plain) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendNumber(std::string& out, long long value, int width) {
  // The hours, months, days and years of every row, in one step.
  if (width == 2 && value >= 0 && value < 100) {
    const char two[2] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
    out.append(two, 2);
    return;
  }
  if (width == 4 && value >= 0 && value < 10000) {
    const char four[4] = {static_cast<char>('0' + value / 1000), static_cast<char>('0' + value / 100 % 10),
                          static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
    out.append(four, 4);
    return;
  }
  // Room for the longest 64-bit value, 19 digits and a sign.
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  const auto length = static_cast<int>(end - digits);
  const bool negative = value < 0;
  if (negative) out += '-';
  // The sign is not part of the width: -7 at width 3 has one digit, gets two zeros and reads -007.
  // A number longer than the width is written whole.
  for (int pad = length - (negative ? 1 : 0); pad < width; ++pad) out += '0';
  out.append(digits + (negative ? 1 : 0), end);
}

void AppendDate(std::string& out, const std::chrono::year_month_day& date) {
  AppendNumber(out, static_cast<int>(date.year()), 4);
  out += '-';
  AppendNumber(out, static_cast<unsigned>(date.month()), 2);
  out += '-';
  AppendNumber(out, static_cast<unsigned>(date.day()), 2);
}

void AppendUtcMinute(std::string& out, std::chrono::sys_time<std::chrono::minutes> time, DayText* cache) {
  // Rounding down, not towards zero, keeps the minutes within 0 to 1439 for times before 1970 too.
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const auto minutes = (time - day).count();
  if (!cache) {
    AppendDate(out, std::chrono::year_month_day(day));
  } else {
    // Empty text marks a cache not yet filled, whatever its day holds. Later times on the same day
    // reuse the text.
    if (cache->text.empty() || cache->day != day) {
      cache->day = day;
      cache->text.clear();
      AppendDate(cache->text, std::chrono::year_month_day(day));
    }
    out += cache->text;
  }
  out += 'T';
  AppendNumber(out, minutes / 60, 2);
  out += ':';
  AppendNumber(out, minutes % 60, 2);
  out += 'Z';
}

void AppendFixed(std::string& out, double value, int decimals) {
  // The largest doubles take 309 digits before the point; with sign and point that leaves 41
  // places for decimals.
  char digits[352];  // the longest double in fixed notation
  // to_chars ignores the locale, so the decimal mark is a point and cannot be mistaken for a CSV
  // comma.
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
  out.append(digits, end);
}

}  // namespace metcore
