// Small pieces of SVG shared by the rose and the report's figures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace outputs {

// Text for an XML attribute or element: & < > " ' escaped.
std::string XmlEscape(std::string_view text);

// A coordinate or length with at most two decimals, no trailing zeros.
std::string Num(double value);

// The opening of an SVG picture `width` by `height` on a white ground, with
// its title (also its accessible name) and a text alternative that gives
// its main numbers; the caller adds the drawing and "</svg>".
std::string SvgPicture(double width, double height, std::string_view title, std::string_view description);

// Tick values 0, step, 2 step, ... up to the first at or above `max`, with
// a step of 1, 2, 2.5 or 5 times a power of ten giving at most `most` steps.
std::vector<double> NiceTicks(double max, int most);

// The speed class colours, light to dark, and those of the stability
// categories (unstable warm, neutral grey, stable blue); both stay apart in
// grey print.
std::string_view SpeedClassColour(int speed_class);
std::string_view CategoryColour(int category);  // 1 to 7

}  // namespace outputs
