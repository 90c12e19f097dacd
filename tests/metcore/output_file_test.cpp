// Whole writes: what replacing a file keeps (a link, the permission bits),
// what it refuses (a read-only file, a folder), what it writes in place (a
// device), and that a run of outputs replaces all or none.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "metcore/output_file.h"
#include "tests/support/test_support.h"

namespace {

using metcore::OutputFiles;
using metcore::WriteFileWhole;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

std::size_t Entries(const std::string& folder) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(OutputFile, ReplacingAFileKeepsItsLinkAndPermissions) {
  TempDir dir;
  WriteFile(dir.File("real.met"), "old");
  ASSERT_EQ(::chmod(dir.File("real.met").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real.met", dir.File("link.met").c_str()), 0);
  EXPECT_EQ(WriteFileWhole(dir.File("link.met"), "new"), "");
  EXPECT_EQ(ReadFile(dir.File("real.met")), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.met")));
  struct stat info {};
  ASSERT_EQ(::stat(dir.File("real.met").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640U);
  EXPECT_EQ(Entries(dir.path()), 2U);  // no temporary file left
  // A device is written as it stands.
  EXPECT_EQ(WriteFileWhole("/dev/null", "bytes"), "");
}

TEST(OutputFile, RefusalsLeaveTheOldFile) {
  TempDir dir;
  WriteFile(dir.File("kept.met"), "old");
  struct Refusal {
    std::string path;
    std::string why;
  };
  const Refusal refusals[] = {
      {dir.path(), "is a folder, not a file"},
      {dir.File("none/x.met"), "No such file or directory"},
  };
  for (const Refusal& refusal : refusals) EXPECT_EQ(WriteFileWhole(refusal.path, "new"), refusal.why) << refusal.path;
  if (::geteuid() != 0) {
    // Root writes any file: the read-only refusal is a user's.
    ASSERT_EQ(::chmod(dir.File("kept.met").c_str(), 0444), 0);
    EXPECT_EQ(WriteFileWhole(dir.File("kept.met"), "new"), "Permission denied");
  }
  EXPECT_EQ(ReadFile(dir.File("kept.met")), "old");
  EXPECT_EQ(Entries(dir.path()), 1U);
}

// Staged files replace their targets only when committed: a run that ends
// before (its second output refused) leaves every target as it was.
TEST(OutputFile, OutputsOfOneRunReplaceAllOrNone) {
  TempDir dir;
  WriteFile(dir.File("a"), "old a");
  {
    OutputFiles files;
    EXPECT_EQ(files.Stage(dir.File("a"), "new a"), "");
    EXPECT_EQ(ReadFile(dir.File("a")), "old a");  // not yet
    EXPECT_NE(files.Stage(dir.File("none/b"), "new b"), "");
  }
  EXPECT_EQ(ReadFile(dir.File("a")), "old a");
  EXPECT_EQ(Entries(dir.path()), 1U);
  const std::string b = dir.File("b");
  EXPECT_FALSE(metcore::WriteOutputs({{dir.File("a"), "new a", "first"}, {b, "new b", "second"}}, true));
  EXPECT_EQ(ReadFile(dir.File("a")), "new a");
  EXPECT_EQ(ReadFile(b), "new b");
  const auto fault = metcore::WriteOutputs({{dir.File("a"), "newer a", "first"}, {dir.path(), "x", "second"}}, false);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->path, dir.path());
  EXPECT_EQ(fault->why.rfind("cannot write the second: is a folder, not a file;", 0), 0U) << fault->why;
  EXPECT_EQ(ReadFile(dir.File("a")), "new a");
}

}  // namespace
