// RHYTHMATE: reads the host options, builds the host for the terminal and runs the program
// on the emulated PC.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "frame/answer_check.h"
#include "frame/program.h"
#include "host/host_options.h"
#include "host/option_table.h"
#include "host/render/answer_keys.h"
#include "host/render/track_plan.h"
#include "host/render/track_render.h"
#include "host/settings_file.h"
#include "host/sound/sound_devices.h"
#include "host/stored_settings.h"
#include "host/terminal/terminal_restore.h"
#include "host/terminal_host.h"
#include "platform/pc.h"
#include "platform/program_error.h"

namespace {

using namespace rhythmate;

// The answers of the options, checked with the dialog's own rules before the screen opens.
struct CheckedAnswers {
  std::vector<KeyStroke> keys;  // the dialog's keys; empty: the questions are asked
  int beatCount = 4;            // of the answered rhythm
};

// The refusal line when an answer is one the dialog would not take, or would take otherwise
// than it was typed.
std::optional<std::string> answersRefusal(const host::HostOptions& options,
                                          CheckedAnswers& checked) {
  std::string problem;
  const std::optional<host::DialogAnswers> answers = host::dialogAnswers(options, problem);
  if (!answers) return problem;
  checked.keys = answers->keys;
  const auto typed = [](const std::optional<std::string>& value, const std::string& codes) {
    return value ? std::optional<TypedAnswer>(TypedAnswer{*value, codes}) : std::nullopt;
  };
  return answerRefusal(typed(options.rhythmAnswer, answers->rhythmCodes),
                       typed(options.tempoAnswer, answers->tempoCodes), checked.beatCount);
}

// A value of the settings file as an answer: the dialog's checks, as for the command line.
std::optional<std::string> storedAnswerRefusal(const host::SettingEntry& entry) {
  const host::OptionRule* rule = host::findOption(entry.key);
  host::HostOptions alone;
  std::string why;
  if (!rule || !rule->read(*rule, entry.value, alone, why)) return "bad value for " + entry.key;
  CheckedAnswers checked;
  std::optional<std::string> refusal = answersRefusal(alone, checked);
  constexpr std::string_view kLead = "rhythmate: ";
  if (refusal && refusal->rfind(kLead, 0) == 0) refusal->erase(0, kLead.size());
  return refusal;
}

// --list-presets, --save-preset, and --preset or --again answering the options: the status
// to exit with, or nothing to go on.
std::optional<int> useSettings(host::HostOptions& options, std::vector<host::StoredValue>& stored) {
  const bool fromFile = !options.presetName.empty() || options.again;
  if (!options.listPresets && options.savePreset.empty() && !fromFile) return std::nullopt;
  const auto refused = [](const std::string& line) {
    return host::refuse(std::cerr, line, host::RefusedBy::LaterCheck);
  };
  std::string problem;
  const std::optional<host::SettingsPlace> place = host::settingsPlace(problem);
  if (!place) return refused(problem);
  if (!options.savePreset.empty()) {
    CheckedAnswers checked;
    if (std::optional<std::string> refusal = answersRefusal(options, checked)) {
      return refused(*refusal);
    }
    if (!host::savePreset(*place, options.savePreset, stored, storedAnswerRefusal, problem)) {
      return refused(problem);
    }
    return 0;
  }
  const std::optional<host::LoadedSettings> loaded =
      host::loadSettings(*place, storedAnswerRefusal, problem);
  if (!loaded) return refused(problem);
  if (options.listPresets) {
    std::cout << host::presetList(loaded->parsed);
    return 0;
  }
  const host::SettingsSection* section = host::chosenSection(*place, *loaded, options, problem);
  if (!section || !host::answerFrom(*place, *section, options, stored, problem)) {
    return refused(problem);
  }
  // What a track needs may come from the file; the parser left it to be asked here.
  if (!options.renderPath.empty()) {
    for (const host::OptionRule& rule : host::optionTable()) {
      const bool given =
          std::any_of(stored.begin(), stored.end(),
                      [&rule](const host::StoredValue& value) { return value.name == rule.name; });
      if (rule.storable && rule.presence == host::Presence::Required && !given) {
        return refused(std::string("rhythmate: --render needs --") + rule.name);
      }
    }
  }
  return std::nullopt;
}

// Lets the answers type themselves into the dialog in place of the user; the user's own keys
// still go first. Null when there is nothing to answer.
host::AnsweringKeys* typeAnswers(HostPorts& ports, const host::HostOptions& options,
                                 const CheckedAnswers& answers) {
  if (answers.keys.empty()) return nullptr;
  std::vector<KeyStroke> keys = answers.keys;
  if (options.startRun) keys.push_back(host::keyOfCharacter(' '));
  return &host::typeInto(ports, keys);
}

// What the program takes from the options as it starts, live and in a track alike.
ProgramSettings programSettings(const host::HostOptions& options) {
  return ProgramSettings{.countInBars = options.countInBars};
}

// "rendering PATH: 42%" on one line of stderr, once the render has taken a second.
class RenderProgress {
 public:
  explicit RenderProgress(std::string path) : path_(std::move(path)) {}
  ~RenderProgress() {
    if (shownPercent_ >= 0) std::cerr << '\n';
  }
  void operator()(double part) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
    const int percent = static_cast<int>(std::floor(std::fmin(1.0, part) * 100));
    if (elapsed < 1.0 || percent == shownPercent_) return;
    shownPercent_ = percent;
    std::cerr << "\rrendering " << path_ << ": " << percent << '%' << std::flush;
  }

