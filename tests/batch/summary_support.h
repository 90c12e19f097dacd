// What the batch tests share about summaries.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "batch/summary.h"

namespace batch {

// The summary without its seconds column, to compare two runs.
inline std::string WithoutSeconds(const std::string& summary) {
  std::string kept;
  const auto rows = ParseSummary(summary);
  EXPECT_TRUE(rows.has_value());
  if (!rows) return kept;
  for (SummaryRow row : *rows) {
    row.seconds = 0;
    kept += FormatSummaryRow(row);
  }
  return kept;
}

}  // namespace batch
