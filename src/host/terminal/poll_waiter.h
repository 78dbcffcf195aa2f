// The program thread's sleep on the real machine: ppoll() on the terminal and an eventfd
// that the audio thread writes when a note begins, with the program's next deadline as the
// timeout.
#pragma once

#include <pthread.h>

#include <csignal>
#include <functional>

#include "platform/ports.h"

namespace rhythmate::host {

class PollWaiter : public Waiter {
 public:
  // terminalFd: the terminal input to watch for keys (-1: none). onTerminalInput is called
  // when the terminal may have something to read (input, or a signal such as a resize cut
  // the wait short), so the key source reads it only then.
  explicit PollWaiter(int terminalFd, std::function<void()> onTerminalInput = {});
  ~PollWaiter() override;
  PollWaiter(const PollWaiter&) = delete;
  PollWaiter& operator=(const PollWaiter&) = delete;

  // Returns when input is waiting, wake() was called, or maxSeconds passed; returns the
  // seconds slept. A terminal that has hung up ends the program as a hang-up signal would.
  double wait(double maxSeconds) override;
  // Realtime safe: one non-blocking write, none at all on the thread that waits (it renders
  // the speaker itself for a sink it paces, and looks for note starts before it sleeps).
  void wake() override;

 private:
  int terminalFd_;
  int eventFd_;
  std::function<void()> onTerminalInput_;
  sigset_t waitMask_{};  // the signal mask while waiting: resizes let through
  pthread_t waiting_;    // the program thread, which made the waiter
};

}  // namespace rhythmate::host
