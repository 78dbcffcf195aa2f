#include "host/poll_waiter.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

namespace rhythmate::host {

PollWaiter::PollWaiter(int terminalFd)
    : terminalFd_(terminalFd), eventFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

PollWaiter::~PollWaiter() {
  if (eventFd_ >= 0) close(eventFd_);
}

void PollWaiter::wait(double maxSeconds) {
  if (maxSeconds < 0) maxSeconds = 0;
  if (maxSeconds > 1) maxSeconds = 1;
  pollfd fds[2] = {{terminalFd_, POLLIN, 0}, {eventFd_, POLLIN, 0}};
  // A whole second goes into tv_sec: ppoll refuses 1e9 nanoseconds and would not wait at all.
  const auto nanoseconds = static_cast<long long>(maxSeconds * 1e9);
  const timespec timeout{static_cast<time_t>(nanoseconds / 1000000000),
                         static_cast<long>(nanoseconds % 1000000000)};
  const int ready = ppoll(fds, 2, &timeout, nullptr);
  if (ready <= 0) return;  // timeout, or a signal (a resize) cut the wait short
  if (fds[1].revents & POLLIN) {
    std::uint64_t count = 0;
    while (read(eventFd_, &count, sizeof count) > 0) {
    }
  }
  if (terminalFd_ >= 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) &&
      !(fds[0].revents & POLLIN)) {
    // The terminal is gone: nothing could be shown or read any more.
    raise(SIGHUP);
  }
}

void PollWaiter::wake() {
  if (eventFd_ < 0) return;
  const std::uint64_t one = 1;
  const int saved = errno;
  [[maybe_unused]] const auto written = write(eventFd_, &one, sizeof one);
  errno = saved;
}

}  // namespace rhythmate::host