 private:
  std::string path_;
  std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
  int shownPercent_ = -1;
};

// --render: the program on the virtual clock, what it plays written to the track's file.
int renderToFile(const host::HostOptions& options, const CheckedAnswers& answers) {
  std::string problem;
  std::optional<host::TrackPlan> plan = host::planTrack(options, problem);
  if (!plan) return host::refuse(std::cerr, problem, host::RefusedBy::LaterCheck);
  host::TrackRequest request;
  request.path = options.renderPath;
  request.sampleRate = options.sampleRate;
  request.answers = answers.keys;
  request.plan = std::move(*plan);
  request.beatCount = answers.beatCount;
  request.bars = options.renderBars;
  request.seconds = options.renderSeconds;
  request.volume = options.volumePercent / 100.0;
  request.countInBars = options.countInBars;
  request.voice = options.clickVoice;
  const auto program = [&options](HostPorts& ports, host::AnsweringKeys& keys) {
    Pc pc(ports, options.display);
    keys.setTaken([&pc] { return pc.keyboard().waiting() == 0; });
    const ProgramResult result = runProgram(pc, programSettings(options));
    if (result.exitStatus == 0) return std::string();
    return result.errorLine.empty()
               ? "rhythmate: the program ended with status " + std::to_string(result.exitStatus)
               : result.errorLine;
  };
  std::optional<RenderProgress> progress;
  if (isatty(STDERR_FILENO)) progress.emplace(options.renderPath);
  const host::TrackResult result = host::renderTrack(request, program, [&progress](double part) {
    if (progress) (*progress)(part);
  });
  progress.reset();
  if (result.exitStatus != 0) std::cerr << result.message << '\n';
  return result.exitStatus;
}

// A live session keeps its answers as the last session once its entry is over; a rendered
// track does not (a batch of tracks would replace the session the user practised). Null
// when there is no folder for the settings.
host::LastSessionRecord* recordSession(HostPorts& ports,
                                       const std::vector<host::StoredValue>& stored) {
  std::string problem;
  const std::optional<host::SettingsPlace> place = host::settingsPlace(problem);
  if (!place) return nullptr;
  auto record = std::make_unique<host::LastSessionRecord>(*place, stored, storedAnswerRefusal);
  host::LastSessionRecord* kept = record.get();
  ports.entryRecord = std::move(record);
  return kept;
}

int run(const host::HostOptions& options, const CheckedAnswers& answers,
        const std::vector<host::StoredValue>& stored) {
  host::TerminalHost terminal(options);
  host::AnsweringKeys* answering = typeAnswers(terminal.ports(), options, answers);
  const host::LastSessionRecord* session = recordSession(terminal.ports(), stored);
  ProgramResult result;
  std::string failure;
  try {
    Pc pc(terminal.ports(), options.display);
    if (answering) answering->setTaken([&pc] { return pc.keyboard().waiting() == 0; });
    result = runProgram(pc, programSettings(options));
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
  // The run itself went as it went: a session that could not be kept is only told.
  if (session && !session->fault().empty()) std::cerr << session->fault() << '\n';
  // A recording or trace that could not be written whole is a failed run.
  const std::vector<std::string> faults = terminal.outputFaults();
  for (const std::string& line : faults) std::cerr << line << '\n';
  if (!faults.empty() && result.exitStatus == 0) return 1;
  return result.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
  const host::ParsedOptions parsed = host::parseHostOptions(argc, argv);
  if (!parsed.options) return host::refuse(std::cerr, parsed.error, host::RefusedBy::Parser);
  host::HostOptions options = *parsed.options;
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
  std::vector<host::StoredValue> stored = parsed.stored;
  if (const std::optional<int> status = useSettings(options, stored)) return *status;
  CheckedAnswers answers;
  if (const std::optional<std::string> refusal = answersRefusal(options, answers)) {
    return host::refuse(std::cerr, *refusal, host::RefusedBy::LaterCheck);
  }
  if (!options.renderPath.empty()) return renderToFile(options, answers);
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::cerr << "rhythmate: standard input and output must be a terminal\n";
    return host::kExitNoTerminal;
  }
  try {
    return run(options, answers, stored);
  } catch (const std::exception& error) {
    host::restoreTerminal();
    std::cerr << error.what() << '\n';
    return 1;
  }
}
