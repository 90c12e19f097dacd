// A batch of real station-years with bad rows among them: a missing file,
// a year hourprep would misread, a year that stops in May and a manifest
// line that cannot be read. Every other row completes, the summary says
// what became of each, and the batch exits with the worst code.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "batch/batch.h"
#include "metcore/sha256.h"
#include "batch/station_year.h"
#include "batch/summary.h"
#include "tests/support/test_support.h"

namespace batch {
namespace {

using test_support::ReadFile;
using test_support::RunProcess;
using test_support::TempDir;
using test_support::WriteFile;

TEST(BatchStationYears, BadRowsFailAloneAndTheSummarySaysWhatHappenedToEach) {
  TempDir dir;
  const auto unpakr = RunProcess(UNPAKR_BIN, {SOURCE_DIR "/examples/sample_1989.cmp", dir.File("s.cd144")}, "1\n");
  ASSERT_EQ(unpakr.exit_code, 0) << unpakr.err;
  WriteFile(dir.File("s.mh"), ReadFile(SOURCE_DIR "/examples/sample_1989.mh"));
  const std::string cards = ReadFile(dir.File("s.cd144"));
  // Up to the end of May: 151 days of 24 lines, and the opening line.
  std::size_t cut = 0;
  for (int line = 0; line < 1 + 151 * 24; ++line) cut = cards.find('\n', cut) + 1;
  WriteFile(dir.File("may.cd144"), cards.substr(0, cut));
  // The compressed file given as the card file.
  WriteFile(dir.File("compressed.cd144"), ReadFile(SOURCE_DIR "/examples/sample_1989.cmp"));

  WriteFile(dir.File("m.csv"),
            "id,year,zone,station,lat,lon,cards,mixing,sources,soundings,outputs\n"
            "good-1,1989,5,,,,s.cd144,s.mh,,,csv;star;rose;report\n"
            "missing,1989,5,,,,absent.cd144,s.mh,,,\n"
            "compressed,1989,5,,,,compressed.cd144,s.mh,,,\n"
            "may,1989,5,,,,may.cd144,s.mh,,,\n"
            "unreadable,1989,5,,,,\"s.cd144,s.mh,,,\n"
            "good-2,1989,5,,,,s.cd144,s.mh,,,\n");
  BatchOptions options;
  options.manifest = dir.File("m.csv");
  options.output_folder = dir.File("out");
  options.workers = 3;
  std::ostringstream out, err;
  EXPECT_EQ(RunBatch(options, RunStationYearRow, out, err), metcore::ExitCode::kRunTime);
  EXPECT_NE(err.str().find("m.csv:6: error: a quoted field does not end"), std::string::npos) << err.str();

  const auto rows = ParseSummary(ReadFile(dir.File("out/summary.csv")));
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 6U);
  struct Expected {
    const char* status;
    int exit_code;
    bool met;
    const char* message;  // part of the row's first error
  };
  const Expected expected[] = {
      {"complete", 0, true, ""},
      {"failed", 1, false, "absent.cd144"},
      {"data-error", 2, false, "compressed.cd144:"},
      {"incomplete", 3, false, "may.cd144"},
      {"failed", 1, false, "a quoted field does not end"},
      {"complete", 0, true, ""},
  };
  const std::string hourprep_met = dir.File("hourprep.met");
  ASSERT_EQ(RunProcess(HOURPREP_BIN, {dir.File("s.cd144"), dir.File("s.mh"), hourprep_met}).exit_code, 0);
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const SummaryRow& row = (*rows)[i];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(row.status, expected[i].status);
    EXPECT_EQ(row.exit_code, expected[i].exit_code);
    EXPECT_EQ(row.outputs[2].has_value(), expected[i].met);
    EXPECT_NE(row.message.find(expected[i].message), std::string::npos) << row.message;
    if (expected[i].met) {
      EXPECT_EQ(row.days, 365);
      EXPECT_EQ(ReadFile(dir.File("out/" + row.outputs[2]->path)), ReadFile(hourprep_met));
      EXPECT_EQ(row.outputs[2]->sha256, metcore::FileSha256(hourprep_met));
      ASSERT_TRUE(row.completeness[0].has_value());
      EXPECT_GT(*row.completeness[0], 0.9);
    }
  }
  // The first row's outputs, as their subcommands write them.
  const SummaryRow& first = (*rows)[0];
  for (const char* kind : {"csv", "star", "rose", "report"}) {
    const std::size_t k = static_cast<std::size_t>(std::find(kOutputKinds.begin(), kOutputKinds.end(), kind) -
                                                   kOutputKinds.begin());
    ASSERT_TRUE(first.outputs[k].has_value()) << kind;
    EXPECT_GT(ReadFile(dir.File("out/" + first.outputs[k]->path)).size(), 100U) << kind;
  }
  const auto csv = RunProcess(METPREP_BIN, {"csv", hourprep_met});
  EXPECT_EQ(ReadFile(dir.File("out/good-1/good-1.csv")), csv.out);
  // Incomplete, data error and complete rows only: the worst is the data error.
  std::string manifest = ReadFile(options.manifest);
  manifest.erase(manifest.find("missing,"), manifest.find("compressed,") - manifest.find("missing,"));
  manifest.erase(manifest.find("unreadable,"), manifest.find("good-2,") - manifest.find("unreadable,"));
  WriteFile(options.manifest, manifest);
  EXPECT_EQ(RunBatch(options, RunStationYearRow, out, err), metcore::ExitCode::kDataError);
}

