// The cards subcommand from the files to the card file, ledger and summary.
#include "cards/run_cards.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "cards/card_writer.h"
#include "cards/local_time.h"
#include "cards/year_builder.h"
#include "common/card_columns.h"
#include "metcore/dates.h"
#include "metcore/ledger.h"
#include "metcore/output_file.h"
#include "metcore/zone.h"
#include "sources/station_identity.h"

namespace cards {

namespace {

using metcore::Diagnostics;
using metcore::ExitCode;
using metcore::Location;
using metcore::Origin;
using sources::Observation;

// More than this share of malformed lines is a data error.
constexpr double kMaxMalformed = 0.01;

struct SourceSet {
  std::vector<Observation> reports;
  std::size_t lines = 0, malformed = 0, rejected_qc = 0;
  std::vector<std::string> summaries;  // one per file, for the summary
  bool failed = false;
};

SourceSet ReadAll(const std::vector<std::string>& paths, const CardsOptions& options, Diagnostics& diagnostics) {
  SourceSet set;
  sources::ReadOptions read_options;
  read_options.format = options.format;
  read_options.year = options.year;
  read_options.max_input_bytes = options.max_input_bytes;
  if (options.first_month) {
    read_options.year = options.first_month->first;
    read_options.month = options.first_month->second;
  }
  for (const std::string& path : paths) {
    sources::SourceRead read = sources::ReadSource(path, read_options, diagnostics);
    if (!read.error.empty()) {
      set.failed = true;
      continue;
    }
    set.lines += read.lines;
    set.malformed += read.malformed;
    set.rejected_qc += read.rejected_qc;
    std::ostringstream line;
    line << path << " (" << sources::FormatTitle(read.format) << "): " << read.lines << " lines, " << read.malformed
         << " malformed, " << read.rejected_qc << " values rejected by quality code or range";
    set.summaries.push_back(line.str());
    // The first file's reports taken over whole: no second copy of a year.
    if (set.reports.empty()) {
      set.reports = std::move(read.observations);
    } else {
      set.reports.insert(set.reports.end(), std::make_move_iterator(read.observations.begin()),
                         std::make_move_iterator(read.observations.end()));
    }
  }
  return set;
}

// The WBAN numbers the reports carry (none: "99999" or empty), with the
// first report of each.
std::vector<const Observation*> Wbans(const std::vector<Observation>& reports) {
  std::vector<const Observation*> found;
  std::set<std::string> seen;
  for (const Observation& report : reports) {
    if (report.wban.empty() || report.wban == "99999") continue;
    if (seen.insert(report.wban).second) found.push_back(&report);
  }
  return found;
}

// "FILE:LINE", quoted as one field where the file's name needs it. The
// reports of one file name it alike: `plain` holds the last name found to
// need no quotes.
void AppendSource(std::string& out, const Observation& report, std::string& plain) {
  if (report.file != plain) {
    if (report.file.find_first_of(",\"\r\n") != std::string::npos) {
      metcore::AppendCsvField(out, report.file + ':' + std::to_string(report.line));
      return;
    }
    plain = report.file;
  }
  out += report.file;
  out += ':';
  metcore::AppendNumber(out, static_cast<long long>(report.line));
}

// A field's columns on the card line, blanks dropped ("080", "-01", "-").
void AppendCardText(std::string& out, std::string_view card, CardField field) {
  static constexpr common::CardColumns kColumns[kCardFields] = {
      common::kCardCeiling,     common::kCardWindDirection, common::kCardWindSpeed,
      common::kCardTemperature, common::kCardTotalCover,    common::kCardOpaqueCover};
  const common::CardColumns columns = kColumns[static_cast<std::size_t>(field)];
  for (char c : card.substr(columns.offset(), columns.width)) {
    if (c != ' ') out += c;
  }
}

// The ledger: its header, then one row per line of the year, each written
// in place at the end of the text.
std::string LedgerText(const LocalYear& year, const CardYear& cards, const std::vector<Observation>& primary,
                       const std::vector<Observation>& backup, std::string_view card_text,
                       const std::vector<std::size_t>& card_starts) {
  std::string out = LedgerHeader();
  out += '\n';
  out.reserve(out.size() + cards.lines.size() * 200);
  std::size_t card_line = 0;
  std::string plain;
  // A day's date is written once and copied to its rows; so is the UTC
  // date of the reports of one day.
  std::string date;
  metcore::DayText utc_date;
  for (std::size_t line = 0; line < cards.lines.size(); ++line) {
    const HourLine& hour = cards.lines[line];
    const int hour_of_day = static_cast<int>(line % 24);
    if (date.empty() || hour_of_day == 0) {
      date.clear();
      metcore::AppendDate(date, year.Hour(static_cast<std::ptrdiff_t>(line)).date);
    }
    out += date;
    out += ',';
    metcore::AppendNumber(out, hour_of_day, 2);
    out += ',';
    std::string_view card;
    if (hour.written) {
      card = card_text.substr(card_starts[card_line]);
      metcore::AppendNumber(out, static_cast<long long>(++card_line));
    }
    out += ',';
    if (hour.report) {
      const Observation& report = primary[*hour.report];
      metcore::AppendUtcMinute(out, report.utc, &utc_date);
      out += ',';
      metcore::AppendCsvField(out, report.report_type);
      out += ',';
      AppendSource(out, report, plain);
    } else {
      out += ",,";
    }
    out += ',';
    if (hour.backup) AppendSource(out, backup[*hour.backup], plain);
    out += ',';
    metcore::AppendCsvField(out, hour.note);
    for (std::size_t f = 0; f < kCardFields; ++f) {
      const auto field = static_cast<CardField>(f);
      const CardValue& value = hour.values[f];
      // The value as the card file holds it; the opaque cover as the card
      // builder filled it from the total cover or the ceiling, where the
      // report had none (its origin then blank).
      out += ',';
      if (hour.written) AppendCardText(out, card, field);
      Origin origin = value.origin;
      if (field == CardField::kOpaqueCover && hour.written && !value.present()) origin = Origin::kBlank;
      out += ',';
      out += metcore::OriginName(origin);
    }
    out += '\n';
  }
  return out;
}

// "92.5 %"; padded to the table's column when `width` is set.
std::string Percent(double fraction, int width = 0) {
  char text[16];
  std::snprintf(text, sizeof text, "%*.1f %%", width, 100.0 * fraction);
  return text;
}

// The fault of options that cannot run, or empty.
std::string OptionFault(const CardsOptions& options) {
  if (options.sources.empty()) return "no source file; name the station's files";
  if (options.year < 1901 || options.year > 2099)
    return "year " + std::to_string(options.year) + " out of range; give --year from 1901 to 2099";
  if (options.output.empty()) return "no card file; give it with -o FILE";
  if (options.max_gap < 0 || options.max_gap > 24)
    return "--max-gap " + std::to_string(options.max_gap) + " out of range; give 0 to 24 hours";
  if (options.window.before_minutes < 0 || options.window.before_minutes > 59 || options.window.after_minutes < 0 ||
      options.window.after_minutes > 59)
    return "--window out of range; give minutes before and after the hour, each 0 to 59 (30,10)";
  if (!(options.min_complete >= 0.0 && options.min_complete <= 1.0))
    return "--min-complete out of range; give a fraction from 0 to 1 (0.9)";
  if (options.station && (*options.station < 0 || *options.station > 99999))
    return "--station " + std::to_string(*options.station) + " out of range; give 0 to 99999";
  if (options.zone && (*options.zone < -12 || *options.zone > 12))
    return "--zone " + std::to_string(*options.zone) + " out of range; give -12 to 12 hours behind UT";
  // An output named like an input would destroy the input.
  for (const std::string& output : {options.output, options.ledger}) {
    if (output.empty() || output == "-") continue;
    for (const auto* list : {&options.sources, &options.backups}) {
      for (const std::string& source : *list) {
        std::error_code error;
        if (source == output || std::filesystem::equivalent(source, output, error))
          return output + " is also a source file; write the card file and the ledger under other names";
      }
    }
  }
  return {};
}

// Malformed lines, reported by the readers one by one, judged here: true
// when they stop the run.
bool TooManyMalformed(const SourceSet& primary, const SourceSet& backup, bool tolerant, Diagnostics& diagnostics) {
  const std::size_t lines = primary.lines + backup.lines, malformed = primary.malformed + backup.malformed;
  if (malformed == 0 || static_cast<double>(malformed) <= kMaxMalformed * static_cast<double>(lines)) return false;
  char share[32];
  std::snprintf(share, sizeof share, "%.2f %%", 100.0 * static_cast<double>(malformed) / static_cast<double>(lines));
  const std::string text = std::to_string(malformed) + " of " + std::to_string(lines) + " lines are malformed (" +
                           share + ", more than 1 %); correct the sources, or convert what can be read with --tolerant";
  if (tolerant) {
    diagnostics.Warning(Location{}, text);
    return false;
  }
  diagnostics.Error(Location{}, text + "; no card file written");
  return true;
}

// The station number of card columns 1-5: given, or the one WBAN number of
// the reports. Nothing after an error.
std::optional<int> StationNumber(const CardsOptions& options, const std::vector<Observation>& reports,
                                 Diagnostics& diagnostics) {
  // One station: compared by the full id of each format, not the WBAN alone.
  const sources::OtherStation two = sources::FindOtherStation({&reports});
  if (two.other != nullptr) {
    diagnostics.Error(Location{two.other->file, two.other->line, 0},
                      sources::StationName(*two.other) + " is another station than " +
                          sources::StationName(*two.first) + " of " + two.first->file + ":" +
                          std::to_string(two.first->line) +
                          "; give the files of one station (another station's files go after --backup)");
    return std::nullopt;
  }
  const std::vector<const Observation*> wbans = Wbans(reports);
  if (options.station) return *options.station;
  if (!wbans.empty()) return std::stoi(wbans[0]->wban);
  diagnostics.Error(Location{},
                    "the sources carry no WBAN number for card columns 1-5; give the station number with --station NNNNN",
                    ExitCode::kRunTime);
  return std::nullopt;
}

// The zone: given, or from the longitude; given and far from it, said.
// Nothing after an error.
std::optional<int> Zone(const CardsOptions& options, const std::vector<Observation>& reports, Diagnostics& diagnostics) {
  const Observation* located = nullptr;
  for (const Observation& report : reports) {
    if (report.longitude) {
      located = &report;
      break;
    }
  }
  if (!located) {
    if (options.zone) return *options.zone;
    diagnostics.Error(Location{}, "the sources carry no coordinates; give the zone with --zone H (hours behind UT, west positive)",
                      ExitCode::kRunTime);
    return std::nullopt;
  }
  // The reports' longitude counts east of Greenwich as positive.
  const double west_longitude = -*located->longitude;
  if (!options.zone) return static_cast<int>(std::lround(west_longitude / 15.0));
  const int zone = *options.zone;
  if (auto fault = metcore::ZoneAgainstLongitude(zone, west_longitude)) {
    const Location where{located->file, located->line, 0};
    if (fault->severity == metcore::Severity::kError) {
      diagnostics.Error(where, fault->what + "; give the station's standard zone with --zone, or leave it out");
      return std::nullopt;
    }
    diagnostics.Warning(where, fault->what + "; check --zone (no daylight saving)");
  }
  return zone;
}

// True, with the error, when the sources hold no more than a day of the
// local year: the years they do hold are named.
bool WrongYear(const CardsOptions& options, const LocalYear& year, const CardYear& cards,
               const std::vector<Observation>& reports, Diagnostics& diagnostics) {
  std::size_t with_report = 0;
  for (const HourLine& hour : cards.lines) with_report += hour.report ? 1 : 0;
  if (with_report > 24) return false;
  std::map<int, std::size_t> years;
  for (const Observation& report : reports) {
    if (!Selectable(report)) continue;
    const auto local = std::chrono::floor<std::chrono::days>(report.utc - std::chrono::hours(year.zone()));
    ++years[static_cast<int>(std::chrono::year_month_day(local).year())];
  }
  std::string text = "the sources hold " + std::to_string(with_report) + (with_report == 1 ? " hour" : " hours") +
                     " of the local year " + std::to_string(options.year) + " (zone " + std::to_string(year.zone()) +
                     "), no more than a day";
  // The year they hold most of, when it is more than a day.
  std::optional<int> held_most;
  for (const auto& [held, count] : years) {
    if (held != options.year && count > 24 && (!held_most || count > years[*held_most])) held_most = held;
  }
  if (years.empty()) {
    text += "; they hold no report with a value";
  } else {
    text += years.size() == 1 ? "; their reports are of the local year " : "; their reports are of the local years ";
    bool first = true;
    for (const auto& [held, count] : years) {
      if (!first) text += ", ";
      first = false;
      text += std::to_string(held) + " (" + std::to_string(count) + (count == 1 ? " report)" : " reports)");
    }
  }
  text += "; give ";
  if (held_most) text += "--year " + std::to_string(*held_most) + ", or ";
  text += "the files of " + std::to_string(options.year) + (year.zone() > 0 ? " (and the first hours of the next)" : "");
  diagnostics.Error(Location{options.sources[0], 0, 0}, text + "; nothing written");
  return true;
}

// One warning per run of hours without a report where lines were carried
// or left out, at most kSpansShown, then their count.
constexpr std::size_t kSpansShown = 20;

void WarnUnreported(const CardsOptions& options, const LocalYear& year, const CardYear& cards,
                    Diagnostics& diagnostics) {
  auto when = [&](std::size_t line) { return HourText(year.Hour(static_cast<std::ptrdiff_t>(line))); };
  std::size_t shown = 0, more = 0;
  for (const UnreportedSpan& span : cards.unreported) {
    if (span.carried_same_hour + span.carried_nearest + span.left_out == 0) continue;
    if (shown == kSpansShown) {
      ++more;
      continue;
    }
    ++shown;
    const std::size_t hours = span.last - span.first + 1;
    std::string text = when(span.first) + " to " + when(span.last) + " LST (" + std::to_string(hours) +
                       (hours == 1 ? " hour" : " hours") + "): no report";
    bool first = true;
    auto part = [&](std::size_t count, std::string_view what) {
      if (count == 0) return;
      text += first ? "; " : ", ";
      text += std::to_string(count);
      if (first) text += count == 1 ? " line" : " lines";
      text += what;
      first = false;
    };
    part(span.carried_same_hour, " carried from the same hour of nearby days");
    part(span.carried_nearest, " carried from the nearest hour in time");
    part(span.filled, " filled from neighbouring hours or the backup");
    part(span.left_out, " left out");
    if (span.last + 1 == cards.lines.size() && year.zone() > 0)
      text += "; the next UTC year's first hours would give them";
    else if (span.first == 0 && year.zone() < 0)
      text += "; the previous UTC year's last hours would give them";
    diagnostics.Warning(Location{options.output, 0, 0}, text);
  }
  if (more > 0)
    diagnostics.Note(Location{options.output, 0, 0},
                     std::to_string(more) + " more runs of hours without a report not shown; the ledger shows each hour");
}

// The summary's table of counts per field and quarter, and the verdict of
// the completeness rule: every line of the year, a line left out counting
// as absent for every field.
ExitCode Verdict(const CardsOptions& options, const LocalYear& year, const CardYear& cards, std::ostream& summary,
                 Diagnostics& diagnostics) {
  metcore::Completeness completeness;
  for (std::size_t i = 0; i < cards.lines.size(); ++i) {
    const int quarter = year.QuarterOf(i);
    for (CardField field : kJudgedFields) {
      completeness.Count(CompletenessField(field), quarter, At(cards.lines[i].values, field).origin);
    }
  }
  summary << "  field           quarter  observed  interpolated  substituted  carried  absent  counted\n";
  std::string shortest;
  std::size_t short_quarters = 0;
  for (CardField field : kJudgedFields) {
    const metcore::Field judged = CompletenessField(field);
    for (int quarter = 0; quarter < 4; ++quarter) {
      char row[160];
      const std::size_t absent = completeness.Total(judged, quarter) - completeness.Counted(judged, quarter) -
                                 completeness.Of(judged, quarter, Origin::kCarried);
      std::snprintf(row, sizeof row, "  %-15s %7d %9zu %13zu %12zu %8zu %7zu  %s\n",
                    std::string(metcore::FieldName(judged)).c_str(), quarter + 1,
                    completeness.Of(judged, quarter, Origin::kObserved),
                    completeness.Of(judged, quarter, Origin::kInterpolated),
                    completeness.Of(judged, quarter, Origin::kSubstituted),
                    completeness.Of(judged, quarter, Origin::kCarried), absent,
                    Percent(completeness.Fraction(judged, quarter), 5).c_str());
      summary << row;
      if (completeness.Fraction(judged, quarter) < options.min_complete && ++short_quarters <= 3) {
        if (!shortest.empty()) shortest += ", ";
        shortest += std::string(metcore::FieldName(judged)) + " in quarter " + std::to_string(quarter + 1) + " (" +
                    Percent(completeness.Fraction(judged, quarter)) + ")";
      }
    }
  }
  const std::string needed = Percent(options.min_complete);
  if (completeness.Complete(options.min_complete)) {
    summary << "  complete: every field observed, interpolated or substituted in at least " << needed
            << " of the hours of every quarter\n";
    return ExitCode::kDone;
  }
  if (short_quarters > 3)
    shortest += " and " + std::to_string(short_quarters - 3) +
                (short_quarters - 3 == 1 ? " more field-quarter" : " more field-quarters");
  summary << "  incomplete: " << shortest << "; at least " << needed << " needed\n";
  diagnostics.Error(Location{options.output, 0, 0},
                    "the year is incomplete: " + shortest + " observed, interpolated or substituted, under the " +
                        needed + " needed; the card file is written, the ledger shows each hour",
                    ExitCode::kIncomplete);
  return ExitCode::kIncomplete;
}

}  // namespace

std::string LedgerHeader() {
  std::string header = "date,hour,card_line,report_utc,report_type,report_source,substitute_source,note";
  metcore::AppendHourFieldColumns(header);
  return header;
}

ExitCode RunCards(const CardsOptions& options, std::ostream& out, std::ostream& err) {
  Diagnostics diagnostics;
  auto finish = [&](ExitCode code) {
    diagnostics.Print(err);
    return metcore::Worst(code, diagnostics.code());
  };

  if (const std::string fault = OptionFault(options); !fault.empty()) {
    diagnostics.Error(Location{}, fault, ExitCode::kRunTime);
    return finish(ExitCode::kRunTime);
  }
  SourceSet primary = ReadAll(options.sources, options, diagnostics);
  SourceSet backup = ReadAll(options.backups, options, diagnostics);
  // A file that cannot be read is exit 1, one past the cap on its size exit 2.
  if (primary.failed || backup.failed) return finish(diagnostics.code());
  if (TooManyMalformed(primary, backup, options.tolerant, diagnostics)) return finish(ExitCode::kDataError);
  const std::optional<int> station = StationNumber(options, primary.reports, diagnostics);
  if (!station) return finish(ExitCode::kDataError);
  const std::optional<int> zone = Zone(options, primary.reports, diagnostics);
  if (!zone) return finish(ExitCode::kDataError);

  const LocalYear year(options.year, *zone);
  const ReportIndex primary_index(primary.reports);
  const ReportIndex backup_index(backup.reports);
  BuildOptions build;
  build.window = options.window;
  build.max_gap = options.max_gap;
  const CardYear cards = BuildYear(year, primary_index, options.backups.empty() ? nullptr : &backup_index, build);
  if (WrongYear(options, year, cards, primary.reports, diagnostics)) return finish(ExitCode::kDataError);

  // The card file, CR LF line ends as unpakr writes them.
  std::vector<std::size_t> card_starts;
  card_starts.reserve(cards.written);
  std::string text;
  text.reserve(cards.written * 81);
  std::string line;
  for (std::size_t i = 0; i < cards.lines.size(); ++i) {
    if (!cards.lines[i].written) continue;
    FormatCardLine(*station, year.Hour(static_cast<std::ptrdiff_t>(i)), cards.lines[i].values, line);
    card_starts.push_back(text.size());
    text += line;
    text += "\r\n";
  }
  std::string rows = options.ledger.empty() && options.ledger_text == nullptr
                         ? std::string()
                         : LedgerText(year, cards, primary.reports, backup.reports, text, card_starts);
  const bool to_stdout = options.output == "-" || options.ledger == "-";
  std::ostream& summary = to_stdout ? err : out;
  if (to_stdout) {
    out << (options.output == "-" ? text : rows);
    out.flush();
    if (!out) {
      diagnostics.Error(Location{"-", 0, 0}, "standard output cannot be written", ExitCode::kRunTime);
      return finish(ExitCode::kRunTime);
    }
  }
  // The card file and the ledger replace their old files together, each
  // whole, or neither does.
  if (const auto fault = metcore::WriteOutputs({{options.output, text, "card file"}, {options.ledger, rows, "ledger"}},
                                               options.durable)) {
    diagnostics.Error(Location{fault->path, 0, 0}, fault->why, ExitCode::kRunTime);
    return finish(ExitCode::kRunTime);
  }
  if (options.ledger.empty() && options.ledger_text != nullptr) *options.ledger_text = std::move(rows);
  WarnUnreported(options, year, cards, diagnostics);

  summary << "metprep cards: station " << *station << ", local year " << options.year << " (zone " << *zone
          << ": LST = UTC " << (*zone < 0 ? "+ " : "- ") << std::abs(*zone) << " h)\n";
  for (const std::string& source : primary.summaries) summary << "  source " << source << '\n';
  for (const std::string& source : backup.summaries) summary << "  backup " << source << '\n';
  summary << "  card file " << options.output << ": " << cards.written << " of " << cards.lines.size() << " lines ("
          << cards.lines.size() - cards.written << " left out, hourprep skips them), " << cards.carried
          << " carried for hourprep's calendar\n";
  if (!options.ledger.empty()) summary << "  ledger " << options.ledger << '\n';
  return finish(Verdict(options, year, cards, summary, diagnostics));
}

}  // namespace cards
