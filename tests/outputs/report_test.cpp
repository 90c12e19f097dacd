// The report as a reviewer reads it, made by metprep as a program: the
// sample year with the hour ledger of metprep check, and O'Hare 1983 with
// its May taken out, made into cards, run and reported. The capture table
// is recounted here from the ledger's own rows, the gap list read back, the
// page searched for anything fetched from outside, the ring labels of every
// rose measured against its petals, and the page rendered by headless
// Chromium on screen and in print.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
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
const std::string kPython = "/usr/bin/python3";


// The capture counts of an hour ledger, recounted from its rows: [field
// origin column][month 1-12][observed, interpolated, substituted, carried,
// absent]. An hour 00 line belongs to the day before, but the one opening
// the year.
using Counts = std::map<std::string, std::map<int, std::array<std::size_t, 5>>>;
Counts CountsOfLedger(const std::string& ledger, int year) {
  const std::vector<std::string> lines = Split(ledger, '\n');
  const std::vector<std::string> header = Split(lines.at(0), ',');
  const std::map<std::string, std::string> fields{{"temperature", "temperature_origin"},
                                                  {"wind speed", "wind_speed_origin"},
                                                  {"wind direction", "wind_direction_origin"},
                                                  {"cloud cover", "total_cover_origin"},
                                                  {"ceiling", "ceiling_origin"}};
  auto column = [&header](const std::string& name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  Counts counts;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    // The note may hold quoted commas: the origins are counted from the end.
    const std::vector<std::string> row = Split(lines[i], ',');
    const std::size_t shift = row.size() - header.size();
    using namespace std::chrono;
    const std::string& date = row[0];
    sys_days day{std::chrono::year(std::stoi(date.substr(0, 4))) / std::stoi(date.substr(5, 2)) /
                 std::stoi(date.substr(8, 2))};
    const sys_days first{std::chrono::year(year) / 1 / 1};
    if (row[1] == "00" && day != first) day -= days(1);
    if (day < first || day > sys_days{std::chrono::year(year) / 12 / 31}) continue;
    const int month = static_cast<int>(static_cast<unsigned>(year_month_day{day}.month()));
    for (const auto& [field, name] : fields) {
      const std::string& origin = row[column(name) + shift];
      const std::size_t kind = origin == "observed"       ? 0
                               : origin == "interpolated" ? 1
                               : origin == "substituted"  ? 2
                               : origin == "carried"      ? 3
                                                          : 4;
      ++counts[field][month][kind];
    }
  }
  return counts;
}

// The capture table's cells as the page gives them.
Counts CountsOfPage(const std::string& page) {
  Counts counts;
  const std::regex cell(
      "data-field=\"([a-z ]+)\" data-month=\"(\\d+)\" data-observed=\"(\\d+)\" data-interpolated=\"(\\d+)\" "
      "data-substituted=\"(\\d+)\" data-carried=\"(\\d+)\" data-absent=\"(\\d+)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), cell); it != std::sregex_iterator(); ++it) {
    auto& cells = counts[(*it)[1]][std::stoi((*it)[2])];
    for (std::size_t k = 0; k < 5; ++k) cells[k] = std::stoul((*it)[static_cast<int>(3 + k)]);
  }
  return counts;
}

// Every address the page names: only the SVG namespace, which is a name
// and never fetched.
std::vector<std::string> Addresses(const std::string& page) {
  std::vector<std::string> found;
  const std::regex address("(https?:|file:|ftp:|//[a-z]|src=|href=|url\\(|@import)[^\"' )]*");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), address); it != std::sregex_iterator(); ++it) {
    if (it->str() != "http://www.w3.org/2000/svg") found.push_back(it->str());
  }
  return found;
}

// The rows of the gap table: start, end, hours, what was done.
std::vector<std::vector<std::string>> GapRows(const std::string& page) {
  std::vector<std::vector<std::string>> rows;
  const std::size_t table = page.find("<table class=\"gaps\">");
  if (table == std::string::npos) return rows;
  const std::string body = page.substr(table, page.find("</table>", table) - table);
  const std::regex row("<tr><td>([^<]*)</td><td>([^<]*)</td><td>(\\d+)</td><td>([^<]*)</td></tr>");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), row); it != std::sregex_iterator(); ++it)
    rows.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[4]});
  return rows;
}

