// metprep run CARDS MIXING -o MET: the options, and the call of run::RunStationYear.
// metprep run --from SOURCES --soundings FILES -o MET: cards, mixing, then the
// same run on the two files they wrote beside the met file.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>

#include "cards/run_cards.h"
#include "check/check.h"
#include "metprep/commands.h"
#include "metprep/number_options.h"
#include "mixing/mixing.h"
#include "run/run.h"

namespace metprep {

namespace {

// The options of `run --from` beyond those of `run`.
struct FromOptions {
  std::vector<std::string> sources;
  std::vector<std::string> soundings;
  // The zeros of year, position and zone are placeholders that do not reach RunFrom: DefineRun's
  // action first requires that each of these options was given.
  int year = 0;
  double latitude = 0, longitude = 0;
  int zone = 0;
  // Negative means not given, and RunFrom then leaves the station of both steps at their own
  // defaults. Station 0 counts as given.
  int station = -1;
};

// `stem` + `suffix`, where stem is the met file's path without its extension.
std::string Beside(const std::string& met_path, const std::string& suffix) {
  // Only the last extension goes, and the folder stays: out/ord1983.met with .hours.csv gives
  // out/ord1983.hours.csv, while a.b.met keeps a.b.
  std::filesystem::path path(met_path);
  return path.replace_extension().string() + suffix;
}

// cards, then mixing, then check and run. A step's data or run-time error
// ends the chain; an incomplete year ends it before the met file unless
// --allow-incomplete, with the check's report of the two files.
metcore::ExitCode RunFrom(const FromOptions& from, run::RunOptions options, Streams& streams) {
  cards::CardsOptions cards;
  cards.sources = from.sources;
  cards.year = from.year;
  cards.zone = from.zone;
  if (from.station >= 0) cards.station = from.station;
  // The four suffixes used in this function are repeated in DefineRun's action, which passes the
  // same names to CheckOutputs. Change them in both places, or the chain writes files that were
  // not checked.
  cards.output = Beside(options.met_path, ".crd");
  cards.ledger = Beside(options.met_path, ".hours.csv");
  cards.min_complete = options.min_complete;
  cards.durable = options.durable;
  cards.max_input_bytes = options.max_input_bytes;
  metcore::ExitCode code = cards::RunCards(cards, streams.out, streams.err);
  // kIncomplete does not stop here: the mixing heights are still made, and the code is carried
  // along to decide about the met file below.
  if (code == metcore::ExitCode::kRunTime || code == metcore::ExitCode::kDataError) return code;

  mixing::MixingOptions heights;
  heights.soundings = from.soundings;
  // Mixing reads the card file that the step above has just written, so the two steps cannot
  // change places.
  heights.cards = cards.output;
  heights.latitude = from.latitude;
  heights.longitude = from.longitude;
  heights.zone = from.zone;
  if (from.station >= 0) heights.station = from.station;
  heights.output = Beside(options.met_path, ".mh");
  heights.ledger = Beside(options.met_path, ".mixing.csv");
  heights.min_complete = options.min_complete;
  heights.durable = options.durable;
  heights.max_input_bytes = options.max_input_bytes;
  // Combined with the cards' code instead of replacing it, so that an incomplete year found by the
  // first step still counts after mixing.
  code = metcore::Worst(code, mixing::RunMixing(heights, streams.out, streams.err));
  if (code == metcore::ExitCode::kRunTime || code == metcore::ExitCode::kDataError) return code;

  // The options are this function's own copy. They must point at the chain's files before either
  // branch below, since both the check and the run take their paths from them.
  options.cards_path = cards.output;
  options.mixing_path = heights.output;
  // The ledger just written serves as the origins file, which is why --origins is refused together
  // with --from.
  options.origins_path = cards.ledger;
  if (code == metcore::ExitCode::kIncomplete && !options.allow_incomplete) {
    // RunStationYear is skipped on this path, so the check is called directly to give the user its
    // report on the card and mixing files.
    code = metcore::Worst(code, check::RunCheck(run::CheckOptionsOf(options), streams.out, streams.err));
    streams.err << "metprep run: note: no met file: the year is incomplete; give --allow-incomplete to write it\n";
    return code;
  }
  // An incomplete year gets here only with --allow-incomplete; its code is combined with the
  // run's, so writing the met file does not hide it.
  return metcore::Worst(code, run::RunStationYear(options, streams.out, streams.err));
}

}  // namespace

// Offers two forms of one command: finished card and mixing files, or --from, which makes both
// first. Which options are needed depends on the form, so only -o is marked as required for the
// parser, and the returned action checks the rest.
Action DefineRun(CLI::App& command) {
  auto options = std::make_shared<run::RunOptions>();
  auto from = std::make_shared<FromOptions>();
  command.add_option("CARDS", options->cards_path, "card-image file (CD144 lines)");
  command.add_option("MIXING", options->mixing_path, "mixing-height file");
  command.add_option("-o,--output", options->met_path, "the met file to write")->required();
  command.add_option("--screen", options->screen_path,
                     "file for hourprep's screen text (default: the met file's name with .txt)");
  command.add_option("--trace", options->trace_path,
                     "write a CSV row per computed hour with what its results were derived from");
  command.add_option("--origins", options->origins_path,
                     "the hour ledger metprep cards wrote for CARDS: completeness counts by its origins");
  command.add_flag("--allow-incomplete", options->allow_incomplete,
                   "write the met file of an incomplete year too (the exit code is still 3)");
  AddMaxInputBytes(command, options->max_input_bytes);
  AddFraction(command, "--min-complete", options->min_complete,
              "share of each quarter's hours a field must have observed (default 0.90)");
  // The option pointers are kept because the action asks them whether the user gave the option,
  // which the stored value cannot tell: 0 is a real zone and a real latitude.
  auto* sources = command.add_option("--from", from->sources,
                                     "instead of CARDS MIXING: the station's surface reports (as metprep cards reads)");
  auto* soundings =
      command.add_option("--soundings", from->soundings, "with --from: the soundings (as metprep mixing reads)");
  auto* year = AddInteger(command, "--year", from->year, "with --from: the local year");
  auto* latitude = command.add_option("--lat", from->latitude, "with --from: latitude, degrees north");
  auto* longitude = command.add_option("--lon", from->longitude, "with --from: longitude, degrees, west positive");
  auto* zone = AddInteger(command, "--zone", from->zone, "with --from: hours behind universal time");
  AddStation(command, "--station", from->station, "with --from: station number of both files");
  AddDurable(command, options->durable);
  command.footer(
      "Example: metprep run cards_1989.cd144 sample_1989.mh -o sample_1989.met --trace trace.csv\n"
      "         metprep run --from 725300-94846-1983.gz --soundings USM00074560-data.txt.zip \\\n"
      "           --year 1983 --lat 41.98 --lon 87.9 --zone 6 -o ord1983.met\n"
      "Runs metprep check first; writes no met file on a data error (exit 2) or an incomplete\n"
      "year (exit 3) unless --allow-incomplete. The met file equals hourprep's byte for byte.\n"
      "With --from, metprep cards and metprep mixing run first and write beside the met file\n"
      "NAME.crd, NAME.hours.csv, NAME.mh and NAME.mixing.csv.");
  // Captures copies of the shared pointers and of the raw option pointers. The options belong to
  // command, so command must still exist when the action runs.
  return [=](Streams& streams) {
    const bool chained = sources->count() > 0;
    if (!chained) {
      if (options->cards_path.empty() || options->mixing_path.empty()) {
        streams.err << "metprep run: error: give CARDS and MIXING, or --from SOURCES with --soundings FILES; "
                       "see metprep run --help\n";
        return metcore::ExitCode::kRunTime;
      }
      run::RunOptions run = *options;
      // Brings the accepted spellings of standard output to "-", which the next line compares
      // with.
      if (metcore::IsStandardOutput(run.met_path)) run.met_path = "-";
      // A met file on standard output has no name to derive the screen file from, so the screen
      // path then stays empty unless --screen gave one.
      if (run.screen_path.empty() && run.met_path != "-") run.screen_path = run::DefaultScreenPath(run.met_path);
      if (!CheckOutputs("run",
                        {{run.cards_path, "card file"}, {run.mixing_path, "mixing-height file"},
                         {run.origins_path, "hour ledger"}},
                        {{&run.met_path, "met file"}, {&run.screen_path, "screen text"}, {&run.trace_path, "trace"}},
                        streams.err)) {
        return metcore::ExitCode::kRunTime;
      }
      return run::RunStationYear(run, streams.out, streams.err);
    }
    // MIXING needs no test of its own: positional arguments are filled in order, so a second one
    // comes with CARDS.
    if (!options->cards_path.empty() || !options->origins_path.empty() || soundings->count() == 0 || year->count() == 0 || latitude->count() == 0 ||
        longitude->count() == 0 || zone->count() == 0) {
      streams.err << "metprep run: error: --from takes no CARDS or MIXING and needs --soundings, --year, --lat, "
                     "--lon and --zone (and no --origins: it counts by the ledger it writes); see metprep run --help\n";
      return metcore::ExitCode::kRunTime;
    }
    // The files of the chain are named after the met file, in its folder.
    run::RunOptions run = *options;
    // Refused before names are made from the path: "-" would turn into files called -.crd and -.mh
    // in the current folder.
    if (metcore::IsStandardOutput(run.met_path)) {
      streams.err << "metprep run: error: --from writes the card and mixing-height files beside the met file, which "
                     "standard output has no folder for; give -o FILE\n";
      return metcore::ExitCode::kRunTime;
    }
    if (run.screen_path.empty()) run.screen_path = run::DefaultScreenPath(run.met_path);
    // Named variables, not temporaries, because CheckOutputs takes the addresses of the output
    // paths.
    std::string cards = Beside(run.met_path, ".crd"), hours = Beside(run.met_path, ".hours.csv");
    std::string heights = Beside(run.met_path, ".mh"), days = Beside(run.met_path, ".mixing.csv");
    std::vector<metcore::NamedFile> inputs;
    for (const std::string& source : from->sources) inputs.push_back({source, "source file"});
    for (const std::string& file : from->soundings) inputs.push_back({file, "sounding file"});
    // The source files and all seven outputs are presented before the first step starts, so a
    // refusal here leaves no half-made chain behind.
    if (!CheckOutputs("run", inputs,
                      {{&run.met_path, "met file"},
                       {&run.screen_path, "screen text"},
                       {&run.trace_path, "trace"},
                       {&cards, "card file"},
                       {&hours, "hour ledger"},
                       {&heights, "mixing-height file"},
                       {&days, "mixing ledger"}},
                      streams.err)) {
      return metcore::ExitCode::kRunTime;
    }
    // The card, mixing and origins paths in run are not set yet; RunFrom fills them in as its
    // steps finish.
    return RunFrom(*from, run, streams);
  };
}

}  // namespace metprep
