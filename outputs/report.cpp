// The report page: the completeness table, the roses, the categories by
// hour and by month, the mixing heights by season and the monthly means,
// each figure drawn as inline SVG with its caption.
#include "outputs/report.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <optional>
#include <ostream>

#include "metcore/input_file.h"
#include "metcore/ledger.h"
#include "outputs/ledger_rows.h"
#include "outputs/met_input.h"
#include "outputs/report_sections.h"
#include "outputs/rose.h"
#include "outputs/star.h"
#include "outputs/svg.h"

namespace outputs {

namespace {

constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 4> kSeasons{"Winter (Dec–Feb)", "Spring (Mar–May)", "Summer (Jun–Aug)",
                                                   "Autumn (Sep–Nov)"};

// December wraps to 0 and so joins January and February: 12, 1 and 2 give 0, 3 gives 1, 11 gives
// 3. In a file of one year, winter is therefore made of that year's own three months, not of three
// consecutive ones.
int SeasonOf(int month) { return (month % 12) / 3; }

// A figure of the page: its drawing, then its caption.
std::string Figure(std::string_view id, const std::string& drawing, std::string_view caption) {
  // The three arguments go into the page as they stand, without escaping, so a caller must pass
  // markup that is already valid HTML.
  std::string html = "<figure id=\"";
  html += id;
  html += "\">\n";
  html += drawing;
  html += "<figcaption>";
  html += caption;
  html += "</figcaption>\n</figure>\n";
  return html;
}

}  // namespace

void CountLedger(const std::string& text, const std::string& name, int year, metcore::Completeness& completeness,
                 metcore::Diagnostics& diagnostics) {
  LedgerRows rows;
  // The error count before reading is kept, because `diagnostics` may already hold errors of
  // earlier inputs. Only an increase tells that this ledger failed, and then none of its rows are
  // counted.
  const std::size_t errors = diagnostics.errors();
  ReadLedgerRows(text, name, year, rows, diagnostics);
  if (diagnostics.errors() == errors) CountRows(rows, completeness);
}

// One pass over the days fills the sums and counts that the figures later divide. IMO must be 1 to
// 12 and KST 0 to 7, since both are used as array indexes without a check.
YearSummary Summarise(const metfile::MetFile& met) {
  YearSummary summary;
  for (const metfile::DailyRecord& day : met.days) {
    const auto month = static_cast<std::size_t>(day.IMO - 1);
    const auto season = static_cast<std::size_t>(SeasonOf(day.IMO));
    const std::size_t quarter = month / 3;
    for (std::size_t h = 0; h < metfile::kHoursPerDay; ++h) {
      // This is counted before the skip test, so quarter_hours includes the skipped hours and can
      // serve as the denominator for quarter_counted.
      ++summary.quarter_hours[quarter];
      const auto category = static_cast<std::size_t>(day.KST[h]);
      // Category 0 marks a skipped hour. Leaving here keeps its heights, temperature and speed out
      // of the sums, and season_hours and month_hours then count exactly the hours that were
      // summed.
      if (category == 0) {
        ++summary.skipped;
        continue;
      }
      ++summary.quarter_counted[quarter];
      ++summary.category_by_hour[category][h];
      ++summary.category_by_month[category][month];
      summary.hlh1_sum[season][h] += day.HLH1[h];
      summary.hlh2_sum[season][h] += day.HLH2[h];
      ++summary.season_hours[season][h];
      summary.temperature_sum[month] += day.TEMP[h];
      summary.speed_sum[month] += day.SPEED[h];
      ++summary.month_hours[month];
    }
  }
  return summary;
}

namespace {

// White to dark blue for a share of 0 to 1.
std::string Shade(double share) {
  share = std::clamp(share, 0.0, 1.0);
  const auto mix = [share](int light, int dark) {
    // The square root spreads out the small shares, which would look almost white on a linear
    // scale. A share of 0.25 is mixed half way: red goes from 255 to 132, green to 152 and blue to
    // 181.
    return static_cast<int>(std::lround(light + (dark - light) * std::sqrt(share)));
  };
  return fmt::format("#{:02x}{:02x}{:02x}", mix(255, 8), mix(255, 48), mix(255, 107));
}

// Categories count from 1 and the letters from 0, so 1 gives "1 (A)" and 7 gives "7 (G)". Category
// 0 has no letter and must not be passed.
std::string CategoryLabel(std::size_t category) {
  return fmt::format("{} ({})", category, kCategoryLetters[category - 1]);
}

// The share of each category at each hour of the day, as a heat map.
std::string CategoryByHour(const YearSummary& summary) {
  const double left = 70, top = 40, cell_w = 38, cell_h = 28;
  // The hours of the day that have unstable hours (A to C) at all.
  int first_unstable = 0, last_unstable = 0;
  // Hours are kept as 1 to 24, which leaves 0 free to mean that no unstable hour was found. Only
  // the first and the last are recorded, so hours between them may have none.
  for (std::size_t h = 0; h < 24; ++h) {
    const std::size_t unstable =
        summary.category_by_hour[1][h] + summary.category_by_hour[2][h] + summary.category_by_hour[3][h];
    if (unstable == 0) continue;
    if (first_unstable == 0) first_unstable = static_cast<int>(h) + 1;
    last_unstable = static_cast<int>(h) + 1;
  }
  // The size follows from the grid: 70 + 24 * 38 + 20 = 1002 wide and 40 + 7 * 28 + 60 = 296 high,
  // the last 60 leaving room for the note under the cells. A change of cell size carries through
  // here.
  std::string svg = SvgPicture(left + 24 * cell_w + 20, top + 7 * cell_h + 60, "stability category by hour of day",
                            first_unstable == 0
                                ? std::string("no unstable hour (A to C) in the year")
                                : fmt::format("unstable hours (A to C) from hour {} to hour {} of the day; the "
                                              "table of categories by hour gives every number",
                                              first_unstable, last_unstable));
  for (int h = 0; h < 24; ++h) {
    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"11\" text-anchor=\"middle\">{}</text>\n",
                       Num(left + cell_w * (h + 0.5)), Num(top - 8), h + 1);
  }
  svg += fmt::format(
      "<text x=\"{}\" y=\"14\" font-size=\"12\" text-anchor=\"middle\" fill=\"#555555\">hour of the day "
      "(local standard time)</text>\n",
      Num(left + 12 * cell_w));
  for (std::size_t c = 1; c <= 7; ++c) {
    const double y = top + cell_h * static_cast<double>(c - 1);
    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"12\" text-anchor=\"end\">{}</text>\n", Num(left - 8),
                       Num(y + cell_h / 2 + 4), CategoryLabel(c));
    for (std::size_t h = 0; h < 24; ++h) {
      // The total is taken over the seven categories of the one hour, so a column adds up to 100
      // percent, not a row. An hour with nothing counted has a total of 0 and gets a share of 0
      // instead of a division by zero.
      std::size_t hour_total = 0;
      for (std::size_t k = 1; k <= 7; ++k) hour_total += summary.category_by_hour[k][h];
      const double share =
          hour_total > 0 ? static_cast<double>(summary.category_by_hour[c][h]) / static_cast<double>(hour_total) : 0.0;
      const double x = left + cell_w * static_cast<double>(h);
      svg += fmt::format(
          "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\" stroke=\"#ffffff\"><title>"
          "hour {}, category {}: {:.1f} %</title></rect>\n",
          Num(x), Num(y), Num(cell_w), Num(cell_h), Shade(share), h + 1, CategoryLabel(c), 100 * share);
      // Below half a percent the number would round to 0, so the cell stays blank; its title still
      // gives the share to one decimal. Above 0.35 the fill is dark enough that the number turns
      // white.
      if (share >= 0.005) {
        svg += fmt::format(
            "<text x=\"{}\" y=\"{}\" font-size=\"10\" text-anchor=\"middle\" fill=\"{}\">{:.0f}</text>\n",
            Num(x + cell_w / 2), Num(y + cell_h / 2 + 4), share > 0.35 ? "#ffffff" : "#222222", 100 * share);
      }
    }
  }
  svg += fmt::format(
      "<text x=\"{}\" y=\"{}\" font-size=\"11\" fill=\"#555555\">Numbers: percent of that hour's "
      "hours in the category; darker is more.</text>\n",
      Num(left), Num(top + 7 * cell_h + 24));
  svg += "</svg>\n";
  return svg;
}

