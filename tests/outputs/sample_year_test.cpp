// The four outputs of the sample year as a user meets them: metprep run as
// a program on the met file that unpakr and hourprep make of the bundled
// sample, its CSV read back value by value against the met file's bytes
// (decoded here by hand from the layout), read by pandas, the joint
// frequency summed, every SVG parsed by an XML parser, and the report
// rendered by headless Chromium.
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/outputs/page_support.h"
#include "tests/support/test_support.h"

namespace {

using page_support::Chromium;
using page_support::Split;
using test_support::ReadFile;
using test_support::RunProcess;
using test_support::TempDir;
using test_support::WriteFile;

const std::string kSource = SOURCE_DIR;
const std::string kPython = "/usr/bin/python3";  // Debian's, with python3-pandas

// One hour of the met file, decoded from the bytes at the layout's offsets.
struct Hour {
  int station = 0;
  int jyr = 0;
  int jday = 0;
  int hour = 0;
  std::int32_t kst = 0;
  float speed = 0, temp = 0, afv = 0, fvr = 0, hlh1 = 0, hlh2 = 0;
};

std::uint32_t Word(const std::string& record, std::size_t offset) {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 4; ++i)
    word |= static_cast<std::uint32_t>(static_cast<unsigned char>(record[offset + i])) << (8 * i);
  return word;
}
float Real(const std::string& record, std::size_t offset) {
  const std::uint32_t word = Word(record, offset);
  float value;
  std::memcpy(&value, &word, 4);
  return value;
}

// The records of a segmented file: lead byte 0x4B, then each record as
// segments L data L (0x81 = 128 bytes and more to come), 0x82 at the end.
std::vector<std::string> Records(const std::string& file) {
  std::vector<std::string> records;
  EXPECT_EQ(static_cast<unsigned char>(file.at(0)), 0x4B);
  std::size_t at = 1;
  while (static_cast<unsigned char>(file.at(at)) != 0x82) {
    std::string record;
    for (;;) {
      const auto length = static_cast<unsigned char>(file.at(at));
      const std::size_t n = length == 0x81 ? 128 : length;
      record += file.substr(at + 1, n);
      EXPECT_EQ(static_cast<unsigned char>(file.at(at + 1 + n)), length);
      at += n + 2;
      if (length != 0x81) break;
    }
    records.push_back(record);
  }
  return records;
}

std::vector<Hour> DecodeHours(const std::string& file) {
  const std::vector<std::string> records = Records(file);
  std::vector<Hour> hours;
  const int station = static_cast<int>(Word(records.at(0), 0));
  for (std::size_t r = 1; r < records.size(); ++r) {
    const std::string& day = records[r];
    EXPECT_EQ(day.size(), 684u);
    for (std::size_t h = 0; h < 24; ++h) {
      Hour hour;
      hour.station = station;
      hour.jyr = static_cast<int>(Word(day, 0));
      hour.jday = static_cast<int>(Real(day, 8));
      hour.hour = static_cast<int>(h + 1);
      hour.kst = static_cast<std::int32_t>(Word(day, 12 + 4 * h));
      hour.speed = Real(day, 108 + 4 * h);
      hour.temp = Real(day, 204 + 4 * h);
      hour.afv = Real(day, 300 + 4 * h);
      hour.fvr = Real(day, 396 + 4 * h);
      hour.hlh1 = Real(day, 492 + 8 * h);
      hour.hlh2 = Real(day, 496 + 8 * h);
      hours.push_back(hour);
    }
  }
  return hours;
}


bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

float ParseFloat(const std::string& text) {
  float value = std::nanf("");
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
  return value;
}

// The sample year made once for every test here: unpakr's expansion, then hourprep.
class SampleYear : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const auto expand =
        RunProcess(UNPAKR_BIN, {kSource + "/examples/sample_1989.cmp", dir_->File("sample.cd144")}, "1\n");
    ASSERT_EQ(expand.exit_code, 0) << expand.err;
    const auto prep = RunProcess(
        HOURPREP_BIN, {dir_->File("sample.cd144"), kSource + "/examples/sample_1989.mh", dir_->File("sample.met")});
    ASSERT_EQ(prep.exit_code, 0) << prep.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Met() { return dir_->File("sample.met"); }
  static std::string File(const std::string& name) { return dir_->File(name); }

  static TempDir* dir_;
};

TempDir* SampleYear::dir_ = nullptr;

