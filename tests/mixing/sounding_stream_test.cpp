// Sounding files read as a stream: the real month of Vienna's soundings
// re-dated over years, level lines passed over by the header's count,
// pieces cut between lines, the cap on what an input unpacks to, an
// archive's empty members, and one read shared by rows of several years.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "mixing/mixing.h"
#include "mixing/sounding_readers.h"
#include "tests/support/test_support.h"

namespace mixing {
namespace {

using std::chrono::sys_days;

// Vienna (AUM00011035), 23 January to 30 June 2015 (tests/mixing/data).
const std::string kVienna = std::string(SOURCE_DIR) + "/tests/mixing/data/vienna-AUM00011035-2015.txt.gz";

sys_days Day(int y, unsigned m, unsigned d) {
  return sys_days(std::chrono::year_month_day{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)});
}

// The month's text with each header's year replaced, once per year asked,
// with CR LF line ends when asked.
std::string Years(const std::string& month, int first, int last, bool crlf) {
  std::string text;
  for (int year = first; year <= last; ++year) {
    std::istringstream in(month);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line[0] == '#') line.replace(13, 4, std::to_string(year));
      text += line + (crlf ? "\r\n" : "\n");
    }
  }
  return text;
}

// Its March: 62 soundings.
std::string MonthText() {
  auto run = test_support::RunProcess("/bin/sh", {"-c", "gzip -dc '" + kVienna + "'"});
  EXPECT_EQ(run.exit_code, 0);
  std::istringstream in(run.out);
  std::string line, text;
  bool march = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') march = line.substr(13, 7) == "2015 03";
    if (march) text += line + "\n";
  }
  return text;
}

std::string ZipOf(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(zip, nullptr);
  for (const auto& [name, bytes] : members) {
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    EXPECT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
  }
  EXPECT_EQ(zip_close(zip), 0);
  return path;
}

// Twelve years of the month (4.3 MB, five pieces): as a stream from a zip
// member, with CR LF ends cut anywhere by the pieces, the soundings kept are
// those the whole text in memory gives, with the same lines.
TEST(SoundingStreamTest, PiecesGiveWhatTheWholeTextGives) {
  const std::string text = Years(MonthText(), 1996, 2007, true);
  ASSERT_GT(text.size(), std::size_t{4} << 20);
  test_support::TempDir dir;
  const std::string archive = ZipOf(dir.File("AUM00011035-data.txt.zip"), {{"AUM00011035-data.txt", text}});
  KeepDate keep = [](sys_days date) { return NearYear(date, 5); };
  metcore::Diagnostics whole_messages, stream_messages;
  std::vector<Sounding> whole = ParseIgra2(text, "x", whole_messages, keep);
  std::vector<Sounding> stream = ReadSoundingFile(archive, stream_messages, keep);
  EXPECT_EQ(stream_messages.messages().size(), 0u);
  ASSERT_EQ(whole.size(), 62u);  // March 2005
  ASSERT_EQ(stream.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(stream[i].line, whole[i].line);
    EXPECT_EQ(stream[i].launch, whole[i].launch);
    ASSERT_EQ(stream[i].levels.size(), whole[i].levels.size());
    EXPECT_EQ(stream[i].levels.back().pressure, whole[i].levels.back().pressure);
  }
  EXPECT_EQ(stream.front().date, Day(2005, 3, 1));
}

