// The report's sections drawn from the ledgers and the inputs: provenance,
// capture by month, gaps, the daily series, the frequencies as tables and
// the roses by season and by day and night.
#include "outputs/report_sections.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "common/io_error.h"
#include "hourprep/solar_geometry.h"
#include "outputs/rose.h"
#include "outputs/svg.h"

namespace outputs {

namespace {

using metcore::Field;
using metcore::Origin;

constexpr std::array<std::string_view, 12> kMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The order is fixed by ClassOf: position 0 is observed, 4 is absent. CaptureSection prints the
// first four letters of each name, so two names that begin alike could not be told apart there.
constexpr std::array<std::string_view, kCaptureClasses> kClassNames{"observed", "interpolated", "substituted",
                                                                    "carried", "absent"};

// Folds the origins into the indices of kClassNames. Classes 0 to 2 are the ones CaptureSection
// adds up as captured, so moving an origin across that border changes the shares and the marks. A
// computed value ranks with the observed ones, and an origin without a case of its own falls to
// absent.
std::size_t ClassOf(Origin origin) {
  switch (origin) {
    case Origin::kObserved:
    case Origin::kComputed:
      return 0;
    case Origin::kInterpolated:
      return 1;
    case Origin::kSubstituted:
      return 2;
    case Origin::kCarried:
      return 3;
    default:
      return 4;
  }
}

// Takes a fraction, not a percentage: 0.9597 gives "96.0 %".
std::string Percent(double fraction) { return fmt::format("{:.1f} %", 100 * fraction); }

// The first day's own year is preferred; the header's surface year stands in when the file holds
// no days, so front() is not called on an empty list.
int FourDigitYear(const metfile::MetFile& met) {
  return FullYear(met.days.empty() ? met.header.surface_year : met.days.front().JYR, std::nullopt);
}

bool LeapYear(int year) { return std::chrono::year(year).is_leap(); }

// "1983-05-01 00" of a ledger row.
std::string When(const LedgerHour& row) {
  return fmt::format("{:04d}-{:02d}-{:02d} {:02d}", row.year, row.month, row.day, row.hour);
}

// The speed classes' legend as a figure of its own, under the roses drawn
// in groups.
std::string SpeedLegendSvg() {
  // The last class has no limit to list, so the loop stops one short: n classes are parted by n -
  // 1 speeds.
  std::string limits;
  for (int k = 0; k + 1 < kSpeedClasses; ++k)
    limits += fmt::format("{}{:.1f}", k ? ", " : "", ClassUpperMetresPerSecond(k));
  // SvgPicture leaves its element open for the content that follows, which is why the closing tag
  // is added here by hand, as at the other figures of this page.
  return SvgPicture(1000, 52, "speed classes of the roses",
                 "petals stack the speed classes outwards from the calm circle; the classes part at " + limits +
                     " m/s") +
         SpeedLegend(20, 8, 960) + "</svg>\n";
}

// The day of the year (1 based) of a met file's day, from its JDAY.
std::size_t DayOfYear(const metfile::DailyRecord& day) { return static_cast<std::size_t>(std::lround(day.JDAY)); }

// Shares of each met-file day's hour lines that were carried or
// interpolated (any judged field), by day of the year.
struct DayShades {
  // Both are indexed by day of the year from 1, with slot 0 unused, so they must hold days + 1
  // entries; DailyPanel reads them up to and including index days.
  std::vector<double> carried, interpolated;
};
// Counts lines in a first pass and turns the counts into shares in a second. Without rows the
// shares stay zero, so the panels are drawn unshaded and need no special case.
DayShades ShadesOf(const LedgerRows* rows, std::size_t days) {
  DayShades shades{std::vector<double>(days + 1, 0.0), std::vector<double>(days + 1, 0.0)};
  if (rows == nullptr) return shades;
  std::vector<std::size_t> lines(days + 1, 0);
  for (const LedgerHour& row : rows->hours) {
    // A met_day of 0 marks a line that belongs to no day here. The cast turns a negative number
    // into a huge one, so the same test would drop that as well before it is used as an index.
    const auto day = static_cast<std::size_t>(row.met_day);
    if (day == 0 || day > days) continue;
    ++lines[day];
    // Carried is tested first and wins when a line has both origins, so a line is counted once and
    // the two shares of a day add up to at most 1. With 24 lines, 6 of them carried and 3 others
    // interpolated, the day gets 0.25 and 0.125.
    if (row.AnyOf(Origin::kCarried)) {
      shades.carried[day] += 1;
    } else if (row.AnyOf(Origin::kInterpolated)) {
      shades.interpolated[day] += 1;
    }
  }
  for (std::size_t d = 1; d <= days; ++d) {
    // A day without ledger lines keeps its zeros; dividing would give 0/0 and put a NaN into the
    // drawing.
    if (lines[d] == 0) continue;
    shades.carried[d] /= static_cast<double>(lines[d]);
    shades.interpolated[d] /= static_cast<double>(lines[d]);
  }
  return shades;
}

// These three colours are shared by the gap strip and the daily panels, so carried and
// interpolated look the same in both figures.
constexpr std::string_view kCarriedColour = "#e66101";       // orange
constexpr std::string_view kInterpolatedColour = "#b2abd2";  // light purple
constexpr std::string_view kLeftOutColour = "#5e3c99";       // dark purple

}  // namespace

// Tallies by field, month and origin class. The hour fields come from the hour rows and the mixing
// heights from the day rows, so a cell counts hour lines for the former and days for the latter;
// CaptureSection divides by the cell's own total and so never mixes the two.
CaptureCounts CountCapture(const LedgerRows& rows) {
  CaptureCounts counts{};
  for (const LedgerHour& row : rows.hours) {
    // Month 0 means that the line belongs to no month of the met file; without this test the
    // subtraction below would give an index far outside the table.
    if (row.met_month == 0) continue;
    const auto month = static_cast<std::size_t>(row.met_month - 1);
    for (std::size_t f = 0; f < kHourFieldCount; ++f) ++counts[f][month][ClassOf(row.origins[f])];
  }
  for (const LedgerDay& day : rows.days) {
    // A day enters once, under the single origin that Counted() gives for its two heights. The
    // month is used unchecked and has to be 1 to 12.
    ++counts[static_cast<std::size_t>(Field::kMixingHeight)][static_cast<std::size_t>(day.month - 1)]
            [ClassOf(day.Counted())];
  }
  return counts;
}

// Joins neighbouring unreported rows into spans and sorts them by length. The spans hold indices
// into rows.hours, not times, so they are valid just as long as that list is unchanged, and the
// rows must already be in time order for a span to mean consecutive hours.
std::vector<Gap> FindGaps(const LedgerRows& rows) {
  std::vector<Gap> gaps;
  for (std::size_t i = 0; i < rows.hours.size(); ++i) {
    const LedgerHour& row = rows.hours[i];
    if (!row.Unreported()) continue;
    // A new span starts unless the previous one ended on the row just before. Unreported rows 5, 6
    // and 9 give the spans 5 to 6 and 9 to 9.
    if (gaps.empty() || gaps.back().last + 1 != i) {
      gaps.emplace_back();
      gaps.back().first = i;
    }
    Gap& gap = gaps.back();
    gap.last = i;
    ++gap.hours;
    // The tests run from the heaviest treatment to the lightest and an hour takes the first that
    // fits, so the four counts do not overlap. An hour that fits none of them is still in
    // gap.hours, and the counts may therefore add up to less than the hours.
    if (!row.has_line) {
      ++gap.left_out;
    } else if (row.AnyOf(Origin::kCarried)) {
      ++gap.carried;
      // The days a note names ("from 1983-04-30"), each once.
      for (std::size_t at = 0; at + 10 <= row.note.size(); ++at) {
        // A window of ten characters slides over the note; the loop's bound keeps it inside the
        // text, and a note shorter than ten characters is not entered at all. The view points into
        // the row's note, so it is copied when stored.
        const std::string_view text(row.note.data() + at, 10);
        // This checks the shape, dashes at positions 4 and 7 and otherwise digits or dashes, not
        // whether the calendar has such a day.
        const bool date = text[4] == '-' && text[7] == '-' &&
                          std::all_of(text.begin(), text.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
        if (!date) continue;
        if (std::find(gap.carried_from.begin(), gap.carried_from.end(), text) == gap.carried_from.end())
          gap.carried_from.emplace_back(text);
        // Together with the loop's own step this moves past all ten characters of the date just
        // read, so the search goes on behind it.
        at += 9;
      }
    } else if (row.AnyOf(Origin::kSubstituted)) {
      ++gap.substituted;
    } else if (row.AnyOf(Origin::kInterpolated)) {
      ++gap.interpolated;
    }
  }
  // Longest first, and the stable sort keeps spans of equal length in the order of the rows.
  // GapsSection relies on this when it cuts its table after the longest ones.
  std::stable_sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.hours > b.hours; });
  return gaps;
}