TEST_F(SampleYear, CsvHasEveryHourAndEveryValueReadsBackToTheMetFilesFloat) {
  const auto run = RunProcess(METPREP_BIN, {"csv", Met(), "-o", File("sample.csv")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<Hour> hours = DecodeHours(ReadFile(Met()));
  ASSERT_EQ(hours.size(), 8760u);

  std::vector<std::string> lines = Split(ReadFile(File("sample.csv")), '\n');
  ASSERT_EQ(lines.back(), "");  // the last row ends with LF
  lines.pop_back();
  ASSERT_EQ(lines.size(), 1 + 8760u);
  EXPECT_EQ(lines[0],
            "station,date,hour,stability,speed_m_s,temperature_k,flow_vector_deg,randomised_flow_vector_deg,"
            "wind_direction_deg,mixing_height_1_m,mixing_height_2_m");
  std::size_t mismatches = 0;
  for (std::size_t i = 0; i < hours.size(); ++i) {
    const Hour& hour = hours[i];
    const std::vector<std::string> row = Split(lines[i + 1], ',');
    ASSERT_EQ(row.size(), 11u) << lines[i + 1];
    EXPECT_EQ(row[0], std::to_string(hour.station));
    EXPECT_EQ(row[2], std::to_string(hour.hour));
    EXPECT_EQ(row[3], hour.kst == 0 ? "" : std::to_string(hour.kst));
    const float expected[] = {hour.speed, hour.temp, hour.afv, hour.fvr};
    for (std::size_t k = 0; k < 4; ++k) mismatches += !SameBits(ParseFloat(row[4 + k]), expected[k]);
    mismatches += !SameBits(ParseFloat(row[9]), hour.hlh1);
    mismatches += !SameBits(ParseFloat(row[10]), hour.hlh2);
    // Where the wind blows from: opposite the flow vector.
    const double from = ParseFloat(row[8]);
    EXPECT_TRUE(from >= 0 && from < 360) << row[8];
    EXPECT_NEAR(std::fmod(from - hour.afv + 720.0, 360.0), 180.0, 1e-3) << lines[i + 1];
  }
  EXPECT_EQ(mismatches, 0u);
  // Dates in local standard time from JYR and JDAY.
  EXPECT_EQ(Split(lines[1], ',')[1], "1989-01-01");
  EXPECT_EQ(Split(lines[1 + 24 * 31], ',')[1], "1989-02-01");
  EXPECT_EQ(Split(lines[1 + 24 * 58 + 23], ',')[1], "1989-02-28");
  EXPECT_EQ(Split(lines[1 + 24 * 59], ',')[1], "1989-03-01");
  EXPECT_EQ(Split(lines[8760], ',')[1], "1989-12-31");
}

TEST_F(SampleYear, CsvReadsInPandasWithoutOptions) {
  const auto csv = RunProcess(METPREP_BIN, {"csv", Met(), "-o", File("pandas.csv")});
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  const auto run = RunProcess(kPython, {kSource + "/tests/outputs/read_csv.py", File("pandas.csv")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("rows 8760\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("dtype station int64\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("dtype hour int64\n"), std::string::npos) << run.out;
  for (const char* column : {"speed_m_s", "temperature_k", "flow_vector_deg", "randomised_flow_vector_deg",
                             "wind_direction_deg", "mixing_height_1_m", "mixing_height_2_m"}) {
    EXPECT_NE(run.out.find(std::string("dtype ") + column + " float64\n"), std::string::npos) << column << run.out;
  }
  EXPECT_NE(run.out.find("first 1989-01-01 last 1989-12-31\n"), std::string::npos) << run.out;
  // The sum of the speeds as pandas reads them, against the met file's.
  double sum = 0;
  for (const Hour& hour : DecodeHours(ReadFile(Met()))) sum += hour.speed;
  const std::size_t at = run.out.find("speed_sum ");
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_NEAR(std::stod(run.out.substr(at + 10)), sum, 1e-3);
}

TEST_F(SampleYear, StarFractionsSumToOne) {
  const auto csv = RunProcess(METPREP_BIN, {"star", Met(), "--csv"});
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  std::vector<std::string> lines = Split(csv.out, '\n');
  lines.pop_back();
  ASSERT_EQ(lines.size(), 1 + 6 * 16 * 6u);
  double sum = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) sum += std::stod(Split(lines[i], ',').back());
  EXPECT_NEAR(sum, 1.0, 1e-9);

  const auto text = RunProcess(METPREP_BIN, {"star", Met()});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("All categories: 1.000000\n"), std::string::npos) << text.out;
  // The calms the text names are those of the met file: 1.0 m/s in an hour with a category.
  std::size_t calms = 0;
  for (const Hour& hour : DecodeHours(ReadFile(Met()))) calms += hour.kst != 0 && hour.speed == 1.0F;
  EXPECT_NE(text.out.find("8760 hours counted, 0 skipped hours left out, " + std::to_string(calms) + " calms"),
            std::string::npos)
      << text.out.substr(0, 400);
}

// Every SVG parses; the roses show the calm share that the met file holds.
TEST_F(SampleYear, EverySvgParsesWithAnXmlParser) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"rose", Met(), "-o", File("rose.svg")},
                                                    {"rose", Met(), "--by-stability", "-o", File("roses.svg")},
                                                    {"rose", Met(), "--months", "12-2", "-o", File("winter.svg")},
                                                    {"report", Met(), "-o", File("report.html")}}) {
    const auto run = RunProcess(METPREP_BIN, arguments);
    ASSERT_EQ(run.exit_code, 0) << arguments[1] << run.err;
  }
  const auto parse = RunProcess(kPython, {kSource + "/tests/outputs/check_svg.py", File("rose.svg"), File("roses.svg"),
                                          File("winter.svg"), File("report.html")});
  ASSERT_EQ(parse.exit_code, 0) << parse.err;
  std::size_t calms = 0;
  for (const Hour& hour : DecodeHours(ReadFile(Met()))) calms += hour.kst != 0 && hour.speed == 1.0F;
  char calm[32];
  std::snprintf(calm, sizeof calm, "calm=%.1f %%", 100.0 * static_cast<double>(calms) / 8760.0);
  const std::vector<std::string> lines = Split(parse.out, '\n');
  // rose, roses, winter, then the report's fifteen pictures: the daily
  // series, the roses (all hours, by category, by season and its legend),
  // the categories by hour and by month, the six roses of the joint
  // frequency, the mixing heights and the monthly means.
  ASSERT_EQ(lines.size(), 3 + 15 + 1u) << parse.out;
  EXPECT_NE(lines[0].find(calm), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("paths="), std::string::npos);
  EXPECT_EQ(Split(Split(lines[1], '=')[3], '|').size(), 6u) << lines[1];  // six roses, six calm labels
  EXPECT_NE(lines[4].find(calm), std::string::npos) << lines[4];
}


