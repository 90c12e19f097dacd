// GHCNh rows: station, time, temperature, wind, ceiling and sky cover.
#include "sources/ghcnh_reader.h"

#include <array>
#include <optional>
#include <vector>

#include "sources/conversions.h"
#include "sources/reader_lines.h"
#include "sources/text_fields.h"

namespace sources {

// Turns pipe-separated rows into observations. ReadGhcnh takes the first line that is not blank as
// the header, has FindColumns resolve it to column indexes, and then runs each later line through
// ReadRow. There a wrong field count, time, temperature or wind fails the row, while a rejecting
// quality code is only passed along as a flag with the value. Sky layers are summarised once into
// LayersSeen, which ReadCover and ReadCeiling fall back on when the row's own cover or ceiling
// columns give nothing. The quality check here serves every variable, and needs the source code
// because a digit's meaning depends on the source.
bool GhcnhQualityRejects(std::string_view quality, std::string_view source) {
  source = Trim(source);
  bool zero_to_five = source == "220" || source == "221" || source == "222" || source == "223" ||
                      source == "347" || source == "348";
  // One rejecting character is enough, and an empty code accepts the value.
  for (char c : quality) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= 'A' && c <= 'Z') {
      if (c != 'A' && c != 'C' && c != 'I' && c != 'M' && c != 'P' && c != 'R' && c != 'U') return true;
    } else if (zero_to_five) {
      // For these sources the ISD digits are not consulted: "5" from source 220 rejects, but "6"
      // from 220 passes.
      if (c == '2' || c == '3' || c == '5') return true;
    } else if (IsdQualityRejects(c)) {
      return true;
    }
  }
  return false;
}

bool IdentifyGhcnh(std::string_view text) {
  // Without a newline, find gives npos and substr keeps the whole text, so the same test serves a
  // full file and the single line ReadGhcnh passes.
  std::string_view line = text.substr(0, text.find('\n'));
  std::size_t bar = line.find('|');
  // A comma-separated header can also begin with STATION; requiring a bar keeps it from matching.
  if (bar == std::string_view::npos) return false;
  std::string_view first = Trim(line.substr(0, bar));
  return EqualsIgnoreCase(first, "STATION") || EqualsIgnoreCase(first, "Station_ID");
}