// Tells whether the sun is above the horizon at the end of the given hour. Both indices are 0
// based and must lie inside the met file. Nothing is returned when the solar geometry raises a
// domain error; RosesSection then leaves hours out of both roses instead of guessing. Longitude is
// positive to the west, as on the rest of the page.
std::optional<bool> Daylight(const metfile::MetFile& met, std::size_t day_index, std::size_t hour_index,
                             double latitude, double longitude, int zone) {
  const metfile::DailyRecord& record = met.days[day_index];
  const int year = FullYear(record.JYR, std::nullopt);
  // The month and day are worked out from the day number by counting on from 1 January: day 60 is
  // 29 February in a leap year and 1 March in another.
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::year(year) / 1 / 1} +
                                         std::chrono::days(DayOfYear(record) - 1)};
  try {
    const hourprep::StationTerms station =
        hourprep::SetUpStation(static_cast<float>(latitude), static_cast<float>(longitude), static_cast<float>(zone));
    const hourprep::DayTerms day =
        hourprep::SetUpDay(station, static_cast<int>(static_cast<unsigned>(date.month())),
                           static_cast<int>(static_cast<unsigned>(date.day())), LeapYear(year) ? 2 : 1);
    // Hour 24 ends the day: the sun of the next day's hour 0.
    const int hour = hour_index == 23 ? 0 : static_cast<int>(hour_index) + 1;
    // The comparison is strict, so an elevation of exactly zero counts as night.
    return hourprep::SolarElevation(station, day, hour) > 0.0F;
  } catch (const common::MathDomainError&) {
    return std::nullopt;
  }
}

// Builds the facts, the table of input files and the list of what the page cannot show. The two
// ledger flags come from the caller, since the presence of rows alone does not tell which kind of
// ledger they were read from.
std::string ProvenanceSection(const metfile::MetFile& met, const Provenance& provenance, bool hour_ledger,
                              bool mixing_ledger) {
  std::string html = "<section id=\"provenance\">\n<h2>Where the data came from</h2>\n<table class=\"facts\">\n";
  // The value goes into the page as it is, because some callers pass markup such as the code
  // element. Text that comes from the user must therefore be escaped before it is handed over.
  auto row = [&html](std::string_view key, const std::string& value) {
    html += fmt::format("<tr><th>{}</th><td>{}</td></tr>\n", key, value);
  };
  row("Surface station", fmt::format("{}{}", met.header.surface_station,
                                     provenance.station_name.empty()
                                         ? std::string(" (name not given)")
                                         : " — " + XmlEscape(provenance.station_name)));
  row("Mixing-height station", std::to_string(met.header.mixing_station));
  row("Year", std::to_string(FourDigitYear(met)));
  row("Latitude", provenance.latitude ? fmt::format("{:.2f}° N", *provenance.latitude) : "not given");
  row("Longitude", provenance.longitude ? fmt::format("{:.2f}° W (west positive)", *provenance.longitude)
                                        : "not given");
  row("Time zone", provenance.zone ? fmt::format("{} hours behind universal time (local standard time)",
                                                 *provenance.zone)
                                   : "not given");
  row("Made by", XmlEscape(provenance.version));
  row("Command", "<code>" + XmlEscape(provenance.command_line) + "</code>");
  row("Made", XmlEscape(provenance.made_utc));
  html += "</table>\n<table class=\"inputs\">\n<thead><tr><th>input</th><th>file</th><th>bytes</th>"
          "<th>SHA-256</th></tr></thead>\n<tbody>\n";
  // A file without a known size or digest still gets its row, with a dash in the cell, so the
  // table lists what was read even when the facts about it are incomplete.
  for (const InputFacts& input : provenance.inputs) {
    html += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td><code>{}</code></td></tr>\n", input.role,
                        XmlEscape(input.name), input.bytes ? std::to_string(*input.bytes) : "-",
                        input.sha256.empty() ? "-" : input.sha256);
  }
  html += "</tbody>\n</table>\n";
  // The notes are collected first and written below the tables. They name the command line option
  // that would supply what is missing, so they have to change when an option is renamed.
  std::vector<std::string> missing;
  if (!hour_ledger) missing.push_back("no hour ledger (--ledger): capture and gaps cannot be shown");
  if (!mixing_ledger)
    missing.push_back("no mixing-height ledger (--mixing-ledger): the daily mixing heights and their origins cannot "
                      "be shown");
  if (!provenance.latitude || !provenance.longitude || !provenance.zone)
    missing.push_back("no position and zone (--lat, --lon, --zone): the day and night roses cannot be drawn");
  for (const std::string& text : missing) html += "<p class=\"missing\">" + text + ".</p>\n";
  html += "</section>\n";
  return html;
}

