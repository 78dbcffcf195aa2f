// The host of a real run: the terminal for screen and keys, the machine's clocks, and the
// sound output the options chose.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/output_file.h"
#include "host/terminal/terminal_session.h"
#include "platform/ports.h"

namespace rhythmate::host {

class TerminalHost {
 public:
  // Chooses and opens the sound, opens the files, then starts the terminal. Throws
  // std::runtime_error (with a one-line message for stderr) when a sound system or device
  // the user named cannot be opened, or the WAV file, the trace or the terminal cannot be
  // used; the terminal is then not (or no longer) in curses mode.
  explicit TerminalHost(const HostOptions& options);
  ~TerminalHost();
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  HostPorts& ports() { return host_; }
  // Stops the sound and gives the terminal back. Safe to call twice.
  void end();
  // Lines for stderr about outputs that could not be written (empty when all went well).
  std::vector<std::string> outputFaults() const { return faults_->lines(); }

 private:
  std::unique_ptr<AudioSink> openSound(const HostOptions& options, std::string& notice);

  std::shared_ptr<OutputFaults> faults_ = std::make_shared<OutputFaults>();
  std::unique_ptr<TerminalSession> session_;  // outlives every piece of the host
  HostPorts host_;
};

}  // namespace rhythmate::host
