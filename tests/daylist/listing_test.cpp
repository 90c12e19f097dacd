// The daylist program run as a child process: whole listings on the screen, and every failure's report.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/runtime.h"
#include "metfile/met_record.h"
#include "tests/support/test_support.h"

namespace daylist {
namespace {

using metfile::DailyRecord;
using metfile::EncodeDailyRecord;
using metfile::EncodeHeaderRecord;
using metfile::HeaderRecord;
using test_support::ProcessResult;
using test_support::RunProcess;
using test_support::TempDir;

const std::string kStop = "Stop - Program terminated.\r\n";

// A record of raw bytes for the segmented writer.
using Record = std::vector<std::byte>;

template <std::size_t N>
Record ToRecord(const std::array<std::byte, N>& bytes) {
  return Record(bytes.begin(), bytes.end());
}

// Writes `records` as a segmented file through the runtime's own writer.
void WriteMetFile(const std::string& path, const std::vector<Record>& records) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  common::Runtime runtime(common::Console{in, out, err}, {path});
  for (const Record& record : records) runtime.WriteRecord(7, record);
  runtime.CloseAll();
}

// The screen text of terminal records whose carriage-control blank is
// already dropped: the first line starts the screen, every later one is
// preceded by the CR LF that ends the line before it.
std::string Screen(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\r\n") + lines[i];
  return text;
}

std::string Times(const std::string& field, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += field;
  return text;
}

const HeaderRecord kHeader = {93842, 5, 3860, 89};
const std::string kHeaderLine = "93842   5   3860  89";
const std::string kHoursLine = "HOURS=1/13      3/15     5/17      7/19      9/21     11/23      ";

// Day 1: values below 1, exactly 0, negatives that round to zero, halves
// (rounded away from zero), values too wide for their fields, and distinct
// values in every hour so that a misplaced hour shows.
DailyRecord Day1() {
  DailyRecord day;
  day.JYR = 89;
  day.IMO = 1;
  day.JDAY = 1.0F;
  day.KST = {1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 2, 3, 4, 5, 6, 7, 0, 4, 4, 4, 4};
  day.SPEED = {0.5F, 0.0F, -0.04F, 1.5F, 10.25F, 123.4F, 1234.5F, -1.25F, 0.95F, -0.3F, 5.0F, 99.99F};
  day.TEMP = {273.15F, 0.4F, -0.3F, 2.5F, -2.5F, 99999.5F, 9999.4F, 0.0F, 300.5F, -0.5F, 288.7F, 310.0F};
  day.AFV = {0.0F, 90.0F, 180.0F, 270.0F, 360.0F, 45.5F, 359.4F, 1.0F, 10.0F, 100.0F, 200.0F, 300.0F};
  day.HLH1 = {1000000.0F, 99999.0F, 500.0F, 0.0F, 1234.5F};
  for (int h = 0; h < 24; ++h) {
    const auto hour = static_cast<float>(h + 1);
    if (h >= 12) {
      day.SPEED[h] = hour;
      day.TEMP[h] = 268.0F + hour;
      day.AFV[h] = 10.0F * hour;
    }
    day.FVR[h] = 10.0F * hour + 5.0F;
    if (h >= 5) day.HLH1[h] = 100.0F * hour;
    day.HLH2[h] = 50.0F * hour;
  }
  return day;
}

const std::vector<std::string> kDay1Lines = {
    "JYR=89 IMO= 1 JDAY=  1.",
    kHoursLine,
    "",
    "ISTAB=  1    2    3    4    5    6    7    6    5    4    3    2",
    "        1    2    3    4    5    6    7    0    4    4    4    4",
    "AWS=   .5  0.0   .0  1.5 10.3123.4***** -1.3   .9  -.3  5.0100.0",
    "     13.0 14.0 15.0 16.0 17.0 18.0 19.0 20.0 21.0 22.0 23.0 24.0",
    "TEMP= 273.   0.   0.   3.  -3.*****9999.   0. 301.  -1. 289. 310.",
    "      281. 282. 283. 284. 285. 286. 287. 288. 289. 290. 291. 292.",
    "AFV=    0.  90. 180. 270. 360.  46. 359.   1.  10. 100. 200. 300.",
    "      130. 140. 150. 160. 170. 180. 190. 200. 210. 220. 230. 240.",
    "AFVR=  15.  25.  35.  45.  55.  65.  75.  85.  95. 105. 115. 125.",
    "      135. 145. 155. 165. 175. 185. 195. 205. 215. 225. 235. 245.",
    "HLH1=******99999.  500.    0. 1235.  600.  700.  800.  900. 1000. 1100. 1200.",
    "      1300. 1400. 1500. 1600. 1700. 1800. 1900. 2000. 2100. 2200. 2300. 2400.",
    "HLH2=   50.  100.  150.  200.  250.  300.  350.  400.  450.  500.  550.  600.",
    "       650.  700.  750.  800.  850.  900.  950. 1000. 1050. 1100. 1150. 1200.",
    "",
};

// Day 2: integers too wide for their fields, negative integers that fit,
// a negative zero and a value just rounding up to .1.
DailyRecord Day2() {
  DailyRecord day;
  day.JYR = 100;
  day.IMO = 12;
  day.JDAY = 366.0F;
  day.KST = {1000, -1234, 123456, 4, 4, 4, 4, 4, 4, 4, 4, 4, -10, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  day.SPEED[12] = -0.0F;
  day.SPEED[23] = 0.05F;
  day.TEMP.fill(250.0F);
  day.FVR.fill(360.0F);
  day.HLH1.fill(-1.0F);
  day.HLH2.fill(0.49F);
  return day;
}

const std::vector<std::string> kDay2Lines = {
    "JYR=** IMO=12 JDAY=366.",
    kHoursLine,
    "",
    "ISTAB=***-1234*****" + Times("    4", 9),
    "      -10" + Times("    7", 11),
    "AWS=" + Times("  0.0", 12),
    "    " + Times("  0.0", 11) + "   .1",
    "TEMP=" + Times(" 250.", 12),
    "     " + Times(" 250.", 12),
    "AFV= " + Times("   0.", 12),
    "     " + Times("   0.", 12),
    "AFVR=" + Times(" 360.", 12),
    "     " + Times(" 360.", 12),
    "HLH1=" + Times("   -1.", 12),
    "     " + Times("   -1.", 12),
    "HLH2=" + Times("    0.", 12),
    "     " + Times("    0.", 12),
    "",
};

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

class DaylistRun : public testing::Test {
 protected:
  // The met file is named relative to the program's working folder, so that
  // reports show a short, fixed name.
  std::string Path() const { return dir_.File("met.bin"); }
  ProcessResult Run(const std::vector<std::string>& arguments = {"met.bin"},
                    const std::string& input = "") const {
    return RunProcess(DAYLIST_BIN, arguments, input, dir_.path());
  }

  TempDir dir_;
};

TEST_F(DaylistRun, ListsHeaderAndEveryDayByteForByte) {
  WriteMetFile(Path(), {ToRecord(EncodeHeaderRecord(kHeader)), ToRecord(EncodeDailyRecord(Day1())),
                        ToRecord(EncodeDailyRecord(Day2()))});
  // Lead byte, 16-byte header in one segment, two 696-byte daily records, end mark.
  ASSERT_EQ(test_support::ReadFile(Path()).size(), 1U + 18U + 2U * 696U + 1U);

  const ProcessResult result = Run();

  // The closing empty line of day 2 is pending when the stop comes; the stop
  // line itself is ended once more at exit.
  EXPECT_EQ(result.out, Screen(Concat({{kHeaderLine}, kDay1Lines, kDay2Lines})) + "\r\n" + kStop + "\r\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(DaylistRun, HeaderOnlyFileListsTheHeaderLineThenStops) {
  WriteMetFile(Path(), {ToRecord(EncodeHeaderRecord(kHeader))});

  const ProcessResult result = Run();

  EXPECT_EQ(result.out, "93842   5   3860  89\r\nStop - Program terminated.\r\n\r\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(DaylistRun, LongerDailyRecordIsListedFromItsFirst684Bytes) {
  Record longer = ToRecord(EncodeDailyRecord(Day2()));
  longer.insert(longer.end(), 16, std::byte{0x7F});
  WriteMetFile(Path(), {ToRecord(EncodeHeaderRecord(kHeader)), longer, ToRecord(EncodeDailyRecord(Day1()))});

  const ProcessResult result = Run();

  EXPECT_EQ(result.out, Screen(Concat({{kHeaderLine}, kDay2Lines, kDay1Lines})) + "\r\n" + kStop + "\r\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(DaylistRun, FileNameTypedAtThePromptWhenNoArgumentIsGiven) {
  WriteMetFile(Path(), {ToRecord(EncodeHeaderRecord(kHeader))});

  const ProcessResult result = Run({}, "   \n  met.bin  \n");

  const std::string prompt = "File name missing or blank - please enter file name\r\nUNIT 7? ";
  EXPECT_EQ(result.out, prompt + prompt + "93842   5   3860  89\r\n" + kStop + "\r\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_code, 0);
}

struct FailureCase {
  std::string name;
  bool file_exists;
  std::string file;  // the met file's bytes
  std::string out;
  std::string err;
};

std::string Bytes(const std::vector<Record>& records, const std::string& scratch_path) {
  WriteMetFile(scratch_path, records);
  return test_support::ReadFile(scratch_path);
}

TEST_F(DaylistRun, FailuresEndWithTheirRunTimeErrorReport) {
  const std::string scratch = dir_.File("scratch.bin");
  const Record header = ToRecord(EncodeHeaderRecord(kHeader));
  const Record day = ToRecord(EncodeDailyRecord(Day1()));
  const std::string valid = Bytes({header, day}, scratch);

  std::string wrong_lead = valid;
  wrong_lead[0] = 0x4C;
  // Offset 148 is the trailing length byte of the daily record's first
  // 128-byte segment.
  std::string broken_day_segment = valid;
  ASSERT_EQ(broken_day_segment[148], '\x81');
  broken_day_segment[148] = '\x80';
  // A header segment by hand whose trailing length byte says 17, not 16.
  const std::string broken_header_segment = "\x4B\x10" + std::string(16, '\x01') + "\x11\x82";
  const std::string short_day = Bytes({header, Record(day.begin(), day.end() - 1)}, scratch);
  const std::string empty_day = Bytes({header, Record{}}, scratch);
  const std::string short_header = Bytes({Record(header.begin(), header.begin() + 12)}, scratch);

  const std::string header_line = kHeaderLine + "\r\n";
  const std::string not_found = "\r\nrun-time error F6416: OPEN(met.bin)\r\n- file not found\r\n";
  const std::string end_of_file = "\r\nrun-time error F6501: READ(met.bin)\r\n- end of file encountered\r\n";
  const std::string illegal =
      "\r\nrun-time error F6419: READ(met.bin)\r\n- illegal structure for unformatted file\r\n";
  const std::string too_many =
      "\r\nrun-time error F6508: READ(met.bin)\r\n- too many bytes read from unformatted record\r\n";

  const std::vector<FailureCase> cases = {
      {"missing file", false, "", "", not_found},
      {"empty file", true, "", "", end_of_file},
      {"lead byte and end mark only", true, "\x4B\x82", "", end_of_file},
      {"wrong lead byte", true, wrong_lead, "", illegal},
      {"broken header segment", true, broken_header_segment, "", illegal},
      {"broken daily record segment", true, broken_day_segment, header_line, illegal},
      {"header record of 12 bytes", true, short_header, "", too_many},
      {"daily record of 683 bytes", true, short_day, header_line, too_many},
      {"empty daily record", true, empty_day, header_line, too_many},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(Path().c_str());
    if (c.file_exists) test_support::WriteFile(Path(), c.file);

    const ProcessResult result = Run();

    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.exit_code, 1);
  }
}

}  // namespace
}  // namespace daylist
