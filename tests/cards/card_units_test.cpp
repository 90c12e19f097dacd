// A report's values in card units, and the card image unpakr's builder
// makes of them.
#include <gtest/gtest.h>

#include <string>

#include "cards/card_units.h"
#include "cards/card_writer.h"
#include "cards/local_time.h"

namespace cards {
namespace {

using metcore::Origin;
using sources::Observation;
using sources::Verdict;

sources::Reading Seen(double value) { return {value, Verdict::kObserved}; }

TEST(CardUnits, RoundingToTheCardsUnits) {
  struct Row {
    double degrees;
    int tens;
  };
  // Tens of degrees; a direction that rounds to 0 is north, 36, since 00 is calm.
  for (const Row& row : {Row{360, 36}, Row{4, 36}, Row{5, 1}, Row{354.9, 35}, Row{355, 36}, Row{1, 36},
                         Row{275, 28}, Row{184.9, 18}}) {
    EXPECT_EQ(DirectionTens(row.degrees), row.tens) << row.degrees;
  }
  // Whole degrees Fahrenheit from tenths of deg C, F = (9t + 1600) / 50:
  // halves away from zero (-17.5 C is 0.5 F, 2.5 C is 36.5 F).
  struct Temperature {
    int tenths_c;
    int fahrenheit;
  };
  for (const Temperature& row : {Temperature{-175, 1}, Temperature{25, 37}, Temperature{-225, -9},
                                 Temperature{-183, -1}, Temperature{372, 99}, Temperature{-33, 26},
                                 Temperature{0, 32}, Temperature{-178, 0}}) {
    Observation report;
    report.temperature = Seen((9.0 * row.tenths_c + 1600.0) / 50.0);
    EXPECT_EQ(At(ConvertReport(report), CardField::kTemperature).value, row.fahrenheit) << row.tenths_c;
  }
  // -22.5 C is -8.5 F: away from zero is -9 (checked above); the same
  // half reached through a float's noise rounds the same way.
  EXPECT_EQ(RoundHalfAway(36.49999999999), 37);
  EXPECT_EQ(RoundHalfAway(-8.5), -9);
}

TEST(CardUnits, WindCeilingAndCoverOfOneReport) {
  Observation calm;
  calm.wind = sources::Wind::kCalm;
  const CardValues c = ConvertReport(calm);
  EXPECT_EQ(At(c, CardField::kWindDirection).value, 0);
  EXPECT_EQ(At(c, CardField::kWindSpeed).value, 0);
  EXPECT_EQ(At(c, CardField::kWindSpeed).origin, Origin::kObserved);

  Observation variable;
  variable.wind = sources::Wind::kVariable;
  variable.wind_speed = Seen(4.4);
  const CardValues v = ConvertReport(variable);
  EXPECT_FALSE(At(v, CardField::kWindDirection).present());
  EXPECT_EQ(At(v, CardField::kWindSpeed).value, 4);

  Observation report;
  report.wind = sources::Wind::kDirection;
  report.wind_direction = {250, Verdict::kRejectedQc};
  report.wind_speed = Seen(99.6);  // rounds to 100: beyond the card's two columns
  report.ceiling = Seen(0);
  report.ceiling_unlimited = true;
  report.total_cover = Seen(10);
  const CardValues r = ConvertReport(report);
  EXPECT_EQ(At(r, CardField::kWindDirection).origin, Origin::kRejectedQc);
  EXPECT_EQ(At(r, CardField::kWindSpeed).origin, Origin::kRange);
  EXPECT_EQ(At(r, CardField::kCeiling).value, kUnlimitedCeiling);
  EXPECT_EQ(At(r, CardField::kTotalCover).value, 10);
  EXPECT_FALSE(At(r, CardField::kOpaqueCover).present());
  EXPECT_EQ(At(r, CardField::kOpaqueCover).origin, Origin::kBlank);
  EXPECT_EQ(At(r, CardField::kTemperature).origin, Origin::kBlank);

  Observation low;
  low.ceiling = Seen(1900 / 100.0);
  low.total_cover = Seen(5);
  EXPECT_EQ(At(ConvertReport(low), CardField::kCeiling).value, 19);
}

// The card images of a few hours: columns 1-16, 39-42, 47-49, 56 and 79.
TEST(CardWriter, CardImagesThroughUnpakrsExpansion) {
  struct Row {
    int ceiling, direction, speed, temperature, total, opaque;  // -2: no value
    const char* columns;  // 14-16 | 39-42 | 47-49 | 56 | 79
  };
  const Row rows[] = {
      {kUnlimitedCeiling, 21, 8, 26, 0, 0, "---|2108| 26|0|0"},
      {50, 0, 0, -5, 10, -2, "050|0000|-05|-|-"},  // opaque from the total cover
      {69, 36, 5, 100, -2, -2, "069|3605|100| |7"},  // no cover: below 7,000 ft, 7
      {70, 9, 12, -12, -2, -2, "070|0912|-12| |0"},  // 7,000 ft and above, 0
      {kUnlimitedCeiling, 18, 99, 0, -2, -2, "---|1899|  0| |0"},
      {-2, -2, -2, -2, -2, -2, "   |    |   | | "},
      {250, 27, 30, 99, 7, 3, "250|2730| 99|7|3"},
  };
  const LocalYear year(1983, 6);
  for (const Row& row : rows) {
    CardValues values;
    auto set = [&](CardField field, int value) {
      if (value != -2) At(values, field) = {value, Origin::kObserved};
    };
    set(CardField::kCeiling, row.ceiling);
    set(CardField::kWindDirection, row.direction);
    set(CardField::kWindSpeed, row.speed);
    set(CardField::kTemperature, row.temperature);
    set(CardField::kTotalCover, row.total);
    set(CardField::kOpaqueCover, row.opaque);
    std::string line;
    FormatCardLine(723, year.Hour(24 * 31 + 5), values, line);
    ASSERT_EQ(line.size(), 79u);
    EXPECT_EQ(line.substr(0, 13), "0072383020105");
    const std::string columns = line.substr(13, 3) + "|" + line.substr(38, 4) + "|" + line.substr(46, 3) + "|" +
                                line.substr(55, 1) + "|" + line.substr(78, 1);
    EXPECT_EQ(columns, row.columns);
    EXPECT_EQ(line.substr(16, 22), std::string(22, ' '));
  }
}

TEST(LocalTime, LinesOfTheLocalYear) {
  const LocalYear year(1984, 6);  // leap year, Central standard time
  EXPECT_EQ(year.lines(), 8785u);
  EXPECT_EQ(LocalYear(1983, 5).lines(), 8761u);
  using namespace std::chrono;
  EXPECT_EQ(year.Utc(0), sys_days(1984y / January / 1) + hours(6));
  const LocalHour closing = year.Hour(8784);
  EXPECT_EQ(closing.date, 1985y / January / 1);
  EXPECT_EQ(closing.hour, 0);
  EXPECT_EQ(year.Hour(24 * 59 + 23).date, 1984y / February / 29);
  // The hour 00 line of 1 April closes 31 March: first quarter.
  const std::size_t april_first = 24 * 91;
  EXPECT_EQ(year.Hour(static_cast<std::ptrdiff_t>(april_first)).date, 1984y / April / 1);
  EXPECT_EQ(year.QuarterOf(april_first), 0);
  EXPECT_EQ(year.QuarterOf(april_first + 1), 1);
  EXPECT_EQ(year.QuarterOf(8784), 3);
  // East of Greenwich: the zone is negative, LST runs ahead of UTC.
  EXPECT_EQ(LocalYear(2020, -9).Utc(0), sys_days(2019y / December / 31) + hours(15));
}

}  // namespace
}  // namespace cards
