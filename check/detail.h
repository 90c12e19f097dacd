// The parts of the check: card lines, hourprep's walk over them, the
// mixing-height file, and the calendar they share.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "check/reporter.h"
#include "common/calendar.h"
#include "hourprep/surface_record.h"

namespace check::detail {

// The lines of a text, cut at LF, each without its CR; a last line without
// a line end counts.
std::vector<std::string_view> SplitLines(std::string_view text);

// Calendar of the year a check covers.
struct Calendar {
  int year = 0;  // four digits
  int days = 365;
  // The year of a two-digit year as the files hold it.
  static Calendar OfYear(int two_digit_year) {
    return {FourDigitYear(two_digit_year), common::DaysInYear(two_digit_year)};
  }
  bool leap() const { return days == 366; }
  // "YYYY-MM-DD" of day `day_of_year` (1-based; 0 is 31 December of the
  // year before, days + 1 is 1 January of the next).
  std::string Date(int day_of_year) const;
  int Month(int day_of_year) const;  // 1..12 within the year
  int DayOfYear(int month, int day) const { return common::DayOfYear(month, day, leap()); }  // 0: no such date
  int DaysInMonth(int month) const { return common::DaysInMonth(month, leap()); }
};

// One line of the card file as the check reads it.
struct CardLine {
  std::size_t line = 0;       // 1-based
  bool convertible = false;   // hourprep's reader converts every field it takes
  bool card_image = false;    // also has the card layout: length, digits, dates in range
  hourprep::SurfaceRecord record;
  std::string_view fault;     // short name of the first fault (of static storage), for the ledger
  std::array<CardText, kHourFieldCount> values;  // card text, blanks stripped
  std::array<metcore::Origin, kHourFieldCount> origins{};
};

// Reads one card line: layout faults are errors, values outside their
// ranges warnings.
CardLine ReadCardLine(std::size_t number, std::string_view text, const std::string& file, Reporter& reporter);

// The usual card line, of which ReadCardLine says nothing: 79 or 80
// printable columns without a comma, every numeric field blanks then digits
// (its sign where it has one), a date of the calendar and every value in its
// range. Decodes it into `card` as ReadCardLine would and returns true; for
// any other line returns false, with `card` in no particular state.
bool ReadUsualCardLine(std::size_t number, std::string_view text, CardLine& card);

// Every line of the card file, cut as SplitLines cuts them: each usual line
// by ReadUsualCardLine, any other by ReadCardLine.
std::vector<CardLine> ReadCardLines(std::string_view text, const std::string& file, Reporter& reporter);

// Runs hourprep's own driver over the two files in memory, observed, and
// says where it stops, which hours it skips and how many days it writes;
// `lines` are the card file's lines as ReadCardLines read them.
// `also` is told of every hour too; `run` keeps the run (its met file only
// when `keep_met`).
HourprepWalk ObserveHourprep(const NamedText& cards, const NamedText& mixing, const std::vector<CardLine>& lines,
                             const Calendar& calendar, Reporter& reporter, hourprep::HourObserver* also,
                             bool keep_met, HourprepRun& run);

// The mixing-height file: header, sunrise on every day, daily lines,
// heights; counts the mixing heights per quarter into `completeness`.
// `calendar` is filled from the header (or from `fallback_year` when the
// header's year cannot be read).
void CheckMixingFile(const std::vector<std::string_view>& lines, const std::string& file, int fallback_year,
                     MixingSummary& summary, Calendar& calendar, metcore::Completeness& completeness,
                     Reporter& reporter);

// "YYYY-MM-DD" of row `row` of the hour ledger (row 24 d is hour 00 of day
// d + 1, which closes day d).
std::string DateOfRow(const Calendar& calendar, std::size_t row);

// A card line as the hour ledger of metprep cards has it.
struct LedgerLine {
  std::size_t row = 0;          // its row of the year (as the check's ledger counts them)
  std::size_t ledger_line = 0;  // 1-based line of the ledger file
  std::array<std::string, kHourFieldCount> values;  // as written, blanks stripped
  std::array<metcore::Origin, kHourFieldCount> origins{};
};

// The card lines of an hour ledger of metprep cards, in order: entry i is
// card line i + 1.
struct OriginsLedger {
  std::vector<LedgerLine> lines;
};

// Reads the hour ledger `text`: its header's columns by name, one row per
// hour of `calendar`'s year in order, card lines numbered 1, 2, ... A ledger
// of another year or not of that form is an error (false).
bool ReadOriginsLedger(std::string_view name, std::string_view text, const Calendar& calendar,
                       OriginsLedger& ledger, Reporter& reporter);

// Whether the ledger's values are the card line's; else `field` is the
// first that differs.
bool SameCardValues(const LedgerLine& ledger, const CardLine& card, std::size_t& field);

}  // namespace check::detail
