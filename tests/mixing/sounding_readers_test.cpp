// The sounding readers on the real samples (IGRA2 plain, gzip and zip; the
// Wyoming TEXT:LIST page) and on constructed faults.
#include "mixing/sounding_readers.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <string>

#include "tests/support/test_support.h"

namespace mixing {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

// Globals of one source file are initialized in the order of their definition, so kData must stay
// above the two paths built from it.
const std::string kData = SOURCE_DIR "/tests/mixing/data";
const std::string kVienna = kData + "/vienna-AUM00011035-2015.txt.gz";
const std::string kBarrow = kData + "/barrow-USM00070026-data.txt";

sys_days Day(int y, unsigned m, unsigned d) {
  return sys_days(std::chrono::year_month_day{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)});
}

std::size_t Levels(const std::vector<Sounding>& soundings) {
  std::size_t n = 0;
  for (const Sounding& s : soundings) n += s.levels.size();
  return n;
}

TEST(Igra2ReaderTest, ViennaSampleGzip) {
  metcore::Diagnostics diagnostics;
  std::vector<Sounding> soundings = ReadSoundingFile(kVienna, diagnostics);
  EXPECT_EQ(diagnostics.errors(), 0u);
  EXPECT_EQ(diagnostics.warnings(), 0u);
  ASSERT_EQ(soundings.size(), 321u);
  EXPECT_EQ(Levels(soundings), 34160u);
  // "#AUM00011035 2015 01 23 12 1134  123 ...", then the surface level
  // "21 -9999  99200B-9999    38B-9999 ...": 992 hPa, no height, 3.8 deg C.
  const Sounding& first = soundings.front();
  EXPECT_EQ(first.station, "AUM00011035");
  // The date is the nominal one of the header, while the launch comes from the release time 1134.
  // The two can fall on different days, as in the second sounding below.
  EXPECT_EQ(first.date, Day(2015, 1, 23));
  EXPECT_EQ(first.nominal_hour, 12);
  EXPECT_EQ(FormatLaunch(first.launch), "2015-01-23T11:34Z");
  ASSERT_EQ(first.levels.size(), 123u);
  EXPECT_TRUE(first.levels[0].surface);
  // Pressure is read in pascals and temperature in tenths of a degree: 99200 / 100 = 992 hPa and
  // 38 / 10 = 3.8 C. A height of -9999 becomes an empty optional, not a number.
  EXPECT_DOUBLE_EQ(*first.levels[0].pressure, 992.0);
  EXPECT_FALSE(first.levels[0].height.has_value());
  EXPECT_DOUBLE_EQ(*first.levels[0].temperature, 3.8);
  // "10 -9999  92500   763B    6B-9999 ...": 925 hPa, 763 m, 0.6 deg C.
  EXPECT_DOUBLE_EQ(*first.levels[4].height, 763.0);
  EXPECT_FALSE(first.levels[1].temperature.has_value());
  // The 00 UTC sounding of 24 January was released at 23:30 the day before.
  EXPECT_EQ(soundings[1].date, Day(2015, 1, 24));
  EXPECT_EQ(FormatLaunch(soundings[1].launch), "2015-01-23T23:30Z");
}

TEST(Igra2ReaderTest, KeepsOnlyTheDatesAsked) {
  metcore::Diagnostics diagnostics;
  // The predicate decides by the sounding's date. Without it the same file gives 321 soundings, so
  // 318 are dropped here.
  std::vector<Sounding> soundings =
      ReadSoundingFile(kVienna, diagnostics, [](sys_days date) { return date == Day(2015, 1, 30); });
  ASSERT_EQ(soundings.size(), 3u);  // 00, 06 and 12 UTC
  EXPECT_EQ(FormatLaunch(soundings[1].launch), "2015-01-30T05:51Z");
}

// The member of a zip archive as IGRA2 publishes its station files.
TEST(Igra2ReaderTest, ZipArchive) {
  test_support::TempDir dir;
  const std::string archive = dir.File("USM00070026-data.txt.zip");
  const std::string text = test_support::ReadFile(kBarrow);
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  // The last argument, 0, leaves the buffer with the caller. libzip reads it when zip_close writes
  // the archive, so text must live until then.
  zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
  ASSERT_NE(source, nullptr);
  ASSERT_GE(zip_file_add(zip, "USM00070026-data.txt", source, ZIP_FL_ENC_UTF_8), 0);
  ASSERT_EQ(zip_close(zip), 0);

  metcore::Diagnostics diagnostics;
  std::vector<Sounding> soundings = ReadSoundingFile(archive, diagnostics);
  EXPECT_EQ(diagnostics.errors(), 0u);
  ASSERT_EQ(soundings.size(), 3u);
  EXPECT_EQ(Levels(soundings), 315u);
  // The name joins archive and member, so it tells which file inside the archive a sounding came
  // from.
  EXPECT_EQ(soundings[0].file, archive + "(USM00070026-data.txt)");
  EXPECT_EQ(soundings[0].station, "USM00070026");

  // A cut archive cannot be unpacked: a run-time error naming the file.
  const std::string cut = dir.File("cut.zip");
  // A zip keeps its central directory at the end, so the first half has lost it and cannot be
  // opened as an archive.
  std::string whole = test_support::ReadFile(archive);
  test_support::WriteFile(cut, whole.substr(0, whole.size() / 2));
  metcore::Diagnostics broken;
  EXPECT_TRUE(ReadSoundingFile(cut, broken).empty());
  ASSERT_EQ(broken.errors(), 1u);
  // A file that cannot be unpacked is a run-time error, whereas readable text without soundings is
  // a data error, as a later test checks.
  EXPECT_EQ(broken.code(), metcore::ExitCode::kRunTime);
  EXPECT_EQ(broken.messages()[0].where.file, cut);
}

