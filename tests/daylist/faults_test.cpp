// daylist against faults of its met file, run as a program: the file cut at
// every byte of its records, a file that cannot be opened or read, devices
// and NUL bytes in place of a met file. Each run ends with its run-time
// error report after the days read before the fault, or lists the file whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "common/segmented_file.h"
#include "metfile/met_record.h"
#include "tests/support/test_support.h"

namespace daylist {
namespace {

using metfile::DailyRecord;
using metfile::EncodeDailyRecord;
using metfile::EncodeHeaderRecord;
using metfile::HeaderRecord;
using test_support::Child;
using test_support::ChildResult;
using test_support::FileExists;
using test_support::ProcessResult;
using test_support::ReadFile;
using test_support::RunProcess;
using test_support::TempDir;
using test_support::WaitUntil;
using test_support::WriteFile;

const std::string kStopMessage = "Stop - Program terminated.\r\n\r\n";

std::string Report(const std::string& number, const std::string& statement, const std::string& name,
                   const std::string& message) {
  return "\r\nrun-time error " + number + ": " + statement + "(" + name + ")\r\n- " + message + "\r\n";
}

DailyRecord Day(int julian_day) {
  DailyRecord day;
  day.JYR = 89;
  day.IMO = 1;
  day.JDAY = static_cast<float>(julian_day);
  for (int h = 0; h < static_cast<int>(metfile::kHoursPerDay); ++h) {
    day.KST[h] = 1 + (h + julian_day) % 7;
    day.SPEED[h] = 0.5F * static_cast<float>(h + julian_day);
    day.TEMP[h] = 270.0F + static_cast<float>(h);
    day.AFV[h] = 15.0F * static_cast<float>(h);
    day.FVR[h] = 15.0F * static_cast<float>(h) + 3.0F;
    day.HLH1[h] = 300.0F + static_cast<float>(h);
    day.HLH2[h] = 1500.0F + static_cast<float>(h + julian_day);
  }
  return day;
}

// The header record and `days` daily records as a complete segmented file.
std::string MetFile(int days) {
  std::string file(1, static_cast<char>(common::kLeadByte));
  common::AppendSegmentedRecord(file, EncodeHeaderRecord({14735, 89, 22222, 88}));
  for (int d = 1; d <= days; ++d) common::AppendSegmentedRecord(file, EncodeDailyRecord(Day(d)));
  file.push_back(static_cast<char>(common::kEndMark));
  return file;
}

class DaylistFaults : public ::testing::Test {
 protected:
  ProcessResult ListBytes(const std::string& bytes) {
    WriteFile(path_, bytes);
    return RunProcess(DAYLIST_BIN, {path_});
  }

