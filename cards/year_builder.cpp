// Selection, gap filling, substitution and the calendar's lines.
#include "cards/year_builder.h"

#include <algorithm>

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
// "temperature rejected-qc, ceiling blank".
template <typename Pick>
std::string FieldList(const CardValues& values, Pick pick, bool with_origin = true) {
  std::string text;
  for (std::size_t f = 0; f < kCardFields; ++f) {
    if (!pick(static_cast<CardField>(f), values[f])) continue;
    if (!text.empty()) text += ", ";
    text += metcore::kHourFields[f];
    if (!with_origin) continue;
    text += ' ';
    text += metcore::OriginName(values[f].origin);
  }
  return text;
}

bool Flagged(CardField, const CardValue& value) {
  return value.origin == Origin::kRejectedQc || value.origin == Origin::kRange;
}
bool Carried(CardField, const CardValue& value) { return value.origin == Origin::kCarried; }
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
  for (std::ptrdiff_t line = -margin; line < lines + margin; ++line) {
    const auto slot = static_cast<std::size_t>(line + margin);
    reports[slot] = primary.Select(year.Utc(line), options.window);
    if (reports[slot]) values[slot] = ConvertReport(primary.reports()[*reports[slot]]);
  }
  const std::vector<CardValues> reported = values;

  for (CardField field : kJudgedFields) FillShortGaps(values, field, max_gap);

  CardYear result;
  result.lines.resize(static_cast<std::size_t>(lines));
  std::vector<bool> complete(result.lines.size());
  for (std::size_t line = 0; line < result.lines.size(); ++line) {
    HourLine& hour = result.lines[line];
    hour.values = values[line + static_cast<std::size_t>(margin)];
    hour.report = reports[line + static_cast<std::size_t>(margin)];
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

  // The nearest value of each field for the lines that must be carried:
  // the nearest line with a value (observed, filled or substituted), the
  // earlier on a tie, the margins included.
  const std::vector<bool> required = RequiredLines(year, complete);
  std::vector<CardValues> filled(values);
  for (std::size_t line = 0; line < result.lines.size(); ++line) filled[line + static_cast<std::size_t>(margin)] = result.lines[line].values;
  for (CardField field : kJudgedFields) {
    const std::size_t size = filled.size();
    std::vector<std::ptrdiff_t> previous(size, -1), next(size, -1);
    std::ptrdiff_t seen = -1;
    for (std::size_t i = 0; i < size; ++i) {
      if (At(filled[i], field).present()) seen = static_cast<std::ptrdiff_t>(i);
      previous[i] = seen;
    }
    seen = -1;
    for (std::size_t i = size; i-- > 0;) {
      if (At(filled[i], field).present()) seen = static_cast<std::ptrdiff_t>(i);
      next[i] = seen;
    }
    for (std::size_t line = 0; line < result.lines.size(); ++line) {
      CardValue& value = At(result.lines[line].values, field);
      if (!required[line] || value.present()) continue;
      const std::size_t slot = line + static_cast<std::size_t>(margin);
      const std::ptrdiff_t before = previous[slot], after = next[slot];
      std::ptrdiff_t from = before;
      if (after >= 0 && (before < 0 || after - static_cast<std::ptrdiff_t>(slot) < static_cast<std::ptrdiff_t>(slot) - before)) from = after;
      if (from >= 0) value = {At(filled[static_cast<std::size_t>(from)], field).value, Origin::kCarried};
    }
  }

  for (std::size_t line = 0; line < result.lines.size(); ++line) {
    HourLine& hour = result.lines[line];
    const CardValues& as_reported = reported[line + static_cast<std::size_t>(margin)];
    if (complete[line]) {
      hour.written = true;
      hour.note = FieldList(as_reported, Flagged);
    } else if (required[line]) {
      hour.written = true;
      hour.carried = true;
      hour.note = "carried for hourprep's calendar: " + FieldList(hour.values, Carried, false);
      if (!hour.report) hour.note += " (no report)";
    } else {
      // Left out: hourprep skips the hour. Nothing of it is on the card file.
      hour.note = "left out: " + (hour.report ? FieldList(hour.values, Missing) : std::string("no report"));
      for (CardValue& value : hour.values) value = {std::nullopt, Origin::kAbsent};
    }
    if (hour.written) ++result.written;
    if (hour.carried) ++result.carried;
  }
  return result;
}

}  // namespace cards
