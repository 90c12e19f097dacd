// Counting hours into the joint frequency, spreading the calms, and the
// table's two forms.
#include "outputs/star.h"

#include <fmt/format.h>

#include <ostream>

namespace outputs {

// Turns the hours of a met file into counts, the counts into fractions, and the fractions into a
// text or CSV table. CountHours keeps whole hours with the calms apart, JointFrequency divides
// them by the hours counted and folds the calms into the lowest speed class, and StarText and
// StarCsv only format the StarTable that results. RunStar chains these steps for one file and
// prints the gathered diagnostics last. This overload hands a month test to the one below, so both
// count by the same rules.
JointCounts CountHours(const metfile::MetFile& met, MonthRange months) {
  return CountHours(met, [&met, months](std::size_t day, std::size_t) { return months.Contains(met.days[day].IMO); });
}

// Each hour taken adds to either `skipped` or `counted`, and a counted hour lands in exactly one
// cell of `calms` or `hours`. Those cells therefore sum to `counted`, which JointFrequency relies
// on as its divisor.
JointCounts CountHours(const metfile::MetFile& met, const std::function<bool(std::size_t, std::size_t)>& take) {
  JointCounts counts;
  for (std::size_t d = 0; d < met.days.size(); ++d) {
    const metfile::DailyRecord& day = met.days[d];
    for (std::size_t h = 0; h < metfile::kHoursPerDay; ++h) {
      if (!take(d, h)) continue;
      const int category = StarCategory(day.KST[h]);
      if (category == 0) {
        ++counts.skipped;
        continue;
      }
      ++counts.counted;
      const auto c = static_cast<std::size_t>(category - 1);
      // Calms are taken out before the sector is worked out, so the flow vector stored with a calm
      // never reaches the counts.
      if (IsCalm(day.SPEED[h])) {
        ++counts.calms[c];
        continue;
      }
      // The file holds the direction the air flows to, while the table wants where it comes from:
      // a flow vector of 90 is a wind from 270, sector index 12 (270 / 22.5).
      const auto sector = static_cast<std::size_t>(Sector(WindFromDirection(day.AFV[h])));
      ++counts.hours[c][sector][static_cast<std::size_t>(SpeedClass(day.SPEED[h]))];
    }
  }
  return counts;
}

// Every cell is divided by the same total, the hours of all categories together, so the whole
// table sums to 1 apart from rounding, not each category.
StarTable JointFrequency(const JointCounts& counts) {
  StarTable table;
  table.counted = counts.counted;
  table.skipped = counts.skipped;
  // With no hour counted the table stays all zeros, which also avoids dividing by zero.
  if (counts.counted == 0) return table;
  const double total = static_cast<double>(counts.counted);
  for (std::size_t c = 0; c < kCategories; ++c) {
    table.calms += counts.calms[c];
    // Kept for display only: these calms are also inside `fraction` after spreading, so adding the
    // two would count them twice.
    table.calm_fraction[c] = static_cast<double>(counts.calms[c]) / total;
    std::size_t lowest = 0;
    for (std::size_t s = 0; s < kSectors; ++s) lowest += counts.hours[c][s][0];
    for (std::size_t s = 0; s < kSectors; ++s) {
      for (std::size_t k = 0; k < kSpeedClasses; ++k) {
        double hours = static_cast<double>(counts.hours[c][s][k]);
        if (k == 0) {
          // The shares of a category sum to 1, so no calm is lost. With 10 hours in the lowest
          // class, 4 of them in this sector, and 5 calms, the share is 0.4 and the cell becomes 4
          // + 2 = 6 hours.
          const double share =
              lowest > 0 ? static_cast<double>(counts.hours[c][s][0]) / static_cast<double>(lowest) : 1.0 / kSectors;
          hours += static_cast<double>(counts.calms[c]) * share;
        }
        table.fraction[c][s][k] = hours / total;
      }
    }
  }
  return table;
}

namespace {

// Takes the 0-based class. The last class has no upper limit of its own, so its text uses the
// limit of the class before it.
std::string ClassRange(int k) {
  if (k == 0) return fmt::format("< {:.2f} m/s", ClassUpperMetresPerSecond(0));
  if (k == kSpeedClasses - 1) return fmt::format(">= {:.2f} m/s", ClassUpperMetresPerSecond(k - 1));
  return fmt::format("{:.2f}-{:.2f} m/s", ClassUpperMetresPerSecond(k - 1), ClassUpperMetresPerSecond(k));
}

}  // namespace

std::string StarText(const StarTable& table, const metfile::MetFile& met) {
  std::string text;
  text += fmt::format("Joint frequency of stability category, wind direction and wind speed\n");
  text += fmt::format(
      "At {}: {} hours counted, {} skipped hours left out, {} calms ({:.2f} %)\n", StationYear(met), table.counted,
      table.skipped, table.calms,
      table.counted > 0 ? 100.0 * static_cast<double>(table.calms) / static_cast<double>(table.counted) : 0.0);
  text += "Fractions of all hours counted. Category 7 is counted with 6.\n";
  text +=
      "Direction: where the wind blows from (flow vector + 180), 16 sectors of 22.5 degrees centred on N, NNE, ...\n";
  text += "Speed classes:";
  for (int k = 0; k < kSpeedClasses; ++k) {
    text += fmt::format(" {} {} ({}){}", k + 1, kClassKnots[static_cast<std::size_t>(k)], ClassRange(k),
                        k + 1 < kSpeedClasses ? ";" : "");
  }
  text += "\n";
  text += "Calms (speed exactly 1.0 m/s) are spread over the sectors of class 1 of their category,\n";
  text += "in proportion to that class's counts (evenly when the class has none).\n";
  double grand = 0.0;
  for (std::size_t c = 0; c < kCategories; ++c) {
    // Summed ahead of the rows because the block's heading prints it first. Totals add the
    // unrounded fractions, so they can differ in the last digit from a sum of the printed ones.
    double category_total = 0.0;
    for (const auto& sector : table.fraction[c])
      for (double f : sector) category_total += f;
    grand += category_total;
    text +=
        fmt::format("\nStability category {} ({}{}): {:.6f} of the hours, calms {:.6f}\n", c + 1, kCategoryLetters[c],
                    c + 1 == kCategories ? " and G" : "", category_total, table.calm_fraction[c]);
    text += fmt::format("{:<6}", "sector");
    for (int k = 0; k < kSpeedClasses; ++k) text += fmt::format("{:>10}", kClassKnots[static_cast<std::size_t>(k)]);
    text += fmt::format("{:>10}\n", "total");
    std::array<double, kSpeedClasses> column{};
    for (std::size_t s = 0; s < kSectors; ++s) {
      text += fmt::format("{:<6}", kSectorNames[s]);
      double row = 0.0;
      for (std::size_t k = 0; k < kSpeedClasses; ++k) {
        text += fmt::format("{:>10.6f}", table.fraction[c][s][k]);
        row += table.fraction[c][s][k];
        column[k] += table.fraction[c][s][k];
      }
      text += fmt::format("{:>10.6f}\n", row);
    }
    text += fmt::format("{:<6}", "total");
    for (double f : column) text += fmt::format("{:>10.6f}", f);
    text += fmt::format("{:>10.6f}\n", category_total);
  }
  text += fmt::format("\nAll categories: {:.6f}\n", grand);
  return text;
}

// Cells of fraction 0 get their row too, so the number of rows does not depend on the data.
std::string StarCsv(const StarTable& table) {
  std::string text = "stability,sector,direction_deg,speed_class,speed_min_m_s,speed_max_m_s,fraction\n";
  for (std::size_t c = 0; c < kCategories; ++c) {
    for (std::size_t s = 0; s < kSectors; ++s) {
      for (std::size_t k = 0; k < kSpeedClasses; ++k) {
        const int ki = static_cast<int>(k);
        // A class starts at the upper limit of the one before. The first starts at 0, and the last
        // leaves speed_max_m_s empty as it is open-ended.
        text +=
            fmt::format("{},{},{},{},{},{},{}\n", c + 1, kSectorNames[s], ShortestDouble(22.5 * static_cast<double>(s)),
                        k + 1, k == 0 ? std::string("0") : ShortestDouble(ClassUpperMetresPerSecond(ki - 1)),
                        k + 1 == kSpeedClasses ? std::string() : ShortestDouble(ClassUpperMetresPerSecond(ki)),
                        ShortestDouble(table.fraction[c][s][k]));
      }
    }
  }
  return text;
}

metcore::ExitCode RunStar(const StarOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  metcore::Diagnostics diagnostics;
  if (std::optional<metfile::MetFile> met = LoadMetFile(options.met, in, diagnostics)) {
    const StarTable table = JointFrequency(CountHours(*met));
    // Only a warning: the table of zeros is still written below.
    if (table.counted == 0) {
      diagnostics.Warning({options.met == "-" ? "<stdin>" : options.met, 0, 0},
                          "no hour of the met file has a stability category; every fraction is 0");
    }
    WriteOutput(options.output, options.csv ? StarCsv(table) : StarText(table, *met), out, diagnostics,
                "joint frequency table", options.durable);
  }
  // Printed after the output step, which can add messages of its own, and also when no met file
  // was loaded.
  diagnostics.Print(err);
  return diagnostics.code();
}

}  // namespace outputs
