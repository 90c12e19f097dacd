// Drawing wind roses: petals of stacked speed classes over percentage rings.
#include "outputs/rose.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>

#include "outputs/svg.h"

namespace outputs {

namespace {

// The 4.5 degrees left over keep neighbouring petals apart, and the ring labels are sought in
// those gaps. Drawing and the label test both read this constant, so a change here moves both
// together.
constexpr double kPetalWidthDegrees = 18.0;  // of the sector's 22.5

// A point at `radius` from the centre, `degrees` clockwise from north.
std::string Point(double cx, double cy, double radius, double degrees) {
  // SVG's y axis grows downwards, so the cosine is subtracted: 0 degrees lands straight above the
  // centre and 90 degrees to its right, as on a compass.
  const double a = degrees * std::numbers::pi / 180.0;
  return Num(cx + radius * std::sin(a)) + "," + Num(cy - radius * std::cos(a));
}

// The ring piece between two radii over a span of directions.
std::string Wedge(double cx, double cy, double inner, double outer, double from, double to) {
  // The outer arc runs clockwise (sweep flag 1) and the inner one back again (sweep flag 0), which
  // closes the ring piece. The large-arc flag is fixed at 0, so the span from `from` to `to` has
  // to stay below 180 degrees.
  return "M" + Point(cx, cy, outer, from) + " A" + Num(outer) + "," + Num(outer) + " 0 0 1 " +
         Point(cx, cy, outer, to) + " L" + Point(cx, cy, inner, to) + " A" + Num(inner) + "," + Num(inner) + " 0 0 0 " +
         Point(cx, cy, inner, from) + " Z";
}

std::string Percent(double value) { return fmt::format("{:.1f} %", value); }

// The box a ring label's text takes, centred on its ring at `degrees`
// (its baseline 4 below the ring), with the white halo around it; the
// width allows 0.65 em a character, more than the font's digits take.
struct Box {
  double left, top, right, bottom;
};
// Must mirror how RoseGroup places the text: middle anchor, baseline 4 below the ring point, halo
// of stroke width 3, of which 1.5 lies outside the glyphs. Four characters at size 11 give a half
// width of 0.65 * 11 * 4 / 2 + 1.5 = 15.8. `characters` is a byte count, which fits only texts of
// single-byte characters.
Box LabelBox(double cx, double cy, double radius, double degrees, std::size_t characters, double size) {
  const double a = degrees * std::numbers::pi / 180.0;
  const double x = cx + radius * std::sin(a), baseline = cy - radius * std::cos(a) + 4;
  const double half = 0.65 * size * static_cast<double>(characters) / 2 + 1.5;
  return {x - half, baseline - 0.8 * size - 1.5, x + half, baseline + 0.25 * size + 1.5};
}

// Whether any petal may reach into the box: a petal is the wedge from the
// centre to its reach over its sector's span. The box's directions and
// distances from the centre are bounded from its corners, so the test may
// see an overlap where there is none, never miss one.
bool PetalsMayTouch(const Box& box, const std::array<double, kSectors>& reach, double cx, double cy) {
  // Clamping the centre into the box gives the box's point closest to the centre, so no part of
  // the label lies nearer than `nearest`.
  const double nearest_x = std::clamp(cx, box.left, box.right), nearest_y = std::clamp(cy, box.top, box.bottom);
  const double nearest = std::hypot(nearest_x - cx, nearest_y - cy);
  if (nearest < 1e-9) return true;  // the box holds the centre
  // Directions are measured relative to the one towards the nearest point. A box that does not
  // hold the centre spans less than 180 degrees as seen from it, so the corner offsets never
  // straddle the jump at 360 and a plain minimum and maximum bound them, even for a label across
  // north.
  const double mid = std::atan2(nearest_x - cx, cy - nearest_y) * 180.0 / std::numbers::pi;
  double lowest = 360, highest = -360;
  for (const double x : {box.left, box.right}) {
    for (const double y : {box.top, box.bottom}) {
      const double offset = std::remainder(std::atan2(x - cx, cy - y) * 180.0 / std::numbers::pi - mid, 360.0);
      lowest = std::min(lowest, offset);
      highest = std::max(highest, offset);
    }
  }
  for (std::size_t s = 0; s < kSectors; ++s) {
    // A petal ending before the box's closest point cannot reach it, whatever its direction.
    if (reach[s] <= nearest) continue;
    // With mid at 101.25, the E petal (sector 4, middle 90) sits at -11.25 and covers -20.25 to
    // -2.25. A box whose lowest corner offset is -5 therefore counts as touched, one starting at
    // -2 does not.
    const double middle = std::remainder(22.5 * static_cast<double>(s) - mid, 360.0);
    if (middle + kPetalWidthDegrees / 2 >= lowest && middle - kPetalWidthDegrees / 2 <= highest) return true;
  }
  return false;
}


}  // namespace

// Tries for one direction shared by all the rings first, so that the labels line up, and only then
// settles each ring by itself. `radii` and `texts` are read by the same index and need the same
// length; an entry left empty in the result means no gap was clear for that ring.
std::vector<std::optional<double>> RingLabelDirections(const std::array<double, kSectors>& reach, double cx, double cy,
                                                       const std::vector<double>& radii,
                                                       const std::vector<std::string>& texts, double size) {
  // The gaps between petals, the one between E and ESE first, then by how
  // far their two neighbours reach.
  std::array<double, kSectors> gaps{};
  // Gap g lies halfway between two sectors: g = 0 gives 11.25 + 22.5 * 4 = 101.25, between E at 90
  // and ESE at 112.5. The remainder wraps the later ones round past north.
  for (std::size_t g = 0; g < kSectors; ++g) gaps[g] = 11.25 + 22.5 * static_cast<double>((g + 4) % kSectors);
  // The first gap is kept out of the sort so it stays the preferred one. The sort is stable, so
  // gaps with equally long neighbours keep their clockwise order and the same data gives the same
  // picture.
  std::stable_sort(gaps.begin() + 1, gaps.end(), [&reach](double a, double b) {
    const auto longer = [&reach](double gap) {
      // Truncation finds the sector anticlockwise of the gap: 101.25 / 22.5 = 4.5 gives 4. For the
      // gap at 348.75 it gives 15, whose next neighbour wraps round to sector 0.
      const auto before = static_cast<std::size_t>(gap / 22.5);
      return std::max(reach[before], reach[(before + 1) % kSectors]);
    };
    return longer(a) < longer(b);
  });
  const auto clear = [&](std::size_t i, double gap) {
    return !PetalsMayTouch(LabelBox(cx, cy, radii[i], gap, texts[i].size(), size), reach, cx, cy);
  };
  std::vector<std::optional<double>> directions(radii.size());
  for (const double gap : gaps) {
    bool all = true;
    for (std::size_t i = 0; i < radii.size() && all; ++i) all = clear(i, gap);
    if (all) {
      std::fill(directions.begin(), directions.end(), gap);
      return directions;
    }
  }
  // No single gap suits every ring, so each takes the first one clear at its own radius. Inner
  // labels have it hardest, since the same text covers a wider angle close to the centre.
  for (std::size_t i = 0; i < radii.size(); ++i) {
    for (const double gap : gaps) {
      if (clear(i, gap)) {
        directions[i] = gap;
        break;
      }
    }
  }
  return directions;
}

// Adds up the roses of the single categories, so its totals agree with theirs by construction.
RoseCounts RoseOf(const JointCounts& counts) {
  RoseCounts rose;
  for (int c = 1; c <= kCategories; ++c) {
    RoseCounts one = RoseOf(counts, c);
    for (std::size_t s = 0; s < kSectors; ++s)
      for (std::size_t k = 0; k < kSpeedClasses; ++k) rose.hours[s][k] += one.hours[s][k];
    rose.calms += one.calms;
    rose.counted += one.counted;
  }
  return rose;
}

// `category` counts from 1 and is not checked here; 0 would wrap round to a huge index.
RoseCounts RoseOf(const JointCounts& counts, int category) {
  RoseCounts rose;
  const auto c = static_cast<std::size_t>(category - 1);
  rose.hours = counts.hours[c];
  rose.calms = counts.calms[c];
  // Calm hours belong to `counted`, so percentages based on it make the petals and the calm share
  // add up to 100 before rounding.
  rose.counted = rose.calms;
  for (const auto& sector : rose.hours)
    for (std::size_t n : sector) rose.counted += n;
  return rose;
}

// Draws one rose as a group for the caller to place in its picture. Later elements paint over
// earlier ones, so the order matters: rings and spokes lie under the petals, and the ring labels
// and calm circle come after them. The title and hour count stand outside `radius`, and the caller
// must leave room for them.
std::string RoseGroup(const RoseCounts& rose, double cx, double cy, double radius, const std::string& title) {
  const double total = static_cast<double>(rose.counted);
  std::array<double, kSectors> sector_percent{};
  for (std::size_t s = 0; s < kSectors; ++s) {
    // A rose without hours gets 0 for every sector instead of a division by zero.
    for (std::size_t n : rose.hours[s]) sector_percent[s] += total > 0 ? 100.0 * static_cast<double>(n) / total : 0.0;
  }
  const double largest = *std::max_element(sector_percent.begin(), sector_percent.end());
  const std::vector<double> rings = NiceTicks(largest, 4);
  const double centre = radius * 0.14;
  // Percentages start at the edge of the calm circle, not at the centre. With radius 210 the
  // circle takes 29.4; if the last ring is 20 %, the scale is 180.6 / 20 = 9.03 and a 10 % petal
  // ends at 29.4 + 90.3 = 119.7. The last tick is a divisor and must be above zero.
  const double scale = (radius - centre) / rings.back();
  const bool small = radius < 150;
  const std::string font = small ? "11" : "13";

  std::string svg = "<g class=\"rose\">\n";
  svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\" font-size=\"{}\" font-weight=\"bold\">{}</text>\n",
                     Num(cx), Num(cy - radius - (small ? 22 : 30)), small ? "13" : "16", XmlEscape(title));
  // Rings and their labels, along the gap between the E and ESE petals.
  for (std::size_t i = 1; i < rings.size(); ++i) {
    // The same formula places the petals' ends and the label radii further down; they have to
    // change together for the rings to read true.
    const double r = centre + scale * rings[i];
    svg += fmt::format(
        "<circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"none\" stroke=\"#b0b0b0\" stroke-dasharray=\"3,3\"/>\n", Num(cx),
        Num(cy), Num(r));
  }
  for (int d = 0; d < 360; d += 45) {
    svg += fmt::format("<line x1=\"{0}\" y1=\"{1}\" x2=\"{2}\" y2=\"{3}\" stroke=\"#d0d0d0\"/>\n",
                       Num(cx + centre * std::sin(d * std::numbers::pi / 180)),
                       Num(cy - centre * std::cos(d * std::numbers::pi / 180)),
                       Num(cx + radius * std::sin(d * std::numbers::pi / 180)),
                       Num(cy - radius * std::cos(d * std::numbers::pi / 180)));
  }
  // Petals: the speed classes stacked outwards from the calm circle.
  for (std::size_t s = 0; s < kSectors; ++s) {
    const double middle = 22.5 * static_cast<double>(s);
    double reached = 0.0;
    for (std::size_t k = 0; k < kSpeedClasses; ++k) {
      // Besides sparing empty paths, this guards the division below: a class with hours means
      // `total` is above zero.
      if (rose.hours[s][k] == 0) continue;
      const double percent = 100.0 * static_cast<double>(rose.hours[s][k]) / total;
      svg += fmt::format(
          "<path d=\"{}\" fill=\"{}\" stroke=\"#ffffff\" stroke-width=\"0.6\"><title>{} {}: {}</title></path>\n",
          Wedge(cx, cy, centre + scale * reached, centre + scale * (reached + percent), middle - kPetalWidthDegrees / 2,
                middle + kPetalWidthDegrees / 2),
          SpeedClassColour(static_cast<int>(k)), kSectorNames[s], kClassKnots[k], Percent(percent));
      // Each class starts where the one before ended, so the petal's full length is the sector's
      // percentage.
      reached += percent;
    }
  }
  // Ring labels where no petal reaches: along one gap between petals for
  // every ring when one such gap holds them all, else each along the first
  // gap clear at its radius; a label no gap can hold is left out.
  std::array<double, kSectors> reach{};
  // The length each petal was drawn to, in picture units; an empty sector reaches just the calm
  // circle's edge.
  for (std::size_t s = 0; s < kSectors; ++s) reach[s] = centre + scale * sector_percent[s];
  // The label test and the text below must use the same size, or the boxes would not match what is
  // drawn.
  const double label_size = small ? 9 : 11;
  std::vector<std::string> texts;
  std::vector<double> radii;
  for (std::size_t i = 1; i < rings.size(); ++i) {
    texts.push_back(Num(rings[i]) + " %");
    radii.push_back(centre + scale * rings[i]);
  }
  const std::vector<std::optional<double>> directions = RingLabelDirections(reach, cx, cy, radii, texts, label_size);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!directions[i]) continue;
    const double a = *directions[i] * std::numbers::pi / 180.0;
    svg += fmt::format(
        "<text x=\"{}\" y=\"{}\" font-size=\"{}\" fill=\"#555555\" text-anchor=\"middle\" class=\"ring\" "
        "stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\">{}</text>\n",
        Num(cx + radii[i] * std::sin(a)), Num(cy - radii[i] * std::cos(a) + 4), Num(label_size), texts[i]);
  }
  static constexpr std::array<std::string_view, 8> kPoints{"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
  for (std::size_t p = 0; p < kPoints.size(); ++p) {
    const double a = 45.0 * static_cast<double>(p) * std::numbers::pi / 180.0;
    const double r = radius + (small ? 10 : 14);
    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"{}\" text-anchor=\"middle\" fill=\"#333333\">{}</text>\n",
                       Num(cx + r * std::sin(a)), Num(cy - r * std::cos(a) + 4), font, kPoints[p]);
  }
  const double calm_percent = total > 0 ? 100.0 * static_cast<double>(rose.calms) / total : 0.0;
  // The circle's size is fixed by the radius and does not grow with the calm share, which is given
  // by the number inside it.
  svg += fmt::format("<circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"#ffffff\" stroke=\"#808080\"/>\n", Num(cx), Num(cy),
                     Num(centre));
  svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"{}\" text-anchor=\"middle\" class=\"calm\">{}</text>\n",
                     Num(cx), Num(cy + 1), small ? "9" : "12", Percent(calm_percent));
  svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"{}\" text-anchor=\"middle\" fill=\"#555555\">calm</text>\n",
                     Num(cx), Num(cy + (small ? 10 : 14)), small ? "8" : "10");
  // Where a ring's label found no room, the rings' step says what each is.
  const bool unlabelled = std::any_of(directions.begin(), directions.end(), [](const auto& d) { return !d; });
  svg += fmt::format(
      "<text x=\"{}\" y=\"{}\" font-size=\"{}\" text-anchor=\"middle\" fill=\"#555555\">{} hours{}</text>\n",
      Num(cx), Num(cy + radius + (small ? 28 : 36)), font, rose.counted,
      unlabelled && rings.size() > 1 ? ", rings every " + Num(rings[1]) + " %" : "");
  svg += "</g>\n";
  return svg;
}

