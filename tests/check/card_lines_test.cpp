// The usual card line is read by a quick decoder and every other line by the
// careful reader that says what is wrong with it. The two must agree: the
// quick one takes exactly the lines of which the careful one says nothing,
// and takes them to the same values; and the card file cut into lines in
// one pass gives what cutting and reading each line gives. Also the ground
// for leaving out the mixing-height header's sunrise check near the equator.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "check/detail.h"
#include "hourprep/solar_geometry.h"

namespace {

using check::detail::CardLine;

const std::string kFile = "cards";

std::string Describe(const CardLine& card) {
  std::ostringstream out;
  const hourprep::SurfaceRecord& r = card.record;
  out << "line " << card.line << (card.convertible ? " convertible" : "") << (card.card_image ? " card" : "")
      << " fault '" << card.fault << "'";
  if (card.convertible) {
    out << " record " << r.station << ' ' << r.year << ' ' << r.month << ' ' << r.day << ' ' << r.hour << " '"
        << std::string(r.ceiling.begin(), r.ceiling.end()) << "' " << r.wind_direction << ' ' << r.wind_speed << ' '
        << r.temperature << " '" << r.cloud_cover << "'";
  }
  for (std::size_t f = 0; f < check::kHourFieldCount; ++f) {
    out << " [" << card.values[f].view() << ' ' << metcore::OriginName(card.origins[f]) << ']';
  }
  return out.str();
}

// The careful reading of one line, and the messages it gives.
struct Careful {
  CardLine card;
  std::string messages;
};

Careful ReadCarefully(std::size_t number, std::string_view text) {
  metcore::Diagnostics diagnostics;
  check::Reporter reporter(diagnostics, 0);
  Careful careful;
  careful.card = check::detail::ReadCardLine(number, text, kFile, reporter);
  std::ostringstream out;
  diagnostics.Print(out);
  careful.messages = out.str();
  return careful;
}

// A card as unpakr writes it: 1 January 1989 hour 01, ceiling 050, wind 27
// at 12 knots, 35 degrees, covers 8 and 6.
std::string UsualCard() {
  std::string card(79, ' ');
  card.replace(0, 13, "1473589010101");
  card.replace(13, 3, "050");
  card.replace(38, 2, "27");
  card.replace(40, 2, "12");
  card.replace(46, 3, " 35");
  card[55] = '8';
  card[78] = '6';
  return card;
}

std::string With(std::size_t column, std::string_view text, std::string card = UsualCard()) {
  card.replace(column - 1, text.size(), text);
  return card;
}

TEST(UsualCardLine, TakesExactlyTheLinesTheCarefulReaderPassesAndReadsThemAlike) {
  std::vector<std::string> lines = {
      UsualCard(),
      UsualCard() + " ",
      UsualCard() + "X",
      UsualCard() + "  ",
      UsualCard().substr(0, 78),
      UsualCard().substr(0, 13),
      std::string(),
      std::string(79, ' '),
      With(79, " "),
      With(79, "-"),
      With(79, "x"),
      With(56, " "),
      With(56, "-"),
      With(56, "+"),
      With(56, ","),
      With(30, ","),
      With(30, "\t"),
      With(2, "\x7f"),
      With(60, "\x80"),
      With(79, "\xff"),
      With(70, "~"),
      // Station, date and hour: blanks lead, digits follow.
      With(1, " 4735"),
      With(1, "    1"),
      With(1, "     "),
      With(1, "1473 "),
      With(1, "-4735"),
      With(1, "00000"),
      With(6, " 9"),
      With(6, "9 "),
      With(6, "  "),
      With(6, "88"),
      With(8, " 2"),
      With(8, "2 "),
      With(8, "00"),
      With(8, "13"),
      With(8, "12"),
      With(10, "31", With(8, "04")),
      With(10, "30", With(8, "04")),
      With(10, "29", With(8, "02")),
      With(10, "29", With(6, "88", With(8, "02"))),
      With(10, "30", With(6, "88", With(8, "02"))),
      With(10, "00"),
      With(10, " 1"),
      With(12, "23"),
      With(12, "24"),
      With(12, "99"),
      With(12, " 0"),
      With(12, "0 "),
      // Ceiling.
      With(14, "---"),
      With(14, "-  "),
      With(14, "- 5"),
      With(14, "-5 "),
      With(14, "-x "),
      With(14, "   "),
      With(14, " 50"),
      With(14, "05 "),
      With(14, "0-0"),
      With(14, "abc"),
      With(14, "999"),
      // Wind direction and speed.
      With(39, "  "),
      With(39, " 5"),
      With(39, "5 "),
      With(39, "36"),
      With(39, "37"),
      With(39, "99"),
      With(39, "-1"),
      With(39, "J0"),
      With(39, "00"),
      With(41, "  "),
      With(41, " 0"),
      With(41, "0 "),
      With(41, "99"),
      With(41, "}0"),
      With(41, "J5"),
      With(41, "R9"),
      With(41, " -"),
      With(41, "-1"),
      // Temperature.
      With(47, "   "),
      With(47, "  5"),
      With(47, " 5 "),
      With(47, "5  "),
      With(47, "-05"),
      With(47, " -5"),
      With(47, "-5 "),
      With(47, "-  "),
      With(47, "  -"),
      With(47, "- 5"),
      With(47, "--5"),
      With(47, "+5 "),
      With(47, " +5"),
      With(47, "-80"),
      With(47, "-81"),
      With(47, "140"),
      With(47, "141"),
      With(47, "999"),
      With(47, "000"),
  };
  // Every line also with an 80th column.
  const std::size_t count = lines.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (lines[i].size() == 79) lines.push_back(lines[i] + "0");
  }
  std::size_t taken = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i];
    SCOPED_TRACE("'" + text + "'");
    const Careful careful = ReadCarefully(i + 1, text);
    CardLine quick;
    const bool usual = check::detail::ReadUsualCardLine(i + 1, text, quick);
    EXPECT_EQ(usual, careful.messages.empty()) << careful.messages;
    if (usual) {
      ++taken;
      EXPECT_EQ(Describe(quick), Describe(careful.card));
    }
  }
  // Both kinds are in the table.
  EXPECT_GT(taken, 40u);
  EXPECT_LT(taken, lines.size() - 40);
}