// Writes the monthly table from the ledger rows and, below it, the quarters. quarter_table is
// finished HTML and goes in unescaped; it is added with or without an hour ledger, so the section
// is never left without its second half.
std::string CaptureSection(const LedgerRows* rows, bool mixing_ledger, double min_complete,
                           const std::string& quarter_table) {
  std::string html = "<section id=\"capture\">\n<h2>Capture by month</h2>\n";
  if (rows == nullptr || rows->hours.empty()) {
    html += "<p class=\"missing\">No hour ledger: capture and gaps cannot be shown. Give the hour ledger that "
            "metprep cards (or check) wrote with --ledger.</p>\n";
  } else {
    const CaptureCounts counts = CountCapture(*rows);
    html += "<table class=\"capture\">\n<thead><tr><th>month</th>";
    // The columns are chosen once, while the header is written, and the body walks the same list.
    // Header and cells thus stay in step when the mixing heights are left out for want of their
    // ledger.
    std::vector<std::size_t> fields;
    for (std::size_t f = 0; f < metcore::kFieldCount; ++f) {
      if (f == static_cast<std::size_t>(Field::kMixingHeight) && !mixing_ledger) continue;
      fields.push_back(f);
      html += fmt::format("<th>{}</th>", metcore::FieldName(static_cast<Field>(f)));
    }
    html += "</tr></thead>\n<tbody>\n";
    for (std::size_t m = 0; m < 12; ++m) {
      html += fmt::format("<tr><th>{}</th>", kMonthNames[m]);
      for (const std::size_t f : fields) {
        const auto& cell = counts[f][m];
        std::size_t total = 0;
        for (std::size_t n : cell) total += n;
        // Observed, interpolated and substituted values count as captured; carried and absent ones
        // are in the total alone. A month of 744 lines with 700, 10, 4, 20 and 10 in the five
        // classes has 714 captured, or 96.0 %.
        const std::size_t counted = cell[0] + cell[1] + cell[2];
        const double share = total > 0 ? static_cast<double>(counted) / static_cast<double>(total) : 0.0;
        // The test of the total matters even with a threshold of 0: a month without any lines is
        // marked short and reads "no data" instead of passing with a share of 0.
        const bool ok = total > 0 && share >= min_complete;
        std::string detail;
        for (std::size_t k = 0; k < kCaptureClasses; ++k) {
          detail += fmt::format("{}{} {}", k ? " · " : "", kClassNames[k].substr(0, 4),
                                total ? Percent(static_cast<double>(cell[k]) / static_cast<double>(total)) : "-");
        }
        // The raw counts go into data attributes beside the rounded percentages, so the exact
        // numbers can be read back from the page. The mark repeats in a character what the class
        // says, and the cell can be judged without its colour.
        html += fmt::format(
            "<td class=\"{}\" data-field=\"{}\" data-month=\"{}\" data-observed=\"{}\" data-interpolated=\"{}\" "
            "data-substituted=\"{}\" data-carried=\"{}\" data-absent=\"{}\"><span class=\"mark\">{}</span> {}"
            "<small>{}</small></td>",
            ok ? "ok" : "short", metcore::FieldName(static_cast<Field>(f)), m + 1, cell[0], cell[1], cell[2], cell[3],
            cell[4], ok ? "✔" : "✘", total ? Percent(share) : "no data", detail);
      }
      html += "</tr>\n";
    }
    html += "</tbody>\n</table>\n";
    html += fmt::format(
        "<p class=\"caption\">Each cell: the share of the month's hour lines (days for mixing heights) observed, "
        "interpolated or substituted, marked ✔ at or above {:.0f} % and ✘ below it; under it the share of each "
        "origin: observed (computed for mixing heights), interpolated, substituted, carried, and absent (no value, "
        "a value out of range or rejected by its quality code). Hour 00 lines count in the day they close.</p>\n",
        100 * min_complete);
  }
  html += "<h3>Quarters under the completeness rule</h3>\n" + quarter_table;
  html += "</section>\n";
  return html;
}