std::string SpeedLegend(double x, double y, double width) {
  std::string svg = "<g class=\"legend\">\n";
  // Divides the width evenly among the classes; each text starts 20 right of its swatch's left
  // edge, leaving 4 after the 16 wide swatch.
  const double step = width / kSpeedClasses;
  for (int k = 0; k < kSpeedClasses; ++k) {
    std::string range;
    if (k == 0) {
      range = fmt::format("< {:.1f} m/s", ClassUpperMetresPerSecond(0));
    } else if (k == kSpeedClasses - 1) {
      // The top class is open-ended, so it is named by the upper limit of the class below it.
      range = fmt::format("> {:.1f} m/s", ClassUpperMetresPerSecond(k - 1));
    } else {
      range = fmt::format("{:.1f}-{:.1f} m/s", ClassUpperMetresPerSecond(k - 1), ClassUpperMetresPerSecond(k));
    }
    const double left = x + step * k;
    svg += fmt::format(
        "<rect x=\"{}\" y=\"{}\" width=\"16\" height=\"12\" fill=\"{}\" stroke=\"#808080\" stroke-width=\"0.5\"/>\n",
        Num(left), Num(y), SpeedClassColour(k));
    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"11\">{}</text>\n", Num(left + 20), Num(y + 10),
                       XmlEscape(range));
  }
  svg += fmt::format(
      "<text x=\"{}\" y=\"{}\" font-size=\"11\" fill=\"#555555\">Petals: where the wind blows from, "
      "percent of the hours. Centre: calm hours (speed 1.0 m/s).</text>\n",
      Num(x), Num(y + 30));
  svg += "</g>\n";
  return svg;
}

