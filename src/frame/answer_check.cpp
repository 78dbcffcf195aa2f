#include "frame/answer_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/context.h"
#include "core/rhythm_model.h"
#include "platform/line_input.h"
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

// The items of a line as the analysis splits it: runs of characters other than the blank.
std::vector<std::string_view> itemsOf(std::string_view line) {
  std::vector<std::string_view> items;
  std::size_t pos = 0;
  while ((pos = line.find_first_not_of(' ', pos)) != std::string_view::npos) {
    const std::size_t end = std::min(line.find(' ', pos), line.size());
    items.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return items;
}

std::string beatsOf(int count, int interval) {
  const std::string accented = interval < 0 ? "accented " : "";
  const std::string length = std::to_string(std::abs(interval));
  if (count == 1) return "one " + accented + "beat of " + length;
  return std::to_string(count) + " " + accented + "beats of " + length;
}

// What is left after the number: another number run into it, or something else.
std::string tailAdvice(std::string_view rest) {
  const bool anotherNumber = rest.find_first_of("0123456789") != std::string_view::npos;
  return anotherNumber ? "separate beats with blanks" : "write the number alone";
}

std::string signedValue(const LeadingNumber& number) {
  const std::int64_t magnitude = roundedMagnitude(number);
  return (number.negative && magnitude != 0 ? "-" : "") + std::to_string(magnitude);
}

// At most kMaxShown bytes of UTF-8 text, never ending inside a character.
std::string shortened(std::string_view text) {
  constexpr std::size_t kMaxShown = 60;
  if (text.size() <= kMaxShown) return std::string(text);
  std::size_t cut = kMaxShown;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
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
  const LeadingNumber number = readLeadingNumber(answer);
  // Nothing but blanks may follow the number the reading finds.
  return number.found && answer.find_first_not_of(' ', number.end) == std::string_view::npos;
}

std::optional<Misreading> misreadRhythm(std::string_view rhythmCodes) {
  const std::vector<std::string_view> items = itemsOf(rhythmCodes);
  if (items.size() > static_cast<std::size_t>(kMaxBeats)) {
    return Misreading{0, "its first " + std::to_string(kMaxBeats) + " beats",
                      "a bar holds at most " + std::to_string(kMaxBeats) + " beats"};
  }
  // "-n L": n beats of L, as the analysis expands it.
  const bool shorthand = items.size() == 2 && convertInterval(items[0]) < 0;
  const int count = shorthand ? std::min(-convertInterval(items[0]), kMaxBeats) : 1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const LeadingNumber number = readLeadingNumber(items[i]);
    // An item without a number, or out of range, is an interval of 0 that the analysis refuses.
    if (!number.found || convertInterval(items[i]) == 0) continue;
    const int item = static_cast<int>(i) + 1;
    const bool isCount = shorthand && i == 0;
    const std::string reading = shorthand ? beatsOf(count, convertInterval(items[1]))
                                          : beatsOf(1, convertInterval(items[i]));
    const std::string_view rest = items[i].substr(number.end);
    if (!rest.empty()) return Misreading{item, reading, tailAdvice(rest)};
    if (number.fraction != FractionPart::Zero) {
      return Misreading{item, reading, isCount ? "give a whole number" : "give whole sixteenths"};
    }
    if (isCount && count < -convertInterval(items[0])) {
      return Misreading{item, reading,
                        "a bar holds at most " + std::to_string(kMaxBeats) + " beats"};
    }
  }
  return std::nullopt;
}

std::optional<Misreading> misreadTempo(std::string_view tempoCodes) {
  const LeadingNumber number = readLeadingNumber(tempoCodes);
  // A huge reading counts by its sign alone, whatever its fraction.
  if (!number.found || number.huge || number.fraction == FractionPart::Zero) return std::nullopt;
  return Misreading{0, signedValue(number), "give a whole number"};
}

std::string refusalOf(std::string_view typed, const Misreading& misreading) {
  std::string_view quoted = typed;
  if (misreading.item > 0) {
    const std::vector<std::string_view> items = itemsOf(typed);
    if (static_cast<std::size_t>(misreading.item) <= items.size()) {
      quoted = items[static_cast<std::size_t>(misreading.item) - 1];
    }
  }
  return "'" + shortened(quoted) + "' reads as " + misreading.reading + "; " + misreading.advice;
}

std::optional<std::string> answerRefusal(const std::optional<TypedAnswer>& rhythm,
                                         const std::optional<TypedAnswer>& tempo, int& beatCount) {
  // The dialog takes only the first kMaxLineInput characters of a line, and so would play or
  // refuse another line than the one given.
  for (const auto& [option, answer] :
       {std::pair{"--rhythm", &rhythm}, std::pair{"--tempo", &tempo}}) {
    if (*answer && (*answer)->codes.size() > kMaxLineInput) {
      return std::string("rhythmate: bad value for ") + option + ": '" +
             shortened((*answer)->typed) + "': longer than the " + std::to_string(kMaxLineInput) +
             " characters the dialog takes";
    }
  }
  if (rhythm) {
    const RhythmVerdict verdict = checkRhythmAnswer(rhythm->codes);
    if (!verdict.accepted) {
      return "rhythmate: bad value for --rhythm: '" + shortened(rhythm->typed) + "': interval " +
             std::to_string(verdict.illegalInterval) + " has an illegal size";
    }
    if (const std::optional<Misreading> misread = misreadRhythm(rhythm->codes)) {
      return "rhythmate: --rhythm: " + refusalOf(rhythm->typed, *misread);
    }
    beatCount = verdict.beatCount;
  }
  if (tempo) {
    if (!isTempoNumber(tempo->codes)) {
      return "rhythmate: bad value for --tempo: '" + shortened(tempo->typed) + "': not a number";
    }
    if (const std::optional<Misreading> misread = misreadTempo(tempo->codes)) {
      return "rhythmate: --tempo: " + refusalOf(tempo->typed, *misread);
    }
  }
  return std::nullopt;
}

}  // namespace rhythmate
