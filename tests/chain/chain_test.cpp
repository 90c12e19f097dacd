// The whole chain, program after program as a user runs it: unpakr's edit
// and expansion options, hourprep and daylist, on the bundled sample year and
// on a leap year, against reviewed golden files.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "hourprep/surface_record.h"
#include "tests/support/test_support.h"

namespace {

using test_support::ReadFile;
using test_support::RunProcess;
using test_support::TempDir;
using test_support::WriteFile;

const std::string kSource = SOURCE_DIR;

std::string Golden(const std::string& name) { return ReadFile(kSource + "/tests/chain/golden/" + name); }

// The day blocks of a listing: the text from each "JYR=" line to the next.
std::vector<std::string> DayBlocks(const std::string& listing) {
  std::vector<std::string> blocks;
  std::size_t at = listing.find("JYR=");
  while (at != std::string::npos) {
    std::size_t next = listing.find("JYR=", at + 1);
    std::size_t end = next == std::string::npos ? listing.find("Stop - Program terminated.") : next;
    blocks.push_back(listing.substr(at, end - at));
    at = next;
  }
  return blocks;
}

float Real(const std::string& bytes, std::size_t offset) {
  float value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

void RunChain(const std::string& inputs, const std::string& golden, int days) {
  TempDir dir;
  const std::string compressed = inputs + ".cmp", mixing = inputs + ".mh";
  auto edit = RunProcess(UNPAKR_BIN, {compressed}, "0\n");
  ASSERT_EQ(edit.exit_code, 0) << edit.err;
  EXPECT_EQ(edit.out, Golden(golden + ".edit.txt"));

  auto expand = RunProcess(UNPAKR_BIN, {compressed, dir.File("cards")}, "1\n");
  ASSERT_EQ(expand.exit_code, 0) << expand.err;
  std::string cards = ReadFile(dir.File("cards"));
  EXPECT_EQ(cards.size(), static_cast<std::size_t>(days) * 24 * 81);

  auto prep = RunProcess(HOURPREP_BIN, {dir.File("cards"), mixing, dir.File("met")});
  ASSERT_EQ(prep.exit_code, 0) << prep.err;
  EXPECT_EQ(prep.out, Golden(golden + ".hourprep.txt"));
  std::string met = ReadFile(dir.File("met"));
  ASSERT_EQ(met.size(), 1u + 18 + 696 * static_cast<std::size_t>(days) + 1);

  // Every category occurs over a year, and the mixing height of row 2 rises
  // after sunrise and falls after sunset.
  std::map<std::int32_t, int> categories;
  double early = 0, noon = 0, evening = 0, late = 0;
  for (int day = 0; day < days; ++day) {
    // Data bytes of the daily record: after the header's 19 bytes and the
    // 0x81 byte that opens the first segment.
    std::string record;
    std::size_t start = 19 + 696 * static_cast<std::size_t>(day);
    for (int segment = 0; segment < 5; ++segment) record += met.substr(start + 1 + 130 * segment, 128);
    record += met.substr(start + 651, 44);
    ASSERT_EQ(Real(record, 8), static_cast<float>(day + 1));
    for (int hour = 1; hour <= 24; ++hour) {
      std::int32_t kst;
      std::memcpy(&kst, record.data() + 12 + 4 * (hour - 1), 4);
      ++categories[kst];
    }
    auto hlh2 = [&](int hour) { return static_cast<double>(Real(record, 496 + 8 * static_cast<std::size_t>(hour - 1))); };
    early += hlh2(4);
    noon += hlh2(13);
    evening += hlh2(15);
    late += hlh2(23);
  }
  for (int category = 1; category <= 7; ++category) EXPECT_GT(categories[category], 0) << category;
  EXPECT_EQ(categories.size(), 7u);
  EXPECT_GT(noon, 1.5 * early);
  EXPECT_LT(late, evening);

  auto list = RunProcess(DAYLIST_BIN, {dir.File("met")});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  std::vector<std::string> blocks = DayBlocks(list.out);
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(days));
  EXPECT_EQ(list.out.substr(0, list.out.find("JYR=")) + blocks[0] + blocks[1], Golden(golden + ".first_days.txt"));
  EXPECT_EQ(blocks.back() + "Stop - Program terminated.\r\n\r\n", Golden(golden + ".last_day.txt"));
  EXPECT_TRUE(list.out.ends_with("\r\n\r\nStop - Program terminated.\r\n\r\n"));  // after the empty last line of the block
}

TEST(Chain, SampleYear) { RunChain(kSource + "/examples/sample_1989", "sample_1989", 365); }

TEST(Chain, LeapYear) { RunChain(kSource + "/tests/chain/leap_1988", "leap_1988", 366); }

// A compressed day expanded by unpakr is read back by hourprep's record
// reader field for field.
TEST(Chain, ExpandedCardsReadBackFieldForField) {
  struct Row {
    std::string compressed;  // columns 1-28
    int direction, speed, temperature;
    std::string ceiling;
    char cover;
  } rows[] = {
      {"1473589010100050270120551005", 27, 12, 55, "050", '5'},
      {"1473589010101---00000-05 0 0", 0, 0, -5, "---", '0'},
      {"1473589010102120360991001010", 36, 99, 100, "120", '-'},
      {"1473589010103069180150321010", 18, 15, 32, "069", '-'},
      {"1473589010104   09005 -8   3", 9, 5, -8, "   ", '3'},
      {"1473589010105250  045-12    ", 0, 45, -12, "250", '0'},
      {"1473589010106040            ", 0, 0, 0, "040", '7'},
      {"1473589010107              ", 0, 0, 0, "   ", ' '},
  };
  TempDir dir;
  std::string compressed;
  for (const Row& row : rows) compressed += row.compressed + "\r\n";
  WriteFile(dir.File("day.cmp"), compressed);
  auto expand = RunProcess(UNPAKR_BIN, {dir.File("day.cmp"), dir.File("cards")}, "1\n");
  ASSERT_EQ(expand.exit_code, 0) << expand.err;
  std::string cards = ReadFile(dir.File("cards"));
  ASSERT_EQ(cards.size(), std::size(rows) * 81);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    std::string card = cards.substr(81 * i, 79);
    EXPECT_EQ(cards.substr(81 * i + 79, 2), "\r\n");
    hourprep::SurfaceRecord record;
    ASSERT_NO_THROW(hourprep::ParseSurfaceRecord(card, record)) << card;
    EXPECT_EQ(record.station, 14735);
    EXPECT_EQ(record.year, 89);
    EXPECT_EQ(record.month, 1);
    EXPECT_EQ(record.day, 1);
    EXPECT_EQ(record.hour, static_cast<int>(i));
    EXPECT_EQ(std::string(record.ceiling.begin(), record.ceiling.end()), row.ceiling) << card;
    EXPECT_EQ(record.wind_direction, row.direction) << card;
    EXPECT_EQ(record.wind_speed, row.speed) << card;
    EXPECT_EQ(record.temperature, row.temperature) << card;
    EXPECT_EQ(record.cloud_cover, row.cover) << card;
  }
}

}  // namespace
