// IEM rows: station, valid (taken as UTC, the service's default), tmpf,
// drct, sknt, the metar text, and skyc1-4 with skyl1-4 for a row without it.
#include "sources/iem_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "sources/conversions.h"
#include "sources/reader_lines.h"
#include "sources/metar_report.h"
#include "sources/text_fields.h"

namespace sources {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

struct Columns {
  char separator = ',';
  std::size_t station = kNone, valid = kNone, lon = kNone, lat = kNone, elevation = kNone, tmpf = kNone,
              drct = kNone, sknt = kNone, metar = kNone;
  std::array<std::size_t, 4> skyc{kNone, kNone, kNone, kNone}, skyl{kNone, kNone, kNone, kNone};
  std::size_t count = 0;
};

// The first line that is not blank and not a comment.
std::string_view HeaderLine(std::string_view text, std::size_t* number = nullptr) {
  LineCursor lines(text);
  std::string_view line;
  std::size_t n = 0;
  while (lines.Next(line, n)) {
    if (IsBlank(line) || line.front() == '#') continue;
    if (number) *number = n;
    return line;
  }
  return {};
}

std::optional<Columns> FindColumns(std::string_view header) {
  Columns c;
  c.separator = header.find('\t') != std::string_view::npos ? '\t' : ',';
  std::vector<std::string_view> names;
  SplitPlain(header, c.separator, names);
  c.count = names.size();
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string_view n = Trim(names[i]);
    auto is = [&](std::string_view x) { return EqualsIgnoreCase(n, x); };
    if (is("station")) c.station = i;
    else if (is("valid")) c.valid = i;
    else if (is("lon")) c.lon = i;
    else if (is("lat")) c.lat = i;
    else if (is("elevation")) c.elevation = i;
    else if (is("tmpf")) c.tmpf = i;
    else if (is("drct")) c.drct = i;
    else if (is("sknt")) c.sknt = i;
    else if (is("metar")) c.metar = i;
    else if (n.size() == 5 && (StartsWithIgnoreCase(n, "skyc") || StartsWithIgnoreCase(n, "skyl")) && n[4] >= '1' &&
             n[4] <= '4') {
      auto& column = (n[3] == 'c' || n[3] == 'C') ? c.skyc : c.skyl;
      column[static_cast<std::size_t>(n[4] - '1')] = i;
    }
  }
  if (c.station == kNone || c.valid == kNone) return std::nullopt;
  return c;
}

bool IsMissing(std::string_view v) { return v.empty() || v == "M" || EqualsIgnoreCase(v, "null"); }

// A number, or nothing when missing; false when the field holds neither.
bool Number(std::string_view text, std::optional<double>& value) {
  value.reset();
  if (IsMissing(text)) return true;
  auto d = ParseDecimal(text);
  if (!d) return false;
  value = d->value();
  return true;
}

