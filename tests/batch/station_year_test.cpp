// A batch of real station-years with bad rows among them: a missing file,
// a year hourprep would misread, a year that stops in May and a manifest
// line that cannot be read. Every other row completes, the summary says
// what became of each, and the batch exits with the worst code.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "batch/batch.h"
#include "batch/sha256.h"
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
      EXPECT_EQ(row.outputs[2]->sha256, FileSha256(hourprep_met));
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

}  // namespace
}  // namespace batch