// Stacked bars: the share of each category in each month.
std::string CategoryByMonth(const YearSummary& summary) {
  const double left = 50, top = 20, plot_w = 720, plot_h = 240, bar_w = 42;
  std::string stable_by_month;
  // This first pass only builds the text description. A month with no counted hours is listed as 0
  // %, and the comma is put before every month but the first.
  for (std::size_t m = 0; m < 12; ++m) {
    std::size_t total = 0, stable = 0;
    for (std::size_t c = 1; c <= 7; ++c) total += summary.category_by_month[c][m];
    for (std::size_t c = 5; c <= 7; ++c) stable += summary.category_by_month[c][m];
    stable_by_month += fmt::format("{}{} {:.0f} %", m ? ", " : "", kMonths[m],
                                   total ? 100.0 * static_cast<double>(stable) / static_cast<double>(total) : 0.0);
  }
  std::string svg = SvgPicture(left + plot_w + 170, top + plot_h + 50, "stability category by month",
                            "stable hours (E to G) by month: " + stable_by_month);
  for (int p = 0; p <= 100; p += 25) {
    // SVG's y grows downwards, so the percentage is subtracted from 1: 0 % lies at y = 260 and 100
    // % at y = 20.
    const double y = top + plot_h * (1 - p / 100.0);
    svg += fmt::format("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"#e0e0e0\"/>\n", Num(left), Num(y),
                       Num(left + plot_w), Num(y));
    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"11\" text-anchor=\"end\">{} %</text>\n", Num(left - 6),
                       Num(y + 4), p);
  }
  for (std::size_t m = 0; m < 12; ++m) {
    std::size_t total = 0;
    for (std::size_t c = 1; c <= 7; ++c) total += summary.category_by_month[c][m];
    // Each month has a slot of 720 / 12 = 60, with the bar of 42 centred in it: January starts at
    // 50 + 30 - 21 = 59.
    const double x = left + (plot_w / 12) * (static_cast<double>(m) + 0.5) - bar_w / 2;
    // The lower edge of the next piece of the stack. It begins on the 0 % line and moves up by the
    // height of each piece drawn, so category 1 lies at the base and 7 at the top.
    double bottom = top + plot_h;
    // The test of `total` in the loop condition keeps an empty month from dividing by zero; such a
    // month still gets its label below.
    for (std::size_t c = 1; c <= 7 && total > 0; ++c) {
      const double share = static_cast<double>(summary.category_by_month[c][m]) / static_cast<double>(total);
      if (share <= 0) continue;
      const double h = plot_h * share;
      svg += fmt::format(
          "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\" stroke=\"#ffffff\" "
          "stroke-width=\"0.5\"><title>{}, category {}: {:.1f} %</title></rect>\n",
          Num(x), Num(bottom - h), Num(bar_w), Num(h), CategoryColour(static_cast<int>(c)), kMonths[m],
          CategoryLabel(c), 100 * share);
      // Must come after the rectangle, which is placed from the old edge: a share of 0.25 is 60
      // high, so a first piece runs from 260 up to 200 and the next one starts at 200.
      bottom -= h;
    }
    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"11\" text-anchor=\"middle\">{}</text>\n",
                       Num(x + bar_w / 2), Num(top + plot_h + 16), kMonths[m]);
  }
  for (std::size_t c = 1; c <= 7; ++c) {
    // The key runs in the order of the stack, with category 7 uppermost at y = 40 and category 1
    // lowest at y = 184.
    const double y = top + 20 + 24 * static_cast<double>(7 - c);
    svg += fmt::format(
        "<rect x=\"{}\" y=\"{}\" width=\"16\" height=\"14\" fill=\"{}\" stroke=\"#808080\" "
        "stroke-width=\"0.5\"/>\n",
        Num(left + plot_w + 24), Num(y), CategoryColour(static_cast<int>(c)));
    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"12\">{}</text>\n", Num(left + plot_w + 46), Num(y + 12),
                       CategoryLabel(c));
  }
  svg += "</svg>\n";
  return svg;
}

