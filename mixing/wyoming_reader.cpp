// The University of Wyoming's TEXT:LIST sounding page: a heading with the
// station and the nominal time, then a fixed-column table in <PRE>.
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "mixing/sounding_parsers.h"
#include "mixing/text_lines.h"

namespace mixing {

namespace {

// The whole trimmed field must be a number: " 12.4 " gives 12.4, while a blank field, a column
// name or a row of dashes gives nothing. Line relies on this to tell data rows from header rows.
std::optional<double> Real(std::string_view field) {
  field = Trim(field);
  if (field.empty()) return std::nullopt;
  double value = 0;
  auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || stop != field.data() + field.size()) return std::nullopt;
  return value;
}

// "... Observations at 12Z 22 May 2023": the nominal date and hour.
bool ParseHeading(std::string_view heading, Sounding& sounding) {
  // The order gives the month number: index m stands for month m + 1, and the spelling must match
  // exactly, capitals included.
  static constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::size_t at = heading.find(" Observations at ");
  if (at == std::string_view::npos) return false;
  sounding.station = std::string(Trim(heading.substr(0, heading.find(' '))));
  // 17 is the length of " Observations at " with both its spaces, so `rest` starts at the hour, as
  // in "12Z 22 May 2023".
  std::string_view rest = heading.substr(at + 17);
  int hour = 0, day = 0, year = 0;
  auto [p1, e1] = std::from_chars(rest.data(), rest.data() + rest.size(), hour);
  // The end is tested before `*p1` is read, since the text may stop right after the digits.
  if (e1 != std::errc() || p1 == rest.data() + rest.size() || *p1 != 'Z') return false;
  rest.remove_prefix(static_cast<std::size_t>(p1 - rest.data()) + 1);
  rest = Trim(rest);
  auto [p2, e2] = std::from_chars(rest.data(), rest.data() + rest.size(), day);
  if (e2 != std::errc()) return false;
  rest.remove_prefix(static_cast<std::size_t>(p2 - rest.data()));
  rest = Trim(rest);
  if (rest.size() < 3) return false;
  // 0 means that no name matched. For "May" the loop stops changing it at m = 4, which gives month
  // 5.
  unsigned month = 0;
  for (unsigned m = 0; m < kMonths.size(); ++m) {
    if (rest.substr(0, 3) == kMonths[m]) month = m + 1;
  }
  if (month == 0) return false;
  rest = Trim(rest.substr(3));
  auto [p3, e3] = std::from_chars(rest.data(), rest.data() + rest.size(), year);
  // The year must run to the end of the heading, so trailing text refuses it. The hour's range is
  // tested here too, as from_chars accepts a minus sign.
  if (e3 != std::errc() || p3 != rest.data() + rest.size() || hour < 0 || hour > 23) return false;
  // A negative day becomes 0, which date.ok() refuses, instead of wrapping to a large unsigned
  // number.
  std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                   std::chrono::day(static_cast<unsigned>(std::max(day, 0)))};
  if (!date.ok() || year < 1800 || year > 2200) return false;
  sounding.date = std::chrono::sys_days(date);
  sounding.nominal_hour = hour;
  sounding.launch = std::chrono::sys_seconds(sounding.date) + std::chrono::hours(hour);
  return true;
}

// A state machine over the lines: an accepted heading leads to kHeading, <PRE> to kTable and
// </PRE> back to kOutside. Rows are read only in kTable, which is reached only after a sounding
// was pushed.
class WyomingParser : public LineParser {
 public:
  WyomingParser(const std::string& file, metcore::Diagnostics& diagnostics, const KeepDate& keep)
      : file_(file), diagnostics_(diagnostics), keep_(keep) {}