// A sounding not kept has its declared level lines passed over unread: a
// header that comes sooner than its count still opens a sounding, and the
// lines beyond its count are no sounding's.
TEST(SoundingStreamTest, LevelCountOfASoundingPassedOver) {
  const std::string level = "10 -9999  85000  1441B-8888B-9999     2    20   100\n";
  const std::string text =
      "#USM00072558 1999 06 01 12 9999    9 ncdc-gts           482333   163500\n" + level +  // says 9, has 1
      "#USM00072558 2001 06 01 12 9999    1 ncdc-gts           482333   163500\n" + level +
      "#USM00072558 1999 06 02 12 9999    1 ncdc-gts           482333   163500\n" + level +  // says 1, has 3
      "not a level line\n" + level +
      "#USM00072558 2001 06 02 12 9999    1 ncdc-gts           482333   163500\n" + level;
  auto cr_only = text;
  std::replace(cr_only.begin(), cr_only.end(), '\n', '\r');
  auto crlf = std::string();
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const KeepDate keep = [](sys_days date) { return NearYear(date, 1); };
  // In memory line by line, and as a stream passed over by its bytes (LF,
  // CR LF; CR alone is walked line by line).
  struct Case {
    std::string name;
    std::vector<Sounding> soundings;
    std::size_t messages;
  };
  std::vector<Case> cases;
  for (const auto& [name, bytes] : {std::pair{"lines", text}, std::pair{"stream LF", text},
                                    std::pair{"stream CR LF", crlf}, std::pair{"stream CR", cr_only}}) {
    metcore::Diagnostics diagnostics;
    std::vector<Sounding> read = std::string(name) == "lines" ? ParseIgra2(bytes, "x", diagnostics, keep)
                                                               : ReadSoundingBytes(bytes, "x", diagnostics, keep);
    cases.push_back({name, std::move(read), diagnostics.messages().size()});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(c.messages, 0u) << c.name;
    ASSERT_EQ(c.soundings.size(), 2u) << c.name;
    EXPECT_EQ(c.soundings[0].line, 3u) << c.name;
    EXPECT_EQ(c.soundings[1].line, 9u) << c.name;
    EXPECT_EQ(c.soundings[1].levels.size(), 1u) << c.name;
  }
}

// What one input may unpack to: a small archive of large members, a device
// that never ends; and an archive of members without soundings (empty, or a
// stray line each) is one message.
TEST(SoundingStreamTest, CapAndEmptyMembers) {
  test_support::TempDir dir;
  const std::string sounding = "#USM00072558 2001 06 01 12 9999    1 ncdc-gts           482333   163500\n"
                               "21 -9999  99200B  200B   38B-9999    22   300    50\n";
  const std::string blanks(std::size_t{3} << 20, ' ');
  std::vector<std::pair<std::string, std::string>> large, empty, some;
  for (int i = 0; i < 8; ++i) large.push_back({"m" + std::to_string(i) + ".txt", blanks});
  for (int i = 0; i < 3000; ++i) empty.push_back({"e" + std::to_string(i) + ".txt", i % 2 == 0 ? "" : "x\n"});
  some = empty;
  some.insert(some.begin() + 7, {"USM00072558-data.txt", sounding});
  struct Case {
    std::string name;
    std::string path;
    std::uint64_t cap;
    metcore::ExitCode code;  // of the one error, or kDone for a warning
    std::string message;
    std::size_t soundings;
  };
  const std::vector<Case> cases{
      {"members past the cap", ZipOf(dir.File("large.zip"), large), std::uint64_t{16} << 20,
       metcore::ExitCode::kDataError, "large.zip: error: unpacks to more than 16777216 bytes", 0},
      {"a device that never ends", "/dev/zero", std::uint64_t{4} << 20, metcore::ExitCode::kDataError,
       "/dev/zero: error: is not a regular file and gave more than 4194304 bytes", 0},
      {"empty members only", ZipOf(dir.File("empty.zip"), empty), metcore::kDefaultMaxInputBytes,
       metcore::ExitCode::kDataError, "empty.zip: error: none of the archive's 3000 members holds a sounding", 0},
      {"one member of soundings", ZipOf(dir.File("some.zip"), some), metcore::kDefaultMaxInputBytes,
       metcore::ExitCode::kDone, "some.zip: warning: 3000 of the archive's 3001 members hold no sounding", 1},
  };
  for (const Case& c : cases) {
    metcore::Diagnostics diagnostics;
    std::vector<Sounding> soundings = ReadSoundingFile(c.path, diagnostics, {}, c.cap);
    EXPECT_EQ(soundings.size(), c.soundings) << c.name;
    // One message says it (NUL bytes read before the cap may be a warning).
    ASSERT_FALSE(diagnostics.messages().empty()) << c.name;
    EXPECT_LE(diagnostics.messages().size(), 2u) << c.name;
    EXPECT_EQ(diagnostics.errors(), c.code == metcore::ExitCode::kDone ? 0u : 1u) << c.name;
    EXPECT_EQ(diagnostics.code(), c.code) << c.name;
    const std::string printed = metcore::FormatMessage(diagnostics.messages().back());
    EXPECT_NE(printed.find(c.message), std::string::npos) << c.name << ": " << printed;
  }
}