// One 12 UTC sounding a day over O'Hare's year 1983, potential temperature
// rising with height so that every morning and afternoon has a height.
std::string Soundings() {
  std::string text;
  char line[160];
  auto level = [&](const char* type, double p, double z, double theta) {
    const double t = theta * std::pow(p / 1000.0, 0.286) - 273.15;
    std::snprintf(line, sizeof line, "%s -9999 %6ldB%5ldB%5ldB-9999    22   300    50\n", type, std::lround(p * 100),
                  std::lround(z), std::lround(t * 10));
    text += line;
  };
  const std::chrono::sys_days first{std::chrono::year(1982) / 12 / 31};
  const std::chrono::sys_days last{std::chrono::year(1984) / 1 / 1};
  for (auto day = first; day <= last; day += std::chrono::days(1)) {
    const std::chrono::year_month_day ymd{day};
    std::snprintf(line, sizeof line, "#USM00074560 %04d %02u %02u 12 1115    4 ncdc-gts           419800  -879000\n",
                  static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    text += line;
    level("21", 990, 200, 250);
    level("10", 880, 1200, 280);
    level("10", 780, 2200, 300);
    level("10", 600, 4200, 320);
  }
  return text;
}

// Rows from the archives: the ledgers are kept only when the row or the
// batch asks, and the check counts origins either way.
TEST(BatchStationYears, RowsFromSourcesKeepTheirLedgersOnlyWhenAsked) {
  TempDir dir;
  WriteFile(dir.File("snd.txt"), Soundings());
  WriteFile(dir.File("m.csv"),
            "id,year,zone,station,lat,lon,cards,mixing,sources,soundings,outputs\n"
            "plain,1983,6,,41.98,87.9,,," SOURCE_DIR "/tests/data/ohare-725300-94846-1983.isd.gz,snd.txt,\n"
            "kept,1983,6,,41.98,87.9,,," SOURCE_DIR "/tests/data/ohare-725300-94846-1983.isd.gz,snd.txt,ledgers\n");
  struct Case {
    bool batch_ledgers;
    bool plain_keeps;  // the first row's ledgers are kept
  };
  for (const Case& test : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(test.batch_ledgers ? "--ledgers" : "no --ledgers");
    BatchOptions options;
    options.manifest = dir.File("m.csv");
    options.output_folder = dir.File(test.batch_ledgers ? "with" : "without");
    options.ledgers = test.batch_ledgers;
    std::ostringstream out, err;
    EXPECT_EQ(RunBatch(options, RunStationYearRow, out, err), metcore::ExitCode::kDone) << err.str();
    for (const auto& [id, kept] : {std::pair<std::string, bool>{"plain", test.plain_keeps}, {"kept", true}}) {
      const std::string base = options.output_folder + "/" + id + "/" + id;
      EXPECT_TRUE(test_support::FileExists(base + ".met")) << id;
      EXPECT_EQ(test_support::FileExists(base + ".cards-ledger.csv"), kept) << id;
      EXPECT_EQ(test_support::FileExists(base + ".mixing-ledger.csv"), kept) << id;
      // Nothing else in the row's folder: no ledger left behind.
      std::set<std::string> files;
      for (const auto& entry : std::filesystem::directory_iterator(options.output_folder + "/" + id)) {
        files.insert(entry.path().filename().string());
      }
      std::set<std::string> expected{id + ".cd144", id + ".mh", id + ".met", id + ".txt", "messages.txt"};
      if (kept) expected.insert({id + ".cards-ledger.csv", id + ".mixing-ledger.csv"});
      EXPECT_EQ(files, expected) << id;
    }
    // The year's carried hours count only with their origins: without them
    // the temperature would be 100 % complete.
    const auto rows = ParseSummary(ReadFile(options.output_folder + "/summary.csv"));
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 2U);
    for (const SummaryRow& row : *rows) {
      ASSERT_TRUE(row.completeness[0].has_value()) << row.id;
      EXPECT_NEAR(*row.completeness[0], 0.997, 0.0005) << row.id;
    }
  }
}

