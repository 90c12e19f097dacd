// SVG text helpers and the figures' colours.
#include "outputs/svg.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace outputs {

// Builds the text pieces that SVG figures are put together from: escaped text, short numbers, axis
// ticks, fill colours and the opening of a picture. The functions keep no state, and SvgPicture
// passes its sizes through Num and its texts through XmlEscape.
std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Num(double value) {
  // Catches values that would round to "0.00" or "-0.00", so no "-0" is written.
  if (std::fabs(value) < 0.005) return "0";
  // The two fixed decimals guarantee a point, where the stripping of zeros stops: 100 goes from
  // "100.00" to "100." to "100".
  std::string text = fmt::format("{:.2f}", value);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// `most` must be positive. For a `max` of 37 and at most 5 steps the magnitude is 1; factors 1 to
// 5 need 8 steps or more, 10 needs 4, giving 0, 10, 20, 30, 40.
std::vector<double> NiceTicks(double max, int most) {
  // Written as a negation so that NaN also ends here.
  if (!(max > 0.0) || !std::isfinite(max)) return {0.0, 1.0};
  const double magnitude = std::pow(10.0, std::floor(std::log10(max / most)));
  double step = 10.0 * magnitude;
  for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    // The small allowance keeps a rounding error just above a whole quotient from costing an extra
    // step.
    if (std::ceil(max / (factor * magnitude) - 1e-9) <= most) {
      step = factor * magnitude;
      break;
    }
  }
  std::vector<double> ticks;
  const int steps = std::max(1, static_cast<int>(std::ceil(max / step - 1e-9)));
  for (int i = 0; i <= steps; ++i) ticks.push_back(step * i);
  return ticks;
}

std::string_view SpeedClassColour(int speed_class) {
  static constexpr std::array<std::string_view, 6> kColours{"#c6dbef", "#9ecae1", "#6baed6",
                                                            "#3182bd", "#08519c", "#08306b"};
  return kColours[static_cast<std::size_t>(speed_class) % kColours.size()];
}

// Entry 0 fills the place below category 1, so the category indexes directly; the remainder keeps
// other values inside the table.
std::string_view CategoryColour(int category) {
  static constexpr std::array<std::string_view, 8> kColours{"#ffffff", "#b2182b", "#ef8a62", "#fddbc7",
                                                            "#bababa", "#92c5de", "#4393c3", "#2166ac"};
  return kColours[static_cast<std::size_t>(category) % kColours.size()];
}

std::string SvgPicture(double width, double height, std::string_view title, std::string_view description) {
  return fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
      "role=\"img\" aria-label=\"{2}\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\">\n"
      "<title>{2}</title>\n<desc>{3}</desc>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n",
      Num(width), Num(height), XmlEscape(title), XmlEscape(description));
}

}  // namespace outputs
