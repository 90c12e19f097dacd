// metprep fetch and metprep year: the station looked up, its files got, and
// for year the chain of cards, mixing, run, csv and report called in-process.
#include "year/run_year.h"

#include <fmt/format.h>

#include <filesystem>
#include <ostream>
#include <sstream>

#include "cards/run_cards.h"
#include "mixing/mixing.h"
#include "common/program_help.h"
#include "metcore/output_file.h"
#include "metcore/sha256.h"
#include "outputs/csv.h"
#include "outputs/report.h"
#include "run/run.h"
#include "year/station_files.h"

namespace year {

namespace fs = std::filesystem;

namespace {

// The messages of one step, printed as soon as the step is over so that
// they stand in order among the other steps' own.
struct Step {
  // A reference, so the stream passed in must outlive the Step.
  std::ostream& err;
  metcore::Diagnostics diagnostics;
  // Prints what has gathered, then starts afresh. The code is read before the reset, which would
  // otherwise lose it; without the reset a second call would print the same messages again and
  // return their code once more.
  metcore::ExitCode Done() {
    diagnostics.Print(err);
    const metcore::ExitCode code = diagnostics.code();
    diagnostics = metcore::Diagnostics();
    return code;
  }
};

std::string Position(double latitude, double longitude) {
  return fmt::format("{:.3f} {}, {:.3f} {}", std::abs(latitude), latitude < 0 ? 'S' : 'N', std::abs(longitude),
                     longitude < 0 ? 'W' : 'E');
}

// Only these two codes end the chain in RunYear. kIncomplete lets it go on, so the later steps
// still run and the final verdict can report it.
bool Stops(metcore::ExitCode code) {
  return code == metcore::ExitCode::kRunTime || code == metcore::ExitCode::kDataError;
}

// The station, its position and its zone, said on `out`.
const catalogue::SurfaceStation* Station(const catalogue::Catalogue& catalogue, const std::string& query, int year,
                                         std::optional<int>& zone, Step& step, std::ostream& out) {
  const catalogue::SurfaceStation* station = FindStation(catalogue, query, year, step.diagnostics);
  if (station == nullptr) return nullptr;
  if (!station->latitude || !station->longitude) {
    step.diagnostics.Error({catalogue.surface_origin, 0, 0},
                           station->Id() + " has no position in the station list; give the files to metprep cards, "
                                           "mixing and run with --lat and --lon",
                           metcore::ExitCode::kRunTime);
    return nullptr;
  }
  // Noted before the next line fills the zone, because the printed line says whether it came from
  // the longitude. After a non-null return the zone always has a value, and both callers
  // dereference it unchecked.
  const bool given = zone.has_value();
  if (!zone) zone = ZoneOfLongitude(*station->longitude);
  out << fmt::format("station: {} {} ({}{}{}), {}, {} m\n", station->Id(), station->name, station->country,
                     station->state.empty() ? "" : " " + station->state,
                     station->icao.empty() ? "" : ", " + station->icao,
                     Position(*station->latitude, *station->longitude),
                     station->elevation ? fmt::format("{:.1f}", *station->elevation) : std::string("?"));
  out << fmt::format("zone: {} hours behind universal time{}\n", *zone, given ? "" : " (from the longitude)");
  return station;
}

bool LoadStations(const std::string& cache, const std::string& mirror, catalogue::Catalogue& catalogue, Step& step) {
  return catalogue::LoadCatalogue({cache, mirror}, catalogue, step.diagnostics);
}

}  // namespace

metcore::ExitCode RunFetch(const FetchOptions& options, std::ostream& out, std::ostream& err) {
  Step step{err, {}};
  const StationYear& what = options.what;
  catalogue::Catalogue catalogue;
  if (!LoadStations(what.cache, what.mirror_folder, catalogue, step)) return step.Done();
  std::optional<int> zone = what.zone;
  // Takes the station lines that Station prints and is then dropped, so standard output of a fetch
  // holds nothing but file paths, one to a line.
  std::ostringstream said;
  const catalogue::SurfaceStation* station = Station(catalogue, what.station, what.year, zone, step, said);
  if (station == nullptr) return step.Done();
  fetch::Downloader downloader(what.settings, err);
  SurfaceFiles surface = FetchSurface(*station, what.year, *zone, what.source, downloader, step.diagnostics);
  std::vector<std::string> paths = surface.paths;
  // Soundings are fetched only for a radiosonde station named in the options; unlike RunYear, this
  // command does not pick the nearest one.
  if (surface.ok && !what.upper_air.empty()) {
    if (auto soundings = FetchUpperAir(what.upper_air, downloader, step.diagnostics)) paths.push_back(*soundings);
  }
  metcore::ExitCode code = step.Done();
  // Any code but kDone returns before a path is printed, so a listing appears only after every
  // requested fetch has succeeded.
  if (code != metcore::ExitCode::kDone) return code;
  for (const std::string& path : paths) {
    std::string shown = path;
    if (!options.output.empty()) {
      std::error_code error;
      fs::create_directories(options.output, error);
      const fs::path copy = fs::path(options.output) / fs::path(path).filename();
      // The copy keeps the file's own name in the output folder and replaces one left by an
      // earlier run. The call also sets the error code anew, so a folder that could not be created
      // shows up here as a failed copy.
      fs::copy_file(path, copy, fs::copy_options::overwrite_existing, error);
      if (error) {
        step.diagnostics.Error({copy.string(), 0, 0}, "cannot be written: " + error.message(), metcore::ExitCode::kRunTime);
        return step.Done();
      }
      shown = copy.string();
    }
    out << shown << '\n';
  }
  return code;
}

// Works in a fixed order: station, surface files, soundings, the clash check, then cards, mixing,
// run, table and report. Each step reads files that an earlier one wrote, and `code` carries the
// worst result so far to the end.
metcore::ExitCode RunYear(const YearOptions& options, std::ostream& out, std::ostream& err) {
  Step step{err, {}};
  const StationYear& what = options.what;
  catalogue::Catalogue catalogue;
  if (!LoadStations(what.cache, what.mirror_folder, catalogue, step)) return step.Done();
  std::optional<int> zone = what.zone;
  const catalogue::SurfaceStation* station = Station(catalogue, what.station, what.year, zone, step, out);
  if (station == nullptr) return step.Done();
  const double latitude = *station->latitude, longitude = *station->longitude;

  // Copies, because an empty list is filled below by fetching. A list given in the options is used
  // as it stands, and nothing is downloaded in its place.
  std::vector<std::string> sources = options.from_files, soundings = options.soundings;
  fetch::Downloader downloader(what.settings, err);
  if (sources.empty()) {
    SurfaceFiles surface = FetchSurface(*station, what.year, *zone, what.source, downloader, step.diagnostics);
    if (!surface.ok) return step.Done();
    std::string years;
    for (int y : surface.utc_years) years += " " + std::to_string(y);
    out << "surface: " << fetch::SourceName(surface.source) << ", UTC years" << years << '\n';
    sources = surface.paths;
  } else {
    out << "surface: the files given (" << sources.size() << ")\n";
  }
  if (soundings.empty()) {
    std::string id = what.upper_air;
    // Stays empty when the named station is not in the catalogue or has no latitude there; a
    // listed station then shows "?" for its distance.
    std::optional<double> km;
    const catalogue::UpperAirStation* sonde = nullptr;
    if (id.empty()) {
      auto near = PickUpperAir(catalogue, latitude, longitude, what.year, kUpperAirRadiusKm, step.diagnostics);
      if (!near) return step.Done();
      sonde = near->station;
      km = near->km;
      id = sonde->id;
    } else {
      // A station named by the user is looked up only for its name, distance and years. When it is
      // not found the id is fetched all the same, and the line says that it is not in the list.
      for (const catalogue::UpperAirStation& candidate : catalogue.upper_air) {
        if (candidate.id == id) sonde = &candidate;
      }
      if (sonde != nullptr && sonde->latitude) {
        km = catalogue::DistanceKm(latitude, longitude, *sonde->latitude, *sonde->longitude);
      }
    }
    out << "upper air: " << id;
    if (sonde != nullptr) {
      out << fmt::format(" {}, {} km away, soundings {} to {}{}", sonde->name, km ? fmt::format("{:.0f}", *km) : "?", sonde->first_year,
                         sonde->last_year, what.upper_air.empty() ? " (the nearest with soundings in the year)" : "");
    } else {
      out << " (not in the station list)";
    }
    out << '\n';
    auto got = FetchUpperAir(id, downloader, step.diagnostics);
    if (!got) return step.Done();
    soundings.push_back(*got);
  } else {
    out << "upper air: the soundings given (" << soundings.size() << ")\n";
  }
  // The messages of the lookup and the fetches are printed here, ahead of those that the later
  // steps write to `err` themselves.
  metcore::ExitCode code = step.Done();
  if (Stops(code)) return code;

  std::error_code made;
  fs::create_directories(options.output, made);
  // Each output is this stem plus an ending, so for the folder "out" and the year 2020 the card
  // file is "out/", the station id and "-2020.crd".
  const std::string stem = (fs::path(options.output) / fmt::format("{}-{}", station->Id(), what.year)).string();
  // No output over a file given: --from-files and --soundings may name
  // files in the output folder under the names written here.
  {
    std::vector<metcore::NamedFile> inputs, outputs;
    for (const std::string& path : sources) inputs.push_back({path, "surface file"});
    for (const std::string& path : soundings) inputs.push_back({path, "sounding file"});
    // These eight endings must match the ones added to the stem below. An output left out of this
    // list would not be checked against the input files.
    for (const auto& [ending, role] : {std::pair{".crd", "card file"}, {".hours.csv", "hour ledger"},
                                       {".mh", "mixing-height file"}, {".mixing.csv", "mixing ledger"},
                                       {".met", "met file"}, {".txt", "screen text"}, {".csv", "table"},
                                       {".html", "report"}}) {
      outputs.push_back({stem + ending, role});
    }
    // Tested before the first step writes, since by the time a later step found the clash an input
    // could already be overwritten.
    if (const auto clash = metcore::OutputClash(inputs, outputs)) {
      err << clash->path << ": error: " << clash->why << '\n';
      return metcore::ExitCode::kRunTime;
    }
  }
  cards::CardsOptions cards;
  cards.sources = sources;
  cards.year = what.year;
  cards.zone = *zone;
  cards.output = stem + ".crd";
  cards.ledger = stem + ".hours.csv";
  cards.min_complete = options.min_complete;
  // Worst keeps an earlier kIncomplete when a later step ends well, so the exit code still tells
  // of it.
  code = metcore::Worst(code, cards::RunCards(cards, out, err));
  if (Stops(code)) return code;

  mixing::MixingOptions heights;
  heights.soundings = soundings;
  // Mixing reads the card file that RunCards has just written, so it cannot be moved ahead of that
  // call.
  heights.cards = cards.output;
  heights.latitude = latitude;
  heights.longitude = -longitude;  // the mixing-height file's convention: west positive
  heights.zone = *zone;
  heights.output = stem + ".mh";
  heights.ledger = stem + ".mixing.csv";
  heights.min_complete = options.min_complete;
  code = metcore::Worst(code, mixing::RunMixing(heights, out, err));
  if (Stops(code)) return code;

  run::RunOptions running;
  // Takes the card file and the mixing-height file from the two steps above and names the met file
  // that the table and the report read.
  running.cards_path = cards.output;
  running.mixing_path = heights.output;
  running.met_path = stem + ".met";
  running.allow_incomplete = options.allow_incomplete;
  running.min_complete = options.min_complete;
  const run::RunResult result = run::RunStationYearResult(running, err);
  run::WriteRunSummary(running, result, out);
  code = metcore::Worst(code, result.code);
  // The table and the report are both made from the met file, so neither is attempted when the run
  // did not write one.
  if (result.met_written) {
    // An empty stream for the input argument of RunCsv and RunReport: a read from it meets the end
    // at once and does not wait at the keyboard.
    std::istringstream no_input;
    outputs::CsvOptions csv;
    csv.met = running.met_path;
    csv.output = stem + ".csv";
    code = metcore::Worst(code, outputs::RunCsv(csv, no_input, out, err));
    outputs::ReportOptions report;
    report.met = running.met_path;
    // The two ledgers come from the cards and mixing steps of this same run, so the report
    // describes the files that made this met file.
    report.ledgers = {cards.ledger, heights.ledger};
    report.output = stem + ".html";
    report.station_name = fmt::format("{} ({})", station->name, station->Id());
    report.latitude = latitude;
    report.longitude = -longitude;  // west positive, as the card and mixing files have it
    report.zone = *zone;
    report.version = std::string("metprep ") + std::string(common::ProjectVersion());
    report.command_line = fmt::format("metprep year --station {} --year {} -o {}", station->Id(), what.year,
                                      options.output);
    report.digest = [](const std::string& path) { return metcore::FileSha256(path); };
    code = metcore::Worst(code, outputs::RunReport(report, no_input, out, err));
  }
  // The last line printed, whether or not there is a met file. The hint about --allow-incomplete
  // appears only when none was written and the worst code of the whole chain is kIncomplete; with
  // another code the verdict stands alone.
  out << "verdict: "
      << (result.met_written ? fmt::format("{}; the met file is {}", result.check_verdict, running.met_path)
                             : fmt::format("{}; no met file{}", result.check_verdict,
                                           code == metcore::ExitCode::kIncomplete
                                               ? " (give --allow-incomplete to write it)"
                                               : ""))
      << '\n';
  return code;
}

}  // namespace year
