// The check of a card file and a mixing-height file: the sample year, each
// fault a new user meets with its message naming file and line, and the
// hour ledger.
#include <gtest/gtest.h>

#include <cstdio>

#include <sstream>
#include <string>
#include <vector>

#include "check/check.h"
#include "tests/support/test_support.h"

namespace {

using metcore::ExitCode;
using metcore::Origin;
using test_support::ReadFile;
using test_support::RunProcess;
using test_support::TempDir;

// The sample year's card file (expanded by unpakr) and its mixing-height file.
class SampleYear : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, because expanding the year takes a separate
  // process. The tests share the two texts and must change copies of them, or later tests would
  // see the changes.
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const std::string cards = dir_->File("sample_1989.cd144");
    // The "1" on standard input answers unpakr's question with the choice that expands the records
    // into full card images.
    const auto expand =
        RunProcess(UNPAKR_BIN, {std::string(SOURCE_DIR) + "/examples/sample_1989.cmp", cards}, "1\n");
    ASSERT_EQ(expand.exit_code, 0) << expand.err;
    cards_ = new std::string(ReadFile(cards));
    mixing_ = new std::string(ReadFile(std::string(SOURCE_DIR) + "/examples/sample_1989.mh"));
  }
  static void TearDownTestSuite() {
    delete cards_;
    delete mixing_;
    delete dir_;
  }

  // Cuts a text into lines that keep their ends: getline takes off the newline, which is put back,
  // and a carriage return before it stays in place. Join then restores a text that ends in a
  // newline byte for byte. Line n is at index n - 1, and column c of a line at index c - 1, which
  // the edits below rely on.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    return lines;
  }
  static std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
  }
  // Checks texts in memory. The two names need not exist as files; they are what the messages
  // print, so the expected places below begin with them. The default options keep the ledger rows
  // that several tests read.
  static check::CheckResult Check(const std::string& cards, const std::string& mixing) {
    return check::CheckTexts("cards.cd144", cards, "heights.mh", mixing, check::CheckOptions{});
  }
  static std::string Messages(const check::CheckResult& result) {
    std::ostringstream out;
    result.diagnostics.Print(out);
    return out.str();
  }

  // Static, because gtest makes a new fixture object for each test, and members of the object
  // would be lost between them.
  static TempDir* dir_;
  static std::string* cards_;
  static std::string* mixing_;
};

TempDir* SampleYear::dir_ = nullptr;
std::string* SampleYear::cards_ = nullptr;
std::string* SampleYear::mixing_ = nullptr;

// 365 days of 24 hours are 8760 lines, and the year needs one more: hour 00 of the next 1 January,
// which closes its last day. The sample lacks that line, which costs a note but leaves the verdict
// complete.
TEST_F(SampleYear, IsCompleteWithItsClosingHourAbsentAsANote) {
  const check::CheckResult result = Check(*cards_, *mixing_);
  EXPECT_EQ(result.code, ExitCode::kDone) << Messages(result);
  EXPECT_EQ(result.verdict, "complete");
  EXPECT_EQ(result.errors, 0u);
  EXPECT_EQ(result.year, 1989);
  EXPECT_EQ(result.days_in_year, 365);
  EXPECT_EQ(result.card_lines, 8760u);
  EXPECT_EQ(result.lines_needed, 8761u);
  EXPECT_EQ(result.lines_present, 8760u);
  EXPECT_EQ(result.walk.days_written, 365);
  EXPECT_TRUE(result.walk.closing_line_absent);
  EXPECT_EQ(result.ledger.back().card_line, 0u);
  ASSERT_EQ(result.diagnostics.messages().size(), 1u) << Messages(result);
  const metcore::Message& note = result.diagnostics.messages()[0];
  EXPECT_EQ(note.severity, metcore::Severity::kNote);
  // The missing line has no number of its own, so the note points at the last line present.
  EXPECT_EQ(note.where.line, 8760u);
  EXPECT_NE(note.text.find("1990-01-01 00"), std::string::npos);

  // Blank values per field, counted against the card file itself.
  std::size_t blank_speed = 0, blank_temperature = 0, blank_ceiling = 0;
  // Index 40 is column 41, the wind speed; index 46 is column 47, the temperature; index 13 is
  // column 14, the ceiling.
  for (const std::string& line : Lines(*cards_)) {
    if (line.substr(40, 2) == "  ") ++blank_speed;
    if (line.substr(46, 3) == "   ") ++blank_temperature;
    if (line.substr(13, 3) == "   ") ++blank_ceiling;
  }
  // Makes sure the sample has blank speeds at all, as two zero counts would also agree.
  EXPECT_GT(blank_speed, 0u);
  EXPECT_EQ(result.Count(check::kWindSpeed, Origin::kBlank), blank_speed);
  EXPECT_EQ(result.Count(check::kTemperature, Origin::kBlank), blank_temperature);
  EXPECT_EQ(result.Count(check::kCeiling, Origin::kBlank), blank_ceiling);
  // Each card line's speed is either observed or blank, so the two add up to the lines of the
  // file. The one absent value belongs to the closing hour.
  EXPECT_EQ(result.Count(check::kWindSpeed, Origin::kObserved) + blank_speed, 8760u);
  EXPECT_EQ(result.Count(check::kWindSpeed, Origin::kAbsent), 1u);
}

