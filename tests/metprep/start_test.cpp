// What metprep's start loads: the C library alone, the libraries that only
// some subcommands need loaded when they first run.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

using test_support::RunProcess;

TEST(MetprepStart, LoadsNoLibraryThatOnlySomeSubcommandsNeed) {
  // The dynamic loader lists what it maps for the program, and stops.
  const auto loaded = RunProcess("/usr/bin/env", {"LD_TRACE_LOADED_OBJECTS=1", METPREP_BIN});
  ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
  ASSERT_NE(loaded.out.find("libc.so"), std::string::npos) << loaded.out;
  for (const char* library : {"libzip", "libcrypto", "libbz2", "libfmt", "libz.so", "libcurl", "libisal"
#if !defined(__SANITIZE_ADDRESS__)
                              ,
                              "libstdc++"
#endif
       }) {
    EXPECT_EQ(loaded.out.find(library), std::string::npos) << library << " is loaded at the start:\n" << loaded.out;
  }
}

TEST(MetprepStart, AZipArchiveIsReadWithTheLibraryLoadedOnDemand) {
  test_support::TempDir dir;
  // A zip's local header and nothing after it: only libzip itself can say
  // what is wrong with it, so its words in the message show it was loaded.
  test_support::WriteFile(dir.File("soundings.zip"), std::string("PK\x03\x04", 4) + "cut short");
  const auto unpacked = RunProcess(UNPAKR_BIN, {SOURCE_DIR "/examples/sample_1989.cmp", dir.File("1989.crd")}, "1\n");
  ASSERT_EQ(unpacked.exit_code, 0) << unpacked.err;
  const auto run = RunProcess(METPREP_BIN, {"mixing", dir.File("soundings.zip"), "--cards", dir.File("1989.crd"),
                                            "--lat", "40", "--lon", "80", "--zone", "5", "-o", dir.File("out.mh")});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("Not a zip archive"), std::string::npos) << run.err;
  EXPECT_FALSE(test_support::FileExists(dir.File("out.mh")));
}

}  // namespace