  TempDir dir_;
  std::string path_ = dir_.File("met");
};

TEST_F(DaylistFaults, FileCutAtEveryByteOfItsRecords) {
  // What the screen shows once the header and k days have been read: the
  // complete file's listing up to its stop message, whose line end comes
  // from the closing of the screen instead.
  std::vector<std::string> listed;
  for (int days = 0; days <= 2; ++days) {
    ProcessResult whole = ListBytes(MetFile(days));
    ASSERT_EQ(whole.exit_code, 0) << whole.err;
    ASSERT_GE(whole.out.size(), kStopMessage.size());
    ASSERT_EQ(whole.out.substr(whole.out.size() - kStopMessage.size()), kStopMessage);
    listed.push_back(whole.out.substr(0, whole.out.size() - kStopMessage.size()));
  }
  const std::string file = MetFile(2);
  ASSERT_EQ(file.size(), 1u + 18 + 2 * 696 + 1);
  // Where each record ends: the lead byte, the header, day 1, day 2.
  const std::size_t ends[] = {1, 19, 19 + 696, 19 + 2 * 696};
  const std::string end_of_file = Report("F6501", "READ", path_, "end of file encountered");
  const std::string illegal = Report("F6419", "READ", path_, "illegal structure for unformatted file");

  for (std::size_t cut = 0; cut < file.size(); ++cut) {
    SCOPED_TRACE("file cut to " + std::to_string(cut) + " bytes");
    ProcessResult result = ListBytes(file.substr(0, cut));
    ASSERT_EQ(result.exit_code, 1) << result.out;
    // Cut between records, where the end mark is missing: end of file. Cut
    // inside a record: its framing is broken.
    const bool between = cut == 0 || std::find(std::begin(ends), std::end(ends), cut) != std::end(ends);
    ASSERT_EQ(result.err, between ? end_of_file : illegal);
    // Only whole days are listed; nothing at all before the header is read.
    std::size_t days = cut >= ends[3] ? 2 : cut >= ends[2] ? 1 : 0;
    ASSERT_EQ(result.out, cut < ends[1] ? "" : listed[days]);
  }
  ProcessResult whole = ListBytes(file);
  EXPECT_EQ(whole.exit_code, 0);
  EXPECT_EQ(whole.out, listed[2] + kStopMessage);
}

TEST_F(DaylistFaults, ReportFollowsTheListingOnOneStreamForBoth) {
  // Screen and error stream into one file, as on a terminal: the report of a
  // file cut inside its last day comes after the days listed before it,
  // a listing far longer than the screen's buffer.
  const std::string whole = MetFile(60);
  WriteFile(path_, whole.substr(0, whole.size() - 100));
  ProcessResult apart = RunProcess(DAYLIST_BIN, {path_});
  ASSERT_EQ(apart.exit_code, 1);
  ASSERT_GT(apart.out.size(), 16384u);
  ProcessResult both = RunProcess("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&1", DAYLIST_BIN, path_});
  EXPECT_EQ(both.exit_code, 1);
  // The last screen line is still open when the report comes; the closing
  // of the screen ends it after the report.
  ASSERT_TRUE(apart.out.ends_with("\r\n"));
  EXPECT_EQ(both.out, apart.out.substr(0, apart.out.size() - 2) + apart.err + "\r\n");
}

TEST_F(DaylistFaults, FileThatCannotBeRead) {
  mkdir(dir_.File("folder").c_str(), 0755);
  ProcessResult folder = RunProcess(DAYLIST_BIN, {dir_.File("folder")});
  EXPECT_EQ(folder.exit_code, 1);
  EXPECT_EQ(folder.err, Report("F6414", "OPEN", dir_.File("folder"), "access not allowed"));
  EXPECT_EQ(folder.out, "");

  if (geteuid() == 0) GTEST_SKIP() << "running as root, which reads a file of mode 000 all the same";
  WriteFile(path_, MetFile(1));
  chmod(path_.c_str(), 0);
  ProcessResult unreadable = RunProcess(DAYLIST_BIN, {path_});
  EXPECT_EQ(unreadable.exit_code, 1);
  EXPECT_EQ(unreadable.err, Report("F6414", "OPEN", path_, "access not allowed"));
  EXPECT_EQ(unreadable.out, "");
}

TEST_F(DaylistFaults, DevicesAndNulBytesInPlaceOfAMetFile) {
  // An endless stream of zeros has no lead byte; an empty device has no
  // record at all. Neither may hang the run.
  struct Row {
    std::string name, report;
  } rows[] = {
      {"/dev/zero", Report("F6419", "READ", "/dev/zero", "illegal structure for unformatted file")},
      {"/dev/full", Report("F6419", "READ", "/dev/full", "illegal structure for unformatted file")},
      {"/dev/null", Report("F6501", "READ", "/dev/null", "end of file encountered")},
      {"nul.met", Report("F6501", "READ", "nul", "end of file encountered")},
  };
  for (const Row& row : rows) {
    ProcessResult result = RunProcess(DAYLIST_BIN, {row.name});
    EXPECT_EQ(result.exit_code, 1) << row.name;
    EXPECT_EQ(result.err, row.report);
    EXPECT_EQ(result.out, "") << row.name;
  }
  // NUL bytes after a valid lead byte: an empty record where the header
  // should be, too short for its four numbers.
  ProcessResult nul = ListBytes(std::string("\x4B") + std::string(4096, '\0'));
  EXPECT_EQ(nul.exit_code, 1);
  EXPECT_EQ(nul.err, Report("F6508", "READ", path_, "too many bytes read from unformatted record"));
  EXPECT_EQ(nul.out, "");
}

// The listing of a complete file of `days` days, up to its stop message.
std::string ListingBeforeStop(int days) {
  TempDir dir;
  WriteFile(dir.File("met"), MetFile(days));
  ProcessResult whole = RunProcess(DAYLIST_BIN, {dir.File("met")});
  EXPECT_EQ(whole.exit_code, 0) << whole.err;
  return whole.out.substr(0, whole.out.size() - kStopMessage.size());
}

TEST_F(DaylistFaults, BytesAfterTheEndMark) {
  // Where the second day's record starts in a file of three days.
  const std::size_t day_two = 1 + 18 + 696;
  const std::string illegal = Report("F6419", "READ", path_, "illegal structure for unformatted file");
  // A damaged length byte that reads as the end mark: the rest of the year
  // must not be dropped silently.
  std::string damaged = MetFile(3);
  damaged[day_two] = static_cast<char>(common::kEndMark);
  ProcessResult early = ListBytes(damaged);
  EXPECT_EQ(early.exit_code, 1);
  EXPECT_EQ(early.err, illegal);
  EXPECT_EQ(early.out, ListingBeforeStop(1));

  // Anything after the end mark of a whole file, even one byte.
  for (const std::string& after : {std::string(1, '\0'), std::string("\x82"), MetFile(1)}) {
    ProcessResult trailing = ListBytes(MetFile(3) + after);
    EXPECT_EQ(trailing.exit_code, 1);
    EXPECT_EQ(trailing.err, illegal);
    EXPECT_EQ(trailing.out, ListingBeforeStop(3));
  }
}

TEST_F(DaylistFaults, SegmentLengthsTheWriterNeverUses) {
  // A length byte from 0x83 to 0xFF stands for that many data bytes: the
  // header record as one segment of 200 bytes (0xC8), 16 of them read.
  const std::string usual = MetFile(2);
  std::string header = usual.substr(2, 16) + std::string(184, '\x5A');
  std::string file = "\x4B\xC8" + header + "\xC8" + usual.substr(19);
  ProcessResult result = ListBytes(file);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, ListingBeforeStop(2) + kStopMessage);
}

