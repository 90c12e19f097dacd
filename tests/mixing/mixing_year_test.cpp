// A constructed year: one sounding a day whose heights are known, with
// gaps of every kind, through the computation of the year and through the
// subcommand with its files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mixing/mixing.h"
#include "tests/support/test_support.h"

namespace mixing {
namespace {

using metcore::Origin;
using std::chrono::days;
using std::chrono::hours;
using std::chrono::sys_days;

sys_days Day(int y, unsigned m, unsigned d) {
  return sys_days(std::chrono::year_month_day{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)});
}

// Solves the potential temperature formula for the temperature, so profiles are written in K of
// theta yet hold Celsius. At 1000 hPa the factor is 1 and 290 K becomes 16.85 C; at 900 hPa it is
// about 0.9703 and 295 K becomes about 13.1 C.
Level At(double p, double z, double theta, bool surface = false) {
  return Level{p, z, theta * std::pow(p / 1000.0, 0.286) - 273.15, surface};
}

// Day n of 2001 (1 = 1 January; 0 the day before) has a 12 UTC sounding
// from a station at 100 m: 290 K at the surface, 295 K at H = 1000 + 5 n m
// above ground, 300 K 1,000 m higher. The card file has 15 C (59 F) at
// night and 25 C (77 F) by day, so the morning parcel (15 + 5 C, 293.15 K)
// stops at 0.63 H and the afternoon one (298.15 K) at H + 630 m.
double H(int n) { return 1000.0 + 5.0 * n; }
// The 293.15 K parcel lies 3.15 / 5 = 0.63 of the way from 290 K to 295 K, so Morning(0) is 630 m
// and each day adds 3.15 m. As this is linear in n, interpolating between two days gives exactly
// the height of a day between them, while a carried height differs from it by metres.
double Morning(int n) { return 0.63 * H(n); }
double Afternoon(int n) { return H(n) + 630.0; }

// The day number n sets only the heights and is not checked against the date, so callers pass
// DayNumber(date) where the height matters. With crossing false it has no effect.
Sounding Noon(sys_days date, int n, bool crossing = true) {
  Sounding s;
  s.station = "USM00072558";
  s.date = date;
  s.nominal_hour = 12;
  s.launch = std::chrono::sys_seconds(date) + hours(12);
  if (crossing) {
    s.levels = {At(1000, 100, 290, true), At(900, 100 + H(n), 295), At(800, 1100 + H(n), 300)};
  } else {
    // Even the top of this profile, at 285 K, is cooler than the morning parcel (293.15 K) and the
    // afternoon one (298.15 K), so neither height can be found.
    s.levels = {At(1000, 100, 280, true), At(900, 1100, 281), At(500, 5100, 285)};
  }
  s.declared_levels = s.levels.size();
  return s;
}

// Gives the n that H takes: 0 for 31 December 2000, 60 for 1 March 2001 and 366 for 1 January
// 2002, so the days around the year need no special case.
int DayNumber(sys_days date) { return static_cast<int>((date - Day(2001, 1, 1)).count()) + 1; }

struct Year {
  std::vector<Sounding> soundings;
  CardTemperatures cards;
};

// Gaps: 10-11 January no sounding (two days: interpolated), 1-3 February
// none (three: carried), 1 March a sounding that never crosses (one day:
// interpolated), 1 April no morning card temperatures (morning
// interpolated, afternoon computed), and no sounding for the day after the
// year. A midnight sounding every day is 11 hours from the target (06
// local standard time, zone 5: 11 UTC) and never chosen.
Year ConstructedYear() {
  Year year;
  const std::set<sys_days> missing{Day(2001, 1, 10), Day(2001, 1, 11), Day(2001, 2, 1),
                                   Day(2001, 2, 2),  Day(2001, 2, 3),  Day(2002, 1, 1)};
  // Covers 367 dates, one on each side of the year, because the results hold those two days as
  // well. A date in the missing set still gets its midnight sounding.
  for (sys_days date = Day(2000, 12, 31); date <= Day(2002, 1, 1); date += days(1)) {
    if (missing.count(date) == 0) year.soundings.push_back(Noon(date, DayNumber(date), date != Day(2001, 3, 1)));
    // It has no crossing, so if it were chosen by mistake the day would report kNoCrossing instead
    // of kComputed or kNoSounding. Hour and launch must both be overwritten, since Noon set them
    // to 12 UTC.
    Sounding midnight = Noon(date, 0, false);
    midnight.nominal_hour = 0;
    midnight.launch = std::chrono::sys_seconds(date);
    year.soundings.push_back(midnight);
  }
  year.cards.station = 14735;
  year.cards.year = 1;
  // Only the year's own days have cards, so the days on either side must borrow their
  // temperatures, as 31 December 2000 does from 1 January.
  for (sys_days date = Day(2001, 1, 1); date <= Day(2001, 12, 31); date += days(1)) {
    std::chrono::year_month_day ymd{date};
    for (int hour = 0; hour < 24; ++hour) {
      CardHour card{1, static_cast<int>(static_cast<unsigned>(ymd.month())),
                    static_cast<int>(static_cast<unsigned>(ymd.day())), hour, hour < 12 ? 59.0 : 77.0};
      // Hours 2 to 6 inclusive keep their card but lose the temperature, which takes away the
      // morning minimum; the afternoon hours still give 25 C.
      if (date == Day(2001, 4, 1) && hour >= 2 && hour <= 6) card.fahrenheit.reset();
      year.cards.hours.push_back(card);
    }
  }
  return year;
}

// Sets only the year and the zone. The tests rely on the defaults of the other members: a gap
// limit that interpolates two days and carries three, and a morning target of 06 local standard
// time.
MixingParameters Parameters() {
  MixingParameters p;
  p.year = 2001;
  p.zone = 5;
  return p;
}

// The reference points into year.days, so it must not be used after that MixingYear is assigned
// anew. A date that is absent throws, which fails the test.
const MixingDay& On(const MixingYear& year, sys_days date) {
  for (const MixingDay& day : year.days) {
    if (day.date == date) return day;
  }
  throw std::runtime_error("no such day");
}

TEST(MixingYearTest, GapsAndTheDaysAround) {
  Year input = ConstructedYear();
  MixingYear year = ComputeMixingYear(input.soundings, input.cards, Parameters());
  ASSERT_EQ(year.days.size(), 367u);
  ASSERT_TRUE(year.any_height);

  // The found fields say what the day's own data gave, the origin fields where the final height
  // came from. In a gap the two differ: no sounding was found, yet the height is interpolated or
  // carried.
  struct Expect {
    sys_days date;
    Origin morning_found, morning_origin, afternoon_found, afternoon_origin;
    double morning, afternoon;
  };
  // For 10 January the neighbours are day 9 with 0.63 x 1045 = 658.35 m and day 12 with 0.63 x
  // 1060 = 667.80 m; a third of the way between them is 661.50 m, which is Morning(10). The
  // February days instead all keep Morning(31) = 0.63 x 1155 = 727.65 m.
  const Expect cases[] = {
      // The day before the year: its own sounding, the temperatures of 1 January.
      {Day(2000, 12, 31), Origin::kComputed, Origin::kComputed, Origin::kComputed, Origin::kComputed, Morning(0),
       Afternoon(0)},
      {Day(2001, 1, 9), Origin::kComputed, Origin::kComputed, Origin::kComputed, Origin::kComputed, Morning(9),
       Afternoon(9)},
      // Two days without a sounding: interpolated, here exactly on the line.
      {Day(2001, 1, 10), Origin::kNoSounding, Origin::kInterpolated, Origin::kNoSounding, Origin::kInterpolated,
       Morning(10), Afternoon(10)},
      {Day(2001, 1, 11), Origin::kNoSounding, Origin::kInterpolated, Origin::kNoSounding, Origin::kInterpolated,
       Morning(11), Afternoon(11)},
      // Three: carried from 31 January.
      {Day(2001, 2, 1), Origin::kNoSounding, Origin::kCarried, Origin::kNoSounding, Origin::kCarried, Morning(31),
       Afternoon(31)},
      {Day(2001, 2, 3), Origin::kNoSounding, Origin::kCarried, Origin::kNoSounding, Origin::kCarried, Morning(31),
       Afternoon(31)},
      {Day(2001, 2, 4), Origin::kComputed, Origin::kComputed, Origin::kComputed, Origin::kComputed, Morning(35),
       Afternoon(35)},
      // A sounding that never crosses: missing, then interpolated.
      {Day(2001, 3, 1), Origin::kNoCrossing, Origin::kInterpolated, Origin::kNoCrossing, Origin::kInterpolated,
       Morning(60), Afternoon(60)},
      // No temperature between 02 and 06: the morning only is missing.
      {Day(2001, 4, 1), Origin::kAbsent, Origin::kInterpolated, Origin::kComputed, Origin::kComputed, Morning(91),
       Afternoon(91)},
      // The day after the year has no sounding: carried from 31 December.
      {Day(2002, 1, 1), Origin::kNoSounding, Origin::kCarried, Origin::kNoSounding, Origin::kCarried, Morning(365),
       Afternoon(365)},
  };
  for (const Expect& e : cases) {
    const MixingDay& day = On(year, e.date);
    SCOPED_TRACE(::testing::Message() << "day " << DayNumber(e.date));
    EXPECT_EQ(day.morning_found, e.morning_found);
    EXPECT_EQ(day.morning_origin, e.morning_origin);
    EXPECT_EQ(day.afternoon_found, e.afternoon_found);
    EXPECT_EQ(day.afternoon_origin, e.afternoon_origin);
    EXPECT_NEAR(day.morning, e.morning, 1e-6);
    EXPECT_NEAR(day.afternoon, e.afternoon, 1e-6);
  }
  const MixingDay& before = On(year, Day(2000, 12, 31));
  EXPECT_FALSE(before.in_year);
  EXPECT_EQ(before.temperature_date, Day(2001, 1, 1));
  EXPECT_EQ(FormatLaunch(*before.launch), "2000-12-31T12:00Z");
  EXPECT_NEAR(*before.minimum, 15.0, 1e-9);
  EXPECT_NEAR(*before.maximum, 25.0, 1e-9);

  // The rule counts the year's days: three carried in the first quarter.
  const auto field = metcore::Field::kMixingHeight;
  // The first quarter has 31 + 28 + 31 = 90 days; its interpolated ones are 10 and 11 January and
  // 1 March. In the second, 1 April counts as interpolated although its afternoon was computed.
  EXPECT_EQ(year.completeness.Total(field, 0), 90u);
  EXPECT_EQ(year.completeness.Of(field, 0, Origin::kCarried), 3u);
  EXPECT_EQ(year.completeness.Of(field, 0, Origin::kInterpolated), 3u);
  EXPECT_EQ(year.completeness.Of(field, 1, Origin::kInterpolated), 1u);
  // October to December has 92 days; 1 January 2002, though carried, is not among them.
  EXPECT_EQ(year.completeness.Total(field, 3), 92u);
  EXPECT_TRUE(year.completeness.Complete());
}

TEST(MixingYearTest, MaxGapAndWindow) {
  Year input = ConstructedYear();
  MixingParameters p = Parameters();
  p.max_gap = 3;  // the three days of February are now interpolated
  MixingYear year = ComputeMixingYear(input.soundings, input.cards, p);
  // Day 33 lies midway between days 31 and 35: the mean of 727.65 m and 740.25 m is 733.95 m,
  // where carrying would leave 727.65 m.
  EXPECT_EQ(On(year, Day(2001, 2, 2)).morning_origin, Origin::kInterpolated);
  EXPECT_NEAR(On(year, Day(2001, 2, 2)).morning, Morning(33), 1e-6);
  p.max_gap = 0;  // nothing interpolated
  year = ComputeMixingYear(input.soundings, input.cards, p);
  // Even a gap of one day is now carried: 1 March takes the height of day 59, 0.63 x 1295 = 815.85
  // m, where interpolation would give 819 m.
  EXPECT_EQ(On(year, Day(2001, 3, 1)).morning_origin, Origin::kCarried);
  EXPECT_NEAR(On(year, Day(2001, 3, 1)).morning, Morning(59), 1e-6);

  // Nearest to 00 local standard time (05 UTC) within 6 hours: the midnight
  // sounding (never crossing) is 5 hours away, the noon one 7.
  p = Parameters();
  p.morning_hour = 0;
  year = ComputeMixingYear(input.soundings, input.cards, p);
  EXPECT_EQ(On(year, Day(2001, 6, 1)).morning_found, Origin::kNoCrossing);
  EXPECT_EQ(FormatLaunch(*On(year, Day(2001, 6, 1)).launch), "2001-06-01T00:00Z");
  // A window of 30 minutes finds neither.
  p = Parameters();
  // The target is 11 UTC again, 1 hour from the noon sounding and 11 from the midnight one. With
  // no height found on any day there is nothing to interpolate from or to carry.
  p.window = 0.5;
  year = ComputeMixingYear(input.soundings, input.cards, p);
  EXPECT_EQ(On(year, Day(2001, 6, 1)).morning_found, Origin::kNoSounding);
  EXPECT_FALSE(year.any_height);
}

TEST(MixingYearTest, CenturyOfTheCardYear) {
  std::vector<Sounding> soundings{Noon(Day(1989, 6, 1), 1)};
  // Soundings settle the century where there are some, as for 1949 below. Without them card year
  // 89 gives 1989 and 1 gives 2001.
  EXPECT_EQ(FullYear(89, soundings), 1989);
  EXPECT_EQ(FullYear(89, {}), 1989);
  EXPECT_EQ(FullYear(1, {}), 2001);
  soundings = {Noon(Day(1949, 6, 1), 1)};
  EXPECT_EQ(FullYear(49, soundings), 1949);
  EXPECT_TRUE(NearYear(Day(2000, 12, 30), 1));
  EXPECT_FALSE(NearYear(Day(2000, 12, 29), 1));
  EXPECT_TRUE(NearYear(Day(2002, 1, 2), 1));
}

// The subcommand on files: IGRA2 text written from the constructed
// soundings (temperatures in tenths), a card file, the mixing-height file
// and the ledger.
std::string Igra2Text(const std::vector<Sounding>& soundings) {
  std::string text;
  char line[128];
  for (const Sounding& s : soundings) {
    std::chrono::year_month_day ymd{s.date};
    // The release time 9999 means unknown, so the reader falls back on the nominal hour, which is
    // the launch hour of these soundings.
    std::snprintf(line, sizeof line, "#%-11s %04d %02u %02u %02d 9999 %4zu ncdc-gts           482333   163500\n",
                  s.station.c_str(), static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), s.nominal_hour, s.levels.size());
    text += line;
    for (const Level& level : s.levels) {
      // Pressure is written in pascals, 1000 hPa as 100000, and temperature in tenths of a degree.
      // The constructed heights are whole metres, so only the temperatures lose precision. The
      // optionals are read unchecked: each level must have all three values.
      std::snprintf(line, sizeof line, "%s -9999 %6ldB%5ldB%5ldB-9999    22   300    50\n",
                    level.surface ? "21" : "10", std::lround(*level.pressure * 100), std::lround(*level.height),
                    std::lround(*level.temperature * 10));
      text += line;
    }
  }
  return text;
}

