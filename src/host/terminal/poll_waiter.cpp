#include "host/terminal/poll_waiter.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <utility>

#include "host/real_time_source.h"

namespace rhythmate::host {

PollWaiter::PollWaiter(int terminalFd, std::function<void()> onTerminalInput)
    : terminalFd_(terminalFd),
      eventFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      onTerminalInput_(std::move(onTerminalInput)),
      waiting_(pthread_self()) {
  // A resize is taken only while the program sleeps: the signal is held back at all other
  // times (and in every thread made after this, the sound threads), so it always cuts a
  // wait short and the keys are read for it, however busy the pass was when it came.
  sigset_t resize;
  sigemptyset(&resize);
  sigaddset(&resize, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &resize, &waitMask_);
  sigdelset(&waitMask_, SIGWINCH);
}

PollWaiter::~PollWaiter() {
  if (eventFd_ >= 0) close(eventFd_);
}

double PollWaiter::wait(double maxSeconds) {
  if (maxSeconds < 0) maxSeconds = 0;
  if (maxSeconds > 1) maxSeconds = 1;
  pollfd fds[2] = {{terminalFd_, POLLIN, 0}, {eventFd_, POLLIN, 0}};
  // A whole second goes into tv_sec: ppoll refuses 1e9 nanoseconds and would not wait at all.
  // Rounded up to the microsecond, so a deadline is never woken for a hair too soon.
  const auto nanoseconds = (static_cast<long long>(maxSeconds * 1e9) + 999) / 1000 * 1000;
  const timespec timeout{static_cast<time_t>(nanoseconds / 1000000000),
                         static_cast<long>(nanoseconds % 1000000000)};
  const long long start = monotonicNanoseconds();
  const int ready = ppoll(fds, 2, &timeout, &waitMask_);
  const double slept = static_cast<double>(monotonicNanoseconds() - start) * 1e-9;
  if (ready < 0) {
    // A signal (a resize) cut the wait short: the terminal may have news.
    if (errno == EINTR && onTerminalInput_) onTerminalInput_();
    return slept;
  }
  if (ready == 0) return slept;
  if ((fds[0].revents & POLLIN) && onTerminalInput_) onTerminalInput_();
  if (fds[1].revents & POLLIN) {
    // One read takes the whole count (the eventfd is no semaphore): no second read to
    // find it empty.
    std::uint64_t count = 0;
    [[maybe_unused]] const auto taken = read(eventFd_, &count, sizeof count);
  }
  if (terminalFd_ >= 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) &&
      !(fds[0].revents & POLLIN)) {
    // The terminal is gone: nothing could be shown or read any more.
    raise(SIGHUP);
  }
  return slept;
}

void PollWaiter::wake() {
  if (eventFd_ < 0 || pthread_equal(pthread_self(), waiting_) != 0) return;
  const std::uint64_t one = 1;
  const int saved = errno;
  [[maybe_unused]] const auto written = write(eventFd_, &one, sizeof one);
  errno = saved;
}

}  // namespace rhythmate::host
