// What the tests of metprep's pages share: lines and fields of a text, and
// Chromium's headless shell as these checks run it.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace page_support {

// `text` cut at each `separator`; the piece after the last one too.
inline std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// Chromium's headless shell: no network, no first-run work, a fresh
// profile, its console on standard error; --no-sandbox only as root.
inline test_support::ProcessResult Chromium(const std::vector<std::string>& extra, const std::string& profile) {
  std::vector<std::string> arguments = {"--headless",
                                        "--disable-gpu",
                                        "--disable-quic",
                                        "--no-first-run",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--user-data-dir=" + profile,
                                        "--enable-logging=stderr",
                                        "--v=0",
                                        "--hide-scrollbars"};
  if (geteuid() == 0) arguments.push_back("--no-sandbox");
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return test_support::RunProcess("/usr/bin/chromium", arguments);
}

}  // namespace page_support