// Draws the strip of the year and below it the table of spans. Both come from one call of
// FindGaps: the strip goes back to the single rows of each span, the table uses the sums kept in
// it.
std::string GapsSection(const LedgerRows* rows, const metfile::MetFile& met) {
  std::string html = "<section id=\"gaps\">\n<h2>Gaps</h2>\n";
  if (rows == nullptr || rows->hours.empty()) {
    html += "<p class=\"missing\">No hour ledger: the gaps cannot be shown.</p>\n</section>\n";
    return html;
  }
  const std::vector<Gap> gaps = FindGaps(*rows);
  const int year = FourDigitYear(met);
  // The strip's length follows the year of the met file, not the ledger's rows; rows whose day
  // falls outside it are passed over below.
  const std::size_t days = LeapYear(year) ? 366 : 365;
  // The strip: one column a day, coloured by the worst its gap hours had.
  std::vector<int> worst(days + 1, 0);  // 0 none, 1 interpolated or substituted, 2 carried, 3 left out
  for (const Gap& gap : gaps) {
    for (std::size_t i = gap.first; i <= gap.last; ++i) {
      const LedgerHour& row = rows->hours[i];
      const auto day = static_cast<std::size_t>(row.met_day);
      if (day == 0 || day > days) continue;
      // A row without a line is tested before its origins are looked at. Whatever is neither left
      // out nor carried becomes kind 1, so each gap hour inside the year marks its day.
      const int kind = !row.has_line ? 3 : row.AnyOf(Origin::kCarried) ? 2 : 1;
      // The kinds are numbered by weight so that the maximum picks the worst: a day with ten
      // interpolated hours and one carried hour is shown as carried.
      worst[day] = std::max(worst[day], kind);
    }
  }
  std::size_t marked[4] = {0, 0, 0, 0};
  // A day is counted once, under its worst kind, so the three numbers in the description do not
  // overlap. Element 0 takes the days without a gap and is not printed.
  for (std::size_t d = 1; d <= days; ++d) ++marked[worst[d]];
  const double left = 40, top = 10, height = 28;
  // The strip needs 40 + 366 + 20 = 426 units at the most, so the lower bound of 620 sets the
  // width in practice.
  std::string svg = SvgPicture(
      std::max(left + static_cast<double>(days) + 20, 620.0), top + height + 36, "the year's gaps, one column a day",
      fmt::format("{} spans without an observed report; days with hours left out: {}, with carried hours: {}, with "
                  "only interpolated or substituted hours: {}",
                  gaps.size(), marked[3], marked[2], marked[1]));
  // The number of days serves directly as the width, because a day is one unit wide.
  svg += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#f0f0f0\" stroke=\"#909090\"/>\n",
                     Num(left), Num(top), days, Num(height));
  static constexpr std::array<std::string_view, 4> kKinds{"", "interpolated or substituted", "carried", "left out"};
  for (std::size_t d = 1; d <= days; ++d) {
    if (worst[d] == 0) continue;
    const std::string_view colour =
        worst[d] == 3 ? kLeftOutColour : worst[d] == 2 ? kCarriedColour : kInterpolatedColour;
    // Left-out days fill the column, carried three quarters, filled half:
    // the height tells them apart without the colour.
    const double share = worst[d] == 3 ? 1.0 : worst[d] == 2 ? 0.75 : 0.5;
    // SVG measures y downwards, so a shorter bar has to start lower to stand on the bottom edge. A
    // carried day has a height of 28 * 0.75 = 21 and starts at 10 + 7 = 17, which ends at 38 like
    // a full column.
    svg += fmt::format(
        "<rect x=\"{}\" y=\"{}\" width=\"1\" height=\"{}\" fill=\"{}\"><title>day {}: hours {}</title></rect>\n",
        Num(left + static_cast<double>(d - 1)), Num(top + height * (1 - share)), Num(height * share), colour, d,
        kKinds[static_cast<std::size_t>(worst[d])]);
  }
  // Holds the days before the month being labelled. The label of March stands at 40 + 59 + 2 = 101
  // in an ordinary year and at 102 in a leap year.
  int day_of_year = 0;
  for (std::size_t m = 0; m < 12; ++m) {
    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"10\">{}</text>\n", Num(left + day_of_year + 2),
                       Num(top + height + 12), kMonthNames[m]);
    day_of_year += static_cast<int>(static_cast<unsigned>(
        std::chrono::year_month_day_last{std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(m + 1)) /
                                         std::chrono::last}
            .day()));
  }
  double x = left;
  // The legend runs from the worst kind down. The entries are set at a fixed step of 90, and the
  // longest label comes last, where nothing stands to its right.
  for (int k = 3; k >= 1; --k) {
    const std::string_view colour = k == 3 ? kLeftOutColour : k == 2 ? kCarriedColour : kInterpolatedColour;
    svg += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"12\" height=\"10\" fill=\"{}\"/>"
                       "<text x=\"{}\" y=\"{}\" font-size=\"10\">{}</text>\n",
                       Num(x), Num(top + height + 20), colour, Num(x + 16), Num(top + height + 29),
                       kKinds[static_cast<std::size_t>(k)]);
    x += 90;
  }
  svg += "</svg>\n";
  html += "<figure id=\"fig-gaps\">\n" + svg +
          "<figcaption>The year, one column a day: a column is marked where the day has hours without an observed "
          "report; full height where hours were left out, three quarters where they were carried, half where they "
          "were interpolated or substituted.</figcaption>\n</figure>\n";
  // The strip has been written by now, so a year without gaps still shows its empty strip; just
  // the table is replaced by a sentence.
  if (gaps.empty()) {
    html += "<p>Every hour line has an observed report.</p>\n</section>\n";
    return html;
  }
  html += "<table class=\"gaps\">\n<thead><tr><th>start (LST)</th><th>end (LST)</th><th>hours</th>"
          "<th>what was done</th></tr></thead>\n<tbody>\n";
  // The limit works with the order that FindGaps gives: the rows shown are the longest spans, and
  // none of those summed up in the closing line is longer.
  constexpr std::size_t kMostRows = 50;
  for (std::size_t g = 0; g < gaps.size() && g < kMostRows; ++g) {
    const Gap& gap = gaps[g];
    std::vector<std::string> done;
    if (gap.interpolated) done.push_back(fmt::format("{} interpolated", gap.interpolated));
    if (gap.substituted) done.push_back(fmt::format("{} substituted", gap.substituted));
    if (gap.carried) {
      std::string from;
      // At most five source days are written out. With seven, the text ends in "and 2 more days".
      for (std::size_t i = 0; i < gap.carried_from.size() && i < 5; ++i) from += (i ? ", " : "") + gap.carried_from[i];
      if (gap.carried_from.size() > 5) from += fmt::format(" and {} more days", gap.carried_from.size() - 5);
      // When no date was found in the notes, the word "from" is dropped along with the list.
      done.push_back(fmt::format("{} carried{}", gap.carried, from.empty() ? "" : " from " + from));
    }
    if (gap.left_out) done.push_back(fmt::format("{} left out", gap.left_out));
    std::string what;
    for (const std::string& part : done) what += (what.empty() ? "" : "; ") + part;
    // The end is the last hour of the span itself, not the first reported hour after it, so a span
    // of one hour has the same start and end.
    html += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n", When(rows->hours[gap.first]),
                        When(rows->hours[gap.last]), gap.hours, XmlEscape(what));
  }
  html += "</tbody>\n</table>\n";
  if (gaps.size() > kMostRows)
    html += fmt::format("<p>and {} shorter spans.</p>\n", gaps.size() - kMostRows);
  html += "</section>\n";
  return html;
}

