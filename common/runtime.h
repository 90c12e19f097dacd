// The runtime of one program run: its unit table (console units, binding of
// other units to files at first use, see binding.cpp), formatted and
// unformatted statements, the stops, and the closing of every unit when the
// run ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/device.h"
#include "common/io_error.h"
#include "common/layout.h"

namespace common {

// What a READ does at end of file: report F6501, or return false (its
// end-of-file branch).
enum class AtEnd { kError, kBranch };

class Unit;

class Runtime {
 public:
  // `arguments` are the command-line arguments after the program name.
  Runtime(Console console, std::vector<std::string> arguments,
          DeviceSet devices = DeviceSet::kStandard);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Formatted WRITE of one statement: the layout and its values.
  void Write(int unit, const Layout& layout, std::span<const OutValue> values = {});
  // Formatted READ of one statement. Returns false at end of file when
  // `at_end` is kBranch.
  bool Read(int unit, const Layout& layout, std::span<const InTarget> targets,
            AtEnd at_end = AtEnd::kError);

  // Formatted READ of one line whose fields the caller converts itself, for
  // readers that take fixed columns straight from the line. The line is cut
  // at its line end and valid until the next statement on the unit. Nothing
  // at end of file when `at_end` is kBranch.
  std::optional<std::string_view> ReadLine(int unit, AtEnd at_end = AtEnd::kError);
  // The same, also telling whether the line holds a comma, which the scan
  // for its end finds at no extra cost.
  std::optional<std::string_view> ReadLine(int unit, AtEnd at_end, bool& comma);

  // Formatted WRITE of one line that the caller has laid out itself (the
  // counterpart of ReadLine); on a terminal its first character is carriage
  // control.
  void WriteLine(int unit, std::string_view line);

  // Unformatted WRITE of one record of raw bytes.
  void WriteRecord(int unit, std::span<const std::byte> record);
  // Unformatted READ: fills `values` from the next record, skipping whatever
  // of the record is left. Returns false at the end-of-file mark when
  // `at_end` is kBranch.
  bool ReadRecord(int unit, std::span<std::byte> values, AtEnd at_end = AtEnd::kError);

  // The stop message "Stop - Program terminated."; throws StopRequest with
  // exit code 0 (Stop) or 2 (StopDataError, a data error found by the program).
  [[noreturn]] void Stop();
  [[noreturn]] void StopDataError();

  // Closes every bound unit in slot order, then the console. Throws
  // RunTimeError (CLOSE) for the first unit whose buffer cannot be written,
  // after closing all the others. Safe to call more than once.
  void CloseAll();

  // The file name a unit is bound to ("CON" for the console), binding it
  // for reading first if it is not bound yet. For reports about text that
  // came from that unit.
  const std::string& FileName(int unit);

  Console& console() { return screen_.console(); }

  // Writes the full buffers a unit holds back; the failure, if the write
  // fails. A run that ends by an error found later ends by this failure
  // instead, which came first.
  std::optional<RunTimeError> FailureOfHeldBackWrites();

  // Polls `stop` at every statement (and while a statement waits for
  // input): once it holds a signal number, the statement throws Interrupted
  // and the run ends there. A run without one is never stopped so.
  void StopOn(const StopSignal* stop) { screen_.StopOn(stop); }
  // The signal that asked the run to stop, 0 if none.
  int StopSignalled() const { return screen_.StopSignalled(); }

  // For a run over the process's standard streams: a disk file that is the
  // file behind descriptor 1 or 2 may not be bound to a unit, or the screen
  // text and the file would be written into each other.
  void GuardStandardStreams() { guard_standard_streams_ = true; }

  // The file named `name`, when a unit is bound to it, is in memory
  // instead of on disk: read from `text` where it stands, or written to
  // `out`, unbuffered, byte for byte as it would be on disk. For runs
  // in-process that read their inputs once and write their outputs whole.
  // The text and the stream must outlive the run.
  void ReadFromMemory(std::string name, std::string_view text) {
    memory_files_.push_back(MemoryFile{std::move(name), text, nullptr});
  }
  void WriteToMemory(std::string name, std::ostream* out) {
    memory_files_.push_back(MemoryFile{std::move(name), {}, out});
  }

 private:
  Unit& Find(int unit, bool for_write, bool formatted);
  // Before a statement on a unit: the full buffers that another unit holds
  // back are written first, unless the statement is a READ of a file on
  // disk, which no one else sees. At most one unit holds back: the file on
  // disk written last. So a held-back WRITE that fails still ends
  // the run before anything the program did after it could be seen.
  void WriteHeldBackBeforeRead(const Unit& source);
  void WriteHeldBackBeforeWrite(Unit& target);
  void WriteHeldBack();
  Unit& Bind(int unit, bool for_write, bool formatted);
  Unit& BindDevice(int unit, const Device& device, std::string name, bool for_write, bool formatted);
  std::string NextFileName(int unit);
  [[noreturn]] void WriteStop(int exit_code);

  Screen screen_;
  std::vector<std::string> arguments_;
  std::size_t cursor_ = 0;
  DeviceSet devices_;
  std::unique_ptr<Unit> console_unit_;  // units 0, 5 and 6 unless bound to a file
  std::vector<std::unique_ptr<Unit>> slots_;
  Unit* holding_back_ = nullptr;  // the one unit that may hold back full buffers (a file on disk)
  bool closed_ = false;
  bool guard_standard_streams_ = false;
  struct MemoryFile {
    std::string name;
    std::string_view text;  // read, when `out` is null
    std::ostream* out;
  };
  std::vector<MemoryFile> memory_files_;
};

// Runs a program body over a runtime and returns the process exit code:
// 0 after a normal return or stop, 2 after a data-error stop, 1 after a
// run-time error (whose report goes to the console's error stream), 128 + N
// after a stop by signal N ("interrupted by signal N" on the error stream,
// except for SIGPIPE, a screen whose reader has gone). Every unit is closed
// in all cases.
int RunProgram(Runtime& runtime, const std::function<void(Runtime&)>& body);

// The whole of a program's main(): a runtime over the process's standard
// streams and command-line arguments, running `body`; returns the exit code.
// Closed standard descriptors are opened on the null device first, and the
// stop signals are caught (see process_streams.h). A run whose screen was a
// pipe closed by its reader ends, after closing its units, by SIGPIPE.
int RunMain(int argc, char** argv, const std::function<void(Runtime&)>& body,
            DeviceSet devices = DeviceSet::kStandard);

}  // namespace common
