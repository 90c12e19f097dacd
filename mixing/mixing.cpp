// The mixing heights of a year: the morning sounding of each day, the
// surface temperatures of the card file, the crossing, the filling of the
// days without one, the completeness rule and the files.
#include "mixing/mixing.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <ostream>

#include "metcore/input_file.h"
#include "metcore/output_file.h"
#include "metcore/zone.h"
#include "mixing/holzworth.h"
#include "mixing/mixing_file.h"
#include "mixing/sounding_readers.h"

namespace mixing {

namespace {

using metcore::Origin;
using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

// The parts must form a real date, since the conversion to sys_days checks nothing. The callers
// here pass fixed days such as 1 January or 30 December.
sys_days Date(int year, unsigned month, unsigned day) {
  return sys_days(std::chrono::year_month_day{std::chrono::year(year), std::chrono::month(month),
                                              std::chrono::day(day)});
}

// Quarters count from 0: March gives (3 - 1) / 3 = 0 and April (4 - 1) / 3 = 1. The completeness
// counts and the summary loop use the same numbering.
int QuarterOf(sys_days date) {
  return static_cast<int>((static_cast<unsigned>(std::chrono::year_month_day{date}.month()) - 1) / 3);
}

// Hourly temperatures in degrees C by local standard date.
using HourTemperatures = std::array<std::optional<double>, 24>;

// Turns two-digit card years into full dates around `year`, the full form of cards.year. Hours
// without a temperature create no entry, so a date missing from the map has no readings at all.
std::map<sys_days, HourTemperatures> TemperaturesByDate(const CardTemperatures& cards, int year) {
  std::map<sys_days, HourTemperatures> by_date;
  for (const CardHour& hour : cards.hours) {
    if (!hour.fahrenheit) continue;
    int full = year;
    // Working modulo 100 carries the neighbours across a century: with cards.year 99 and year
    // 1999, a card of 00 belongs to 2000; with cards.year 0, a card of 99 belongs to the year
    // before. Cards of other years are dropped.
    if (hour.year == (cards.year + 1) % 100) full = year + 1;
    else if (hour.year == (cards.year + 99) % 100) full = year - 1;
    else if (hour.year != cards.year) continue;
    std::chrono::year_month_day ymd{std::chrono::year(full), std::chrono::month(static_cast<unsigned>(hour.month)),
                                    std::chrono::day(static_cast<unsigned>(hour.day))};
    // The date is checked again with its full year, because two digits cannot settle a leap day:
    // 00 may stand for 1900, which has no 29 February, or for 2000, which has one.
    if (!ymd.ok()) continue;
    // Indexing creates the date with 24 empty hours on first use. The card reader has limited the
    // hour to 0-23, which keeps the index in range. A second card for the same hour replaces the
    // first.
    by_date[sys_days(ymd)][static_cast<std::size_t>(hour.hour)] = FahrenheitToCelsius(*hour.fahrenheit);
  }
  return by_date;
}

// Both ends of the hour range are included, and missing hours are passed over, so one reading is
// enough for a result. Nothing is returned when the whole range is missing.
std::optional<double> Extreme(const HourTemperatures& hours, int first, int last, bool maximum) {
  std::optional<double> extreme;
  for (int h = first; h <= last; ++h) {
    const auto& value = hours[static_cast<std::size_t>(h)];
    if (!value) continue;
    if (!extreme || (maximum ? *value > *extreme : *value < *extreme)) extreme = value;
  }
  return extreme;
}

// The soundings usable for a day, nearest to the target first, within the
// window; ties go to the earlier launch.
std::vector<const Sounding*> Candidates(const std::vector<const Sounding*>& by_launch, sys_seconds target,
                                        double window_hours) {
  // The window is turned into whole seconds to match the launch times; 1.5 hours becomes 5400 s.
  // The binary search that follows needs `by_launch` in ascending launch order, which
  // ComputeMixingYear sets up.
  const auto window = std::chrono::seconds(static_cast<long long>(std::llround(window_hours * 3600.0)));
  auto first = std::lower_bound(by_launch.begin(), by_launch.end(), target - window,
                                [](const Sounding* s, sys_seconds t) { return s->launch < t; });
  std::vector<const Sounding*> found;
  // Both edges of the window count: a launch exactly `window_hours` before or after the target is
  // still a candidate.
  for (auto it = first; it != by_launch.end() && (*it)->launch <= target + window; ++it) found.push_back(*it);
  // The stable sort is what settles ties, as the list arrives in launch order. For a 12:00 target,
  // launches at 11:00, 12:30 and 13:00 come out as 12:30, 11:00, 13:00.
  std::stable_sort(found.begin(), found.end(), [target](const Sounding* a, const Sounding* b) {
    auto da = a->launch > target ? a->launch - target : target - a->launch;
    auto db = b->launch > target ? b->launch - target : target - b->launch;
    return da < db;
  });
  return found;
}

// Fills the days without a height: a run of at most `max_gap` missing days
// with a height on both sides is interpolated; any other is carried from
// the last day before it (from the first one after it at the start).
void Fill(std::vector<MixingDay>& series, int max_gap, double MixingDay::*value, Origin MixingDay::*origin,
          const std::vector<std::optional<double>>& found) {
  // `found` must have one entry per day of `series`, in the same order. The member pointers choose
  // which height and origin are written, so one routine serves both morning and afternoon.
  const std::size_t n = series.size();
  std::size_t i = 0;
  while (i < n) {
    if (found[i]) {
      series[i].*value = *found[i];
      series[i].*origin = Origin::kComputed;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < n && !found[end]) ++end;
    // Here [i, end) is a whole run of missing days. The previous run or found day ended just
    // before i, so found[i - 1] holds a height whenever i > 0, and found[end] does whenever end <
    // n.
    const bool before = i > 0, after = end < n;
    const std::size_t length = end - i;
    for (std::size_t k = i; k < end; ++k) {
      // A negative max_gap is raised to 0 before the cast, which would otherwise turn it into a
      // huge limit. As a run has at least one day, 0 turns interpolation off.
      if (before && after && length <= static_cast<std::size_t>(std::max(max_gap, 0))) {
        double a = *found[i - 1], b = *found[end];
        // The run is split into length + 1 equal steps. Between 1000 and 1600 with two days
        // missing, the fractions are 1/3 and 2/3 and the heights 1200 and 1400. If max_gap were 1,
        // both days would carry 1000.
        double fraction = static_cast<double>(k - i + 1) / static_cast<double>(length + 1);
        series[k].*value = a + (b - a) * fraction;
        series[k].*origin = Origin::kInterpolated;
      } else if (before || after) {
        // The earlier height is preferred for a long gap and for a gap at the end. With no height
        // on either side, neither branch runs and the days keep the value and origin they came
        // with.
        series[k].*value = before ? *found[i - 1] : *found[end];
        series[k].*origin = Origin::kCarried;
      }
    }
    i = end;
  }
}

}  // namespace

// The range reaches one day beyond the 31 December to 1 January span that ComputeMixingYear works
// through, because a launch matched to an edge day can fall on the next date. For 64 it accepts
// 1963-12-30 to 1965-01-02, and the same days a century later, as the century is not yet known.
bool NearYear(sys_days date, int two_digit) {
  for (int century : {1900, 2000}) {
    int year = century + two_digit;
    if (date >= Date(year - 1, 12, 30) && date <= Date(year + 1, 1, 2)) return true;
  }
  return false;
}

// Reads one file ahead for several runs. A date near any of the given years is kept, so each run
// has to filter the result for its own year.
std::shared_ptr<const SoundingRead> ReadSoundingsForYears(const std::string& path,
                                                          const std::vector<int>& two_digit_years,
                                                          std::uint64_t max_input_bytes) {
  auto read = std::make_shared<SoundingRead>();
  read->path = path;
  metcore::Diagnostics diagnostics;
  KeepDate keep = [&two_digit_years](sys_days date) {
    return std::any_of(two_digit_years.begin(), two_digit_years.end(),
                       [date](int year) { return NearYear(date, year); });
  };
  read->soundings = ReadSoundingFile(path, diagnostics, keep, max_input_bytes);
  // Messages are stored with the soundings, not printed, so that RunMixing can repeat them in each
  // run that uses this read. Errors are among them, and the caller must not take a returned object
  // as proof of success.
  read->messages = diagnostics.messages();
  return read;
}

// Picks the century from the soundings themselves. Those dated in a neighbouring year, such as 31
// December before it, count for neither side.
int FullYear(int two_digit, const std::vector<Sounding>& soundings) {
  std::size_t in_1900 = 0, in_2000 = 0;
  for (const Sounding& sounding : soundings) {
    int year = static_cast<int>(std::chrono::year_month_day{sounding.date}.year());
    if (year == 1900 + two_digit) ++in_1900;
    if (year == 2000 + two_digit) ++in_2000;
  }
  if (in_1900 != in_2000) return in_1900 > in_2000 ? 1900 + two_digit : 2000 + two_digit;
  // An equal count, including no soundings at all, falls back on a split at 50: 49 gives 2049 and
  // 50 gives 1950.
  return two_digit < 50 ? 2000 + two_digit : 1900 + two_digit;
}

// Works through the year plus one day at each end, so that gaps at the turn of the year can be
// filled from both sides. Heights are first looked for day by day, then the two series are filled,
// and last the completeness is counted from the filled origins.
MixingYear ComputeMixingYear(const std::vector<Sounding>& soundings, const CardTemperatures& cards,
                             const MixingParameters& parameters) {
  MixingYear result;
  result.year = parameters.year;
  // The pointers refer into `soundings`, which must stay unchanged while they are in use. Sorting
  // pointers spares copying the level lists, and soundings with equal launch times keep their
  // input order.
  std::vector<const Sounding*> by_launch;
  by_launch.reserve(soundings.size());
  for (const Sounding& sounding : soundings) by_launch.push_back(&sounding);
  std::stable_sort(by_launch.begin(), by_launch.end(),
                   [](const Sounding* a, const Sounding* b) { return a->launch < b->launch; });
  const std::map<sys_days, HourTemperatures> temperatures = TemperaturesByDate(cards, parameters.year);

  const sys_days first_day = Date(parameters.year, 1, 1);
  const sys_days last_day = Date(parameters.year, 12, 31);
  // The zone is hours behind universal time, so adding it to the local morning hour gives the
  // target in UTC: 7 o'clock in zone 5 is 12:00 UTC. A sum of 24 or more moves the target into the
  // next UTC day.
  const auto offset = std::chrono::seconds(
      static_cast<long long>(std::llround((parameters.morning_hour + parameters.zone) * 3600.0)));
  std::vector<std::optional<double>> morning_found, afternoon_found;
  bool any_morning = false, any_afternoon = false;
  // A normal year gives 367 entries and a leap year 368. The outer two have in_year false and stay
  // out of the completeness counts.
  for (sys_days date = first_day - days(1); date <= last_day + days(1); date += days(1)) {
    MixingDay day;
    day.date = date;
    day.in_year = date >= first_day && date <= last_day;
    // The day's temperatures: its own, else those of the nearest day of the year.
    day.temperature_date = std::clamp(date, first_day, last_day);
    auto hours = temperatures.find(*day.temperature_date);
    if (hours != temperatures.end()) {
      // The minimum is taken from hours 2 to 6 and the maximum from 12 to 16, local standard time.
      // Either stays empty if its own hours are missing, without affecting the other.
      day.minimum = Extreme(hours->second, 2, 6, false);
      day.maximum = Extreme(hours->second, 12, 16, true);
    }
    std::optional<Profile> profile;
    // The nearest sounding is used only if BuildProfile can make a profile of it; otherwise the
    // next nearest is tried. The launch and level fields are set together with the profile, so
    // they stay empty on a day without one.
    for (const Sounding* candidate : Candidates(by_launch, sys_seconds(date) + offset, parameters.window)) {
      profile = BuildProfile(candidate->levels);
      if (profile) {
        day.launch = candidate->launch;
        day.levels = candidate->levels.size();
        day.levels_used = profile->levels.size();
        day.surface_pressure = profile->surface_pressure;
        break;
      }
    }
    std::optional<double> morning, afternoon;
    auto compute = [&](const std::optional<double>& temperature, double add, Origin& found,
                       std::optional<double>& theta, std::optional<double>& height) {
      // A missing sounding is reported ahead of a missing temperature, so a day lacking both shows
      // kNoSounding.
      if (!profile) {
        found = Origin::kNoSounding;
        return;
      }
      if (!temperature) {
        found = Origin::kAbsent;
        return;
      }
      Crossing crossing = MixingHeight(*profile, *temperature + add);
      // The potential temperature is recorded before the crossing is judged, so the ledger shows
      // it even for a day that ends as kNoCrossing.
      theta = crossing.theta;
      if (crossing.kind == CrossingKind::kHeight) {
        found = Origin::kComputed;
        height = crossing.height;
      } else {
        found = Origin::kNoCrossing;
      }
    };
    // The morning surface temperature is the minimum plus 5 degrees C: a minimum of 10 is lifted
    // from 15. The afternoon uses the maximum as it stands. Both use the same morning sounding.
    compute(day.minimum, 5.0, day.morning_found, day.theta_morning, morning);
    compute(day.maximum, 0.0, day.afternoon_found, day.theta_afternoon, afternoon);
    any_morning = any_morning || morning.has_value();
    any_afternoon = any_afternoon || afternoon.has_value();
    // Empty results are pushed as well, which keeps these lists in step with result.days, as Fill
    // requires.
    morning_found.push_back(morning);
    afternoon_found.push_back(afternoon);
    result.days.push_back(day);
  }
  // Each series needs at least one height of its own, though not on the same day, because Fill has
  // nothing to spread through an empty series.
  result.any_height = any_morning && any_afternoon;
  // Filling must wait until all the days are in place, since a gap draws on later days as well as
  // earlier ones.
  Fill(result.days, parameters.max_gap, &MixingDay::morning, &MixingDay::morning_origin, morning_found);
  Fill(result.days, parameters.max_gap, &MixingDay::afternoon, &MixingDay::afternoon_origin, afternoon_found);
  for (const MixingDay& day : result.days) {
    if (!day.in_year) continue;
    // A day counts by the weaker of its two heights. An origin that does not count towards
    // completeness replaces whatever was there, while an interpolated one replaces just kComputed.
    // Computed with interpolated gives interpolated, and an interpolated afternoon cannot hide a
    // morning that does not count.
    Origin counted = Origin::kComputed;
    for (Origin origin : {day.morning_origin, day.afternoon_origin}) {
      if (!metcore::CountsTowardsCompleteness(origin)) counted = origin;
      else if (origin == Origin::kInterpolated && counted == Origin::kComputed) counted = origin;
    }
    result.completeness.Count(metcore::Field::kMixingHeight, QuarterOf(day.date), counted);
  }
  return result;
}

std::string FormatMixingLedger(const MixingYear& year) {
  // The column names must keep the order in which the rows below are written; there are 16, and
  // each row writes 15 commas.
  std::string text =
      "date,launch,levels,levels_used,surface_pressure,temperature_date,minimum_temperature,maximum_temperature,"
      "theta_morning,theta_afternoon,morning_found,afternoon_found,morning,morning_origin,afternoon,"
      "afternoon_origin\n";
  // Each row written in place at the end of the text.
  text.reserve(text.size() + year.days.size() * 160);
  // An absent value still writes its comma, so the later columns do not shift to the left.
  auto fixed = [&](const std::optional<double>& value, int decimals) {
    if (value) metcore::AppendFixed(text, *value, decimals);
    text += ',';
  };
  auto origin = [&](Origin value) {
    text += metcore::OriginName(value);
    text += ',';
  };
  for (const MixingDay& day : year.days) {
    metcore::AppendDate(text, std::chrono::year_month_day(day.date));
    text += ',';
    if (day.launch) {
      metcore::AppendUtcMinute(text, std::chrono::floor<std::chrono::minutes>(*day.launch));
      text += ',';
      metcore::AppendNumber(text, day.levels);
      text += ',';
      metcore::AppendNumber(text, day.levels_used);
      text += ',';
      metcore::AppendFixed(text, day.surface_pressure, 1);
      text += ',';
    } else {
      // Four commas stand for the empty launch, levels, levels_used and surface_pressure columns,
      // the same number as the branch above writes.
      text += ",,,,";
    }
    if (day.temperature_date) metcore::AppendDate(text, std::chrono::year_month_day(*day.temperature_date));
    text += ',';
    fixed(day.minimum, 1);
    fixed(day.maximum, 1);
    fixed(day.theta_morning, 2);
    fixed(day.theta_afternoon, 2);
    origin(day.morning_found);
    origin(day.afternoon_found);
    // Rounded with lround as in the mixing-height file, so the two show the same whole number. The
    // column is left blank when the origin is kNoSounding.
    if (day.morning_origin != Origin::kNoSounding) metcore::AppendNumber(text, std::lround(day.morning));
    text += ',';
    origin(day.morning_origin);
    if (day.afternoon_origin != Origin::kNoSounding) metcore::AppendNumber(text, std::lround(day.afternoon));
    text += ',';
    // The last column is written without the `origin` helper, which would leave a comma at the end
    // of the row.
    text += metcore::OriginName(day.afternoon_origin);
    text += '\n';
  }
  return text;
}

namespace {

// The station the file names by default: the sounding station's number
// (the met file's header keeps it beside the surface station's). An id
// without a number, or soundings of two stations, is an error asking for
// --station.
std::optional<int> SoundingsStation(const std::vector<Sounding>& soundings, metcore::Diagnostics& diagnostics) {
  const Sounding* first = nullptr;
  std::optional<int> number;
  for (const Sounding& sounding : soundings) {
    // Comparing ids first means the usual case, a single station throughout, has its number worked
    // out once.
    if (first != nullptr && sounding.station == first->station) continue;
    const std::optional<int> this_number = StationNumber(sounding.station);
    if (!this_number) {
      diagnostics.Error({sounding.file, sounding.line, 2},
                        fmt::format("sounding station {} has no WMO or WBAN number to name the file by; give "
                                    "--station NNNNN, the number the met file should keep for it",
                                    sounding.station));
      return std::nullopt;
    }
    // Two different ids are accepted if they yield the same number. Every accepted number equals
    // the first one, so comparing with the latest is enough.
    if (first != nullptr && *this_number != *number) {
      diagnostics.Error({sounding.file, sounding.line, 2},
                        fmt::format("soundings of station {} here and of station {} in {}; give the soundings of "
                                    "one station, or --station NNNNN to name the file",
                                    sounding.station, first->station, first->file));
      return std::nullopt;
    }
    if (first == nullptr) first = &sounding;
    number = this_number;
  }
  return number;
}

// The options that are wrong whatever the inputs; usage errors.
bool CheckOptions(const MixingOptions& options, metcore::Diagnostics& diagnostics) {
  // Counting from the errors already present makes the result depend on these checks alone. They
  // all run, so one attempt shows every wrong option.
  const std::size_t before = diagnostics.errors();
  auto usage = [&](std::string text) { diagnostics.Error({}, std::move(text), metcore::ExitCode::kRunTime); };
  if (options.soundings.empty()) usage("no sounding file; give IGRA2 or Wyoming files");
  if (options.cards.empty()) usage("no card file; give --cards FILE");
  if (options.output.empty()) usage("no output file; give -o FILE");
  // The range tests are written as a negated "inside" so that NaN, for which each comparison is
  // false, is refused too.
  if (!(options.latitude >= -90 && options.latitude <= 90)) usage("--lat must be -90 to 90 degrees");
  if (!(options.longitude >= -180 && options.longitude <= 180)) usage("--lon must be -180 to 180 degrees, west positive");
  // The whole-number test matters later, when the zone is cast to int for the file header: 5.5
  // would lose its half hour there.
  if (!(options.zone >= -9 && options.zone <= 12) || options.zone != std::floor(options.zone)) {
    usage("--zone must be a whole number of hours behind universal time, -9 to 12 (two columns of the file)");
  }
  if (options.station && (*options.station < 0 || *options.station > 99999)) usage("--station must be 0 to 99999");
  if (options.max_gap < 0) usage("--max-gap must be 0 or more days");
  if (!(options.morning_hour >= 0 && options.morning_hour < 24)) usage("--morning-hour must be 0 to 23");
  if (!(options.window > 0 && options.window <= 12)) usage("--window must be more than 0 and at most 12 hours");
  if (!(options.min_complete >= 0 && options.min_complete <= 1)) usage("--min-complete must be 0 to 1");
  return diagnostics.errors() == before;
}

}  // namespace

// The order of the steps is fixed by what each needs: the cards give the two-digit year that
// selects soundings, the soundings give the century, and the heights must exist before a header or
// file is made. Each stage stops the run if it has errors.
metcore::ExitCode RunMixing(const MixingOptions& options, std::ostream& out, std::ostream& err) {
  metcore::Diagnostics diagnostics;
  // Every return goes through here, so the messages are printed once, whichever way the run ends,
  // and the exit code is the worse of the given one and that of the diagnostics.
  auto finish = [&](metcore::ExitCode code) {
    diagnostics.Print(err);
    return metcore::Worst(code, diagnostics.code());
  };
  if (!CheckOptions(options, diagnostics)) return finish(metcore::ExitCode::kRunTime);

  if (auto fault = metcore::ZoneAgainstLongitude(options.zone, options.longitude)) {
    // An error ends the run before any file is read; a milder fault adds a warning and the given
    // zone is still used.
    if (fault->severity == metcore::Severity::kError) {
      diagnostics.Error({}, fault->what + "; give the zone of the station's standard time with --zone");
      return finish(metcore::ExitCode::kDataError);
    }
    diagnostics.Warning({}, fault->what + "; check --zone and --lon");
  }

  metcore::InputText card_text = metcore::ReadInputFile(options.cards, options.max_input_bytes);
  if (!card_text.error.empty()) {
    diagnostics.Error({options.cards, 0, 0}, metcore::InputErrorText(card_text, "the card file"), card_text.code);
    return finish(card_text.code);
  }
  CardTemperatures cards = ReadCardTemperatures(card_text.text, options.cards, diagnostics);
  card_text.text.clear();
  // One unreadable card line is enough to stop here. The reader goes through the whole file first,
  // so all its bad lines are reported together.
  if (diagnostics.errors() > 0) return finish(metcore::ExitCode::kDataError);

  std::vector<Sounding> soundings;
  const int two_digit = cards.year;
  KeepDate keep = [two_digit](sys_days date) { return NearYear(date, two_digit); };
  for (const std::string& path : options.soundings) {
    // A file read ahead is recognised by its exact path text; the same file spelled differently is
    // read again. Null entries are passed over.
    auto shared = std::find_if(options.read.begin(), options.read.end(),
                               [&](const auto& read) { return read != nullptr && read->path == path; });
    if (shared != options.read.end()) {
      // The stored messages are repeated as if the file had been read now, so an error among them
      // stops this run at the check after the loop.
      for (const metcore::Message& message : (*shared)->messages) diagnostics.Add(message);
      for (const Sounding& sounding : (*shared)->soundings) {
        // These soundings are copied, not moved, because the shared read is const and other runs
        // may use it. The date is tested again since that read may cover more years than this one.
        if (keep(sounding.date)) soundings.push_back(sounding);
      }
      continue;
    }
    std::vector<Sounding> read = ReadSoundingFile(path, diagnostics, keep, options.max_input_bytes);
    for (Sounding& sounding : read) soundings.push_back(std::move(sounding));
  }
  if (diagnostics.errors() > 0) return finish(metcore::ExitCode::kDataError);

  MixingParameters parameters;
  // The century can be settled only now, with the soundings of all the files gathered.
  parameters.year = FullYear(two_digit, soundings);
  parameters.zone = options.zone;
  parameters.max_gap = options.max_gap;
  parameters.morning_hour = options.morning_hour;
  parameters.window = options.window;
  MixingYear year = ComputeMixingYear(soundings, cards, parameters);
  // Checked before the station and the output, so no file is written from series that Fill could
  // not complete.
  if (!year.any_height) {
    diagnostics.Error({options.soundings.front(), 0, 0},
                      fmt::format("no day from {}-12-31 to {}-01-01 has both mixing heights ({} soundings near the "
                                  "year); give the soundings of the card file's station and year",
                                  parameters.year - 1, parameters.year + 1, soundings.size()));
    return finish(metcore::ExitCode::kDataError);
  }

  MixingFileHeader header;
  // A given station number takes precedence, and SoundingsStation is then not called, so mixed or
  // unnumbered stations raise no error. Without one, that function has reported the reason by the
  // time it returns nothing.
  if (options.station) {
    header.station = *options.station;
  } else if (auto number = SoundingsStation(soundings, diagnostics)) {
    header.station = *number;
  } else {
    return finish(metcore::ExitCode::kDataError);
  }
  header.year = parameters.year;
  header.latitude = options.latitude;
  header.longitude = options.longitude;
  header.zone = static_cast<int>(options.zone);
  if (!FitsHeader(header)) {
    diagnostics.Error({options.cards, 1, 1}, fmt::format("station {} does not fit columns 1-5; give --station NNNNN",
                                                         header.station));
    return finish(metcore::ExitCode::kDataError);
  }
  std::vector<MixingFileDay> file_days;
  // The two days outside the year are written as well, so the file runs from 31 December before it
  // to 1 January after it.
  for (const MixingDay& day : year.days) {
    file_days.push_back({day.date, std::lround(day.morning), std::lround(day.afternoon)});
  }
  const std::string text = FormatMixingFile(header, file_days);
  const std::string ledger = options.ledger.empty() ? std::string() : FormatMixingLedger(year);
  // "-" sends a text to `out`. The summary then goes to `err`, which keeps it from mixing with the
  // data.
  if (options.output == "-") out << text;
  if (options.ledger == "-") out << ledger;
  // The file and its ledger replace their old files together, each whole,
  // or neither does.
  if (const auto fault = metcore::WriteOutputs(
          {{options.output, text, "mixing-height file"}, {options.ledger, ledger, "ledger"}}, options.durable)) {
    diagnostics.Error({fault->path, 0, 0}, fault->why, metcore::ExitCode::kRunTime);
    return finish(metcore::ExitCode::kRunTime);
  }

  // The summary, and the verdict of the completeness rule.
  std::ostream& summary = options.output == "-" || options.ledger == "-" ? err : out;
  // Indexed by the numeric value of Origin, so the size must stay above the largest one; a new
  // origin may need these arrays and the lambda's parameter enlarged.
  std::array<std::size_t, 11> morning{}, afternoon{};
  for (const MixingDay& day : year.days) {
    if (!day.in_year) continue;
    ++morning[static_cast<std::size_t>(day.morning_origin)];
    ++afternoon[static_cast<std::size_t>(day.afternoon_origin)];
  }
  auto counts = [](const std::array<std::size_t, 11>& of) {
    return fmt::format("computed {}, interpolated {}, carried {}", of[static_cast<std::size_t>(Origin::kComputed)],
                       of[static_cast<std::size_t>(Origin::kInterpolated)],
                       of[static_cast<std::size_t>(Origin::kCarried)]);
  };
  // Subtracting 2 takes off the days on either side of the year: 368 entries are reported as 366
  // days.
  summary << fmt::format("mixing heights of station {:05d}, {}: {} days, {} soundings near the year\n",
                         header.station, parameters.year, year.days.size() - 2, soundings.size());
  summary << "  morning:   " << counts(morning) << '\n';
  summary << "  afternoon: " << counts(afternoon) << '\n';
  const metcore::Field field = metcore::Field::kMixingHeight;
  metcore::ExitCode code = metcore::ExitCode::kDone;
  // All four quarters are summarised even after one has failed, so the user sees every shortfall
  // at once.
  for (int q = 0; q < 4; ++q) {
    double fraction = year.completeness.Fraction(field, q);
    summary << fmt::format("  quarter {}: {} of {} days computed or interpolated ({:.1f} %)\n", q + 1,
                           year.completeness.Counted(field, q), year.completeness.Total(field, q), 100.0 * fraction);
    // A quarter exactly at the required share passes. The outputs have been written by this point,
    // so an incomplete year still leaves its file and ledger, and the exit code carries the
    // verdict.
    if (fraction < options.min_complete) {
      diagnostics.Error({options.output, 0, 0},
                        fmt::format("incomplete year: quarter {} has mixing heights computed or interpolated for "
                                    "{} of {} days ({:.1f} %, {:.0f} % needed); give soundings of those days",
                                    q + 1, year.completeness.Counted(field, q), year.completeness.Total(field, q),
                                    100.0 * fraction, 100.0 * options.min_complete),
                        metcore::ExitCode::kIncomplete);
      code = metcore::ExitCode::kIncomplete;
    }
  }
  return finish(code);
}

}  // namespace mixing
