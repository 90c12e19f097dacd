// metprep check: reads a card-image file and a mixing-height file in full and
// reports everything that would make hourprep's met file wrong or
// incomplete, each fault with its file, line and column; the hour ledger;
// the completeness rule per quarter and field; and a verdict with its exit
// code (1 a file cannot be read, 2 a data error, 3 an incomplete year, 0
// done, warnings or not).
//
// Interfaces for other subcommands:
//   CheckTexts  the whole check over two files already in memory, hourprep's
//               own run over them in memory included; prints nothing,
//               touches no file (the fuzz target and `run` use it).
//   CheckFiles  reads both files (gzip transparent), then CheckTexts.
//   RunCheck    the subcommand: CheckFiles, messages on `err`, the summary
//               (text or JSON) on `out`, the ledger CSV when asked.
// Nothing here keeps state between calls: calls may run side by side in
// threads.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hourprep/driver.h"
#include "metcore/completeness.h"
#include "metcore/diagnostics.h"
#include "metcore/input_file.h"
#include "metcore/ledger.h"

namespace check {

struct CheckOptions {
  std::string cards_path;    // the card-image file (hourprep's unit 8)
  std::string mixing_path;   // the mixing-height file (hourprep's unit 7)
  std::string ledger_path;   // --ledger FILE: the hour ledger as CSV; empty for none, "-" for `out`
  // --origins LEDGER: the hour ledger that metprep cards wrote with the card
  // file, whose origins the completeness counts; empty: origins unknown.
  std::string origins_path;
  bool json = false;         // --json: the summary as JSON on `out`
  double min_complete = metcore::kDefaultMinComplete;  // --min-complete
  std::size_t max_messages_per_kind = 10;  // 0 shows every message
  std::uint64_t max_input_bytes = metcore::kDefaultMaxInputBytes;  // what one file may unpack to
  bool durable = false;  // --durable: the ledger flushed to the disk before it replaces the old one
  // Whether the result keeps the hour ledger's rows (`ledger`); a caller
  // that neither writes nor reads them (the run) leaves them out.
  bool keep_ledger = true;
  // An observer of hourprep's run in the check, told of every hour (the
  // run's trace and categories); null for none.
  hourprep::HourObserver* observer = nullptr;
  // Whether the result keeps hourprep's run, met file and screen text for a
  // caller that writes them (the run), so that hourprep runs once.
  bool keep_hourprep_run = false;
};

// hourprep's run over the two files in memory, as the check made it.
struct HourprepRun {
  int exit_code = -1;      // 0 normal end, 2 data-error stop, 1 run-time error
  std::string met;         // the met file as it wrote it
  std::string screen;      // its screen text
  std::string report;      // its run-time error report, if it gave one
  hourprep::RunState state;
};

// Index of a kHourFields field.
enum HourField : std::size_t { kCeiling, kWindDirection, kWindSpeed, kTemperature, kTotalCover, kOpaqueCover };
inline constexpr std::size_t kHourFieldCount = 6;

// A field of a card image as its text stands, blanks stripped: the fields
// of the ledger are at most three columns wide.
class CardText {
 public:
  CardText() = default;
  explicit CardText(std::string_view text) : size_(static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 3))) {
    for (std::size_t i = 0; i < size_; ++i) chars_[i] = text[i];
  }
  // The first `size` (0 to 3) of the three characters at `text`, all of
  // which can be read.
  static CardText Prefix(const char* text, std::size_t size) {
    CardText card;
    card.size_ = static_cast<std::uint8_t>(size);
    for (std::size_t i = 0; i < 3; ++i) card.chars_[i] = i < size ? text[i] : '\0';
    return card;
  }
  std::string_view view() const { return {chars_.data(), size_}; }
  bool empty() const { return size_ == 0; }

 private:
  std::array<char, 3> chars_{};
  std::uint8_t size_ = 0;
};

// One row of the hour ledger: a line the year needs. Row 0 is the opening
// hour 00 of 1 January, row 24 (d - 1) + h hour h of day d, so the row of
// hour 00 of a day closes the day before; the last row is hour 00 of
// 1 January of the next year.
struct LedgerRow {
  std::size_t card_line = 0;  // 1-based line of the card file; 0 when absent
  // Why the line is not usable as it stands (a fault's short name, of static
  // storage); empty when it is.
  std::string_view fault;
  std::array<CardText, kHourFieldCount> values;  // card text, blanks stripped
  std::array<metcore::Origin, kHourFieldCount> origins{
      metcore::Origin::kAbsent, metcore::Origin::kAbsent, metcore::Origin::kAbsent,
      metcore::Origin::kAbsent, metcore::Origin::kAbsent, metcore::Origin::kAbsent};
};