std::string CardText(const CardTemperatures& cards) {
  std::string text;
  char line[128];
  auto add = [&](int year, int month, int day, int hour, const std::optional<double>& f) {
    std::string temperature = f ? std::to_string(static_cast<int>(*f)) : "";
    // A line is 79 characters plus CR LF, with the temperature at offset 46, three wide and blank
    // when missing. The Faults test overwrites it by that offset, so a change of layout here must
    // be matched there.
    std::snprintf(line, sizeof line, "%05d%02d%02d%02d%02d---%22s2705%4s%3s%6s5%22s5\r\n", cards.station, year,
                  month, day, hour, "", "", temperature.c_str(), "", "");
    text += line;
  };
  // The file runs from hour 00 of 1 January 2001 to hour 00 of 1 January 2002. The loop leaves out
  // hour 0, so this first line is not written twice.
  add(1, 1, 1, 0, 59.0);
  for (const CardHour& h : cards.hours) {
    if (h.hour > 0) add(h.year, h.month, h.day, h.hour, h.fahrenheit);
  }
  add(2, 1, 1, 0, 59.0);
  return text;
}

TEST(MixingCommandTest, FilesOfAConstructedYear) {
  Year input = ConstructedYear();
  test_support::TempDir dir;
  test_support::WriteFile(dir.File("s-data.txt"), Igra2Text(input.soundings));
  test_support::WriteFile(dir.File("year.crd"), CardText(input.cards));
  MixingOptions options;
  options.soundings = {dir.File("s-data.txt")};
  options.cards = dir.File("year.crd");
  options.latitude = 41.3;
  options.longitude = 76.4;
  options.zone = 5;
  options.output = dir.File("year.mh");
  options.ledger = dir.File("year.csv");
  std::ostringstream out, err;
  EXPECT_EQ(RunMixing(options, out, err), metcore::ExitCode::kDone) << err.str();
  EXPECT_EQ(err.str(), "");
  // 358 + 4 + 3 = 365: the two days around the year are not counted. The interpolated mornings are
  // 10 and 11 January, 1 March and 1 April.
  EXPECT_NE(out.str().find("morning:   computed 358, interpolated 4, carried 3"), std::string::npos) << out.str();

  std::string file = test_support::ReadFile(options.output);
  std::istringstream lines(file);
  std::string line;
  std::getline(lines, line);
  // The soundings' station (WMO 72558), not the card file's (14735).
  EXPECT_EQ(line, "7255801       41.3      76.4 5\r");
  std::getline(lines, line);
  // 31 December 2000: near 630 and 1630 m, as the bundled file lays them out.
  ASSERT_EQ(line.size(), 36u);
  // Station 72558, then year, month and day as 00, 12 and 31. With the morning height, the blanks,
  // the afternoon height and the carriage return that getline leaves, the row has 12 + 5 + 13 + 5
  // + 1 = 36 characters.
  EXPECT_EQ(line.substr(0, 12), "72558001231 ");
  EXPECT_EQ(line.substr(17, 13), std::string(13, ' '));
  // Within the temperatures' tenths of a degree of the exact heights.
  EXPECT_NEAR(std::stoi(line.substr(12, 5)), Morning(0), 10);
  // In these layers 1 K spans 200 m, so rounding a temperature by up to 0.05 K can shift a height
  // by around 10 m.
  EXPECT_NEAR(std::stoi(line.substr(30, 5)), Afternoon(0), 10);
  // Starts at 1 for the 31 December row already read; the header is not counted.
  std::size_t count = 1;
  while (std::getline(lines, line)) ++count;
  EXPECT_EQ(count, 367u);

  std::string ledger = test_support::ReadFile(options.ledger);
  EXPECT_EQ(ledger.substr(0, ledger.find('\n')),
            "date,launch,levels,levels_used,surface_pressure,temperature_date,minimum_temperature,"
            "maximum_temperature,theta_morning,theta_afternoon,morning_found,afternoon_found,morning,morning_origin,"
            "afternoon,afternoon_origin");
  // The leading newline ties the match to the start of a row. Without a sounding the launch,
  // level, pressure and theta columns are empty, but the card temperatures are still given.
  std::size_t february = ledger.find("\n2001-02-02,,,,,2001-02-02,15.0,25.0,,,no-sounding,no-sounding,");
  ASSERT_NE(february, std::string::npos);
  std::string row = ledger.substr(february + 1, ledger.find('\n', february + 1) - february - 1);
  EXPECT_EQ(row.substr(row.size() - 8), ",carried") << row;
  // The missing night temperatures leave the minimum and the morning theta empty. The afternoon
  // theta is 25 + 273.15 = 298.15 K, because the surface lies at 1000 hPa.
  EXPECT_NE(ledger.find("\n2001-04-01,2001-04-01T12:00Z,3,3,1000.0,2001-04-01,,25.0,,298.15,absent,computed,"),
            std::string::npos);

  // --station and "-" for standard output.
  options.station = 14735;
  // With the mixing-height file itself on standard output, the summary is expected on the error
  // stream, where it cannot mix with the data.
  options.output = "-";
  options.ledger.clear();
  std::ostringstream to_out, to_err;
  EXPECT_EQ(RunMixing(options, to_out, to_err), metcore::ExitCode::kDone);
  EXPECT_EQ(to_out.str().substr(0, 7), "1473501");
  EXPECT_NE(to_err.str().find("mixing heights of station 14735"), std::string::npos);
}