// One series of a LinePanel. The name is not drawn by the panel, so a chart with several series
// needs its own key.
struct Line {
  std::string name;
  std::string colour;
  // Applies to a polyline only; bars ignore it.
  bool dashed = false;
  // One entry per label of the x axis, in the same order. An empty entry stands for no data and
  // must be kept, since the position in the vector decides where a value is drawn.
  std::vector<std::optional<double>> values;
};

// One line chart panel at (x, y) inside an SVG, with its own axes.
std::string LinePanel(double x, double y, double w, double h, const std::string& title,
                      const std::vector<std::string>& x_labels, const std::vector<Line>& lines, double y_max,
                      const std::string& unit, bool bars = false) {
  // Starting from 0 keeps zero on the axis when every value is positive, and a negative value,
  // such as a winter temperature, pulls the axis lower. The upper end is not searched for: the
  // caller passes `y_max`, so several panels can share one scale.
  double y_min = 0.0;
  for (const Line& line : lines)
    for (const auto& v : line.values)
      if (v) y_min = std::min(y_min, *v);
  // Ticks over the whole range from the lowest value (or 0) to the highest,
  // at most a handful of them whatever the values.
  const std::vector<double> span = NiceTicks(std::max(y_max, 0.0) - y_min, 5);
  // Only the spacing is taken from NiceTicks, as its second entry; the ticks themselves are laid
  // out below from y_min. With fewer than two entries the spacing falls back to 1.
  const double tick = span.size() > 1 ? span[1] : 1.0;
  std::vector<double> all_ticks;
  // Rounds down to a whole number of ticks, so the lowest value lies on or above the bottom line:
  // a minimum of -4 with ticks of 5 gives -1, and the axis begins at -5.
  const double first = std::floor(y_min / tick);
  // The loop goes on until a tick reaches y_max, with 13 ticks at most. For ticks of 5 from -5 and
  // a y_max of 23 it stops at 25. Requiring i >= 1 gives at least two ticks, so `hi` is above `lo`
  // and the scale below does not divide by zero.
  for (int i = 0; i <= 12; ++i) {
    // Multiplying, rather than adding the spacing again and again, makes the zero tick exactly 0,
    // which the comparison that darkens the zero line relies on.
    all_ticks.push_back((first + i) * tick);
    if (i >= 1 && all_ticks.back() >= y_max) break;
  }
  const double lo = all_ticks.front(), hi = all_ticks.back();
  const double left = x + 52, right = x + w - 8, top = y + 24, bottom = y + h - 26;
  // Turns a value into a height on the page: `lo` falls on the bottom edge and `hi` on the top
  // edge.
  const auto Y = [&](double v) { return bottom - (v - lo) / (hi - lo) * (bottom - top); };
  // The width is shared equally among the labels, so there must be at least one. A panel 500 wide
  // has 440 left for the plot, or about 18.3 for each of 24 hours, and X gives the middle of a
  // slot.
  const double step = (right - left) / static_cast<double>(x_labels.size());
  const auto X = [&](std::size_t i) { return left + step * (static_cast<double>(i) + 0.5); };
  std::string svg = "<g class=\"panel\">\n";
  svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"13\" font-weight=\"bold\">{}</text>\n", Num(left),
                     Num(y + 14), XmlEscape(title));
  for (double t : all_ticks) {
    svg += fmt::format("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"{}\"/>\n", Num(left), Num(Y(t)),
                       Num(right), Num(Y(t)), t == 0 ? "#909090" : "#e4e4e4");
    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"10\" text-anchor=\"end\">{}</text>\n", Num(left - 5),
                       Num(Y(t) + 3), Num(t));
  }
  svg += fmt::format(
      "<text x=\"{}\" y=\"{}\" font-size=\"10\" text-anchor=\"middle\" transform=\"rotate(-90 {} {})\">{}</text>\n",
      Num(x + 10), Num((top + bottom) / 2), Num(x + 10), Num((top + bottom) / 2), XmlEscape(unit));
  const std::size_t label_every = x_labels.size() > 12 ? 3 : 1;
  for (std::size_t i = 0; i < x_labels.size(); ++i) {
    // With more than 12 labels only the indexes 2, 5, 8 and so on are written, which for hours are
    // 3, 6, 9 up to 24. With 12 or fewer, every label is written.
    if (i % label_every != (label_every == 1 ? 0 : 2)) continue;
    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"10\" text-anchor=\"middle\">{}</text>\n", Num(X(i)),
                       Num(bottom + 14), XmlEscape(x_labels[i]));
  }
  for (const Line& line : lines) {
    if (bars) {
      for (std::size_t i = 0; i < line.values.size(); ++i) {
        if (!line.values[i]) continue;
        const double v = *line.values[i];
        // A bar spans from the zero line to its value. SVG allows no negative height, so the
        // smaller y is taken as the upper edge and the absolute difference as the height, which
        // also holds for a value below zero.
        svg += fmt::format(
            "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"><title>{}: {:.2f} {}</title></rect>\n",
            Num(X(i) - step * 0.35), Num(std::min(Y(v), Y(0))), Num(step * 0.7), Num(std::fabs(Y(v) - Y(0))),
            line.colour, XmlEscape(x_labels[i]), v, XmlEscape(unit));
      }
      continue;
    }
    std::string points;
    for (std::size_t i = 0; i < line.values.size(); ++i) {
      // A missing value adds no point, so the line runs straight between the neighbours on either
      // side of it.
      if (!line.values[i]) continue;
      points += Num(X(i)) + "," + Num(Y(*line.values[i])) + " ";
    }
    // A series without a single value draws nothing. The test also has to precede pop_back, which
    // is undefined on an empty string; pop_back drops the trailing space.
    if (points.empty()) continue;
    points.pop_back();
    svg += fmt::format("<polyline points=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"2\"{}/>\n", points,
                       line.colour, line.dashed ? " stroke-dasharray=\"6,3\"" : "");
  }
  // The frame comes last so that it lies on top of the grid and the series.
  svg += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"none\" stroke=\"#909090\"/>\n",
                     Num(left), Num(top), Num(right - left), Num(bottom - top));
  svg += "</g>\n";
  return svg;
}