class ReportPage : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    // The sample year, and the hour ledger that metprep check writes of it.
    ASSERT_EQ(RunProcess(UNPAKR_BIN, {kSource + "/examples/sample_1989.cmp", File("s.cd144")}, "1\n").exit_code, 0);
    ASSERT_EQ(RunProcess(HOURPREP_BIN, {File("s.cd144"), kSource + "/examples/sample_1989.mh", File("s.met")})
                  .exit_code,
              0);
    const auto check = RunProcess(METPREP_BIN, {"check", File("s.cd144"), kSource + "/examples/sample_1989.mh",
                                                "--ledger", File("s-hours.csv")});
    ASSERT_EQ(check.exit_code, 0) << check.err;

    // O'Hare 1983 without its May (UTC), as a year with a month-long gap.
    const auto unzip = RunProcess("/bin/gzip", {"-dc", kSource + "/tests/data/ohare-725300-94846-1983.isd.gz"});
    ASSERT_EQ(unzip.exit_code, 0);
    std::string cut;
    for (const std::string& line : Split(unzip.out, '\n')) {
      if (line.size() > 21 && line.compare(15, 6, "198305") == 0) continue;
      if (!line.empty()) cut += line + "\n";
    }
    WriteFile(File("ord.isd"), cut);
    const auto cards = RunProcess(METPREP_BIN, {"cards", File("ord.isd"), "--year", "1983", "-o", File("ord.crd"),
                                                "--ledger", File("ord-hours.csv")});
    ASSERT_EQ(cards.exit_code, 3) << cards.err;  // incomplete: May is missing
    // Mixing heights for the year: the sample's heights, dated 1983 at O'Hare.
    std::string mixing;
    for (std::string line : Split(ReadFile(kSource + "/examples/sample_1989.mh"), '\n')) {
      if (line.empty()) continue;
      if (mixing.empty()) {
        line = "9484683      41.9      87.9 6\r";
      } else {
        const int year = std::stoi(line.substr(5, 2)) - 6;
        line = "94846" + std::to_string(year) + line.substr(7);
      }
      mixing += line + "\n";
    }
    WriteFile(File("ord.mh"), mixing);
    const auto run = RunProcess(METPREP_BIN, {"run", File("ord.crd"), File("ord.mh"), "-o", File("ord.met"),
                                              "--allow-incomplete", "--origins", File("ord-hours.csv")});
    ASSERT_TRUE(run.exit_code == 0 || run.exit_code == 3) << run.err;
    ASSERT_TRUE(test_support::FileExists(File("ord.met"))) << run.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string File(const std::string& name) { return dir_->File(name); }
  static std::string Report(const std::vector<std::string>& arguments, const std::string& name) {
    std::vector<std::string> all = {"report"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.insert(all.end(), {"-o", File(name)});
    const auto run = RunProcess(METPREP_BIN, all);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return ReadFile(File(name));
  }
  static TempDir* dir_;
};

TempDir* ReportPage::dir_ = nullptr;

TEST_F(ReportPage, SampleYearHasEverySectionItsCaptureFromTheLedgerAndNothingFromOutside) {
  const std::string page =
      Report({File("s.met"), "--ledger", File("s-hours.csv"), "--lat", "42.7", "--lon", "73.8", "--zone", "5"},
             "sample.html");
  for (const char* id : {"provenance", "capture", "completeness", "gaps", "series", "roses", "frequencies",
                         "fig-rose-seasons", "fig-rose-day-night", "categories-by-month", "categories-by-hour"}) {
    EXPECT_NE(page.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
  }
  const Counts expected = CountsOfLedger(ReadFile(File("s-hours.csv")), 1989);
  const Counts shown = CountsOfPage(page);
  ASSERT_EQ(shown.size(), 5u);  // no mixing-height ledger: no mixing column
  EXPECT_EQ(shown, expected);
  std::size_t hours = 0;
  for (const auto& [month, cells] : shown.at("temperature"))
    for (std::size_t n : cells) hours += n;
  EXPECT_EQ(hours, 8760u + 1);  // every hour line and the opening one

  EXPECT_EQ(Addresses(page), std::vector<std::string>{});
  // Every picture has a title and a text alternative with numbers in it.
  const std::regex picture("<svg\\b[^>]*role=\"img\" aria-label=\"[^\"]+\"[^>]*>\\n<title>[^<]+</title>\\n<desc>[^<]*\\d[^<]*</desc>");
  const auto pictures = std::distance(std::sregex_iterator(page.begin(), page.end(), picture), std::sregex_iterator());
  std::size_t svgs = 0;
  for (std::size_t at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1)) ++svgs;
  EXPECT_EQ(static_cast<std::size_t>(pictures), svgs);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // Provenance: the met file's size and digest, and what was not given.
  const auto sum = RunProcess("/usr/bin/sha256sum", {File("s.met")});
  ASSERT_EQ(sum.exit_code, 0);
  EXPECT_NE(page.find("<code>" + sum.out.substr(0, 64) + "</code>"), std::string::npos);
  EXPECT_NE(page.find("<td>" + std::to_string(ReadFile(File("s.met")).size()) + "</td>"), std::string::npos);
  EXPECT_NE(page.find("no mixing-height ledger (--mixing-ledger)"), std::string::npos);
  EXPECT_NE(page.find("metprep " PROJECT_VERSION_TEXT), std::string::npos);
}