namespace {

// The largest size_t, which no header position can reach, marks a column the header lacks.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The six columns of one variable.
struct Variable {
  std::size_t value = kNone, measurement = kNone, quality = kNone, report_type = kNone, source = kNone,
              source_station = kNone;
  // Only the value column counts: a variable with just its code columns is treated as absent.
  bool present() const { return value != kNone; }
};

struct Columns {
  std::size_t station = kNone, date = kNone, year = kNone, month = kNone, day = kNone, hour = kNone,
              minute = kNone, latitude = kNone, longitude = kNone, elevation = kNone;
  Variable temperature, wind_direction, wind_speed, ceiling, sky_condition;
  // Sky layers: v1.1 summations (or v1.0 sky_cover_N), v1.1 discrete layers,
  // each with its base height.
  std::array<Variable, 4> summation, summation_base, layer, layer_base;
  // The number of header fields, which ReadRow checks each row against before using any index.
  std::size_t count = 0;
};

// Columns may stand in any order. Names are compared trimmed and without regard to case, unknown
// ones are ignored, and of two equal names the later one wins.
Columns FindColumns(const std::vector<std::string_view>& header) {
  Columns c;
  c.count = header.size();
  auto variable = [&](std::string_view name) {
    Variable v;
    for (std::size_t i = 0; i < header.size(); ++i) {
      std::string_view h = Trim(header[i]);
      // The prefix alone does not decide: what is left must be empty or exactly one of the five
      // suffixes. For "temperature", the header "temperature_Quality_Code" leaves "_Quality_Code"
      // and sets quality, while a longer variable name leaves some other rest and sets nothing.
      if (!StartsWithIgnoreCase(h, name)) continue;
      std::string_view rest = h.substr(name.size());
      if (rest.empty()) v.value = i;
      else if (EqualsIgnoreCase(rest, "_Measurement_Code")) v.measurement = i;
      else if (EqualsIgnoreCase(rest, "_Quality_Code")) v.quality = i;
      else if (EqualsIgnoreCase(rest, "_Report_Type")) v.report_type = i;
      else if (EqualsIgnoreCase(rest, "_Source_Code")) v.source = i;
      else if (EqualsIgnoreCase(rest, "_Source_Station_ID")) v.source_station = i;
    }
    return v;
  };
  for (std::size_t i = 0; i < header.size(); ++i) {
    std::string_view h = Trim(header[i]);
    auto is = [&](std::string_view n) { return EqualsIgnoreCase(h, n); };
    if (is("STATION") || is("Station_ID")) c.station = i;
    else if (is("DATE")) c.date = i;
    else if (is("Year")) c.year = i;
    else if (is("Month")) c.month = i;
    else if (is("Day")) c.day = i;
    else if (is("Hour")) c.hour = i;
    else if (is("Minute")) c.minute = i;
    else if (is("LATITUDE")) c.latitude = i;
    else if (is("LONGITUDE")) c.longitude = i;
    else if (is("ELEVATION")) c.elevation = i;
  }
  c.temperature = variable("temperature");
  c.wind_direction = variable("wind_direction");
  c.wind_speed = variable("wind_speed");
  c.ceiling = variable("ceiling_height");
  c.sky_condition = variable("sky_condition");
  for (std::size_t n = 0; n < 4; ++n) {
    // n runs from 0 to 3, giving the names' digits "1" to "4".
    std::string digit(1, static_cast<char>('1' + n));
    c.summation[n] = variable("sky_cover_summation_" + digit);
    c.summation_base[n] = variable("sky_cover_summation_baseht_" + digit);
    // The fallback is decided for each layer, and amount and base change together, so a base
    // height is never paired with an amount from the other naming.
    if (!c.summation[n].present()) {
      c.summation[n] = variable("sky_cover_" + digit);
      c.summation_base[n] = variable("sky_cover_baseht_" + digit);
    }
    c.layer[n] = variable("sky_cover_layer_" + digit);
    c.layer_base[n] = variable("sky_cover_layer_baseht_" + digit);
  }
  return c;
}

// The comparison is on the text, so callers can test a field before parsing it, and a missing
// value is not mistaken for a very low number.
bool IsMissing(std::string_view value) { return value.empty() || value == "-9999" || value == "-99999"; }

struct Row {
  // A reference, not a copy: the field vector must stay alive and unchanged while the Row is in
  // use.
  const std::vector<std::string_view>& fields;
  std::string_view value(const Variable& v) const { return Field(fields, v.value); }
  // The quality code is judged with the source code of the same variable, since the variables of
  // one row can come from different sources.
  bool rejects(const Variable& v) const {
    return GhcnhQualityRejects(Field(fields, v.quality), Field(fields, v.source));
  }
  char measurement(const Variable& v) const {
    std::string_view m = Field(fields, v.measurement);
    // A blank stands for no code, so comparisons with 'C' or 'V' simply fail.
    return m.empty() ? ' ' : m[0];
  }
};

// One sky layer's okta code ("BKN:07;", "BKN:07", "VV:09;", "CLR:00;").
std::optional<int> LayerCode(std::string_view text) {
  while (!text.empty() && text.back() == ';') text.remove_suffix(1);
  std::size_t colon = text.find(':');
  std::string_view amount = colon == std::string_view::npos ? text : text.substr(0, colon);
  if (colon != std::string_view::npos) {
    // The digits after the colon win over the letters: "BKN:07" gives 7. If they are absent or not
    // digits, the text before the colon is looked up instead.
    if (auto code = ParseDigits(Trim(text.substr(colon + 1)))) return static_cast<int>(*code);
  }
  return OktaCodeFromAmount(Trim(amount));
}

// A height in metres ("1524", "+01036"); nothing when missing.
std::optional<double> Metres(std::string_view text) {
  while (!text.empty() && text.back() == ';') text.remove_suffix(1);
  if (IsMissing(text)) return std::nullopt;
  auto value = ParseDecimal(text);
  if (!value) return std::nullopt;
  double metres = value->value();
  // IsMissing knows only the negative fill values; this drops the positive one, so "+99999" does
  // not become a height.
  if (metres >= 99999) return std::nullopt;
  return metres;
}

bool ReadTime(const std::vector<std::string_view>& f, const Columns& c, Observation& o) {
  if (c.date != kNone) {
    // A DATE that does not parse is not yet a failure: the separate columns are tried next.
    if (auto utc = ParseIsoTime(Field(f, c.date))) {
      o.utc = *utc;
      return true;
    }
  }
  auto part = [&](std::size_t column) -> std::optional<std::int64_t> {
    return column == kNone ? std::nullopt : ParseDigits(Field(f, column));
  };
  auto year = part(c.year), month = part(c.month), day = part(c.day), hour = part(c.hour), minute = part(c.minute);
  // The minute is the one part that may be missing; hour 12 without it is read as 12:00.
  if (!year || !month || !day || !hour) return false;
  auto utc = UtcTime(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day),
                     static_cast<int>(*hour), minute ? static_cast<int>(*minute) : 0);
  // The parts can all be numbers and still name no real time, which fails the row too.
  if (!utc) return false;
  o.utc = *utc;
  return true;
}

