// The statements on units, the stops, the closing of every unit, and the
// run of a program body with its one report of a run-time error.
#include "common/runtime.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "common/io_error.h"
#include "common/process_streams.h"
#include "common/unit.h"

namespace common {

namespace {

constexpr std::string_view kStopMessage = "Stop - Program terminated.";

}  // namespace

Runtime::Runtime(Console console, std::vector<std::string> arguments, DeviceSet devices)
    : screen_(console), arguments_(std::move(arguments)), devices_(devices) {
  console_unit_ = std::make_unique<Unit>(screen_, 6, "CON", Unit::Kind::kConsole, -1, false);
  console_unit_->UseStreams(&screen_.console().in, &screen_.console().out);
}

Runtime::~Runtime() {
  try {
    CloseAll();
  } catch (...) {
    // A destructor cannot report; RunProgram closes explicitly first.
  }
}

void Runtime::Write(int unit, const Layout& layout, std::span<const OutValue> values) {
  if (closed_) throw std::logic_error("WRITE after the units were closed");
  screen_.CheckStop();
  Unit& target = Find(unit, true, true);
  WriteHeldBackBeforeWrite(target);
  target.BeginWrite();
  FormatRecords(layout, values, [&target](std::string_view line) { target.WriteLine(line); });
}

bool Runtime::Read(int unit, const Layout& layout, std::span<const InTarget> targets, AtEnd at_end) {
  if (closed_) throw std::logic_error("READ after the units were closed");
  screen_.CheckStop();
  Unit& source = Find(unit, false, true);
  WriteHeldBackBeforeRead(source);
  std::optional<std::string_view> first = source.ReadLine();
  bool complete = false;
  if (first) {
    try {
      complete = ParseRecords(layout, *first, [&source] { return source.ReadLine(); }, targets);
    } catch (const ConversionError& error) {
      throw RunTimeError(error.number(), Statement::kRead, source.name());
    }
  }
  if (complete) return true;
  if (at_end == AtEnd::kBranch) return false;
  throw RunTimeError(ErrorNumber::kEndOfFile, Statement::kRead, source.name());
}

void Runtime::WriteLine(int unit, std::string_view line) {
  if (closed_) throw std::logic_error("WRITE after the units were closed");
  screen_.CheckStop();
  Unit& target = Find(unit, true, true);
  WriteHeldBackBeforeWrite(target);
  target.BeginWrite();
  target.WriteLine(line);
}

std::optional<std::string_view> Runtime::ReadLine(int unit, AtEnd at_end) {
  if (closed_) throw std::logic_error("READ after the units were closed");
  screen_.CheckStop();
  Unit& source = Find(unit, false, true);
  WriteHeldBackBeforeRead(source);
  // No comma asked for: the line's end alone is looked for.
  std::optional<std::string_view> line = source.ReadLine();
  if (!line && at_end == AtEnd::kError) throw RunTimeError(ErrorNumber::kEndOfFile, Statement::kRead, source.name());
  return line;
}

std::optional<std::string_view> Runtime::ReadLine(int unit, AtEnd at_end, bool& comma) {
  if (closed_) throw std::logic_error("READ after the units were closed");
  screen_.CheckStop();
  Unit& source = Find(unit, false, true);
  WriteHeldBackBeforeRead(source);
  std::optional<std::string_view> line = source.ReadLine(&comma);
  if (!line && at_end == AtEnd::kError) throw RunTimeError(ErrorNumber::kEndOfFile, Statement::kRead, source.name());
  return line;
}

void Runtime::WriteRecord(int unit, std::span<const std::byte> record) {
  if (closed_) throw std::logic_error("WRITE after the units were closed");
  screen_.CheckStop();
  Unit& target = Find(unit, true, false);
  WriteHeldBackBeforeWrite(target);
  target.WriteRecord(record);
}

bool Runtime::ReadRecord(int unit, std::span<std::byte> values, AtEnd at_end) {
  if (closed_) throw std::logic_error("READ after the units were closed");
  screen_.CheckStop();
  Unit& source = Find(unit, false, false);
  WriteHeldBackBeforeRead(source);
  return source.ReadRecord(values, at_end);
}

const std::string& Runtime::FileName(int unit) { return Find(unit, false, true).name(); }

void Runtime::WriteStop(int exit_code) {
  WriteHeldBack();
  screen_.EndPendingLine();
  screen_.console().out << kStopMessage << "\r\n";
  // The stop line is ended once more when the console closes, so a run
  // that stops leaves one empty line after the message.
  screen_.pending() = true;
  throw StopRequest{exit_code};
}

void Runtime::Stop() { WriteStop(0); }
void Runtime::StopDataError() { WriteStop(2); }

void Runtime::WriteHeldBackBeforeRead(const Unit& source) {
  if (holding_back_ != nullptr && !source.on_disk()) WriteHeldBack();
}

void Runtime::WriteHeldBackBeforeWrite(Unit& target) {
  if (holding_back_ == &target) return;
  WriteHeldBack();
  // The target is now the one unit that may hold back.
  if (target.on_disk()) holding_back_ = &target;
}

void Runtime::WriteHeldBack() {
  if (holding_back_ == nullptr) return;
  Unit& unit = *holding_back_;
  holding_back_ = nullptr;
  unit.WriteHeldBack();
}

std::optional<RunTimeError> Runtime::FailureOfHeldBackWrites() {
  try {
    WriteHeldBack();
  } catch (const RunTimeError& error) {
    return error;
  }
  return std::nullopt;
}

void Runtime::CloseAll() {
  if (closed_) return;
  closed_ = true;
  std::optional<RunTimeError> first_error = FailureOfHeldBackWrites();
  for (const std::unique_ptr<Unit>& unit : slots_) {
    try {
      unit->Close();
    } catch (const RunTimeError& error) {
      if (!first_error) first_error = error;
    }
  }
  screen_.EndPendingLine();
  Console& console = screen_.console();
  console.out.flush();
  console.err.flush();
  if (!first_error && !console.out) first_error = RunTimeError(ErrorNumber::kNoSpace, Statement::kClose, "CON");
  if (first_error) throw *first_error;
}

int RunProgram(Runtime& runtime, const std::function<void(Runtime&)>& body) {
  std::ostream& err = runtime.console().err;
  int exit_code = 0;
  int stop_signal = 0;
  std::string report;
  try {
    body(runtime);
  } catch (const StopRequest& stop) {
    exit_code = stop.exit_code;
  } catch (const RunTimeError& error) {
    report = error.Report();
    exit_code = 1;
  } catch (const MathDomainError&) {
    report = MathDomainError::Report();
    exit_code = 1;
  } catch (const Interrupted& interrupted) {
    stop_signal = interrupted.signal;
  } catch (const std::exception& error) {
    // Nothing but the errors above is expected here (this is memory run out,
    // or a fault of the program itself); it still ends the run with a report
    // and the closing of every unit.
    report = "\r\nrun-time error: " + std::string(error.what()) + "\r\n";
    exit_code = 1;
  }
  // A held-back write that fails came before whatever ended the run.
  if (!report.empty() || stop_signal != 0) {
    if (const std::optional<RunTimeError> earlier = runtime.FailureOfHeldBackWrites()) {
      report = earlier->Report();
      exit_code = 1;
      stop_signal = 0;
    }
  }
  if (!report.empty()) {
    // The screen text written before the error goes out first, so that on a
    // terminal (or one file for both streams) the report follows it.
    runtime.console().out.flush();
    err << report;
  }
  std::optional<RunTimeError> close_error;
  try {
    runtime.CloseAll();
  } catch (const RunTimeError& error) {
    close_error = error;
  }
  // A screen whose reader has gone may be noticed at any write, the last
  // flush included; the run then ends as the closed pipe asks.
  if (runtime.StopSignalled() == SIGPIPE) stop_signal = SIGPIPE;
  if (stop_signal != 0) {
    const bool screen_gone = stop_signal == SIGPIPE;
    if (close_error && !(screen_gone && close_error->file_name() == "CON")) err << close_error->Report();
    if (!screen_gone) err << "\r\ninterrupted by signal " << stop_signal << "\r\n";
    err.flush();
    return 128 + stop_signal;
  }
  if (close_error && exit_code != 1) {
    err << close_error->Report();
    err.flush();
    exit_code = 1;
  }
  return exit_code;
}

int RunMain(int argc, char** argv, const std::function<void(Runtime&)>& body, DeviceSet devices) {
  OpenClosedStandardDescriptors();
  CatchStopSignals();
  std::ios::sync_with_stdio(false);
  StopSignal& stop = ProcessStopSignal();
  int exit_code = 0;
  {
    KeyboardBuffer keyboard(0, stop);
    ScreenBuffer screen(1, stop);
    std::istream in(&keyboard);
    std::ostream out(&screen);
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    Runtime runtime(Console{in, out, std::cerr}, std::move(arguments), devices);
    runtime.StopOn(&stop);
    runtime.GuardStandardStreams();
    exit_code = RunProgram(runtime, body);
  }
  if (stop.load() == SIGPIPE) RaiseBrokenPipe();
  return exit_code;
}

}  // namespace common
