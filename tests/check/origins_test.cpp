// Completeness counted by the origins of the hour ledger that metprep cards
// wrote: cards and check (and so run) give the same verdict on one year, and
// a ledger of another card file is refused.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "check/check.h"
#include "tests/support/test_support.h"

namespace {

using metcore::ExitCode;
using test_support::ReadFile;
using test_support::RunProcess;
using test_support::TempDir;
using test_support::WriteFile;

namespace chrono = std::chrono;

// Hourly METAR lines at minute 51 from 31 December 2022 to 1 January 2024
// (UTC), none in the `gap_days` days from 10 April 2023: cards carries a
// few lines of the gap for hourprep's calendar and leaves the rest out.
std::string MetarYear(int gap_days) {
  const chrono::sys_days gap_start{chrono::year(2023) / 4 / 10};
  const chrono::sys_days gap_end = gap_start + chrono::days(gap_days);
  std::string text;
  for (chrono::sys_days day{chrono::year(2022) / 12 / 31}; day <= chrono::sys_days{chrono::year(2024) / 1 / 1};
       day += chrono::days(1)) {
    if (day >= gap_start && day < gap_end) continue;
    const chrono::year_month_day date{day};
    for (int hour = 0; hour < 24; ++hour) {
      char line[160];
      std::snprintf(line, sizeof line,
                    "%04d%02u%02u%02d51 METAR KORD %02u%02d51Z 27010KT 10SM BKN030 OVC080 %02d/M01 A3007 RMK AO2=\n",
                    static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                    static_cast<unsigned>(date.day()), hour, static_cast<unsigned>(date.day()), hour, hour % 10 + 2);
      text += line;
    }
  }
  return text;
}

// A mixing-height file of 2023: the header, then the day before, every day
// and the day after, each with heights of 500 and 1,500 m.
std::string MixingYear() {
  std::string text = "9484623       41.9      87.9 6\r\n";
  for (chrono::sys_days day{chrono::year(2022) / 12 / 31}; day <= chrono::sys_days{chrono::year(2024) / 1 / 1};
       day += chrono::days(1)) {
    const chrono::year_month_day date{day};
    char line[64];
    std::snprintf(line, sizeof line, "94846%02d%02u%02u   500              1500\r\n",
                  static_cast<int>(date.year()) % 100, static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    text += line;
  }
  return text;
}

struct Year {
  int cards_exit = -1;
  std::string cards, ledger, mixing;  // paths
};

Year CardsOfYear(const TempDir& dir, int gap_days) {
  Year year;
  const std::string stem = dir.File("gap" + std::to_string(gap_days));
  WriteFile(stem + ".txt", MetarYear(gap_days));
  year.cards = stem + ".crd";
  year.ledger = stem + ".hours.csv";
  year.mixing = dir.File("2023.mh");
  WriteFile(year.mixing, MixingYear());
  const auto cards = RunProcess(METPREP_BIN, {"cards", stem + ".txt", "--year", "2023", "--zone", "6", "--station",
                                              "94846", "--min-complete", "0.7", "--ledger", year.ledger, "-o",
                                              year.cards});
  year.cards_exit = cards.exit_code;
  return year;
}

// A gap of 28 days leaves the second quarter 69.2 % observed, with 55
// carried lines that a count of the card file alone takes as observed
// (71.7 %); one of 20 days leaves it above 70 % either way.
TEST(Origins, CardsAndRunWithTheLedgerAgreeOnTheExitCode) {
  TempDir dir;
  for (const auto& [gap_days, expected] : {std::pair{28, 3}, std::pair{20, 0}}) {
    SCOPED_TRACE("gap of " + std::to_string(gap_days) + " days");
    const Year year = CardsOfYear(dir, gap_days);
    EXPECT_EQ(year.cards_exit, expected);
    const auto run = RunProcess(METPREP_BIN, {"run", year.cards, year.mixing, "--origins", year.ledger,
                                              "--min-complete", "0.7", "-o", dir.File("year.met")});
    EXPECT_EQ(run.exit_code, year.cards_exit) << run.err;
    const auto check = RunProcess(METPREP_BIN, {"check", year.cards, year.mixing, "--origins", year.ledger,
                                                "--min-complete", "0.7"});
    EXPECT_EQ(check.exit_code, year.cards_exit) << check.err;
    EXPECT_NE(check.out.find("origins from the hour ledger " + year.ledger), std::string::npos) << check.out;
  }
  // Without the ledger the carried lines count as observed, and the
  // summary says so.
  const Year year = CardsOfYear(dir, 28);
  const auto check = RunProcess(METPREP_BIN, {"check", year.cards, year.mixing, "--min-complete", "0.7"});
  EXPECT_EQ(check.exit_code, 0) << check.err;
  EXPECT_NE(check.out.find("origins unknown: every value on a card line counted as observed"), std::string::npos)
      << check.out;
}

// A ledger that is not the one cards wrote with the card file: a data error
// naming the ledger's line.
TEST(Origins, ALedgerOfAnotherCardFileIsADataError) {
  TempDir dir;
  const Year year = CardsOfYear(dir, 20);
  ASSERT_EQ(year.cards_exit, 0);
  const std::string cards = ReadFile(year.cards);
  const std::string mixing = ReadFile(year.mixing);
  const std::string ledger = ReadFile(year.ledger);
  auto lines = [](const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  };
  auto joined = [](const std::vector<std::string>& all) {
    std::string text;
    for (const std::string& line : all) text += line + "\n";
    return text;
  };
  // Field `column` (named as in the header) of line `number` set to `value`.
  auto with_field = [&](std::size_t number, const std::string& column, const std::string& value) {
    std::vector<std::string> all = lines(ledger);
    std::vector<std::string> names, fields;
    std::istringstream header(all[0]), row(all[number - 1]);
    for (std::string name; std::getline(header, name, ',');) names.push_back(name);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    fields.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == column) fields[i] = value;
    }
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i == 0 ? "" : ",") + fields[i];
    all[number - 1] = line;
    return joined(all);
  };
  std::string other_year = ledger;
  for (std::size_t at = other_year.find("\n2023-"); at != std::string::npos; at = other_year.find("\n2023-", at + 1))
    other_year.replace(at + 1, 4, "2022");
  std::vector<std::string> row_missing = lines(ledger);
  row_missing.erase(row_missing.begin() + 100);
  const std::size_t last = lines(ledger).size();
  struct Case {
    const char* name;
    std::string ledger;
    std::string words;
  };
  // Line 101 of the ledger is hour 99 of the year, card line 100.
  check::CheckOptions options;
  options.min_complete = 0.7;
  const Case cases[] = {
      {"another year", other_year, "the card file's year 2023"},
      {"another value", with_field(101, "temperature", "99"), "temperature '99' here"},
      {"a card line fewer", with_field(last, "card_line", ""), "card lines where the card file"},
      {"not a ledger", "date,hour\n2023-01-01,00\n", "not an hour ledger"},
      {"a row missing", joined(row_missing), "where the card file's year 2023 has"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const check::NamedText origins{"hours.csv", c.ledger};
    const check::CheckResult result =
        check::CheckTexts("year.crd", cards, "2023.mh", mixing, options, &origins);
    std::ostringstream messages;
    result.diagnostics.Print(messages);
    EXPECT_EQ(result.code, ExitCode::kDataError) << messages.str();
    EXPECT_NE(messages.str().find("hours.csv:"), std::string::npos) << messages.str();
    EXPECT_NE(messages.str().find(c.words), std::string::npos) << messages.str();
  }
  // The ledger itself checks clean.
  const check::NamedText origins{"hours.csv", ledger};
  EXPECT_EQ(check::CheckTexts("year.crd", cards, "2023.mh", mixing, options, &origins).code,
            ExitCode::kDone);
}

}  // namespace