TEST(StationNumberTest, OfEachKindOfId) {
  struct Case {
    std::string id;
    std::optional<int> number;
  };
  // The long ids give their last five digits; a numeric id of three or five digits is taken whole
  // and one of six is refused. Ending in five digits is not enough: AEXUAE05467 does, and still
  // has no number.
  for (const Case& c : {Case{"USM00072558", 72558}, Case{"AUM00011035", 11035}, Case{"AQW00061704", 61704},
                        Case{"72357", 72357}, Case{"164", 164}, Case{"AEXUAE05467", std::nullopt},
                        Case{"ZZV0000DBLK", std::nullopt}, Case{"KSI0000RKSC", std::nullopt},
                        Case{"OUN", std::nullopt}, Case{"123456", std::nullopt}, Case{"", std::nullopt}}) {
    EXPECT_EQ(StationNumber(c.id), c.number) << c.id;
  }
}

// Soundings of an id without a number, or of two stations, name no station
// by themselves: --station does.
TEST(MixingCommandTest, StationOfTheSoundings) {
  Year input = ConstructedYear();
  test_support::TempDir dir;
  std::vector<Sounding> ship = input.soundings, other = input.soundings;
  for (Sounding& s : ship) s.station = "ZZV0000DBLK";
  for (Sounding& s : other) s.station = "USM00074560";
  test_support::WriteFile(dir.File("usm-data.txt"), Igra2Text(input.soundings));
  test_support::WriteFile(dir.File("ship-data.txt"), Igra2Text(ship));
  test_support::WriteFile(dir.File("other-data.txt"), Igra2Text(other));
  test_support::WriteFile(dir.File("year.crd"), CardText(input.cards));
  struct Case {
    std::vector<std::string> soundings;
    std::optional<int> station;
    metcore::ExitCode code;
    std::string message;  // or the header's first seven columns
  };
  // The two-file error names the second file, where the id first differs, at column 2 because the
  // id follows the #. A given station settles both the unnumbered and the mixed case.
  const std::vector<Case> cases{
      {{"usm-data.txt"}, std::nullopt, metcore::ExitCode::kDone, "7255801"},
      {{"ship-data.txt"}, std::nullopt, metcore::ExitCode::kDataError,
       "ship-data.txt:1:2: error: sounding station ZZV0000DBLK has no WMO or WBAN number"},
      {{"ship-data.txt"}, 12345, metcore::ExitCode::kDone, "1234501"},
      {{"usm-data.txt", "other-data.txt"}, std::nullopt, metcore::ExitCode::kDataError,
       "other-data.txt:1:2: error: soundings of station USM00074560 here and of station USM00072558 in"},
      {{"usm-data.txt", "other-data.txt"}, 72558, metcore::ExitCode::kDone, "7255801"},
  };
  for (const Case& c : cases) {
    MixingOptions options;
    for (const std::string& name : c.soundings) options.soundings.push_back(dir.File(name));
    options.cards = dir.File("year.crd");
    options.latitude = 41.3;
    options.longitude = 76.4;
    options.zone = 5;
    options.station = c.station;
    options.output = dir.File("year.mh");
    // The cases share one output path, so a file left by an earlier successful case would
    // otherwise fail the check that an error writes none.
    std::remove(options.output.c_str());
    std::ostringstream out, err;
    const std::string name = c.soundings.back() + (c.station ? " --station" : "");
    EXPECT_EQ(RunMixing(options, out, err), c.code) << name << ": " << err.str();
    if (c.code == metcore::ExitCode::kDone) {
      EXPECT_EQ(test_support::ReadFile(options.output).substr(0, 7), c.message) << name;
    } else {
      EXPECT_NE(err.str().find(c.message), std::string::npos) << name << ": " << err.str();
      EXPECT_FALSE(test_support::FileExists(options.output)) << name;
    }
  }
}