TEST(CardLines, CutInOnePassAsSplittingAndReadingEachLine) {
  const std::string card = UsualCard();
  const std::string odd = With(47, "141");
  const std::vector<std::string> texts = {
      card + "\r\n" + card + "\r\n",
      card + "\n" + card + "\n",
      card + "\r\n" + card,
      card + "0\r\n" + card + "0\n" + card + "0",
      card + "\r\r\n" + card + "\r\n",
      card + "\rtail\n" + card + "\n",
      card.substr(0, 40) + "\r" + card.substr(40) + "\r\n" + card + "\r\n",
      card.substr(0, 40) + "\n" + card.substr(40) + "\r\n",
      "\r\n\n" + card + "\r\n\r\n",
      card + "\r\n" + odd + "\r\n" + card + "," + "\r\n" + card.substr(0, 20) + "\r\n",
      card + "\r\n" + card.substr(0, 78) + "\r\n\n" + card + "  \r\n",
      card + "\r\n" + card + "0\r\n",
      std::string(),
      "\n",
      card,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE("'" + text + "'");
    metcore::Diagnostics one_pass;
    check::Reporter one_pass_reporter(one_pass, 0);
    const std::vector<CardLine> lines = check::detail::ReadCardLines(text, kFile, one_pass_reporter);

    metcore::Diagnostics each;
    check::Reporter each_reporter(each, 0);
    const std::vector<std::string_view> split = check::detail::SplitLines(text);
    ASSERT_EQ(lines.size(), split.size());
    for (std::size_t i = 0; i < split.size(); ++i) {
      EXPECT_EQ(Describe(lines[i]), Describe(check::detail::ReadCardLine(i + 1, split[i], kFile, each_reporter)));
    }
    std::ostringstream a;
    std::ostringstream b;
    one_pass.Print(a);
    each.Print(b);
    EXPECT_EQ(a.str(), b.str());
  }
}

}  // namespace

namespace {

// The check works the sunrise through every day only beyond 60 degrees of
// latitude: within them hourprep's sunrise formula holds on every day of
// either length of year, whatever the longitude and zone.
TEST(SunriseCheck, HoldsOnEveryDayWithinSixtyDegrees) {
  constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  for (float latitude : {60.0f, -60.0f, 59.9f, 0.0f}) {
    for (float longitude : {-180.0f, 0.0f, 180.0f}) {
      const hourprep::StationTerms station = hourprep::SetUpStation(latitude, longitude, 12.0f);
      for (int leap_column : {1, 2}) {
        for (int month = 1; month <= 12; ++month) {
          const int days = kBefore[month] - kBefore[month - 1] + (month == 2 && leap_column == 2 ? 1 : 0);
          for (int day = 1; day <= days; ++day) {
            const hourprep::DayTerms terms = hourprep::SetUpDay(station, month, day, leap_column);
            ASSERT_TRUE(std::isfinite(terms.sunrise) && std::isfinite(terms.sunset))
                << latitude << ' ' << month << '-' << day;
          }
        }
      }
    }
  }
}

}  // namespace
