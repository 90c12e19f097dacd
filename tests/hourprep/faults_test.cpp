// hourprep against faults of its files and data, run as a program: inputs
// that are missing or unreadable, a met file that cannot be created or whose
// disk fills up, NUL bytes, very long lines, other line ends and blank lines.
// Each ends with its report or stop and exit code, and the met file is left
// complete, with the days finished before a stop, or not at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::FileExists;
using test_support::ProcessResult;
using test_support::ReadFile;
using test_support::RunProcess;
using test_support::TempDir;
using test_support::WriteFile;

constexpr int kStation = 14735;
const std::string kMissingData = "\r\n*****DATA IS MISSING. PLEASE CORRECT INPUT FILE*****";
const std::string kStop = "\r\nStop - Program terminated.\r\n\r\n";

std::string Report(const std::string& number, const std::string& statement, const std::string& name,
                   const std::string& message) {
  return "\r\nrun-time error " + number + ": " + statement + "(" + name + ")\r\n- " + message + "\r\n";
}

// One 79-column card image.
std::string Card(int day, int hour, char cover = '5') {
  char line[128];
  std::snprintf(line, sizeof line, "%05d%02d%02d%02d%02d%-3.3s%22s%02d%02d%4s%3d%29s%c", kStation, 89, 1, day, hour,
                hour % 7 == 0 ? "---" : "080", "", 1 + (hour * 3 + day) % 36, (hour * 7 + day) % 15, "", 20 + hour, "",
                cover);
  return line;
}

// Hours 00 to 23 of the first `days` days of January 1989, one card a line.
std::vector<std::string> Cards(int days) {
  std::vector<std::string> cards;
  for (int day = 1; day <= days; ++day)
    for (int hour = 0; hour < 24; ++hour) cards.push_back(Card(day, hour, "0123456789-"[(hour + day) % 11]));
  return cards;
}

std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n", bool final_end = true) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i + 1 < lines.size() || final_end ? end : "");
  return text;
}

// Header, the day before, every day of the year and the day after.
std::vector<std::string> MixingHeights() {
  std::vector<std::string> lines = {"1111189       400       750 5"};
  char line[64];
  for (int k = 1; k <= 367; ++k) {
    std::snprintf(line, sizeof line, "%05d%02d%5s%5d%13s%5d", k == 2 ? 22222 : 11111, 89, "", 300 + k % 50, "",
                  1500 + k % 90);
    lines.push_back(line);
  }
  return lines;
}

// The screen up to and including the end of its `count`th line.
std::string FirstLines(const std::string& out, int count) {
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    at = out.find("\r\n", at);
    if (at == std::string::npos) return "<fewer lines than " + std::to_string(count) + ">";
    at += 2;
  }
  return out.substr(0, at);
}

// The met file of a run stopped after `days` finished days: the same bytes
// as a complete run's up to that day, then the end mark.
std::string MetFileAfter(const std::string& complete, int days) {
  return complete.substr(0, 1 + 18 + 696 * static_cast<std::size_t>(days)) + "\x82";
}

class HourprepFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = dir_.File("sfc");
    mixing_ = dir_.File("mh");
    met_ = dir_.File("met");
    mixing_text_ = Join(MixingHeights());
    WriteFile(mixing_, mixing_text_);
    // The reference: two whole days, every line ended by CR LF.
    reference_ = Run(Join(Cards(2)));
    ASSERT_EQ(reference_.exit_code, 0) << reference_.err;
    ASSERT_EQ(reference_.err, "");
    reference_met_ = ReadFile(met_);
    ASSERT_EQ(reference_met_.size(), 1u + 18 + 696 * 2 + 1);
  }

  // Runs hourprep on `surface` text and the mixing heights, the met file
  // going to `met` (by default a fresh file in the folder).
  ProcessResult Run(const std::string& surface, const std::string& met = "") {
    WriteFile(surface_, surface);
    if (FileExists(met_)) std::remove(met_.c_str());
    return RunProcess(HOURPREP_BIN, {surface_, mixing_, met.empty() ? met_ : met});
  }

  // The station header lines alone: a run that ended before its met file was
  // bound. With the source line too: one that ended during the first day.
  std::string StationHeader() const { return FirstLines(reference_.out, 3); }
  std::string StartOfRun() const { return FirstLines(reference_.out, 4); }

  TempDir dir_;
  std::string surface_, mixing_, met_, mixing_text_;
  ProcessResult reference_;
  std::string reference_met_;
};