std::vector<std::string> HourLabels() {
  std::vector<std::string> labels;
  for (int h = 1; h <= 24; ++h) labels.push_back(std::to_string(h));
  return labels;
}

// The braces choose the vector's constructor from two iterators, which builds a std::string from
// each string_view.
std::vector<std::string> MonthLabels() { return {kMonths.begin(), kMonths.end()}; }

// Takes the hourly means of both heights for each season and draws four panels to one common
// scale, so that the seasons can be compared by eye.
std::string MixingHeights(const YearSummary& summary) {
  double top = 0.0;
  std::array<Line, 8> lines;
  for (std::size_t s = 0; s < 4; ++s) {
    // Season s owns two neighbouring entries, HLH1 at 2 * s and HLH2 at 2 * s + 1: summer, season
    // 2, has 4 and 5. The peaks and the panels below rely on this layout.
    lines[2 * s] = {"HLH1", "#08519c", false, {}};
    lines[2 * s + 1] = {"HLH2", "#d95f02", true, {}};
    for (std::size_t h = 0; h < 24; ++h) {
      const std::size_t n = summary.season_hours[s][h];
      // An hour with nothing counted in the season gives an empty value, not a mean of 0, and
      // still takes its place so that the later hours stay in position.
      const std::optional<double> one =
          n ? std::optional(summary.hlh1_sum[s][h] / static_cast<double>(n)) : std::nullopt;
      const std::optional<double> two =
          n ? std::optional(summary.hlh2_sum[s][h] / static_cast<double>(n)) : std::nullopt;
      lines[2 * s].values.push_back(one);
      lines[2 * s + 1].values.push_back(two);
      if (one) top = std::max(top, *one);
      if (two) top = std::max(top, *two);
    }
  }
  const double panel_w = 500, panel_h = 220;
  std::string peaks;
  for (std::size_t s = 0; s < 4; ++s) {
    // Stays at 0 when the season has no data, so the description then says "0 m" for it.
    double peak = 0;
    for (const auto& v : lines[2 * s + 1].values)
      if (v) peak = std::max(peak, *v);
    peaks += fmt::format("{}{} {:.0f} m", s ? ", " : "", kSeasons[s], peak);
  }
  std::string svg = SvgPicture(2 * panel_w, 2 * panel_h + 30, "mixing heights by hour and season",
                            "highest hourly mean of HLH2 by season: " + peaks);
  for (std::size_t s = 0; s < 4; ++s) {
    // The remainder gives the column and the whole-number division the row: autumn, season 3, is
    // at x = 500 and y = 220. The division must be done before the conversion to double, or the
    // row would come out as a fraction.
    svg += LinePanel(panel_w * static_cast<double>(s % 2), panel_h * static_cast<double>(s / 2), panel_w, panel_h,
                     std::string(kSeasons[s]), HourLabels(), {lines[2 * s], lines[2 * s + 1]}, top, "m");
  }
  const double y = 2 * panel_h + 16;
  // One key serves the four panels. Its colours and dashes are written out again here and must be
  // changed together with those of the lines above.
  svg += fmt::format(
      "<line x1=\"60\" y1=\"{0}\" x2=\"90\" y2=\"{0}\" stroke=\"#08519c\" stroke-width=\"2\"/>"
      "<text x=\"96\" y=\"{1}\" font-size=\"12\">HLH1, mean of the hour</text>\n"
      "<line x1=\"300\" y1=\"{0}\" x2=\"330\" y2=\"{0}\" stroke=\"#d95f02\" stroke-width=\"2\" "
      "stroke-dasharray=\"6,3\"/><text x=\"336\" y=\"{1}\" font-size=\"12\">HLH2, mean of the hour</text>\n",
      Num(y), Num(y + 4));
  svg += "</svg>\n";
  return svg;
}

