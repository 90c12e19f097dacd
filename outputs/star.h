// metprep star: the joint frequency of stability category, wind direction
// and wind speed class, as climatological models take it.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

#include "metcore/diagnostics.h"
#include "metfile/met_reader.h"
#include "outputs/met_input.h"

namespace outputs {

// Hour counts of a met file by category (1-6, index 0-5), sector and speed
// class, with the calms of each category apart.
struct JointCounts {
  std::array<std::array<std::array<std::size_t, kSpeedClasses>, kSectors>, kCategories> hours{};
  std::array<std::size_t, kCategories> calms{};
  std::size_t counted = 0;  // every hour of category 1 to 7, calms too
  std::size_t skipped = 0;  // hours of category 0, left out
};

// Which months of the year to take (IMO of the day), inclusive; a first
// month after the last wraps over the year's end (12-2).
struct MonthRange {
  int first = 1;
  int last = 12;
  bool Contains(int month) const {
    return first <= last ? month >= first && month <= last : month >= first || month <= last;
  }
};

JointCounts CountHours(const metfile::MetFile& met, MonthRange months = {});
// The hours that `take(day index, hour index)` chooses (0-based: the met
// file's day, hour 1 of the day as 0).
JointCounts CountHours(const metfile::MetFile& met, const std::function<bool(std::size_t, std::size_t)>& take);

// The joint frequency as fractions of all hours counted, each category's
// calms spread over the sectors of the lowest speed class in proportion to
// that class's counts in the category (evenly when it has none).
struct StarTable {
  std::array<std::array<std::array<double, kSpeedClasses>, kSectors>, kCategories> fraction{};
  std::array<double, kCategories> calm_fraction{};  // before spreading
  std::size_t counted = 0;
  std::size_t calms = 0;
  std::size_t skipped = 0;
};

StarTable JointFrequency(const JointCounts& counts);

// One block per category (sectors down, speed classes across, totals).
std::string StarText(const StarTable& table, const metfile::MetFile& met);
// One row per cell: stability,sector,direction_deg,speed_class,
// speed_min_m_s,speed_max_m_s,fraction.
std::string StarCsv(const StarTable& table);

struct StarOptions {
  std::string met;
  std::string output = "-";
  bool csv = false;
  bool durable = false;  // --durable: flushed to the disk before it replaces the old file
};

metcore::ExitCode RunStar(const StarOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace outputs