namespace {

// One curve of a panel. A missing value means that the day has nothing to draw, which differs from
// a value of 0. Bands reuse the type: SeriesSection passes the daily minimum and maximum this way,
// and then their colour and dash are not used.
struct DailyLine {
  std::string name;
  std::string_view colour;
  bool dashed = false;
  // DailyPanel reads this up to and including index days without a check, so it must have days + 1
  // entries.
  std::vector<std::optional<double>> values;  // by day of the year, index 0 unused
};

// One panel of daily values over the year, with carried and interpolated
// days shaded behind the lines, and an optional band (minimum to maximum).
std::string DailyPanel(double y, double width, double height, const std::string& title, const std::string& unit,
                       std::size_t days, const std::vector<DailyLine>& lines, const DailyLine* low,
                       const DailyLine* high, const DayShades& shades) {
  // The range that stands when no curve has a value, so the panel still gets axes.
  double lo = 0, hi = 1;
  bool any = false;
  auto widen = [&](const std::optional<double>& v) {
    if (!v) return;
    // The first value replaces both ends; otherwise the starting range of 0 to 1 would stay part
    // of the axis, for instance for mixing heights of several hundred metres.
    if (!any) lo = hi = *v;
    any = true;
    lo = std::min(lo, *v);
    hi = std::max(hi, *v);
  };
  for (const DailyLine& line : lines)
    for (const auto& v : line.values) widen(v);
  if (low)
    for (const auto& v : low->values) widen(v);
  if (high)
    for (const auto& v : high->values) widen(v);
  // A range without height would make the scale below divide by zero. If every value is 15, the
  // axis is laid out for 15 to 16.
  if (!any || hi - lo < 1e-9) hi = lo + 1;
  // The span is measured from zero when all values are positive, and from the lowest value when
  // some are negative: -10 to 30 asks for ticks over 40, while 2 to 12 asks for ticks over 12.
  // Only the distance between the ticks is used.
  const std::vector<double> ticks = NiceTicks(hi - std::min(lo, 0.0), 5);
  const double step = ticks.size() > 1 ? ticks[1] : 1.0;
  // The axis is widened to whole steps so that its ends carry a label. With a step of 10, values
  // from -12.3 to 31.5 get an axis from -20 to 40.
  const double bottom_value = std::floor(lo / step) * step, top_value = std::ceil(hi / step) * step;
  const double left = 56, right = width - 10, top = y + 22, bottom = y + height - 20;
  // Points stand in the middle of their day's column. In a panel 1000 wide with 365 days a column
  // is 934 / 365 = 2.56 units, and day 1 is drawn at 57.28.
  const auto X = [&](std::size_t day) { return left + (right - left) * (static_cast<double>(day) - 0.5) / days; };
  // Subtracted from the bottom because y grows downwards. On an axis from -20 to 40 in a panel
  // with y = 0 and height 200, the value 10 is halfway: 180 - 0.5 * 158 = 101.
  const auto Y = [&](double v) { return bottom - (v - bottom_value) / (top_value - bottom_value) * (bottom - top); };
  const double column = (right - left) / static_cast<double>(days);
  std::string svg = "<g class=\"panel\">\n";
  svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"13\" font-weight=\"bold\">{}</text>\n", Num(left),
                     Num(y + 14), XmlEscape(title));
  // The shading is written before the grid and the curves because SVG paints in document order;
  // later it would cover them.
  for (std::size_t d = 1; d <= days; ++d) {
    for (const auto& [share, colour] :
         {std::pair{shades.carried[d], kCarriedColour}, std::pair{shades.interpolated[d], kInterpolatedColour}}) {
      if (share <= 0) continue;
      // The opacity starts at 0.25 so that even one filled hour can be seen, and ends at 0.75 so
      // that a wholly filled day stays translucent. A share of 0.25 gives 0.375. A day with both
      // origins gets both rectangles, one over the other.
      svg += fmt::format(
          "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\" fill-opacity=\"{}\"/>\n",
          Num(left + column * static_cast<double>(d - 1)), Num(top), Num(column), Num(bottom - top), colour,
          Num(0.25 + 0.5 * share));
    }
  }
  // The added half step absorbs the rounding errors of repeated addition, which could otherwise
  // lose the topmost grid line.
  for (double t = bottom_value; t <= top_value + step / 2; t += step) {
    svg += fmt::format("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"#e4e4e4\"/>\n", Num(left), Num(Y(t)),
                       Num(right), Num(Y(t)));
    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"10\" text-anchor=\"end\">{}</text>\n", Num(left - 5),
                       Num(Y(t) + 3), Num(t));
  }
  // The position is used twice, for the text and as the centre of its rotation, so the label turns
  // in place.
  svg += fmt::format(
      "<text x=\"{0}\" y=\"{1}\" font-size=\"10\" text-anchor=\"middle\" transform=\"rotate(-90 {0} {1})\">{2}</text>\n",
      Num(14), Num((top + bottom) / 2), XmlEscape(unit));
  if (low && high) {
    std::string upper, lower;
    for (std::size_t d = 1; d <= days; ++d) {
      // A day needs both ends of the band. One without them is passed over and the outline runs
      // straight on to the next day, whereas the curves below break there.
      if (!high->values[d] || !low->values[d]) continue;
      upper += Num(X(d)) + "," + Num(Y(*high->values[d])) + " ";
      // The lower edge is put together backwards, so that upper followed by lower walks once round
      // the band: for two days that is high 1, high 2, low 2, low 1. Appending here would make the
      // outline cross itself.
      lower = Num(X(d)) + "," + Num(Y(*low->values[d])) + " " + lower;
    }
    if (!upper.empty())
      svg += fmt::format("<polygon points=\"{}{}\" fill=\"#b2182b\" fill-opacity=\"0.18\" stroke=\"none\"/>\n", upper,
                         lower);
  }
  for (const DailyLine& line : lines) {
    // One polyline a run of days with values: a day without one breaks the line.
    std::string points;
    // Writes the run collected so far and empties it, so a call without points, as on the second
    // of two missing days, adds nothing.
    const auto draw = [&] {
      if (!points.empty())
        svg += fmt::format("<polyline points=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"1.2\"{}/>\n", points,
                           line.colour, line.dashed ? " stroke-dasharray=\"4,2\"" : "");
      points.clear();
    };
    for (std::size_t d = 1; d <= days; ++d) {
      if (line.values[d]) {
        points += Num(X(d)) + "," + Num(Y(*line.values[d])) + " ";
      } else {
        draw();
      }
    }
    // A run that reaches the last day has no missing day after it to end it, and would be lost
    // without this call.
    draw();
  }
  svg += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"none\" stroke=\"#909090\"/>\n",
                     Num(left), Num(top), Num(right - left), Num(bottom - top));
  svg += "</g>\n";
  return svg;
}

}  // namespace

