// The batch runner over a job of the test's own: the manifest's rows and
// their faults, the summary in manifest order, the worst exit code,
// --resume after damage, and shards merged.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>

#include "batch/batch.h"
#include "batch/manifest.h"
#include "metcore/sha256.h"
#include "batch/summary.h"
#include "tests/batch/summary_support.h"
#include "tests/support/test_support.h"

namespace batch {
namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

constexpr const char* kHeader = "id,year,zone,station,lat,lon,cards,mixing,sources,soundings,outputs\n";

TEST(Manifest, RowsAndTheFaultOfEachBadRow) {
  const std::string text = std::string(kHeader) +
                           "a1,1989,5,14735,42.7,73.8,a.cd144,a.mh,,,csv;star\n"
                           "b.2,1990,,,,,/abs/b.cd144,b.mh,,,\n"
                           "c_3,1991,6,,41.9,87.9,,,x.isd;y.isd.gz,s.txt,\"report\"\n"
                           "\n"
                           "bad id,1989,5,,,,a.cd144,a.mh,,,\n"
                           "a1,1989,5,,,,a.cd144,a.mh,,,\n"
                           "d,1989,5,,,,a.cd144,,,,\n"
                           "e,1989,5,,,,a.cd144,a.mh,x.isd,s.txt,\n"
                           "f,89,5,,,,a.cd144,a.mh,,,\n"
                           "g,1989,5,,,,a.cd144,a.mh,,,pdf\n"
                           "h,1989,5,,,,a.cd144,a.mh,,\n"
                           "i,1989,5,,,,\"a.cd144,a.mh,,,\n"
                           "j,1989,13,,,,a.cd144,a.mh,,,\n"
                           "k,1989,5,,,,,,x.isd,s.txt,\n";
  // The second argument is the folder that relative paths are taken from: a.cd144 becomes
  // in/a.cd144, while /abs/b.cd144 stays as it is.
  const Manifest manifest = ParseManifest(text, "in");
  ASSERT_EQ(manifest.error, "");
  ASSERT_EQ(manifest.rows.size(), 13U);
  const ManifestRow& a = manifest.rows[0];
  EXPECT_EQ(a.line, 2U);
  EXPECT_EQ(a.error, "");
  EXPECT_EQ(a.cards, "in/a.cd144");
  EXPECT_EQ(a.zone, 5);
  EXPECT_EQ(a.outputs, (std::vector<std::string>{"csv", "star"}));
  EXPECT_EQ(manifest.rows[1].cards, "/abs/b.cd144");
  EXPECT_FALSE(manifest.rows[1].zone.has_value());
  EXPECT_EQ(manifest.rows[2].sources, (std::vector<std::string>{"in/x.isd", "in/y.isd.gz"}));
  EXPECT_EQ(manifest.rows[2].error, "");

  const std::map<std::size_t, std::string> faults = {
      {6, "id 'bad id' is not letters"},       {7, "id 'a1' is used by an earlier row"},
      {8, "give either cards and mixing"},     {9, "give either cards and mixing"},
      {10, "year '89' is not a year"},         {11, "output 'pdf' is not one of"},
      {12, "10 fields instead of 11"},         {13, "a quoted field does not end"},
      {14, "zone '13' is not a whole number"}, {15, "a row made from sources and soundings needs lat"},
  };
  for (const ManifestRow& row : manifest.rows) {
    const auto fault = faults.find(row.line);
    if (fault == faults.end()) {
      EXPECT_EQ(row.error, "") << "line " << row.line;
    } else {
      // rfind with position 0 matches only at the start of the text, so the message must begin
      // with the expected words and may go on after them.
      EXPECT_EQ(row.error.rfind(fault->second, 0), 0U) << "line " << row.line << ": " << row.error;
    }
  }
  // A wrong or absent header is a fault of the whole manifest, reported in its own error field and
  // not in a row's.
  EXPECT_NE(ParseManifest("id,year\nx,1989\n", "").error, "");
  EXPECT_NE(ParseManifest("", "").error, "");
}

// A job that writes a file whose content is the row's id (and a screen
// text and a ledger beside it) and ends with the exit code the row's
// station asks for.
RowOutcome FakeJob(const ManifestRow& row, const std::string& folder, std::ostream& log) {
  RowOutcome outcome;
  // An empty station means success. Otherwise the station must be a number, because std::stoi
  // throws on other text.
  outcome.exit_code = row.station.empty() ? 0 : std::stoi(row.station);
  const std::string met = folder + "/" + row.id + ".met";
  WriteFile(met, "met of " + row.id);
  // Slot 2 is the met file's place among the outputs; the tests below read its path and digest
  // from outputs[2] of the summary row.
  outcome.files[2] = met;
  for (const char* other : {".txt", ".ledger.csv"}) {
    WriteFile(folder + "/" + row.id + other, "screen or ledger of " + row.id);
    // These files have no output slot, but the runner still has to know of them: a resume runs the
    // row again when one is edited or deleted.
    outcome.other_files.push_back(folder + "/" + row.id + other);
  }
  outcome.days = 365;
  outcome.completeness[0] = 0.95;
  log << "row " << row.id << " done\n";
  if (outcome.exit_code != 0) outcome.message = "exit " + std::to_string(outcome.exit_code);
  return outcome;
}

// Options of a batch of dir/manifest.csv into dir/out.
BatchOptions Options(const TempDir& dir) {
  BatchOptions options;
  options.manifest = dir.File("manifest.csv");
  options.output_folder = dir.File("out");
  options.workers = 3;
  return options;
}

// Returns the same static stream at each call, emptied first. A RunBatch call that passes
// Discard() twice therefore has its output and its errors in one stream, so a test that reads the
// messages must pass a stream of its own.
std::ostream& Discard() {
  static std::ostringstream sink;
  sink.str("");
  return sink;
}

std::string Manifest12(const TempDir& dir) {
  std::string text = kHeader;
  // The station is the exit code FakeJob gives: row1 and row9 end with 3, row3 with 2 and the
  // others with 0.
  const char* stations[] = {"", "3", "", "2", "", "", "", "", "", "3", "", ""};
  for (int i = 0; i < 12; ++i) {
    text += "row" + std::to_string(i) + ",1989,5," + stations[i] + ",,,a.cd144,a.mh,,,\n";
  }
  text += "row 12,1989,5,,,,a.cd144,a.mh,,,\n";  // a bad row
  WriteFile(dir.File("a.cd144"), "cards");
  WriteFile(dir.File("a.mh"), "mixing heights");
  const std::string path = dir.File("manifest.csv");
  WriteFile(path, text);
  return path;
}

// An id that would be one of the batch's own files (the summary, a shard's,
// a temporary or lock file, a row's messages) or a hidden folder fails its
// row with the rule; ids like it that are none of them are kept.
TEST(Manifest, IdsThatNameTheBatchsOwnFilesFailTheirRow) {
  // The flag is true for an id that must be accepted. The near misses show that whole names are
  // matched: summary.csv is refused but summary is kept, and messages.txt is refused but
  // messages.txt.old is kept.
  const std::pair<const char*, bool> cases[] = {
      {"summary.csv", false},     {"summary.csv.tmp", false}, {"summary-5.csv", false}, {"messages.txt", false},
      {".hidden", false},         {"..", false},              {"out.lock", false},      {"row.tmp", false},
      {"a/b", false},             {"summary", true},          {"summaryA", true},       {"725300-94846.2014", true},
      {"messages.txt.old", true}, {"a_b", true},
  };
  for (const auto& [id, good] : cases) {
    const Manifest manifest = ParseManifest(std::string(kHeader) + id + ",1989,5,,,,a.cd144,a.mh,,,\n", "");
    ASSERT_EQ(manifest.rows.size(), 1U) << id;
    if (good) {
      EXPECT_EQ(manifest.rows[0].error, "") << id;
    } else {
      EXPECT_NE(manifest.rows[0].error.find("not starting with '.' and not one of the batch's own file names"),
                std::string::npos)
          << id << ": " << manifest.rows[0].error;
    }
  }
}

// A summary row whose digest is damaged is left out when read back, so that
// --resume runs the row again instead of writing the damage on.
TEST(Summary, ARowWithADamagedDigestIsLeftOut) {
  SummaryRow row;
  row.line = 2;
  row.id = "a";
  row.status = "complete";
  row.exit_code = 0;
  row.outputs[2] = OutputFile{"a/a.met", std::string(64, 'f')};
  const std::string good = FormatSummaryRow(row);
  // One digit too few, a quote in place of the last digit, and capital letters. The last two have
  // the right length, so a check of the length alone would let them through.
  for (const std::string& digest : {std::string(63, 'f'), std::string(63, 'f') + "\"", std::string(64, 'F')}) {
    std::string damaged = good;
    damaged.replace(damaged.find(std::string(64, 'f')), 64, digest);
    // The good row comes first, so a count of 1 shows that only the damaged row was dropped and
    // that the damage did not make the whole summary unreadable.
    const auto rows = ParseSummary(SummaryHeader() + good + damaged);
    ASSERT_TRUE(rows.has_value()) << digest;
    EXPECT_EQ(rows->size(), 1U) << digest;
  }
}

TEST(Sha256, KnownDigestsFromMemoryAndFromAFile) {
  TempDir dir;
  // Padding adds one byte and an 8-byte length: 55 + 1 + 8 = 64 just fills a block, while 56 needs
  // a second one. 119 is 64 + 55, the same full fit one block later.
  const std::pair<std::string, std::string> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // Lengths about the 56 bytes where the length no longer fits in the
      // last block, and about a block's end.
      {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
      {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
      {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
      {std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
      {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
      // More than one read buffer of the file.
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // Each text is hashed by both in-memory functions and from a file. The file f is written anew
  // for each case, so its digest must follow the new content.
  for (const auto& [bytes, digest] : cases) {
    EXPECT_EQ(metcore::Sha256(bytes), digest) << bytes.size() << " bytes";
    EXPECT_EQ(metcore::Sha256WithPlainCode(bytes), digest) << bytes.size() << " bytes";
    WriteFile(dir.File("f"), bytes);
    EXPECT_EQ(metcore::FileSha256(dir.File("f")), digest) << bytes.size() << " bytes";
  }
  // A file that cannot be read gives no digest, which differs from the digest of an empty file in
  // the first case.
  EXPECT_FALSE(metcore::FileSha256(dir.File("absent")).has_value());
}

TEST(Batch, EveryRowRunsAndTheSummaryIsInManifestOrderWithTheWorstExitCode) {
  TempDir dir;
  BatchOptions options;
  options.manifest = Manifest12(dir);
  options.output_folder = dir.File("out");
  options.workers = 4;
  std::ostringstream out, err;
  // The worst code is not the largest number: the rows end with 0, 3, 2 and, for the bad row, 1,
  // and the 1 wins.
  EXPECT_EQ(RunBatch(options, FakeJob, out, err), metcore::ExitCode::kRunTime);
  EXPECT_NE(err.str().find("manifest.csv:14: error: id 'row 12'"), std::string::npos) << err.str();

  const auto rows = ParseSummary(ReadFile(dir.File("out/summary.csv")));
  ASSERT_TRUE(rows.has_value());
  // The bad row has a line in the summary too, although it does not reach the job: 12 + 1 = 13.
  ASSERT_EQ(rows->size(), 13U);
  for (std::size_t i = 0; i < 12; ++i) {
    const SummaryRow& row = (*rows)[i];
    EXPECT_EQ(row.id, "row" + std::to_string(i));
    EXPECT_EQ(row.line, i + 2);
    ASSERT_TRUE(row.outputs[2].has_value());
    // The path is relative to the output folder, so it needs "out/" in front before the file can
    // be opened.
    EXPECT_EQ(row.outputs[2]->path, row.id + "/" + row.id + ".met");
    EXPECT_EQ(row.outputs[2]->sha256, metcore::FileSha256(dir.File("out/" + row.outputs[2]->path)).value());
    // What the job writes to its log goes to messages.txt in the row's folder. This holds for the
    // rows with exit codes 2 and 3 as well.
    EXPECT_EQ(ReadFile(dir.File("out/" + row.id + "/messages.txt")), "row " + row.id + " done\n");
  }
  EXPECT_EQ((*rows)[1].status, "incomplete");
  EXPECT_EQ((*rows)[3].status, "data-error");
  EXPECT_EQ((*rows)[0].status, "complete");
  EXPECT_EQ((*rows)[12].status, "failed");
  EXPECT_EQ((*rows)[12].exit_code, 1);

  // Without the bad row the worst is the data error, then the incomplete year.
  std::string text = ReadFile(options.manifest);
  // Cuts at the start of the last line and keeps the newline before it. The blank in "row 12"
  // keeps the search from matching row1, row10 or row11.
  WriteFile(options.manifest, text.substr(0, text.rfind("row 12")));
  EXPECT_EQ(RunBatch(options, FakeJob, out, err), metcore::ExitCode::kDataError);
}

TEST(Batch, ResumeRunsOnlyTheRowsWhoseOutputsChangedAndGivesTheSameSummary) {
  TempDir dir;
  BatchOptions options;
  options.manifest = Manifest12(dir);
  options.output_folder = dir.File("out");
  options.workers = 3;
  std::ostringstream out, err;
  RunBatch(options, FakeJob, out, err);
  const std::string first = ReadFile(dir.File("out/summary.csv"));

  // One output damaged, one row's line lost from the summary (as when the
  // run was killed before it was written).
  WriteFile(dir.File("out/row5/row5.met"), "damaged");
  std::string cut = first;
  const std::size_t row7 = cut.find("\n9,row7,");
  // Erases from the first character of row7's line through its own newline. The newline before it
  // stays, so the neighbouring lines remain whole.
  cut.erase(row7 + 1, cut.find('\n', row7 + 1) - row7);
  WriteFile(dir.File("out/summary.csv"), cut);

  std::atomic<int> ran{0};
  std::vector<std::string> ids;
  std::mutex mutex;
  options.resume = true;
  RunBatch(
      options,
      [&](const ManifestRow& row, const std::string& folder, std::ostream& log) {
        ++ran;
        // Several workers call the job at once, and the vector needs the lock. It is held until
        // FakeJob returns, so the jobs of this run go one at a time.
        std::lock_guard lock(mutex);
        ids.push_back(row.id);
        return FakeJob(row, folder, log);
      },
      out, err);
  // The workers take no fixed order, so the ids are sorted before they are compared. The rows that
  // ended with 2 or 3 must not appear: a row with a nonzero code is kept when its files are
  // unchanged.
  std::sort(ids.begin(), ids.end());
  // row5 (damaged) and row7 (not in the summary); the bad row fails again
  // without reaching the job.
  EXPECT_EQ(ids, (std::vector<std::string>{"row5", "row7"}));
  EXPECT_EQ(WithoutSeconds(ReadFile(dir.File("out/summary.csv"))), WithoutSeconds(first));
}

// What a resume checks besides the outputs: each change below makes the
// rows it touches run again, and only those.
TEST(Batch, ResumeRunsARowAgainWhenItsInputsOptionsOrOtherFilesChanged) {
  // The change is made between a full run and a resume, and again lists the ids the resume must
  // hand to the job. They are sorted as text, so row10 comes before row2.
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> change;
    std::vector<std::string> again;
  };
  // Replaces the first occurrence only. The text to replace must be in the manifest: otherwise
  // find gives npos and replace throws.
  const auto edit_manifest = [](const TempDir& dir, const std::string& from, const std::string& to) {
    std::string text = ReadFile(dir.File("manifest.csv"));
    text.replace(text.find(from), from.size(), to);
    WriteFile(dir.File("manifest.csv"), text);
  };
  const Case cases[] = {
      {"a changed card file of row2 alone",
       [&](const TempDir& dir) {
         WriteFile(dir.File("b.cd144"), "other cards");
         edit_manifest(dir, "row2,1989,5,,,,a.cd144", "row2,1989,5,,,,b.cd144");
         // Runs the batch again after row2 is pointed at its own card file, so that the summary
         // records that state. The resume then sees only the changed content of b.cd144; without
         // this run the manifest edit alone would be enough to run row2 again.
         RunBatch(Options(dir), FakeJob, Discard(), Discard());
         WriteFile(dir.File("b.cd144"), "changed cards");
       },
       {"row2"}},
      {"the mixing file every row reads", [](const TempDir& dir) { WriteFile(dir.File("a.mh"), "new heights"); },
       {"row0", "row1", "row10", "row11", "row2", "row3", "row4", "row5", "row6", "row7", "row8", "row9"}},
      {"a row's zone", [&](const TempDir& dir) { edit_manifest(dir, "row4,1989,5,", "row4,1989,6,"); }, {"row4"}},
      {"a row's outputs", [&](const TempDir& dir) { edit_manifest(dir, "row6,1989,5,,,,a.cd144,a.mh,,,", "row6,1989,5,,,,a.cd144,a.mh,,,csv"); },
       {"row6"}},
      {"messages.txt deleted", [](const TempDir& dir) { std::remove(dir.File("out/row8/messages.txt").c_str()); },
       {"row8"}},
      {"a screen text changed", [](const TempDir& dir) { WriteFile(dir.File("out/row10/row10.txt"), "edited"); },
       {"row10"}},
      {"a ledger deleted", [](const TempDir& dir) { std::remove(dir.File("out/row11/row11.ledger.csv").c_str()); },
       {"row11"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // A fresh folder for each case, so that one change cannot make rows of the next case run
    // again.
    TempDir dir;
    Manifest12(dir);
    RunBatch(Options(dir), FakeJob, Discard(), Discard());
    test.change(dir);
    BatchOptions options = Options(dir);
    options.resume = true;
    std::vector<std::string> ids;
    std::mutex mutex;
    RunBatch(
        options,
        [&](const ManifestRow& row, const std::string& folder, std::ostream& log) {
          std::lock_guard lock(mutex);
          ids.push_back(row.id);
          return FakeJob(row, folder, log);
        },
        Discard(), Discard());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, test.again);
  }
}

// A row whose card file is another row's output runs after that row, and
// again on resume when that row runs again; rows that need each other's
// outputs fail with the rule, and the others run.
TEST(Batch, ARowThatReadsAnotherRowsOutputRunsAfterItAndACycleIsRefused) {
  TempDir dir;
  WriteFile(dir.File("a.cd144"), "cards");
  WriteFile(dir.File("a.mh"), "mixing heights");
  // late stands before early, so manifest order alone would run them the wrong way round. The path
  // out/early/early.met is relative to the manifest's folder and meets early's real output only
  // because Options writes to out in that same folder.
  WriteFile(dir.File("manifest.csv"), std::string(kHeader) +
                                          "late,1989,5,,,,out/early/early.met,a.mh,,,\n"
                                          "early,1989,5,,,,a.cd144,a.mh,,,\n"
                                          "x,1989,5,,,,out/y/y.met,a.mh,,,\n"
                                          "y,1989,5,,,,out/x/x.met,a.mh,,,\n");
  std::vector<std::string> order;
  std::mutex mutex;
  const RowJob job = [&](const ManifestRow& row, const std::string& folder, std::ostream& log) {
    // Held for the whole job, so order lists the rows in the sequence in which they ran, even with
    // three workers.
    std::lock_guard lock(mutex);
    order.push_back(row.id);
    if (row.id == "late") {
      EXPECT_TRUE(test_support::FileExists(dir.File("out/early/early.met")));
    }
    return FakeJob(row, folder, log);
  };
  std::ostringstream err;
  EXPECT_EQ(RunBatch(Options(dir), job, Discard(), err), metcore::ExitCode::kRunTime);
  // x and y are refused before the job is called, so neither appears here. Their failure gives the
  // batch the run-time code although early and late both succeed.
  EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
  for (const char* line : {"manifest.csv:4: error: its input is an output of row 'y' (line 5)",
                           "manifest.csv:5: error: its input is an output of row 'x' (line 4)"}) {
    EXPECT_NE(err.str().find(line), std::string::npos) << line << "\n" << err.str();
  }
  EXPECT_NE(err.str().find("the manifest has a cycle"), std::string::npos);

  // early's output damaged: early runs again, then late, which reads it.
  WriteFile(dir.File("out/early/early.met"), "damaged");
  // The job appends to the same vector, so the ids of the first run must go before the second is
  // checked.
  order.clear();
  BatchOptions options = Options(dir);
  options.resume = true;
  RunBatch(options, job, Discard(), err);
  // early writes the same bytes as in the first run, so its met file ends up unchanged, yet late
  // must still run again: that the row it reads from ran again is reason enough.
  EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
}

TEST(Batch, ShardsTakeEveryNthRowAndMergeIntoTheWholeSummary) {
  TempDir dir;
  BatchOptions whole;
  whole.manifest = Manifest12(dir);
  whole.output_folder = dir.File("whole");
  std::ostringstream out, err;
  RunBatch(whole, FakeJob, out, err);

  BatchOptions sharded = whole;
  sharded.output_folder = dir.File("sharded");
  // The three shards run one after another into one folder, and each writes its own summary-K.csv,
  // with K from 0.
  for (std::size_t k = 0; k < 3; ++k) {
    sharded.shard = Shard{k, 3};
    RunBatch(sharded, FakeJob, out, err);
    const auto rows = ParseSummary(ReadFile(dir.File("sharded/summary-" + std::to_string(k) + ".csv")));
    ASSERT_TRUE(rows.has_value());
    for (const SummaryRow& row : *rows) EXPECT_EQ((row.line - 2) % 3, k) << row.id;
  }
  // The merged code is the worst over all shards. Shard 0's bad row gives the run-time code, as in
  // the unsharded run.
  EXPECT_EQ(MergeShards(dir.File("sharded"), out, err), metcore::ExitCode::kRunTime);
  EXPECT_EQ(WithoutSeconds(ReadFile(dir.File("sharded/summary.csv"))),
            WithoutSeconds(ReadFile(dir.File("whole/summary.csv"))));
  // A folder without shard summaries is an error, not an empty merge.
  EXPECT_EQ(MergeShards(dir.File("nothing"), out, err), metcore::ExitCode::kRunTime);

  // The index counts from 0 and must be below the count, so 2/3 is the last shard of three. A
  // sign, a count of zero and a missing slash are refused as well.
  EXPECT_FALSE(ParseShard("3/3").has_value());
  EXPECT_FALSE(ParseShard("-1/3").has_value());
  EXPECT_FALSE(ParseShard("1/0").has_value());
  EXPECT_FALSE(ParseShard("1").has_value());
  EXPECT_EQ(ParseShard("2/32")->index, 2U);
}

}  // namespace
}  // namespace batch