// Console messages of the page, as Chromium logs them on stderr.
std::vector<std::string> ConsoleLines(const std::string& err) {
  std::vector<std::string> found;
  for (const std::string& line : Split(err, '\n')) {
    if (line.find(":CONSOLE") != std::string::npos) found.push_back(line);
  }
  return found;
}

TEST_F(SampleYear, ReportRendersInHeadlessChromium) {
  const auto report = RunProcess(METPREP_BIN, {"report", Met(), "-o", File("page.html")});
  ASSERT_EQ(report.exit_code, 0) << report.err;
  const std::string page = ReadFile(File("page.html"));
  // Self-contained: nothing fetched, nothing run.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(page.find("href="), std::string::npos);
  EXPECT_EQ(page.find("url("), std::string::npos);

  // The check of console messages sees one: a page that logs an error.
  WriteFile(File("control.html"),
            "<!DOCTYPE html><html><body><p>x</p><script>console.error('seen')</script></body></html>");
  TempDir control_profile;
  const auto control = Chromium({"--dump-dom", "file://" + File("control.html")}, control_profile.path());
  ASSERT_EQ(control.exit_code, 0) << control.err;
  ASSERT_EQ(ConsoleLines(control.err).size(), 1u) << control.err;

  TempDir dom_profile;
  const auto dom = Chromium({"--dump-dom", "file://" + File("page.html")}, dom_profile.path());
  ASSERT_EQ(dom.exit_code, 0) << dom.err;
  EXPECT_TRUE(ConsoleLines(dom.err).empty()) << dom.err;
  for (const char* id : {"completeness", "fig-rose", "fig-rose-stability", "fig-category-hour", "fig-category-month",
                         "fig-mixing", "fig-monthly"}) {
    EXPECT_NE(dom.out.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
  }
  std::size_t figures = 0, captions = 0, svgs = 0;
  for (std::size_t at = dom.out.find("<figure"); at != std::string::npos; at = dom.out.find("<figure", at + 1))
    ++figures;
  for (std::size_t at = dom.out.find("<figcaption>"); at != std::string::npos;
       at = dom.out.find("<figcaption>", at + 1))
    ++captions;
  for (std::size_t at = dom.out.find("<svg"); at != std::string::npos; at = dom.out.find("<svg", at + 1)) ++svgs;
  EXPECT_EQ(figures, 14u);
  EXPECT_EQ(captions, 14u);
  EXPECT_EQ(svgs, 15u);  // the seasons' legend is a picture of the seasons' figure

  TempDir shot_profile;
  const auto shot =
      Chromium({"--window-size=1280,1600", "--screenshot=" + File("page.png"), "file://" + File("page.html")},
               shot_profile.path());
  ASSERT_EQ(shot.exit_code, 0) << shot.err;
  EXPECT_TRUE(ConsoleLines(shot.err).empty()) << shot.err;
  const auto png = RunProcess(kPython, {kSource + "/tests/outputs/check_png.py", File("page.png")});
  ASSERT_EQ(png.exit_code, 0) << png.err;
  int width = 0, height = 0, colours = 0;
  double inked = 0;
  ASSERT_EQ(std::sscanf(png.out.c_str(), "size %dx%d colours %d inked %lf", &width, &height, &colours, &inked), 4)
      << png.out;
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 1600);
  // A blank page is one colour with nothing inked; the report's first
  // screen holds the table and the rose's shades of blue.
  EXPECT_GT(colours, 20) << png.out;
  EXPECT_GT(inked, 0.02) << png.out;
}

}  // namespace
