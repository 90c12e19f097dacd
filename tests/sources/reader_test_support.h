// Reading the committed fixtures in the readers' tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sources/source_reader.h"
#include "tests/support/test_support.h"

namespace reader_test {

// SOURCE_DIR must be defined by the build as a string, so that the tests find the data from any
// working directory.
inline std::string Fixture(const std::string& name) { return std::string(SOURCE_DIR) + "/tests/sources/data/" + name; }

struct Read {
  metcore::Diagnostics diagnostics;
  sources::SourceRead read;
  // The observation from line `line` of the file, or nullptr.
  const sources::Observation* Line(std::size_t line) const {
    // The first match wins. The pointer leads into this Read's own vector, so it must not outlive
    // the Read or be kept across a change to the observations.
    for (const auto& o : read.observations) {
      if (o.line == line) return &o;
    }
    return nullptr;
  }
  // The lines of the warnings, in order.
  std::vector<std::size_t> WarningLines() const {
    std::vector<std::size_t> lines;
    for (const auto& m : diagnostics.messages()) {
      // Errors are left out, so a test can count warned lines even when the read as a whole
      // failed.
      if (m.severity == metcore::Severity::kWarning) lines.push_back(m.where.line);
    }
    return lines;
  }
};

inline Read ReadFile(const std::string& path, sources::ReadOptions options = {}) {
  Read r;
  r.read = sources::ReadSource(path, options, r.diagnostics);
  return r;
}

inline Read ReadText(const std::string& text, sources::ReadOptions options = {}) {
  Read r;
  // The name "text" stands in for a path and is what messages give as their file.
  r.read = sources::ReadSourceText(text, "text", options, r.diagnostics);
  return r;
}

inline std::chrono::sys_time<std::chrono::minutes> Utc(int y, unsigned m, unsigned d, int h, int mi) {
  using namespace std::chrono;
  // The date is not checked: an impossible day such as 30 February would roll over into March.
  return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{mi};
}

constexpr double kKnotsPerTenthMps = 3600.0 / 18520.0;

}  // namespace reader_test
