// IGRA2 soundings: a header line per sounding, then its level lines, every
// field in fixed columns.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "mixing/sounding_parsers.h"
#include "mixing/text_lines.h"

namespace mixing {

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;

// A signed integer in columns [first, last] (counting from 1), blanks
// around it allowed. Nothing when the columns are blank, beyond the line
// or not a number.
std::optional<long> Number(std::string_view line, std::size_t first, std::size_t last) {
  std::string_view field = Trim(Columns(line, first, last - first + 1));
  if (field.empty()) return std::nullopt;
  long value = 0;
  const char* begin = field.data();
  const char* end = field.data() + field.size();
  if (*begin == '+') ++begin;
  auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

bool BlankColumns(std::string_view line, std::size_t first, std::size_t last) {
  return Trim(Columns(line, first, last - first + 1)).empty();
}

// -9999 missing, -8888 removed by quality assurance.
bool Missing(long value) { return value == -9999 || value == -8888; }

struct Reader {
  std::string_view file_name;  // the parser's own copy
  metcore::Diagnostics& diagnostics;

  void Warn(std::size_t line, std::size_t column, std::string text) {
    diagnostics.Warning("sounding lines left out", metcore::Location{std::string(file_name), line, column},
                        std::move(text));
  }

  // The header's date and times; false (with a warning) when unreadable.
  bool ParseHeader(std::string_view line, std::size_t number, Sounding& sounding) {
    sounding.station = std::string(Trim(Columns(line, 2, 11)));
    auto year = Number(line, 14, 17);
    auto month = Number(line, 19, 20);
    auto day = Number(line, 22, 23);
    auto hour = Number(line, 25, 26);
    auto release = Number(line, 28, 31);
    auto levels = Number(line, 33, 36);
    if (!year || !month || !day || *year < 1800 || *year > 2200) {
      Warn(number, 14, "sounding header without a readable date in columns 14-23; the sounding is left out");
      return false;
    }
    std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*year)),
                                     std::chrono::month(static_cast<unsigned>(std::max(0L, *month))),
                                     std::chrono::day(static_cast<unsigned>(std::max(0L, *day)))};
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || !date.ok()) {
      Warn(number, 19, "sounding header with no such date; the sounding is left out");
      return false;
    }
    sounding.date = std::chrono::sys_days(date);
    if (!hour || (*hour != 99 && (*hour < 0 || *hour > 23))) {
      Warn(number, 25, "sounding header with a nominal hour that is not 00-23 or 99; the sounding is left out");
      return false;
    }
    sounding.nominal_hour = *hour == 99 ? -1 : static_cast<int>(*hour);
    if (!release) {
      Warn(number, 28, "sounding header with an unreadable release time; the sounding is left out");
      return false;
    }
    if (*release != 9999) {
      long hh = *release / 100, mm = *release % 100;
      if (*release < 0 || hh > 23 || (mm > 59 && mm != 99)) {
        Warn(number, 28, "sounding header with a release time that is not HHMM; the sounding is left out");
        return false;
      }
      sounding.release_minutes = static_cast<int>(hh * 60 + (mm == 99 ? 0 : mm));
    }
    if (sounding.nominal_hour < 0 && sounding.release_minutes < 0) {
      Warn(number, 25, "sounding header with neither a nominal hour nor a release time; the sounding is left out");
      return false;
    }
    sounding.declared_levels = levels && *levels > 0 ? static_cast<std::size_t>(*levels) : 0;
    sounding.launch = LaunchTime(sounding);
    return true;
  }

  // The release time when there is one, on the day nearest the nominal
  // time (a 00 UTC sounding is often released at 23:30 the day before).
  static std::chrono::sys_seconds LaunchTime(const Sounding& sounding) {
    std::chrono::sys_seconds day_start{sounding.date};
    if (sounding.release_minutes < 0) return day_start + hours(sounding.nominal_hour);
    std::chrono::sys_seconds release = day_start + minutes(sounding.release_minutes);
    if (sounding.nominal_hour >= 0) {
      std::chrono::sys_seconds nominal = day_start + hours(sounding.nominal_hour);
      if (release - nominal > hours(12)) release -= days(1);
      if (nominal - release > hours(12)) release += days(1);
    }
    return release;
  }

  // One level line; false (with a warning) when it is not one.
  bool ParseLevel(std::string_view line, std::size_t number, Level& level) {
    if (line.size() < 2 || line[0] < '1' || line[0] > '3' || line[1] < '0' || line[1] > '2') {
      Warn(number, 1, "not a level line: columns 1-2 are not a level type (10 to 32); the line is skipped");
      return false;
    }
    level.surface = line[1] == '1';
    auto pressure = Number(line, 10, 15);
    auto height = Number(line, 17, 21);
    auto temperature = Number(line, 23, 27);
    if ((!pressure && !BlankColumns(line, 10, 15)) || (!height && !BlankColumns(line, 17, 21)) ||
        (!temperature && !BlankColumns(line, 23, 27))) {
      Warn(number, 10, "level line with a pressure, height or temperature that is not a number; the level is skipped");
      return false;
    }
    if (pressure && !Missing(*pressure) && *pressure > 0) level.pressure = static_cast<double>(*pressure) / 100.0;
    if (height && !Missing(*height)) level.height = static_cast<double>(*height);
    if (temperature && !Missing(*temperature)) level.temperature = static_cast<double>(*temperature) / 10.0;
    return true;
  }
};