TEST(Igra2ReaderTest, OmahaHighResolution) {
  metcore::Diagnostics diagnostics;
  std::vector<Sounding> soundings = ReadSoundingFile(kData + "/omaha-USM00072558-2021.txt", diagnostics);
  EXPECT_EQ(diagnostics.errors(), 0u);
  ASSERT_EQ(soundings.size(), 2u);
  EXPECT_EQ(Levels(soundings), 368u);
}

TEST(Igra2ReaderTest, FaultsNameTheirLine) {
  const std::string text =
      "#XXM00000001 2015 02 30 00 2330    1 ncdc-gts           482333   163500\n"  // no 30 February
      "21 -9999  99200B-9999    38B-9999    22   300    50\n"
      "#XXM00000001 2015 03 01 99 0699    3 ncdc-gts           482333   163500\n"  // minutes unknown
      "21 -9999  99200B  200B   38B-9999    22   300    50\n"
      "10 -9999  9x500   763B    6B-9999     2   340   120\n"  // not a number: skipped
      "10 -9999  85000  1441B-8888B-9999     2    20   100\n"  // temperature removed by QA
      "#XXM00000001 2015 03 01 12 9999    2 ncdc-gts           482333   163500\n"  // nominal hour only
      "21 -9999  99200B-9999    38B-9999    22   300    50\n";
  metcore::Diagnostics diagnostics;
  // The first sounding is dropped with its level for its date, with one warning for both lines.
  // Release time 0699 keeps its hour and counts as 06:00, and 9999 falls back on the nominal hour
  // 12.
  std::vector<Sounding> soundings = ParseIgra2(text, "x.txt", diagnostics);
  EXPECT_EQ(diagnostics.errors(), 0u);
  ASSERT_EQ(soundings.size(), 2u);
  EXPECT_EQ(FormatLaunch(soundings[0].launch), "2015-03-01T06:00Z");
  // Three levels are declared. The one with pressure 9x500 is dropped, while -8888 empties only
  // the temperature and the level keeps its height.
  ASSERT_EQ(soundings[0].levels.size(), 2u);
  EXPECT_FALSE(soundings[0].levels[1].temperature.has_value());
  EXPECT_DOUBLE_EQ(*soundings[0].levels[1].height, 1441.0);
  EXPECT_EQ(FormatLaunch(soundings[1].launch), "2015-03-01T12:00Z");
  // The warnings: the date (line 1), the bad level (line 5), the level
  // count of the second sounding (line 3, 3 said and 2 read) and of the
  // third (line 7, 2 said, 1 read).
  std::vector<std::size_t> lines;
  for (const auto& message : diagnostics.messages()) {
    EXPECT_EQ(message.severity, metcore::Severity::kWarning) << message.text;
    EXPECT_EQ(message.where.file, "x.txt");
    lines.push_back(message.where.line);
  }
  EXPECT_EQ(lines, (std::vector<std::size_t>{1, 5, 3, 7}));
}

TEST(Igra2ReaderTest, TextWithoutSoundingsIsAnError) {
  metcore::Diagnostics diagnostics;
  EXPECT_TRUE(ParseIgra2("STATION,DATE\n1,2\n", "table.csv", diagnostics).empty());
  // An empty result alone would make a wrong file look like a station without data, so the error
  // is required too.
  ASSERT_EQ(diagnostics.errors(), 1u);
  EXPECT_EQ(diagnostics.code(), metcore::ExitCode::kDataError);
}

TEST(WyomingReaderTest, TextListPage) {
  metcore::Diagnostics diagnostics;
  std::vector<Sounding> soundings =
      ReadSoundingFile(kData + "/norman-72357-2023-05-22-textlist.html", diagnostics);
  EXPECT_EQ(diagnostics.errors(), 0u);
  ASSERT_EQ(soundings.size(), 1u);
  const Sounding& s = soundings[0];
  EXPECT_EQ(s.station, "72357");
  EXPECT_EQ(FormatLaunch(s.launch), "2023-05-22T12:00Z");
  ASSERT_EQ(s.levels.size(), 257u);
  // " 1000.0    142" lies below ground (no temperature); the surface is
  // "  977.0    345   12.8 ...".
  EXPECT_FALSE(s.levels[0].surface);
  EXPECT_FALSE(s.levels[0].temperature.has_value());
  EXPECT_TRUE(s.levels[1].surface);
  EXPECT_DOUBLE_EQ(*s.levels[1].pressure, 977.0);
  EXPECT_DOUBLE_EQ(*s.levels[1].height, 345.0);
  EXPECT_DOUBLE_EQ(*s.levels[1].temperature, 12.8);
}

TEST(SoundingFileTest, MissingFileIsARunTimeError) {
  metcore::Diagnostics diagnostics;
  // The failure is reported through the diagnostics; the empty vector alone looks the same as a
  // file in which no date was asked for.
  EXPECT_TRUE(ReadSoundingFile("/nonexistent/x-data.txt", diagnostics).empty());
  EXPECT_EQ(diagnostics.code(), metcore::ExitCode::kRunTime);
}

}  // namespace
}  // namespace mixing