// Rows that name one sounding file share one read of it: the rows give the
// met files they give alone, even when the file is gone by the time they
// need it, and the read is let go after the last of them.
TEST(BatchStationYears, RowsOfOneSoundingFileShareOneReadOfIt) {
  TempDir dir;
  WriteFile(dir.File("snd.txt"), Soundings());
  const std::string isd = SOURCE_DIR "/tests/data/ohare-725300-94846-1983.isd.gz";
  WriteFile(dir.File("m.csv"), "id,year,zone,station,lat,lon,cards,mixing,sources,soundings,outputs\n"
                               "a,1983,6,,41.98,87.9,,," + isd + ",snd.txt,\n"
                               "b,1983,6,,41.98,87.9,,," + isd + ",snd.txt,\n");
  BatchOptions options;
  options.manifest = dir.File("m.csv");
  options.output_folder = dir.File("alone");
  std::ostringstream out, err;
  ASSERT_EQ(RunBatch(options, RunStationYearRow, out, err), metcore::ExitCode::kDone) << err.str();

  const auto manifest = LoadManifest(options, err);
  ASSERT_TRUE(manifest.has_value());
  // The test takes a share of its own, as a third row, to wait for the
  // read before the file is removed.
  std::vector<const ManifestRow*> rows = ShardRows(*manifest, std::nullopt);
  rows.push_back(rows[0]);
  SharedSoundings shared(rows, 2);
  ASSERT_TRUE(shared.Shares(dir.File("snd.txt")));
  ASSERT_NE(shared.Take(dir.File("snd.txt")), nullptr);
  std::remove(dir.File("snd.txt").c_str());
  options.output_folder = dir.File("shared");
  const RowJob job = [&](const ManifestRow& row, const std::string& folder, std::ostream& log) {
    return RunStationYearRowSharing(row, folder, log, shared);
  };
  ASSERT_EQ(RunBatch(options, job, out, err), metcore::ExitCode::kDone) << err.str();
  for (const char* id : {"a", "b"}) {
    const std::string met = std::string("/") + id + "/" + id + ".met";
    EXPECT_EQ(ReadFile(dir.File("shared") + met), ReadFile(dir.File("alone") + met)) << id;
  }
  // Every row has had its share: the read is let go.
  EXPECT_EQ(shared.Take(dir.File("snd.txt")), nullptr);
}

}  // namespace
}  // namespace batch
