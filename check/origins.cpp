// The hour ledger that metprep cards wrote for a card file, read back for the
// origins of its values: which were observed, filled or carried.
#include <charconv>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "check/detail.h"
#include "metcore/csv.h"
#include "metcore/text_lines.h"

namespace check::detail {

namespace {

using metcore::Location;

// The card text with every blank taken out: the ledger of cards writes its
// values so, the check's card texts keep a blank inside a value.
std::string Packed(std::string_view text) {
  std::string packed;
  for (char c : text) {
    if (c != ' ') packed += c;
  }
  return packed;
}

// A whole number of digits only.
bool ReadCount(std::string_view text, std::size_t& value) {
  // The count must fill the whole text: from_chars stops at the first character it cannot use, so
  // "12a" leaves `end` short of the end and fails. A leading blank or a sign fails too, and so
  // does a number too large for size_t.
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Reads the header, finds its columns by name, then takes the rows in step with the calendar. The
// first fault is reported and ends the reading with false; `ledger` may then hold the card lines
// read before it, so it is to be used only after true.
bool ReadOriginsLedger(std::string_view name, std::string_view text, const Calendar& calendar,
                       OriginsLedger& ledger, Reporter& reporter) {
  const std::string file(name);
  auto fail = [&](std::size_t line, std::string what) {
    reporter.Error("origins ledger", Location{file, line, 0}, std::move(what));
    return false;
  };
  metcore::LineCursor cursor(text);
  std::string_view line;
  std::size_t number = 0;
  std::vector<std::string> fields;
  if (!cursor.Next(line, number) || !metcore::SplitCsvLine(line, fields)) {
    return fail(1, "not an hour ledger: it has no header row; give the ledger that metprep cards wrote");
  }
  // The columns the check takes, by their names in the header.
  auto column_of = [&](std::string_view column) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i] == column) return i;
    }
    // One past the last index stands for a column that is not there; the tests against
    // fields.size() below rely on it.
    return fields.size();
  };
  const std::size_t date = column_of("date");
  const std::size_t hour = column_of("hour");
  const std::size_t card_line = column_of("card_line");
  std::array<std::size_t, kHourFieldCount> value_column{};
  std::array<std::size_t, kHourFieldCount> origin_column{};
  bool has_columns = date < fields.size() && hour < fields.size() && card_line < fields.size();
  for (std::size_t f = 0; f < kHourFieldCount; ++f) {
    value_column[f] = column_of(metcore::kHourFields[f]);
    origin_column[f] = column_of(fmt::format("{}_origin", metcore::kHourFields[f]));
    has_columns = has_columns && value_column[f] < fields.size() && origin_column[f] < fields.size();
  }
  if (!has_columns) {
    return fail(1,
                "not an hour ledger: the header needs date, hour, card_line and, per field, NAME and "
                "NAME_origin; give the ledger that metprep cards wrote for this card file");
  }
  // The width is kept here because `fields` is reused for every row, and the header's names are
  // lost with the first one.
  const std::size_t columns = fields.size();
  // A year of 365 days has 365 * 24 + 1 = 8761 rows, a leap year 8785.
  const std::size_t rows = static_cast<std::size_t>(calendar.days) * 24 + 1;

  // Cleared only once the header is accepted: a ledger refused before this point leaves the
  // caller's lines as they were.
  ledger.lines.clear();
  std::size_t row = 0;
  while (cursor.Next(line, number)) {
    if (line.empty()) continue;
    // A row as wide as the header keeps every column index found above within `fields`.
    if (!metcore::SplitCsvLine(line, fields) || fields.size() != columns) {
      return fail(number, fmt::format("{} fields where the header has {}; the ledger is damaged", fields.size(),
                                      columns));
    }
    // One row per hour of the year, in order, from hour 00 of 1 January to
    // hour 00 of 1 January after it.
    const std::string expected_hour = fmt::format("{:02}", row % 24);
    // The count is tested first, so no date is asked for beyond the closing hour. The hour is
    // compared as text: "7" does not pass for "07".
    if (row >= rows || fields[date] != DateOfRow(calendar, row) || fields[hour] != expected_hour) {
      return fail(number, fmt::format("a row dated {} {} where the card file's year {} has {}; give the ledger "
                                      "of this card file's station-year",
                                      fields[date], fields[hour], calendar.year,
                                      row < rows ? fmt::format("the row {} {}", DateOfRow(calendar, row), expected_hour)
                                                 : std::string("no more rows")));
    }
    // An hour without a card line adds no entry but still counts as a row.
    if (!fields[card_line].empty()) {
      std::size_t card = 0;
      // Card lines must run 1, 2, 3 with no gap or repeat, so that ledger.lines[i] is always card
      // line i + 1.
      if (!ReadCount(fields[card_line], card) || card != ledger.lines.size() + 1) {
        return fail(number, fmt::format("card line '{}' where card line {} is next; the ledger is damaged",
                                        fields[card_line], ledger.lines.size() + 1));
      }
      LedgerLine& entry = ledger.lines.emplace_back();
      entry.row = row;
      entry.ledger_line = number;
      for (std::size_t f = 0; f < kHourFieldCount; ++f) {
        const std::optional<metcore::Origin> origin = metcore::OriginFromName(fields[origin_column[f]]);
        if (!origin) {
          return fail(number, fmt::format("'{}' is not an origin; the ledger is damaged", fields[origin_column[f]]));
        }
        entry.values[f] = fields[value_column[f]];
        entry.origins[f] = *origin;
      }
    }
    ++row;
  }
  // Only too few rows can get here; one too many has already failed inside the loop.
  if (row != rows) {
    return fail(number, fmt::format("{} rows of hours where the year {} has {}; give the ledger of this card "
                                    "file's station-year",
                                    row, calendar.year, rows));
  }
  return true;
}

// On false, `field` is the index of the first value that differs; on true it is kHourFieldCount,
// which is no field. Blanks are dropped on both sides, so "1 2" equals "12".
bool SameCardValues(const LedgerLine& ledger, const CardLine& card, std::size_t& field) {
  for (field = 0; field < kHourFieldCount; ++field) {
    if (Packed(ledger.values[field]) != Packed(card.values[field].view())) return false;
  }
  return true;
}

// Rows count from 0 and days from 1: rows 0 to 23 give day 1, row 24 day 2. The last row of a
// 365-day year, 8760, gives day 366, the 1 January after it.
std::string DateOfRow(const Calendar& calendar, std::size_t row) {
  return calendar.Date(static_cast<int>(row / 24) + 1);
}

}  // namespace check::detail
