// RHYTHMATE: reads the host options, builds the host for the terminal and runs the program
// on the emulated PC.
#include <unistd.h>

#include <exception>
#include <iostream>

#include "frame/program.h"
#include "host/host_options.h"
#include "host/sound_devices.h"
#include "host/terminal_host.h"
#include "host/terminal_restore.h"
#include "platform/pc.h"
#include "platform/program_error.h"

namespace {

using namespace rhythmate;

int run(const host::HostOptions& options) {
  host::TerminalHost terminal(options);
  ProgramResult result;
  std::string failure;
  try {
    Pc pc(terminal.ports(), options.display);
    result = runProgram(pc);
  } catch (const ProgramError& error) {
    failure = "Error " + std::to_string(error.number()) + " on line " +
              std::to_string(error.place()) + " ; notify author.";
  } catch (const std::exception& error) {
    failure = std::string("rhythmate: ") + error.what();
  }
  terminal.end();
  if (!failure.empty()) {
    std::cerr << failure << '\n';
    return 1;
  }
  if (!result.errorLine.empty()) std::cerr << result.errorLine << '\n';
  // A recording or trace that could not be written whole is a failed run.
  const std::vector<std::string> faults = terminal.outputFaults();
  for (const std::string& line : faults) std::cerr << line << '\n';
  if (!faults.empty() && result.exitStatus == 0) return 1;
  return result.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
  const host::ParsedOptions parsed = host::parseHostOptions(argc, argv);
  if (!parsed.options) {
    std::cerr << parsed.error << '\n' << host::usageText();
    return host::kExitUsage;
  }
  const host::HostOptions& options = *parsed.options;
  if (options.help) {
    std::cout << host::usageText();
    return 0;
  }
  if (options.version) {
    std::cout << host::versionText() << '\n';
    return 0;
  }
  if (options.listDevices) {
    std::cout << host::formatDeviceList(host::listOutputDevices());
    return 0;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::cerr << "rhythmate: standard input and output must be a terminal\n";
    return host::kExitNoTerminal;
  }
  try {
    return run(options);
  } catch (const std::exception& error) {
    host::restoreTerminal();
    std::cerr << error.what() << '\n';
    return 1;
  }
}