TEST_F(HourprepFaults, InputsThatCannotBeOpened) {
  mkdir(dir_.File("folder").c_str(), 0755);
  const std::string cards = Join(Cards(2));
  WriteFile(surface_, cards);
  struct Row {
    std::string surface, mixing, report;
  } rows[] = {
      {dir_.File("none"), mixing_, Report("F6416", "OPEN", dir_.File("none"), "file not found")},
      {dir_.File("folder"), mixing_, Report("F6414", "OPEN", dir_.File("folder"), "access not allowed")},
      {surface_, dir_.File("none"), Report("F6416", "OPEN", dir_.File("none"), "file not found")},
      {surface_, dir_.File("folder"), Report("F6414", "OPEN", dir_.File("folder"), "access not allowed")},
  };
  std::remove(met_.c_str());
  for (const Row& row : rows) {
    ProcessResult result = RunProcess(HOURPREP_BIN, {row.surface, row.mixing, met_});
    EXPECT_EQ(result.exit_code, 1) << row.report;
    EXPECT_EQ(result.err, row.report);
    EXPECT_EQ(result.out, "") << row.report;
    EXPECT_FALSE(FileExists(met_)) << row.report;
  }
}

TEST_F(HourprepFaults, InputWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root, which reads a file of mode 000 all the same";
  WriteFile(surface_, Join(Cards(2)));
  chmod(mixing_.c_str(), 0);
  std::remove(met_.c_str());
  ProcessResult result = RunProcess(HOURPREP_BIN, {surface_, mixing_, met_});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, Report("F6414", "OPEN", mixing_, "access not allowed"));
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(FileExists(met_));
}

TEST_F(HourprepFaults, MetFileThatCannotBeCreated) {
  mkdir(dir_.File("folder").c_str(), 0755);
  struct Row {
    std::string met, report;
  } rows[] = {
      {dir_.File("folder"), Report("F6414", "OPEN", dir_.File("folder"), "access not allowed")},
      {dir_.File("none/met"), Report("F6414", "OPEN", dir_.File("none/met"), "access not allowed")},
      {surface_ + "/met", Report("F6414", "OPEN", surface_ + "/met", "access not allowed")},  // a path through a file
  };
  for (const Row& row : rows) {
    ProcessResult result = Run(Join(Cards(2)), row.met);
    EXPECT_EQ(result.exit_code, 1) << row.met;
    EXPECT_EQ(result.err, row.report);
    // The station header has been shown; the met file is bound after it.
    EXPECT_EQ(result.out, StationHeader()) << row.met;
  }
}

TEST_F(HourprepFaults, MetFileInAPlaceThatIsNotWritable) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root, who may write into read-only folders and /proc/version";
  std::string read_only = dir_.File("read-only");
  mkdir(read_only.c_str(), 0555);
  for (const std::string& met : {read_only + "/met", std::string("/proc/version")}) {
    ProcessResult result = Run(Join(Cards(2)), met);
    EXPECT_EQ(result.exit_code, 1) << met;
    EXPECT_EQ(result.err, Report("F6414", "OPEN", met, "access not allowed"));
    EXPECT_EQ(result.out, StationHeader()) << met;
  }
  EXPECT_FALSE(FileExists(read_only + "/met"));
}