// The station (its GHCNh id, and the WBAN number where one is known), its
// position, and the report type of the row.
void ReadStation(const Row& row, const Columns& c, Observation& o) {
  const std::vector<std::string_view>& f = row.fields;
  std::string_view station = Field(f, c.station);
  o.usaf = std::string(station);
  o.id_kind = StationIdKind::kGhcnh;
  // The last five digits of such an id are the WBAN number: "USW00012345" gives "12345".
  if (station.size() == 11 && station.substr(0, 6) == "USW000" && AllDigits(station.substr(6))) {
    o.wban = std::string(station.substr(6));
  } else {
    // The ISD "USAF-WBAN" of the source station.
    for (const Variable* v : {&c.temperature, &c.wind_speed}) {
      std::string_view id = Field(f, v->source_station);
      std::size_t dash = id.find('-');
      if (dash != std::string_view::npos && id.size() - dash - 1 == 5 && AllDigits(id.substr(dash + 1)) &&
          id.substr(dash + 1) != "99999") {
        o.wban = std::string(id.substr(dash + 1));
        break;
      }
    }
  }
  auto coordinate = [&](std::size_t column) -> std::optional<double> {
    auto value = ParseDecimal(Field(f, column));
    // A coordinate that is absent or unreadable is left empty and does not fail the row.
    if (!value) return std::nullopt;
    return value->value();
  };
  o.latitude = coordinate(c.latitude);
  o.longitude = coordinate(c.longitude);
  o.elevation = coordinate(c.elevation);
  DropPlaceholderCoordinates(o);
  // The report type is stored per variable, so the first one filled in, in this order, speaks for
  // the whole row.
  for (const Variable* v : {&c.temperature, &c.wind_speed, &c.wind_direction, &c.ceiling, &c.summation[0]}) {
    std::string_view type = Field(f, v->report_type);
    if (!type.empty()) {
      o.report_type = std::string(type);
      break;
    }
  }
  // Takes only the observation, so the report type has to be stored before this call.
  SetKindFromReportType(o);
}

// Temperature, deg C with one decimal; false, with `why`, when it is not a
// number.
bool ReadTemperature(const Row& row, const Columns& c, Observation& o, std::size_t& rejected, std::string& why) {
  std::string_view t = row.value(c.temperature);
  // Missing is not an error: the temperature stays unset and the row goes on.
  if (IsMissing(t)) return true;
  auto value = ParseDecimal(t);
  if (!value) {
    why = "the temperature is not a number";
    return false;
  }
  // Where the value can be given in tenths, the conversion starts from that integer (21.5 is 215)
  // and not from the double.
  auto tenths = value->tenths();
  SetReading(o.temperature, tenths ? FahrenheitFromTenthsCelsius(*tenths) : FahrenheitFromCelsius(value->value()),
             row.rejects(c.temperature), rejected);
  return true;
}