std::string RoseSvg(const JointCounts& counts, bool by_stability, const std::string& subtitle, bool xml_declaration) {
  const double width = by_stability ? 1020 : 620;
  const double height = by_stability ? 800 : 660;
  std::string svg = xml_declaration ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" : "";
  // The text alternative: each rose's hours, calm share and longest petal.
  std::string description;
  // Here c = 0 stands for all categories together: the loop runs once with 0 for the single rose,
  // or from 1 to kCategories for the set.
  for (int c = by_stability ? 1 : 0; c <= (by_stability ? kCategories : 0); ++c) {
    const RoseCounts rose = c == 0 ? RoseOf(counts) : RoseOf(counts, c);
    std::size_t longest = 0, longest_hours = 0;
    for (std::size_t s = 0; s < kSectors; ++s) {
      std::size_t hours = 0;
      for (std::size_t n : rose.hours[s]) hours += n;
      // Strictly greater, so of equally long petals the first clockwise from north is named.
      if (hours > longest_hours) longest = s, longest_hours = hours;
    }
    const double total = static_cast<double>(rose.counted);
    description += fmt::format("{}{}: {} hours, {} calm, most from {} ({})", description.empty() ? "" : "; ",
                               c == 0 ? std::string("all hours") : fmt::format("category {}", c), rose.counted,
                               total > 0 ? Percent(100.0 * static_cast<double>(rose.calms) / total) : "-",
                               kSectorNames[longest],
                               total > 0 ? Percent(100.0 * static_cast<double>(longest_hours) / total) : "-");
  }
  const std::string label = (by_stability ? "Wind roses by stability category, " : "Wind rose, ") + subtitle;
  svg += SvgPicture(width, height, label, description);
  svg += fmt::format("<text x=\"{}\" y=\"28\" text-anchor=\"middle\" font-size=\"18\" font-weight=\"bold\">{}</text>\n",
                     Num(width / 2),
                     XmlEscape((by_stability ? "Wind roses by stability category — " : "Wind rose — ") + subtitle));
  if (!by_stability) {
    // The hour count under this rose falls at 330 + 210 + 36 = 576, above the legend at 660 - 54 =
    // 606. Changing the radius or height means checking this again.
    svg += RoseGroup(RoseOf(counts), width / 2, 330, 210, "All hours");
    svg += SpeedLegend(24, height - 54, width - 30);
  } else {
    for (int c = 1; c <= kCategories; ++c) {
      // Three roses to a row, filled left to right: category 4 gives column 0 and row 1, so its
      // centre is at 170, 530.
      const double cx = 170 + 340 * ((c - 1) % 3);
      const double cy = 200 + 330 * ((c - 1) / 3);
      const std::string title =
          c == kCategories ? "Categories 6 and 7 (F, G)"
                           : fmt::format("Category {} ({})", c, kCategoryLetters[static_cast<std::size_t>(c - 1)]);
      svg += RoseGroup(RoseOf(counts, c), cx, cy, 115, title);
    }
    svg += SpeedLegend(40, height - 64, width - 60);
  }
  svg += "</svg>\n";
  return svg;
}

