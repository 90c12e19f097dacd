// What hourprep does with the two files, from hourprep itself: its driver
// run over them in memory, observed, so that the check tells where it stops,
// how many days it writes and which hours it skips without a second copy of
// its rules.
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "check/detail.h"
#include "common/device.h"
#include "common/runtime.h"
#include "hourprep/driver.h"
#include "metcore/text_lines.h"

namespace check::detail {

namespace {

using metcore::Location;

// The hours hourprep skips, as it skips them; every hour passed on to
// another observer, if any.
class SkipObserver : public hourprep::HourObserver {
 public:
  struct Skip {
    int loop_day;
    int loop_hour;
    std::size_t card_line;
  };
  explicit SkipObserver(hourprep::HourObserver* next) : next_(next) {}
  bool WantsDerivation() const override { return next_ != nullptr && next_->WantsDerivation(); }
  void ObserveHour(const hourprep::HourObservation& hour) override {
    if (next_ != nullptr) next_->ObserveHour(hour);
  }
  void ObserveCategory(int loop_day, int loop_hour, int category) override {
    if (next_ != nullptr) next_->ObserveCategory(loop_day, loop_hour, category);
  }
  void ObserveSkippedHour(int loop_day, int loop_hour, int card_line, bool file_ended) override {
    // After the file's end the hours are part of its early end.
    if (!file_ended) skips.push_back({loop_day, loop_hour, static_cast<std::size_t>(card_line)});
    if (next_ != nullptr) next_->ObserveSkippedHour(loop_day, loop_hour, card_line, file_ended);
  }
  std::vector<Skip> skips;

