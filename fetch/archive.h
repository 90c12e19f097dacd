// Where the archives keep a station's files: the relative paths of their
// own layout, which the cache and a mirror repeat under their own folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fetch {

// The surface archives a station-year can come from.
enum class Source { kIsd, kGlobalHourly, kGhcnh };

std::optional<Source> SourceFromName(std::string_view name);  // isd, global-hourly, ghcnh
std::string_view SourceName(Source source);

// ISD ends with August 2025: later years come from GHCNh.
inline constexpr int kLastIsdYear = 2025;
Source DefaultSource(int utc_year);

// How a downloaded file is checked before it is kept.
enum class Check { kGzip, kZip, kText };

struct ArchiveFile {
  std::string path;  // relative, in the archive's layout
  Check check = Check::kText;
};

// USAF-WBAN: six letters or digits, a dash, five digits.
bool IsSurfaceId(std::string_view id);
// An IGRA2 id: eleven upper-case letters or digits (USM00074560).
bool IsUpperAirId(std::string_view id);

// The file of `id` (USAF-WBAN) for the UTC year `year`. GHCNh names US
// stations with a WBAN number USW000 + WBAN; nothing for a station without
// one (its GHCNh id cannot be told from the numbers).
std::optional<ArchiveFile> SurfaceFile(Source source, std::string_view id, int year);
// IGRA2's period-of-record zip of a radiosonde station (it holds the
// current year too).
ArchiveFile UpperAirFile(std::string_view id);

// The UTC years whose reports a local year needs: zone hours west of
// Greenwich (positive) reach into the next year, east (negative) into the
// year before.
std::vector<int> UtcYears(int local_year, int zone);

// A path that stays below the folder it is joined to: relative, no empty,
// "." or ".." part, no backslash or control character.
bool IsSafeRelativePath(std::string_view path);

}  // namespace fetch
