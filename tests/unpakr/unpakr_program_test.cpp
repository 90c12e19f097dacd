// unpakr run end to end on small fixtures, screen, file and error report byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::FileExists;
using test_support::ProcessResult;
using test_support::ReadFile;
using test_support::RunProcess;
using test_support::TempDir;
using test_support::WriteFile;

// The help text and the option prompt as the screen shows them: the first
// character of each record is carriage control, and the READ of the answer
// ends the prompt line.
const std::string kDialogue =
    "  This program reads the TALON BBS compressed meteorological surface\r\n"
    "  data file.  The program will (1) edit the file for completeness or\r\n"
    "  (2) convert the file to National Weather Service CD144 format.  For  \r\n"
    "  option (1), a report will be produced on the screen and for option\r\n"
    "  (2) a file will be created that contains the expanded file.  Also \r\n"
    "  for option (2), missing ocurrences of \"opaque cloud cover\" will be \r\n"
    "  filled where possible.  For a detailed description of the functions\r\n"
    "  of this program read the text file UNPAKR.RME accompanying this\r\n"
    "  program.\r\n"
    "\r\n"
    "       * * * TYPE 0 FOR EDIT OPTION        \r\n"
    "             TYPE 1 FOR EXPANSION OPTION:  \r\n";

// Holds no line end, because the expected screens put one before each line that follows and one at
// the very end.
const std::string kHeading = "   STN  YR MO DA HR";
// Belongs under a report with a starred line. The star marks a missing opaque cover where the
// total cover or the ceiling is present.
const std::string kNote = "* OPAQUE WILL BE DERIVED USING TOTAL OR CEILING VIA THE EXPANSION OPTION";

// One compressed line: station, date and hour (13 columns), then the six
// observed fields.
std::string Compressed(const std::string& key, const std::string& ceiling,
                       const std::string& direction, const std::string& speed,
                       const std::string& temperature, const std::string& total,
                       const std::string& opaque) {
  // The parts are joined as they are, without padding or checks. The caller must pass full widths,
  // 13, 3, 2, 3, 3, 2 and 2 columns, or the later fields slide out of their places.
  return key + ceiling + direction + speed + temperature + total + opaque;
}

// One CD144 card image with its line end.
std::string Card(const std::string& key, const std::string& ceiling, const std::string& direction,
                 const std::string& speed, const std::string& temperature, char total,
                 char opaque) {
  // Takes the fields as already expanded: the speed in two columns and each cover in one
  // character. The 79 columns and the line end make 81 bytes.
  return key + ceiling + std::string(22, ' ') + direction + speed + std::string(4, ' ') +
         temperature + std::string(6, ' ') + total + std::string(22, ' ') + opaque + "\r\n";
}

ProcessResult RunUnpakr(const TempDir& dir, const std::vector<std::string>& arguments,
                  const std::string& keyboard) {
  // The program runs inside the temporary folder, so plain names such as in.dat are found there
  // and show up unchanged in error reports. The keyboard text arrives on standard input, which
  // then ends.
  return RunProcess(UNPAKR_BIN, arguments, keyboard, dir.path());
}