// Gathers the met file's hours into daily values, takes the shading from the ledger rows and
// stacks two or three panels in one picture. The curves of temperature and wind do not need a
// ledger; without rows they are drawn unshaded.
std::string SeriesSection(const metfile::MetFile& met, const LedgerRows* rows, bool mixing_ledger) {
  const int year = FourDigitYear(met);
  const std::size_t days = LeapYear(year) ? 366 : 365;
  DailyLine mean{"daily mean", "#b2182b", false, std::vector<std::optional<double>>(days + 1)};
  DailyLine low{"daily minimum", "#b2182b", false, std::vector<std::optional<double>>(days + 1)};
  DailyLine high{"daily maximum", "#b2182b", false, std::vector<std::optional<double>>(days + 1)};
  DailyLine speed{"daily mean wind speed", "#3182bd", false, std::vector<std::optional<double>>(days + 1)};
  // Starting values beyond any real temperature. If they survive because no hour had a category,
  // the description below recognises them by their size and prints 0.0.
  double warmest = -1e9, coldest = 1e9;
  for (const metfile::DailyRecord& day : met.days) {
    const std::size_t d = DayOfYear(day);
    if (d < 1 || d > days) continue;
    double sum = 0, wind = 0, most = -1e9, least = 1e9;
    std::size_t n = 0;
    for (std::size_t h = 0; h < metfile::kHoursPerDay; ++h) {
      if (day.KST[h] == 0) continue;  // a skipped hour holds no values
      // From kelvin to degrees Celsius.
      const double t = static_cast<double>(day.TEMP[h]) - 273.15;
      sum += t;
      wind += day.SPEED[h];
      most = std::max(most, t);
      least = std::min(least, t);
      ++n;
    }
    // Days with nothing but skipped hours keep their empty entries, which breaks the curve there
    // and avoids a division by zero.
    if (n == 0) continue;
    mean.values[d] = sum / static_cast<double>(n);
    low.values[d] = least;
    high.values[d] = most;
    speed.values[d] = wind / static_cast<double>(n);
    warmest = std::max(warmest, most);
    coldest = std::min(coldest, least);
  }
  // One set of shades serves both the temperature and the wind panel, since ShadesOf looks at a
  // line as a whole: a day may be shaded under the wind although another field was filled.
  const DayShades shades = ShadesOf(rows, days);
  // The mixing heights have shades of their own because they are judged by day, not by hour line:
  // a day is either fully shaded or not at all.
  DayShades mixing_shades{std::vector<double>(days + 1, 0.0), std::vector<double>(days + 1, 0.0)};
  DailyLine morning{"morning", "#08519c", false, std::vector<std::optional<double>>(days + 1)};
  DailyLine afternoon{"afternoon", "#d95f02", true, std::vector<std::optional<double>>(days + 1)};
  std::size_t interpolated_days = 0;
  if (rows != nullptr) {
    for (const LedgerDay& day : rows->days) {
      // Counted from 1 January of the row's own year, which starts at 1: 1983-03-01 is 59 days
      // later and becomes day 60.
      const auto d = static_cast<std::size_t>(
          (std::chrono::sys_days{std::chrono::year(day.year) / day.month / day.day} -
           std::chrono::sys_days{std::chrono::year(day.year) / 1 / 1})
              .count() +
          1);
      if (d < 1 || d > days) continue;
      morning.values[d] = day.morning_m;
      afternoon.values[d] = day.afternoon_m;
      // Shades the days whose heights do not count and also those that count but were
      // interpolated. Both use the one light colour, and the carried list stays zero.
      if (!metcore::CountsTowardsCompleteness(day.Counted()) || day.Counted() == Origin::kInterpolated) {
        mixing_shades.interpolated[d] = 1.0;
        ++interpolated_days;
      }
    }
  }
  const double width = 1000, panel = 200;
  // The flag alone is not enough; a ledger without any day would give an empty panel, so the
  // figure then stays at two.
  const bool with_mixing = mixing_ledger && rows != nullptr && !rows->days.empty();
  const std::size_t panels = with_mixing ? 3 : 2;
  std::size_t carried_days = 0, interpolated_hour_days = 0;
  for (std::size_t d = 1; d <= days; ++d) {
    // The comparison adds 0 or 1. A day can be in both sums when some of its lines were carried
    // and others interpolated.
    carried_days += shades.carried[d] > 0;
    interpolated_hour_days += shades.interpolated[d] > 0;
  }
  // The 30 units below the last panel hold the legend: three panels make a height of 630, with the
  // legend's text at 614.
  std::string svg = SvgPicture(
      width, panel * static_cast<double>(panels) + 30, "the year as daily series",
      fmt::format("Daily temperature from {:.1f} to {:.1f} °C; {} days with carried hours, {} with interpolated "
                  "hours{}",
                  coldest < 1e8 ? coldest : 0.0, warmest > -1e8 ? warmest : 0.0, carried_days, interpolated_hour_days,
                  with_mixing ? fmt::format("; {} days of mixing heights not computed from a sounding",
                                            interpolated_days)
                              : ""));
  // Just the mean is a curve here. The minimum and maximum are passed as the band's edges, which
  // also widen the axis.
  svg += DailyPanel(0, width, panel, "Temperature: daily mean, with the band from minimum to maximum", "°C", days,
                    {mean}, &low, &high, shades);
  svg += DailyPanel(panel, width, panel, "Wind speed: daily mean", "m/s", days, {speed}, nullptr, nullptr, shades);
  if (with_mixing)
    svg += DailyPanel(2 * panel, width, panel, "Mixing heights: morning (solid) and afternoon (dashed)", "m", days,
                      {morning, afternoon}, nullptr, nullptr, mixing_shades);
  const double legend = panel * static_cast<double>(panels) + 14;
  // The numbered places let the two legend entries share one height; the boxes begin 9 units above
  // the base line of their text.
  svg += fmt::format(
      "<rect x=\"56\" y=\"{0}\" width=\"14\" height=\"10\" fill=\"{1}\" fill-opacity=\"0.6\"/><text x=\"74\" "
      "y=\"{2}\" font-size=\"11\">days with carried hours</text>\n<rect x=\"260\" y=\"{0}\" width=\"14\" "
      "height=\"10\" fill=\"{3}\" fill-opacity=\"0.6\"/><text x=\"278\" y=\"{2}\" font-size=\"11\">days with "
      "interpolated hours (mixing heights: days not computed from their own sounding)</text>\n",
      Num(legend - 9), kCarriedColour, Num(legend), kInterpolatedColour);
  svg += "</svg>\n";
  std::string html = "<section id=\"series\">\n<h2>The year as series</h2>\n<figure id=\"fig-series\">\n" + svg;
  html += "<figcaption>Daily values of the met file's hours with a stability category. Shaded days rest on filled "
          "values: a carried stretch repeats nearby days and is not weather.";
  if (rows == nullptr || rows->hours.empty()) html += " No hour ledger was given, so no day is shaded.";
  if (!with_mixing)
    html += " No mixing-height ledger was given, so the daily mixing heights are not drawn.";
  html += "</figcaption>\n</figure>\n</section>\n";
  return html;
}

