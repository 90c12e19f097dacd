// The cards subcommand from the files to the card file, ledger and summary.
#include "cards/run_cards.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "cards/card_writer.h"
#include "cards/local_time.h"
#include "cards/year_builder.h"
#include "metcore/dates.h"
#include "metcore/ledger.h"
#include "metcore/output_file.h"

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
    for (Observation& report : read.observations) set.reports.push_back(std::move(report));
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

std::string Utc(const Observation& report) {
  const auto day = std::chrono::floor<std::chrono::days>(report.utc);
  const std::chrono::year_month_day date(day);
  const auto minutes = (report.utc - day).count();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<int>(minutes / 60),
                static_cast<int>(minutes % 60));
  return text;
}

// A field's columns on the card line, blanks dropped ("080", "-01", "-").
std::string CardText(const std::string& card, CardField field) {
  static constexpr std::size_t kColumns[kCardFields][2] = {{13, 3}, {38, 2}, {40, 2}, {46, 3}, {55, 1}, {78, 1}};
  const auto& [from, width] = kColumns[static_cast<std::size_t>(field)];
  std::string text;
  for (char c : card.substr(from, width)) {
    if (c != ' ') text += c;
  }
  return text;
}

// One ledger row per line of the year.
void WriteLedger(std::ostream& ledger, const LocalYear& year, const CardYear& cards, const std::vector<Observation>& primary,
                 const std::vector<Observation>& backup, const std::vector<std::string>& card_lines) {
  ledger << LedgerHeader() << '\n';
  std::size_t card_line = 0;
  for (std::size_t line = 0; line < cards.lines.size(); ++line) {
    const HourLine& hour = cards.lines[line];
    const LocalHour when = year.Hour(static_cast<std::ptrdiff_t>(line));
    std::string row = metcore::DateText(when.date);
    char hour_text[4];
    std::snprintf(hour_text, sizeof hour_text, "%02d", when.hour);
    row += ',';
    row += hour_text;
    row += ',';
    if (hour.written) row += std::to_string(++card_line);
    row += ',';
    if (hour.report) {
      const Observation& report = primary[*hour.report];
      row += Utc(report) + ',' + metcore::CsvField(report.report_type) + ',' +
             metcore::CsvField(report.file + ':' + std::to_string(report.line));
    } else {
      row += ",,";
    }
    row += ',';
    if (hour.backup) {
      const Observation& report = backup[*hour.backup];
      row += metcore::CsvField(report.file + ':' + std::to_string(report.line));
    }
    row += ',' + metcore::CsvField(hour.note);
    for (std::size_t f = 0; f < kCardFields; ++f) {
      const auto field = static_cast<CardField>(f);
      const CardValue& value = hour.values[f];
      // The value as the card file holds it; the opaque cover as the card
      // builder filled it from the total cover or the ceiling, where the
      // report had none (its origin then blank).
      const std::string text = hour.written ? CardText(card_lines[card_line - 1], field) : std::string();
      Origin origin = value.origin;
      if (field == CardField::kOpaqueCover && hour.written && !value.present()) origin = Origin::kBlank;
      row += ',' + text + ',' + std::string(metcore::OriginName(origin));
    }
    ledger << row << '\n';
  }
}

// "92.5 %"; padded to the table's column when `width` is set.
std::string Percent(double fraction, int width = 0) {
  char text[16];
  std::snprintf(text, sizeof text, "%*.1f %%", width, 100.0 * fraction);
  return text;
}

}  // namespace

std::string LedgerHeader() {
  std::string header = "date,hour,card_line,report_utc,report_type,report_source,substitute_source,note";
  for (std::string_view field : metcore::kHourFields) {
    header += ',';
    header += field;
    header += ',';
    header += field;
    header += "_origin";
  }
  return header;
}

