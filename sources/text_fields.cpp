// Lines, fields, numbers and calendar checks of the source readers.
#include "sources/text_fields.h"

#include <limits>

namespace sources {

// Turns slices of a source line into checked numbers and UTC times, answering bad input with
// nullopt or false. ParseSigned and ParseIsoTime take their digits through ParseDigits, and
// ParseIsoTime leaves ranges and the calendar to UtcTime. ParseDecimal keeps a number as an
// integer and a count of decimal places, which lets tenths() stay exact where value() goes through
// floating point.
bool IsBlank(std::string_view text) { return Trim(text).empty(); }

namespace {
// Only ASCII letters are folded, whatever the locale; other bytes compare as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool AllDigits(std::string_view text) {
  // Without this an empty field would pass, as the loop would find nothing wrong.
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

std::optional<std::int64_t> ParseDigits(std::string_view text) {
  // 18 digits always fit in 64 bits. One pass: each byte checked as it is
  // taken.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// One sign at most: in "+-5" the second sign reaches ParseDigits and fails there, as does the
// empty rest of a lone "-".
std::optional<std::int64_t> ParseSigned(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  auto value = ParseDigits(text);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

double Decimal::value() const {
  double value = static_cast<double>(digits);
  for (int i = 0; i < places; ++i) value /= 10.0;
  return value;
}

std::optional<std::int64_t> Decimal::tenths() const {
  if (places == 0) return digits * 10;
  if (places == 1) return digits;
  // More places: exact only when the extra ones are zeros ("50.00").
  std::int64_t scale = 1;
  // Starting at 1 leaves one decimal place in the result: digits 5000 with 2 places gives scale 10
  // and returns 500, while 5025 leaves a remainder of 5 and gives nothing.
  for (int i = 1; i < places; ++i) scale *= 10;
  if (digits % scale != 0) return std::nullopt;
  return digits / scale;
}

std::optional<Decimal> ParseDecimal(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  Decimal result;
  bool seen_digit = false, seen_point = false;
  int count = 0;
  for (char c : text) {
    if (c == '.') {
      if (seen_point) return std::nullopt;
      seen_point = true;
    } else if (IsDigit(c)) {
      // Leading and trailing zeros count too. 17 digits leave room for the multiplication by 10 in
      // tenths().
      if (++count > 17) return std::nullopt;
      result.digits = result.digits * 10 + (c - '0');
      if (seen_point) ++result.places;
      seen_digit = true;
    } else {
      return std::nullopt;
    }
  }
  // "5." and ".5" are accepted; a lone sign, a lone point or blank text is not.
  if (!seen_digit) return std::nullopt;
  if (negative) result.digits = -result.digits;
  return result;
}

void SplitPlain(std::string_view line, char separator, std::vector<std::string_view>& fields) {
  // Empty fields are kept: "a,,b" gives three, "a," two, and an empty line one. The views point
  // into the line's own buffer, which must outlive them.
  fields.clear();
  std::size_t start = 0;
  for (;;) {
    std::size_t end = line.find(separator, start);
    if (end == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return;
    }
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
}

std::optional<std::chrono::sys_time<std::chrono::minutes>> UtcTime(int year, int month, int day, int hour,
                                                                   int minute) {
  using namespace std::chrono;
  if (year < 1 || year > 9999 || hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  // Checked before the casts to unsigned below, where a negative value would wrap.
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                      std::chrono::day{static_cast<unsigned>(day)}};
  // Catches days that the range check lets through, such as 31 April or 29 February in a common
  // year.
  if (!date.ok()) return std::nullopt;
  return sys_days{date} + hours{hour} + minutes{minute};
}

std::optional<std::chrono::sys_time<std::chrono::minutes>> ParseIsoTime(std::string_view text) {
  text = Trim(text);
  // YYYY-MM-DD?HH:MM, then optionally :SS
  if (text.size() < 16 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
      text[13] != ':')
    return std::nullopt;
  auto year = ParseDigits(text.substr(0, 4));
  auto month = ParseDigits(text.substr(5, 2));
  auto day = ParseDigits(text.substr(8, 2));
  auto hour = ParseDigits(text.substr(11, 2));
  auto minute = ParseDigits(text.substr(14, 2));
  if (!year || !month || !day || !hour || !minute) return std::nullopt;
  std::string_view rest = text.substr(16);
  if (!rest.empty()) {
    // Seconds must be two digits but are then dropped, so 12:34:56 gives 12:34. A closing "Z" is
    // accepted only after seconds.
    if (rest.size() < 3 || rest[0] != ':' || !AllDigits(rest.substr(1, 2))) return std::nullopt;
    rest.remove_prefix(3);
    if (!rest.empty() && rest != "Z") return std::nullopt;
  }
  return UtcTime(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day),
                 static_cast<int>(*hour), static_cast<int>(*minute));
}

}  // namespace sources
