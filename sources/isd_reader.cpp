// ISD records: control section (cols 1-60), mandatory section (61-105), the
// additional section from col 106 ("ADD", groups back to back, ended by REM,
// EQD, QNN or the record end).
#include "sources/isd_reader.h"

#include <array>

#include "sources/conversions.h"
#include "sources/isd_values.h"
#include "sources/reader_lines.h"
#include "sources/text_fields.h"

namespace sources {

namespace {

// Columns are 1-based and inclusive, as the format document gives them.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
  // A column range becomes a 0-based offset and a count, so 16-27 is substr(15, 12). substr throws
  // when the offset lies past the end of the line, so both callers check the line against
  // kFixedLength first.
  return line.substr(first - 1, last - first + 1);
}

// One row covers a run of ids that share a length: CN1 and CN2 are one row of 21, while CN3 and
// CN4 differ and have rows of their own.
struct GroupLength {
  char a, b;           // the two letters
  char first, last;    // digits
  unsigned char length;
};

// Every additional group of the ISD document (January 2018) with its total
// length, id included. AW is taken as 6 characters for any digit (AW5 seen).
constexpr GroupLength kGroups[] = {
    {'A', 'A', '1', '4', 11}, {'A', 'B', '1', '1', 10}, {'A', 'C', '1', '1', 6},  {'A', 'D', '1', '1', 22},
    {'A', 'E', '1', '1', 15}, {'A', 'G', '1', '1', 7},  {'A', 'H', '1', '6', 18}, {'A', 'I', '1', '6', 18},
    {'A', 'J', '1', '1', 17}, {'A', 'K', '1', '1', 15}, {'A', 'L', '1', '4', 10}, {'A', 'M', '1', '1', 21},
    {'A', 'N', '1', '1', 12}, {'A', 'O', '1', '4', 11}, {'A', 'P', '1', '4', 9},  {'A', 'T', '1', '8', 12},
    {'A', 'U', '1', '9', 11}, {'A', 'W', '1', '9', 6},  {'A', 'X', '1', '6', 9},  {'A', 'Y', '1', '2', 8},
    {'A', 'Z', '1', '2', 8},  {'C', 'B', '1', '2', 13}, {'C', 'F', '1', '3', 9},  {'C', 'G', '1', '3', 11},
    {'C', 'H', '1', '2', 18}, {'C', 'I', '1', '1', 31}, {'C', 'N', '1', '2', 21}, {'C', 'N', '3', '3', 19},
    {'C', 'N', '4', '4', 22}, {'C', 'O', '1', '1', 8},  {'C', 'O', '2', '9', 11}, {'C', 'R', '1', '1', 10},
    {'C', 'T', '1', '3', 10}, {'C', 'U', '1', '3', 16}, {'C', 'V', '1', '3', 29}, {'C', 'W', '1', '1', 17},
    {'C', 'X', '1', '3', 29}, {'E', 'D', '1', '1', 11}, {'G', 'A', '1', '6', 16}, {'G', 'D', '1', '6', 15},
    {'G', 'E', '1', '1', 22}, {'G', 'F', '1', '1', 26}, {'G', 'G', '1', '6', 18}, {'G', 'H', '1', '1', 31},
    {'G', 'J', '1', '1', 8},  {'G', 'K', '1', '1', 7},  {'G', 'L', '1', '1', 9},  {'G', 'M', '1', '1', 33},
    {'G', 'N', '1', '1', 31}, {'G', 'O', '1', '1', 22}, {'G', 'P', '1', '1', 34}, {'G', 'Q', '1', '1', 17},
    {'G', 'R', '1', '1', 17}, {'H', 'L', '1', '1', 7},  {'I', 'A', '1', '1', 6},  {'I', 'A', '2', '2', 12},
    {'I', 'B', '1', '1', 30}, {'I', 'B', '2', '2', 16}, {'I', 'C', '1', '1', 28}, {'K', 'A', '1', '4', 13},
    {'K', 'B', '1', '3', 13}, {'K', 'C', '1', '2', 17}, {'K', 'D', '1', '2', 12}, {'K', 'E', '1', '1', 15},
    {'K', 'F', '1', '1', 9},  {'K', 'G', '1', '2', 14}, {'M', 'A', '1', '1', 15}, {'M', 'D', '1', '1', 14},
    {'M', 'E', '1', '1', 9},  {'M', 'F', '1', '1', 15}, {'M', 'G', '1', '1', 15}, {'M', 'H', '1', '1', 15},
    {'M', 'K', '1', '1', 27}, {'M', 'V', '1', '7', 6},  {'M', 'W', '1', '7', 6},  {'O', 'A', '1', '3', 11},
    {'O', 'B', '1', '2', 31}, {'O', 'C', '1', '1', 8},  {'O', 'D', '1', '3', 14}, {'O', 'E', '1', '3', 19},
    {'R', 'H', '1', '3', 12}, {'S', 'A', '1', '1', 8},  {'S', 'T', '1', '1', 20}, {'U', 'A', '1', '1', 13},
    {'U', 'G', '1', '2', 12}, {'W', 'A', '1', '1', 9},  {'W', 'D', '1', '1', 23}, {'W', 'G', '1', '1', 14},
    {'W', 'J', '1', '1', 22},
};

// The same lengths indexed directly by the id's two letters and digit
// (6,760 bytes, built at compile time): a record's twenty-odd groups are
// each one load, not a scan of the table.
struct GroupIndex {
  // GA1 gives (6 * 26 + 0) * 10 + 1 = 1561. Nothing is checked here: the letters must be A-Z and
  // the digit 0-9, or the result points outside the array or at another id's slot.
  static constexpr std::size_t Of(char a, char b, char digit) {
    return (static_cast<std::size_t>(a - 'A') * 26 + static_cast<std::size_t>(b - 'A')) * 10 +
           static_cast<std::size_t>(digit - '0');
  }
  // Zero-filled, so a slot that no row sets reads as 0, the mark of an unknown id.
  std::array<unsigned char, 26 * 26 * 10> length{};
};

// Both ends of a row's digit range are included. If two rows named the same id, the later one
// would win without notice.
constexpr GroupIndex MakeGroupIndex() {
  GroupIndex index;
  for (const GroupLength& group : kGroups) {
    for (char digit = group.first; digit <= group.last; ++digit) index.length[GroupIndex::Of(group.a, group.b, digit)] = group.length;
  }
  return index;
}

constexpr GroupIndex kGroupIndex = MakeGroupIndex();

// Used in three ways: the shortest record accepted, the base to which the length field is added,
// and the offset at which the additional section starts.
constexpr std::size_t kFixedLength = 105;

}  // namespace