// Draws on two sources: the category tables are counted here from the met file's days, while the
// joint tables and their roses come from the counts handed in. The caller has to make those counts
// from the same met file, or the two halves will disagree.
std::string FrequenciesSection(const metfile::MetFile& met, const JointCounts& counts) {
  std::array<std::array<std::size_t, 12>, 8> by_month{};
  std::array<std::array<std::size_t, 24>, 8> by_hour{};
  for (const metfile::DailyRecord& day : met.days) {
    for (std::size_t h = 0; h < metfile::kHoursPerDay; ++h) {
      // The clamp guards the index: a negative category would land in row 0 with the skipped
      // hours, one above 7 in row 7.
      const auto category = static_cast<std::size_t>(std::clamp(day.KST[h], 0, 7));
      // A month outside 1 to 12 is likewise pulled to the nearest end, so an odd record cannot
      // write outside the table.
      ++by_month[category][static_cast<std::size_t>(std::clamp(day.IMO, 1, 12) - 1)];
      ++by_hour[category][h];
    }
  }
  std::string html = "<section id=\"frequencies\">\n<h2>Frequencies</h2>\n";
  auto category_table = [&html](std::string_view id, std::string_view across, std::size_t columns,
                                const auto& table, const auto& label) {
    html += fmt::format("<table class=\"numbers\" id=\"{}\">\n<thead><tr><th>category</th>", id);
    for (std::size_t c = 0; c < columns; ++c) html += "<th>" + label(c) + "</th>";
    html += fmt::format("<th>year</th></tr></thead>\n<tbody>\n", across);
    std::array<std::size_t, 24> totals{};
    std::size_t all = 0;
    for (std::size_t k = 0; k <= 7; ++k)
      for (std::size_t c = 0; c < columns; ++c) {
        totals[c] += table[k][c];
        all += table[k][c];
      }
    for (std::size_t k = 1; k <= 7; ++k) {
      std::size_t row_total = 0;
      html += fmt::format("<tr><th>{} ({})</th>", k, kCategoryLetters[k - 1]);
      for (std::size_t c = 0; c < columns; ++c) {
        row_total += table[k][c];
        html += fmt::format("<td>{}<small>{}</small></td>", table[k][c],
                            totals[c] ? Percent(static_cast<double>(table[k][c]) / static_cast<double>(totals[c]))
                                      : "-");
      }
      html += fmt::format("<td>{}<small>{}</small></td></tr>\n", row_total,
                          all ? Percent(static_cast<double>(row_total) / static_cast<double>(all)) : "-");
    }
    std::size_t skipped = 0;
    html += "<tr><th>skipped</th>";
    for (std::size_t c = 0; c < columns; ++c) {
      skipped += table[0][c];
      html += fmt::format("<td>{}</td>", table[0][c]);
    }
    html += fmt::format("<td>{}</td></tr>\n</tbody>\n</table>\n", skipped);
  };
  html += "<h3>Stability categories by month</h3>\n";
  category_table("categories-by-month", "month", 12, by_month,
                 [](std::size_t m) { return std::string(kMonthNames[m]); });
  html += "<p class=\"caption\">Hours of each category in each month, and under each the share of that month's "
          "hours with a category.</p>\n<h3>Stability categories by hour of the day</h3>\n";
  // Hours of the day across would not fit a printed page: hours down instead.
  std::array<std::array<std::size_t, 8>, 24> hours_down{};
  for (std::size_t k = 0; k <= 7; ++k)
    for (std::size_t h = 0; h < 24; ++h) hours_down[h][k] = by_hour[k][h];
  html += "<table class=\"numbers\" id=\"categories-by-hour\">\n<thead><tr><th>hour (LST)</th>";
  for (std::size_t k = 1; k <= 7; ++k) html += fmt::format("<th>{} ({})</th>", k, kCategoryLetters[k - 1]);
  html += "<th>skipped</th></tr></thead>\n<tbody>\n";
  for (std::size_t h = 0; h < 24; ++h) {
    // The skipped hours of column 0 are left out of this total, so the shares of the seven
    // categories in a row add up to 100 % apart from rounding. An hour without any category shows
    // dashes.
    std::size_t total = 0;
    for (std::size_t k = 1; k <= 7; ++k) total += hours_down[h][k];
    html += fmt::format("<tr><th>{}</th>", h + 1);
    for (std::size_t k = 1; k <= 7; ++k)
      html += fmt::format("<td>{}<small>{}</small></td>", hours_down[h][k],
                          total ? Percent(static_cast<double>(hours_down[h][k]) / static_cast<double>(total)) : "-");
    html += fmt::format("<td>{}</td></tr>\n", hours_down[h][0]);
  }
  html += "</tbody>\n</table>\n";

  // The joint frequency: one table per category beside its rose.
  const StarTable star = JointFrequency(counts);
  html += fmt::format(
      "<h3>Joint frequency of category, direction and speed class</h3>\n<p class=\"caption\">Percent of the {} "
      "hours counted (categories 6 and 7 together), each category's calms spread over the lowest speed class as "
      "metprep star spreads them; the same numbers as metprep star --csv.</p>\n",
      star.counted);
  for (std::size_t c = 0; c < static_cast<std::size_t>(kCategories); ++c) {
    // RoseOf numbers the categories from 1, the star table from 0; the rose and the table beside
    // it meet through this c + 1.
    const RoseCounts rose = RoseOf(counts, static_cast<int>(c + 1));
    // The last group holds categories 6 and 7 together, so it needs a title of its own instead of
    // a single letter.
    const std::string title = c + 1 == kCategories ? std::string("Categories 6 and 7 (F, G)")
                                                   : fmt::format("Category {} ({})", c + 1, kCategoryLetters[c]);
    html += "<div class=\"joint\">\n<figure>\n" +
            SvgPicture(300, 320, "wind rose, " + title,
                    fmt::format("{} hours, {} calm", rose.counted, rose.calms)) +
            RoseGroup(rose, 150, 170, 105, title) + "</svg>\n<figcaption>" + title +
            ": the rose of the table beside it.</figcaption>\n</figure>\n";
    html += fmt::format("<table class=\"numbers joint-table\" data-category=\"{}\">\n<thead><tr><th>from</th>", c + 1);
    for (std::size_t k = 0; k < static_cast<std::size_t>(kSpeedClasses); ++k)
      html += fmt::format("<th>{}</th>", kClassKnots[k]);
    html += "<th>all</th></tr></thead>\n<tbody>\n";
    for (std::size_t s = 0; s < static_cast<std::size_t>(kSectors); ++s) {
      // Sums the unrounded fractions, so the last column can differ in its final digit from the
      // sum of the printed cells: three cells of 0.124 % print as 0.12 each, and their sum as
      // 0.37.
      double sector = 0;
      html += fmt::format("<tr><th>{}</th>", kSectorNames[s]);
      for (std::size_t k = 0; k < static_cast<std::size_t>(kSpeedClasses); ++k) {
        sector += star.fraction[c][s][k];
        html += fmt::format("<td>{:.2f}</td>", 100 * star.fraction[c][s][k]);
      }
      html += fmt::format("<td>{:.2f}</td></tr>\n", 100 * sector);
    }
    html += "</tbody>\n</table>\n</div>\n";
  }
  html += "</section>\n";
  return html;
}

