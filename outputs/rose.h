// metprep rose: wind roses of a met file as SVG.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "metcore/diagnostics.h"
#include "metfile/met_reader.h"
#include "outputs/star.h"

namespace outputs {

// The hours of one rose: by sector and speed class, calms apart.
struct RoseCounts {
  std::array<std::array<std::size_t, kSpeedClasses>, kSectors> hours{};
  std::size_t calms = 0;
  std::size_t counted = 0;
};

// Every category together, or one (1-6, 7 counted with 6).
RoseCounts RoseOf(const JointCounts& counts);
RoseCounts RoseOf(const JointCounts& counts, int category);

// One rose as an SVG group centred at (cx, cy) of the given radius: 16
// petals of stacked speed classes as percentages of the rose's hours,
// labelled percentage rings, compass points and the calm percentage in the
// centre circle, with a title above.
std::string RoseGroup(const RoseCounts& rose, double cx, double cy, double radius, const std::string& title);
// The direction (degrees clockwise from north) along which each ring's
// label goes so that no petal reaches into it, for petals reaching
// `reach[sector]` from the rose's centre (cx, cy); nothing for a label that
// no gap between petals can hold. `radii` are the rings', `texts` their
// labels of font size `size`.
std::vector<std::optional<double>> RingLabelDirections(const std::array<double, kSectors>& reach, double cx, double cy,
                                                       const std::vector<double>& radii,
                                                       const std::vector<std::string>& texts, double size);

// The legend of the speed classes, `width` wide from (x, y).
std::string SpeedLegend(double x, double y, double width);

// A whole SVG document: one rose, or with `by_stability` one per category
// in a grid of three by two. `subtitle` names the station, year and months.
// Without `xml_declaration` it is an <svg> element to put inside HTML.
std::string RoseSvg(const JointCounts& counts, bool by_stability, const std::string& subtitle,
                    bool xml_declaration = true);

struct RoseOptions {
  std::string met;
  std::string output;  // FILE.svg, or "-" for standard output
  bool by_stability = false;
  std::optional<MonthRange> months;
  bool durable = false;  // --durable: flushed to the disk before it replaces the old file
};

// "6-8", "12-2" or "7": the months of a rose; nothing when not such a range.
std::optional<MonthRange> ParseMonthRange(const std::string& text);

metcore::ExitCode RunRose(const RoseOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace outputs
