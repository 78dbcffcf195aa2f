// The floor of a machine for a quiet terminal program: sleeps and wakes as often as asked,
// the way the metronome's idle wait does (ppoll on the terminal and an eventfd, with a
// signal mask), and writes to the terminal as often as asked, and does nothing else. Run in
// a terminal pane by bench/idle_cpu.sh with the wake-ups, writes and bytes the metronome
// made a second: its CPU is what those wake-ups and writes cost by themselves on this
// machine, before any work of the program's own. Runs until killed.
//   wake_floor_bench WAKE-UPS WRITES BYTES     (per second; WRITES <= WAKE-UPS)
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: wake_floor_bench WAKE-UPS WRITES BYTES (per second)\n");
    return 2;
  }
  const double wakes = std::atof(argv[1]);
  const double writes = std::atof(argv[2]);
  const double bytes = std::atof(argv[3]);
  if (wakes <= 0 || writes < 0 || writes > wakes || bytes < 0) {
    std::fprintf(stderr, "wake_floor_bench: need 0 < WAKE-UPS, 0 <= WRITES <= WAKE-UPS\n");
    return 2;
  }
  // One write of the average size, at the top-left corner so the pane never scrolls.
  const auto size = static_cast<std::size_t>(writes > 0 ? bytes / writes : 0);
  std::string text = "\033[1;1H";
  text.resize(std::max(size, text.size()), 'x');

  const int event = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  sigset_t mask;
  sigemptyset(&mask);
  const long interval = static_cast<long>(1e9 / wakes);
  double owed = 0;  // writes due so far, spread evenly over the wake-ups
  // (Not a terminal, the input would be always readable: only the eventfd is watched.)
  const int input = isatty(STDIN_FILENO) ? STDIN_FILENO : -1;
  for (;;) {
    pollfd fds[2] = {{input, POLLIN, 0}, {event, POLLIN, 0}};
    const timespec timeout{interval / 1000000000, interval % 1000000000};
    ppoll(fds, 2, &timeout, &mask);
    owed += writes / wakes;
    if (owed >= 1) {
      owed -= 1;
      if (write(STDOUT_FILENO, text.data(), text.size()) < 0) return 1;
    }
  }
}
