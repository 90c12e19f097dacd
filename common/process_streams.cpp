// Standard descriptors, stop signals, and the keyboard and screen buffers of
// a run over the process's own standard streams.
#include "common/process_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace common {

namespace {

// Carries a stop from a signal handler or a failed write to the code that waits for input, and
// moves bytes between streams and descriptors. The handler stores the signal's number in an atomic
// flag; the keyboard side checks its flag around each wait and throws the number as Interrupted.
// The screen side gathers text until its buffer is full or synced, and a broken pipe puts SIGPIPE
// into its flag.
StopSignal process_stop{0};

extern "C" void OnStopSignal(int number) {
  int none = 0;
  // Swaps only from 0, so the first number stored stays: SIGTERM after SIGINT leaves SIGINT.
  process_stop.compare_exchange_strong(none, number);
}

}  // namespace

void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // open returns the lowest free descriptor, so it usually lands on fd itself, which must then
    // stay open.
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

StopSignal& ProcessStopSignal() { return process_stop; }

void CatchStopSignals() {
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (::sigaction(number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // no SA_RESTART: a read waiting for input returns
    ::sigaction(number, &action, nullptr);
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void RaiseBrokenPipe() {
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  // A blocked SIGPIPE would stay pending when raised, and the process would run on.
  sigaddset(&pipe_only, SIGPIPE);
  ::sigprocmask(SIG_UNBLOCK, &pipe_only, nullptr);
  std::raise(SIGPIPE);
}

KeyboardBuffer::int_type KeyboardBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    // Subtle: the stop signals are held back from the check of the flag
    // until the wait has begun (ppoll lets them in atomically), so one that
    // comes just before the wait still breaks it.
    sigset_t stops, before;
    sigemptyset(&stops);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, number);
    ::pthread_sigmask(SIG_BLOCK, &stops, &before);
    int number = stop_.load(std::memory_order_relaxed);
    pollfd ready{fd_, POLLIN, 0};
    // A stop already seen skips the wait.
    int waited = number != 0 ? 0 : ::ppoll(&ready, 1, nullptr, &before);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // Looks again for a stop that arrived during the wait.
    if (number == 0) number = stop_.load(std::memory_order_relaxed);
    if (number != 0) throw Interrupted{number};
    if (waited < 0 && errno == EINTR) continue;
    ssize_t count = ::read(fd_, buffer_.get(), kSize);
    if (count > 0) {
      setg(buffer_.get(), buffer_.get(), buffer_.get() + count);
      return traits_type::to_int_type(*gptr());
    }
    if (count < 0 && errno == EINTR) continue;
    return traits_type::eof();  // end of input, or a keyboard that cannot be read
  }
}

bool ScreenBuffer::WriteOut(const char* data, std::size_t size) {
  // A failure is permanent: later calls never reach the descriptor.
  if (failed_) return false;
  while (size > 0) {
    ssize_t count = ::write(fd_, data, size);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      if (count < 0 && errno == EPIPE) {
        int none = 0;
        stop_.compare_exchange_strong(none, SIGPIPE);
      }
      failed_ = true;
      return false;
    }
    // A write may take only part: with 4096 of 10000 bytes taken, the loop goes on with 5904.
    data += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

int ScreenBuffer::sync() {
  bool written = WriteOut(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // The buffer is emptied even after a failed write, so lost text is not tried again.
  setp(buffer_.get(), buffer_.get() + kSize);
  return written ? 0 : -1;
}

ScreenBuffer::int_type ScreenBuffer::overflow(int_type c) {
  if (sync() != 0) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  // Called with eof, this must still return something other than eof, which would mean failure.
  return traits_type::not_eof(c);
}

// With room for 100 characters, 40 are just copied; 300 are copied after a sync; 70000 exceed
// kSize and go straight to the descriptor after the sync, which keeps the order.
std::streamsize ScreenBuffer::xsputn(const char* s, std::streamsize n) {
  const std::size_t size = static_cast<std::size_t>(n);
  const std::size_t room = static_cast<std::size_t>(epptr() - pptr());
  if (size <= room) {
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(size));
    return n;
  }
  if (sync() != 0) return 0;
  if (size >= kSize) return WriteOut(s, size) ? n : 0;
  std::memcpy(pptr(), s, size);
  pbump(static_cast<int>(size));
  return n;
}

}  // namespace common
