// The archives' file names for a station-year and a radiosonde station.
#include "fetch/archive.h"

#include <algorithm>
#include <cctype>

namespace fetch {

namespace {

// Turns station ids and years into the relative paths at which the archives keep their files, and
// pairs each path with the check its download must pass. SurfaceFile tests id and year before it
// builds a path; UpperAirFile takes its id as given, and Downloader::Get puts every path through
// IsSafeRelativePath before using it. No state is kept and neither disk nor network is touched.
bool Digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool UpperAlnum(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
}

}  // namespace

std::optional<Source> SourceFromName(std::string_view name) {
  if (name == "isd") return Source::kIsd;
  if (name == "global-hourly") return Source::kGlobalHourly;
  if (name == "ghcnh") return Source::kGhcnh;
  return std::nullopt;
}

std::string_view SourceName(Source source) {
  switch (source) {
    case Source::kIsd: return "isd";
    case Source::kGlobalHourly: return "global-hourly";
    case Source::kGhcnh: return "ghcnh";
  }
  return "isd";
}

// The comparison is strict: 2024 gives ISD, while 2025, which ISD covers only in part, already
// gives GHCNh.
Source DefaultSource(int utc_year) { return utc_year < kLastIsdYear ? Source::kIsd : Source::kGhcnh; }

bool IsSurfaceId(std::string_view id) {
  // The length test comes first so that id[6] exists and substr(7) is exactly five characters.
  return id.size() == 12 && id[6] == '-' && UpperAlnum(id.substr(0, 6)) && Digits(id.substr(7));
}

bool IsUpperAirId(std::string_view id) { return id.size() == 11 && UpperAlnum(id); }

std::optional<ArchiveFile> SurfaceFile(Source source, std::string_view id, int year) {
  if (!IsSurfaceId(id) || year < 1000 || year > 9999) return std::nullopt;
  const std::string usaf(id.substr(0, 6)), wban(id.substr(7)), y = std::to_string(year);
  switch (source) {
    case Source::kIsd:
      return ArchiveFile{"pub/data/noaa/" + y + "/" + usaf + "-" + wban + "-" + y + ".gz", Check::kGzip};
    case Source::kGlobalHourly:
      return ArchiveFile{"data/global-hourly/access/" + y + "/" + usaf + wban + ".csv", Check::kText};
    case Source::kGhcnh:
      // 99999 in the WBAN place means that the station has no WBAN number.
      if (wban == "99999") return std::nullopt;
      // 725300-94846 in 2024 ends in 2024/psv/GHCNh_USW00094846_2024.psv.
      return ArchiveFile{"oa/global-historical-climatology-network/hourly/access/by-year/" + y + "/psv/GHCNh_USW000" +
                             wban + "_" + y + ".psv",
                         Check::kText};
  }
  return std::nullopt;
}

ArchiveFile UpperAirFile(std::string_view id) {
  return ArchiveFile{"pub/data/igra/data/data-por/" + std::string(id) + "-data.txt.zip", Check::kZip};
}

// Years come in ascending order: 1990 with zone 5 gives 1990 and 1991, with zone -9 it gives 1989
// and 1990.
std::vector<int> UtcYears(int local_year, int zone) {
  if (zone > 0) return {local_year, local_year + 1};
  if (zone < 0) return {local_year - 1, local_year};
  return {local_year};
}

bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  for (char c : path) {
    if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  std::size_t at = 0;
  // The <= matters for a trailing slash: "a/" leaves at equal to the size, and one more round
  // finds the empty last part and refuses the path.
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = end + 1;
  }
  return true;
}

}  // namespace fetch
