// Splitting CSV lines.
#include "metcore/csv.h"

#include <cstring>

namespace metcore {

bool SplitCsvLine(std::string_view line, std::vector<std::string>& fields) {
  fields.assign(1, std::string());
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return !quoted;
}

std::optional<std::vector<std::string>> SplitCsvLine(std::string_view line) {
  std::vector<std::string> fields;
  if (!SplitCsvLine(line, fields)) return std::nullopt;
  return fields;
}

bool SplitCsvViews(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  const char* start = begin;
  const char* at = begin;
  if (!std::memchr(begin, '"', line.size())) {
    // No quote in the line, as in most rows: from comma to comma.
    while (const void* comma = std::memchr(start, ',', static_cast<std::size_t>(end - start))) {
      at = static_cast<const char*>(comma);
      fields.emplace_back(start, static_cast<std::size_t>(at - start));
      start = at + 1;
    }
    fields.emplace_back(start, static_cast<std::size_t>(end - start));
    return true;
  }
  bool closed = true;
  while (at != end) {
    // Unquoted: on to the next comma or quote.
    const char c = *at;
    if (c == ',') {
      fields.emplace_back(start, static_cast<std::size_t>(at - start));
      start = ++at;
    } else if (c == '"') {
      // Quoted: a doubled quote closes and opens again, so the field goes
      // on to the quote that is followed by no other.
      const void* close = std::memchr(at + 1, '"', static_cast<std::size_t>(end - at - 1));
      closed = close != nullptr;
      at = close ? static_cast<const char*>(close) + 1 : end;
    } else {
      ++at;
    }
  }
  fields.emplace_back(start, static_cast<std::size_t>(end - start));
  return closed;
}

std::string CsvValue(std::string_view field) {
  if (field.find('"') == std::string_view::npos) return std::string(field);
  std::vector<std::string> fields;
  SplitCsvLine(field, fields);
  return fields.front();
}

}  // namespace metcore