// The file's lines in order: a header opens a sounding, its level lines
// follow. A sounding not kept has its declared level count of lines passed
// over unread (a '#' among them still opens the next sounding).
class Igra2Parser : public LineParser {
 public:
  Igra2Parser(const std::string& file, metcore::Diagnostics& diagnostics, const KeepDate& keep)
      : file_(file), reader_{file_, diagnostics}, keep_(keep) {}

  void Line(std::string_view line, std::size_t number) override {
    const bool header = !line.empty() && line[0] == '#';
    if (passing_ > 0 && !header) {
      --passing_;
      return;
    }
    if (header) {
      Close();
      passing_ = 0;
      any_header_ = true;
      Sounding sounding;
      sounding.file = file_;
      sounding.line = number;
      if (!reader_.ParseHeader(line, number, sounding)) {
        skipping_ = true;
        return;
      }
      if (keep_ && !keep_(sounding.date)) {
        skipping_ = true;
        passing_ = sounding.declared_levels;
        return;
      }
      soundings_.push_back(std::move(sounding));
      open_ = true;
      return;
    }
    if (Trim(line).empty() || skipping_) return;
    if (!open_) {
      if (++stray_ == 1) reader_.Warn(number, 1, "level line before any sounding header; skipped");
      return;
    }
    Level level;
    if (reader_.ParseLevel(line, number, level)) soundings_.back().levels.push_back(level);
  }

  std::vector<Sounding> Finish(bool report_empty) override {
    Close();
    if (!any_header_ && report_empty) {
      reader_.diagnostics.Error(metcore::Location{file_, 0, 0},
                                "no IGRA2 sounding header (a line starting with '#'); give IGRA2 \"-data.txt\" files");
    }
    return std::move(soundings_);
  }

  bool AnySounding() const override { return any_header_; }
  bool PassingOver() const override { return skipping_; }

 private:
  void Close() {
    if (open_) {
      const Sounding& last = soundings_.back();
      if (last.levels.size() != last.declared_levels) {
        reader_.Warn(last.line, 33,
                     fmt::format("the header says {} levels, the sounding has {}", last.declared_levels,
                                 last.levels.size()));
      }
    }
    open_ = false;
    skipping_ = false;
  }

  std::string file_;
  Reader reader_;
  KeepDate keep_;
  std::vector<Sounding> soundings_;
  bool any_header_ = false;
  bool open_ = false;      // the lines go to soundings_.back()
  bool skipping_ = false;  // the lines belong to a sounding left out
  std::size_t passing_ = 0;  // level lines of a sounding not kept still to pass over
  std::size_t stray_ = 0;
};

}  // namespace

std::unique_ptr<LineParser> MakeIgra2Parser(const std::string& file, metcore::Diagnostics& diagnostics,
                                            const KeepDate& keep) {
  return std::make_unique<Igra2Parser>(file, diagnostics, keep);
}

std::vector<Sounding> ParseIgra2(std::string_view text, const std::string& file, metcore::Diagnostics& diagnostics,
                                 const KeepDate& keep) {
  Igra2Parser parser(file, diagnostics, keep);
  return ParseWhole(parser, text);
}

}  // namespace mixing
