// The program thread's short sleep on the real machine: poll() on the terminal and an
// eventfd that the audio thread writes when a note begins.
#pragma once

#include "platform/ports.h"

namespace rhythmate::host {

class PollWaiter : public Waiter {
 public:
  // terminalFd: the terminal input to watch for keys (-1: none).
  explicit PollWaiter(int terminalFd);
  ~PollWaiter() override;
  PollWaiter(const PollWaiter&) = delete;
  PollWaiter& operator=(const PollWaiter&) = delete;

  // Returns when input is waiting, wake() was called, or maxSeconds passed. A terminal that
  // has hung up ends the program as a hang-up signal would.
  void wait(double maxSeconds) override;
  // Async-signal safe and realtime safe: one non-blocking write.
  void wake() override;

 private:
  int terminalFd_;
  int eventFd_;
};

}  // namespace rhythmate::host
