// Units: binding at first use, the file-name prompt, devices, disk files,
// carriage control on the screen, stops, reports and exit codes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <iterator>
#include <sstream>

#include "common/device.h"
#include "common/io_error.h"
#include "common/layout.h"
#include "common/process_streams.h"
#include "common/runtime.h"
#include "tests/support/test_support.h"

namespace {

using common::AtEnd;
using common::ErrorNumber;
using common::InTarget;
using common::Layout;
using common::OutValue;
using common::RunTimeError;
using test_support::FileExists;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

struct Harness {
  explicit Harness(std::vector<std::string> arguments, std::string input = "",
                   common::DeviceSet devices = common::DeviceSet::kStandard)
      : in(std::move(input)), runtime(common::Console{in, out, err}, std::move(arguments), devices) {}
  int Run(const std::function<void(common::Runtime&)>& body) { return common::RunProgram(runtime, body); }
  std::istringstream in;
  std::ostringstream out, err;
  common::Runtime runtime;
};

const Layout kText = {common::CharField()};

void WriteText(common::Runtime& runtime, int unit, std::string_view text) {
  OutValue value = text;
  runtime.Write(unit, kText, {&value, 1});
}

std::string ReadText(common::Runtime& runtime, int unit, AtEnd at_end = AtEnd::kError) {
  std::string text(20, ' ');
  InTarget target = std::span<char>(text);
  if (!runtime.Read(unit, kText, {&target, 1}, at_end)) return "<end>";
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

const std::string kPrompt7 = "File name missing or blank - please enter file name\r\nUNIT 7? ";
const std::string kPrompt8 = "File name missing or blank - please enter file name\r\nUNIT 8? ";

TEST(Binding, ArgumentsInOrderOfFirstUseThenThePrompt) {
  TempDir dir;
  WriteFile(dir.File("a"), "from a\n");
  WriteFile(dir.File("b"), "from b\n");
  WriteFile(dir.File("c"), "from c\n");
  // Unit 8 is used first, so it takes the first argument; unit 7 the second;
  // unit 9 finds no argument left and asks.
  Harness harness({dir.File("a"), dir.File("b")}, "   \n  " + dir.File("c") + "  \n");
  EXPECT_EQ(ReadText(harness.runtime, 8), "from a");
  EXPECT_EQ(ReadText(harness.runtime, 7), "from b");
  EXPECT_EQ(harness.out.str(), "");
  EXPECT_EQ(ReadText(harness.runtime, 9), "from c");
  // The blank reply repeats the prompt; the name is taken without its blanks.
  EXPECT_EQ(harness.out.str(), "File name missing or blank - please enter file name\r\nUNIT 9? " +
                                   std::string("File name missing or blank - please enter file name\r\nUNIT 9? "));
}

TEST(Binding, SurplusArgumentsAreIgnoredAndBlankArgumentsAsk) {
  TempDir dir;
  WriteFile(dir.File("a"), "x\n");
  Harness harness({"  ", dir.File("unused")}, dir.File("a") + "\n");
  EXPECT_EQ(ReadText(harness.runtime, 7), "x");
  EXPECT_EQ(harness.out.str(), kPrompt7);
  EXPECT_EQ(harness.Run([](common::Runtime&) {}), 0);
  EXPECT_FALSE(test_support::FileExists(dir.File("unused")));
}

TEST(Binding, PromptEndsAPendingScreenLineFirst) {
  TempDir dir;
  WriteFile(dir.File("a"), "x\n");
  Harness harness({}, dir.File("a") + "\n");
  WriteText(harness.runtime, 6, " HEADER");
  ReadText(harness.runtime, 7);
  WriteText(harness.runtime, 6, " NEXT");
  EXPECT_EQ(harness.out.str(), "HEADER\r\n" + kPrompt7 + "NEXT");
}

TEST(Binding, EndOfInputAtThePromptIsAnError) {
  Harness harness({}, "  \n");
  int code = harness.Run([](common::Runtime& runtime) { ReadText(runtime, 8); });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(harness.out.str(), kPrompt8 + kPrompt8 + "\r\n");
  EXPECT_EQ(harness.err.str(), "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n");
}

TEST(Binding, LongNamesAreUsedWhole) {
  TempDir dir;
  std::string name = dir.File(std::string(120, 'n'));
  Harness harness({name});
  EXPECT_EQ(harness.Run([](common::Runtime& runtime) { WriteText(runtime, 8, "card"); }), 0);
  EXPECT_EQ(ReadFile(name), "card\r\n");
}

TEST(Binding, DeviceNames) {
  TempDir dir;
  Harness harness({"con.txt", "nul", "Nul.dat", "err", dir.File("CONSOLE")});
  int code = harness.Run([](common::Runtime& runtime) {
    WriteText(runtime, 7, " to the screen");
    WriteText(runtime, 8, " nothing");
    WriteText(runtime, 9, " nothing again");  // NUL may be bound to several units
    WriteText(runtime, 10, " to standard error");
    WriteText(runtime, 11, "a file");
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(harness.out.str(), "to the screen\r\n");
  EXPECT_EQ(harness.err.str(), "to standard error\r\n");
  EXPECT_EQ(ReadFile(dir.File("CONSOLE")), "a file\r\n");
}

// Where a program binds its units by path only, no name is a device.
TEST(Binding, NoDeviceNamesWhenBoundByPath) {
  for (const char* name : {"con", "USER", "nul.met", "err", "lpt1", "PRN.txt"}) {
    EXPECT_NE(common::FindDevice(name, common::DeviceSet::kStandard), nullptr) << name;
    EXPECT_EQ(common::FindDevice(name, common::DeviceSet::kNone), nullptr) << name;
  }
}

TEST(Devices, AUnitBoundToTheConsoleHasAPendingLineOfItsOwn) {
  // Unit 8 bound to the console starts its own line straight after the
  // screen's; at exit unit 8's line is ended, then the screen's.
  Harness harness({"con", "err"});
  int code = harness.Run([](common::Runtime& runtime) {
    WriteText(runtime, 6, " PROGRESS");
    WriteText(runtime, 8, " CARD 1");
    WriteText(runtime, 8, "0CARD 2");
    WriteText(runtime, 9, " TO ERR");
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(harness.out.str(), "PROGRESSCARD 1\r\n\r\nCARD 2\r\n\r\n");
  EXPECT_EQ(harness.err.str(), "TO ERR\r\n");
}

TEST(Devices, ReadOnTheConsoleByNameEndsOnlyItsOwnLine) {
  Harness harness({"user"}, "typed\n");
  WriteText(harness.runtime, 6, " SCREEN");
  WriteText(harness.runtime, 7, " UNIT 7");
  EXPECT_EQ(ReadText(harness.runtime, 7), "typed");
  EXPECT_EQ(harness.out.str(), "SCREENUNIT 7\r\n");
}

TEST(Devices, ReportsNameTheDeviceAsGivenWithoutItsExtension) {
  Harness harness({"nul.txt", "User", "con", "Err.log", "CON.dat"});
  EXPECT_EQ(harness.runtime.FileName(7), "nul");
  EXPECT_EQ(harness.runtime.FileName(8), "User");
  EXPECT_EQ(harness.runtime.FileName(5), "CON");  // the keyboard the program uses unnamed
  EXPECT_EQ(harness.runtime.FileName(6), "CON");
  EXPECT_EQ(harness.runtime.FileName(0), "CON");
  try {
    harness.runtime.FileName(9);  // con: the console once more, as USER is
    FAIL();
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.Report(), "\r\nrun-time error F6413: OPEN(con)\r\n- file already connected to a different unit\r\n");
  }
  EXPECT_EQ(harness.runtime.FileName(10), "Err");
  Harness nul({"nul.txt"});
  EXPECT_EQ(nul.Run([](common::Runtime& runtime) { ReadText(runtime, 7); }), 1);
  EXPECT_EQ(nul.err.str(), "\r\nrun-time error F6501: READ(nul)\r\n- end of file encountered\r\n");
}

TEST(Devices, UnformattedRecordsThroughTheConsoleAndStandardError) {
  const std::string file("\x4B\x02\x01\x02\x02\x82", 6);
  // Read from standard input.
  Harness reader({"USER.met"}, file);
  std::byte values[2] = {};
  EXPECT_TRUE(reader.runtime.ReadRecord(7, values));
  EXPECT_EQ(values[0], std::byte{1});
  EXPECT_EQ(values[1], std::byte{2});
  EXPECT_FALSE(reader.runtime.ReadRecord(7, values, AtEnd::kBranch));
  // Written to the screen and to standard error, each ended by its end mark.
  for (const char* name : {"con", "err"}) {
    Harness writer({name});
    int code = writer.Run([](common::Runtime& runtime) {
      std::byte record[2] = {std::byte{1}, std::byte{2}};
      runtime.WriteRecord(9, record);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(std::string(name) == "con" ? writer.out.str() : writer.err.str(), file) << name;
  }
}

TEST(Devices, AreOpenedNeverCreated) {
  struct Row {
    const char* name;
    const char* path;
  } rows[] = {{"PRN", "/dev/lp0"},  {"lpt1.txt", "/dev/lp0"}, {"LPT2", "/dev/lp1"}, {"lpt3", "/dev/lp2"},
              {"LPT4", "/dev/lp3"}, {"COM1", "/dev/ttyS0"}, {"aux", "/dev/ttyS0"}, {"Line", "/dev/ttyS0"}};
  int tried = 0;
  for (const Row& row : rows) {
    struct stat info;
    if (stat(row.path, &info) == 0) continue;  // the device is there on this machine
    ++tried;
    std::string name(row.name);
    name = name.substr(0, name.rfind('.'));
    for (bool write : {true, false}) {
      Harness harness({row.name}, "", common::DeviceSet::kWithExtraPrinters);
      int code = harness.Run([write](common::Runtime& runtime) {
        if (write) WriteText(runtime, 9, "x");
        else ReadText(runtime, 9);
      });
      EXPECT_EQ(code, 1) << row.name;
      EXPECT_EQ(harness.err.str(), "\r\nrun-time error F6414: OPEN(" + name + ")\r\n- access not allowed\r\n");
      EXPECT_NE(stat(row.path, &info), 0) << row.path << " was created";
    }
  }
  if (tried == 0) GTEST_SKIP() << "every device of the table exists on this machine";
}

TEST(Binding, OpenFailures) {
  TempDir dir;
  WriteFile(dir.File("in"), "x\n");
  mkdir(dir.File("folder").c_str(), 0755);
  struct Row {
    std::vector<std::string> arguments;
    std::function<void(common::Runtime&)> body;
    std::string report;
  } rows[] = {
      {{dir.File("missing")}, [](common::Runtime& r) { ReadText(r, 7); },
       "\r\nrun-time error F6416: OPEN(" + dir.File("missing") + ")\r\n- file not found\r\n"},
      {{dir.File("in"), dir.File("in")}, [](common::Runtime& r) { ReadText(r, 8); ReadText(r, 7); },
       "\r\nrun-time error F6413: OPEN(" + dir.File("in") + ")\r\n- file already connected to a different unit\r\n"},
      {{dir.File("in"), dir.path() + "/./in"}, [](common::Runtime& r) { ReadText(r, 8); WriteText(r, 9, "x"); },
       "\r\nrun-time error F6413: OPEN(" + dir.path() + "/./in)\r\n- file already connected to a different unit\r\n"},
      {{dir.File("folder")}, [](common::Runtime& r) { WriteText(r, 9, "x"); },
       "\r\nrun-time error F6414: OPEN(" + dir.File("folder") + ")\r\n- access not allowed\r\n"},
      // An output file that cannot be created is not "not found".
      {{dir.File("no/such/folder/out")}, [](common::Runtime& r) { WriteText(r, 9, "x"); },
       "\r\nrun-time error F6414: OPEN(" + dir.File("no/such/folder/out") + ")\r\n- access not allowed\r\n"},
      {{dir.File("in/out")}, [](common::Runtime& r) { WriteText(r, 9, "x"); },
       "\r\nrun-time error F6414: OPEN(" + dir.File("in/out") + ")\r\n- access not allowed\r\n"},
      {{dir.File("in/x")}, [](common::Runtime& r) { ReadText(r, 7); },
       "\r\nrun-time error F6416: OPEN(" + dir.File("in/x") + ")\r\n- file not found\r\n"},
  };
  for (Row& row : rows) {
    Harness harness(row.arguments);
    EXPECT_EQ(harness.Run(row.body), 1) << row.report;
    EXPECT_EQ(harness.err.str(), row.report);
  }
  EXPECT_EQ(ReadFile(dir.File("in")), "x\n");  // never truncated by the second binding
}

TEST(Binding, TooManyUnits) {
  Harness harness(std::vector<std::string>(21, "nul"));
  int code = harness.Run([](common::Runtime& runtime) {
    for (int unit = 10; unit <= 30; ++unit) WriteText(runtime, unit, "x");
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(harness.err.str(), "\r\nrun-time error F6418: OPEN(nul)\r\n- too many units connected\r\n");
}

TEST(DiskFiles, ShorterOutputReplacesLongerFile) {
  TempDir dir;
  WriteFile(dir.File("out"), std::string(5000, 'x'));
  Harness harness({dir.File("out")});
  EXPECT_EQ(harness.Run([](common::Runtime& runtime) { WriteText(runtime, 8, "short"); }), 0);
  EXPECT_EQ(ReadFile(dir.File("out")), "short\r\n");
}

TEST(DiskFiles, OutputFileUntouchedUntilItsFirstWrite) {
  TempDir dir;
  WriteFile(dir.File("out"), "old");
  Harness harness({dir.File("out")});
  EXPECT_EQ(harness.Run([](common::Runtime& runtime) { runtime.FileName(8); }), 0);
  EXPECT_EQ(ReadFile(dir.File("out")), "old");
}

// A file read in place from memory gives the lines, commas and end that the
// same bytes on disk give: around the text's last bytes (read apart from the
// rest), lines of the last line's length, lone CRs and a last line without
// its end.
TEST(MemoryFiles, ReadTheLinesTheSameBytesOnDiskGive) {
  const std::string card(79, '7');
  std::string year;
  for (int i = 0; i < 300; ++i) year += card + (i % 7 == 3 ? "\n" : "\r\n");
  const std::string texts[] = {
      "", "a", "one\r\ntwo\nthree\rhidden\nfour", std::string(15, 'x') + "\n", std::string(16, 'y') + "\n",
      std::string(17, 'z') + "\r\n", "1,2\n" + std::string(40, 'c') + "\n" + std::string(40, 'd'), year,
      year + card, card + "\r\n" + card + "," + "\r\n" + std::string(5000, 'w') + "\r\n" + card,
  };
  TempDir dir;
  for (const std::string& text : texts) {
    WriteFile(dir.File("in"), text);
    const auto lines = [](common::Runtime& runtime) {
      std::vector<std::string> read;
      bool comma = false;
      while (const auto line = runtime.ReadLine(8, AtEnd::kBranch, comma))
        read.push_back(std::string(*line) + (comma ? "<comma>" : ""));
      return read;
    };
    Harness disk({dir.File("in")});
    Harness memory({"in"});
    memory.runtime.ReadFromMemory("in", text);
    EXPECT_EQ(lines(memory.runtime), lines(disk.runtime)) << text.size() << " bytes";
  }
}

TEST(DiskFiles, LinesEndWithCrLfOrLfAndTheLastMayHaveNone) {
  TempDir dir;
  WriteFile(dir.File("in"), "one\r\ntwo\nthree\rhidden\nfour");
  Harness harness({dir.File("in")});
  EXPECT_EQ(ReadText(harness.runtime, 7), "one");
  EXPECT_EQ(ReadText(harness.runtime, 7), "two");
  EXPECT_EQ(ReadText(harness.runtime, 7), "three");  // a lone CR ends the fields of its line
  EXPECT_EQ(ReadText(harness.runtime, 7), "four");
  EXPECT_EQ(ReadText(harness.runtime, 7, AtEnd::kBranch), "<end>");
  try {
    ReadText(harness.runtime, 7);
    FAIL();
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), ErrorNumber::kEndOfFile);
  }
}

// The lines as a reader of fixed columns gets them, with the comma flag,
// also where a line runs across the end of one 64 KB read into the next.
TEST(DiskFiles, LinesTellWhetherTheyHoldACommaBeforeTheirEnd) {
  struct Expected {
    std::string line;
    bool comma;
  };
  std::string file;
  std::vector<Expected> expected;
  auto add = [&](std::string line, std::string ending, std::string text, bool comma) {
    file += line + ending;
    expected.push_back({std::move(text), comma});
  };
  for (int round = 0; round < 2; ++round) {
    add("12345,7", "\r\n", "12345,7", true);
    add(std::string(40, 'x') + ",", "\n", std::string(40, 'x') + ",", true);
    add("cut\r,hidden", "\n", "cut", false);  // a comma after the CR is not in the line
    add(std::string(79, '7'), "\r\n", std::string(79, '7'), false);
    // Lines as long as the one before, with a comma, a CR or an LF inside.
    add(std::string(40, '7') + "," + std::string(38, '7'), "\r\n", std::string(40, '7') + "," + std::string(38, '7'), true);
    add(std::string(30, '7') + "\r" + std::string(48, ','), "\r\n", std::string(30, '7'), false);
    add(std::string(79, '8'), "\n", std::string(79, '8'), false);
    add(std::string(20, '8') + "\n" + std::string(58, '8'), "\n", std::string(20, '8'), false);
    expected.push_back({std::string(58, '8'), false});
    add(std::string(79, '9') + "\r" + "x", "\n", std::string(79, '9'), false);
    // Up to just before the end of the first read: the next line crosses it.
    if (round == 0) {
      while (file.size() + 40 + 200 < 65536) add(std::string(98, '9'), "\r\n", std::string(98, '9'), false);
      const std::size_t filler = 65536 - 40 - file.size() - 2;
      add(std::string(filler, ' '), "\r\n", std::string(filler, ' '), false);
    }
    add(std::string(30, 'a') + "," + std::string(30, 'b'), "\r\n", std::string(30, 'a') + "," + std::string(30, 'b'), true);
  }
  add("last, without an end", "", "last, without an end", true);
  TempDir dir;
  WriteFile(dir.File("in"), file);
  Harness harness({dir.File("in")});
  for (const Expected& row : expected) {
    bool comma = !row.comma;
    std::optional<std::string_view> line = harness.runtime.ReadLine(7, AtEnd::kError, comma);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(*line, row.line);
    EXPECT_EQ(comma, row.comma) << row.line;
  }
  bool comma = true;
  EXPECT_FALSE(harness.runtime.ReadLine(7, AtEnd::kBranch, comma).has_value());
}

TEST(DiskFiles, WriteToAFullDeviceFails) {
  // A small output fits the buffer, so the CLOSE at exit reports it; a large
  // one fails at the WRITE that fills the buffer.
  struct Row {
    int lines;
    std::string statement;
  } rows[] = {{1, "CLOSE"}, {400, "WRITE"}};
  for (const Row& row : rows) {
    Harness harness({"/dev/full"});
    int code = harness.Run([&](common::Runtime& runtime) {
      for (int i = 0; i < row.lines; ++i) WriteText(runtime, 9, "a line of text");
      runtime.Stop();
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(harness.err.str(), "\r\nrun-time error F6422: " + row.statement + "(/dev/full)\r\n- no space left on device\r\n");
  }
  Harness unformatted({"/dev/full"});
  EXPECT_EQ(unformatted.Run([](common::Runtime& runtime) {
    std::byte record[16] = {};
    runtime.WriteRecord(9, record);
  }), 1);
  EXPECT_EQ(unformatted.err.str(), "\r\nrun-time error F6422: CLOSE(/dev/full)\r\n- no space left on device\r\n");
}

// A disk file holds back the buffers its WRITEs fill and writes them later;
// when that write fails, the run must end as it would have at the WRITE that
// filled the buffer: nothing the program did after it is seen, and the file
// holds the whole lines that reached it. A file size limit of 1,500 bytes
// stands in for a full disk: the second buffer of the output fails.
TEST(DiskFiles, AHeldBackWriteThatFailsEndsTheRunWhereItsWriteWas) {
  const std::string line(49, 'x');  // 51 bytes with CR LF
  const struct {
    std::string name;
    std::function<void(common::Runtime&)> after;  // what the program does after 60 lines
  } rows[] = {
      {"a screen line", [](common::Runtime& runtime) { WriteText(runtime, 6, "seen after the failure"); }},
      {"a READ past the end of a disk file", [](common::Runtime& runtime) { ReadText(runtime, 7); ReadText(runtime, 7); }},
      {"a READ of the keyboard", [](common::Runtime& runtime) { ReadText(runtime, 5); }},
      {"a new file", [](common::Runtime& runtime) { WriteText(runtime, 7, "a file that must not be made"); }},
      {"a stop", [](common::Runtime& runtime) { runtime.Stop(); }},
      {"the end of the program", [](common::Runtime&) {}},
      {"an interruption", [](common::Runtime& runtime) {
         static common::StopSignal stop{0};
         runtime.StopOn(&stop);
         stop = SIGINT;
         ReadText(runtime, 7);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    // Unit 7 is the second file named: read from "in", or written to "new".
    const bool writes_new = row.name == "a new file";
    if (!writes_new) WriteFile(dir.File("in"), "one line\r\n");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{1500, 1500};
      setrlimit(RLIMIT_FSIZE, &limit);
      Harness harness({dir.File("out"), dir.File(writes_new ? "new" : "in")}, "a keyboard line\n");
      const int code = harness.Run([&](common::Runtime& runtime) {
        for (int i = 0; i < 60; ++i) WriteText(runtime, 9, line);
        row.after(runtime);
        WriteText(runtime, 6, "the end");
      });
      WriteFile(dir.File("screen"), harness.out.str());
      WriteFile(dir.File("keyboard"), std::string(std::istreambuf_iterator<char>(harness.in), {}));
      WriteFile(dir.File("report"), harness.err.str() + "exit " + std::to_string(code));
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(ReadFile(dir.File("report")),
              "\r\nrun-time error F6422: WRITE(" + dir.File("out") + ")\r\n- no space left on device\r\nexit 1");
    EXPECT_EQ(ReadFile(dir.File("screen")), "");
    EXPECT_EQ(ReadFile(dir.File("keyboard")), "a keyboard line\n");
    EXPECT_FALSE(FileExists(dir.File("new")));
    // The whole lines below the limit: 29 of them.
    std::string expected;
    for (int i = 0; i < 29; ++i) expected += line + "\r\n";
    EXPECT_EQ(ReadFile(dir.File("out")), expected);
  }
}

TEST(DiskFiles, HeldBackBuffersReachTheFileBeforeAnythingElseIsSeen) {
  // Two buffers' worth of lines, then a screen line, a second file and the
  // end: each sees the first file whole up to its last full buffer.
  TempDir dir;
  Harness harness({dir.File("out"), dir.File("second")});
  std::string seen_at_screen, seen_at_second;
  const int code = harness.Run([&](common::Runtime& runtime) {
    for (int i = 0; i < 50; ++i) WriteText(runtime, 9, std::string(49, 'x'));
    WriteText(runtime, 6, "screen");
    seen_at_screen = ReadFile(dir.File("out"));
    WriteText(runtime, 9, "one more line");
    WriteText(runtime, 8, "second");
    seen_at_second = ReadFile(dir.File("out"));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(seen_at_screen.size(), 2048u);
  EXPECT_EQ(seen_at_second.size(), 2048u);  // the rest waits for the close
  EXPECT_EQ(ReadFile(dir.File("out")).size(), 50u * 51 + 15);
}

TEST(Screen, CarriageControl) {
  struct Row {
    std::vector<std::string> lines;
    std::string shown;
  } rows[] = {
      {{" first"}, "first"},
      {{" a", " b"}, "a\r\nb"},
      {{"0a"}, "\r\na"},
      {{" a", "0b"}, "a\r\n\r\nb"},
      {{"1a"}, "\r\n\f\b \ra"},
      {{" a", "1b"}, "a\r\n\f\b \rb"},
      {{"+a"}, "\ra"},
      {{" a", "+b"}, "a\rb"},
      {{" a", ""}, "a\r\n"},
      {{"xa"}, "a"},
  };
  for (const Row& row : rows) {
    Harness harness({});
    for (const std::string& line : row.lines) WriteText(harness.runtime, 6, line);
    EXPECT_EQ(harness.out.str(), row.shown) << row.lines.back();
  }
}

TEST(Screen, StopsAndExitCodes) {
  struct Row {
    std::function<void(common::Runtime&)> body;
    int code;
    std::string out;
  } rows[] = {
      {[](common::Runtime& r) { WriteText(r, 6, " DONE"); r.Stop(); }, 0,
       "DONE\r\nStop - Program terminated.\r\n\r\n"},
      {[](common::Runtime& r) { WriteText(r, 6, " BAD DATA"); r.StopDataError(); }, 2,
       "BAD DATA\r\nStop - Program terminated.\r\n\r\n"},
      {[](common::Runtime& r) { WriteText(r, 6, " RETURN"); }, 0, "RETURN\r\n"},
      {[](common::Runtime&) { throw common::MathDomainError(); }, 1, ""},
  };
  for (const Row& row : rows) {
    Harness harness({});
    EXPECT_EQ(harness.Run(row.body), row.code);
    EXPECT_EQ(harness.out.str(), row.out);
  }
  Harness math({});
  math.Run([](common::Runtime&) { common::CheckedSqrt(-1.0); });
  EXPECT_EQ(math.err.str(), "\r\nrun-time error M6201: MATH\r\n- sqrt: DOMAIN error\r\n");
}

TEST(Keyboard, LinesAndTheirLimits) {
  Harness harness({}, "7\r\n" + std::string(133, '1') + "\nlast\x1A\n");
  EXPECT_EQ(ReadText(harness.runtime, 5), "7");
  try {
    ReadText(harness.runtime, 5);
    FAIL();
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.Report(), "\r\nrun-time error F6407: READ(CON)\r\n- terminal buffer overflow\r\n");
  }
  EXPECT_EQ(ReadText(harness.runtime, 5, AtEnd::kBranch), "<end>");  // Ctrl-Z ends the input
}

TEST(Keyboard, ReadEndsAPendingScreenLine) {
  Harness harness({}, "1\n");
  WriteText(harness.runtime, 6, " ANSWER:");
  ReadText(harness.runtime, 5);
  WriteText(harness.runtime, 6, " NEXT");
  EXPECT_EQ(harness.out.str(), "ANSWER:\r\nNEXT");
}

TEST(Units, FileAtExitIsClosedInSlotOrderAndFlushed) {
  TempDir dir;
  Harness harness({dir.File("a"), dir.File("b")});
  int code = harness.Run([](common::Runtime& runtime) {
    WriteText(runtime, 9, "nine");
    std::byte record[2] = {std::byte{1}, std::byte{2}};
    runtime.WriteRecord(3, record);
    runtime.Stop();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFile(dir.File("a")), "nine\r\n");
  EXPECT_EQ(ReadFile(dir.File("b")), std::string("\x4B\x02\x01\x02\x02\x82", 6));
  EXPECT_EQ(harness.out.str(), "Stop - Program terminated.\r\n\r\n");
}

}  // namespace
