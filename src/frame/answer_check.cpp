#include "frame/answer_check.h"

#include <memory>
#include <string>

#include "core/context.h"
#include "platform/pc.h"
#include "rhythm/interval_conversion.h"
#include "rhythm/rhythm_analysis.h"

namespace rhythmate {
namespace {

// The ports of a PC that nobody sees or hears: the analysis draws into the adapter's memory
// and beeps into nothing.
class NoDisplay : public Display {
 public:
  void present(const ScreenView&) override {}
  void bell() override {}
  void hostNotice(std::string_view) override {}
};

class NoKeys : public KeySource {
 public:
  bool poll(KeyStroke&) override { return false; }
};

class StillTime : public TimeSource {
 public:
  LocalTime localTime() override { return {}; }
  double monotonicSeconds() override { return 0; }
};

class NoSound : public AudioSink {
 public:
  bool open() override { return true; }
  unsigned sampleRate() const override { return 48000; }
  void start(SampleSource&) override {}
  void stop() override {}
  bool failed() const override { return false; }
  std::string name() const override { return "none"; }
};

class NoWaiting : public Waiter {
 public:
  double wait(double) override { return 0; }
  void wake() override {}
};

HostPorts unseenPorts() {
  HostPorts ports;
  ports.display = std::make_unique<NoDisplay>();
  ports.keys = std::make_unique<NoKeys>();
  ports.time = std::make_unique<StillTime>();
  ports.audio = std::make_unique<NoSound>();
  ports.waiter = std::make_unique<NoWaiting>();
  ports.makeSilentSink = [](unsigned) { return std::make_unique<NoSound>(); };
  return ports;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Moves past a run of digits; true when there was at least one.
bool skipDigits(std::string_view text, std::size_t& pos) {
  const std::size_t from = pos;
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  return pos > from;
}

}  // namespace

RhythmVerdict checkRhythmAnswer(std::string_view rhythmCodes) {
  HostPorts ports = unseenPorts();
  Pc pc(ports, AdapterKind::Single);
  Context ctx(pc);
  // Acceptance does not depend on the Rhythm page, which a PC without pages never draws.
  ctx.frame.noVideoPages = true;
  ctx.frame.columnOffset = 20;
  ctx.rhythm.rhythmText = std::string(rhythmCodes);
  ctx.rhythm.rhythmAccepted = false;
  analyseRhythm(ctx);
  RhythmVerdict verdict;
  verdict.accepted = ctx.rhythm.rhythmAccepted;
  if (verdict.accepted) {
    verdict.beatCount = ctx.rhythm.beatCount;
    return verdict;
  }
  for (int beat = 1; beat <= ctx.rhythm.beatCount; ++beat) {
    if (ctx.rhythm.beatInterval[beat] == 0) {
      verdict.illegalInterval = beat;
      break;
    }
  }
  return verdict;
}

bool isTempoNumber(std::string_view answer) {
  if (!readLeadingNumber(answer).found) return false;
  // The reading found a number at the start; nothing but blanks may follow it.
  std::size_t pos = answer.find_first_not_of(' ');
  if (answer[pos] == '+' || answer[pos] == '-') ++pos;
  const bool whole = skipDigits(answer, pos);
  if (pos < answer.size() && answer[pos] == '.') {
    ++pos;
    if (!skipDigits(answer, pos) && !whole) return false;
  }
  if (pos < answer.size() && (answer[pos] == 'E' || answer[pos] == 'e')) {
    ++pos;
    if (pos < answer.size() && (answer[pos] == '+' || answer[pos] == '-')) ++pos;
    if (!skipDigits(answer, pos)) return false;
  }
  return answer.find_first_not_of(' ', pos) == std::string_view::npos;
}

}  // namespace rhythmate