// The first two figures use the counts handed in. The seasons and the day and night roses count
// the met file again, each with its own choice of hours.
std::string RosesSection(const metfile::MetFile& met, const JointCounts& counts, const Provenance& provenance) {
  const std::string station_year = StationYear(met);
  std::string html = "<section id=\"roses\">\n<h2>Wind roses</h2>\n";
  html += "<figure id=\"fig-rose\">\n" + RoseSvg(counts, false, station_year, false) +
          "<figcaption>Wind rose of every hour: the longest petal is the prevailing direction the wind blows from; "
          "a large calm share in the centre means poor dispersion.</figcaption>\n</figure>\n";
  html += "<figure id=\"fig-rose-stability\">\n" + RoseSvg(counts, true, station_year, false) +
          "<figcaption>Wind roses by stability category: stable hours (E, F) should be light winds, often from a "
          "drainage direction; strong winds belong with neutral D.</figcaption>\n</figure>\n";
  // One rose a season.
  static constexpr std::array<std::pair<MonthRange, std::string_view>, 4> kSeasons{
      std::pair{MonthRange{12, 2}, "Winter (DJF)"}, std::pair{MonthRange{3, 5}, "Spring (MAM)"},
      std::pair{MonthRange{6, 8}, "Summer (JJA)"}, std::pair{MonthRange{9, 11}, "Autumn (SON)"}};
  // Opened with an empty description, because the numbers for it are known only once the four
  // roses have been counted.
  std::string seasons = SvgPicture(1000, 330, "wind roses by season", "");
  std::string description;
  for (std::size_t s = 0; s < kSeasons.size(); ++s) {
    const RoseCounts rose = RoseOf(CountHours(met, kSeasons[s].first));
    // Four columns of 250 units, with the roses centred at 125, 375, 625 and 875.
    seasons += RoseGroup(rose, 125 + 250 * static_cast<double>(s), 170, 95, std::string(kSeasons[s].second));
    description += fmt::format("{}{}: {} hours, {} calm", s ? "; " : "", kSeasons[s].second, rose.counted, rose.calms);
  }
  // Puts the collected text into the empty element, whose 13 characters are replaced. This depends
  // on SvgPicture writing exactly that element for an empty description; if it were not found,
  // replace would throw std::out_of_range.
  seasons.replace(seasons.find("<desc></desc>"), 13, "<desc>" + XmlEscape(description) + "</desc>");
  seasons += "</svg>\n";
  html += "<figure id=\"fig-rose-seasons\">\n" + seasons + SpeedLegendSvg() +
          "<figcaption>Wind roses by season (months of the met file's days): a season unlike the others shows where "
          "a year of data would mislead a model run on part of it.</figcaption>\n</figure>\n";
  if (provenance.latitude && provenance.longitude && provenance.zone) {
    std::size_t polar = 0;
    // One entry an hour: 1 for day, 0 for night, -1 for undecided. Starting at -1 keeps hours that
    // are not reached below out of both roses.
    std::vector<std::vector<int>> light(met.days.size(), std::vector<int>(24, -1));
    for (std::size_t d = 0; d < met.days.size(); ++d) {
      for (std::size_t h = 0; h < 24; ++h) {
        const std::optional<bool> day =
            Daylight(met, d, h, *provenance.latitude, *provenance.longitude, *provenance.zone);
        // Ends the day at its first hour without an answer, so the day is counted once in the
        // caption's number and its remaining hours stay undecided.
        if (!day) {
          ++polar;
          break;
        }
        light[d][h] = *day ? 1 : 0;
      }
    }
    // CountHours hands the predicate the day's and the hour's index, the same ones that fill the
    // table above. Night is asked for as 0 and not as "not 1", or the undecided hours would be
    // counted as night.
    const RoseCounts day = RoseOf(CountHours(met, [&light](std::size_t d, std::size_t h) { return light[d][h] == 1; }));
    const RoseCounts night =
        RoseOf(CountHours(met, [&light](std::size_t d, std::size_t h) { return light[d][h] == 0; }));
    std::string svg = SvgPicture(
        640, 330, "wind roses of day and night hours",
        fmt::format("day: {} hours, {} calm; night: {} hours, {} calm", day.counted, day.calms, night.counted,
                    night.calms));
    svg += RoseGroup(day, 160, 170, 100, "Day (sun above the horizon)");
    svg += RoseGroup(night, 480, 170, 100, "Night");
    svg += "</svg>\n";
    html += "<figure id=\"fig-rose-day-night\">\n" + svg + SpeedLegendSvg() +
            fmt::format("<figcaption>Wind roses of the hours with the sun above the horizon at the station and of "
                        "the others{}: a night rose of light winds from one side is the drainage flow of stable "
                        "nights.</figcaption>\n</figure>\n",
                        polar ? fmt::format(" ({} days without sunrise or sunset left out)", polar) : "");
  } else {
    html += "<p class=\"missing\">No position and zone given (--lat, --lon, --zone): the day and night roses cannot "
            "be drawn.</p>\n";
  }
  html += "</section>\n";
  return html;
}

// Sums up in one line of text which months hold carried hours. The result is empty without rows
// and also when nothing was carried, so a caller can test it to see whether there is anything to
// say.
std::string CarriedMonths(const LedgerRows* rows) {
  if (rows == nullptr) return "";
  std::array<std::size_t, 12> lines{}, carried{};
  for (const LedgerHour& row : rows->hours) {
    if (row.met_month == 0) continue;
    ++lines[static_cast<std::size_t>(row.met_month - 1)];
    // Adds 1 for a line with any carried field, so a line counts once however many of its fields
    // were carried.
    carried[static_cast<std::size_t>(row.met_month - 1)] += row.AnyOf(Origin::kCarried);
  }
  std::string text;
  for (std::size_t m = 0; m < 12; ++m) {
    if (carried[m] == 0) continue;
    // A month with a carried line has at least that one line, so the division is sound after the
    // test above. In May, 186 carried of 744 lines give "May: 25 % of hours carried".
    text += fmt::format("{}{}: {:.0f} % of hours carried", text.empty() ? "" : "; ", kMonthNames[m],
                        100.0 * static_cast<double>(carried[m]) / static_cast<double>(lines[m]));
  }
  return text;
}

}  // namespace outputs
