// Units bound to the console and to standard error by name, run through the
// programs: unpakr expanding onto the screen, daylist reading a met file from
// standard input, hourprep writing its met file to standard error.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

using test_support::ProcessResult;
using test_support::ReadFile;
using test_support::RunProcess;
using test_support::TempDir;
using test_support::WriteFile;

const std::string kExamples = std::string(SOURCE_DIR) + "/examples/sample_1989";

// The first `count` lines of a file, each with its line end.
std::string FirstLines(const std::string& text, int count) {
  std::size_t at = 0;
  for (int i = 0; i < count && at != std::string::npos; ++i) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return text.substr(0, at);
}

TEST(ConsoleDevices, UnpakrExpandsOntoTheScreenOnAConnectionOfItsOwn) {
  // Station 03927: every card image starts with "0", one line down more.
  // Unit 8 has no pending line when its first card comes, so the card
  // starts right below the progress line; at exit unit 8's line is ended,
  // then the screen's.
  TempDir dir;
  std::string compressed;
  std::string lines = FirstLines(ReadFile(kExamples + ".cmp"), 3);
  for (std::size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1) lines.replace(at, 5, "03927");
  WriteFile(dir.File("cmp"), lines);
  ProcessResult file = RunProcess(UNPAKR_BIN, {dir.File("cmp"), dir.File("cd144")}, "1\n");
  ASSERT_EQ(file.exit_code, 0) << file.err;
  std::string cards = ReadFile(dir.File("cd144"));
  ASSERT_EQ(cards.size(), 3u * 81);

  ProcessResult screen = RunProcess(UNPAKR_BIN, {dir.File("cmp"), "con"}, "1\n");
  ASSERT_EQ(screen.exit_code, 0) << screen.err;
  std::string expected = file.out.substr(0, file.out.size() - 2);  // the progress line, still open
  for (std::size_t at = 0; at < cards.size(); at += 81)
    expected += (at == 0 ? "\r\n" : "\r\n\r\n") + cards.substr(at + 1, 78);
  expected += "\r\n\r\n";
  EXPECT_EQ(screen.out, expected);
}

class MetFileDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessResult expand = RunProcess(UNPAKR_BIN, {kExamples + ".cmp", dir_.File("cd144")}, "1\n");
    ASSERT_EQ(expand.exit_code, 0) << expand.err;
    hourprep_ = RunProcess(HOURPREP_BIN, {dir_.File("cd144"), kExamples + ".mh", dir_.File("met")});
    ASSERT_EQ(hourprep_.exit_code, 0) << hourprep_.err;
    met_ = ReadFile(dir_.File("met"));
  }
  TempDir dir_;
  ProcessResult hourprep_;
  std::string met_;
};

TEST_F(MetFileDevices, DaylistReadsTheMetFileFromStandardInput) {
  ProcessResult from_file = RunProcess(DAYLIST_BIN, {dir_.File("met")});
  ASSERT_EQ(from_file.exit_code, 0) << from_file.err;
  for (const char* name : {"con", "USER.met"}) {
    ProcessResult from_input = RunProcess(DAYLIST_BIN, {name}, met_);
    EXPECT_EQ(from_input.exit_code, 0) << name << from_input.err;
    EXPECT_EQ(from_input.out, from_file.out) << name;
  }
}

TEST_F(MetFileDevices, HourprepWritesTheMetFileToStandardErrorWithItsEndMark) {
  ProcessResult to_err = RunProcess(HOURPREP_BIN, {dir_.File("cd144"), kExamples + ".mh", "err"});
  EXPECT_EQ(to_err.exit_code, 0);
  EXPECT_EQ(to_err.out, hourprep_.out);
  ASSERT_EQ(to_err.err.size(), met_.size());
  EXPECT_EQ(to_err.err, met_);
  EXPECT_EQ(static_cast<unsigned char>(to_err.err.back()), 0x82);
}

}  // namespace
