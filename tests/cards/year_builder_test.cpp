// Gap filling, substitution and the lines hourprep's calendar needs, on
// years of constructed hourly reports; hourprep then runs over the card
// file to see the calendar through.
#include <gtest/gtest.h>

#include <functional>

#include "cards/card_writer.h"
#include "cards/year_builder.h"
#include "tests/cards/hourprep_check.h"
#include "tests/support/test_support.h"

namespace cards {
namespace {

using namespace std::chrono;
using metcore::Origin;
using sources::Observation;
using sources::Verdict;

constexpr int kYear = 1983, kZone = 5, kStation = 13714;

// A report of every hour of the local year and a few hours around it, at
// minute 53 before the hour; `edit` may change it, or return false to drop it.
std::vector<Observation> Reports(const LocalYear& year,
                                 const std::function<bool(const LocalHour&, Observation&)>& edit = nullptr) {
  std::vector<Observation> reports;
  for (std::ptrdiff_t line = -12; line < static_cast<std::ptrdiff_t>(year.lines()) + 12; ++line) {
    Observation report;
    report.utc = year.Utc(line) - minutes(7);
    report.kind = sources::ReportKind::kRoutine;
    report.report_type = "SAO";
    report.wind = sources::Wind::kDirection;
    report.wind_direction = {static_cast<double>((line % 36 + 36) % 36 * 10 + 10), Verdict::kObserved};
    report.wind_speed = {static_cast<double>(4 + (line % 7 + 7) % 7), Verdict::kObserved};
    report.temperature = {40.0 + static_cast<double>((line % 24 + 24) % 24), Verdict::kObserved};
    report.ceiling = {45, Verdict::kObserved};
    report.total_cover = {static_cast<double>((line % 11 + 11) % 11), Verdict::kObserved};
    report.file = "year.isd";
    report.line = reports.size() + 1;
    if (edit && !edit(year.Hour(line), report)) continue;
    reports.push_back(report);
  }
  return reports;
}

bool On(const LocalHour& hour, year_month_day date, int from, int to) {
  return hour.date == date && hour.hour >= from && hour.hour <= to;
}

std::size_t Line(const LocalYear& year, year_month_day date, int hour) {
  return static_cast<std::size_t>((sys_days(date) - sys_days(std::chrono::year{year.year()} / January / 1)).count()) * 24 +
         static_cast<std::size_t>(hour);
}

std::string CardFile(const LocalYear& year, const CardYear& cards) {
  std::string text, line;
  for (std::size_t i = 0; i < cards.lines.size(); ++i) {
    if (!cards.lines[i].written) continue;
    FormatCardLine(kStation, year.Hour(static_cast<std::ptrdiff_t>(i)), cards.lines[i].values, line);
    text += line + "\r\n";
  }
  return text;
}

cards_test::HourprepRun Hourprep(const LocalYear& year, const CardYear& cards) {
  test_support::TempDir dir;
  test_support::WriteFile(dir.File("year.crd"), CardFile(year, cards));
  return cards_test::RunHourprep(dir, dir.File("year.crd"), kStation, year.year(), 35.2, 79.0, kZone);
}

TEST(YearBuilder, CompleteYearIsObservedLineForLine) {
  const LocalYear year(kYear, kZone);
  const auto reports = Reports(year);
  const CardYear cards = BuildYear(year, ReportIndex(reports), nullptr, BuildOptions{});
  EXPECT_EQ(cards.written, 8761u);
  EXPECT_EQ(cards.carried, 0u);
  for (const HourLine& hour : cards.lines) {
    for (CardField field : kJudgedFields) ASSERT_EQ(At(hour.values, field).origin, Origin::kObserved);
  }
  // Line 0 is hour 00 of 1 January LST, 05 UTC, taken from the report at 04:53.
  EXPECT_EQ(reports[*cards.lines[0].report].utc, sys_days(1983y / January / 1) + hours(4) + minutes(53));
  cards_test::ExpectRunToTheEnd(Hourprep(year, cards), 365);
}

TEST(YearBuilder, ShortGapsFilledAndFlaggedLongerOnesLeftOut) {
  const LocalYear year(kYear, kZone);
  const auto reports = Reports(year, [](const LocalHour& hour, Observation& report) {
    const auto blank = sources::Reading{};
    if (On(hour, 1983y / March / 10, 4, 4)) report.temperature.value = 40;
    if (On(hour, 1983y / March / 10, 8, 8)) report.temperature.value = 49;
    if (On(hour, 1983y / March / 10, 5, 7)) report.temperature = {60, Verdict::kRejectedQc};  // 3 hours
    if (On(hour, 1983y / March / 11, 5, 8)) report.temperature = blank;                     // 4 hours
    // Direction: 350 degrees, two hours variable, 30 degrees: across north.
    if (On(hour, 1983y / March / 12, 10, 10)) report.wind_direction.value = 350;
    if (On(hour, 1983y / March / 12, 11, 12)) report.wind = sources::Wind::kVariable;
    if (On(hour, 1983y / March / 12, 13, 13)) report.wind_direction.value = 30;
    // Cover and ceiling from the nearer side, the earlier on a tie.
    if (On(hour, 1983y / March / 14, 10, 10)) report.total_cover.value = 2, report.ceiling.value = 12;
    if (On(hour, 1983y / March / 14, 11, 13)) report.total_cover = blank, report.ceiling = blank;
    if (On(hour, 1983y / March / 14, 14, 14)) report.total_cover.value = 8, report.ceiling_unlimited = true;
    return true;
  });
  const CardYear cards = BuildYear(year, ReportIndex(reports), nullptr, BuildOptions{});
  auto value = [&](year_month_day date, int hour, CardField field) {
    return At(cards.lines[Line(year, date, hour)].values, field);
  };
  struct Row {
    year_month_day date;
    int hour;
    CardField field;
    std::optional<int> value;
    Origin origin;
  };
  const Row rows[] = {
      {1983y / March / 10, 5, CardField::kTemperature, 42, Origin::kInterpolated},  // 40 + 9/4 = 42.25
      {1983y / March / 10, 6, CardField::kTemperature, 45, Origin::kInterpolated},  // 44.5 away from zero
      {1983y / March / 10, 7, CardField::kTemperature, 47, Origin::kInterpolated},  // 46.75
      {1983y / March / 11, 5, CardField::kTemperature, std::nullopt, Origin::kAbsent},
      {1983y / March / 11, 8, CardField::kTemperature, std::nullopt, Origin::kAbsent},
      {1983y / March / 12, 11, CardField::kWindDirection, 36, Origin::kInterpolated},  // 35 + 4/3 -> 36.3
      {1983y / March / 12, 12, CardField::kWindDirection, 2, Origin::kInterpolated},   // 37.7 -> 38 -> 02
      {1983y / March / 14, 11, CardField::kTotalCover, 2, Origin::kInterpolated},
      {1983y / March / 14, 12, CardField::kTotalCover, 2, Origin::kInterpolated},
      {1983y / March / 14, 13, CardField::kTotalCover, 8, Origin::kInterpolated},
      {1983y / March / 14, 12, CardField::kCeiling, 12, Origin::kInterpolated},
      {1983y / March / 14, 13, CardField::kCeiling, kUnlimitedCeiling, Origin::kInterpolated},
  };
  for (const Row& row : rows) {
    const CardValue got = value(row.date, row.hour, row.field);
    EXPECT_EQ(got.value, row.value) << static_cast<unsigned>(row.date.day()) << " " << row.hour;
    EXPECT_EQ(got.origin, row.origin) << static_cast<unsigned>(row.date.day()) << " " << row.hour;
  }
  const HourLine& left_out = cards.lines[Line(year, 1983y / March / 11, 6)];
  EXPECT_FALSE(left_out.written);
  EXPECT_EQ(left_out.note, "left out: temperature blank");
  EXPECT_EQ(cards.lines[Line(year, 1983y / March / 10, 6)].note, "temperature rejected-qc");
  EXPECT_EQ(cards.written, 8761u - 4);
  EXPECT_EQ(cards.carried, 0u);
  // hourprep skips the hours left out and goes on.
  const auto run = Hourprep(year, cards);
  cards_test::ExpectRunToTheEnd(run, 365);
  EXPECT_NE(run.screen.find("HOUR  9 DOES NOT AGREE WITH LOOP  5"), std::string::npos) << run.screen.substr(0, 2000);
}

// The generated direction of a line, in tens of degrees.
int GeneratedTens(std::size_t line) { return static_cast<int>(line % 36) + 1; }

TEST(YearBuilder, VariableWindKeepsTheHourWithADirectionFromTheNearestHours) {
  const LocalYear year(kYear, kZone);
  // 13 March: 09 a direction, 10 calm, 11 variable, 12 a direction: across
  // the calm. 14 March: 09 to 13 variable, five hours, longer than the
  // longest gap filled (3). 15 March: 04 to 11 variable between calms of
  // 01 to 03 and 12 to 20 (more than three hours each side).
  const auto reports = Reports(year, [](const LocalHour& hour, Observation& report) {
    if (On(hour, 1983y / March / 13, 10, 10)) report.wind = sources::Wind::kCalm;
    if (On(hour, 1983y / March / 13, 11, 11)) report.wind = sources::Wind::kVariable;
    if (On(hour, 1983y / March / 14, 9, 13)) report.wind = sources::Wind::kVariable;
    if (On(hour, 1983y / March / 15, 1, 3) || On(hour, 1983y / March / 15, 12, 20)) report.wind = sources::Wind::kCalm;
    if (On(hour, 1983y / March / 15, 4, 11)) report.wind = sources::Wind::kVariable;
    return true;
  });
  const CardYear cards = BuildYear(year, ReportIndex(reports), nullptr, BuildOptions{});
  auto tens = [&](year_month_day date, int hour) { return GeneratedTens(Line(year, date, hour)); };
  struct Row {
    year_month_day date;
    int hour;
    std::optional<int> direction;
  };
  const Row rows[] = {
      // Halfway between 09 and 12, the calm not counted: 22 and 25 -> 23.5 -> 24.
      {1983y / March / 13, 11, RoundHalfAway((tens(1983y / March / 13, 9) + tens(1983y / March / 13, 12)) / 2.0)},
      // Three hours from both sides: halfway between 08 and 14.
      {1983y / March / 14, 11, tens(1983y / March / 14, 8) + 3},
      // Within three hours of one side only: that side's direction.
      {1983y / March / 14, 9, tens(1983y / March / 14, 8)},
      {1983y / March / 14, 10, tens(1983y / March / 14, 8)},
      {1983y / March / 14, 12, tens(1983y / March / 14, 14)},
      {1983y / March / 14, 13, tens(1983y / March / 14, 14)},
      // 15 March 04 to 11: 00 before the calms, 21 after them, both within
      // three hours not counting the calms, for 04 to 06 and 09 to 11 only.
      {1983y / March / 15, 4, tens(1983y / March / 15, 0)},
      {1983y / March / 15, 11, tens(1983y / March / 15, 21)},
      {1983y / March / 15, 7, std::nullopt},
      {1983y / March / 15, 8, std::nullopt},
  };
  for (const Row& row : rows) {
    const HourLine& line = cards.lines[Line(year, row.date, row.hour)];
    const CardValue& direction = At(line.values, CardField::kWindDirection);
    const std::string where = std::to_string(static_cast<unsigned>(row.date.day())) + " " + std::to_string(row.hour);
    EXPECT_EQ(direction.value, row.direction) << where;
    EXPECT_EQ(line.written, row.direction.has_value()) << where;
    if (!row.direction) {
      EXPECT_EQ(line.note, "left out: wind_direction variable") << where;
      continue;
    }
    // The hour keeps what it observed.
    EXPECT_EQ(direction.origin, Origin::kInterpolated) << where;
    EXPECT_EQ(line.note, "wind_direction variable") << where;
    for (CardField field : {CardField::kTemperature, CardField::kTotalCover, CardField::kWindSpeed, CardField::kCeiling})
      EXPECT_EQ(At(line.values, field).origin, Origin::kObserved) << where;
  }
  EXPECT_EQ(At(cards.lines[Line(year, 1983y / March / 13, 11)].values, CardField::kTemperature).value,
            40 + static_cast<int>(Line(year, 1983y / March / 13, 11) % 24));
  // With no gap filled, a variable hour has no direction and is left out.
  BuildOptions none;
  none.max_gap = 0;
  EXPECT_FALSE(BuildYear(year, ReportIndex(reports), nullptr, none).lines[Line(year, 1983y / March / 13, 11)].written);
}

TEST(YearBuilder, DayWithoutReportsAtTheStartOfAMonth) {
  const LocalYear year(kYear, kZone);
  // No report dated 1 February at all, its hour 00 included.
  const auto reports = Reports(year, [](const LocalHour& hour, Observation&) {
    return !On(hour, 1983y / February / 1, 0, 23);
  });
  const CardYear cards = BuildYear(year, ReportIndex(reports), nullptr, BuildOptions{});
  // The 00 line that closes 31 January and hour 23 carried, 01 to 22 left
  // out; the 00 line of 2 February that closes it observed.
  for (int hour = 1; hour <= 22; ++hour) EXPECT_FALSE(cards.lines[Line(year, 1983y / February / 1, hour)].written) << hour;
  for (const auto& [date, hour] : {std::pair{1983y / February / 1, 0}, std::pair{1983y / February / 1, 23}}) {
    const HourLine& line = cards.lines[Line(year, date, hour)];
    EXPECT_TRUE(line.written && line.carried) << hour;
    EXPECT_EQ(At(line.values, CardField::kTemperature).origin, Origin::kCarried);
  }
  EXPECT_EQ(At(cards.lines[Line(year, 1983y / February / 2, 0)].values, CardField::kTemperature).origin,
            Origin::kObserved);
  EXPECT_EQ(cards.carried, 2u);
  // hourprep: day 32 starts on 1 February (the day check), the month moves
  // on once, and the daily record of 1 February carries month 2, which
  // hourprep takes at hour 23.
  const auto run = Hourprep(year, cards);
  cards_test::ExpectRunToTheEnd(run, 365);
  EXPECT_EQ(run.month_of_day.at(32), 2);
  EXPECT_EQ(run.month_of_day.at(31), 1);
}

TEST(YearBuilder, HourTwentyThreeOfTheFirstOfAMonthCarriedForTheDailyRecordsMonth) {
  const LocalYear year(kYear, kZone);
  const auto reports = Reports(year, [](const LocalHour& hour, Observation& report) {
    if (On(hour, 1983y / March / 1, 20, 23)) report.temperature = {};
    return true;
  });
  const CardYear cards = BuildYear(year, ReportIndex(reports), nullptr, BuildOptions{});
  EXPECT_FALSE(cards.lines[Line(year, 1983y / March / 1, 22)].written);
  EXPECT_TRUE(cards.lines[Line(year, 1983y / March / 1, 23)].carried);
  const auto run = Hourprep(year, cards);
  cards_test::ExpectRunToTheEnd(run, 365);
  EXPECT_EQ(run.month_of_day.at(60), 3);
}

TEST(YearBuilder, LastDayCarriedAfterItsLastReport) {
  const LocalYear year(kYear, kZone);
  // The reports end at 31 December 17:00 LST (22 UTC), as when the next
  // UTC year's file is not given.
  const auto reports = Reports(year, [](const LocalHour& hour, Observation&) {
    return hour.date < 1983y / December / 31 || On(hour, 1983y / December / 31, 0, 17);
  });
  const CardYear cards = BuildYear(year, ReportIndex(reports), nullptr, BuildOptions{});
  EXPECT_EQ(cards.written, 8761u);
  EXPECT_EQ(cards.carried, 7u);
  for (int hour = 18; hour <= 23; ++hour) EXPECT_TRUE(cards.lines[Line(year, 1983y / December / 31, hour)].carried);
  EXPECT_TRUE(cards.lines.back().carried);
  // Each from the same hour of 30 December (the closing line from the 00
  // line that closes 30 December), not the last report at 17.
  for (std::size_t line = Line(year, 1983y / December / 31, 18); line < cards.lines.size(); ++line) {
    for (CardField field : kJudgedFields) {
      EXPECT_EQ(At(cards.lines[line].values, field).value, At(cards.lines[line - 24].values, field).value) << line;
      EXPECT_EQ(cards.lines[line].carried_from[static_cast<std::size_t>(field)], static_cast<std::ptrdiff_t>(line) - 24);
    }
  }
  // With 30 December 18 to 23 left out (no wind for six hours), their
  // observed temperatures are not taken: the ledger has no value there.
  // The same hours of 29 December are.
  const auto windless = Reports(year, [](const LocalHour& hour, Observation& report) {
    if (On(hour, 1983y / December / 30, 18, 23)) report.wind = sources::Wind::kMissing;
    return hour.date < 1983y / December / 31 || On(hour, 1983y / December / 31, 0, 17);
  });
  const CardYear without = BuildYear(year, ReportIndex(windless), nullptr, BuildOptions{});
  for (int hour = 18; hour <= 23; ++hour) {
    const std::size_t line = Line(year, 1983y / December / 31, hour);
    EXPECT_FALSE(without.lines[line - 24].written);
    EXPECT_EQ(without.lines[line].carried_from[static_cast<std::size_t>(CardField::kTemperature)],
              static_cast<std::ptrdiff_t>(line) - 48);
    EXPECT_EQ(At(without.lines[line].values, CardField::kTemperature).value,
              At(without.lines[line - 48].values, CardField::kTemperature).value);
  }
  EXPECT_EQ(cards.lines.back().note,
            "carried for hourprep's calendar: ceiling, wind_direction, wind_speed, temperature, total_cover from the "
            "same hour of 1983-12-31 (no report)");
  ASSERT_EQ(cards.unreported.size(), 1u);
  EXPECT_EQ(cards.unreported[0].first, Line(year, 1983y / December / 31, 18));
  EXPECT_EQ(cards.unreported[0].carried_same_hour, 7u);
  cards_test::ExpectRunToTheEnd(Hourprep(year, cards), 365);
}

TEST(YearBuilder, BackupStationFillsWhatRemainsHourForHour) {
  const LocalYear year(kYear, kZone);
  const auto primary = Reports(year, [](const LocalHour& hour, Observation& report) {
    if (On(hour, 1983y / June / 1, 1, 12)) report.temperature = {};
    return !On(hour, 1983y / June / 2, 1, 12);
  });
  const auto backup = Reports(year, [](const LocalHour& hour, Observation& report) {
    report.temperature.value = 77;
    report.file = "backup.isd";
    return !On(hour, 1983y / June / 2, 5, 5);
  });
  const CardYear cards = BuildYear(year, ReportIndex(primary), nullptr, BuildOptions{});
  const ReportIndex backup_index(backup);
  const CardYear filled = BuildYear(year, ReportIndex(primary), &backup_index, BuildOptions{});
  EXPECT_EQ(filled.written - cards.written, 23u);  // June 2 05 has neither
  const HourLine& june1 = filled.lines[Line(year, 1983y / June / 1, 6)];
  EXPECT_EQ(At(june1.values, CardField::kTemperature).value, 77);
  EXPECT_EQ(At(june1.values, CardField::kTemperature).origin, Origin::kSubstituted);
  EXPECT_EQ(At(june1.values, CardField::kWindSpeed).origin, Origin::kObserved);
  ASSERT_TRUE(june1.backup.has_value());
  EXPECT_EQ(backup[*june1.backup].file, "backup.isd");
  const HourLine& june2 = filled.lines[Line(year, 1983y / June / 2, 6)];
  EXPECT_FALSE(june2.report.has_value());
  EXPECT_EQ(At(june2.values, CardField::kWindDirection).origin, Origin::kSubstituted);
  // An hour that neither station reports stays out.
  EXPECT_EQ(At(filled.lines[Line(year, 1983y / June / 2, 5)].values, CardField::kTemperature).origin, Origin::kAbsent);
}

}  // namespace
}  // namespace cards
