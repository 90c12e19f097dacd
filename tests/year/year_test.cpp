// metprep year end to end on O'Hare's ISD year 1983 and constructed Peoria
// soundings of the same year: from the tests' archive server, from a mirror
// folder with --offline, and by hand with cards, mixing and run, the same
// met file byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/fetch/archive_server.h"

namespace {

using archive_test::ArchiveServer;
using archive_test::kArchive;
using archive_test::kIsdPath;
using archive_test::kSoundingsPath;

const char kMet[] = "/725300-94846-1983.met";

std::vector<std::string> Year(const std::string& out, const std::string& cache) {
  return {"year", "--station", "KORD", "--year", "1983", "-o", out, "--cache", cache, "--quiet", "--retry-wait", "0"};
}

std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

TEST(YearTest, ServerMirrorAndHandMadeGiveTheSameMetFile) {
  ArchiveServer server;
  test_support::TempDir dir;
  auto fetched = test_support::RunProcess(
      METPREP_BIN, With(Year(dir.File("served"), dir.File("cache")), {"--base-url", server.Url()}));
  ASSERT_EQ(fetched.exit_code, 0) << fetched.out << fetched.err;
  for (const char* said : {"station: 725300-94846 CHICAGO O'HARE INTERNATIONAL AIRPORT (US IL, KORD), 41.960 N, "
                           "87.932 W, 204.8 m\n",
                           "zone: 6 hours behind universal time (from the longitude)\n",
                           "surface: isd, UTC years 1983\n",
                           "upper air: USM00072532 PEORIA GTR PEORIA AP, 205 km away, soundings 1956 to 1995 (the "
                           "nearest with soundings in the year)\n",
                           "verdict: complete; the met file is "}) {
    EXPECT_NE(fetched.out.find(said), std::string::npos) << said << "\n" << fetched.out;
  }
  // The next UTC year is not in the archive: said, not fatal.
  EXPECT_NE(fetched.err.find("pub/data/noaa/1984/725300-94846-1984.gz: warning: the archive has no file for 1984"),
            std::string::npos)
      << fetched.err;
  for (const char* made : {".crd", ".hours.csv", ".mh", ".mixing.csv", ".met", ".csv", ".html"}) {
    EXPECT_TRUE(test_support::FileExists(dir.File("served/725300-94846-1983") + made)) << made;
  }

  // A mirror filled from the archive once, then a run that never touches the network.
  auto fill = test_support::RunProcess(
      METPREP_BIN, {"fetch", "--station", "725300-94846", "--year", "1983", "--upper-air", "USM00072532",
                    "--into-mirror", dir.File("mirror"), "--base-url", server.Url(), "--quiet"});
  ASSERT_EQ(fill.exit_code, 0) << fill.err;
  EXPECT_EQ(fill.out, dir.File("mirror/") + kIsdPath + "\n" + dir.File("mirror/") + kSoundingsPath + "\n");
  auto offline = test_support::RunProcess(
      METPREP_BIN,
      With(Year(dir.File("mirrored"), dir.File("empty-cache")), {"--mirror", dir.File("mirror"), "--offline"}));
  ASSERT_EQ(offline.exit_code, 0) << offline.out << offline.err;
  EXPECT_EQ(test_support::ReadFile(dir.File("mirrored") + kMet), test_support::ReadFile(dir.File("served") + kMet));

  // By hand from the same files, with the position and zone the catalogue gave.
  const std::string crd = dir.File("hand.crd"), mh = dir.File("hand.mh"), met = dir.File("hand.met");
  auto cards = test_support::RunProcess(
      METPREP_BIN, {"cards", kArchive + "/" + kIsdPath, "--year", "1983", "--zone", "6", "-o", crd});
  ASSERT_EQ(cards.exit_code, 0) << cards.err;
  auto mixing = test_support::RunProcess(METPREP_BIN, {"mixing", kArchive + "/" + kSoundingsPath, "--cards", crd,
                                                       "--lat", "41.96", "--lon", "87.932", "--zone", "6", "-o", mh});
  ASSERT_EQ(mixing.exit_code, 0) << mixing.err;
  auto run = test_support::RunProcess(METPREP_BIN, {"run", crd, mh, "-o", met});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(test_support::ReadFile(met), test_support::ReadFile(dir.File("served") + kMet));

  // --from-files takes the same files without the catalogue's archive.
  auto given = test_support::RunProcess(
      METPREP_BIN, With(Year(dir.File("given"), dir.File("empty-cache")),
                        {"--offline", "--from-files", kArchive + "/" + kIsdPath, "--soundings",
                         kArchive + "/" + kSoundingsPath}));
  ASSERT_EQ(given.exit_code, 0) << given.out << given.err;
  EXPECT_EQ(test_support::ReadFile(dir.File("given") + kMet), test_support::ReadFile(met));
}

// A file given that bears the name of one year writes: refused before
// anything is written, the file as it was.
TEST(YearTest, AFileGivenIsNeverWrittenOver) {
  test_support::TempDir dir;
  const std::string given = dir.File("out/725300-94846-1983.crd");
  std::filesystem::create_directories(dir.File("out"));
  const std::string bytes = test_support::ReadFile(kArchive + "/" + kIsdPath);
  test_support::WriteFile(given, bytes);
  auto run = test_support::RunProcess(
      METPREP_BIN, With(Year(dir.File("out"), dir.File("cache")),
                        {"--offline", "--from-files", given, "--soundings", kArchive + "/" + kSoundingsPath}));
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_NE(run.err.find(given + ": error: "), std::string::npos) << run.err;
  EXPECT_EQ(test_support::ReadFile(given), bytes);
  EXPECT_FALSE(test_support::FileExists(dir.File("out") + kMet));
}

TEST(YearTest, WhatCannotBeHadIsAnErrorSayingWhereItLooked) {
  test_support::TempDir dir;
  // Offline with nothing cached and no mirror.
  auto offline = test_support::RunProcess(METPREP_BIN, With(Year(dir.File("out"), dir.File("cache")), {"--offline"}));
  EXPECT_EQ(offline.exit_code, 1);
  EXPECT_NE(offline.err.find("pub/data/noaa/1983/725300-94846-1983.gz: error: not in " + dir.File("cache") +
                             "/pub/data/noaa/1983/725300-94846-1983.gz, and no mirror folder given; --offline forbids"),
            std::string::npos)
      << offline.err;
  EXPECT_FALSE(test_support::FileExists(dir.File("out") + kMet));
  std::vector<std::string> by_environment = Year(dir.File("out"), dir.File("cache"));
  by_environment.insert(by_environment.begin(), {"METPREP_OFFLINE=1", METPREP_BIN});
  EXPECT_EQ(test_support::RunProcess("/usr/bin/env", by_environment).err, offline.err);

  // A year the archive has no file for: the 404 says what the station list knows.
  ArchiveServer server;
  auto missing = test_support::RunProcess(
      METPREP_BIN, {"year", "--station", "725300-94846", "--year", "2020", "-o", dir.File("out"), "--cache",
                    dir.File("cache"), "--quiet", "--base-url", server.Url()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("/pub/data/noaa/2020/725300-94846-2020.gz: error: no such file at the archive (HTTP 404); "
                             "725300-94846 has ISD data 1946-10-01 to 2023-04-12 by the station list; no file for 2020"),
            std::string::npos)
      << missing.err;

  // A station with no data in the year, and one that is not known.
  auto early = test_support::RunProcess(METPREP_BIN, {"year", "--station", "KORD", "--year", "1940", "-o",
                                                      dir.File("out"), "--cache", dir.File("cache"), "--offline"});
  EXPECT_EQ(early.exit_code, 1);
  EXPECT_NE(early.err.find("no station \"KORD\" has data in 1940: 725300-94846 CHICAGO O'HARE INTERNATIONAL AIRPORT "
                           "(1946-10-01 to 2023-04-12)"),
            std::string::npos)
      << early.err;
  auto unknown = test_support::RunProcess(METPREP_BIN, {"year", "--station", "../../etc", "--year", "1983", "-o",
                                                        dir.File("out"), "--cache", dir.File("cache"), "--offline"});
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_NE(unknown.err.find("no surface station has the id or name \"../../etc\""), std::string::npos) << unknown.err;
}

// A batch of rows given by station and year only: every file fetched once
// for all the rows, before their work, and each row's met file the one
// metprep year makes.
TEST(YearTest, BatchRowsByIdShareTheirDownloads) {
  ArchiveServer server;
  test_support::TempDir dir;
  std::string manifest = "id,year,zone,station,lat,lon,cards,mixing,sources,soundings,outputs,upper_air\n";
  for (int i = 0; i < 12; ++i) {
    manifest += "ord" + std::to_string(i) + ",1983,,KORD,,,,,,,," + (i % 2 == 0 ? "" : "USM00072532") + "\n";
  }
  manifest += "nowhere,1983,,xyzzy,,,,,,,,\nnothing,1983,,,,,,,,,,\n";
  test_support::WriteFile(dir.File("rows.csv"), manifest);
  auto batch = test_support::RunProcess(METPREP_BIN, {"batch", dir.File("rows.csv"), "-o", dir.File("out"), "-j", "4",
                                                      "--cache", dir.File("cache"), "--base-url", server.Url(),
                                                      "--retry-wait", "0"});
  EXPECT_EQ(batch.exit_code, 1) << batch.out << batch.err;  // the row of an unknown station fails alone
  const std::string log = server.Log();
  EXPECT_EQ(log,
            "GET /" + kIsdPath + " - 200\nGET /pub/data/noaa/1984/725300-94846-1984.gz - 404\nGET /" + kSoundingsPath +
                " - 200\n");
  auto year = test_support::RunProcess(
      METPREP_BIN, With(Year(dir.File("year"), dir.File("cache")), {"--offline"}));
  ASSERT_EQ(year.exit_code, 0) << year.err;
  for (int i = 0; i < 12; ++i) {
    const std::string id = "ord" + std::to_string(i);
    EXPECT_EQ(test_support::ReadFile(dir.File("out/" + id + "/" + id + ".met")),
              test_support::ReadFile(dir.File("year") + kMet))
        << id;
  }
  const std::string summary = test_support::ReadFile(dir.File("out/summary.csv"));
  EXPECT_NE(summary.find("no surface station has the id or name \"\"xyzzy\"\""), std::string::npos) << summary;
  EXPECT_NE(summary.find("or a station to fetch (USAF-WBAN, WBAN or ICAO)"), std::string::npos) << summary;
}

}  // namespace
