// Downloads from the tests' own archive server on the loopback: each fault
// recovered or reported, the cache and the mirror, --offline, and a killed
// download resumed from its .part.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>

#include "fetch/archive.h"
#include "fetch/downloader.h"
#include "tests/fetch/archive_server.h"

namespace {

using archive_test::ArchiveServer;
using archive_test::kArchive;
using archive_test::kIsdPath;

// Only the fields set here differ from the defaults. The attempt limit is not among them, so the
// "gave up after 4 attempts" row below depends on the default.
fetch::FetchSettings Settings(const std::string& base_url, const std::string& store) {
  fetch::FetchSettings settings;
  settings.base_url = base_url;
  settings.store = store;
  settings.stall_timeout = 1;
  settings.retry_wait = 0.01;
  settings.progress = fetch::Progress::kQuiet;
  return settings;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

std::string Errors(const metcore::Diagnostics& diagnostics) {
  std::ostringstream text;
  diagnostics.Print(text);
  return text.str();
}

// One row of the fault table. The pointers own nothing, so a string built at run time, such as
// `resumed`, must outlive the table. An empty `logged` or `error` makes its check pass, because
// find("") returns 0.
struct FaultCase {
  const char* faults;      // what the server does to the successive requests
  bool ok;                 // the file arrives whole
  std::size_t requests;    // requests of the file's URL the server saw
  const char* logged;      // a part of the server's log ("" none)
  const char* error;       // a part of the error ("" none)
};

TEST(DownloaderTest, EachFaultIsRecoveredOrReported) {
  ArchiveServer server;
  const std::string whole = test_support::ReadFile(kArchive + "/" + kIsdPath);
  // The server breaks off after three tenths of the file, and the retry must ask for the rest from
  // that very byte. The product comes before the integer division: 1001 bytes give 3003 / 10 =
  // 300, hence "bytes=300-".
  const std::string resumed = "bytes=" + std::to_string(whole.size() * 3 / 10) + "-";
  // A passing fault costs one extra request, and the redirect counts twice because both its URLs
  // contain the file's path. The 404 and the HTML page are final after one request, while a fourth
  // HTTP 500 uses up the attempts.
  const FaultCase cases[] = {
      {"ok", true, 1, "", ""},
      {"500", true, 2, " 500\n", ""},
      {"cut", true, 2, resumed.c_str(), ""},
      {"stall", true, 2, resumed.c_str(), ""},
      {"damaged", true, 2, "", ""},
      {"redirect", true, 2, " 302\n", ""},
      {"404", false, 1, " 404\n", "no such file at the archive (HTTP 404); 725300-94846 has ISD data"},
      {"html", false, 1, "", "an HTML page, not the file: \"<!DOCTYPE html>\""},
      {"500,500,500,500", false, 4, "", "gave up after 4 attempts: the server answered HTTP 500"},
  };
  for (const FaultCase& row : cases) {
    SCOPED_TRACE(row.faults);
    // A new cache for each row forces a request; in a shared one the file stored by the first row
    // would satisfy the later ones.
    test_support::TempDir cache;
    fetch::Downloader downloader(Settings(server.Url(row.faults), cache.path()), std::cerr);
    metcore::Diagnostics diagnostics;
    // The server and its log live through all rows, so the length before the request marks where
    // this row's lines begin.
    const std::size_t before = server.Log().size();
    fetch::Fetched got = downloader.Get({kIsdPath, fetch::Check::kGzip}, diagnostics,
                                        "725300-94846 has ISD data 1946-10-01 to 2023-04-12; no file for 1983");
    const std::string log = server.Log().substr(before);
    EXPECT_EQ(got.ok, row.ok) << Errors(diagnostics);
    EXPECT_EQ(Count(log, "/" + kIsdPath), row.requests) << log;
    EXPECT_NE(log.find(row.logged), std::string::npos) << log;
    EXPECT_NE(Errors(diagnostics).find(row.error), std::string::npos) << Errors(diagnostics);
    const std::string stored = cache.File(kIsdPath);
    if (row.ok) {
      EXPECT_EQ(got.origin, fetch::Origin::kDownloaded);
      EXPECT_EQ(test_support::ReadFile(stored), whole);
      EXPECT_FALSE(test_support::FileExists(stored + ".part"));
    } else {
      EXPECT_FALSE(test_support::FileExists(stored));
      EXPECT_EQ(diagnostics.code(), metcore::ExitCode::kRunTime);
    }
    EXPECT_EQ(got.not_found, std::string(row.faults) == "404");
  }
}

TEST(DownloaderTest, AFileIsFetchedOnceThenTakenFromTheCache) {
  ArchiveServer server;
  test_support::TempDir cache;
  fetch::Downloader downloader(Settings(server.Url(), cache.path()), std::cerr);
  metcore::Diagnostics diagnostics;
  EXPECT_EQ(downloader.Get({kIsdPath, fetch::Check::kGzip}, diagnostics).origin, fetch::Origin::kDownloaded);
  // One logged request for two calls shows that the second did not even ask the server whether the
  // file had changed.
  fetch::Fetched again = downloader.Get({kIsdPath, fetch::Check::kGzip}, diagnostics);
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.origin, fetch::Origin::kStore);
  EXPECT_EQ(Count(server.Log(), kIsdPath), 1u);
}

TEST(DownloaderTest, AMirrorFolderComesBeforeTheNetworkAndOfflineNamesBothPlaces) {
  test_support::TempDir cache;
  // No server: a request to this port would fail.
  fetch::FetchSettings settings = Settings("http://127.0.0.1:9", cache.path());
  settings.mirror = kArchive;
  // Offline mode forbids only the download, so the mirror still serves the first file. It is used
  // where it lies: local_path points into the mirror, not the cache.
  settings.offline = true;
  fetch::Downloader downloader(settings, std::cerr);
  metcore::Diagnostics diagnostics;
  fetch::Fetched got = downloader.Get({kIsdPath, fetch::Check::kGzip}, diagnostics);
  EXPECT_TRUE(got.ok) << Errors(diagnostics);
  EXPECT_EQ(got.origin, fetch::Origin::kMirror);
  EXPECT_EQ(got.local_path, kArchive + "/" + kIsdPath);

  got = downloader.Get({"pub/data/noaa/2030/725300-94846-2030.gz", fetch::Check::kGzip}, diagnostics);
  EXPECT_FALSE(got.ok);
  const std::string errors = Errors(diagnostics);
  EXPECT_NE(errors.find("pub/data/noaa/2030/725300-94846-2030.gz: error: not in " + cache.path() +
                        "/pub/data/noaa/2030/725300-94846-2030.gz nor in the mirror " + kArchive +
                        "/pub/data/noaa/2030/725300-94846-2030.gz; --offline forbids downloading it"),
            std::string::npos)
      << errors;
}

TEST(DownloaderTest, AMirrorUrlThatLacksAFileSendsTheRequestOnToTheArchive) {
  ArchiveServer server;
  test_support::TempDir cache;
  fetch::FetchSettings settings = Settings(server.Url(), cache.path());
  // The "404" fault lets the same server act as a mirror without the file. A 404 there is not
  // final, as it is from the archive itself, and the joined log text below also proves the order,
  // mirror first.
  settings.mirror = server.Url("404");
  fetch::Downloader downloader(settings, std::cerr);
  metcore::Diagnostics diagnostics;
  EXPECT_TRUE(downloader.Get({kIsdPath, fetch::Check::kGzip}, diagnostics).ok) << Errors(diagnostics);
  const std::string log = server.Log();
  EXPECT_NE(log.find("GET /f/404/" + kIsdPath + " - 404\nGET /" + kIsdPath + " - 200\n"), std::string::npos) << log;
}

TEST(DownloaderTest, PathsThatWouldLeaveTheCacheAreRefused) {
  for (const char* path : {"../etc/passwd", "/etc/passwd", "pub/../../x", "pub//x", "pub/./x", "a\\b", ""}) {
    EXPECT_FALSE(fetch::IsSafeRelativePath(path)) << path;
  }
  EXPECT_TRUE(fetch::IsSafeRelativePath(kIsdPath));
  EXPECT_FALSE(fetch::IsSurfaceId("../../x-99999"));
  EXPECT_FALSE(fetch::IsUpperAirId("USM0007456/"));
  EXPECT_FALSE(fetch::SurfaceFile(fetch::Source::kIsd, "72530-94846", 1983).has_value());
  // The GHCNh name is built from the second half of the id, padded to eight digits: 94846 becomes
  // USW00094846. With 99999 in that half there is no file to name.
  EXPECT_EQ(fetch::SurfaceFile(fetch::Source::kGhcnh, "725300-94846", 2026)->path,
            "oa/global-historical-climatology-network/hourly/access/by-year/2026/psv/GHCNh_USW00094846_2026.psv");
  EXPECT_FALSE(fetch::SurfaceFile(fetch::Source::kGhcnh, "010010-99999", 2026).has_value());
  // A positive zone lies west of Greenwich: a local year at zone 6 ends at 06 UTC on 1 January
  // 1984, and one at zone -9 begins at 15 UTC on 31 December 1982, so each touches two UTC years.
  EXPECT_EQ(fetch::UtcYears(1983, 6), (std::vector<int>{1983, 1984}));
  EXPECT_EQ(fetch::UtcYears(1983, -9), (std::vector<int>{1982, 1983}));
}

// Two runs asking for the same file at once: the second waits for the
// first's download and takes its file instead of fetching it again.
TEST(DownloaderTest, TwoRunsAtOnceFetchAFileOnce) {
  ArchiveServer server;
  test_support::TempDir dir;
  const std::string cache = dir.File("cache");
  const std::vector<std::string> arguments = {"fetch", "--station", "725300-94846", "--year", "1983", "--zone", "0",
                                              "--cache", cache, "--quiet", "--base-url", server.Url("slow")};
  // Both children start before either is waited for; waiting for the first one here would turn
  // this into the plain cache test. Either may win, since the log is counted for both together.
  test_support::Child first(METPREP_BIN, arguments, dir.path());
  test_support::Child second(METPREP_BIN, arguments, dir.path());
  EXPECT_EQ(first.Wait().exit_code, 0);
  EXPECT_EQ(second.Wait().exit_code, 0);
  EXPECT_EQ(Count(server.Log(), kIsdPath), 1u) << server.Log();
  EXPECT_EQ(test_support::ReadFile(cache + "/" + kIsdPath), test_support::ReadFile(kArchive + "/" + kIsdPath));
}

// A download killed half-way leaves only its .part, which the next run
// resumes with a Range request.
TEST(DownloaderTest, AKilledDownloadLeavesAPartThatIsResumed) {
  ArchiveServer server;
  test_support::TempDir dir;
  const std::string cache = dir.File("cache");
  const std::string stored = cache + "/" + kIsdPath;
  // Both runs share these arguments and differ only in the base URL, so the .part must be found
  // again by its place in the cache, not by the URL it came from.
  const std::vector<std::string> common = {"fetch", "--station", "725300-94846", "--year", "1983", "--zone", "0",
                                           "--cache", cache, "--quiet"};
  {
    std::vector<std::string> arguments = common;
    arguments.insert(arguments.end(), {"--base-url", server.Url("hang")});
    test_support::Child child(METPREP_BIN, arguments, dir.path());
    ASSERT_TRUE(test_support::WaitUntil([&] {
      std::error_code error;
      // While the .part is missing, file_size returns the largest value of its type, which is
      // above 0, so the error code has to be tested as well.
      return std::filesystem::file_size(stored + ".part", error) > 0 && !error;
    }, 30));
    // SIGKILL cannot be caught, so the program gets no chance to tidy up or finish the file.
    child.Signal(SIGKILL);
    EXPECT_EQ(child.Wait().signal, SIGKILL);
  }
  EXPECT_FALSE(test_support::FileExists(stored));
  // Read only after the child has ended, when the size is final. The resumed request must start at
  // exactly this byte, and status 206 shows that the server sent just the rest.
  const auto part = std::filesystem::file_size(stored + ".part");
  std::vector<std::string> arguments = common;
  arguments.insert(arguments.end(), {"--base-url", server.Url()});
  auto run = test_support::RunProcess(METPREP_BIN, arguments);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, stored + "\n");
  EXPECT_EQ(test_support::ReadFile(stored), test_support::ReadFile(kArchive + "/" + kIsdPath));
  EXPECT_FALSE(test_support::FileExists(stored + ".part"));
  EXPECT_NE(server.Log().find("GET /" + kIsdPath + " bytes=" + std::to_string(part) + "- 206"), std::string::npos)
      << server.Log();
}

}  // namespace