std::size_t IsdGroupLength(std::string_view id) {
  // These range checks must come before the lookup, because Of subtracts 'A' and '0' without
  // looking. A lower-case id is unknown, not folded to upper case.
  if (id.size() != 3 || id[0] < 'A' || id[0] > 'Z' || id[1] < 'A' || id[1] > 'Z' || id[2] < '0' || id[2] > '9')
    return 0;
  return kGroupIndex.length[GroupIndex::Of(id[0], id[1], id[2])];
}

// Only the first line is looked at. Without a newline, find gives npos and substr then takes the
// whole text.
bool IdentifyIsd(std::string_view text) {
  std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  // A carriage return left in place would count as a character and let a line of 104 pass the
  // length test.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() < kFixedLength) return false;
  // The bracket indexes are 0-based: 28, 34 and 46 are columns 29, 35 and 47, where the signs of
  // latitude, longitude and elevation stand.
  return AllDigits(Columns(line, 1, 4)) && AllDigits(Columns(line, 16, 27)) &&
         (line[28] == '+' || line[28] == '-') && (line[34] == '+' || line[34] == '-') &&
         (line[46] == '+' || line[46] == '-');
}

namespace {

// Reads one record; false with `why` when it is malformed.
bool ReadRecord(std::string_view line, Observation& o, std::size_t& rejected, std::string& why) {
  // Has to be the first test, since every Columns call below relies on the line reaching column
  // 105.
  if (line.size() < kFixedLength) {
    why = "the record has " + std::to_string(line.size()) + " characters, fewer than the " +
          std::to_string(kFixedLength) + " of its fixed sections";
    return false;
  }
  auto extra = ParseDigits(Columns(line, 1, 4));
  if (!extra) {
    why = "columns 1-4 (the record length) are not digits";
    return false;
  }
  // The field counts only what follows column 105: 0095 means a line of 200 characters. A line
  // that is too long is refused just like one that is too short.
  if (kFixedLength + *extra != line.size()) {
    why = "its length field says " + std::to_string(kFixedLength + *extra) + " characters, the line has " +
          std::to_string(line.size()) + " (cut short?)";
    return false;
  }
  auto date = ParseDigits(Columns(line, 16, 23));
  auto time = ParseDigits(Columns(line, 24, 27));
  std::optional<std::chrono::sys_time<std::chrono::minutes>> utc;
  // The date is split by division: 20180131 gives 2018, 1 and 31, and a time of 2356 gives 23 and
  // 56.
  if (date && time) {
    utc = UtcTime(static_cast<int>(*date / 10000), static_cast<int>(*date / 100 % 100),
                  static_cast<int>(*date % 100), static_cast<int>(*time / 100), static_cast<int>(*time % 100));
  }
  // Reached with an empty value both when the columns are not digits and when the digits name no
  // real time.
  if (!utc) {
    why = "the date and time in columns 16-27 are not a valid UTC time";
    return false;
  }
  // From here on `o` is being filled, so it may hold some values even when a later step returns
  // false.
  o.utc = *utc;
  o.id_kind = StationIdKind::kIsd;
  o.usaf = std::string(Columns(line, 5, 10));
  o.wban = std::string(Columns(line, 11, 15));
  std::string_view call = Trim(Columns(line, 52, 56));
  if (call != "99999") o.call = std::string(call);
  // Latitude and longitude are in thousandths of a degree, so +41780 is 41.78; elevation is used
  // as it stands. Unlike a bad date, an unreadable or all-nines coordinate does not refuse the
  // record, the field is just not set.
  auto latitude = ParseSigned(Columns(line, 29, 34));
  auto longitude = ParseSigned(Columns(line, 35, 41));
  auto elevation = ParseSigned(Columns(line, 47, 51));
  if (latitude && *latitude != 99999) o.latitude = static_cast<double>(*latitude) / 1000.0;
  if (longitude && *longitude != 999999) o.longitude = static_cast<double>(*longitude) / 1000.0;
  if (elevation && *elevation != 9999) o.elevation = static_cast<double>(*elevation);
  DropPlaceholderCoordinates(o);
  o.report_type = std::string(Trim(Columns(line, 42, 46)));
  SetKindFromReportType(o);

  // The field structs hold views into `line`, nothing is copied. Column 77 and columns 79-87 are
  // not read.
  IsdWindFields wind{Columns(line, 61, 63), Columns(line, 64, 64), Columns(line, 65, 65), Columns(line, 66, 69),
                     Columns(line, 70, 70)};
  IsdCeilingFields ceiling{Columns(line, 71, 75), Columns(line, 76, 76), Columns(line, 78, 78)};
  IsdTemperatureFields temperature{Columns(line, 88, 92), Columns(line, 93, 93)};
  // The first step that fails stops the chain, so `why` names that group and the ones after it are
  // not applied.
  if (!ApplyIsdWind(wind, o, rejected, why) || !ApplyIsdCeiling(ceiling, o, rejected, why) ||
      !ApplyIsdTemperature(temperature, o, rejected, why))
    return false;

  IsdSkyFields sky;
  // A record of exactly 105 characters gives an empty rest here, not an exception, and the sky
  // fields then stay empty.
  std::string_view rest = line.substr(kFixedLength);
  if (rest.substr(0, 3) == "ADD") {
    rest.remove_prefix(3);
    while (rest.size() >= 3) {
      std::string_view id = rest.substr(0, 3);
      // What follows these marks is not made of fixed-length groups, so stepping on by table
      // lengths would misread it as ids.
      if (id == "REM" || id == "EQD" || id == "QNN") break;
      std::size_t length = IsdGroupLength(id);
      // An unknown id cannot be stepped over; a group cut by the record's
      // end is not read. Either way what was read so far is kept.
      if (length == 0 || length > rest.size()) break;
      // The id is cut off, so the offsets below count from the first character after it.
      std::string_view group = rest.substr(3, length - 3);
      // GA and GD are in the table for digits 1 to 6 only, so the index is 0 to 5 and fits the six
      // slots. A GA0 or GA7 has length 0 and has already ended the loop.
      std::size_t index = static_cast<std::size_t>(id[2] - '1');
      if (id[0] == 'G' && id[1] == 'A') {
        // The second member stays empty because a GA layer has no code2. If an id is repeated, the
        // later group replaces the earlier one.
        sky.ga[index] = IsdLayerFields{group.substr(0, 2), {}, group.substr(2, 1)};
      } else if (id[0] == 'G' && id[1] == 'D') {
        sky.gd[index] = IsdLayerFields{group.substr(0, 1), group.substr(1, 2), group.substr(3, 1)};
      } else if (id == "GF1") {
        sky.has_gf1 = true;
        sky.total = group.substr(0, 2);
        sky.opaque = group.substr(2, 2);
        sky.qc = group.substr(4, 1);
      }
      // Groups that are not used are stepped over by their full length too; otherwise the next id
      // would be read from the middle of a group.
      rest.remove_prefix(length);
    }
  }
  // Waits until all groups are collected, because a usable GF1 total takes precedence over the
  // layers wherever it stands in the record.
  ApplyIsdSky(sky, o, rejected);
  return true;
}

}  // namespace

void ReadIsd(std::string_view text, const std::string& name, metcore::Diagnostics& diagnostics, SourceRead& read) {
  LineCursor lines(text);
  std::string_view line;
  std::size_t number = 0;
  std::string why;
  while (lines.Next(line, number)) {
    if (IsBlank(line)) continue;
    // The lambda reads `line` by reference, so it sees the record the cursor has just delivered.
    // `why` is one string reused for every record.
    ReadDataLine("ISD record", name, number, diagnostics, read, why,
                 [&](Observation& o, std::size_t& rejected, std::string& reason) {
                   return ReadRecord(line, o, rejected, reason);
                 });
  }
  // Runs once after the loop, over the whole list of observations and not record by record.
  InferReportKinds(read.observations);
}

}  // namespace sources
