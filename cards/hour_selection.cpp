// Choosing the report of each hour.
#include "cards/hour_selection.h"

#include <algorithm>

namespace cards {

using sources::Observation;
using sources::ReportKind;

// Tests the same six values that Values counts, so a report admitted here scores at least one
// there.
bool Selectable(const Observation& report) {
  if (report.kind == ReportKind::kOther) return false;
  return report.wind != sources::Wind::kMissing || report.wind_speed.observed() ||
         report.temperature.observed() || report.ceiling.observed() || report.total_cover.observed() ||
         report.opaque_cover.observed();
}

namespace {

// Lower is better. ReportIndex holds no kOther report, so rank 3 matters only when Better is
// called directly.
int KindRank(ReportKind kind) {
  switch (kind) {
    case ReportKind::kRoutine: return 0;
    case ReportKind::kSynoptic: return 1;
    case ReportKind::kSpecial: return 2;
    case ReportKind::kOther: return 3;
  }
  return 3;
}

int Values(const Observation& report) {
  return (report.wind != sources::Wind::kMissing) + report.wind_speed.observed() + report.temperature.observed() +
         report.ceiling.observed() + report.total_cover.observed() + report.opaque_cover.observed();
}

}  // namespace

bool Better(const Observation& a, const Observation& b, Minutes top) {
  const int rank_a = KindRank(a.kind), rank_b = KindRank(b.kind);
  // Kind outweighs nearness: a routine report 25 minutes before the hour beats a special at the
  // hour itself.
  if (rank_a != rank_b) return rank_a < rank_b;
  // Signed minutes, negative before the hour: for top 18:00, 17:52 gives -8 and 18:05 gives 5, so
  // 18:05 is nearer.
  const auto offset_a = (a.utc - top).count(), offset_b = (b.utc - top).count();
  const auto distance_a = offset_a < 0 ? -offset_a : offset_a;
  const auto distance_b = offset_b < 0 ? -offset_b : offset_b;
  if (distance_a != distance_b) return distance_a < distance_b;
  // As near after the hour as before: the one before (the hourly report
  // made for this hour, not a special of the next).
  if (offset_a != offset_b) return offset_a < offset_b;
  // The same hour twice (a duplicated record): the one with more values.
  return Values(a) > Values(b);
}

// Only a view and indices are kept, so the reports must outlive the index and stay in place and
// order.
ReportIndex::ReportIndex(std::span<const Observation> reports) : reports_(reports) {
  by_time_.reserve(reports.size());
  for (std::size_t i = 0; i < reports.size(); ++i) {
    if (Selectable(reports[i])) by_time_.push_back(i);
  }
  // Select's binary search needs this order, and stability keeps reports of one minute in reading
  // order for its last tie-break.
  std::stable_sort(by_time_.begin(), by_time_.end(),
                   [&](std::size_t a, std::size_t b) { return reports[a].utc < reports[b].utc; });
}

std::optional<std::size_t> ReportIndex::Select(Minutes top, SelectionWindow window) const {
  const Minutes from = top - std::chrono::minutes(window.before_minutes);
  const Minutes to = top + std::chrono::minutes(window.after_minutes);
  // Both ends of the window count: 30 and 10 around 18:00 take 17:30 through 18:10.
  auto at = std::lower_bound(by_time_.begin(), by_time_.end(), from,
                             [&](std::size_t index, Minutes time) { return reports_[index].utc < time; });
  std::optional<std::size_t> best;
  for (; at != by_time_.end() && reports_[*at].utc <= to; ++at) {
    // Only a strictly better report replaces the best, so on a full tie the first read stays.
    if (!best || Better(reports_[*at], reports_[*best], top)) best = *at;
  }
  return best;
}

}  // namespace cards