// Wind speed, m/s with one decimal, and direction: degrees, 000 calm, VRB
// (or measurement code V) variable. False, with `why`, when either is not
// a number.
bool ReadWind(const Row& row, const Columns& c, Observation& o, std::size_t& rejected, std::string& why) {
  // Speed has to be read before direction, because the calm test below looks at o.wind_speed.
  if (std::string_view s = row.value(c.wind_speed); !IsMissing(s)) {
    auto value = ParseDecimal(s);
    if (!value) {
      why = "the wind speed is not a number";
      return false;
    }
    auto tenths = value->tenths();
    SetWindSpeed(o.wind_speed,
                 tenths ? KnotsFromTenthsMetresPerSecond(*tenths) : KnotsFromMetresPerSecond(value->value()),
                 row.rejects(c.wind_speed), rejected);
  }
  std::string_view d = row.value(c.wind_direction);
  std::int64_t degrees = 0;
  bool has_degrees = false;
  if (!IsMissing(d) && !EqualsIgnoreCase(d, "VRB")) {
    auto parsed = ParseDigits(d);
    if (!parsed) {
      why = "the wind direction is neither degrees nor VRB";
      return false;
    }
    degrees = *parsed;
    // 999 parses as a number but is no direction, so it leaves the choice to the calm and variable
    // tests.
    has_degrees = degrees != 999;
  }
  bool calm_code = row.measurement(c.wind_direction) == 'C' || row.measurement(c.wind_speed) == 'C';
  bool variable = EqualsIgnoreCase(d, "VRB") || row.measurement(c.wind_direction) == 'V';
  // Calm needs an observed speed of exactly 0 and nothing that contradicts it. Speed 0 with
  // direction 180 and no C code is kept as a direction; speed 0 with VRB is calm, since VRB gives
  // no degrees.
  if (o.wind_speed.observed() && o.wind_speed.value == 0.0 && (calm_code || !has_degrees || degrees == 0)) {
    o.wind = Wind::kCalm;
  } else if (has_degrees) {
    o.wind = Wind::kDirection;
    // Direction 0 that was not taken as calm, for example with a speed of 3, gets here and is
    // flagged as rejected, as is anything above 360. Degrees also win over a measurement code of
    // V.
    SetReading(o.wind_direction, static_cast<double>(degrees),
               row.rejects(c.wind_direction) || degrees < 1 || degrees > 360, rejected);
  } else if (variable) {
    o.wind = Wind::kVariable;
  }
  return true;
}

// What the row's sky layers say: the summation layers (v1.1
// sky_cover_summation_N, v1.0 sky_cover_N) and the discrete layers
// (sky_cover_layer_N).
struct LayersSeen {
  bool any = false, bad = false;  // any layer read; any of them rejected by its quality code
  int greatest = -1;              // the greatest amount, tenths; -1 for none
  // Whether the quality code rejected the layer that greatest came from.
  bool greatest_bad = false;
  std::optional<double> lowest_ceiling;  // metres, of the lowest layer of 5/8 or more
  // Set when either the amount or the base height of that layer was rejected.
  bool lowest_bad = false;
};

LayersSeen ReadLayers(const Row& row, const Columns& c) {
  LayersSeen seen;
  auto consider = [&](const Variable& amount, const Variable& base) {
    if (!amount.present()) return;
    std::string_view text = row.value(amount);
    if (text.empty()) return;
    auto code = LayerCode(text);
    // Text that yields no code does not count as a layer, so it cannot support an unlimited
    // ceiling later.
    if (!code) return;
    bool bad = row.rejects(amount);
    seen.any = true;
    seen.bad = seen.bad || bad;
    if (auto tenths = TenthsFromOktaCode(*code)) {
      // On equal amounts an accepted layer replaces a rejected one, but a greater rejected amount
      // still beats a smaller accepted one: 5 accepted then 10 rejected leaves 10, rejected.
      if (*tenths > seen.greatest || (*tenths == seen.greatest && seen.greatest_bad && !bad)) {
        seen.greatest = *tenths;
        seen.greatest_bad = bad;
      }
    }
    if (OktaCodeIsCeiling(*code)) {
      auto height = Metres(row.value(base));
      // The comparison is strict, so of two layers at the same height the first keeps its flag; a
      // layer without a height cannot be the lowest.
      if (height && (!seen.lowest_ceiling || *height < *seen.lowest_ceiling)) {
        seen.lowest_ceiling = *height;
        seen.lowest_bad = bad || row.rejects(base);
      }
    }
  };
  for (std::size_t n = 0; n < 4; ++n) {
    consider(c.summation[n], c.summation_base[n]);
    consider(c.layer[n], c.layer_base[n]);
  }
  return seen;
}

// Total and opaque cover: sky_condition (ISD GF1 "total;opaque;lowest")
// where it gives them, else the greatest layer amount.
void ReadCover(const Row& row, const Columns& c, const LayersSeen& layers, Observation& o, std::size_t& rejected) {
  bool have_total = false;
  if (std::string_view sky = row.value(c.sky_condition); !sky.empty()) {
    std::vector<std::string_view> parts;
    SplitPlain(sky, ';', parts);
    bool bad = row.rejects(c.sky_condition);
    if (auto code = ParseDigits(Trim(parts[0]))) {
      if (auto tenths = TenthsFromOktaCode(static_cast<int>(*code))) {
        SetReading(o.total_cover, *tenths, bad, rejected);
        // Set even when the value is rejected, so a rejected total is not replaced by a layer
        // amount.
        have_total = true;
      }
    }
    if (parts.size() > 1) {
      // Opaque cover is read whether or not the total was readable, and has no fallback to the
      // layers.
      if (auto code = ParseDigits(Trim(parts[1]))) {
        if (auto tenths = TenthsFromOktaCode(static_cast<int>(*code))) SetReading(o.opaque_cover, *tenths, bad, rejected);
      }
    }
  }
  if (!have_total && layers.greatest >= 0) SetReading(o.total_cover, layers.greatest, layers.greatest_bad, rejected);
}

