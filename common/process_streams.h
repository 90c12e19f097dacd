// What a run over the process's own standard streams needs beyond a run in
// memory: descriptors 0, 1 and 2 that are open, the stop signals caught and
// turned into a request that the run polls at record boundaries, and the
// keyboard and screen read and written straight through their descriptors,
// so that a signal can break a wait at the prompt and a screen on a closed
// pipe is noticed.
//
// A run in memory (a test, a batch of station-years in one process) uses
// none of this: it gives its runtime string streams and no stop signal.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <streambuf>

namespace common {

// The number of the signal that asks a run to stop, 0 while none has.
using StopSignal = std::atomic<int>;
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

// Thrown at the first record boundary after a stop was requested.
struct Interrupted {
  int signal;
};

// Opens the null device on each of descriptors 0, 1 and 2 that is closed,
// so that no file the run opens takes the place of a standard stream.
void OpenClosedStandardDescriptors();

// The process's one stop signal, set by the handlers of CatchStopSignals.
StopSignal& ProcessStopSignal();

// Catches SIGINT, SIGTERM and SIGHUP into ProcessStopSignal (one that was
// ignored at start, as under nohup, stays ignored; a second one of the same
// kind ends the process at once), and ignores SIGPIPE and SIGXFSZ, so that
// a write to a closed pipe or beyond the file size limit fails as a write.
// The handlers do not restart the call they break, so a wait for input ends.
void CatchStopSignals();

// Ends the process as a closed pipe ends a Unix tool: SIGPIPE at its
// default action, raised.
void RaiseBrokenPipe();

// The keyboard: reads its descriptor. A read error is end of input; a read
// broken by a signal throws Interrupted once a stop has been requested.
class KeyboardBuffer : public std::streambuf {
 public:
  KeyboardBuffer(int fd, const StopSignal& stop) : fd_(fd), stop_(stop), buffer_(new char[kSize]) {}

 protected:
  int_type underflow() override;

 private:
  static constexpr std::size_t kSize = 65536;
  int fd_;
  const StopSignal& stop_;
  std::unique_ptr<char[]> buffer_;  // not cleared: only what a read fills is looked at
};

// The screen: writes its descriptor. A write to a pipe whose reader has gone
// (EPIPE) requests the stop with SIGPIPE; output is then dropped.
class ScreenBuffer : public std::streambuf {
 public:
  ScreenBuffer(int fd, StopSignal& stop) : fd_(fd), stop_(stop), buffer_(new char[kSize]) {
    setp(buffer_.get(), buffer_.get() + kSize);
  }
  ~ScreenBuffer() override { sync(); }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  // A pipe's size: a listing goes out in a few writes. The screen is
  // written out before a keyboard line is read and before an error report.
  static constexpr std::size_t kSize = 65536;
  bool WriteOut(const char* data, std::size_t size);
  int fd_;
  StopSignal& stop_;
  std::unique_ptr<char[]> buffer_;  // not cleared: only what is put in is written
  bool failed_ = false;
};

}  // namespace common
