// One report per hour: the best report within a window around the top of
// the hour (by default from 30 minutes before to 10 minutes after), routine
// reports before synoptic before specials, then the nearest in time, then
// the one before the hour, then the one with more values, then the one read
// first.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "cards/local_time.h"
#include "sources/observation.h"

namespace cards {

struct SelectionWindow {
  int before_minutes = 30;
  int after_minutes = 10;
};

// Whether a report can be taken for an hour at all: an hourly surface
// report (not a daily summary and the like) with at least one value.
bool Selectable(const sources::Observation& report);

// The reports that can be taken, as indices into `reports`, in order of
// time (reports of the same minute in the order given).
class ReportIndex {
 public:
  explicit ReportIndex(std::span<const sources::Observation> reports);

  // The best report for the hour whose top is `top`, if any is in the
  // window.
  std::optional<std::size_t> Select(Minutes top, SelectionWindow window) const;

  std::span<const sources::Observation> reports() const { return reports_; }

 private:
  std::span<const sources::Observation> reports_;
  std::vector<std::size_t> by_time_;
};

// True when `a` is the better of two reports for the hour whose top is
// `top` (a strict order; reports equal in rank, distance, side and number
// of values compare equal, and the order read decides).
bool Better(const sources::Observation& a, const sources::Observation& b, Minutes top);

}  // namespace cards