TEST_F(HourprepFaults, MetFileOnAFullDevice) {
  // Two days fill the file buffer while the second daily record is written:
  // the WRITE fails, and the run ends there, before its closing lines.
  ProcessResult two_days = Run(Join(Cards(2)), "/dev/full");
  EXPECT_EQ(two_days.exit_code, 1);
  EXPECT_EQ(two_days.err, Report("F6422", "WRITE", "/dev/full", "no space left on device"));
  EXPECT_EQ(two_days.out, StartOfRun());

  // One day fits the buffer: the failure comes when the file is closed, after
  // the stop message, and still ends the run with a run-time error.
  ProcessResult one_day_on_disk = Run(Join(Cards(1)));
  ASSERT_EQ(one_day_on_disk.exit_code, 0);
  ProcessResult one_day = Run(Join(Cards(1)), "/dev/full");
  EXPECT_EQ(one_day.exit_code, 1);
  EXPECT_EQ(one_day.err, Report("F6422", "CLOSE", "/dev/full", "no space left on device"));
  EXPECT_EQ(one_day.out, one_day_on_disk.out);
}

TEST_F(HourprepFaults, DiskFillsUpInTheMiddleOfTheRun) {
  // A file size limit stands in for a disk that fills up: the limit is a few
  // kilobytes, far less than the month's met file.
  const std::string month = Join(Cards(31));
  ProcessResult complete = Run(month);
  ASSERT_EQ(complete.exit_code, 0);
  const std::string complete_met = ReadFile(met_);
  WriteFile(surface_, month);
  std::remove(met_.c_str());
  ProcessResult result = RunProcess("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 4; exec \"$0\" \"$@\"", HOURPREP_BIN,
                                                surface_, mixing_, met_});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, Report("F6422", "WRITE", met_, "no space left on device"));
  EXPECT_EQ(result.out, StartOfRun());
  // The file is cut back to the header and the whole days that reached the
  // disk, and ends with its end-of-file mark.
  const std::string left = ReadFile(met_);
  ASSERT_GE(left.size(), 20u + 696);
  EXPECT_LT(left.size(), complete_met.size());
  EXPECT_EQ((left.size() - 20) % 696, 0u) << left.size();
  EXPECT_EQ(left.substr(0, left.size() - 1), complete_met.substr(0, left.size() - 1));
  EXPECT_EQ(left.back(), '\x82');
  ProcessResult listing = RunProcess(DAYLIST_BIN, {met_});
  EXPECT_EQ(listing.exit_code, 0) << listing.err;
}

TEST_F(HourprepFaults, NulBytesInTheSurfaceFile) {
  struct Row {
    const char* name;
    std::size_t column;  // counting from 1; 0 for a whole line of NUL bytes
    int exit_code;
    std::string messages;  // between the source line and the closing line
  } rows[] = {
      {"in a column that is not read", 20, 0, ""},
      {"as the cloud cover", 79, 0,
       std::string("\r\nTHE CHARACTER ") + '\0' + " IS NOT ALLOWABLE. CLOUD COVER DFAULTS TO 10."},
      {"in the station number", 3, 1, ""},
      {"as the whole line", 0, 1, ""},
  };
  for (Row& row : rows) {
    std::vector<std::string> cards = Cards(2);
    std::string& card = cards[5];  // hour 05 of 1 January
    if (row.column == 0) {
      card = std::string(40, '\0');
    } else {
      card[row.column - 1] = '\0';
    }
    ProcessResult result = Run(Join(cards));
    EXPECT_EQ(result.exit_code, row.exit_code) << row.name;
    if (row.exit_code == 0) {
      EXPECT_EQ(result.err, "") << row.name;
      EXPECT_EQ(result.out, StartOfRun().substr(0, StartOfRun().size() - 2) + row.messages +
                                reference_.out.substr(StartOfRun().size() - 2))
          << row.name;
      EXPECT_EQ(ReadFile(met_).size(), reference_met_.size()) << row.name;
      if (row.messages.empty()) {
        EXPECT_EQ(ReadFile(met_), reference_met_) << row.name;
      }
    } else {
      EXPECT_EQ(result.err, Report("F6101", "READ", surface_, "invalid INTEGER")) << row.name;
      EXPECT_EQ(result.out, StartOfRun()) << row.name;
      // The header record only: no day was finished.
      EXPECT_EQ(ReadFile(met_), MetFileAfter(reference_met_, 0)) << row.name;
    }
  }
}