// Each fault of the table: its exit code, and a message naming the file and
// the line (or, for a file-wide verdict, the file) with the words that tell it.
TEST_F(SampleYear, FaultsGiveTheirExitCodeAndAMessageWithFileAndLine) {
  const std::vector<std::string> cards = Lines(*cards_);
  const std::vector<std::string> mixing = Lines(*mixing_);
  // Replaces the first line of the mixing-height file, which holds the position and zone, and
  // leaves the days as they are.
  auto with_header = [&](const std::string& header) {
    std::vector<std::string> lines = mixing;
    lines[0] = header;
    return Join(lines);
  };
  // The surface file stops at the end of 31 May (line 3624 is 31 May 23).
  const std::string may(Join({cards.begin(), cards.begin() + 3624}));
  // The mixing-height file cut after 100 lines.
  const std::string cut(Join({mixing.begin(), mixing.begin() + 100}));
  // A mixing-height file of 1988 with a surface file of 1989: every line's year one less.
  std::vector<std::string> other_year = mixing;
  // The year is in columns 6 and 7. It is written back with two digits, so 10 becomes 09 and the
  // columns after it don't move.
  for (std::string& line : other_year) {
    const int year = std::stoi(line.substr(5, 2)) - 1;
    line.replace(5, 2, (year < 10 ? "0" : "") + std::to_string(year));
  }
  // Line 100 (5 January 03) twice.
  std::vector<std::string> duplicated = cards;
  duplicated.insert(duplicated.begin() + 100, cards[99]);
  // 10 February missing: lines 962 to 985 (hours 00 to 23 of 10 February) removed.
  std::vector<std::string> missing_day = cards;
  // Index 0 is 1 January 00, so the 24 entries from index 961 to 984 run from 10 February 01 to 11
  // February 00. The first line after the gap moves up to number 962, which is where the error is
  // expected.
  missing_day.erase(missing_day.begin() + 24 * 40 + 1, missing_day.begin() + 24 * 41 + 1);
  const std::string compressed = ReadFile(std::string(SOURCE_DIR) + "/examples/sample_1989.cmp");
  // Lines 200 and 201 swapped.
  std::vector<std::string> swapped = cards;
  std::swap(swapped[199], swapped[200]);

  struct Case {
    const char* name;
    std::string cards;
    std::string mixing;
    ExitCode code;
    std::string where;  // "FILE:LINE:" or "FILE:" an error starts with
    std::string words;  // in that error
  };
  // A file that merely ends too early is incomplete; the other faults are data errors. In the
  // comma case column 17 is the comma itself, while the longitude case names column 19, where that
  // field begins. There -73.8 / 15 is -4.92 hours, which lies 9.9 hours from zone 5.
  const Case cases[] = {
      {"stopped in May", may, *mixing_, ExitCode::kIncomplete, "cards.cd144:3624:", "ends here"},
      {"cut mixing-height file", *cards_, cut, ExitCode::kIncomplete, "heights.mh:100:", "the file ends here"},
      {"compressed file as cards", compressed, *mixing_, ExitCode::kDataError, "cards.cd144:1:29:",
       "compressed surface file"},
      {"latitude with a comma", *cards_, with_header("1473589       42,7      73.8 5\r\n"), ExitCode::kDataError,
       "heights.mh:1:17:", "decimal comma"},
      {"east-positive longitude", *cards_, with_header("1473589       42.7     -73.8 5\r\n"),
       ExitCode::kDataError, "heights.mh:1:19:", "zone 5 is 9.9 hours from longitude -73.8"},
      {"mismatched years", *cards_, Join(other_year), ExitCode::kDataError, "heights.mh:1:6:",
       "year 88 where the card file"},
      {"duplicated hour", Join(duplicated), *mixing_, ExitCode::kDataError, "cards.cd144:101:8:",
       "same date and hour"},
      {"missing day", Join(missing_day), *mixing_, ExitCode::kDataError, "cards.cd144:962:",
       "a day is missing"},
      {"hours out of order", Join(swapped), *mixing_, ExitCode::kDataError, "cards.cd144:201:8:",
       "comes after"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const check::CheckResult result = Check(c.cards, c.mixing);
    EXPECT_EQ(result.code, c.code) << Messages(result);
    bool found = false;
    for (const metcore::Message& message : result.diagnostics.messages()) {
      const std::string printed = metcore::FormatMessage(message);
      // rfind with position 0 tests whether the message starts with the expected place. One and
      // the same message must be an error, stand at that place and contain the words; a warning
      // there does not count.
      if (message.severity == metcore::Severity::kError && printed.rfind(c.where, 0) == 0 &&
          printed.find(c.words) != std::string::npos)
        found = true;
    }
    EXPECT_TRUE(found) << "no error at " << c.where << " with '" << c.words << "' in\n" << Messages(result);
    // Without the ledger's rows (as the run checks): the same messages and counts.
    check::CheckOptions lean_options;
    // Dropping the rows must change nothing else. The counts by origin therefore can't be worked
    // out from the ledger afterwards, but have to be kept during the check.
    lean_options.keep_ledger = false;
    const check::CheckResult lean = check::CheckTexts("cards.cd144", c.cards, "heights.mh", c.mixing, lean_options);
    EXPECT_EQ(Messages(lean), Messages(result));
    EXPECT_EQ(lean.origin_counts, result.origin_counts);
    EXPECT_EQ(lean.lines_present, result.lines_present);
    EXPECT_TRUE(lean.ledger.empty());
  }
}

TEST_F(SampleYear, HeaderFieldsOutOfRangeAndPolarLatitudes) {
  const std::vector<std::string> mixing = Lines(*mixing_);
  struct Case {
    const char* header;
    std::string words;
    ExitCode code;
  };
  // The zone is compared with longitude / 15: 97.5 gives 6.5, which is 1.5 hours from zone 5 and
  // only a warning, where the 9.9 hours of the table above are an error. The other headers stop
  // the file from being used and give a data error.
  const Case cases[] = {
      // Beyond the polar circle the sun neither rises nor sets in midsummer.
      {"1473589       70.0      73.8 5\r\n", "does not rise or set", ExitCode::kDataError},
      {"1473589       95.0      73.8 5\r\n", "latitude 95.0 is outside -90 to 90", ExitCode::kDataError},
      {"1473589       42.7     190.0 5\r\n", "longitude 190.0 is outside", ExitCode::kDataError},
      // 1.5 hours apart: a warning only.
      {"1473589       42.7      97.5 5\r\n", "zone 5 is 1.5 hours from longitude 97.5", ExitCode::kDone},
      {"1473589       42.7      73.8 x\r\n", "zone (columns 29-30)", ExitCode::kDataError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    std::vector<std::string> lines = mixing;
    lines[0] = c.header;
    const check::CheckResult result = Check(*cards_, Join(lines));
    EXPECT_EQ(result.code, c.code) << Messages(result);
    // The words and the place are each looked for in the whole output, so this doesn't show that
    // they stand in the same message.
    EXPECT_NE(Messages(result).find(c.words), std::string::npos) << Messages(result);
    EXPECT_NE(Messages(result).find("heights.mh:1:"), std::string::npos);
  }
}

TEST_F(SampleYear, AMixingHeightOfZeroCountsAndANegativeOneIsOutOfRange) {
  std::vector<std::string> lines = Lines(*mixing_);
  // A stable surface layer every morning of January: 0 m, as Holzworth's
  // method gives it. Still complete.
  for (int day = 1; day <= 31; ++day) lines[static_cast<std::size_t>(day) + 1].replace(12, 5, "    0");
  const check::CheckResult zero = Check(*cards_, Join(lines));
  EXPECT_EQ(zero.code, ExitCode::kDone) << Messages(zero);
  EXPECT_EQ(Messages(zero).find("mixing height"), std::string::npos) << Messages(zero);
  lines[5].replace(12, 5, "  -10");
  const check::CheckResult negative = Check(*cards_, Join(lines));
  EXPECT_NE(Messages(negative).find("heights.mh:6:13: warning: the morning mixing height -10 is negative"),
            std::string::npos)
      << Messages(negative);
}

TEST_F(SampleYear, ABytePastPrintableAsciiIsNamedByItsColumn) {
  const std::vector<std::string> lines = Lines(*cards_);
  // Columns 8 and 9, 16 and 17, and 64 and 65 lie on either side of a multiple of eight, where a
  // scan that takes eight bytes at a time passes to its next word. The sample's lines have 79
  // columns and CR LF, so column 80 overwrites the carriage return and leaves a line of 80
  // columns, a length the check accepts.
  for (const std::size_t column : {1, 7, 8, 9, 16, 17, 40, 64, 65, 79, 80}) {
    // 0x1F and 0x7F are the nearest bytes outside the printable range of 0x20 to 0x7E. From 0x80
    // up a byte is negative where char is signed, so a plain comparison of chars would treat it
    // differently.
    for (const unsigned char byte : {0x00, 0x01, 0x1F, 0x7F, 0x80, 0xC3, 0xFF}) {
      std::vector<std::string> changed = lines;
      changed[100][column - 1] = static_cast<char>(byte);
      const check::CheckResult result = Check(Join(changed), *mixing_);
      char expected[64];
      // The byte is kept unsigned up to here; as a negative char 0xFF would print with more than
      // two digits.
      std::snprintf(expected, sizeof expected, "cards.cd144:101:%zu: error: byte 0x%02X in a card image", column,
                    byte);
      EXPECT_NE(Messages(result).find(expected), std::string::npos) << expected << "\n" << Messages(result);
      EXPECT_EQ(result.code, ExitCode::kDataError);
    }
  }
  // Every printable byte is a byte of a card image (a letter in the
  // remarks, say).
  std::vector<std::string> changed = lines;
  for (char c = 0x20; c < 0x7F; ++c) changed[200 + (c - 0x20)][70] = c;
  EXPECT_EQ(Messages(Check(Join(changed), *mixing_)).find("error: byte"), std::string::npos);
}

TEST_F(SampleYear, CardLinesThatAreNotCardImagesOrAreOutOfRange) {
  const std::vector<std::string> cards = Lines(*cards_);
  struct Case {
    std::size_t line;
    std::string text;  // replaces the line (with CR LF)
    std::string where;
    std::string words;
    ExitCode code;
  };
  std::string letter = cards[499];
  letter[47] = 'x';  // temperature column 48
  // Cuts the line to 70 columns and gives it back its line end. The error names column 71, the
  // first one missing.
  std::string short_line = cards[499].substr(0, 70) + "\r\n";
  std::string overpunch = cards[499];
  overpunch.replace(40, 2, "}5");
  std::string direction = cards[499];
  direction.replace(38, 2, "45");
  std::string other_station = cards[499];
  other_station.replace(0, 5, "94728");
  // Each place is the line with the column at fault, or the first column of the field. A wind
  // direction of 45 is out of range but still a number hourprep can read, so it alone leaves the
  // exit code at done.
  const Case cases[] = {
      {500, letter, "cards.cd144:500:48:", "temperature (columns 47-49)", ExitCode::kDataError},
      {500, short_line, "cards.cd144:500:71:", "79 or 80 columns, this line has 70", ExitCode::kDataError},
      {500, overpunch, "cards.cd144:500:41:", "overpunch", ExitCode::kDataError},
      {500, direction, "cards.cd144:500:39:", "outside 00 to 36", ExitCode::kDone},
      {500, other_station, "cards.cd144:500:1:", "station 94728", ExitCode::kDataError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    std::vector<std::string> lines = cards;
    lines[c.line - 1] = c.text;
    const check::CheckResult result = Check(Join(lines), *mixing_);
    EXPECT_EQ(result.code, c.code) << Messages(result);
    EXPECT_NE(Messages(result).find(c.where), std::string::npos) << Messages(result);
    EXPECT_NE(Messages(result).find(c.words), std::string::npos) << Messages(result);
  }
}

// A height hourprep cannot convert stops hourprep itself where it reads it:
// the check says so from hourprep's own run, with the days written before.
TEST_F(SampleYear, AMixingHeightHourprepCannotConvertStopsItThere) {
  std::vector<std::string> mixing = Lines(*mixing_);
  mixing[99].replace(12, 5, "  3x6");  // the morning height of 7 April
  const check::CheckResult result = Check(*cards_, Join(mixing));
  EXPECT_EQ(result.code, ExitCode::kDataError);
  // The walk follows hourprep through the files and records that it stops, with the days finished
  // by then. The test gives a range around the changed line instead of an exact count.
  EXPECT_TRUE(result.walk.stops);
  EXPECT_GT(result.walk.days_written, 90);
  EXPECT_LT(result.walk.days_written, 100);
  // This message comes from the run and not from reading a line, so it names the file without a
  // line number.
  EXPECT_NE(Messages(result).find("heights.mh: error: hourprep stops reading this file: run-time error F6103"),
            std::string::npos)
      << Messages(result);
}

// The mixing heights come from an upper-air station, seldom the surface
// station itself: a note naming both, not an error.
TEST_F(SampleYear, AMixingHeightFileOfTheUpperAirStationIsANote) {
  std::vector<std::string> mixing = Lines(*mixing_);
  // The number is changed on every line, header included, so the file still agrees with itself and
  // differs only from the card file. A single card with another station, as in the test above, is
  // an error.
  for (std::string& line : mixing) line.replace(0, 5, "72558");
  const check::CheckResult result = Check(*cards_, Join(mixing));
  EXPECT_EQ(result.code, ExitCode::kDone) << Messages(result);
  EXPECT_EQ(result.errors, 0u);
  EXPECT_NE(Messages(result).find("heights.mh:1:1: note: upper-air station 72558 with surface station 14735"),
            std::string::npos)
      << Messages(result);
}

TEST_F(SampleYear, AMissingHourIsSkippedWithAWarningAndCountedAbsent) {
  std::vector<std::string> lines = Lines(*cards_);
  lines.erase(lines.begin() + 2000);  // line 2001: 25 March 08
  const check::CheckResult result = Check(Join(lines), *mixing_);
  EXPECT_EQ(result.code, ExitCode::kDone) << Messages(result);
  EXPECT_EQ(result.walk.skipped_hours, 1u);
  EXPECT_NE(Messages(result).find("cards.cd144:2001: warning: hourprep skips hour 08 of 1989-03-25"),
            std::string::npos)
      << Messages(result);
  // The ledger goes by hours and not by card lines, so row 2000 is still 25 March 08, now without
  // a card, and the rows after it keep their places.
  EXPECT_EQ(result.ledger[2000].card_line, 0u);
  EXPECT_EQ(result.ledger[2000].origins[check::kTemperature], Origin::kAbsent);
}

// With the next year's hour 00 the year has every line it needs; lines after
// it, and a blank line after the mixing-height file's last day, are not read.
TEST_F(SampleYear, ClosingHourPresentAndLinesBeyondTheYear) {
  std::vector<std::string> lines = Lines(*cards_);
  std::string closing = lines.back();
  // Columns 6 to 13 hold year, month, day and hour, which makes this 1 January 1990 at 00. The
  // observed values are those of the year's last hour.
  closing.replace(5, 8, "90010100");
  lines.push_back(closing);
  const check::CheckResult closed = Check(Join(lines), *mixing_ + "\r\n");
  EXPECT_EQ(closed.code, ExitCode::kDone) << Messages(closed);
  EXPECT_EQ(closed.lines_present, 8761u);
  EXPECT_FALSE(closed.walk.closing_line_absent);
  // With the closing hour there, the note about its absence has to go.
  EXPECT_EQ(Messages(closed).find("note:"), std::string::npos) << Messages(closed);
  EXPECT_NE(Messages(closed).find("heights.mh:369: warning: 1 line after the day after the year"),
            std::string::npos)
      << Messages(closed);

  // The second copy has the same date and hour as the line before it, but it comes after the year
  // is closed, so it is counted as a line beyond the year and not reported as a duplicate.
  lines.push_back(closing);
  const check::CheckResult extra = Check(Join(lines), *mixing_);
  EXPECT_NE(Messages(extra).find("cards.cd144:8762: warning: 1 line after the one that closes the year"),
            std::string::npos)
      << Messages(extra);
}

TEST_F(SampleYear, LedgerHasARowPerLineTheYearNeeds) {
  const check::CheckResult result = Check(*cards_, *mixing_);
  std::ostringstream out;
  check::WriteLedger(result, out);
  const std::vector<std::string> rows = Lines(out.str());
  // One heading and 8761 rows, the closing hour among them although the card file has no line for
  // it.
  ASSERT_EQ(rows.size(), 8762u);
  EXPECT_EQ(rows[0],
            "date,hour,card_line,card_fault,ceiling,ceiling_origin,wind_direction,wind_direction_origin,"
            "wind_speed,wind_speed_origin,temperature,temperature_origin,total_cover,total_cover_origin,"
            "opaque_cover,opaque_cover_origin\n");
  // The first line: 1 January 00, "1473589010100121 ... 2807 20 6 ... 5".
  EXPECT_EQ(rows[1], "1989-01-01,00,1,,121,observed,28,observed,07,observed,20,observed,6,observed,5,observed\n");
  // An absent hour leaves the card line empty instead of writing 0, and its values are empty with
  // the origin absent, which keeps it apart from a card whose fields are blank.
  EXPECT_EQ(rows[8761], "1990-01-01,00,,,,absent,,absent,,absent,,absent,,absent,,absent\n");
}

// The subcommand as a user runs it: the exit code, the ledger file, the JSON.
TEST_F(SampleYear, CommandLineWritesTheLedgerAndTheJsonSummary) {
  TempDir dir;
  test_support::WriteFile(dir.File("cards"), *cards_);
  const std::string mixing = std::string(SOURCE_DIR) + "/examples/sample_1989.mh";
  // With --json the summary goes to standard output, and its first character must be the opening
  // brace, with no other text before it.
  const auto json = RunProcess(METPREP_BIN, {"check", dir.File("cards"), mixing, "--json", "--ledger",
                                             dir.File("ledger.csv")});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out.front(), '{');
  EXPECT_NE(json.out.find("\"verdict\": \"complete\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"lines_present\": 8760"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"closing_line_absent\": true"), std::string::npos) << json.out;
  EXPECT_EQ(Lines(ReadFile(dir.File("ledger.csv"))).size(), 8762u);

  std::vector<std::string> lines = Lines(*cards_);
  // 31 + 28 + 31 + 30 + 31 = 151 days of 24 hours are 3624 lines, the end of 31 May.
  lines.resize(3624);
  test_support::WriteFile(dir.File("may"), Join(lines));
  const auto may = RunProcess(METPREP_BIN, {"check", dir.File("may"), mixing});
  // An incomplete year exits with 3, so a script can tell it from a fault in the data. The error
  // goes to standard error and the verdict to standard output.
  EXPECT_EQ(may.exit_code, 3);
  EXPECT_NE(may.err.find(dir.File("may") + ":3624: error:"), std::string::npos) << may.err;
  EXPECT_NE(may.out.find("verdict: incomplete (exit 3)"), std::string::npos) << may.out;
}

TEST(CheckFiles, AFileThatCannotBeReadIsExitCodeOne) {
  check::CheckOptions options;
  options.cards_path = "/nonexistent/cards.cd144";
  // This file exists, so the missing card file is the only reason for the failure.
  options.mixing_path = std::string(SOURCE_DIR) + "/examples/sample_1989.mh";
  std::ostringstream out, err;
  // Calls the check directly with two streams instead of starting the program. A file that can't
  // be opened is a run-time failure and not a data error, and its message has no line number.
  EXPECT_EQ(check::RunCheck(options, out, err), ExitCode::kRunTime);
  EXPECT_NE(err.str().find("/nonexistent/cards.cd144: error: cannot read"), std::string::npos) << err.str();
}

}  // namespace
