// The run: the check, hourprep's computation in-process with its screen
// captured, the trace, and the summary.
#include "run/run.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "check/check.h"
#include "hourprep/driver.h"
#include "metcore/input_file.h"
#include "metcore/output_file.h"
#include "metcore/text_lines.h"
#include "run/trace.h"

namespace run {

namespace {

using metcore::ExitCode;

// What hourprep's run in the check gave: its end, the met file's bytes and
// header, the whole days written (up to the one in progress at a normal
// end) and their categories, and the last day's sun.
void TakeHourprepRun(check::HourprepRun& run, const HourRecorder& recorder, RunResult& result) {
  const hourprep::RunState& state = run.state;
  result.hourprep_exit = run.exit_code;
  result.hourprep_report = run.report;
  const bool ended = result.hourprep_exit == 0;
  result.met_written = result.hourprep_exit != 1 || state.loop_day > 0;
  if (result.met_written) result.met_bytes = std::move(run.met);
  result.station = state.held.station;
  result.year = state.first_year;
  result.days_written = ended ? std::min(state.loop_day, state.days_in_year) : std::max(state.loop_day - 1, 0);
  for (int day = 1; day <= result.days_written; ++day) {
    for (int hour = 1; hour <= 24; ++hour) {
      const int category = recorder.Category(day, hour);
      if (category >= 1 && category <= 7) {
        ++result.categories[static_cast<std::size_t>(category)];
      } else {
        ++result.hours_skipped;
      }
    }
  }
  result.last_sunrise = state.day.sunrise;
  result.last_sunset = state.day.sunset;
  result.last_julian_day = static_cast<int>(state.day.julian_day);
}

// A hourprep run that did not end normally: a data-error stop passes the
// last lines of its screen on (its own message is there, before the
// missing-data line and the stop), a run-time error its report (already
// given); either makes the run's exit code no better.
void ReportHourprepEnd(const std::string& screen, RunResult& result, std::ostream& err) {
  if (result.hourprep_exit == 2) {
    std::vector<std::string> lines;
    metcore::LineCursor cursor(screen);
    std::string_view line;
    std::size_t number = 0;
    while (cursor.Next(line, number)) {
      if (line.find_first_not_of(' ') != std::string_view::npos) lines.emplace_back(line);
    }
    const std::size_t first = lines.size() > 3 ? lines.size() - 3 : 0;
    for (std::size_t i = first; i < lines.size(); ++i) err << "hourprep:" << lines[i] << "\n";
    err << "metprep run: error: hourprep stopped on a data error; its screen text is "
        << (result.screen_path.empty() ? "not kept (give --screen FILE)" : "in " + result.screen_path) << "\n";
    result.code = metcore::Worst(result.code, ExitCode::kDataError);
  } else if (result.hourprep_exit != 0) {
    err << "metprep run: error: hourprep ended with a run-time error (above)\n";
    result.code = metcore::Worst(result.code, ExitCode::kRunTime);
  }
}

}  // namespace

std::string DefaultScreenPath(const std::string& met_path) {
  std::filesystem::path path(met_path);
  if (path.extension() == ".txt") return met_path + ".txt";
  path.replace_extension(".txt");
  return path.string();
}

check::CheckOptions CheckOptionsOf(const RunOptions& options) {
  check::CheckOptions check_options;
  check_options.cards_path = options.cards_path;
  check_options.mixing_path = options.mixing_path;
  check_options.origins_path = options.origins_path;
  check_options.min_complete = options.min_complete;
  check_options.max_messages_per_kind = options.max_messages_per_kind;
  check_options.max_input_bytes = options.max_input_bytes;
  check_options.durable = options.durable;
  return check_options;
}

RunResult RunStationYearResult(const RunOptions& options, std::ostream& err, std::ostream* standard_output) {
  RunResult result;
  // A met file on standard output has no name for the screen text.
  result.screen_path = !options.screen_path.empty() ? options.screen_path
                       : options.met_path == "-"    ? std::string()
                                                    : DefaultScreenPath(options.met_path);

  // Each input is read once: the check and hourprep read the same bytes.
  check::CheckOptions check_options = CheckOptionsOf(options);
  check_options.keep_ledger = false;
  // hourprep runs once, in the check, over the files in memory; the trace
  // and the categories observe that run.
  HourRecorder recorder(!options.trace_path.empty());
  check_options.observer = &recorder;
  check_options.keep_hourprep_run = true;
  const metcore::InputText cards = metcore::ReadInputFile(options.cards_path, options.max_input_bytes);
  const metcore::InputText mixing = metcore::ReadInputFile(options.mixing_path, options.max_input_bytes);
  const metcore::InputText origins = options.origins_path.empty() || options.origins_text != nullptr
                                         ? metcore::InputText{}
                                         : metcore::ReadInputFile(options.origins_path, options.max_input_bytes);
  const check::NamedText ledger{options.origins_path,
                                options.origins_text != nullptr ? *options.origins_text : origins.text};
  if (options.origins_text != nullptr) check_options.origins_path.clear();  // not a file to read again
  const check::CheckResult checked =
      cards.error.empty() && mixing.error.empty() && origins.error.empty()
          ? check::CheckTexts(options.cards_path, cards.text, options.mixing_path, mixing.text, check_options,
                              options.origins_path.empty() ? nullptr : &ledger)
          : check::CheckFiles(check_options);
  checked.diagnostics.Print(err);
  result.check_verdict = checked.verdict;
  result.warnings = checked.warnings;
  result.completeness = checked.completeness;
  result.code = checked.code;
  if (checked.code == ExitCode::kRunTime || checked.code == ExitCode::kDataError) {
    err << "metprep run: error: no met file written: the check found " << checked.errors
        << (checked.errors == 1 ? " error" : " errors") << "; mend the files named above\n";
    return result;
  }
  if (checked.code == ExitCode::kIncomplete && !options.allow_incomplete) {
    err << "metprep run: error: no met file written: the year is incomplete; --allow-incomplete writes it "
           "all the same (exit code 3)\n";
    return result;
  }
  for (const auto& [path, input] : {std::pair{&options.cards_path, &cards}, std::pair{&options.mixing_path, &mixing}}) {
    if (input->compressed) {
      err << *path << ": error: a gzip-compressed file, which hourprep reads as it stands; decompress it first\n";
      result.code = ExitCode::kRunTime;
      return result;
    }
  }
  // The outputs are written whole after the run: none may be an input or
  // another output.
  std::vector<metcore::NamedFile> inputs{{options.cards_path, "card file"}, {options.mixing_path, "mixing-height file"}};
  if (!options.origins_path.empty() && options.origins_text == nullptr) {
    inputs.push_back({options.origins_path, "hour ledger"});
  }
  std::vector<metcore::NamedFile> outputs{{options.met_path, "met file"}};
  if (!result.screen_path.empty()) outputs.push_back({result.screen_path, "screen text"});
  if (!options.trace_path.empty()) outputs.push_back({options.trace_path, "trace"});
  if (const auto clash = metcore::OutputClash(inputs, outputs)) {
    err << clash->path << ": error: " << clash->why << "\n";
    result.code = ExitCode::kRunTime;
    return result;
  }

  // hourprep's run in the check: its met file is written whole now.
  if (checked.hourprep == nullptr) {
    err << "metprep run: error: no met file written: hourprep did not run; give a card file with its lines\n";
    result.code = ExitCode::kDataError;
    return result;
  }
  check::HourprepRun& run = *checked.hourprep;
  TakeHourprepRun(run, recorder, result);
  if (!result.hourprep_report.empty()) err << result.hourprep_report;

  // The three outputs are written whole, each replacing its old file only
  // when all three are whole; those for standard output go there after.
  const std::string& screen_text = run.screen;
  const std::string trace_text = options.trace_path.empty() ? std::string() : recorder.csv();
  const std::string not_written;
  const metcore::Output written[] = {{result.met_written ? options.met_path : not_written, result.met_bytes, "met file"},
                                     {result.screen_path, screen_text, "screen text"},
                                     {options.trace_path, trace_text, "trace"}};
  if (const auto fault = metcore::WriteOutputs({written[0], written[1], written[2]}, options.durable)) {
    err << fault->path << ": error: " << fault->why << "\n";
    result.code = ExitCode::kRunTime;
    result.met_written = false;
    result.met_bytes.clear();
  } else if (standard_output != nullptr) {
    for (const metcore::Output& output : written) {
      if (output.path != "-") continue;
      standard_output->write(output.bytes.data(), static_cast<std::streamsize>(output.bytes.size()));
    }
    standard_output->flush();
    if (!*standard_output) {
      err << "metprep run: error: standard output cannot be written\n";
      result.code = ExitCode::kRunTime;
    }
  }
  ReportHourprepEnd(run.screen, result, err);
  return result;
}

void WriteRunSummary(const RunOptions& options, const RunResult& result, std::ostream& out) {
  if (result.hourprep_exit < 0 || !result.met_written) {
    out << "no met file written (check: " << result.check_verdict << ", exit " << static_cast<int>(result.code)
        << ")\n";
    return;
  }
  char line[160];
  std::snprintf(line, sizeof line, "station %d, year %02d: %d days written to ", result.station, result.year,
                result.days_written);
  out << line << options.met_path << ", " << result.hours_skipped << " hours skipped\n";
  out << "categories:";
  for (std::size_t k = 1; k <= 7; ++k) out << "  " << k << ": " << result.categories[k];
  out << "\n";
  std::snprintf(line, sizeof line, "last day (julian day %d): sunrise %.3f, sunset %.3f\n", result.last_julian_day,
                static_cast<double>(result.last_sunrise), static_cast<double>(result.last_sunset));
  out << line;
  out << "warnings: " << result.warnings << "; check: " << result.check_verdict;
  if (result.screen_path.empty()) out << "; hourprep's screen text not kept (give --screen FILE)";
  else out << "; hourprep's screen text in " << result.screen_path;
  if (!options.trace_path.empty()) out << "; trace in " << options.trace_path;
  out << "\nexit " << static_cast<int>(result.code) << "\n";
}

ExitCode RunStationYear(const RunOptions& options, std::ostream& out, std::ostream& err) {
  const RunResult result = RunStationYearResult(options, err, &out);
  // An output on standard output has it to itself: the summary goes with
  // the messages.
  const bool to_stdout = options.met_path == "-" || options.screen_path == "-" || options.trace_path == "-";
  WriteRunSummary(options, result, to_stdout ? err : out);
  return result.code;
}

}  // namespace run