// Ceiling: ceiling_height where given (22000 unlimited; its measurement
// code is "determination;CAVOK"), else the lowest layer of 5/8 or more,
// else unlimited when layers were reported, or CAVOK.
void ReadCeiling(const Row& row, const Columns& c, const LayersSeen& layers, Observation& o, std::size_t& rejected) {
  std::string_view ceiling = row.value(c.ceiling);
  std::string_view ceiling_code = Field(row.fields, c.ceiling.measurement);
  // The CAVOK flag is the last character: "9;Y" sets it, "9;N" does not. A lone "Y" is too short
  // to hold both parts.
  bool cavok = ceiling_code.size() >= 2 && ceiling_code.back() == 'Y';
  auto metres = Metres(ceiling);
  // Must come before the metres branch, because Metres would read 22000 as an ordinary height.
  // Comparing the first five characters also accepts a trailing semicolon.
  if (!IsMissing(ceiling) && ceiling.substr(0, 5) == "22000") {
    bool bad = row.rejects(c.ceiling);
    o.ceiling_unlimited = !bad;
    SetReading(o.ceiling, 0.0, bad, rejected);
  } else if (metres) {
    SetCeiling(o.ceiling, HundredsOfFeetFromMetres(*metres), row.rejects(c.ceiling), rejected);
  } else if (layers.lowest_ceiling) {
    SetCeiling(o.ceiling, HundredsOfFeetFromMetres(*layers.lowest_ceiling), layers.lowest_bad, rejected);
  } else if (cavok || (layers.any && !layers.bad)) {
    o.ceiling_unlimited = true;
    SetReading(o.ceiling, 0.0, false, rejected);
  }
}

bool ReadRow(const std::vector<std::string_view>& f, const Columns& c, Observation& o, std::size_t& rejected,
             std::string& why) {
  // Comes first because the column indexes only fit a row with as many fields as the header.
  if (!FieldCountMatches(f.size(), c.count, why)) return false;
  if (!ReadTime(f, c, o)) {
    why = "the date and time (DATE, or Year, Month, Day, Hour, Minute) are not a valid time";
    return false;
  }
  const Row row{f};
  ReadStation(row, c, o);
  // On failure the observation may already be partly filled, as may the count of rejected values.
  if (!ReadTemperature(row, c, o, rejected, why) || !ReadWind(row, c, o, rejected, why)) return false;
  const LayersSeen layers = ReadLayers(row, c);
  ReadCover(row, c, layers, o, rejected);
  ReadCeiling(row, c, layers, o, rejected);
  return true;
}

}  // namespace

void ReadGhcnh(std::string_view text, const std::string& name, metcore::Diagnostics& diagnostics, SourceRead& read) {
  LineCursor lines(text);
  std::string_view line;
  std::size_t number = 0;
  std::vector<std::string_view> fields;
  // Empty until the header has been read, which is how the loop tells header from data.
  std::optional<Columns> columns;
  std::string why;
  while (lines.Next(line, number)) {
    if (IsBlank(line)) continue;
    if (!columns) {
      if (!IdentifyGhcnh(line)) {
        FailRead("the first line is not a GHCNh header (STATION or Station_ID, then the variables' columns)",
                 "; check the file, or its --format", {name, number, 0}, diagnostics, read);
        return;
      }
      SplitPlain(line, '|', fields);
      // Columns holds only indexes, so reusing the fields vector for later rows does not disturb
      // it.
      columns = FindColumns(fields);
      continue;
    }
    SplitPlain(line, '|', fields);
    ReadDataLine("GHCNh row", name, number, diagnostics, read, why,
                 [&](Observation& o, std::size_t& rejected, std::string& reason) {
                   return ReadRow(fields, *columns, o, rejected, reason);
                 });
  }
  // Works on the whole list, so it waits until the last row is in.
  InferReportKinds(read.observations);
}

}  // namespace sources