// Members deflated (unpacked by the fast path) or stored (by libzip) give
// the same soundings; a deflated member damaged inside is a run-time error
// naming the archive and the member, never soundings of changed bytes.
TEST(SoundingStreamTest, DeflatedStoredAndDamagedMembers) {
  test_support::TempDir dir;
  const std::string text = MonthText();
  const std::string deflated = ZipOf(dir.File("deflated.zip"), {{"AUM00011035-data.txt", text}});
  const std::string stored = dir.File("stored.zip");
  int error = 0;
  zip_t* zip = zip_open(stored.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  const zip_int64_t index =
      zip_file_add(zip, "AUM00011035-data.txt", zip_source_buffer(zip, text.data(), text.size(), 0), 0);
  ASSERT_GE(index, 0);
  ASSERT_EQ(zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0), 0);
  ASSERT_EQ(zip_close(zip), 0);
  metcore::Diagnostics a, b;
  const std::vector<Sounding> from_deflated = ReadSoundingFile(deflated, a);
  const std::vector<Sounding> from_stored = ReadSoundingFile(stored, b);
  EXPECT_EQ(a.messages().size() + b.messages().size(), 0u);
  ASSERT_EQ(from_deflated.size(), 62u);
  ASSERT_EQ(from_stored.size(), 62u);
  EXPECT_EQ(from_deflated.back().levels.size(), from_stored.back().levels.size());
  EXPECT_EQ(from_deflated.back().levels.back().temperature, from_stored.back().levels.back().temperature);

  std::string bytes = test_support::ReadFile(deflated);
  ASSERT_GT(bytes.size(), 20000u);
  for (std::size_t i = 10000; i < 10016; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  const std::string damaged = dir.File("damaged.zip");
  test_support::WriteFile(damaged, bytes);
  metcore::Diagnostics c;
  EXPECT_TRUE(ReadSoundingFile(damaged, c).empty());
  ASSERT_EQ(c.errors(), 1u);
  EXPECT_EQ(c.code(), metcore::ExitCode::kRunTime);
  const std::string printed = metcore::FormatMessage(c.messages().back());
  EXPECT_NE(printed.find("damaged.zip: error: cannot read the sounding file: member AUM00011035-data.txt is damaged"),
            std::string::npos)
      << printed;
}

// Gzip files, unpacked by the fast path: members one after another are one
// text, bytes after the last member are ignored (as zlib does), and a file
// cut short or damaged is a run-time error that keeps no sounding.
TEST(SoundingStreamTest, GzipMembersCutAndDamaged) {
  test_support::TempDir dir;
  const std::string text = MonthText();
  const std::size_t half = text.find("\n#", text.size() / 2) + 1;
  test_support::WriteFile(dir.File("a.txt"), text.substr(0, half));
  test_support::WriteFile(dir.File("b.txt"), text.substr(half));
  auto sh = [&](const std::string& command) {
    auto run = test_support::RunProcess("/bin/sh", {"-c", "cd '" + dir.path() + "' && " + command});
    ASSERT_EQ(run.exit_code, 0) << command << run.err;
  };
  sh("gzip -9c a.txt > two.gz && gzip -1c b.txt >> two.gz");
  sh("cat a.txt b.txt | gzip -c > one.gz && cp one.gz trailing.gz && printf 'PK stray bytes\\n' >> trailing.gz");
  std::string bytes = test_support::ReadFile(dir.File("one.gz"));
  test_support::WriteFile(dir.File("cut.gz"), bytes.substr(0, bytes.size() / 2));
  for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 8; ++i) bytes[i] = static_cast<char>(~bytes[i]);
  test_support::WriteFile(dir.File("damaged.gz"), bytes);

  metcore::Diagnostics whole_messages;
  const std::vector<Sounding> whole = ParseIgra2(text, "x", whole_messages);
  ASSERT_EQ(whole.size(), 62u);
  for (const char* name : {"two.gz", "one.gz", "trailing.gz"}) {
    metcore::Diagnostics diagnostics;
    const std::vector<Sounding> read = ReadSoundingFile(dir.File(name), diagnostics);
    EXPECT_EQ(diagnostics.messages().size(), 0u) << name;
    ASSERT_EQ(read.size(), whole.size()) << name;
    EXPECT_EQ(read.back().line, whole.back().line) << name;
    EXPECT_EQ(read.back().levels.size(), whole.back().levels.size()) << name;
  }
  for (const char* name : {"cut.gz", "damaged.gz"}) {
    metcore::Diagnostics diagnostics;
    EXPECT_TRUE(ReadSoundingFile(dir.File(name), diagnostics).empty()) << name;
    EXPECT_EQ(diagnostics.errors(), 1u) << name;
    EXPECT_EQ(diagnostics.code(), metcore::ExitCode::kRunTime) << name;
    const std::string printed = metcore::FormatMessage(diagnostics.messages().back());
    EXPECT_NE(printed.find(std::string(name) + ": error: cannot read the sounding file: "), std::string::npos)
        << printed;
  }
}

