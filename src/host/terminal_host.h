// The host of a real run: the terminal for screen and keys, the machine's clocks, and the
// sound output the options chose.
#pragma once

#include <memory>

#include "host/host_options.h"
#include "host/terminal_session.h"
#include "platform/ports.h"

namespace rhythmate::host {

class TerminalHost {
 public:
  // Starts the terminal and builds the pieces. Throws std::runtime_error (with a one-line
  // message for stderr) when the terminal, the WAV file or the trace cannot be used; the
  // terminal is then already restored.
  explicit TerminalHost(const HostOptions& options);
  ~TerminalHost();
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  HostPorts& ports() { return host_; }
  // Stops the sound and gives the terminal back. Safe to call twice.
  void end();

 private:
  std::unique_ptr<TerminalSession> session_;  // outlives every piece of the host
  HostPorts host_;
};

}  // namespace rhythmate::host