 private:
  hourprep::HourObserver* next_;
};

// A met file of 366 daily records and its header, with room to spare.
constexpr std::size_t kMetFileRoom = 300 * 1024;

// The screen line of hourprep's fatal check, without its leading blank; empty
// when the screen has none.
std::string FatalCheckLine(const std::string& screen) {
  metcore::LineCursor lines(screen);
  std::string_view line;
  std::size_t number = 0;
  std::string found;
  while (lines.Next(line, number)) {
    for (const char* words : {"DOES NOT MATCH", "INSTEAD OF", "DOES NOT AGREE WITH LOOP", "MISSING HOUR LOOP VALUE"}) {
      if (line.find(words) != std::string_view::npos) found = std::string(line);
    }
  }
  const std::size_t first = found.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : found.substr(first);
}

// A run-time error report in one line: its lines, blanks trimmed, side by
// side.
std::string OneLine(const std::string& report) {
  std::istringstream text(report);
  std::string joined;
  for (std::string line; std::getline(text, line);) {
    const std::string_view trimmed = metcore::Trim(line);
    if (trimmed.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += trimmed;
  }
  return joined;
}

}  // namespace

HourprepWalk ObserveHourprep(const NamedText& cards, const NamedText& mixing, const std::vector<CardLine>& lines,
                             const Calendar& calendar, Reporter& reporter, hourprep::HourObserver* also,
                             bool keep_met, HourprepRun& run) {
  HourprepWalk walk;
  const std::string file(cards.name);
  // The runtime binds each unit to a name of its own.
  const std::string cards_unit(cards.name);
  const std::string mixing_unit = mixing.name == cards.name ? std::string(mixing.name) + " (mixing heights)"
                                                            : std::string(mixing.name);
  const std::string met_unit = "(the met file)";

  std::istringstream keyboard;
  std::ostringstream screen;
  std::ostringstream errors;
  // Room for a leap year's met file from the start, so that it is never
  // copied as it grows.
  std::string met_room;
  if (keep_met) met_room.reserve(kMetFileRoom);
  std::ostringstream met(std::move(met_room));
  common::Runtime runtime(common::Console{keyboard, screen, errors}, {cards_unit, mixing_unit, met_unit},
                          common::DeviceSet::kNone);
  runtime.ReadFromMemory(cards_unit, cards.text);
  runtime.ReadFromMemory(mixing_unit, mixing.text);
  runtime.WriteToMemory(met_unit, &met);
  hourprep::RunState& state = run.state;
  SkipObserver observer(also);
  state.observer = &observer;
  const int exit_code =
      common::RunProgram(runtime, [&state](common::Runtime& r) { hourprep::RunHourprep(r, state); });
  state.observer = also;
  run.exit_code = exit_code;
  run.screen = std::move(screen).str();
  run.report = std::move(errors).str();
  if (keep_met) run.met = std::move(met).str();

  const int days = state.loop_day > 0 ? state.days_in_year : calendar.days;
  // The loop ran through every day: the closing line was read, and the file
  // may go on after it.
  const bool year_done = state.loop_day > state.days_in_year;
  walk.days_written = exit_code == 0 ? std::min(state.loop_day, state.days_in_year) : std::max(state.loop_day - 1, 0);

  // Runs of hours skipped on one held line, said in one message.
  std::size_t run_start = 0;
  const std::vector<SkipObserver::Skip>& skips = observer.skips;
  walk.skipped_hours = skips.size();
  for (std::size_t i = 0; i < skips.size(); ++i) {
    const bool run_ends = i + 1 == skips.size() || skips[i + 1].card_line != skips[i].card_line ||
                          skips[i + 1].loop_day != skips[i].loop_day;
    if (!run_ends) continue;
    const SkipObserver::Skip& first = skips[run_start];
    const std::size_t count = i - run_start + 1;
    const std::string hours = count == 1 ? fmt::format("hour {:02}", first.loop_hour)
                                         : fmt::format("hours {:02} to {:02}", first.loop_hour, skips[i].loop_hour);
    const int held_hour = first.card_line >= 1 && first.card_line <= lines.size()
                              ? lines[first.card_line - 1].record.hour
                              : 0;
    reporter.Warning("hours hourprep skips", Location{file, first.card_line, 0},
                     fmt::format("hourprep skips {} of {} (this line holds hour {:02}): {} category is 0 in the met "
                                 "file and the other values are the day before's",
                                 hours, calendar.Date(first.loop_day), held_hour,
                                 count == 1 ? "that hour's" : "those hours'"));
    run_start = i + 1;
  }

  auto stop = [&](std::size_t line, const std::string& what) {
    walk.stops = true;
    walk.stop_line = line;
    reporter.Error("hourprep stops", Location{line == 0 ? std::string(mixing.name) : file, line, 0},
                   fmt::format("hourprep stops {}: {}; it writes {} daily records of {}",
                               line == 0 ? "reading this file" : "at this line", what, walk.days_written, days));
  };
  const std::size_t held_line = static_cast<std::size_t>(state.IREC) + 1;
  if (exit_code == 2) {
    // A fatal check of the held record.
    const hourprep::SurfaceRecord& held = state.held;
    const std::string said = FatalCheckLine(run.screen);
    std::string what;
    if (said.find("DOES NOT MATCH") != std::string::npos) {
      what = fmt::format("station {} is not the first line's {}", held.station, state.requested_station);
    } else if (said.find("INSTEAD OF") != std::string::npos) {
      what = fmt::format("year {} is not the first line's {}", held.year, state.first_year);
    } else if (said.rfind("MONTH", 0) == 0) {
      what = fmt::format("month {} where month {} or {} is due: a month is missing or out of order", held.month,
                         state.loop_month, state.loop_month + 1);
    } else if (said.rfind("DAY", 0) == 0) {
      what = fmt::format("its day begins with {:02}-{:02} hour {:02}, day {} of the year, where day {} ({}) is due: "
                         "a day is missing or out of order",
                         held.month, held.day, held.hour, static_cast<int>(state.day.julian_day), state.loop_day,
                         calendar.Date(state.loop_day));
    } else {
      what = fmt::format("hour 00 of the next day is due as hour 24 of {}, this line holds hour {}; a duplicated "
                         "or extra line comes before it",
                         calendar.Date(state.loop_day), held.hour);
    }
    stop(held_line, fmt::format("{} (\"{}\")", what, said));
  } else if (exit_code != 0) {
    // A run-time error: a card line it cannot convert, the card file too
    // short to start, or the mixing-height file.
    std::size_t unconvertible = 0;
    for (std::size_t i = 0; i < lines.size() && i <= held_line; ++i) {
      if (!lines[i].convertible) {
        unconvertible = i + 1;
        break;
      }
    }
    if (unconvertible != 0) {
      stop(unconvertible, "a field it cannot convert (run-time error)");
    } else if (lines.size() < 2) {
      walk.stops = true;
      walk.stop_line = lines.size();
      reporter.Error("hourprep stops", Location{file, 0, 0},
                     fmt::format("the card file has {} lines; hourprep needs the opening hour 00 and the hour 01 of "
                                 "1 January to start and stops with an end-of-file error",
                                 lines.size()));
    } else {
      stop(0, OneLine(run.report));
    }
  } else if (state.end_of_surface_file && !year_done) {
    // The file ended inside the year: hourprep ends the year there.
    if (walk.days_written < days) {
      walk.ends_early = true;
      const hourprep::SurfaceRecord& last = lines[held_line - 1].record;
      reporter.Error("card file ends early", Location{file, held_line, 0},
                     fmt::format("the card file ends here, at {:02}-{:02} hour {:02}; hourprep ends the year with "
                                 "day {} ({}) and writes {} daily records of {} as if the year were done",
                                 last.month, last.day, last.hour, walk.days_written,
                                 calendar.Date(walk.days_written), walk.days_written, days),
                     metcore::ExitCode::kIncomplete);
    } else {
      walk.closing_line_absent = true;
    }
  } else if (!state.end_of_surface_file) {
    walk.lines_unread = lines.size() - static_cast<std::size_t>(state.IREC);
  }
  return walk;
}

}  // namespace check::detail