std::string MonthlyMeans(const YearSummary& summary) {
  Line temperature{"temperature", "#b2182b", false, {}};
  Line speed{"wind speed", "#3182bd", false, {}};
  // Both start at 0, so in a year whose monthly means are all below freezing the temperature axis
  // still reaches up to zero.
  double t_max = 0.0, s_max = 0.0;
  for (std::size_t m = 0; m < 12; ++m) {
    const std::size_t n = summary.month_hours[m];
    // Both series get an empty entry together, which keeps them aligned with the months and lets
    // the text below test the temperature alone before it reads both.
    if (n == 0) {
      temperature.values.push_back(std::nullopt);
      speed.values.push_back(std::nullopt);
      continue;
    }
    // The mean is formed in kelvins and then moved to Celsius: 288.15 becomes 15.0.
    const double t = summary.temperature_sum[m] / static_cast<double>(n) - 273.15;
    const double v = summary.speed_sum[m] / static_cast<double>(n);
    temperature.values.push_back(t);
    speed.values.push_back(v);
    t_max = std::max(t_max, t);
    s_max = std::max(s_max, v);
  }
  std::string means;
  for (std::size_t m = 0; m < 12; ++m) {
    if (temperature.values[m])
      means += fmt::format("{}{} {:.1f} °C {:.1f} m/s", means.empty() ? "" : ", ", kMonths[m], *temperature.values[m],
                           *speed.values[m]);
  }
  std::string svg =
      SvgPicture(1000, 240, "monthly means of temperature and wind speed", "monthly means: " + means);
  svg += LinePanel(0, 0, 500, 240, "Temperature, monthly mean", MonthLabels(), {temperature}, t_max, "°C");
  // The last argument selects bars; the temperature beside it is drawn as a line.
  svg += LinePanel(500, 0, 500, 240, "Wind speed, monthly mean", MonthLabels(), {speed}, s_max, "m/s", true);
  svg += "</svg>\n";
  return svg;
}

std::string Percent(double fraction) { return fmt::format("{:.1f} %", 100 * fraction); }

// Has two forms: with ledgers, a row for each field they cover; without them, a single row worked
// out from the met file's own hours.
std::string CompletenessTable(const ReportInputs& inputs, const YearSummary& summary) {
  std::string html =
      "<table class=\"completeness\" id=\"completeness\">\n<thead><tr><th></th><th>Jan–Mar</th><th>Apr–Jun</th>"
      "<th>Jul–Sep</th><th>Oct–Dec</th></tr></thead>\n<tbody>\n";
  auto cell = [&](double fraction, std::size_t total) {
    // A quarter without any data is marked as short whatever the minimum is, and its fraction is
    // not looked at.
    if (total == 0) return std::string("<td class=\"short\"><span class=\"mark\">✘</span> no data</td>");
    // The unrounded fraction is compared, so the printed figure can look equal to the limit: with
    // a minimum of 0.9, a share of 0.8996 prints as 90.0 % and is still marked short.
    const bool ok = fraction >= inputs.min_complete;
    return fmt::format("<td class=\"{}\"><span class=\"mark\">{}</span> {}</td>", ok ? "ok" : "short",
                       ok ? "✔" : "✘", Percent(fraction));
  };
  if (inputs.ledgers != nullptr) {
    for (std::size_t f = 0; f < metcore::kFieldCount; ++f) {
      const auto field = static_cast<metcore::Field>(f);
      // A field that no ledger supplied is left out of the table instead of showing four empty
      // quarters.
      if (!inputs.ledgers->Has(field)) continue;
      html += "<tr><th>" + std::string(metcore::FieldName(field)) + "</th>";
      for (int q = 0; q < 4; ++q) html += cell(inputs.ledgers->Fraction(field, q), inputs.ledgers->Total(field, q));
      html += "</tr>\n";
    }
  } else {
    html += "<tr><th>hours with a stability category</th>";
    for (std::size_t q = 0; q < 4; ++q) {
      // For a quarter of 90 days with 216 skipped hours this is 1944 / 2160, or 90.0 %. The 0.0
      // only avoids a division by zero, since `cell` goes by the total in that case.
      const double fraction = summary.quarter_hours[q] > 0 ? static_cast<double>(summary.quarter_counted[q]) /
                                                                 static_cast<double>(summary.quarter_hours[q])
                                                           : 0.0;
      html += cell(fraction, summary.quarter_hours[q]);
    }
    html += "</tr>\n";
  }
  html += "</tbody>\n</table>\n";
  return html;
}