// What hourprep does with the two files, from a run of hourprep itself.
struct HourprepWalk {
  bool stops = false;            // a fatal check (or a field it cannot convert) ends the run
  std::size_t stop_line = 0;     // the card line it stops at; 0 for a stop on the mixing-height file
  int days_written = 0;          // daily records in the met file
  std::size_t skipped_hours = 0; // loop hours skipped with KST 0 (hour check failed), before the file ends
  bool ends_early = false;       // the card file ends before the last day
  bool closing_line_absent = false;  // last hour 24 computed from the last line
  std::size_t lines_unread = 0;  // lines after the one that closes the last day
};

struct MixingSummary {
  bool header_readable = false;
  int station = 0;
  int year = 0;      // two digits, as in the file
  float latitude = 0.0f;
  float longitude = 0.0f;
  float zone = 0.0f;
  std::size_t daily_lines = 0;
  std::size_t daily_lines_needed = 0;  // days in year + 2
  bool dated = false;                  // month and day in columns 8-11
  std::size_t days_missing = 0;
};

struct CheckResult {
  metcore::ExitCode code = metcore::ExitCode::kDone;
  std::string verdict;  // "complete", "incomplete", "data error", "unreadable"
  std::string cards_file;
  std::string mixing_file;
  // The hour ledger whose origins were counted; empty when none was given
  // and every value on a card line counted as observed.
  std::string origins_file;

  int station = 0;         // of the card file's first line
  int year = 0;            // four digits: the year the ledger covers
  int two_digit_year = 0;  // as the files hold it
  int days_in_year = 0;    // as hourprep counts them: from the mixing-height header's year
  std::size_t card_lines = 0;
  std::size_t lines_needed = 0;   // 24 x days + 1
  std::size_t lines_present = 0;  // rows of the ledger that have their line
  std::size_t lines_not_cards = 0;  // lines that are not card images
  // Per field of kHourFields, the count of rows by origin.
  std::array<std::array<std::size_t, 11>, kHourFieldCount> origin_counts{};
  HourprepWalk walk;
  MixingSummary mixing;
  metcore::Completeness completeness;
  double min_complete = metcore::kDefaultMinComplete;
  bool complete = false;

  metcore::Diagnostics diagnostics;  // the messages shown (capped per kind)
  std::size_t errors = 0;            // every error, shown or not
  std::size_t warnings = 0;          // every warning, shown or not
  std::vector<LedgerRow> ledger;     // empty unless `keep_ledger`
  // With `keep_hourprep_run`; null when hourprep did not run (no card line).
  std::shared_ptr<HourprepRun> hourprep;

  std::size_t Count(HourField field, metcore::Origin origin) const {
    return origin_counts[field][static_cast<std::size_t>(origin)];
  }
};

// A file in memory and the name messages give it.
struct NamedText {
  std::string_view name;
  std::string_view text;
};

// The check of two files in memory; `cards_name` and `mixing_name` name them
// in messages. With `origins`, the hour ledger of metprep cards for the card
// file: the completeness counts by its origins (a carried value does not
// count), and a ledger of another card file is a data error.
CheckResult CheckTexts(std::string_view cards_name, std::string_view cards_text, std::string_view mixing_name,
                       std::string_view mixing_text, const CheckOptions& options,
                       const NamedText* origins = nullptr);

// Reads both files (and the origins ledger, when given), then checks them;
// a file that cannot be read gives exit code 1 with its message.
CheckResult CheckFiles(const CheckOptions& options);

// The hour ledger as CSV: date, hour, card_line, card_fault, then per field
// NAME and NAME_origin.
void WriteLedger(const CheckResult& result, std::ostream& out);

// The summary as text, and as JSON.
void WriteSummary(const CheckResult& result, std::ostream& out);
void WriteJson(const CheckResult& result, std::ostream& out);

// The subcommand: check, messages on `err`, summary on `out`, the ledger.
metcore::ExitCode RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err);

// The four-digit year of a two-digit one: 50 to 99 are 19xx, 00 to 49 20xx
// (the rule of leap years by 4 is then right for every year it gives).
int FourDigitYear(int two_digit_year);

}  // namespace check
