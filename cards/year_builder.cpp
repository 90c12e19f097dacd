// Selection, gap filling, substitution and the calendar's lines.
#include "cards/year_builder.h"

#include <algorithm>

#include "metcore/dates.h"

namespace cards {

using metcore::Origin;

namespace {

bool Complete(const CardValues& values) {
  for (CardField field : kJudgedFields) {
    if (!At(values, field).present()) return false;
  }
  return true;
}

// Interpolated direction along the shorter arc, 1 to 36.
int DirectionBetween(int from, int to, double fraction) {
  int turn = to - from;
  if (turn > 18) turn -= 36;
  if (turn < -18) turn += 36;
  int tens = RoundHalfAway(from + turn * fraction) % 36;
  if (tens <= 0) tens += 36;
  return tens;
}

// Fills every run of at most `max_gap` hours without a value of `field`
// that has a value on both sides: linearly for temperature and speed,
// along the shorter arc for direction (not when either side is calm), and
// from the nearer side (the earlier on a tie) for ceiling and cover.
void FillShortGaps(std::vector<CardValues>& values, CardField field, int max_gap) {
  const std::size_t size = values.size();
  std::size_t at = 0;
  while (at < size) {
    if (At(values[at], field).present()) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < size && !At(values[end], field).present()) ++end;
    const std::size_t length = end - at;
    if (at > 0 && end < size && length <= static_cast<std::size_t>(max_gap)) {
      const int before = *At(values[at - 1], field).value;
      const int after = *At(values[end], field).value;
      const bool calm_side = field == CardField::kWindDirection && (before == 0 || after == 0);
      if (!calm_side) {
        for (std::size_t k = 1; k <= length; ++k) {
          const double fraction = static_cast<double>(k) / static_cast<double>(length + 1);
          int filled = 0;
          switch (field) {
            case CardField::kTemperature:
            case CardField::kWindSpeed: filled = RoundHalfAway(before + (after - before) * fraction); break;
            case CardField::kWindDirection: filled = DirectionBetween(before, after, fraction); break;
            default: filled = 2 * k <= length + 1 ? before : after; break;
          }
          At(values[at + k - 1], field) = {filled, Origin::kInterpolated};
        }
      }
    }
    at = end;
  }
}

// The fields of `values` that `pick` picks, with their origin:
// "temperature rejected-qc, ceiling blank"; the direction of a variable
// wind is "wind_direction variable".
template <typename Pick>
std::string FieldList(const CardValues& values, Pick pick, bool variable) {
  std::string text;
  for (std::size_t f = 0; f < kCardFields; ++f) {
    const auto field = static_cast<CardField>(f);
    if (!pick(field, values[f])) continue;
    if (!text.empty()) text += ", ";
    text += metcore::kHourFields[f];
    text += ' ';
    text += variable && field == CardField::kWindDirection ? "variable" : metcore::OriginName(values[f].origin);
  }
  return text;
}

// Fills the direction of each hour of a variable wind that has none yet:
// between the nearest hours with a direction (not calm) on each side, each
// at most `max_gap` hours away, calm hours passed over and not counted,
// interpolated by those counts; else from the nearer of them (the earlier
// on a tie). `variable` marks the hours of a variable wind.
void FillVariableDirections(std::vector<CardValues>& values, const std::vector<bool>& variable, int max_gap) {
  const std::vector<CardValues> known = values;
  auto direction = [&](std::size_t slot) { return At(known[slot], CardField::kWindDirection).value; };
  // The nearest hour with a direction from `slot` in steps of `step`, and
  // its distance in hours that are not calm.
  auto nearest = [&](std::size_t slot, std::ptrdiff_t step) -> std::optional<std::pair<std::size_t, int>> {
    int distance = 0;
    for (auto at = static_cast<std::ptrdiff_t>(slot) + step; at >= 0 && at < static_cast<std::ptrdiff_t>(known.size());
         at += step) {
      const std::optional<int> found = direction(static_cast<std::size_t>(at));
      if (found == 0) continue;  // calm: passed over
      if (++distance > max_gap) break;
      if (found) return std::pair{static_cast<std::size_t>(at), distance};
    }
    return std::nullopt;
  };
  for (std::size_t slot = 0; slot < values.size(); ++slot) {
    CardValue& value = At(values[slot], CardField::kWindDirection);
    if (!variable[slot] || value.present()) continue;
    const auto before = nearest(slot, -1), after = nearest(slot, 1);
    if (before && after) {
      const double fraction = static_cast<double>(before->second) / static_cast<double>(before->second + after->second);
      value = {DirectionBetween(*direction(before->first), *direction(after->first), fraction), Origin::kInterpolated};
    } else if (before || after) {
      value = {direction((before ? before : after)->first), Origin::kInterpolated};
    }
  }
}

// Whether a value carried to `line` from `from` is the same clock hour of
// a nearby day.
bool SameHour(std::ptrdiff_t line, std::ptrdiff_t from) {
  const std::ptrdiff_t apart = from > line ? from - line : line - from;
  return apart % 24 == 0 && apart <= 24 * kCarryDays;
}

// The note of a carried line: each carried field and where it came from,
// "ceiling, temperature from the same hour of 1983-12-30; wind_speed from
// 1983-12-31 17".
std::string CarriedNote(const LocalYear& year, std::ptrdiff_t line, const HourLine& hour) {
  std::string text = "carried for hourprep's calendar: ";
  std::array<bool, kCardFields> said{};
  for (std::size_t f = 0; f < kCardFields; ++f) {
    if (said[f] || hour.values[f].origin != Origin::kCarried || !hour.carried_from[f]) continue;
    const std::ptrdiff_t from = *hour.carried_from[f];
    if (text.back() != ' ') text += "; ";
    for (std::size_t g = f; g < kCardFields; ++g) {
      if (hour.values[g].origin != Origin::kCarried || hour.carried_from[g] != from) continue;
      if (g != f) text += ", ";
      text += metcore::kHourFields[g];
      said[g] = true;
    }
    if (SameHour(line, from)) {
      text += " from the same hour of ";
      text += metcore::DateText(year.Hour(from).date);
    } else {
      text += " from ";
      text += HourText(year.Hour(from));
    }
  }
  if (!hour.report) text += " (no report)";
  return text;
}

bool Flagged(CardField, const CardValue& value) {
  return value.origin == Origin::kRejectedQc || value.origin == Origin::kRange;
}
bool Missing(CardField field, const CardValue& value) {
  return !value.present() && field != CardField::kOpaqueCover;
}

}  // namespace