bool ReadRow(const std::vector<std::string_view>& f, const Columns& c, Observation& o, std::size_t& rejected,
             std::string& why) {
  if (!FieldCountMatches(f.size(), c.count, why)) return false;
  auto utc = ParseIsoTime(Field(f, c.valid));
  if (!utc) {
    why = "valid is not a time YYYY-MM-DD HH:MM";
    return false;
  }
  o.utc = *utc;
  o.call = std::string(Field(f, c.station));
  o.id_kind = StationIdKind::kCall;
  std::optional<double> lon, lat, elevation, tmpf, drct, sknt;
  if (!Number(Field(f, c.lon), lon) || !Number(Field(f, c.lat), lat) ||
      !Number(Field(f, c.elevation), elevation) || !Number(Field(f, c.tmpf), tmpf) ||
      !Number(Field(f, c.drct), drct) || !Number(Field(f, c.sknt), sknt)) {
    why = "a numeric column (lon, lat, elevation, tmpf, drct, sknt) holds text";
    return false;
  }
  o.longitude = lon;
  o.latitude = lat;
  o.elevation = elevation;
  DropPlaceholderCoordinates(o);

  std::string_view text = IsMissing(Field(f, c.metar)) ? std::string_view{} : Field(f, c.metar);
  MetarReport report;
  std::string ignored;
  bool parsed = !text.empty() && ParseMetar(text, report, ignored);
  if (parsed && report.speci) {
    o.kind = ReportKind::kSpecial;
    o.report_type = "SPECI";
  } else if (parsed && report.metar) {
    o.kind = ReportKind::kRoutine;
    o.report_type = "METAR";
  } else {
    o.kind_inferred = true;
  }

  if (tmpf) SetReading(o.temperature, *tmpf, false, rejected);
  if (sknt) SetWindSpeed(o.wind_speed, *sknt, false, rejected);
  // Calm and variable from the report where there is one: VRB gives drct M
  // in the current service and 0 in old records.
  if (parsed && report.wind == MetarReport::WindKind::kVariable && !(sknt && *sknt == 0.0)) {
    o.wind = Wind::kVariable;
  } else if (sknt && *sknt == 0.0 && (!drct || *drct == 0.0 || (parsed && report.wind == MetarReport::WindKind::kCalm))) {
    o.wind = Wind::kCalm;
  } else if (drct && *drct != 0.0) {
    o.wind = Wind::kDirection;
    SetReading(o.wind_direction, *drct, *drct < 1 || *drct > 360, rejected);
  } else if (drct && sknt && *sknt > 0) {
    o.wind = Wind::kVariable;  // direction 0 with a speed: the old code for VRB
  }

  // Sky from the report where the row has one, decoded as a raw METAR line
  // is: the columns hold four layers, the report all of them (a fifth,
  // BKN250 above four lower ones, is the ceiling). The columns only for a
  // row without a report, or one with no sky group.
  if (parsed && ApplyMetarSky(report, o, rejected)) return true;
  SkyLayers sky;
  bool any = false, clear = false;
  for (std::size_t n = 0; n < 4; ++n) {
    std::string_view amount = Field(f, c.skyc[n]);
    if (IsMissing(amount)) continue;
    any = true;
    if (amount == "NSC") continue;
    auto code = amount == "NCD" ? std::optional<int>(0) : OktaCodeFromAmount(amount);
    if (!code) continue;
    std::optional<double> feet;
    if (!Number(Field(f, c.skyl[n]), feet)) feet.reset();
    if (*code == 0) clear = true;
    // FEW or SCT at the ground: a partial obscuration, no amount.
    if (feet && *feet == 0 && (*code == 2 || *code == 4)) continue;
    std::optional<double> base;
    if (feet) base = *feet / 100.0;
    sky.Add(*code, base);
  }
  if (any) sky.Apply(clear, o, rejected);
  return true;
}

}  // namespace

bool IdentifyIem(std::string_view text) {
  if (text.substr(0, 7) == "#DEBUG:") return true;
  std::string_view header = HeaderLine(text);
  auto columns = FindColumns(header);
  return columns && StartsWithIgnoreCase(Trim(header), "station") && columns->valid == 1;
}

namespace {

// The zone a "#DEBUG: Time Zone -> NAME" line names, or nothing.
std::optional<std::pair<std::string_view, std::size_t>> DebugTimeZone(std::string_view text) {
  LineCursor lines(text);
  std::string_view line;
  std::size_t number = 0;
  while (lines.Next(line, number)) {
    if (line.empty() || line.front() != '#') {
      if (IsBlank(line)) continue;
      return std::nullopt;
    }
    std::size_t arrow = line.find("->");
    if (line.find("Time Zone") != std::string_view::npos && arrow != std::string_view::npos)
      return std::make_pair(Trim(line.substr(arrow + 2)), number);
  }
  return std::nullopt;
}

}  // namespace

void ReadIem(std::string_view text, const std::string& name, metcore::Diagnostics& diagnostics, SourceRead& read) {
  // Times in a named zone are civil times, with daylight saving: they cannot
  // be taken as UTC.
  if (auto zone = DebugTimeZone(text)) {
    if (!EqualsIgnoreCase(zone->first, "UTC") && !EqualsIgnoreCase(zone->first, "Etc/UTC") &&
        !EqualsIgnoreCase(zone->first, "GMT")) {
      FailRead("the download's times are in the zone " + std::string(zone->first) + ", not UTC",
               "; download it again with tz=Etc/UTC", {name, zone->second, 0}, diagnostics, read);
      return;
    }
  }
  std::size_t header_number = 0;
  std::string_view header = HeaderLine(text, &header_number);
  auto columns = FindColumns(header);
  if (!columns) {
    FailRead("no IEM header line (station, valid, ...) before the data", "; check the file, or its --format",
             {name, header_number, 0}, diagnostics, read);
    return;
  }
  LineCursor lines(text);
  std::string_view line;
  std::size_t number = 0;
  std::vector<std::string_view> fields;
  std::string why;
  bool inferred = false;
  while (lines.Next(line, number)) {
    if (number <= header_number || IsBlank(line) || line.front() == '#') continue;
    SplitPlain(line, columns->separator, fields);
    const Observation* kept = ReadDataLine("IEM row", name, number, diagnostics, read, why,
                                           [&](Observation& o, std::size_t& rejected, std::string& reason) {
                                             return ReadRow(fields, *columns, o, rejected, reason);
                                           });
    inferred = inferred || (kept && kept->kind_inferred);
  }
  if (inferred) InferReportKinds(read.observations);
}

}  // namespace sources
