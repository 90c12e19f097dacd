// The met file read whole: sound files from memory and from a stream, and
// damaged ones reported at the byte where they break.
#include "metfile/met_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/segmented_file.h"
#include "tests/support/test_support.h"

namespace metfile {
namespace {

// Builds a day the reader accepts, so that each damaged case can spoil a single field of it. KST
// stays within 1 to 7 and shifts with the day, which makes days differ: hour index 0 gets 1 + 1 %
// 7 = 2 on day 1 and 3 on day 2. IMO stays 1 even for day 366, and the reader accepts that.
DailyRecord Day(int julian_day) {
  DailyRecord day;
  day.JYR = 89;
  day.IMO = 1;
  day.JDAY = static_cast<float>(julian_day);
  for (std::size_t h = 0; h < kHoursPerDay; ++h) {
    day.KST[h] = static_cast<std::int32_t>(1 + (h + static_cast<std::size_t>(julian_day)) % 7);
    day.SPEED[h] = 1.0F + 0.1F * static_cast<float>(h);
    day.TEMP[h] = 270.0F + static_cast<float>(h);
    day.AFV[h] = 15.0F * static_cast<float>(h);
    day.FVR[h] = 15.0F * static_cast<float>(h) + 3.0F;
    day.HLH1[h] = 300.0F + static_cast<float>(h);
    day.HLH2[h] = 1500.0F + static_cast<float>(h);
  }
  return day;
}

const HeaderRecord kHeader{14735, 89, 14735, 89};

// The bytes of a met file: lead byte, header, `days` daily records, end mark.
std::string File(const std::vector<DailyRecord>& days, bool end_mark = true) {
  std::string file(1, static_cast<char>(common::kLeadByte));
  common::AppendSegmentedRecord(file, EncodeHeaderRecord(kHeader));
  for (const DailyRecord& day : days) common::AppendSegmentedRecord(file, EncodeDailyRecord(day));
  if (end_mark) file.push_back(static_cast<char>(common::kEndMark));
  return file;
}

// The span borrows the string's bytes, so the string must live through the call; a temporary
// passed straight in lasts until the full expression ends.
ReadResult FromMemory(const std::string& file) {
  return ReadMetFile(std::as_bytes(std::span(file.data(), file.size())));
}

TEST(MetReader, SoundFileFromMemoryAndFromAStream) {
  const std::vector<DailyRecord> days = {Day(1), Day(2), Day(3)};
  // Bytes after the end mark are no fault: the reader counts them, here the 4 of "junk".
  const std::string file = File(days) + "junk";
  for (bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "stream" : "memory");
    std::istringstream in(file);
    ReadResult result = stream ? ReadMetFile(in) : FromMemory(file);
    // The message is evaluated only when the assertion fails, so the fault is dereferenced only
    // when there is one.
    ASSERT_FALSE(result.fault) << result.fault->what;
    EXPECT_EQ(result.file.header, kHeader);
    EXPECT_EQ(result.file.days, days);
    EXPECT_EQ(result.trailing_bytes, 4u);
  }
}

TEST(MetReader, FileOnDiskAndMissingFile) {
  test_support::TempDir dir;
  test_support::WriteFile(dir.File("year.met"), File({Day(1)}));
  ReadResult result = ReadMetFileAt(dir.File("year.met"));
  ASSERT_FALSE(result.fault);
  EXPECT_EQ(result.file.days.size(), 1u);
  ReadResult missing = ReadMetFileAt(dir.File("none.met"));
  // A file that cannot be opened comes back as a fault in the result, like damage at byte 0.
  ASSERT_TRUE(missing.fault);
  EXPECT_EQ(missing.fault->offset, 0u);
}

// Offsets: the header record starts at byte 1 and ends at 18, day 1 starts
// at 19 and takes 696 bytes, day 2 starts at 715.
TEST(MetReader, DamagedFilesNameTheOffset) {
  // A day's 684 bytes are framed as five segments of 128 and one of 44, each between two length
  // bytes: 684 + 6 * 2 = 696.
  const std::string good = File({Day(1), Day(2)});
  // Day 1's first segment opens at byte 19 and its data fill bytes 20 to 147, so its closing byte
  // is 148, the offset the fault has to name.
  std::string bad_trailer = good;
  bad_trailer[19 + 129] = 0x7F;  // the closing length byte of day 1's first segment
  std::string long_day = File({});
  // The end mark comes off so that a record can follow the header, and is put back after it.
  long_day.pop_back();
  // One byte more than a daily record holds. The fault names the record's start, not the byte that
  // goes over.
  std::vector<std::byte> long_record(685);
  common::AppendSegmentedRecord(long_day, long_record);
  long_day.push_back(static_cast<char>(common::kEndMark));
  // 684 bytes framed as four segments of 128 and a last one of 172, which
  // common's reader takes but the writer never makes.
  std::string odd_frames = File({});
  odd_frames.pop_back();
  const DailyBytes day_bytes = EncodeDailyRecord(Day(1));
  // 0x81 frames a full segment of 128 bytes that another one follows, while the last segment
  // carries its own length, 684 - 4 * 128 = 172. The payload is a sound day, so only the framing
  // can be refused: 4 * 130 + 174 = 694 bytes in place of 696.
  for (int s = 0; s < 4; ++s) {
    odd_frames.push_back(static_cast<char>(0x81));
    odd_frames.append(reinterpret_cast<const char*>(day_bytes.data()) + 128 * s, 128);
    odd_frames.push_back(static_cast<char>(0x81));
  }
  odd_frames.push_back(static_cast<char>(172));
  odd_frames.append(reinterpret_cast<const char*>(day_bytes.data()) + 512, 172);
  odd_frames.push_back(static_cast<char>(172));
  odd_frames.push_back(static_cast<char>(common::kEndMark));
  DailyRecord bad_category = Day(2);
  bad_category.KST[4] = 9;
  DailyRecord not_a_number = Day(2);
  not_a_number.HLH2[23] = std::nanf("");
  DailyRecord half_day = Day(2);
  half_day.JDAY = 2.5F;

  struct Case {
    const char* name;
    std::string file;
    std::size_t offset;
    const char* says;
    std::size_t days_read;
  };
  // A file that stops early is reported at its length (800 when cut there, 1 + 18 + 2 * 696 = 1411
  // without the end mark), a bad value or record size at the start of its record. Days read before
  // the fault are kept, hence days_read of 1 when day 2 is bad. The short header is split into
  // three literals because a hex escape swallows every hex digit after it, and "abcd" are all hex
  // digits.
  const Case cases[] = {
      {"empty", "", 0, "empty", 0},
      {"bad lead byte", "\x4C" + good.substr(1), 0, "0x4C", 0},
      {"lead byte only", "\x4B", 1, "no header record", 0},
      {"no header, end mark", "\x4B\x82", 1, "no header record", 0},
      {"short header",
       "\x4B\x04"
       "abcd"
       "\x04\x82",
       1, "takes 6 bytes", 0},
      {"cut in the header", good.substr(0, 10), 10, "ends inside the header record", 0},
      {"cut in day 2", good.substr(0, 800), 800, "ends inside the daily record that starts at byte 715", 1},
      {"no end mark", good.substr(0, good.size() - 1), 1411, "without its end mark", 2},
      {"mismatched length byte", bad_trailer, 148, "broken segment in the daily record that starts at byte 19", 0},
      {"longer daily record", long_day, 19, "longer than 684", 0},
      {"odd framing", odd_frames, 19, "takes 694 bytes", 0},
      {"category out of range", File({Day(1), bad_category}), 715, "KST of hour 5 is 9", 1},
      {"mixing height not a number", File({Day(1), not_a_number}), 715, "HLH2 of hour 24", 1},
      {"julian day not whole", File({Day(1), half_day}), 715, "JDAY", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool stream : {false, true}) {
      std::istringstream in(c.file);
      ReadResult result = stream ? ReadMetFile(in) : FromMemory(c.file);
      // Has to be an ASSERT, since the lines below dereference the fault.
      ASSERT_TRUE(result.fault);
      EXPECT_EQ(result.fault->offset, c.offset);
      EXPECT_NE(result.fault->what.find(c.says), std::string::npos) << result.fault->what;
      EXPECT_EQ(result.file.days.size(), c.days_read);
    }
  }
}

TEST(MetReader, AYearHoldsAtMost366Days) {
  std::vector<DailyRecord> days;
  for (int d = 1; d <= 366; ++d) days.push_back(Day(d));
  EXPECT_FALSE(FromMemory(File(days)).fault);
  // Day(366) has just been accepted, and now comes once more as record 367. The fault sits at that
  // record's start, and the 366 days before it are kept.
  days.push_back(Day(366));
  ReadResult result = FromMemory(File(days));
  ASSERT_TRUE(result.fault);
  EXPECT_EQ(result.fault->offset, 19 + 366u * 696);
  EXPECT_EQ(result.file.days.size(), 366u);
}

}  // namespace
}  // namespace metfile