  void Line(std::string_view line, std::size_t number) override {
    std::size_t h2 = line.find("<H2>");
    if (h2 != std::string_view::npos) {
      // Set before the heading is parsed or filtered, so a page whose soundings are all left out
      // is not reported by Finish as having no heading.
      any_heading_ = true;
      std::string_view heading = line.substr(h2 + 4);
      heading = heading.substr(0, heading.find("</H2>"));
      Sounding sounding;
      sounding.file = file_;
      sounding.line = number;
      // Leaving the table state first means that a heading refused or filtered out below has its
      // own table passed over, and that its rows cannot join the sounding before it.
      state_ = State::kOutside;
      if (!ParseHeading(heading, sounding)) {
        // The column counts from 1 and points just past the tag: with <H2> at the start of the
        // line, h2 is 0 and the column 5.
        diagnostics_.Warning("sounding headings left out", metcore::Location{file_, number, h2 + 5},
                             "heading without \"Observations at HHZ DD Mon YYYY\"; the sounding is left out");
        return;
      }
      if (keep_ && !keep_(sounding.date)) return;
      soundings_.push_back(std::move(sounding));
      state_ = State::kHeading;
      surface_found_ = false;
      return;
    }
    if (state_ == State::kHeading && line.find("<PRE>") != std::string_view::npos) {
      state_ = State::kTable;
      return;
    }
    if (state_ != State::kTable) return;
    if (line.find("</PRE>") != std::string_view::npos) {
      state_ = State::kOutside;
      return;
    }
    // Data rows start with a number in the pressure column; the header
    // rows (names, units, dashes) do not.
    auto pressure = Real(Columns(line, 1, 7));
    if (!pressure) return;
    Level level;
    // A row with zero or negative pressure still becomes a level, but its pressure is not set.
    if (*pressure > 0) level.pressure = *pressure;
    level.height = Real(Columns(line, 8, 7));
    level.temperature = Real(Columns(line, 15, 7));
    // The first level with a temperature is the surface: the levels before
    // it lie below ground, extrapolated.
    if (!surface_found_ && level.temperature) {
      level.surface = true;
      surface_found_ = true;
    }
    // back() is valid here because kTable follows only from a heading whose sounding was pushed.
    Sounding& sounding = soundings_.back();
    sounding.levels.push_back(level);
    // The page states no level count, so the count of rows read so far stands in for it.
    sounding.declared_levels = sounding.levels.size();
  }

  std::vector<Sounding> Finish(bool report_empty) override {
    if (!any_heading_ && report_empty) {
      diagnostics_.Error(metcore::Location{file_, 0, 0}, "no sounding heading (<H2>) in this Wyoming page");
    }
    // The soundings are moved out, so Finish is to be called once, after the last line.
    return std::move(soundings_);
  }

  bool AnySounding() const override { return any_heading_; }

 private:
  enum class State { kOutside, kHeading, kTable };
  std::string file_;
  metcore::Diagnostics& diagnostics_;
  KeepDate keep_;
  std::vector<Sounding> soundings_;
  State state_ = State::kOutside;
  bool any_heading_ = false;
  bool surface_found_ = false;
};

}  // namespace

bool LooksLikeWyoming(std::string_view head) {
  // Only the first 4096 bytes are searched, however long the text passed in; a shorter text is
  // taken whole.
  head = head.substr(0, 4096);
  return head.find("<PRE>") != std::string_view::npos || head.find("<H2>") != std::string_view::npos ||
         head.find("<HTML>") != std::string_view::npos || head.find("<html>") != std::string_view::npos;
}

std::unique_ptr<LineParser> MakeWyomingParser(const std::string& file, metcore::Diagnostics& diagnostics,
                                              const KeepDate& keep) {
  return std::make_unique<WyomingParser>(file, diagnostics, keep);
}

std::vector<Sounding> ParseWyomingTextList(std::string_view text, const std::string& file,
                                           metcore::Diagnostics& diagnostics, const KeepDate& keep) {
  WyomingParser parser(file, diagnostics, keep);
  return ParseWhole(parser, text);
}

}  // namespace mixing