// One read of a file of decades for rows of two years: each row's files
// are those of the row alone, and the file is not read again (it is gone).
TEST(SoundingStreamTest, OneReadSharedByRowsOfTwoYears) {
  test_support::TempDir dir;
  const std::string por = dir.File("AUM00011035-data.txt");
  test_support::WriteFile(por, Years(MonthText(), 1990, 2011, false));
  std::vector<std::string> alone_files;
  auto options_for = [&](int year, const std::string& tag) {
    // March nights at 2 C, days at 12 C; other months no temperature.
    std::string cards;
    char line[96];
    for (unsigned day = 1; day <= 31; ++day) {
      for (int hour = 0; hour < 24; ++hour) {
        std::snprintf(line, sizeof line, "11035%02d03%02u%02d---%22s2705%4s%3d%6s5%22s5\r\n", year % 100, day, hour,
                      "", "", hour < 12 ? 36 : 54, "", "");
        cards += line;
      }
    }
    test_support::WriteFile(dir.File(tag + ".crd"), cards);
    MixingOptions options;
    options.soundings = {por};
    options.cards = dir.File(tag + ".crd");
    options.latitude = 48.25;
    options.longitude = -16.36;
    options.zone = -1;
    options.min_complete = 0;
    options.output = dir.File(tag + ".mh");
    options.ledger = dir.File(tag + ".csv");
    return options;
  };
  for (int year : {1995, 2010}) {
    std::ostringstream out, err;
    EXPECT_EQ(RunMixing(options_for(year, "alone" + std::to_string(year)), out, err), metcore::ExitCode::kDone)
        << err.str();
  }
  std::shared_ptr<const SoundingRead> read = ReadSoundingsForYears(por, {95, 10});
  EXPECT_EQ(read->soundings.size(), 2u * 62u);
  std::remove(por.c_str());
  for (int year : {1995, 2010}) {
    MixingOptions options = options_for(year, "shared" + std::to_string(year));
    options.read = {read};
    std::ostringstream out, err;
    EXPECT_EQ(RunMixing(options, out, err), metcore::ExitCode::kDone) << err.str();
    const std::string alone = dir.File("alone" + std::to_string(year));
    EXPECT_EQ(test_support::ReadFile(options.output), test_support::ReadFile(alone + ".mh")) << year;
    EXPECT_EQ(test_support::ReadFile(options.ledger), test_support::ReadFile(alone + ".csv")) << year;
    EXPECT_NE(out.str().find("62 soundings near the year"), std::string::npos) << out.str();
  }
}

}  // namespace
}  // namespace mixing