TEST_F(DaylistFaults, KeyboardUnreadableOrInterruptedAtThePrompt) {
  const std::string prompt = "File name missing or blank - please enter file name\r\nUNIT 7? ";
  ProcessResult folder = RunProcess("/bin/sh", {"-c", "exec \"$0\" < .", DAYLIST_BIN});
  EXPECT_EQ(folder.exit_code, 1);
  EXPECT_EQ(folder.err, Report("F6501", "READ", "CON", "end of file encountered"));
  EXPECT_EQ(folder.out, prompt + "\r\n");

  // Waiting at the prompt, the run stops at once on a hangup.
  Child child(DAYLIST_BIN, {}, dir_.path());
  ASSERT_TRUE(WaitUntil([&] { return FileExists(child.out_path()) && ReadFile(child.out_path()) == prompt; }));
  child.Signal(SIGHUP);
  ChildResult result = child.Wait();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_code, 128 + SIGHUP);
  EXPECT_EQ(result.err, "\r\ninterrupted by signal 1\r\n");
  EXPECT_EQ(result.out, prompt + "\r\n");
}

TEST_F(DaylistFaults, ListingOnAClosedPipe) {
  WriteFile(path_, MetFile(40));
  Child child(DAYLIST_BIN, {path_}, dir_.path(), "/dev/null", true);
  ChildResult result = child.Wait();
  EXPECT_EQ(result.signal, SIGPIPE);
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace daylist