// The class names must match those written into the markup, such as "ok", "short", "missing" and
// "carried". The print-color-adjust rules keep the cell backgrounds on paper, where browsers
// commonly drop them.
constexpr std::string_view kStyle = R"(
body { font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; color: #222; margin: 0 auto; max-width: 1100px; padding: 16px 24px; background: #fff; }
h1 { font-size: 26px; margin: 8px 0 4px; }
h2 { font-size: 19px; margin: 28px 0 8px; border-bottom: 1px solid #ccc; padding-bottom: 4px; }
h3 { font-size: 15px; margin: 16px 0 6px; }
p.summary { color: #444; margin: 0 0 8px; }
p.missing { color: #7a2e00; background: #fff4e5; border-left: 4px solid #e66101; padding: 4px 8px; }
p.carried { color: #7a2e00; font-weight: bold; }
figure { margin: 0 0 12px; break-inside: avoid; }
figure svg { max-width: 100%; height: auto; display: block; }
figcaption, p.caption { font-size: 14px; color: #444; margin-top: 4px; }
table { border-collapse: collapse; font-size: 13px; margin-bottom: 8px; }
th, td { border: 1px solid #bbb; padding: 3px 8px; text-align: right; vertical-align: top; }
th:first-child { text-align: left; }
table.facts th { text-align: left; background: #f4f4f4; }
table.facts td, table.inputs td { text-align: left; }
td small { display: block; font-size: 10px; color: #555; }
td.ok { background: #e5f5e0; }
td.short { background: #fcbba1; font-weight: bold; }
td .mark { font-weight: bold; }
code { font-size: 11px; word-break: break-all; }
div.joint { display: flex; flex-wrap: wrap; gap: 12px; align-items: flex-start; break-inside: avoid; }
div.joint figure { width: 300px; }
table.joint-table td { font-size: 11px; padding: 1px 5px; }
@page { size: A4 portrait; margin: 12mm; }
@media print {
  body { max-width: none; padding: 0; font-size: 11px; }
  h2, h3 { break-after: avoid; }
  table, figure, div.joint { break-inside: avoid; }
  th, td { padding: 1px 4px; font-size: 9px; }
  td small { font-size: 8px; }
  figure svg { max-width: 100%; max-height: 240mm; }
  td.ok, td.short, p.missing { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)";

}  // namespace

// Derives the counts from the met file once, then appends the sections in page order. The ledgers
// add origins and completeness; the stability, mixing and monthly figures need the met file only.
std::string ReportHtml(const ReportInputs& inputs) {
  const metfile::MetFile& met = inputs.met;
  const YearSummary summary = Summarise(met);
  const JointCounts counts = CountHours(met);
  const RoseCounts all = RoseOf(counts);
  const std::string station_year = StationYear(met);
  std::string title = station_year;
  // StationYear's text begins with the word "station", so its first character can be replaced to
  // make a heading.
  title[0] = 'S';
  const LedgerRows* rows = inputs.rows;

  // The prevailing sector and the calm share, for the page's summary line.
  std::size_t prevailing = 0;
  std::array<std::size_t, kSectors> sector_hours{};
  for (std::size_t s = 0; s < kSectors; ++s) {
    for (std::size_t n : all.hours[s]) sector_hours[s] += n;
    // The strict comparison leaves a tie with the sector met first, clockwise from north. With no
    // hours at all the result stays at N, and the shares are then printed as "-".
    if (sector_hours[s] > sector_hours[prevailing]) prevailing = s;
  }
  const double counted = static_cast<double>(all.counted);

  std::string html;
  html += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // Under this policy a browser loads no outside resource and runs no script, and accepts inline
  // styles alone. An external font, image or script added to the page would be blocked.
  html += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  html += "<title>" + XmlEscape(title) + " — met file report</title>\n<style>" + std::string(kStyle) + "</style>\n";
  html += "</head>\n<body>\n";
  // The station name comes from the options as plain text and is therefore escaped. An empty name
  // drops the dash as well.
  html += "<h1>" + XmlEscape(title) +
          (inputs.provenance.station_name.empty() ? "" : " — " + XmlEscape(inputs.provenance.station_name)) +
          "</h1>\n";
  html += fmt::format(
      "<p class=\"summary\">{} days, {} hours with a stability category, {} skipped; mixing heights from station {} "
      "({:02d}). Prevailing wind from {} ({}), calms {}.</p>\n",
      met.days.size(), all.counted, summary.skipped, met.header.mixing_station, met.header.mixing_year,
      kSectorNames[prevailing], counted > 0 ? Percent(static_cast<double>(sector_hours[prevailing]) / counted) : "-",
      counted > 0 ? Percent(static_cast<double>(all.calms) / counted) : "-");
  // An empty text means there is nothing to warn of. The same text is used again further down in
  // the captions of the mixing and monthly figures.
  const std::string carried = CarriedMonths(rows);
  if (!carried.empty())
    html += "<p class=\"carried\">Parts of the year rest on carried values, which repeat nearby hours and are not "
            "weather: " + carried + ".</p>\n";

  html += ProvenanceSection(met, inputs.provenance, inputs.hour_ledger, inputs.mixing_ledger);

  // Built here but not appended: the table and its caption are handed to CaptureSection, which is
  // given them as finished markup.
  std::string quarters = CompletenessTable(inputs, summary);
  if (inputs.ledgers != nullptr) {
    std::string names;
    for (const std::string& name : inputs.ledger_names) names += (names.empty() ? "" : ", ") + XmlEscape(name);
    quarters += fmt::format(
        "<p class=\"caption\">Share of each quarter's hours (days for mixing heights) observed, "
        "interpolated, substituted or computed, from {}; ✘ on red is below {:.0f} %, the least a "
        "year needs.</p>\n",
        names, 100 * inputs.min_complete);
  } else {
    quarters += fmt::format(
        "<p class=\"caption\">Share of each quarter's hours that hourprep did not skip (no ledger "
        "given); ✘ on red is below {:.0f} %, the least a year needs.</p>\n",
        100 * inputs.min_complete);
  }
  html += CaptureSection(rows, inputs.mixing_ledger, inputs.min_complete, quarters);
  html += GapsSection(rows, met);
  html += SeriesSection(met, rows, inputs.mixing_ledger);
  html += RosesSection(met, counts, inputs.provenance);

  html += "<section id=\"stability\">\n<h2>Stability</h2>\n";
  html += Figure("fig-category-hour", CategoryByHour(summary),
                 "Stability category by hour of day: unstable A–C should appear only in daylight and stable E–F "
                 "only at night; a shifted pattern points to a wrong time zone.");
  html += Figure("fig-category-month", CategoryByMonth(summary),
                 "Stability category by month: unstable hours should peak in summer and stable hours in the long "
                 "winter nights; a month unlike its neighbours deserves a look.");
  html += "</section>\n";
  html += FrequenciesSection(met, counts);

  // Begins with a space because it is added straight after a caption's last sentence; when nothing
  // was carried it is empty and the caption stays as it is.
  const std::string rests = carried.empty() ? "" : " These figures rest in part on carried values: " + carried + ".";
  html += "<section id=\"mixing\">\n<h2>Mixing heights</h2>\n";
  // Only the note depends on the ledger. The figure after it is drawn either way, as its heights
  // come from the met file.
  if (!inputs.mixing_ledger)
    html += "<p class=\"missing\">No mixing-height ledger given (--mixing-ledger): the origins of the daily heights "
            "cannot be shown; the figure shows the met file's hourly heights.</p>\n";
  html += Figure("fig-mixing", MixingHeights(summary),
                 "Diurnal cycle of the two mixing heights by season: both should grow through the day to an "
                 "afternoon peak, highest in summer; flat lines mean filled soundings." + rests);
  html += "</section>\n";

  html += "<section id=\"monthly\">\n<h2>Temperature and wind speed</h2>\n";
  html += Figure("fig-monthly", MonthlyMeans(summary),
                 "Monthly means of temperature and wind speed: temperature should follow the seasons smoothly; "
                 "a jump in one month suggests a unit or station change." + rests);
  html += "</section>\n";
  html += "</body>\n</html>\n";
  return html;
}

namespace {

// "2027-01-02 03:04:05 UTC", now, or at SOURCE_DATE_EPOCH when it is set,
// so that a build of reports can be made byte for byte again.
std::string MadeUtc() {
  std::chrono::sys_seconds when = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    long long seconds = 0;
    const std::string_view text(epoch);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The variable is used only when the whole text is a number: "1700000000" is taken, while an
    // empty text or "1700000000s" leaves the current time in place.
    if (error == std::errc() && end == text.data() + text.size()) when = std::chrono::sys_seconds(std::chrono::seconds(seconds));
  }
  // floor rounds towards the past, unlike a plain cast, so the time of day is not negative before
  // 1970: -1 second gives 1969-12-31 23:59:59.
  const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(when);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss<std::chrono::seconds> time{when - day};
  return fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d} UTC", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                     time.minutes().count(), time.seconds().count());
}

InputFacts FactsOf(std::string role, const std::string& path, const ReportOptions& options) {
  InputFacts facts{std::move(role), path == "-" ? "standard input" : path, std::nullopt, ""};
  // Standard input has no path to measure or digest, so the size stays unset and the digest empty.
  if (path == "-") return facts;
  std::error_code error;
  // The overload with an error code does not throw; if the size cannot be had, `bytes` simply
  // stays unset.
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  if (!error) facts.bytes = static_cast<std::size_t>(bytes);
  // The digest function is optional. Without one, or when it returns nothing, the field is an
  // empty string.
  if (options.digest) facts.sha256 = options.digest(path).value_or("");
  return facts;
}

}  // namespace

// Problems are gathered instead of ending the run at the first, so one run can name faults in
// several inputs. The report is written only when there are none.
metcore::ExitCode RunReport(const ReportOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  metcore::Diagnostics diagnostics;
  std::optional<metfile::MetFile> met = LoadMetFile(options.met, in, diagnostics);
  metcore::Completeness completeness;
  LedgerRows rows;
  Provenance provenance;
  provenance.station_name = options.station_name;
  provenance.latitude = options.latitude;
  provenance.longitude = options.longitude;
  provenance.zone = options.zone;
  provenance.command_line = options.command_line;
  provenance.version = options.version;
  provenance.made_utc = MadeUtc();
  provenance.inputs.push_back(FactsOf("met file", options.met, options));
  bool hour_ledger = false, mixing_ledger = false;
  for (const std::string& ledger : options.ledgers) {
    metcore::InputText text = metcore::ReadInputFile(ledger, options.max_input_bytes);
    // The loop goes on to the next ledger, but the recorded error already rules out a report.
    if (!text.error.empty()) {
      diagnostics.Error({ledger, 0, 0}, metcore::InputErrorText(text, "the ledger"), text.code);
      continue;
    }
    // Without a met file there is no year to place the rows in. The check comes after the reading,
    // so a ledger that cannot be opened is still reported.
    if (!met) continue;
    const std::size_t errors = diagnostics.errors();
    // Each ledger is read into rows of its own and joined to the rest only once it has passed the
    // checks below, so a refused one leaves nothing behind in the counts, the provenance or the
    // rows.
    LedgerRows one;
    ReadLedgerRows(text.text, ledger,
                   FullYear(met->days.empty() ? met->header.surface_year : met->days.front().JYR, std::nullopt), one,
                   diagnostics);
    if (diagnostics.errors() != errors) continue;
    // A ledger of another station-year: its rows of another year, or its
    // temperatures not those of the met file's hours.
    const int year = FullYear(met->days.empty() ? met->header.surface_year : met->days.front().JYR, std::nullopt);
    // Hour rows outside the year are kept with a met_day of 0 and must be filtered out, while
    // `days` holds days of the year only.
    const std::size_t rows_read =
        one.days.size() +
        static_cast<std::size_t>(std::count_if(one.hours.begin(), one.hours.end(),
                                               [](const LedgerHour& row) { return row.met_day != 0; }));
    const Agreement agreement = TemperaturesAgree(one, *met);
    // Fewer than half must agree for a refusal: of 100 hours compared, 49 are refused and 50 pass.
    // Under 24 compared hours the temperatures are not used as evidence.
    if (rows_read == 0 || (agreement.compared >= 24 && 2 * agreement.agreeing < agreement.compared)) {
      diagnostics.Error(
          {ledger, 0, 0},
          rows_read == 0
              ? fmt::format("no row of this ledger is of {}, the year of the met file {} (station {}); give the "
                            "ledger of the same station-year",
                            year, options.met, met->header.surface_station)
              : fmt::format("the temperatures of this ledger agree with the met file {} (station {}, {}) in {} of "
                            "{} hours; it is the ledger of another station-year: give the ledger of the same one",
                            options.met, met->header.surface_station, year, agreement.agreeing, agreement.compared));
      continue;
    }
    CountRows(one, completeness);
    const bool of_hours = !one.hours.empty() || one.days.empty();
    provenance.inputs.push_back(FactsOf(of_hours ? "hour ledger" : "mixing-height ledger", ledger, options));
    hour_ledger = hour_ledger || !one.hours.empty();
    mixing_ledger = mixing_ledger || !one.days.empty();
    // The hour rows own a text and are moved; `one` is not read again afterwards. The day rows
    // hold plain values, so copying them costs no more.
    rows.hours.insert(rows.hours.end(), std::make_move_iterator(one.hours.begin()),
                      std::make_move_iterator(one.hours.end()));
    rows.days.insert(rows.days.end(), one.days.begin(), one.days.end());
  }
  if (met && diagnostics.errors() == 0) {
    // The completeness pointer is null when no ledger was named, which makes the table fall back
    // on the met file's hours. The provenance is moved, so it must not be used after this.
    const ReportInputs inputs{*met,         options.ledgers.empty() ? nullptr : &completeness,
                              options.ledgers, metcore::kDefaultMinComplete,
                              &rows,        hour_ledger,
                              mixing_ledger, std::move(provenance)};
    // The returned flag can be ignored because a failure is also recorded in `diagnostics`. That
    // is why the printing and the exit code have to come after this call.
    WriteOutput(options.output, ReportHtml(inputs), out, diagnostics, "report", options.durable);
  }
  diagnostics.Print(err);
  return diagnostics.code();
}

}  // namespace outputs