TEST_F(ReportPage, MonthLongGapIsTheFirstSpanAndTheMonthSaysItRestsOnCarriedValues) {
  const std::string page = Report({File("ord.met"), "--ledger", File("ord-hours.csv")}, "ord.html");
  const std::vector<std::vector<std::string>> gaps = GapRows(page);
  ASSERT_FALSE(gaps.empty());
  // May 1983 UTC is 30 April 18 LST to 31 May 17 LST at zone 6: 744 hours.
  EXPECT_EQ(gaps[0][0], "1983-04-30 18");
  EXPECT_EQ(gaps[0][1], "1983-05-31 17");
  EXPECT_EQ(gaps[0][2], "744");
  for (const auto& gap : gaps) EXPECT_LE(std::stoul(gap[2]), 744u);
  EXPECT_NE(gaps[0][3].find("left out"), std::string::npos) << gaps[0][3];
  // The capture table: May is short of observed hours and says so.
  const Counts shown = CountsOfPage(page);
  EXPECT_EQ(shown, CountsOfLedger(ReadFile(File("ord-hours.csv")), 1983));
  // The only observed May hours are 31 May 18 to 23 LST and the 00 line of
  // 1 June that closes it: 00 to 06 UTC of 1 June.
  EXPECT_EQ(shown.at("temperature").at(5)[0], 7u);
  EXPECT_NE(page.find("May: "), std::string::npos);
  EXPECT_NE(page.find("% of hours carried"), std::string::npos);
  // A ledger of another station-year is refused with both names.
  const auto other = RunProcess(METPREP_BIN, {"report", File("s.met"), "--ledger", File("ord-hours.csv"), "-o",
                                              File("other.html")});
  EXPECT_EQ(other.exit_code, 2) << other.err;
  EXPECT_NE(other.err.find(File("ord-hours.csv")), std::string::npos) << other.err;
  EXPECT_NE(other.err.find(File("s.met")), std::string::npos) << other.err;
  EXPECT_FALSE(test_support::FileExists(File("other.html")));
}

TEST_F(ReportPage, NoRingLabelTouchesAPetal) {
  Report({File("s.met"), "--lat", "42.7", "--lon", "73.8", "--zone", "5"}, "labels.html");
  Report({File("ord.met"), "--ledger", File("ord-hours.csv")}, "labels-ord.html");
  for (const char* name : {"labels.html", "labels-ord.html"}) {
    const auto check = RunProcess(kPython, {kSource + "/tests/outputs/check_report.py", "labels", File(name)});
    ASSERT_EQ(check.exit_code, 0) << check.err;
    int roses = 0, labels = 0, touched = -1;
    const std::string last = Split(check.out, '\n').rbegin()[1];
    ASSERT_EQ(std::sscanf(last.c_str(), "roses %d labels %d touched %d", &roses, &labels, &touched), 3) << check.out;
    EXPECT_GE(roses, 17) << name;
    EXPECT_GE(labels, roses) << name;
    EXPECT_EQ(touched, 0) << check.out;
  }
}