TEST_F(HourprepFaults, VeryLongLines) {
  const std::string megabyte(1 << 20, ' ');
  // Columns after the card image are not read, however many there are.
  std::vector<std::string> cards = Cards(2);
  cards[5] += megabyte;
  ProcessResult long_line = Run(Join(cards));
  EXPECT_EQ(long_line.exit_code, 0);
  EXPECT_EQ(long_line.out, reference_.out);
  EXPECT_EQ(ReadFile(met_), reference_met_);

  // A whole file of one line without a line end: the opening record, then
  // the end of the file where the second record should be.
  ProcessResult one_line = Run(Cards(1)[0] + megabyte);
  EXPECT_EQ(one_line.exit_code, 1);
  EXPECT_EQ(one_line.err, Report("F6501", "READ", surface_, "end of file encountered"));
  EXPECT_EQ(one_line.out, StationHeader());
  EXPECT_FALSE(FileExists(met_));

  ProcessResult garbage = Run(std::string(1 << 20, 'x'));
  EXPECT_EQ(garbage.exit_code, 1);
  EXPECT_EQ(garbage.err, Report("F6101", "READ", surface_, "invalid INTEGER"));
  EXPECT_EQ(garbage.out, "");
  EXPECT_FALSE(FileExists(met_));
}

TEST_F(HourprepFaults, LineEnds) {
  // LF alone, or no line end after the last line, read as CR LF does.
  for (const std::string& surface : {Join(Cards(2), "\n"), Join(Cards(2), "\r\n", false)}) {
    ProcessResult result = Run(surface);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, reference_.out);
    EXPECT_EQ(ReadFile(met_), reference_met_);
  }
  WriteFile(mixing_, Join(MixingHeights(), "\r\n", false));
  ProcessResult mixing_unended = Run(Join(Cards(2)));
  EXPECT_EQ(mixing_unended.exit_code, 0);
  EXPECT_EQ(ReadFile(met_), reference_met_);

  // CR alone ends no line: the whole file is one line, whose fields end at
  // its first CR.
  ProcessResult surface_cr = Run(Join(Cards(2), "\r"));
  EXPECT_EQ(surface_cr.exit_code, 1);
  EXPECT_EQ(surface_cr.err, Report("F6501", "READ", surface_, "end of file encountered"));
  EXPECT_EQ(surface_cr.out, StationHeader());
  EXPECT_FALSE(FileExists(met_));

  WriteFile(mixing_, Join(MixingHeights(), "\r"));
  ProcessResult mixing_cr = Run(Join(Cards(2)));
  EXPECT_EQ(mixing_cr.exit_code, 1);
  EXPECT_EQ(mixing_cr.err, Report("F6501", "READ", mixing_, "end of file encountered"));
  EXPECT_EQ(mixing_cr.out, StationHeader());
  EXPECT_FALSE(FileExists(met_));
}

TEST_F(HourprepFaults, BlankLinesAndEmptyFiles) {
  // A blank line in place of hour 05 of 2 January reads as station 0.
  std::vector<std::string> cards = Cards(2);
  cards[24 + 5] = "";
  ProcessResult blank = Run(Join(cards));
  EXPECT_EQ(blank.exit_code, 2);
  EXPECT_EQ(blank.err, "");
  EXPECT_EQ(blank.out, StartOfRun().substr(0, StartOfRun().size() - 2) +
                           "\r\nID DOES NOT MATCH IN RECORD #   29  ID ON TAPE IS     0 ID REQUESTED IS 14735" +
                           kMissingData + kStop);
  EXPECT_EQ(ReadFile(met_), MetFileAfter(reference_met_, 1));

  ProcessResult empty_surface = Run("");
  EXPECT_EQ(empty_surface.exit_code, 1);
  EXPECT_EQ(empty_surface.err, Report("F6501", "READ", surface_, "end of file encountered"));
  EXPECT_EQ(empty_surface.out, "");

  WriteFile(mixing_, "");
  ProcessResult empty_mixing = Run(Join(Cards(2)));
  EXPECT_EQ(empty_mixing.exit_code, 1);
  EXPECT_EQ(empty_mixing.err, Report("F6501", "READ", mixing_, "end of file encountered"));
  EXPECT_EQ(empty_mixing.out, "");
  EXPECT_FALSE(FileExists(met_));
}

}  // namespace
