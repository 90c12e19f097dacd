// The check of a card file and a mixing-height file: the parts put together,
// the hour ledger, the completeness verdict, and their output.
#include "check/check.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "check/detail.h"
#include "metcore/input_file.h"
#include "metcore/output_file.h"

namespace check {

namespace {

using detail::Calendar;
using detail::CardLine;
using detail::DateOfRow;
using metcore::ExitCode;
using metcore::Field;
using metcore::Location;
using metcore::Origin;

// Sizes the innermost array of Placement and bounds the loops that cast an index back to Origin,
// so the number of every Origin value that reaches the counts must stay below it.
constexpr std::size_t kOrigins = 11;

// The completeness field of each hour field; the total cover is not read by
// hourprep and so does not count.
constexpr Field kCompletenessField[kHourFieldCount] = {Field::kCeiling,     Field::kWindDirection,
                                                       Field::kWindSpeed,   Field::kTemperature,
                                                       Field::kCloudCover,  Field::kCloudCover};
// The last two hour fields both map to Field::kCloudCover, so exactly one of them may be true in
// each of these tables. With both true, each hour would be counted twice for cloud cover.
constexpr bool kCounted[kHourFieldCount] = {true, true, true, true, false, true};
// With the hour ledger of metprep cards, the cloud cover counts by the total
// cover's origin, as cards counts it: the opaque cover the card builder
// fills from the total cover (or the ceiling) is blank in its ledger.
constexpr bool kCountedByLedger[kHourFieldCount] = {true, true, true, true, true, false};

std::string TwoDigits(int value) { return fmt::format("{:02}", value); }

// Rounds for display only. CountCompleteness compares the unrounded fraction, so 0.8996 prints as
// 90.0 and still falls short of a rule of 0.9.
std::string Percent(double fraction) { return fmt::format("{:.1f}", fraction * 100.0); }

// Takes the quarter counted from 0 and does not check it, so callers must stay within 0 to 3. The
// messages print q + 1 beside the name.
const char* QuarterName(int quarter) {
  constexpr const char* kNames[] = {"January-March", "April-June", "July-September", "October-December"};
  return kNames[quarter];
}

// Returns the text with its quotes, ready to be put into JSON. Bytes of 0x20 and above, other than
// the quote and the backslash, are copied unchanged, so UTF-8 text passes through as it is.
std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default:
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
        // would be taken for a control character.
        if (static_cast<unsigned char>(c) < 0x20) {
          quoted += fmt::format("\\u{:04x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

}  // namespace

// Puts 50 to 99 in the 1900s and 0 to 49 in the 2000s: 64 gives 1964, 49 gives 2049. A year that
// already has four digits is first cut to its last two.
int FourDigitYear(int two_digit_year) {
  // The remainder of a negative number is negative or zero in C++, so 100 is added and the
  // remainder taken again: -1 becomes 99. The result is always in 0 to 99.
  const int year = ((two_digit_year % 100) + 100) % 100;
  return year >= 50 ? 1900 + year : 2000 + year;
}

namespace {

// The surface station and the year of the card file's first card image.
bool FindCardYear(const std::vector<CardLine>& lines, CheckResult& result, Reporter& reporter) {
  // The first card image sets the station and year that PlaceCardLines holds all later lines to.
  // Lines before it that are not card images are passed over.
  const auto first = std::find_if(lines.begin(), lines.end(), [](const CardLine& line) { return line.card_image; });
  // Counted before the search result is tested, so the number is also filled in when the function
  // returns false.
  result.lines_not_cards = static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [](const CardLine& line) { return !line.card_image; }));
  if (first != lines.end()) {
    result.station = first->record.station;
    result.two_digit_year = first->record.year;
    return true;
  }
  const Location where{result.cards_file, 0, 0};
  if (lines.empty()) {
    reporter.Error("empty card file", where, "the card file is empty");
  } else {
    reporter.Error("no card images", where,
                   "no line of the file is a card image; is it the card file (79-column CD144 lines)?");
  }
  // False leaves the station and year unset. CheckTexts then skips the agreement check, and
  // PlaceCardLines gives no line a row, so every hour of the year counts as absent.
  return false;
}

// The card file and the mixing-height file: the same year; the stations
// may differ (the mixing heights are of the upper-air station).
void CheckAgreement(const CheckResult& result, Reporter& reporter) {
  // The mixing heights come from the nearest upper-air station, which is
  // seldom the surface station: the met file's header keeps both numbers.
  if (result.station != result.mixing.station) {
    reporter.Note(Location{result.mixing_file, 1, 1},
                  fmt::format("upper-air station {} with surface station {} of the card file {}; the met file's "
                              "header keeps both numbers",
                              result.mixing.station, result.station, result.cards_file));
  }
  // Both years are compared as the two-digit numbers read from the files, without a century.
  if (result.two_digit_year == result.mixing.year) return;
  std::string leap;
  // The day counts are added to the message only when one year is a leap year and the other is
  // not, as with 64 and 65. For 65 and 66 the lengths agree and the text stays short.
  if (common::IsLeapYear(result.two_digit_year) != common::IsLeapYear(result.mixing.year)) {
    leap = fmt::format(": hourprep takes {} days from the mixing-height year, the card year has {}",
                       common::DaysInYear(result.mixing.year), common::DaysInYear(result.two_digit_year));
  }
  reporter.Error("agreement", Location{result.mixing_file, 1, 6},
                 fmt::format("year {:02} where the card file {} has year {:02}{}; give both files of the same year",
                             result.mixing.year, result.cards_file, result.two_digit_year, leap));
}

// The hour ledger of metprep cards, when given and of this card file.
bool ReadOrigins(const NamedText& origins, std::size_t card_lines, const Calendar& calendar, CheckResult& result,
                 detail::OriginsLedger& ledger, Reporter& reporter) {
  // Set before the ledger is read, because the error below takes its file name from here.
  result.origins_file = std::string(origins.name);
  if (!detail::ReadOriginsLedger(origins.name, origins.text, calendar, ledger, reporter)) return false;
  // PlaceCardLines looks up the ledger by card line number without checking the range. This
  // equality of the two sizes is what keeps that lookup within the vector.
  if (ledger.lines.size() == card_lines) return true;
  reporter.Error("origins ledger", Location{result.origins_file, 0, 0},
                 fmt::format("the ledger has {} card lines where the card file {} has {}; give the ledger that "
                             "metprep cards wrote with this card file",
                             ledger.lines.size(), result.cards_file, card_lines));
  // After false, CheckTexts goes on without the ledger: the origins found on the card lines
  // themselves are used, together with kCounted.
  return false;
}

// The origins of a card line placed in `row`: the ledger's, where the card
// holds a value in its range; a ledger row of another hour or value is an
// error.
std::array<Origin, kHourFieldCount> OriginsFromLedger(const detail::LedgerLine& entry, const CardLine& line,
                                                      std::size_t row, const Calendar& calendar,
                                                      const CheckResult& result, Reporter& reporter) {
  // Points at the line in the ledger file, while the messages name the card line, so both places
  // can be found.
  const Location where{result.origins_file, entry.ledger_line, 0};
  std::size_t differs = 0;
  // The row is compared before the values, and the values only when the row agrees, so a card line
  // gives at most one error here. SameCardValues passes back in `differs` the index of the field
  // that the message quotes.
  if (entry.row != row) {
    reporter.Error("origins ledger of another card file", where,
                   fmt::format("card line {} is the hour {} {:02} here, the card file {} has it at {} {:02}; give "
                               "the ledger that metprep cards wrote with this card file",
                               line.line, DateOfRow(calendar, entry.row), entry.row % 24, result.cards_file,
                               DateOfRow(calendar, row), row % 24));
  } else if (!detail::SameCardValues(entry, line, differs)) {
    reporter.Error("origins ledger of another card file", where,
                   fmt::format("{} '{}' here, '{}' on line {} of the card file {}; give the ledger that metprep "
                               "cards wrote with this card file",
                               metcore::kHourFields[differs], entry.values[differs], line.values[differs].view(),
                               line.line, result.cards_file));
  }
  // Starts from what was found on the card line itself. A mismatch reported above does not end the
  // function, so the line is still counted and later lines are still checked.
  std::array<Origin, kHourFieldCount> origins = line.origins;
  for (std::size_t f = 0; f < kHourFieldCount; ++f) {
    // Blank and out of range come from the card and are kept whatever the ledger says. For
    // example, a field blank on the card stays blank even if the ledger gives it as observed.
    if (origins[f] != Origin::kBlank && origins[f] != Origin::kRange) origins[f] = entry.origins[f];
  }
  return origins;
}

// The card lines in the rows of the year, by quarter and, per field, by
// origin.
struct Placement {
  // The hours of the year plus the closing hour 00 of the next 1 January: 365 * 24 + 1 = 8761, or
  // 8785 in a leap year.
  std::size_t rows = 0;
  // The first row of each calendar quarter (hour 01 of its first day; hour
  // 00 closes the day before), and the end of the last.
  std::size_t quarter_start[5] = {};
  // Card lines that got a row, per quarter. CountCompleteness subtracts this from the quarter's
  // length to find the absent hours.
  std::size_t placed[4] = {};
  // Indexed by quarter, field and origin. Each placed line adds one per field, so the counts of
  // one field in one quarter add up to placed[quarter].
  std::array<std::array<std::array<std::size_t, kOrigins>, kHourFieldCount>, 4> counts{};
};

// Each card line in its row: errors for lines outside the year, twice or
// out of order; the ledger's rows when kept. Without the card file's year
// (`have_card_year` false) no line has a row.
Placement PlaceCardLines(const std::vector<CardLine>& lines, bool have_card_year, const Calendar& calendar,
                         const detail::OriginsLedger* ledger, bool keep_ledger, CheckResult& result,
                         Reporter& reporter) {
  // A reference to the name in the result, which stays valid because the function does not change
  // that string.
  const std::string& cards = result.cards_file;
  Placement placement;
  // Row 0 is hour 00 of 1 January and each row is one hour later, so row % 24 is the hour and row
  // / 24 the day counted from 0.
  const std::size_t rows = static_cast<std::size_t>(calendar.days) * 24 + 1;
  placement.rows = rows;
  // In a year of 365 days the five bounds are 0, 2161, 4345, 6553 and 8761. The first stays 0 from
  // the initializer, so the first quarter also takes in hour 00 of 1 January.
  placement.quarter_start[4] = rows;
  for (int q = 1; q < 4; ++q)
    placement.quarter_start[q] = static_cast<std::size_t>(calendar.DayOfYear(3 * q + 1, 1) - 1) * 24 + 1;
  // The card line of each row, 0 while it has none.
  std::vector<std::uint32_t> line_of_row(rows, 0);
  // Every row gets an entry at once, so the ledger has the full length of the year. Rows that no
  // card line claims keep the defaults of LedgerRow.
  if (keep_ledger) result.ledger.assign(rows, LedgerRow{});
  // The highest row reached so far, not the row of the previous line.
  std::size_t last_row = 0;
  bool any_row = false;
  // Wraps at the century, so the year after 99 is 00, as the closing card line would have it.
  const int next_year = (result.two_digit_year + 1) % 100;
  // Per month, its days and the row of hour 00 of its first day.
  int month_days[13] = {};
  // Indexed by the month number itself, leaving slot 0 unused. In a year of 365 days, 1 March is
  // day 60, so its entry is 59 * 24 = 1416.
  std::size_t month_row[13] = {};
  for (int m = 1; m <= 12; ++m) {
    month_days[m] = calendar.DaysInMonth(m);
    month_row[m] = static_cast<std::size_t>(calendar.DayOfYear(m, 1) - 1) * 24;
  }
  for (const CardLine& line : lines) {
    // A line skipped here takes no row. Unless another line has the same hour, that hour is
    // counted as absent.
    if (!line.convertible || !have_card_year) continue;
    const hourprep::SurfaceRecord& record = line.record;
    // A line of another station is reported but still placed, so its hour counts as present.
    if (line.card_image && record.station != result.station) {
      reporter.Error("lines of another station", Location{cards, line.line, 1},
                     fmt::format("station {} where the first line has {}", record.station, result.station));
    }
    // The value `rows` is one past the last row and means that no row has been found. It stays in
    // force when neither branch below accepts the date.
    std::size_t row = rows;
    if (record.year == result.two_digit_year) {
      // The month must be tested before it is used as an index into month_days. The table also
      // rejects days the month lacks, such as 29 February in a year of 365 days.
      if (record.month >= 1 && record.month <= 12 && record.day >= 1 && record.day <= month_days[record.month] &&
          record.hour >= 0 && record.hour <= 23)
        row = month_row[record.month] + static_cast<std::size_t>(record.day - 1) * 24 +
              static_cast<std::size_t>(record.hour);
    } else if (record.year == next_year && record.month == 1 && record.day == 1 && record.hour == 0) {
      // The one hour accepted from the next year is hour 00 of 1 January, which closes hour 24 of
      // 31 December and takes the last row.
      row = rows - 1;
    }
    // A line that is not a card image is left out without a message here, though its hour still
    // goes unfilled.
    if (row >= rows) {
      if (line.card_image)
        reporter.Error("lines outside the year", Location{cards, line.line, 6},
                       fmt::format("its date {:02}-{:02}-{:02} hour {:02} is not an hour of {} (nor hour 00 of "
                                   "1 January after it)",
                                   record.year, record.month, record.day, record.hour, calendar.year));
      continue;
    }
    // The first line of an hour keeps the row. A later one is not counted, so the number placed
    // cannot exceed the number of rows. The value 0 can stand for no line because line numbers
    // start at 1.
    if (line_of_row[row] != 0) {
      if (line.card_image)
        reporter.Error("duplicated hours", Location{cards, line.line, 8},
                       fmt::format("the same date and hour ({} {:02}) as line {}; hourprep takes the lines in turn, "
                                   "so every later hour of the day would be off by one",
                                   DateOfRow(calendar, row), record.hour, line_of_row[row]));
      continue;
    }
    // The comparison is with the highest row so far: after rows 5, 3 and 4, both 3 and 4 are
    // reported. Such a line is still placed, since its hour is present.
    if (any_row && row < last_row && line.card_image) {
      reporter.Error("lines out of order", Location{cards, line.line, 8},
                     fmt::format("{} {:02} comes after {} {:02} (line {}); hourprep needs the hours in order",
                                 DateOfRow(calendar, row), record.hour, DateOfRow(calendar, last_row),
                                 last_row % 24, line_of_row[last_row]));
    }
    any_row = true;
    // Taking the maximum keeps one early line from lowering the mark and letting later misplaced
    // lines pass unreported.
    last_row = std::max(last_row, row);
    line_of_row[row] = static_cast<std::uint32_t>(line.line);
    // Card lines are numbered from 1 and the ledger has one entry per card line, hence the index
    // less one. Duplicates and lines outside the year never get here, so they are not compared
    // with the ledger.
    const std::array<Origin, kHourFieldCount> origins =
        ledger != nullptr
            ? OriginsFromLedger(ledger->lines[line.line - 1], line, row, calendar, result, reporter)
            : line.origins;
    if (keep_ledger) {
      // Stores the merged origins, so the ledger written later shows the same origins that are
      // counted below.
      LedgerRow& slot = result.ledger[row];
      slot.card_line = line.line;
      slot.fault = line.fault;
      slot.values = line.values;
      slot.origins = origins;
    }
    const std::size_t* start = placement.quarter_start;
    // Adds one for each quarter start the row has reached, giving 0 to 3. In a year of 365 days,
    // row 2160 (hour 00 of 1 April) is still in quarter 0 and row 2161 is in quarter 1.
    const std::size_t quarter = (row >= start[1] ? 1 : 0) + (row >= start[2] ? 1 : 0) + (row >= start[3] ? 1 : 0);
    ++placement.placed[quarter];
    for (std::size_t f = 0; f < kHourFieldCount; ++f)
      ++placement.counts[quarter][f][static_cast<std::size_t>(origins[f])];
  }
  return placement;
}

// What hourprep does at the end of the card file, said as a note or a
// warning.
void ReportFileEnd(const HourprepWalk& walk, std::size_t line_count, const Calendar& calendar,
                   const std::string& cards, Reporter& reporter) {
  // Said only when hourprep gets through the file, because after a stop the last day is not
  // computed from the final line.
  if (walk.closing_line_absent && !walk.stops) {
    reporter.Note(Location{cards, line_count, 0},
                  fmt::format("the closing hour 00 of the next year ({:04}-01-01 00) is absent; hourprep computes "
                              "the last hour 24 of {} from this line",
                              calendar.year + 1, calendar.Date(calendar.days)));
  }
  // The warning points at the first line left unread: with 8765 lines and 4 unread, that is 8765 -
  // 4 + 1 = 8762.
  if (walk.lines_unread > 0) {
    const bool one = walk.lines_unread == 1;
    reporter.Warning("lines hourprep does not read", Location{cards, line_count - walk.lines_unread + 1, 0},
                     fmt::format("{} {} after the one that closes the year; hourprep does not read {}",
                                 walk.lines_unread, one ? "line" : "lines", one ? "it" : "them"));
  }
}

// The counts per field and quarter (a row without a line absent in every
// field), and an error per field with quarters under the rule.
void CountCompleteness(const Placement& placement, const bool* counted, double min_complete, CheckResult& result,
                       Reporter& reporter) {
  for (int q = 0; q < 4; ++q) {
    // Rows of the quarter less the lines placed in it: 2161 rows with 2000 placed leave 161
    // absent. This cannot go below zero, because PlaceCardLines gives each row to one line at
    // most.
    const std::size_t absent = placement.quarter_start[q + 1] - placement.quarter_start[q] - placement.placed[q];
    result.lines_present += placement.placed[q];
    for (std::size_t f = 0; f < kHourFieldCount; ++f) {
      for (std::size_t o = 0; o < kOrigins; ++o) {
        // The hours without a card line are added to those whose origin is already kAbsent, and to
        // no other origin.
        const std::size_t count =
            placement.counts[q][f][o] + (o == static_cast<std::size_t>(Origin::kAbsent) ? absent : 0);
        // The totals by origin cover all hour fields, including the one that `counted` leaves out
        // of the completeness rule.
        result.origin_counts[f][o] += count;
        if (counted[f]) result.completeness.Count(kCompletenessField[f], q, static_cast<Origin>(o), count);
      }
    }
  }
  // Must follow the loop above, which adds the hour fields to the same object that CheckMixingFile
  // was given earlier.
  result.complete = result.completeness.Complete(min_complete);
  if (result.complete) return;
  for (std::size_t f = 0; f < metcore::kFieldCount; ++f) {
    const auto field = static_cast<Field>(f);
    // Fields for which nothing has been counted are passed over and do not appear as incomplete.
    if (!result.completeness.Has(field)) continue;
    std::string quarters;
    for (int q = 0; q < 4; ++q) {
      const double fraction = result.completeness.Fraction(field, q);
      // A quarter exactly at the limit passes. The test is on the fraction itself, not on the
      // rounded percentage in the message.
      if (fraction >= min_complete) continue;
      // Quarters of one field are joined into a single text, such as "88.2 % of quarter 1
      // (January-March), 85.0 % of quarter 3 (July-September)", so each field gives one error.
      quarters += fmt::format("{}{} % of quarter {} ({})", quarters.empty() ? "" : ", ", Percent(fraction), q + 1,
                              QuarterName(q));
    }
    if (quarters.empty()) continue;
    const bool mixing = field == Field::kMixingHeight;
    // The exit code is passed explicitly so that a year with too few values can be told from
    // faulty data.
    reporter.Error("incomplete quarters", Location{mixing ? result.mixing_file : result.cards_file, 0, 0},
                   fmt::format("the year is incomplete: {} is {}{}; the rule needs {} % of each quarter's {}",
                               metcore::FieldName(field),
                               mixing ? "given for too few days: " : "observed for too few hours: ", quarters,
                               Percent(min_complete), mixing ? "days" : "hours"),
                   ExitCode::kIncomplete);
  }
}

}  // namespace

// The order of the steps matters: the card year comes first, the mixing-height file then fills the
// calendar, and the ledger and the rows depend on that calendar. Completeness comes last because
// it needs the placed lines. Errors do not end the run, so one call reports on all parts.
CheckResult CheckTexts(std::string_view cards_name, std::string_view cards_text, std::string_view mixing_name,
                       std::string_view mixing_text, const CheckOptions& options, const NamedText* origins) {
  CheckResult result;
  result.cards_file = std::string(cards_name);
  result.mixing_file = std::string(mixing_name);
  result.min_complete = options.min_complete;
  Reporter reporter(result.diagnostics, options.max_messages_per_kind);

  // The card lines, each on its own.
  const std::vector<CardLine> lines = detail::ReadCardLines(cards_text, result.cards_file, reporter);
  result.card_lines = lines.size();
  // Kept as a flag because the year alone cannot show whether it was found: 0 is also a valid
  // two-digit year.
  const bool have_card_year = FindCardYear(lines, result, reporter);

  // The mixing-height file, which also gives hourprep its year.
  Calendar calendar;
  detail::CheckMixingFile(detail::SplitLines(mixing_text), result.mixing_file, result.two_digit_year,
                          result.mixing, calendar, result.completeness, reporter);
  result.year = calendar.year;
  result.days_in_year = calendar.days;
  // Compared only when both files gave a station and year; otherwise unset values would be
  // reported as a disagreement.
  if (have_card_year && result.mixing.header_readable) CheckAgreement(result, reporter);

  // The origins of the card lines, from the hour ledger of metprep cards.
  detail::OriginsLedger ledger;
  // False both when no ledger was given and when it was refused. The null test comes first because
  // `origins` is dereferenced in the call.
  const bool by_ledger =
      origins != nullptr && ReadOrigins(*origins, lines.size(), calendar, result, ledger, reporter);

  // Each card line in its row of the year.
  const Placement placement = PlaceCardLines(lines, have_card_year, calendar, by_ledger ? &ledger : nullptr,
                                             options.keep_ledger, result, reporter);
  result.lines_needed = placement.rows;

  // What hourprep does with the two files.
  if (!lines.empty()) {
    // The run object is always made, since ObserveHourprep needs somewhere to write, but it is
    // handed to the result only when asked for. Otherwise it is freed at the end of this block.
    auto run = std::make_shared<HourprepRun>();
    result.walk = detail::ObserveHourprep(NamedText{cards_name, cards_text}, NamedText{mixing_name, mixing_text},
                                          lines, calendar, reporter, options.observer, options.keep_hourprep_run,
                                          *run);
    if (options.keep_hourprep_run) result.hourprep = std::move(run);
    ReportFileEnd(result.walk, lines.size(), calendar, result.cards_file, reporter);
  }

  // The table must match the origins used in PlaceCardLines, so both choices hang on by_ledger.
  CountCompleteness(placement, by_ledger ? kCountedByLedger : kCounted, options.min_complete, result, reporter);
  // The code and counts are taken after the last step that can report, because CountCompleteness
  // may still add errors.
  result.code = reporter.code();
  result.errors = reporter.errors();
  result.warnings = reporter.warnings();
  // RunCheck compares the verdict with the text "unreadable", so changing that word here means
  // changing it there and in CheckFiles.
  switch (result.code) {
    case ExitCode::kDone: result.verdict = "complete"; break;
    case ExitCode::kIncomplete: result.verdict = "incomplete"; break;
    case ExitCode::kDataError: result.verdict = "data error"; break;
    case ExitCode::kRunTime: result.verdict = "unreadable"; break;
  }
  return result;
}

// Reads all the files before judging any of them, so a single run names every file that could not
// be read.
CheckResult CheckFiles(const CheckOptions& options) {
  const metcore::InputText cards = metcore::ReadInputFile(options.cards_path, options.max_input_bytes);
  const metcore::InputText mixing = metcore::ReadInputFile(options.mixing_path, options.max_input_bytes);
  // Without a ledger path an empty InputText is used, which lets the test below treat the three
  // inputs alike.
  const metcore::InputText origins = options.origins_path.empty()
                                         ? metcore::InputText{}
                                         : metcore::ReadInputFile(options.origins_path, options.max_input_bytes);
  if (cards.error.empty() && mixing.error.empty() && origins.error.empty()) {
    const NamedText ledger{options.origins_path, origins.text};
    // The null pointer is what tells CheckTexts that no ledger was given; an empty text would be
    // read as a ledger.
    return CheckTexts(options.cards_path, cards.text, options.mixing_path, mixing.text, options,
                      options.origins_path.empty() ? nullptr : &ledger);
  }
  // Only the names, the limit, the messages and the code are filled in here, as no text has been
  // checked.
  CheckResult result;
  result.cards_file = options.cards_path;
  result.mixing_file = options.mixing_path;
  result.min_complete = options.min_complete;
  for (const auto& [path, input] : {std::pair{options.cards_path, &cards}, std::pair{options.mixing_path, &mixing},
                                    std::pair{options.origins_path, &origins}}) {
    if (input->error.empty()) continue;
    result.diagnostics.Error(Location{path, 0, 0}, metcore::InputErrorText(*input, "the file"), input->code);
    // Counted by hand because this path writes to the diagnostics directly, without a Reporter.
    ++result.errors;
  }
  // Exit 1 when a file cannot be read, 2 when one is past the cap on size.
  result.code = result.diagnostics.code();
  result.verdict = "unreadable";
  return result;
}

// Writes one CSV line per row of the year, including hours without a card line. If the result
// holds no ledger rows, only the header line comes out.
void WriteLedger(const CheckResult& result, std::ostream& out) {
  // The result does not keep the calendar, so its year and number of days are put back for
  // DateOfRow.
  Calendar calendar;
  calendar.year = result.year;
  calendar.days = result.days_in_year;
  // The rows written in place into one text, written at once.
  std::string text = "date,hour,card_line,card_fault";
  metcore::AppendHourFieldColumns(text);
  text += '\n';
  // Room for about 100 bytes per row, some 876,000 for 8761 rows, to avoid repeated reallocation.
  // A longer row still fits, as the string grows.
  text.reserve(text.size() + result.ledger.size() * 100);
  std::string date;
  for (std::size_t row = 0; row < result.ledger.size(); ++row) {
    const LedgerRow& slot = result.ledger[row];
    // The date changes only every 24 rows, so it is formatted once per day. The closing row, 8760
    // in a year of 365 days, is also a multiple of 24 and so gets its own date.
    if (row % 24 == 0) date = DateOfRow(calendar, row);
    text += date;
    text += ',';
    metcore::AppendNumber(text, static_cast<long long>(row % 24), 2);
    text += ',';
    // The column is left empty for an hour without a card line, rather than showing 0.
    if (slot.card_line != 0) metcore::AppendNumber(text, static_cast<long long>(slot.card_line));
    text += ',';
    metcore::AppendCsvField(text, slot.fault);
    // Each field gives two columns, its value and then its origin. Their order must match the
    // header from AppendHourFieldColumns.
    for (std::size_t f = 0; f < kHourFieldCount; ++f) {
      text += ',';
      metcore::AppendCsvField(text, slot.values[f].view());
      text += ',';
      text += metcore::OriginName(slot.origins[f]);
    }
    text += '\n';
  }
  out << text;
}

void WriteSummary(const CheckResult& result, std::ostream& out) {
  out << "card file " << result.cards_file << ": " << result.card_lines << " lines";
  if (result.lines_not_cards > 0) out << ", " << result.lines_not_cards << " of them not card images";
  out << "; station " << result.station << ", year " << TwoDigits(result.two_digit_year) << "\n";
  const MixingSummary& mixing = result.mixing;
  out << "mixing-height file " << result.mixing_file << ": ";
  if (mixing.header_readable) {
    out << fmt::format("station {}, year {:02}, latitude {:.1f}, longitude {:.1f}, zone {:.0f}", mixing.station,
                       mixing.year, mixing.latitude, mixing.longitude, mixing.zone);
  } else {
    out << "header not readable";
  }
  out << "; " << mixing.daily_lines << " daily lines of the " << mixing.daily_lines_needed << " the year needs";
  if (mixing.days_missing > 0) out << ", " << mixing.days_missing << " days missing";
  out << "\n";
  // The subtraction is unsigned and cannot wrap, since no row is counted as present more than
  // once.
  out << "year " << result.year << ", " << result.days_in_year << " days: " << result.lines_needed
      << " card lines needed (hour 00 of 1 January, then hours 01 to 24 of every day), " << result.lines_present
      << " present, " << result.lines_needed - result.lines_present << " absent\n";
  out << "hourprep would write " << result.walk.days_written << " daily records";
  if (result.walk.stops) out << " and stop at card line " << result.walk.stop_line;
  if (result.walk.skipped_hours > 0) out << ", skipping " << result.walk.skipped_hours << " hours";
  out << "\n";
  if (result.origins_file.empty()) {
    out << "origins unknown: every value on a card line counted as observed (--origins LEDGER counts by the hour "
           "ledger of metprep cards)\n";
  } else {
    out << "origins from the hour ledger " << result.origins_file << "\n";
  }
  out << "values per field (observed / blank / out of range / absent):\n";
  // Four of the origins are shown. With a ledger, values may have other origins, so a line need
  // not add up to the hours of the year; the JSON output lists every origin with a count.
  for (std::size_t f = 0; f < kHourFieldCount; ++f) {
    const auto field = static_cast<HourField>(f);
    out << fmt::format("  {:<15} {:>6} {:>6} {:>6} {:>6}\n", metcore::kHourFields[f], result.Count(field, Origin::kObserved),
                       result.Count(field, Origin::kBlank), result.Count(field, Origin::kRange),
                       result.Count(field, Origin::kAbsent));
  }
  out << "completeness per quarter (needs " << Percent(result.min_complete) << " %):\n";
  out << "  field              Q1      Q2      Q3      Q4\n";
  for (std::size_t f = 0; f < metcore::kFieldCount; ++f) {
    const auto field = static_cast<Field>(f);
    if (!result.completeness.Has(field)) continue;
    out << fmt::format("  {:<15} {:>6}% {:>6}% {:>6}% {:>6}%\n", metcore::FieldName(field),
                       Percent(result.completeness.Fraction(field, 0)), Percent(result.completeness.Fraction(field, 1)),
                       Percent(result.completeness.Fraction(field, 2)), Percent(result.completeness.Fraction(field, 3)));
  }
  out << "verdict: " << result.verdict << " (exit " << static_cast<int>(result.code) << "), " << result.errors
      << " errors, " << result.warnings << " warnings\n";
}

// Writes the JSON by hand, with each comma placed before an item rather than after it, so that no
// list ends in a comma. Text values go through JsonString.
void WriteJson(const CheckResult& result, std::ostream& out) {
  const MixingSummary& mixing = result.mixing;
  out << "{\n";
  out << "  \"verdict\": " << JsonString(result.verdict) << ",\n";
  out << "  \"exit_code\": " << static_cast<int>(result.code) << ",\n";
  out << "  \"errors\": " << result.errors << ",\n";
  out << "  \"warnings\": " << result.warnings << ",\n";
  out << "  \"cards\": {\"file\": " << JsonString(result.cards_file) << ", \"lines\": " << result.card_lines
      << ", \"not_card_images\": " << result.lines_not_cards << ", \"station\": " << result.station
      << ", \"year\": " << result.two_digit_year << "},\n";
  // Written even when the header was not readable, so a reader must look at header_readable before
  // using these numbers.
  const std::string position = fmt::format("\"latitude\": {:.1f}, \"longitude\": {:.1f}, \"zone\": {:.0f}",
                                           mixing.latitude, mixing.longitude, mixing.zone);
  out << "  \"mixing\": {\"file\": " << JsonString(result.mixing_file)
      << ", \"header_readable\": " << (mixing.header_readable ? "true" : "false") << ", \"station\": " << mixing.station
      << ", \"year\": " << mixing.year << ", " << position << ", \"daily_lines\": " << mixing.daily_lines
      << ", \"daily_lines_needed\": " << mixing.daily_lines_needed << ", \"days_missing\": " << mixing.days_missing
      << "},\n";
  // The unquoted null tells a run without a ledger from one where a file name was given.
  out << "  \"origins\": " << (result.origins_file.empty() ? std::string("null") : JsonString(result.origins_file))
      << ",\n";
  out << "  \"year\": " << result.year << ",\n";
  out << "  \"days_in_year\": " << result.days_in_year << ",\n";
  out << "  \"lines_needed\": " << result.lines_needed << ",\n";
  out << "  \"lines_present\": " << result.lines_present << ",\n";
  out << "  \"hourprep\": {\"days_written\": " << result.walk.days_written
      << ", \"stops\": " << (result.walk.stops ? "true" : "false") << ", \"stop_line\": " << result.walk.stop_line
      << ", \"skipped_hours\": " << result.walk.skipped_hours
      << ", \"ends_early\": " << (result.walk.ends_early ? "true" : "false")
      << ", \"closing_line_absent\": " << (result.walk.closing_line_absent ? "true" : "false") << "},\n";
  out << "  \"fields\": {";
  for (std::size_t f = 0; f < kHourFieldCount; ++f) {
    out << (f == 0 ? "\n" : ",\n") << "    " << JsonString(metcore::kHourFields[f]) << ": {";
    bool first = true;
    // Origins with a count of zero are left out, so a reader must take an absent key as 0.
    for (std::size_t o = 0; o < kOrigins; ++o) {
      const std::size_t count = result.origin_counts[f][o];
      if (count == 0) continue;
      out << (first ? "" : ", ") << JsonString(metcore::OriginName(static_cast<Origin>(o))) << ": " << count;
      first = false;
    }
    out << "}";
  }
  out << "\n  },\n";
  out << "  \"completeness\": {";
  // The index cannot decide on the comma here, because the first fields may be skipped.
  bool first_field = true;
  for (std::size_t f = 0; f < metcore::kFieldCount; ++f) {
    const auto field = static_cast<Field>(f);
    if (!result.completeness.Has(field)) continue;
    out << (first_field ? "\n" : ",\n") << "    " << JsonString(metcore::FieldName(field)) << ": [";
    for (int q = 0; q < 4; ++q) {
      // Fractions with four decimals, not percentages: 0.9254 here is 92.5% in the summary.
      out << (q == 0 ? "" : ", ") << fmt::format("{:.4f}", result.completeness.Fraction(field, q));
    }
    out << "]";
    first_field = false;
  }
  out << "\n  },\n";
  out << "  \"min_complete\": " << result.min_complete << ",\n";
  out << "  \"complete\": " << (result.complete ? "true" : "false") << ",\n";
  out << "  \"messages\": [";
  bool first = true;
  // Each message is one finished string, the formatted line, not an object with its parts.
  for (const metcore::Message& message : result.diagnostics.messages()) {
    out << (first ? "\n" : ",\n") << "    " << JsonString(metcore::FormatMessage(message));
    first = false;
  }
  out << "\n  ]\n}\n";
}

// Messages go to `err` before any other output. The returned code is that of the check, unless the
// ledger file cannot be written.
metcore::ExitCode RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err) {
  CheckResult result = CheckFiles(options);
  result.diagnostics.Print(err);
  // Nothing but the messages is written in this case, neither ledger nor summary.
  if (result.verdict == "unreadable") return result.code;
  // A separate copy, so that a failed ledger write changes the exit code of the run while the
  // summary still shows the verdict and code of the check itself.
  ExitCode code = result.code;
  if (!options.ledger_path.empty()) {
    if (options.ledger_path == "-") {
      WriteLedger(result, out);
    } else {
      // The ledger is completed in memory first, because WriteFileWhole takes the whole text in
      // one call.
      std::ostringstream ledger;
      WriteLedger(result, ledger);
      if (const std::string error = metcore::WriteFileWhole(options.ledger_path, std::move(ledger).str(), options.durable);
          !error.empty()) {
        // Reported straight to `err`, as the collected messages are already printed. The run goes
        // on, so the summary still appears.
        err << options.ledger_path << ": error: " << metcore::CannotWrite("ledger", error) << "\n";
        code = ExitCode::kRunTime;
      }
    }
  }
  // The ledger on standard output has it to itself.
  std::ostream& summary = options.ledger_path == "-" ? err : out;
  if (options.json) {
    WriteJson(result, summary);
  } else {
    WriteSummary(result, summary);
  }
  return code;
}

}  // namespace check