ExitCode RunCards(const CardsOptions& options, std::ostream& out, std::ostream& err) {
  Diagnostics diagnostics;
  auto finish = [&](ExitCode code) {
    diagnostics.Print(err);
    return metcore::Worst(code, diagnostics.code());
  };
  auto usage = [&](const std::string& text) {
    diagnostics.Error(Location{}, text, ExitCode::kRunTime);
    return finish(ExitCode::kRunTime);
  };

  if (options.sources.empty()) return usage("no source file; name the station's files");
  if (options.year < 1901 || options.year > 2099)
    return usage("year " + std::to_string(options.year) + " out of range; give --year from 1901 to 2099");
  if (options.output.empty()) return usage("no card file; give it with -o FILE");
  if (options.max_gap < 0 || options.max_gap > 24)
    return usage("--max-gap " + std::to_string(options.max_gap) + " out of range; give 0 to 24 hours");
  if (options.window.before_minutes < 0 || options.window.before_minutes > 59 || options.window.after_minutes < 0 ||
      options.window.after_minutes > 59)
    return usage("--window out of range; give minutes before and after the hour, each 0 to 59 (30,10)");
  if (!(options.min_complete >= 0.0 && options.min_complete <= 1.0))
    return usage("--min-complete out of range; give a fraction from 0 to 1 (0.9)");
  if (options.station && (*options.station < 0 || *options.station > 99999))
    return usage("--station " + std::to_string(*options.station) + " out of range; give 0 to 99999");
  if (options.zone && (*options.zone < -12 || *options.zone > 12))
    return usage("--zone " + std::to_string(*options.zone) + " out of range; give -12 to 12 hours behind UT");

  // An output named like an input would destroy the input.
  for (const std::string& output : {options.output, options.ledger}) {
    if (output.empty() || output == "-") continue;
    for (const auto* list : {&options.sources, &options.backups}) {
      for (const std::string& source : *list) {
        std::error_code error;
        if (source == output || std::filesystem::equivalent(source, output, error))
          return usage(output + " is also a source file; write the card file and the ledger under other names");
      }
    }
  }

  SourceSet primary = ReadAll(options.sources, options, diagnostics);
  SourceSet backup = ReadAll(options.backups, options, diagnostics);
  // A file that cannot be read is exit 1, one past the cap on its size exit 2.
  if (primary.failed || backup.failed) return finish(diagnostics.code());

  // Malformed lines: reported by the readers one by one, judged here.
  const std::size_t lines = primary.lines + backup.lines, malformed = primary.malformed + backup.malformed;
  if (malformed > 0 && static_cast<double>(malformed) > kMaxMalformed * static_cast<double>(lines)) {
    char share[32];
    std::snprintf(share, sizeof share, "%.2f %%", 100.0 * static_cast<double>(malformed) / static_cast<double>(lines));
    const std::string text = std::to_string(malformed) + " of " + std::to_string(lines) + " lines are malformed (" +
                             share + ", more than 1 %); correct the sources, or convert what can be read with --tolerant";
    if (!options.tolerant) {
      diagnostics.Error(Location{}, text + "; no card file written");
      return finish(ExitCode::kDataError);
    }
    diagnostics.Warning(Location{}, text);
  }

  // One station: the sources must not name two WBAN numbers.
  const std::vector<const Observation*> wbans = Wbans(primary.reports);
  if (wbans.size() > 1) {
    diagnostics.Error(Location{wbans[1]->file, wbans[1]->line, 0},
                      "WBAN " + wbans[1]->wban + " differs from WBAN " + wbans[0]->wban + " of " + wbans[0]->file + ":" +
                          std::to_string(wbans[0]->line) +
                          "; give the files of one station (another station's files go after --backup)");
    return finish(ExitCode::kDataError);
  }
  int station = 0;
  if (options.station) {
    station = *options.station;
  } else if (!wbans.empty()) {
    station = std::stoi(wbans[0]->wban);
  } else {
    return usage("the sources carry no WBAN number for card columns 1-5; give the station number with --station NNNNN");
  }

  // The zone: given, or from the longitude; given and far from it, said.
  const Observation* located = nullptr;
  for (const Observation& report : primary.reports) {
    if (report.longitude) {
      located = &report;
      break;
    }
  }
  int zone = 0;
  if (located) {
    const double from_longitude = -*located->longitude / 15.0;
    if (options.zone) {
      zone = *options.zone;
      const double apart = std::fabs(zone - from_longitude);
      char text[200];
      std::snprintf(text, sizeof text, "zone %d is %.1f hours from longitude %.3f (%.1f hours behind UT)", zone, apart,
                    *located->longitude, from_longitude);
      const Location where{located->file, located->line, 0};
      if (apart > 2.0) {
        diagnostics.Error(where, std::string(text) + "; give the station's standard zone with --zone, or leave it out");
        return finish(ExitCode::kDataError);
      }
      if (apart > 1.0) diagnostics.Warning(where, std::string(text) + "; check --zone (no daylight saving)");
    } else {
      zone = static_cast<int>(std::lround(from_longitude));
    }
  } else if (options.zone) {
    zone = *options.zone;
  } else {
    return usage("the sources carry no coordinates; give the zone with --zone H (hours behind UT, west positive)");
  }

  const LocalYear year(options.year, zone);
  const ReportIndex primary_index(primary.reports);
  const ReportIndex backup_index(backup.reports);
  BuildOptions build;
  build.window = options.window;
  build.max_gap = options.max_gap;
  const CardYear cards = BuildYear(year, primary_index, options.backups.empty() ? nullptr : &backup_index, build);

  std::size_t with_report = 0;
  for (const HourLine& hour : cards.lines) with_report += hour.report ? 1 : 0;
  if (with_report == 0) {
    diagnostics.Error(Location{options.sources[0], 0, 0},
                      "no report falls in the local year " + std::to_string(options.year) + " (zone " +
                          std::to_string(zone) + "); give the files of that year (and the first hours of the next)");
    return finish(ExitCode::kDataError);
  }

  // The card file, CR LF line ends as unpakr writes them.
  std::vector<std::string> card_lines;
  card_lines.reserve(cards.written);
  std::string text;
  text.reserve(cards.written * 81);
  std::string line;
  for (std::size_t i = 0; i < cards.lines.size(); ++i) {
    if (!cards.lines[i].written) continue;
    FormatCardLine(station, year.Hour(static_cast<std::ptrdiff_t>(i)), cards.lines[i].values, line);
    text += line;
    text += "\r\n";
    card_lines.push_back(line);
  }
  std::string rows;
  if (!options.ledger.empty()) {
    std::ostringstream ledger;
    WriteLedger(ledger, year, cards, primary.reports, backup.reports, card_lines);
    rows = std::move(ledger).str();
  }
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

  // The counts per field and quarter: every line of the year, a line left
  // out counting as absent for every field.
  metcore::Completeness completeness;
  for (std::size_t i = 0; i < cards.lines.size(); ++i) {
    const int quarter = year.QuarterOf(i);
    for (CardField field : kJudgedFields) {
      completeness.Count(CompletenessField(field), quarter, At(cards.lines[i].values, field).origin);
    }
  }

  summary << "metprep cards: station " << station << ", local year " << options.year << " (zone " << zone
          << ": LST = UTC " << (zone < 0 ? "+ " : "- ") << std::abs(zone) << " h)\n";
  for (const std::string& source : primary.summaries) summary << "  source " << source << '\n';
  for (const std::string& source : backup.summaries) summary << "  backup " << source << '\n';
  summary << "  card file " << options.output << ": " << cards.written << " of " << cards.lines.size() << " lines ("
          << cards.lines.size() - cards.written << " left out, hourprep skips them), " << cards.carried
          << " carried for hourprep's calendar\n";
  if (!options.ledger.empty()) summary << "  ledger " << options.ledger << '\n';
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
    return finish(ExitCode::kDone);
  }
  if (short_quarters > 3) shortest += " and " + std::to_string(short_quarters - 3) + " more quarters";
  summary << "  incomplete: " << shortest << "; at least " << needed << " needed\n";
  diagnostics.Error(Location{options.output, 0, 0},
                    "the year is incomplete: " + shortest + " observed, interpolated or substituted, under the " +
                        needed + " needed; the card file is written, the ledger shows each hour",
                    ExitCode::kIncomplete);
  return finish(ExitCode::kIncomplete);
}

}  // namespace cards
