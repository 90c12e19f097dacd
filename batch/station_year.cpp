// One station-year of a batch, in-process: cards and mixing when the row
// gives archives, then the check and the met file, then the outputs.
#include "batch/station_year.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include "metcore/sha256.h"
#include "cards/run_cards.h"
#include "metcore/text_lines.h"
#include "metcore/output_file.h"
#include "mixing/mixing.h"
#include "outputs/csv.h"
#include "outputs/report.h"
#include "outputs/rose.h"
#include "outputs/star.h"
#include "run/run.h"

namespace batch {

namespace {

// The index of an output kind in the summary's columns.
std::size_t Kind(std::string_view kind) {
  return static_cast<std::size_t>(std::find(kOutputKinds.begin(), kOutputKinds.end(), kind) - kOutputKinds.begin());
}

// The lowest quarter's share of each field the check counted.
void TakeCompleteness(const metcore::Completeness& completeness, RowOutcome& outcome) {
  for (std::size_t f = 0; f < metcore::kFieldCount; ++f) {
    const auto field = static_cast<metcore::Field>(f);
    if (!completeness.Has(field)) continue;
    double lowest = 1.0;
    for (int q = 0; q < 4; ++q) lowest = std::min(lowest, completeness.Fraction(field, q));
    outcome.completeness[f] = lowest;
  }
}

// The first error line of a subcommand's messages.
std::string FirstError(const std::string& messages) {
  metcore::LineCursor lines(messages);
  std::string_view line;
  std::size_t number = 0;
  while (lines.Next(line, number)) {
    if (line.find(": error: ") != std::string_view::npos) return std::string(line);
  }
  return "";
}

// The outputs the row asks for, from its met file; a failed output makes
// the row's exit code no better than its own.
void WriteOutputs(const ManifestRow& row, const std::string& base, RowOutcome& outcome, std::ostream& messages) {
  const std::string met = base + ".met";
  std::istringstream no_input;
  std::ostringstream summary;  // each subcommand's own summary is not the row's
  for (const std::string& output : row.outputs) {
    metcore::ExitCode code = metcore::ExitCode::kDone;
    std::string path;
    if (output == "csv") {
      outputs::CsvOptions options;
      options.met = met;
      options.output = path = base + ".csv";
      code = outputs::RunCsv(options, no_input, summary, messages);
    } else if (output == "star") {
      outputs::StarOptions options;
      options.met = met;
      options.output = path = base + ".star.txt";
      code = outputs::RunStar(options, no_input, summary, messages);
    } else if (output == "rose") {
      outputs::RoseOptions options;
      options.met = met;
      options.output = path = base + ".rose.svg";
      code = outputs::RunRose(options, no_input, summary, messages);
    } else if (output == "report") {
      outputs::ReportOptions options;
      options.met = met;
      if (row.ledgers && !outcome.files[Kind("cards")].empty()) {
        options.ledgers = {base + ".cards-ledger.csv", base + ".mixing-ledger.csv"};
      }
      options.output = path = base + ".html";
      code = outputs::RunReport(options, no_input, summary, messages);
    }
    if (code == metcore::ExitCode::kDone) outcome.files[Kind(output)] = path;
    outcome.exit_code = static_cast<int>(metcore::Worst(static_cast<metcore::ExitCode>(outcome.exit_code), code));
  }
}

// A step's exit code that ends the row (a run-time or data error): the row
// takes it, the messages so far go to the log and the first error is the
// row's message.
bool StopsRow(int code, const std::ostringstream& messages, std::ostream& log, RowOutcome& outcome) {
  if (code != 1 && code != 2) return false;
  outcome.exit_code = code;
  log << messages.str();
  outcome.message = FirstError(messages.str());
  return true;
}

// What the row reads, and every file it writes, for the check that none of
// its outputs is one of its inputs.
std::vector<metcore::NamedFile> RowInputs(const ManifestRow& row) {
  std::vector<metcore::NamedFile> inputs;
  if (!row.cards.empty()) inputs.push_back({row.cards, "card file"});
  if (!row.mixing.empty()) inputs.push_back({row.mixing, "mixing-height file"});
  for (const std::string& source : row.sources) inputs.push_back({source, "source file"});
  for (const std::string& file : row.soundings) inputs.push_back({file, "sounding file"});
  return inputs;
}

std::vector<metcore::NamedFile> RowOutputs(const ManifestRow& row, const std::string& folder, const std::string& base) {
  std::vector<metcore::NamedFile> outputs;
  if (row.cards.empty()) {
    outputs.push_back({base + ".cd144", "card file"});
    if (row.ledgers) outputs.push_back({base + ".cards-ledger.csv", "hour ledger"});
    outputs.push_back({base + ".mh", "mixing-height file"});
    if (row.ledgers) outputs.push_back({base + ".mixing-ledger.csv", "mixing ledger"});
  }
  outputs.push_back({base + ".met", "met file"});
  outputs.push_back({run::DefaultScreenPath(base + ".met"), "screen text"});
  for (const std::string& output : row.outputs) {
    const char* suffix = output == "csv"    ? ".csv"
                         : output == "star" ? ".star.txt"
                         : output == "rose" ? ".rose.svg"
                                            : ".html";
    outputs.push_back({base + suffix, output});
  }
  outputs.push_back({folder + "/messages.txt", "messages"});
  return outputs;
}

}  // namespace

SharedSoundings::SharedSoundings(const std::vector<const ManifestRow*>& rows, unsigned workers) {
  for (const ManifestRow* row : rows) {
    if (!row->error.empty() || !row->cards.empty()) continue;
    for (const std::string& path : std::set<std::string>(row->soundings.begin(), row->soundings.end())) {
      File& file = files_[path];
      ++file.rows;
      if (std::find(file.years.begin(), file.years.end(), row->year % 100) == file.years.end())
        file.years.push_back(row->year % 100);
    }
  }
  std::erase_if(files_, [](const auto& entry) { return entry.second.rows < 2; });
  if (files_.empty()) return;
  // Subtle: the readers take the files in turn through `next`, an iterator
  // of the map that only they move, under the lock; the map itself does
  // not change after this point.
  auto next = std::make_shared<std::map<std::string, File>::iterator>(files_.begin());
  const auto count = std::max(1U, std::min<unsigned>(workers, static_cast<unsigned>(files_.size())));
  for (unsigned w = 0; w < count; ++w) {
    readers_.emplace_back([this, next] {
      for (;;) {
        std::string path;
        std::vector<int> years;
        {
          std::lock_guard lock(mutex_);
          if (*next == files_.end()) return;
          path = (*next)->first;
          years = (*next)->second.years;
          ++*next;
        }
        std::shared_ptr<const mixing::SoundingRead> read;
        try {
          read = mixing::ReadSoundingsForYears(path, years);
        } catch (const std::exception&) {
          read = nullptr;  // the rows read the file themselves, and say what is wrong
        }
        std::lock_guard lock(mutex_);
        File& file = files_.at(path);
        file.read = file.rows > 0 ? std::move(read) : nullptr;
        file.ready = true;
        ready_.notify_all();
      }
    });
  }
}

SharedSoundings::~SharedSoundings() {
  for (std::thread& reader : readers_) reader.join();
}

std::shared_ptr<const mixing::SoundingRead> SharedSoundings::Take(const std::string& path) {
  std::unique_lock lock(mutex_);
  const auto found = files_.find(path);
  if (found == files_.end()) return nullptr;
  File& file = found->second;
  ready_.wait(lock, [&] { return file.ready; });
  std::shared_ptr<const mixing::SoundingRead> read = file.read;
  if (file.rows > 0 && --file.rows == 0) file.read.reset();
  return read;
}

RowOutcome RunStationYearRow(const ManifestRow& row, const std::string& folder, std::ostream& log) {
  SharedSoundings none;
  return RunStationYearRowSharing(row, folder, log, none);
}

RowOutcome RunStationYearRowSharing(const ManifestRow& row, const std::string& folder, std::ostream& log,
                                    SharedSoundings& shared) {
  // The row's share of each shared sounding file is let go however the row
  // ends, taken or not.
  const std::set<std::string> sounding_files(row.soundings.begin(), row.soundings.end());
  std::set<std::string> taken;
  struct LetGo {
    SharedSoundings& shared;
    const std::set<std::string>& files;
    const std::set<std::string>& taken;
    ~LetGo() {
      for (const std::string& path : files) {
        if (taken.count(path) == 0 && shared.Shares(path)) shared.LetGo(path);
      }
    }
  } let_go{shared, sounding_files, taken};
  RowOutcome outcome;
  const std::string base = folder + "/" + row.id;
  std::string cards = row.cards;
  std::string mixing_file = row.mixing;
  std::string origins;       // the hour ledger of the cards made, for the check
  std::string origins_text;  // that ledger in memory, when it is not kept
  std::ostringstream messages;
  if (const auto clash = metcore::OutputClash(RowInputs(row), RowOutputs(row, folder, base))) {
    messages << clash->path << ": error: " << clash->why << '\n';
    StopsRow(1, messages, log, outcome);
    return outcome;
  }

  if (cards.empty()) {
    cards::CardsOptions options;
    options.sources = row.sources;
    options.year = row.year;
    options.output = base + ".cd144";
    // Subtle: the cards ledger is made even when it is not kept, for the
    // origins the check counts; then it stays in memory.
    if (row.ledgers) {
      options.ledger = origins = base + ".cards-ledger.csv";
    } else {
      options.ledger_text = &origins_text;
      origins = base + ".cd144's hour ledger (not kept)";
    }
    options.zone = row.zone;
    if (!row.station.empty()) options.station = std::stoi(row.station);
    if (StopsRow(static_cast<int>(cards::RunCards(options, log, messages)), messages, log, outcome)) return outcome;
    cards = options.output;
    outcome.files[Kind("cards")] = cards;
    if (row.ledgers) outcome.other_files.push_back(options.ledger);

    mixing::MixingOptions mixing_options;
    mixing_options.soundings = row.soundings;
    mixing_options.cards = cards;
    mixing_options.latitude = *row.lat;
    mixing_options.longitude = *row.lon;
    mixing_options.zone = *row.zone;
    mixing_options.output = base + ".mh";
    if (row.ledgers) mixing_options.ledger = base + ".mixing-ledger.csv";
    for (const std::string& path : sounding_files) {
      if (!shared.Shares(path)) continue;
      taken.insert(path);
      if (auto read = shared.Take(path)) mixing_options.read.push_back(std::move(read));
    }
    if (!row.station.empty()) mixing_options.station = std::stoi(row.station);
    if (StopsRow(static_cast<int>(mixing::RunMixing(mixing_options, log, messages)), messages, log, outcome))
      return outcome;
    mixing_file = mixing_options.output;
    outcome.files[Kind("mixing")] = mixing_file;
    if (row.ledgers) outcome.other_files.push_back(mixing_options.ledger);
  }

  run::RunOptions options;
  options.cards_path = cards;
  options.mixing_path = mixing_file;
  options.met_path = base + ".met";
  options.origins_path = origins;
  if (!row.ledgers && !origins.empty()) options.origins_text = &origins_text;
  const run::RunResult result = run::RunStationYearResult(options, messages);
  outcome.exit_code = static_cast<int>(result.code);
  outcome.warnings = result.warnings;
  TakeCompleteness(result.completeness, outcome);
  if (!result.screen_path.empty()) outcome.other_files.push_back(result.screen_path);
  if (result.met_written) {
    outcome.files[Kind("met")] = options.met_path;
    outcome.digests[Kind("met")] = metcore::Sha256(result.met_bytes);
    outcome.days = result.days_written;
  }
  if (result.met_written) WriteOutputs(row, base, outcome, messages);
  log << messages.str();
  if (outcome.exit_code != 0) outcome.message = FirstError(messages.str());
  return outcome;
}

}  // namespace batch
