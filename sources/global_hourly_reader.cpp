// Global-hourly CSV rows: the control fields by name, then WND, CIG, TMP,
// GA1-GA6, GD1-GD6 and GF1 split into the sub-fields of the ISD groups.
#include "sources/global_hourly_reader.h"

#include <array>
#include <optional>

#include "sources/conversions.h"
#include "sources/reader_lines.h"
#include "sources/isd_values.h"
#include "sources/text_fields.h"

namespace sources {

// Reads CSV rows whose quoted fields hold ISD groups with commas of their own, so splitting
// happens twice: SplitCsvLine cuts the line into fields, and SubFields cuts a group into its
// parts. ReadGlobalHourly checks the header and keeps the column indexes, then ReadRow fills an
// observation from each later line, handing the parts to the ISD functions that judge them. A
// malformed wind, ceiling or temperature group fails the row, but a malformed sky group is only
// left out. The fields are views into the line, so the text must outlive them.
bool SplitCsvLine(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t i = 0;
  for (;;) {
    if (i < line.size() && line[i] == '"') {
      std::size_t start = ++i;
      for (;;) {
        if (i >= line.size()) return false;  // quote not closed
        if (line[i] == '"') {
          // A doubled quote is data and both characters are skipped: "a""b" gives the view a""b,
          // since a view cannot drop a character from the middle.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      fields.push_back(line.substr(start, i - start));
      ++i;
      // After the closing quote only the end of the line or a comma may follow.
      if (i == line.size()) return true;
      if (line[i] != ',') return false;
      ++i;
    } else {
      std::size_t end = line.find(',', i);
      // After a trailing comma i equals the line's length; find then gives npos and substr an
      // empty view, so the empty last field is kept and the field count stays right.
      if (end == std::string_view::npos) {
        fields.push_back(line.substr(i));
        return true;
      }
      fields.push_back(line.substr(i, end - i));
      i = end + 1;
    }
  }
}

bool IdentifyGlobalHourly(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  std::vector<std::string_view> fields;
  // Fewer than three fields cannot hold the three names required below.
  if (!SplitCsvLine(Trim(line), fields) || fields.size() < 3) return false;
  bool station = false, date = false, wnd = false;
  for (std::string_view f : fields) {
    f = Trim(f);
    station = station || EqualsIgnoreCase(f, "STATION");
    date = date || EqualsIgnoreCase(f, "DATE");
    // Any one of these three names is enough, so a file with only some of the data columns is
    // still recognised.
    wnd = wnd || EqualsIgnoreCase(f, "WND") || EqualsIgnoreCase(f, "TMP") || EqualsIgnoreCase(f, "REPORT_TYPE");
  }
  return station && date && wnd;
}

namespace {

// Marks a column the header lacks; no header position can have this value.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

struct Columns {
  std::size_t station = kNone, date = kNone, latitude = kNone, longitude = kNone, elevation = kNone,
              report_type = kNone, call_sign = kNone, wnd = kNone, cig = kNone, tmp = kNone, gf1 = kNone;
  // Each element is spelled out because a default-initialised one would be 0, which is a valid
  // column.
  std::array<std::size_t, 6> ga{kNone, kNone, kNone, kNone, kNone, kNone};
  std::array<std::size_t, 6> gd{kNone, kNone, kNone, kNone, kNone, kNone};
  std::size_t count = 0;
};

Columns FindColumns(const std::vector<std::string_view>& header) {
  Columns c;
  c.count = header.size();
  for (std::size_t i = 0; i < header.size(); ++i) {
    std::string_view name = Trim(header[i]);
    auto is = [&](std::string_view n) { return EqualsIgnoreCase(name, n); };
    if (is("STATION")) c.station = i;
    else if (is("DATE")) c.date = i;
    else if (is("LATITUDE")) c.latitude = i;
    else if (is("LONGITUDE")) c.longitude = i;
    else if (is("ELEVATION")) c.elevation = i;
    else if (is("REPORT_TYPE")) c.report_type = i;
    else if (is("CALL_SIGN")) c.call_sign = i;
    else if (is("WND")) c.wnd = i;
    else if (is("CIG")) c.cig = i;
    else if (is("TMP")) c.tmp = i;
    else if (is("GF1")) c.gf1 = i;
    else if (name.size() == 3 && (StartsWithIgnoreCase(name, "GA") || StartsWithIgnoreCase(name, "GD")) &&
             name[2] >= '1' && name[2] <= '6') {
      // The second letter picks the array and the digit the slot: "GD3" goes to gd[2].
      auto& layers = (name[1] == 'A' || name[1] == 'a') ? c.ga : c.gd;
      layers[static_cast<std::size_t>(name[2] - '1')] = i;
    }
  }
  return c;
}

// Splits a group's sub-fields; false when their count is not `count`.
template <std::size_t N>
bool SubFields(std::string_view group, std::array<std::string_view, N>& parts) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < N; ++i) {
    std::size_t end = group.find(',', start);
    // The last part must hold no further comma, and each earlier one must end at one. With N = 2,
    // "+0123,1" gives "+0123" and "1", while "+0123" and "+0123,1,5" both fail. Parts may be
    // partly filled on failure.
    if (i + 1 == N) {
      if (end != std::string_view::npos) return false;
      parts[i] = group.substr(start);
    } else {
      if (end == std::string_view::npos) return false;
      parts[i] = group.substr(start, end - start);
      start = end + 1;
    }
  }
  return true;
}

std::optional<double> Coordinate(std::string_view text) {
  auto value = ParseDecimal(text);
  // A position that does not parse is left empty and does not fail the row.
  if (!value) return std::nullopt;
  return value->value();
}

bool ReadRow(const std::vector<std::string_view>& f, const Columns& c, Observation& o, std::size_t& rejected,
             std::string& why) {
  // Checked before any field is used, since the column indexes come from the header.
  if (!FieldCountMatches(f.size(), c.count, why)) return false;
  auto utc = ParseIsoTime(Field(f, c.date));
  if (!utc) {
    why = "DATE is not a time YYYY-MM-DDTHH:MM:SS";
    return false;
  }
  o.utc = *utc;
  std::string_view station = Field(f, c.station);
  o.id_kind = StationIdKind::kIsd;
  // Eleven characters are six of USAF and five of WBAN: "12345601234" gives "123456" and "01234".
  // An id of any other length is kept whole, with no WBAN number.
  if (station.size() == 11) {
    o.usaf = std::string(station.substr(0, 6));
    o.wban = std::string(station.substr(6));
  } else {
    o.usaf = std::string(station);
  }
  std::string_view call = Field(f, c.call_sign);
  // "99999" stands for no call sign, so the call is left unset.
  if (call != "99999") o.call = std::string(call);
  o.latitude = Coordinate(Field(f, c.latitude));
  o.longitude = Coordinate(Field(f, c.longitude));
  o.elevation = Coordinate(Field(f, c.elevation));
  DropPlaceholderCoordinates(o);
  o.report_type = std::string(Field(f, c.report_type));
  // Takes only the observation, so it has to follow the line that stores the report type.
  SetKindFromReportType(o);

  // An empty group means no wind was reported and is skipped; only one that is present but
  // malformed fails the row.
  if (std::string_view wnd = Field(f, c.wnd); !wnd.empty()) {
    std::array<std::string_view, 5> w;
    if (!SubFields(wnd, w)) {
      why = "WND does not have the 5 sub-fields dir,QC,type,speed,QC";
      return false;
    }
    if (!ApplyIsdWind({w[0], w[1], w[2], w[3], w[4]}, o, rejected, why)) return false;
  }
  if (std::string_view cig = Field(f, c.cig); !cig.empty()) {
    std::array<std::string_view, 4> g;
    if (!SubFields(cig, g)) {
      why = "CIG does not have the 4 sub-fields height,QC,determination,CAVOK";
      return false;
    }
    // g[2], the determination code, is needed for the count but not passed on.
    if (!ApplyIsdCeiling({g[0], g[1], g[3]}, o, rejected, why)) return false;
  }
  if (std::string_view tmp = Field(f, c.tmp); !tmp.empty()) {
    std::array<std::string_view, 2> t;
    if (!SubFields(tmp, t)) {
      why = "TMP does not have the 2 sub-fields value,QC";
      return false;
    }
    if (!ApplyIsdTemperature({t[0], t[1]}, o, rejected, why)) return false;
  }
  // Sky groups that do not split as they should are taken as missing.
  IsdSkyFields sky;
  if (std::string_view gf = Field(f, c.gf1); !gf.empty()) {
    std::array<std::string_view, 13> g;
    // All 13 sub-fields must be there although only the first three are used; otherwise has_gf1 is
    // not set here.
    if (SubFields(gf, g)) {
      sky.has_gf1 = true;
      sky.total = g[0];
      sky.opaque = g[1];
      sky.qc = g[2];
    }
  }
  for (std::size_t i = 0; i < 6; ++i) {
    std::array<std::string_view, 6> g;
    // GA carries its quality code second and GD third, after one more sub-field. The empty middle
    // member for GA lines both up in the same layout. A group that is missing or malformed leaves
    // its own slot untouched, and the others keep their numbers.
    if (std::string_view ga = Field(f, c.ga[i]); !ga.empty() && SubFields(ga, g)) sky.ga[i] = {g[0], {}, g[1]};
    if (std::string_view gd = Field(f, c.gd[i]); !gd.empty() && SubFields(gd, g)) sky.gd[i] = {g[0], g[1], g[2]};
  }
  // Runs once, after GF1 and all the layers are gathered, and cannot fail the row.
  ApplyIsdSky(sky, o, rejected);
  return true;
}

}  // namespace

void ReadGlobalHourly(std::string_view text, const std::string& name, metcore::Diagnostics& diagnostics,
                      SourceRead& read) {
  LineCursor lines(text);
  std::string_view line;
  std::size_t number = 0;
  std::vector<std::string_view> fields;
  std::optional<Columns> columns;
  std::string why;
  while (lines.Next(line, number)) {
    if (IsBlank(line)) continue;
    if (!columns) {
      // The split comes first because it fills the fields that FindColumns reads below;
      // IdentifyGlobalHourly splits the line again into a list of its own.
      if (!SplitCsvLine(line, fields) || !IdentifyGlobalHourly(line)) {
        FailRead("the first line is not a global-hourly CSV header (STATION, DATE, ..., WND, CIG, TMP)",
                 "; check the file, or its --format", {name, number, 0}, diagnostics, read);
        return;
      }
      columns = FindColumns(fields);
      continue;
    }
    ReadDataLine("global-hourly row", name, number, diagnostics, read, why,
                 [&](Observation& o, std::size_t& rejected, std::string& reason) {
                   // Splitting inside the callback lets a line with broken quotes fail as a row,
                   // with a reason, instead of ending the whole read.
                   if (!SplitCsvLine(line, fields)) {
                     reason = "a quoted field is not closed";
                     return false;
                   }
                   return ReadRow(fields, *columns, o, rejected, reason);
                 });
  }
  // Needs the full list of observations, so it follows the loop.
  InferReportKinds(read.observations);
}

}  // namespace sources
