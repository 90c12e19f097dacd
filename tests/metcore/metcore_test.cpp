// Messages in the compiler form, the order of exit codes, the completeness
// rule, and whole-file reads of plain and gzip files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <sstream>
#include <thread>

#include "metcore/completeness.h"
#include "metcore/csv.h"
#include "metcore/diagnostics.h"
#include "metcore/input_file.h"
#include "metcore/ledger.h"
#include "metcore/text_lines.h"
#include "tests/support/test_support.h"

namespace metcore {
namespace {

TEST(Diagnostics, MessagesInCompilerForm) {
  struct Row {
    Severity severity;
    const char* file;
    std::size_t line, column;
    const char* text;
    const char* printed;
  };
  const Row rows[] = {
      {Severity::kError, "a.cd144", 12, 5, "wind speed 1x is not a number; correct column 5",
       "a.cd144:12:5: error: wind speed 1x is not a number; correct column 5"},
      {Severity::kWarning, "a.mh", 1, 0, "zone 5 and longitude", "a.mh:1: warning: zone 5 and longitude"},
      {Severity::kNote, "a.mh", 0, 0, "whole file", "a.mh: note: whole file"},
      {Severity::kError, "", 3, 4, "bad option", "metprep: error: bad option"},
  };
  for (const Row& row : rows) {
    const Message message{row.severity, {row.file, row.line, row.column}, row.text};
    EXPECT_EQ(FormatMessage(message), row.printed);
  }
}

// A name from an input with a line end in it (a zip member's) does not
// break a message in two: control characters are shown, a tab stays.
TEST(Diagnostics, AMessageStaysOneLineWhateverNamesItHolds) {
  Diagnostics diagnostics;
  diagnostics.Error({"a.zip(x\ny)", 0, 0}, "member x\ny\tz\x01 cannot be opened\r");
  std::ostringstream printed;
  diagnostics.Print(printed);
  EXPECT_EQ(printed.str(), "a.zip(x\\ny): error: member x\\ny\tz\\x01 cannot be opened\\r\n");
  EXPECT_EQ(diagnostics.errors(), 1u);
}

TEST(Diagnostics, ExitCodeIsTheWorstOfTheErrors) {
  EXPECT_EQ(Worst(ExitCode::kDone, ExitCode::kIncomplete), ExitCode::kIncomplete);
  EXPECT_EQ(Worst(ExitCode::kIncomplete, ExitCode::kDataError), ExitCode::kDataError);
  EXPECT_EQ(Worst(ExitCode::kDataError, ExitCode::kRunTime), ExitCode::kRunTime);
  EXPECT_EQ(Worst(ExitCode::kRunTime, ExitCode::kDone), ExitCode::kRunTime);

  Diagnostics diagnostics;
  diagnostics.Warning({"f", 1, 0}, "w");
  EXPECT_EQ(diagnostics.code(), ExitCode::kDone);
  diagnostics.Error({"f", 2, 0}, "incomplete", ExitCode::kIncomplete);
  diagnostics.Error({"f", 3, 0}, "bad line");
  diagnostics.Error({"f", 4, 0}, "incomplete again", ExitCode::kIncomplete);
  EXPECT_EQ(diagnostics.code(), ExitCode::kDataError);
  EXPECT_EQ(diagnostics.errors(), 3U);
  EXPECT_EQ(diagnostics.warnings(), 1U);
  std::ostringstream out;
  diagnostics.Print(out);
  EXPECT_EQ(out.str(),
            "f:1: warning: w\nf:2: error: incomplete\nf:3: error: bad line\nf:4: error: incomplete again\n");
}

// Messages of one kind in one file: the first ten, then one note counting
// the rest where the eleventh came; the counts and exit code take in all.
TEST(Diagnostics, MessagesOfOneKindAreCappedWithACount) {
  Diagnostics diagnostics;
  for (std::size_t line = 1; line <= 25; ++line) diagnostics.Warning("malformed lines", {"a", line, 0}, "bad");
  for (std::size_t line = 1; line <= 3; ++line) diagnostics.Warning("malformed lines", {"b", line, 0}, "bad");
  for (std::size_t line = 1; line <= 12; ++line) diagnostics.Error("duplicated hours", {"a", line, 8}, "twice");
  diagnostics.Warning({"a", 99, 0}, "without a kind");
  EXPECT_EQ(diagnostics.warnings(), 29U);
  EXPECT_EQ(diagnostics.errors(), 12U);
  EXPECT_EQ(diagnostics.code(), ExitCode::kDataError);
  const std::vector<Message>& messages = diagnostics.messages();
  ASSERT_EQ(messages.size(), 10U + 1 + 3 + 10 + 1 + 1);
  EXPECT_EQ(messages[9].where.line, 10U);
  EXPECT_EQ(FormatMessage(messages[10]), "a: note: 15 more of the same kind (malformed lines) not shown");
  EXPECT_EQ(messages[11].where.file, "b");
  EXPECT_EQ(FormatMessage(messages[24]), "a: note: 2 more of the same kind (duplicated hours) not shown");
  EXPECT_EQ(messages.back().text, "without a kind");

  // No cap, and a cap with advice.
  Diagnostics all;
  all.SetCap(0);
  for (std::size_t line = 1; line <= 25; ++line) all.Warning("malformed lines", {"a", line, 0}, "bad");
  EXPECT_EQ(all.messages().size(), 25U);
  Diagnostics advised;
  advised.SetCap(1, "the ledger lists every line");
  for (std::size_t line = 1; line <= 3; ++line) advised.Warning("malformed lines", {"a", line, 0}, "bad");
  ASSERT_EQ(advised.messages().size(), 2U);
  EXPECT_EQ(advised.messages()[1].text,
            "2 more of the same kind (malformed lines) not shown; the ledger lists every line");
}

TEST(Ledger, OriginNamesRoundTripAndCsvQuoting) {
  for (int o = 0; o <= static_cast<int>(Origin::kNoSounding); ++o) {
    const auto origin = static_cast<Origin>(o);
    EXPECT_EQ(OriginFromName(OriginName(origin)), origin) << OriginName(origin);
  }
  EXPECT_EQ(OriginName(Origin::kRejectedQc), "rejected-qc");
  EXPECT_FALSE(OriginFromName("made-up").has_value());
  EXPECT_EQ(CsvField("plain"), "plain");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
}

// The views of a line split where the copying splitter splits, and give
// the same values once unquoted.
TEST(Csv, ViewsSplitAndUnquoteAsTheCopyingSplitter) {
  for (const char* line : {"", "a", ",", "a,b,,c,", "\"a,b\",c", "x\"y,z\"w,v", "\"say \"\"hi\"\"\",2",
                           "\"\"\"\",\"\"", "a,\"open, to the end", "1983-01-01,00,,\"note, with comma\",observed"}) {
    std::vector<std::string> copied;
    const bool closed = SplitCsvLine(line, copied);
    std::vector<std::string_view> views;
    EXPECT_EQ(SplitCsvViews(line, views), closed) << line;
    ASSERT_EQ(views.size(), copied.size()) << line;
    for (std::size_t i = 0; i < views.size(); ++i) EXPECT_EQ(CsvValue(views[i]), copied[i]) << line << " field " << i;
  }
}

TEST(Completeness, NinetyPercentOfEveryQuarterOfEveryFieldCounted) {
  Completeness counts;
  for (int q = 0; q < 4; ++q) {
    for (int h = 0; h < 100; ++h) {
      counts.Count(Field::kTemperature, q, h < 90 ? Origin::kObserved : Origin::kCarried);
    }
  }
  EXPECT_TRUE(counts.Complete());
  EXPECT_DOUBLE_EQ(counts.Fraction(Field::kTemperature, 2), 0.9);
  EXPECT_FALSE(counts.Complete(0.95));
  // Interpolated and substituted count; carried, absent and rejected do not.
  counts.Count(Field::kWindSpeed, 0, Origin::kInterpolated);
  counts.Count(Field::kWindSpeed, 1, Origin::kSubstituted);
  counts.Count(Field::kWindSpeed, 2, Origin::kObserved);
  counts.Count(Field::kWindSpeed, 3, Origin::kAbsent);
  EXPECT_FALSE(counts.Complete());
  EXPECT_EQ(counts.Counted(Field::kWindSpeed, 3), 0U);
  EXPECT_EQ(counts.Total(Field::kWindSpeed, 3), 1U);
  // A field counted in some quarters but not in another is incomplete there.
  Completeness partial;
  partial.Count(Field::kCeiling, 0, Origin::kObserved);
  EXPECT_FALSE(partial.Complete());
  EXPECT_FALSE(partial.Has(Field::kTemperature));
}

// The source readers' lines end at LF only; the soundings' at LF, CR LF or
// a CR alone; the card images' at LF, cut at their first CR.
TEST(LineCursor, LinesOfEachRuleOfLineEnds) {
  struct Row {
    const char* text;
    LineEnds ends;
    std::vector<std::string> lines;
    bool last_ended;
  };
  const Row rows[] = {
      {"a\nb\r\nc", LineEnds::kLf, {"a", "b", "c"}, false},
      {"a\rb\r\r\n\n", LineEnds::kLf, {"a\rb\r", ""}, true},
      {"a\nb\r\nc", LineEnds::kAny, {"a", "b", "c"}, false},
      {"a\rb\r\r\n\n", LineEnds::kAny, {"a", "b", "", ""}, true},
      {"a\n\rb\r", LineEnds::kAny, {"a", "", "b"}, true},
      {"a\r\r\rb", LineEnds::kAny, {"a", "", "", "b"}, false},
      {"\n", LineEnds::kAny, {""}, true},
      {"", LineEnds::kAny, {}, false},
      {"a\rxy\nb\r\n\rc\n", LineEnds::kFirstCr, {"a", "b", ""}, true},
      {"ab\r", LineEnds::kFirstCr, {"ab"}, false},
  };
  for (const Row& row : rows) {
    LineCursor cursor(row.text, row.ends);
    std::vector<std::string> lines;
    std::string_view line;
    std::size_t number = 0;
    while (cursor.Next(line, number)) {
      lines.emplace_back(line);
      EXPECT_EQ(number, lines.size());
    }
    EXPECT_EQ(lines, row.lines) << row.text;
    EXPECT_EQ(cursor.ended(), row.last_ended) << row.text;
  }
  EXPECT_EQ(Trim(" \t\rKORD 12\r\t "), "KORD 12");
}

// Every text of up to seven bytes of 'a', CR and LF is cut as a byte-by-byte
// reading of each rule cuts it.
TEST(LineCursor, CutsEveryShortTextAsAByteByByteReading) {
  auto careful = [](const std::string& text, LineEnds ends) {
    std::vector<std::string> lines;
    std::string line;
    bool cut = false;  // kFirstCr: a CR was met, the rest up to the LF is dropped
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\n' || (ends == LineEnds::kAny && c == '\r')) {
        if (ends == LineEnds::kLf && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        line.clear();
        cut = false;
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else if (ends == LineEnds::kFirstCr && c == '\r') {
        cut = true;
      } else if (!cut) {
        line += c;
      }
    }
    if (ends == LineEnds::kLf && !line.empty() && line.back() == '\r') line.pop_back();
    if (!text.empty() && text.back() != '\n' && !(ends == LineEnds::kAny && text.back() == '\r')) lines.push_back(line);
    return lines;
  };
  for (std::size_t size = 0; size <= 7; ++size) {
    std::size_t count = 1;
    for (std::size_t i = 0; i < size; ++i) count *= 3;
    for (std::size_t n = 0; n < count; ++n) {
      std::string text;
      for (std::size_t i = 0, rest = n; i < size; ++i, rest /= 3) text += "a\r\n"[rest % 3];
      for (LineEnds ends : {LineEnds::kLf, LineEnds::kAny, LineEnds::kFirstCr}) {
        LineCursor cursor(text, ends);
        std::vector<std::string> lines;
        std::string_view line;
        std::size_t number = 0;
        while (cursor.Next(line, number)) lines.emplace_back(line);
        ASSERT_EQ(lines, careful(text, ends)) << testing::PrintToString(text) << " " << static_cast<int>(ends);
      }
    }
  }
}

TEST(InputFile, PlainAndGzipFilesReadTheSameAndFaultsAreNamed) {
  test_support::TempDir dir;
  const std::string text = "line one\nline two\n";
  test_support::WriteFile(dir.File("plain.txt"), text);
  gzFile gz = gzopen(dir.File("packed.gz").c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  gzwrite(gz, text.data(), static_cast<unsigned>(text.size()));
  gzclose(gz);

  EXPECT_EQ(ReadInputFile(dir.File("plain.txt")).text, text);
  EXPECT_FALSE(ReadInputFile(dir.File("plain.txt")).compressed);
  const InputText packed = ReadInputFile(dir.File("packed.gz"));
  EXPECT_EQ(packed.error, "");
  EXPECT_EQ(packed.text, text);
  EXPECT_TRUE(packed.compressed);

  const std::string whole = test_support::ReadFile(dir.File("packed.gz"));
  // Members one after another (the last, whose size the trailer gives, the
  // smallest), and bytes after the last that start no member.
  gz = gzopen(dir.File("small.gz").c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  gzwrite(gz, "x\n", 2);
  gzclose(gz);
  const std::string small = test_support::ReadFile(dir.File("small.gz"));
  test_support::WriteFile(dir.File("members.gz"), whole + whole + small);
  const InputText members = ReadInputFile(dir.File("members.gz"));
  EXPECT_EQ(members.error, "");
  EXPECT_EQ(members.text, text + text + "x\n");
  EXPECT_TRUE(members.compressed);
  test_support::WriteFile(dir.File("trailing.gz"), whole + "\n\n");
  EXPECT_EQ(ReadInputFile(dir.File("trailing.gz")).text, text);
  test_support::WriteFile(dir.File("cut.gz"), whole.substr(0, whole.size() - 6));
  const InputText cut = ReadInputFile(dir.File("cut.gz"));
  EXPECT_NE(cut.error, "");
  EXPECT_EQ(cut.text, "");

  EXPECT_NE(ReadInputFile(dir.File("absent.txt")).error, "");
  test_support::WriteFile(dir.File("empty.txt"), "");
  EXPECT_EQ(ReadInputFile(dir.File("empty.txt")).text, "");
  EXPECT_EQ(ReadInputFile(dir.File("empty.txt")).error, "");
  // A gzip file through a pipe, which cannot be peeked at.
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { test_support::WriteFile(fifo, whole); });
  const InputText piped = ReadInputFile(fifo);
  writer.join();
  EXPECT_EQ(piped.error, "");
  EXPECT_EQ(piped.text, text);
  EXPECT_TRUE(piped.compressed);
  EXPECT_EQ(ReadInputFile(dir.path()).error, "is a folder, not a file");
}

// The cap on what one input may hold: a file at the cap is read, one byte
// more is a data error naming why, whether the bytes are on disk, unpacked
// from gzip, or come from a device or a pipe that does not end.
TEST(InputFile, AnInputPastTheCapIsRefusedWithoutReadingOn) {
  test_support::TempDir dir;
  const std::string text(1000, 'x');
  test_support::WriteFile(dir.File("plain.txt"), text);
  gzFile gz = gzopen(dir.File("packed.gz").c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  gzwrite(gz, text.data(), static_cast<unsigned>(text.size()));
  gzclose(gz);
  struct Row {
    std::string path;
    std::uint64_t cap;
    std::string error;  // empty: read whole
  };
  const Row rows[] = {
      {dir.File("plain.txt"), 1000, ""},
      {dir.File("plain.txt"), 999, "is larger than 999 bytes"},
      {dir.File("packed.gz"), 1000, ""},
      {dir.File("packed.gz"), 999, "unpacks to more than 999 bytes"},
      {"/dev/zero", 100000, "is not a regular file and gave more than 100000 bytes"},
  };
  for (const Row& row : rows) {
    const InputText read = ReadInputFile(row.path, row.cap);
    if (row.error.empty()) {
      EXPECT_EQ(read.error, "") << row.path << " " << row.cap;
      EXPECT_EQ(read.code, ExitCode::kDone);
      EXPECT_EQ(read.text, text);
    } else {
      EXPECT_EQ(read.error.rfind(row.error, 0), 0u) << row.path << " " << row.cap << ": " << read.error;
      EXPECT_NE(read.error.find("; "), std::string::npos) << read.error;
      EXPECT_EQ(read.code, ExitCode::kDataError);
      EXPECT_EQ(read.text, "");
      EXPECT_EQ(InputErrorText(read, "the card file"), read.error);
    }
  }
  // A writer that never stops: the reader leaves the pipe past the cap.
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    FILE* out = std::fopen(fifo.c_str(), "wb");
    if (out == nullptr) return;
    const std::string block(4096, 'y');
    while (std::fwrite(block.data(), 1, block.size(), out) == block.size()) {
    }
    std::fclose(out);
  });
  const InputText piped = ReadInputFile(fifo, 50000);
  EXPECT_EQ(piped.code, ExitCode::kDataError);
  EXPECT_EQ(piped.error.rfind("is not a regular file", 0), 0u) << piped.error;
  writer.join();
  const InputText absent = ReadInputFile(dir.File("absent.txt"));
  EXPECT_EQ(absent.code, ExitCode::kRunTime);
  EXPECT_EQ(InputErrorText(absent, "the card file"),
            "cannot read the card file: No such file or directory; check its name and permissions");
}

}  // namespace
}  // namespace metcore