std::vector<bool> RequiredLines(const LocalYear& year, const std::vector<bool>& complete) {
  std::vector<bool> required(year.lines(), false);
  for (std::size_t line = 0; line < required.size(); line += 24) required[line] = true;  // hour 00 lines
  for (int day = 0; day < year.days(); ++day) {
    bool any = false;
    for (int hour = 1; hour <= 23; ++hour) any = any || complete[LocalYear::LineOf(day, hour)];
    const bool first_of_month = year.DateOfDay(day).day() == std::chrono::day{1};
    if (!any || first_of_month) required[LocalYear::LineOf(day, 23)] = true;
  }
  // 31 December: every hour after its last complete line.
  const int last_day = year.days() - 1;
  int last = 0;
  for (int hour = 1; hour <= 23; ++hour) {
    if (complete[LocalYear::LineOf(last_day, hour)]) last = hour;
  }
  for (int hour = last + 1; hour <= 23; ++hour) required[LocalYear::LineOf(last_day, hour)] = true;
  return required;
}

CardYear BuildYear(const LocalYear& year, const ReportIndex& primary, const ReportIndex* backup,
                   const BuildOptions& options) {
  const int max_gap = std::max(0, options.max_gap);
  const auto margin = static_cast<std::ptrdiff_t>(max_gap) + 1;
  const auto lines = static_cast<std::ptrdiff_t>(year.lines());

  // The report of every hour of the year and its margins, as card values.
  std::vector<CardValues> values(static_cast<std::size_t>(lines + 2 * margin));
  std::vector<std::optional<std::size_t>> reports(values.size());
  std::vector<bool> variable(values.size(), false);
  for (std::ptrdiff_t line = -margin; line < lines + margin; ++line) {
    const auto slot = static_cast<std::size_t>(line + margin);
    reports[slot] = primary.Select(year.Utc(line), options.window);
    if (!reports[slot]) continue;
    const sources::Observation& report = primary.reports()[*reports[slot]];
    values[slot] = ConvertReport(report);
    variable[slot] = report.wind == sources::Wind::kVariable;
  }
  const std::vector<CardValues> reported = values;

  for (CardField field : kJudgedFields) FillShortGaps(values, field, max_gap);
  FillVariableDirections(values, variable, max_gap);

  CardYear result;
  result.lines.resize(static_cast<std::size_t>(lines));
  std::vector<bool> complete(result.lines.size());
  for (std::size_t line = 0; line < result.lines.size(); ++line) {
    HourLine& hour = result.lines[line];
    hour.values = values[line + static_cast<std::size_t>(margin)];
    hour.report = reports[line + static_cast<std::size_t>(margin)];
    hour.variable = variable[line + static_cast<std::size_t>(margin)];
    if (backup && !Complete(hour.values)) {
      if (const auto taken = backup->Select(year.Utc(static_cast<std::ptrdiff_t>(line)), options.window)) {
        const CardValues substitute = ConvertReport(backup->reports()[*taken]);
        for (CardField field : kJudgedFields) {
          CardValue& value = At(hour.values, field);
          if (!value.present() && At(substitute, field).present()) {
            value = {At(substitute, field).value, Origin::kSubstituted};
            hour.backup = taken;
          }
        }
      }
    }
    complete[line] = Complete(hour.values);
  }

  // The value of each field for the lines that must be carried, from a
  // line written whole (observed, filled or substituted; the hours around
  // the year included), so that the ledger shows where it came from: the
  // same clock hour of the nearest day (the earlier on a tie), else the
  // nearest such line in time (the earlier on a tie). Only in a year without
  // one is it the nearest line with the field at all.
  const std::vector<bool> required = RequiredLines(year, complete);
  std::vector<CardValues> filled(values);
  for (std::size_t line = 0; line < result.lines.size(); ++line) filled[line + static_cast<std::size_t>(margin)] = result.lines[line].values;
  std::vector<bool> whole(filled.size());
  for (std::size_t slot = 0; slot < filled.size(); ++slot) whole[slot] = Complete(filled[slot]);
  const auto size = static_cast<std::ptrdiff_t>(filled.size());
  for (CardField field : kJudgedFields) {
    auto has = [&](std::ptrdiff_t slot) { return slot >= 0 && slot < size && At(filled[static_cast<std::size_t>(slot)], field).present(); };
    auto written = [&](std::ptrdiff_t slot) { return has(slot) && whole[static_cast<std::size_t>(slot)]; };
    // The nearest slot for which `pick` holds, the earlier on a tie.
    auto nearest_of = [&](auto pick) {
      std::vector<std::ptrdiff_t> previous(filled.size(), -1), next(filled.size(), -1);
      std::ptrdiff_t seen = -1;
      for (std::ptrdiff_t i = 0; i < size; ++i) {
        if (pick(i)) seen = i;
        previous[static_cast<std::size_t>(i)] = seen;
      }
      seen = -1;
      for (std::ptrdiff_t i = size; i-- > 0;) {
        if (pick(i)) seen = i;
        next[static_cast<std::size_t>(i)] = seen;
      }
      std::vector<std::ptrdiff_t> nearest(filled.size());
      for (std::ptrdiff_t i = 0; i < size; ++i) {
        const std::ptrdiff_t before = previous[static_cast<std::size_t>(i)], after = next[static_cast<std::size_t>(i)];
        nearest[static_cast<std::size_t>(i)] = after >= 0 && (before < 0 || after - i < i - before) ? after : before;
      }
      return nearest;
    };
    const std::vector<std::ptrdiff_t> nearest_written = nearest_of(written), nearest_any = nearest_of(has);
    for (std::size_t line = 0; line < result.lines.size(); ++line) {
      HourLine& hour = result.lines[line];
      CardValue& value = At(hour.values, field);
      if (!required[line] || value.present()) continue;
      const std::ptrdiff_t slot = static_cast<std::ptrdiff_t>(line) + margin;
      std::ptrdiff_t from = -1;
      for (int days = 1; days <= kCarryDays && from < 0; ++days) {
        if (written(slot - 24 * days)) from = slot - 24 * days;
        else if (written(slot + 24 * days)) from = slot + 24 * days;
      }
      if (from < 0) from = nearest_written[static_cast<std::size_t>(slot)];
      if (from < 0) from = nearest_any[static_cast<std::size_t>(slot)];
      if (from < 0) continue;
      value = {At(filled[static_cast<std::size_t>(from)], field).value, Origin::kCarried};
      hour.carried_from[static_cast<std::size_t>(field)] = from - margin;
    }
  }

  for (std::size_t line = 0; line < result.lines.size(); ++line) {
    HourLine& hour = result.lines[line];
    const CardValues& as_reported = reported[line + static_cast<std::size_t>(margin)];
    if (complete[line]) {
      hour.written = true;
      const bool variable_wind = hour.variable;
      hour.note = FieldList(
          as_reported,
          [&](CardField field, const CardValue& value) {
            return Flagged(field, value) || (variable_wind && field == CardField::kWindDirection);
          },
          hour.variable);
    } else if (required[line]) {
      hour.written = true;
      hour.carried = true;
      hour.note = CarriedNote(year, static_cast<std::ptrdiff_t>(line), hour);
    } else {
      // Left out: hourprep skips the hour. Nothing of it is on the card file.
      hour.note = "left out: " + (hour.report ? FieldList(hour.values, Missing, hour.variable) : std::string("no report"));
      for (CardValue& value : hour.values) value = {std::nullopt, Origin::kAbsent};
    }
    if (hour.written) ++result.written;
    if (hour.carried) ++result.carried;
  }

  // The runs of lines without a report.
  for (std::size_t line = 0; line < result.lines.size(); ++line) {
    const HourLine& hour = result.lines[line];
    if (hour.report) continue;
    if (result.unreported.empty() || result.unreported.back().last + 1 != line) result.unreported.push_back({line, line});
    UnreportedSpan& span = result.unreported.back();
    span.last = line;
    if (!hour.written) {
      ++span.left_out;
    } else if (!hour.carried) {
      ++span.filled;
    } else {
      bool same_hour = true;
      for (const auto& from : hour.carried_from) same_hour = same_hour && (!from || SameHour(static_cast<std::ptrdiff_t>(line), *from));
      ++(same_hour ? span.carried_same_hour : span.carried_nearest);
    }
  }
  return result;
}

}  // namespace cards
