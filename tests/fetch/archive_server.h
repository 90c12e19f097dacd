// The tests' own archive server (archive_server.py) on 127.0.0.1, started
// for a test and stopped at its end, and what it was asked.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/test_support.h"

namespace archive_test {

inline const std::string kArchive = SOURCE_DIR "/tests/fetch/data/archive";
inline const std::string kIsdPath = "pub/data/noaa/1983/725300-94846-1983.gz";
inline const std::string kSoundingsPath = "pub/data/igra/data/data-por/USM00072532-data.txt.zip";

class ArchiveServer {
 public:
  ArchiveServer() {
    child_ = std::make_unique<test_support::Child>(
        "/usr/bin/env",
        std::vector<std::string>{"python3", SOURCE_DIR "/tests/fetch/archive_server.py", kArchive, "--log", log_path()},
        dir_.path());
    EXPECT_TRUE(test_support::WaitUntil([&] {
      if (!test_support::FileExists(child_->out_path())) return false;
      const std::string out = test_support::ReadFile(child_->out_path());
      if (out.find('\n') == std::string::npos) return false;
      port_ = std::stoi(out);
      return true;
    }, 20)) << "the archive server did not start";
  }
  // The server's base URL, with a fault list ("500,ok") when given.
  std::string Url(const std::string& faults = "") const {
    std::string url = "http://127.0.0.1:" + std::to_string(port_);
    return faults.empty() ? url : url + "/f/" + faults;
  }
  // Every request so far, "GET URL RANGE STATUS" a line.
  std::string Log() const {
    return test_support::FileExists(log_path()) ? test_support::ReadFile(log_path()) : std::string();
  }
  std::string log_path() const { return dir_.File("requests.log"); }

 private:
  test_support::TempDir dir_;
  std::unique_ptr<test_support::Child> child_;
  int port_ = 0;
};

}  // namespace archive_test