// Takes one month or two joined by a dash: "3" gives 3 to 3, "11-2" gives 11 to 2, as the order of
// the two is not checked. An empty part, a space, a sign or a second dash makes the whole text
// fail.
std::optional<MonthRange> ParseMonthRange(const std::string& text) {
  auto month = [](const std::string& part) -> std::optional<int> {
    // Two digits at most also keeps `value` from overflowing; a leading zero as in "03" is
    // accepted.
    if (part.empty() || part.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 12) return std::nullopt;
    return value;
  };
  const std::size_t dash = text.find('-');
  // Without a dash `dash` is npos, and substr then takes the whole text.
  const std::optional<int> first = month(text.substr(0, dash));
  const std::optional<int> last = dash == std::string::npos ? first : month(text.substr(dash + 1));
  if (!first || !last) return std::nullopt;
  return MonthRange{*first, *last};
}

namespace {

// Both months index the table unchecked and must lie in 1 to 12, which ParseMonthRange ensures for
// what it returns.
std::string MonthsText(const MonthRange& months) {
  static constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (months.first == months.last) return std::string(kMonths[static_cast<std::size_t>(months.first - 1)]);
  return std::string(kMonths[static_cast<std::size_t>(months.first - 1)]) + "–" +
         std::string(kMonths[static_cast<std::size_t>(months.last - 1)]);
}

}  // namespace

// Loads the met file, counts its hours, draws the picture and writes it. When loading yields
// nothing, no picture is made and the result rests on the diagnostics alone.
metcore::ExitCode RunRose(const RoseOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  metcore::Diagnostics diagnostics;
  if (std::optional<metfile::MetFile> met = LoadMetFile(options.met, in, diagnostics)) {
    const MonthRange months = options.months.value_or(MonthRange{});
    std::string subtitle = StationYear(*met);
    // The months are named only when the caller chose them; otherwise the default range is counted
    // and the title bears just the station and year.
    if (options.months) subtitle += ", " + MonthsText(months);
    WriteOutput(options.output, RoseSvg(CountHours(*met, months), options.by_stability, subtitle), out, diagnostics,
                "wind rose", options.durable);
  }
  // Comes after the writing, so that messages WriteOutput adds are printed and counted in the exit
  // code too.
  diagnostics.Print(err);
  return diagnostics.code();
}

}  // namespace outputs