TEST_F(ReportPage, RendersWholeOnScreenAndOnA4WithEverySectionInked) {
  const std::string page = Report({File("ord.met"), "--ledger", File("ord-hours.csv"), "--lat", "41.98", "--lon",
                                   "87.90", "--zone", "6", "--name", "O'Hare <Chicago>"},
                                  "page.html");
  EXPECT_NE(page.find("O&#39;Hare &lt;Chicago&gt;"), std::string::npos);
  // A copy that measures its sections: the page itself runs no script.
  std::string probe = std::regex_replace(page, std::regex("<meta http-equiv=\"Content-Security-Policy\"[^>]*>"), "");
  probe.replace(probe.rfind("</body>"), 7,
                "<script>const g={width:document.documentElement.clientWidth,"
                "height:document.documentElement.scrollHeight,sections:{}};"
                "for(const s of document.querySelectorAll('section[id]')){const r=s.getBoundingClientRect();"
                "g.sections[s.id]=[r.left,r.top+scrollY,r.width,r.height];}"
                "const p=document.createElement('pre');p.id='geometry';p.textContent=JSON.stringify(g);"
                "document.body.appendChild(p);</script></body>");
  WriteFile(File("probe.html"), probe);
  TempDir profile;
  const auto dom = Chromium({"--window-size=1280,1000", "--dump-dom", "file://" + File("probe.html")}, profile.path());
  ASSERT_EQ(dom.exit_code, 0) << dom.err;
  const std::size_t at = dom.out.find("<pre id=\"geometry\">");
  ASSERT_NE(at, std::string::npos) << dom.out.substr(0, 400);
  const std::string geometry = dom.out.substr(at + 19, dom.out.find("</pre>", at) - at - 19);
  WriteFile(File("geometry.json"), geometry);
  const int height = std::stoi(geometry.substr(geometry.find("\"height\":") + 9));
  ASSERT_GT(height, 3000);

  // The whole page in one shot, at half scale.
  TempDir shot_profile;
  const auto shot = Chromium({"--window-size=1280," + std::to_string(height), "--force-device-scale-factor=0.5",
                              "--screenshot=" + File("page.png"), "file://" + File("page.html")},
                             shot_profile.path());
  ASSERT_EQ(shot.exit_code, 0) << shot.err;
  const auto sections =
      RunProcess(kPython, {kSource + "/tests/outputs/check_report.py", "sections", File("page.png"),
                           File("geometry.json")});
  ASSERT_EQ(sections.exit_code, 0) << sections.err;
  int width = 0, shot_height = 0;
  ASSERT_EQ(std::sscanf(sections.out.c_str(), "size %dx%d", &width, &shot_height), 2) << sections.out;
  EXPECT_EQ(width, 640);
  EXPECT_EQ(shot_height, (height + 1) / 2);
  std::size_t seen = 0;
  for (const std::string& line : Split(sections.out, '\n')) {
    char name[64];
    int colours = 0;
    double inked = 0;
    if (std::sscanf(line.c_str(), "section %63s colours %d inked %lf", name, &colours, &inked) != 3) continue;
    ++seen;
    EXPECT_GT(colours, 8) << line;
    EXPECT_GT(inked, 0.01) << line;
  }
  EXPECT_GE(seen, 9u) << sections.out;

  // In print: A4 portrait pages, none blank.
  TempDir print_profile;
  const auto pdf = Chromium({"--no-pdf-header-footer", "--print-to-pdf=" + File("page.pdf"),
                             "file://" + File("page.html")},
                            print_profile.path());
  ASSERT_EQ(pdf.exit_code, 0) << pdf.err;
  const std::string document = ReadFile(File("page.pdf"));
  // A4 is 595.3 by 841.9 points.
  const std::size_t box = document.find("/MediaBox [0 0 ");
  ASSERT_NE(box, std::string::npos);
  double page_width = 0, page_height = 0;
  ASSERT_EQ(std::sscanf(document.c_str() + box, "/MediaBox [0 0 %lf %lf]", &page_width, &page_height), 2);
  EXPECT_NEAR(page_width, 595.3, 2.0);
  EXPECT_NEAR(page_height, 841.9, 2.0);
  const auto pages = RunProcess("/usr/bin/pdftoppm", {"-r", "24", "-png", File("page.pdf"), File("printed")});
  ASSERT_EQ(pages.exit_code, 0) << pages.err;
  std::vector<std::string> printed;
  for (const auto& entry : std::filesystem::directory_iterator(dir_->path())) {
    if (entry.path().filename().string().rfind("printed-", 0) == 0) printed.push_back(entry.path().string());
  }
  std::sort(printed.begin(), printed.end());
  ASSERT_GE(printed.size(), 4u);
  std::vector<std::string> arguments = {kSource + "/tests/outputs/check_report.py", "pages"};
  arguments.insert(arguments.end(), printed.begin(), printed.end());
  const auto inked = RunProcess(kPython, arguments);
  ASSERT_EQ(inked.exit_code, 0) << inked.err;
  for (const std::string& line : Split(inked.out, '\n')) {
    int png_width = 0, png_height = 0, colours = 0;
    double share = 0;
    char name[128];
    if (std::sscanf(line.c_str(), "page %127s size %dx%d colours %d inked %lf", name, &png_width, &png_height,
                    &colours, &share) != 5)
      continue;
    EXPECT_LT(png_width, png_height) << line;  // portrait
    EXPECT_GT(colours, 4) << line;
    EXPECT_GT(share, 0.005) << line;
  }
}

}  // namespace