TEST(UnpakrProgramTest, EditReportWithStarredLineAndNote) {
  TempDir dir;
  // The first record lacks the ceiling alone, and the second ends after the hour and gets five
  // messages. The third lacks the opaque cover but has a total, so its line is starred. The fourth
  // lacks only the total cover and adds nothing to the report.
  WriteFile(dir.File("in.dat"),
            Compressed("0000189010207", "   ", "27", " 12", " 45", " 5", " 3") + "\n" +
                "0000189010208\n" +  // every observed field missing
                Compressed("0000189010209", "070", "27", " 12", " 45", " 5", "  ") + "\n" +
                Compressed("0000189010210", "070", "27", " 12", " 45", "  ", " 3") + "\n");
  const ProcessResult result = RunUnpakr(dir, {"in.dat"}, "0\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  // The lines follow the order of the records, and within a record the order of the tests. The one
  // starred line brings the note at the end, set off by a blank line.
  EXPECT_EQ(result.out, kDialogue + kHeading +
                            "\r\n  00001 89 01 02 07   CEILING HEIGHT MISSING    "
                            "\r\n  00001 89 01 02 08   CEILING HEIGHT MISSING    "
                            "\r\n  00001 89 01 02 08   WIND DIRECTION MISSING    "
                            "\r\n  00001 89 01 02 08   WIND SPEED MISSING        "
                            "\r\n  00001 89 01 02 08   TEMPERATURE MISSING       "
                            "\r\n  00001 89 01 02 08   OPAQUE CLOUD COVER MISSING"
                            "\r\n  00001 89 01 02 09  *OPAQUE CLOUD COVER MISSING"
                            "\r\n\r\n" + kNote + "\r\n");
}

TEST(UnpakrProgramTest, EditReportWithOnlyUnstarredOpaqueLinesHasNoNote) {
  TempDir dir;
  // The same gap in two forms: a line that ends after the hour and one filled with blanks. Both
  // end in \r\n, and the carriage return must not be taken for the first character of the ceiling.
  WriteFile(dir.File("in.dat"), "7230189123123\r\n" +
                                    Compressed("0072389123123", "   ", "  ", "   ", "   ", "  ", "  ") +
                                    "\r\n");
  const ProcessResult result = RunUnpakr(dir, {"in.dat"}, "0\n");
  EXPECT_EQ(result.exit_code, 0);
  std::string expected = kDialogue + kHeading;
  // The keys are written as the report shows them, with the station filled to five digits and gaps
  // between the parts.
  for (const std::string key : {"72301 89 12 31 23", "00723 89 12 31 23"}) {
    expected += "\r\n  " + key + "   CEILING HEIGHT MISSING    ";
    expected += "\r\n  " + key + "   WIND DIRECTION MISSING    ";
    expected += "\r\n  " + key + "   WIND SPEED MISSING        ";
    expected += "\r\n  " + key + "   TEMPERATURE MISSING       ";
    expected += "\r\n  " + key + "   OPAQUE CLOUD COVER MISSING";
  }
  // Only a line end follows the last message: neither the blank line nor the note is expected
  // without a starred line.
  EXPECT_EQ(result.out, expected + "\r\n");
}

TEST(UnpakrProgramTest, AnswerChoosesTheOption) {
  struct Case {
    std::string keyboard;
    bool expansion;
  };
  // Only a 1 in the first column chooses expansion. " 1" has a blank there and so chooses the edit
  // option, as do an empty answer and the other digits tried; "12" counts as 1.
  const Case cases[] = {
      {"1\n", true},  {"0\n", false}, {"2\n", false}, {"9\n", false},
      {"\n", false},  {" 1\n", false},  // only the first column is read
      {"12\n", true}, {"1\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyboard);
    TempDir dir;
    // With no records to work on, what is left on the screen tells which option ran.
    WriteFile(dir.File("in.dat"), "");
    const ProcessResult result = RunUnpakr(dir, {"in.dat", "out.dat"}, c.keyboard);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    // An empty compressed file: the edit option shows its heading alone, the
    // expansion option nothing at all and never creates its output file.
    EXPECT_EQ(result.out, c.expansion ? kDialogue : kDialogue + kHeading + "\r\n");
    EXPECT_FALSE(FileExists(dir.File("out.dat")));
  }
}

TEST(UnpakrProgramTest, AnswerThatIsNotANumberIsAConversionError) {
  TempDir dir;
  WriteFile(dir.File("in.dat"), "");
  const ProcessResult result = RunUnpakr(dir, {"in.dat"}, "x\n");
  EXPECT_EQ(result.exit_code, 1);
  // The read that fails is the one of the answer, so the report names CON and not in.dat. It goes
  // to standard error, and the screen ends with the prompt, before any heading.
  EXPECT_EQ(result.err, "\r\nrun-time error F6101: READ(CON)\r\n- invalid INTEGER\r\n");
  EXPECT_EQ(result.out, kDialogue);
}

TEST(UnpakrProgramTest, ExpansionWritesOneCardImagePerRecord) {
  TempDir dir;
  // The records take the opaque cover through its sources: from the total in the first, from the
  // ceiling in the second, fifth and sixth, as given in the third, and from nothing in the fourth
  // and seventh. The last record has no line end and must still be converted.
  WriteFile(dir.File("in.dat"),
            Compressed("0072389010100", "---", "27", " 12", " 45", "10", "  ") +
                " text after column 28\r\n" +
                Compressed("0072389010101", "069", "00", "105", "-05", "  ", "  ") + "\r\n" +
                Compressed("0072389010102", "250", "09", "  5", " -8", " 3", " 2") + "\r\n" +
                "0072389010103\r\n" +  // short line: every observed field missing
                Compressed("0072490123123", "070", "36", "250", "100", "  ", "  ") + "\r\n" +
                Compressed("0072389010104", " 50", "18", " 99", "  7", "  ", "  ") + "\r\n" +
                Compressed("0072389010105", "   ", "18", "199", "-12", "  ", "  "));
  const ProcessResult result = RunUnpakr(dir, {"in.dat", "out.dat"}, "1\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  // One progress line, from the first record, though a later one has
  // another station and year.
  EXPECT_EQ(result.out, kDialogue + "   * * * EXPANDING - STATION/YEAR: 00723 89\r\n");
  // The changed fields can be read off against the input: speed 105 becomes }5, 199 becomes R9 and
  // 250 becomes a blank and 0, and the temperature " -8" becomes -08.
  const std::string expected = Card("0072389010100", "---", "27", "12", " 45", '-', '-') +
                               Card("0072389010101", "069", "00", "}5", "-05", ' ', '7') +
                               Card("0072389010102", "250", "09", " 5", "-08", '3', '2') +
                               Card("0072389010103", "   ", "  ", "  ", "   ", ' ', ' ') +
                               Card("0072490123123", "070", "36", " 0", "100", ' ', '0') +
                               Card("0072389010104", " 50", "18", "99", "  7", ' ', '7') +
                               Card("0072389010105", "   ", "18", "R9", "-12", ' ', ' ');
  const std::string written = ReadFile(dir.File("out.dat"));
  EXPECT_EQ(written, expected);
  // A card takes 81 bytes, so line ends are expected at offsets 79, 160 and so on. A file cut
  // inside a card would make substr throw once its start lies past the end.
  for (std::size_t at = 0; at < written.size(); at += 81) {
    EXPECT_EQ(written.substr(at + 79, 2), "\r\n") << "line at byte " << at;
  }
}

TEST(UnpakrProgramTest, UnreadableFieldNamesTheCompressedFile) {
  const std::string good = Compressed("0072389010100", "---", "27", " 12", " 45", "10", "  ");
  struct Case {
    std::string name;
    std::string bad_line;
  };
  // One field is spoiled in each row. The station, month and hour are numbers from the start,
  // while the speed and temperature are read as characters and become numbers only during
  // expansion. The report must name the compressed file in both situations.
  const Case cases[] = {
      {"station", Compressed("0O72389010101", "---", "27", " 12", " 45", "10", "  ")},
      {"month", Compressed("0072389X10101", "---", "27", " 12", " 45", "10", "  ")},
      {"hour", Compressed("00723890101.1", "---", "27", " 12", " 45", "10", "  ")},
      {"wind speed", Compressed("0072389010101", "---", "27", "1.2", " 45", "10", "  ")},
      {"temperature", Compressed("0072389010101", "---", "27", " 12", "4 F", "10", "  ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The bad line stands between two good ones, so the test sees both what was done before the
    // error and that nothing is done after it.
    WriteFile(dir.File("in.dat"), good + "\n" + c.bad_line + "\n" + good + "\n");
    const ProcessResult result = RunUnpakr(dir, {"in.dat", "out.dat"}, "1\n");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "\r\nrun-time error F6101: READ(in.dat)\r\n- invalid INTEGER\r\n");
    // The progress line comes from the first, good record, so it is already on the screen when the
    // second one fails.
    EXPECT_EQ(result.out, kDialogue + "   * * * EXPANDING - STATION/YEAR: 00723 89\r\n");
    // The card finished before the error must be in the file, complete with its line end, and
    // nothing of the bad line or of the good one after it.
    EXPECT_EQ(ReadFile(dir.File("out.dat")),
              Card("0072389010100", "---", "27", "12", " 45", '-', '-'));
  }
}

TEST(UnpakrProgramTest, EditOptionUnreadableStationEndsTheReport) {
  TempDir dir;
  // The first record is readable, so the report has started when the A in the second station ends
  // the run.
  WriteFile(dir.File("in.dat"), "0000189010207\n00A0189010208\n");
  const ProcessResult result = RunUnpakr(dir, {"in.dat"}, "0\n");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "\r\nrun-time error F6101: READ(in.dat)\r\n- invalid INTEGER\r\n");
  // Only the start of the screen is compared; the messages for the first record are not checked
  // here.
  EXPECT_EQ(result.out.substr(0, kDialogue.size() + kHeading.size()), kDialogue + kHeading);
}

TEST(UnpakrProgramTest, CompressedFileIsNamedAfterTheHeading) {
  TempDir dir;
  WriteFile(dir.File("in.dat"), "");
  // Without arguments the program asks for the file name, so the keyboard text holds the option
  // first and the name on the next line.
  const ProcessResult result = RunUnpakr(dir, {}, "0\nin.dat\n");
  EXPECT_EQ(result.exit_code, 0);
  const std::string expected_start =
      kDialogue + kHeading + "\r\nFile name missing or blank - please enter file name\r\nUNIT 7? ";
  // The question must come after the heading, which shows that the file is opened only then. What
  // the screen holds after the question is left open.
  EXPECT_EQ(result.out.substr(0, expected_start.size()), expected_start);
}

TEST(UnpakrProgramTest, ExpansionNamesItsFilesAfterTheOptionAndAtTheFirstCard) {
  TempDir dir;
  WriteFile(dir.File("in.dat"), "0072389010100\n");
  // The answers must stand in the order of the questions: the option, the compressed file for unit
  // 7, then the output file for unit 8.
  const ProcessResult result = RunUnpakr(dir, {}, "1\nin.dat\nout.dat\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out.substr(0, kDialogue.size()), kDialogue);
  const std::size_t unit_7 = result.out.find("UNIT 7? ");
  const std::size_t progress = result.out.find("* * * EXPANDING - STATION/YEAR: 00723 89");
  const std::size_t unit_8 = result.out.find("UNIT 8? ");
  // npos is the largest value of its type, so a text that was not found could pass as the later
  // one in the comparisons below. These checks rule that out first.
  ASSERT_NE(unit_7, std::string::npos);
  ASSERT_NE(progress, std::string::npos);
  ASSERT_NE(unit_8, std::string::npos);
  EXPECT_LT(kDialogue.size(), unit_7);
  EXPECT_LT(unit_7, progress);
  // The output file is asked for after the progress line, when there is a first card to write.
  // This fits the empty input above, which leaves no output file behind.
  EXPECT_LT(progress, unit_8);
  // The record ends after the hour, so its card is blank from the ceiling to column 79 and still
  // has its full length.
  EXPECT_EQ(ReadFile(dir.File("out.dat")),
            Card("0072389010100", "   ", "  ", "  ", "   ", ' ', ' '));
}

}  // namespace