TEST(MixingCommandTest, Faults) {
  Year input = ConstructedYear();
  test_support::TempDir dir;
  test_support::WriteFile(dir.File("s-data.txt"), Igra2Text(input.soundings));
  std::string cards = CardText(input.cards);
  test_support::WriteFile(dir.File("year.crd"), cards);
  MixingOptions base;
  base.soundings = {dir.File("s-data.txt")};
  base.cards = dir.File("year.crd");
  base.latitude = 41.3;
  base.longitude = 76.4;
  base.zone = 5;
  base.output = dir.File("year.mh");

  struct Case {
    std::string name;
    MixingOptions options;
    metcore::ExitCode code;
    std::string message;
  };
  std::vector<Case> cases;
  // Applies one change to a copy of the valid base options, so each case departs from a working
  // run in a single respect.
  auto with = [&](std::string name, auto change, metcore::ExitCode code, std::string message) {
    MixingOptions o = base;
    change(o);
    cases.push_back({std::move(name), o, code, std::move(message)});
  };
  // Longitude 76.4 / 15 is about 5.09 hours, which leaves zone 8 about 2.9 hours away.
  with("zone far from the longitude", [](MixingOptions& o) { o.zone = 8; }, metcore::ExitCode::kDataError,
       "error: zone 8 is 2.9 hours from longitude");
  with("zone fraction", [](MixingOptions& o) { o.zone = 5.5; }, metcore::ExitCode::kRunTime, "--zone must be");
  with("no card file", [&](MixingOptions& o) { o.cards = dir.File("none.crd"); }, metcore::ExitCode::kRunTime,
       "none.crd: error: cannot read the card file");
  with("no sounding file", [&](MixingOptions& o) { o.soundings.push_back(dir.File("none.txt")); },
       metcore::ExitCode::kRunTime, "none.txt: error: cannot read the sounding file");
  with("output in a missing folder", [&](MixingOptions& o) { o.output = dir.File("no/year.mh"); },
       metcore::ExitCode::kRunTime, "year.mh: error: cannot write the mixing-height file: No such file or directory");
  // Only the path is stored here; the file is written just below, before the loop runs the cases.
  with("soundings of another year", [&](MixingOptions& o) { o.soundings = {dir.File("other-data.txt")}; },
       metcore::ExitCode::kDataError, "no day from 2000-12-31 to 2002-01-01 has both mixing heights");
  test_support::WriteFile(dir.File("other-data.txt"), Igra2Text({Noon(Day(1995, 6, 1), 1)}));
  std::string bad = cards;
  bad.replace(bad.find("\r\n") + 2 + 46, 3, " x5");  // the second line's temperature
  test_support::WriteFile(dir.File("bad.crd"), bad);
  with("temperature not a number", [&](MixingOptions& o) { o.cards = dir.File("bad.crd"); },
       metcore::ExitCode::kDataError, "bad.crd:2:47: error: temperature in columns 47-49");

  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunMixing(c.options, out, err), c.code) << c.name << ": " << err.str();
    EXPECT_NE(err.str().find(c.message), std::string::npos) << c.name << ": " << err.str();
    if (c.code != metcore::ExitCode::kDone) {
      EXPECT_FALSE(test_support::FileExists(c.options.output)) << c.name;
    }
  }
}

}  // namespace
}  // namespace mixing
