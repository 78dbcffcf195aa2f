#include "host/sim/simulated_host.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/sound/silent_audio_sink.h"
#include "host/terminal/terminal_keys.h"
#include "platform/civil_date.h"
#include "platform/clock.h"

namespace rhythmate::host {
namespace {

constexpr std::size_t kBlockFrames = 4096;

}  // namespace

class SimulatedHost::SimDisplay : public Display {
 public:
  explicit SimDisplay(SimulatedHost& h) : h_(h) {}
  void present(const ScreenView& view) override {
    h_.lastCells_.assign(view.cells,
                         view.cells + static_cast<std::ptrdiff_t>(view.rows) * view.columns);
    h_.lastView_ = view;
    h_.lastView_.cells = h_.lastCells_.data();
    ++h_.presents_;
    h_.presentTimes_.push_back(h_.now_);
  }
  void bell() override { ++h_.bells_; }
  void hostNotice(std::string_view text) override { h_.notices_.emplace_back(text); }

 private:
  SimulatedHost& h_;
};

class SimulatedHost::SimKeys : public KeySource {
 public:
  explicit SimKeys(SimulatedHost& h) : h_(h) {}
  bool poll(KeyStroke& key) override { return h_.takeKey(key); }

 private:
  SimulatedHost& h_;
};

class SimulatedHost::SimTime : public TimeSource {
 public:
  explicit SimTime(SimulatedHost& h) : h_(h) {}
  LocalTime localTime() override { return h_.localTime(); }
  double monotonicSeconds() override { return h_.now_; }
  bool takeResumedFromStop() override { return std::exchange(h_.resumed_, false); }
  double stoppedSeconds() override { return h_.stopped_; }

 private:
  SimulatedHost& h_;
};

class SimulatedHost::SimAudio : public AudioSink {
 public:
  explicit SimAudio(SimulatedHost& h) : h_(h) { h_.audio_ = this; }
  ~SimAudio() override {
    h_.source_ = nullptr;
    h_.audio_ = nullptr;
  }
  bool open() override { return true; }
  unsigned sampleRate() const override { return h_.rate_; }
  // A sink paces from its start: time it did not run is not caught up.
  void start(SampleSource& source) override {
    h_.source_ = &source;
    h_.unrendered_ = h_.now_ - static_cast<double>(h_.rendered_) / h_.rate_;
  }
  void stop() override { h_.source_ = nullptr; }
  bool failed() const override { return h_.audioFailed_; }
  std::string name() const override { return "simulated"; }
  double outputLatency() const override { return h_.latency_; }
  bool readyToSound() const override { return h_.now_ >= h_.soundReadyAt_; }

 private:
  SimulatedHost& h_;
};

class SimulatedHost::SimWaiter : public Waiter {
 public:
  explicit SimWaiter(SimulatedHost& h) : h_(h) {}
  double wait(double maxSeconds) override { return h_.wait(maxSeconds); }
  void wake() override { ++h_.wakes_; }
  void onPass() override { h_.onPass(); }

 private:
  SimulatedHost& h_;
};

class SimulatedHost::SimTrace : public Trace {
 public:
  explicit SimTrace(SimulatedHost& h) : h_(h) {}
  void event(std::string_view name, std::string_view fields) override {
    std::string line = std::to_string(std::llround(h_.now_ * 1e6));
    line += '\t';
    line += name;
    line += '\t';
    line += fields;
    h_.traceLines_.push_back(std::move(line));
  }

 private:
  SimulatedHost& h_;
};

SimulatedHost::SimulatedHost(unsigned sampleRate, LocalTime start)
    : rate_(sampleRate), start_(start), block_(kBlockFrames) {
  host_.display = std::make_unique<SimDisplay>(*this);
  host_.keys = std::make_unique<SimKeys>(*this);
  host_.time = std::make_unique<SimTime>(*this);
  host_.audio = std::make_unique<SimAudio>(*this);
  host_.waiter = std::make_unique<SimWaiter>(*this);
  host_.trace = std::make_unique<SimTrace>(*this);
  host_.makeSilentSink = makeSilentAudioSink;
}

SimulatedHost::~SimulatedHost() = default;

std::uint64_t SimulatedHost::frameAt(double seconds) const {
  // Frames that started at or before this moment (the tiny margin absorbs the rounding of
  // a time computed from a frame number).
  const double frames = std::floor((seconds - unrendered_) * rate_ + 1e-6);
  return std::max<std::uint64_t>(rendered_, frames > 0 ? static_cast<std::uint64_t>(frames) : 0);
}

void SimulatedHost::advance(double seconds) {
  const double until = now_ + std::max(0.0, seconds);
  renderTo(frameAt(until));
  now_ = until;
  runDueActions();
}

void SimulatedHost::stopProgram(double seconds) {
  now_ += std::max(0.0, seconds);
  stopped_ += std::max(0.0, seconds);
  resumed_ = true;
}

void SimulatedHost::onTime(double at, std::function<void()> action) {
  actions_.emplace(at, std::move(action));
}

void SimulatedHost::runDueActions() {
  while (!actions_.empty() && actions_.begin()->first <= now_) {
    auto action = std::move(actions_.begin()->second);
    actions_.erase(actions_.begin());
    action();
  }
}

void SimulatedHost::onPass() {
  if (!passCharged_) advance(passCost_);
  passCharged_ = false;
}

double SimulatedHost::wait(double maxSeconds) {
  // A deadline ends on the next frame boundary, as a sound device's clock would see it (or
  // exactly, when it is a hair after the frame where the clock stands).
  const double asked = now_ + std::max(0.0, maxSeconds);
  // (Frames count from the sound's start: after a stop of the program they lag the clock.)
  double until = std::ceil((asked - unrendered_) * rate_ - 1e-6) / rate_ + unrendered_;
  if (until <= now_) until = asked;
  // A slow processor does the work of its pass before it sleeps: the pass's cost is spent
  // at its first wait, and only what is left of the wait is slept. A note that began
  // meanwhile has woken the program already.
  if (!passCharged_) {
    passCharged_ = true;
    const int wakesBefore = wakes_;
    advance(passCost_);
    if (wakes_ != wakesBefore) return 0;
  }
  if (keyArrived() || now_ >= until) return 0;
  const double sleptFrom = now_;
  const auto nextKey = keys_.upper_bound(now_);
  if (nextKey != keys_.end() && nextKey->first < until) until = nextKey->first;
  if (!actions_.empty() && actions_.begin()->first > now_ && actions_.begin()->first < until) {
    until = actions_.begin()->first;
  }
  const std::uint64_t target = frameAt(until);
  if (source_ != nullptr && !audioFailed_) {
    const std::uint64_t toOnset = source_->framesToNextOnset();
    if (toOnset != SampleSource::kNoOnset && rendered_ + toOnset + 1 < target) {
      // Wake just after the first frame of the note has been rendered.
      const std::uint64_t begun = rendered_ + toOnset + 1;
      renderTo(begun);
      now_ = std::max(now_, static_cast<double>(begun) / rate_ + unrendered_);
      runDueActions();
      return now_ - sleptFrom;
    }
  }
  renderTo(target);
  now_ = until;
  runDueActions();
  return now_ - sleptFrom;
}

void SimulatedHost::renderTo(std::uint64_t frame) {
  while (rendered_ < frame) {
    if (source_ == nullptr || audioFailed_) {
      rendered_ = frame;
      return;
    }
    std::uint64_t chunk = std::min<std::uint64_t>(frame - rendered_, kBlockFrames);
    if (!tap_ || silenceTap_) {
      const std::uint64_t silent = std::min(source_->framesSilent(), frame - rendered_);
      if (silent > 0) {
        source_->skip(static_cast<std::size_t>(silent));
        if (silenceTap_) silenceTap_(silent);
        rendered_ += silent;
        continue;
      }
      // Only the sound is rendered: the silence after it is passed over.
      const std::uint64_t sounding = source_->framesSounding();
      if (sounding > 0 && sounding < chunk) chunk = sounding;
    }
    // Render up to and including the next onset on its own, so its frame is known exactly.
    const std::uint64_t toOnset = source_->framesToNextOnset();
    if (toOnset != SampleSource::kNoOnset && toOnset < chunk) chunk = toOnset + 1;
    const std::uint64_t begunBefore = source_->notesBegun();
    source_->render(block_.data(), chunk);
    // Silence is mostly skipped: what is rendered mostly sounds, and a plain count of it
    // runs many samples at a time.
    for (std::uint64_t i = 0; i < chunk; ++i) audible_ += block_[i] != 0.0f;
    const std::uint64_t begunAfter = source_->notesBegun();
    for (std::uint64_t index = begunBefore; recordOnsets_ && index < begunAfter; ++index) {
      onsets_.push_back(NoteOnset{index, rendered_ + chunk - 1});
    }
    if (tap_) tap_(block_.data(), chunk);
    rendered_ += chunk;
  }
}

void SimulatedHost::scriptKey(double at, KeyStroke key) {
  keys_.emplace(at, key);
}

void SimulatedHost::scriptText(double at, std::string_view text) {
  for (char c : text) scriptKey(at, keyFor(c));
}

KeyStroke SimulatedHost::keyFor(char c) {
  const auto ch = static_cast<std::uint8_t>(c);
  // ASCII is typed as at the terminal; other bytes arrive as that PC character, no scan code.
  if (ch < 0x80) {
    if (const auto key = decodeTerminalKey(TerminalInput{false, ch})) return *key;
  }
  return {ch, 0};
}

void SimulatedHost::failAudio() {
  audioFailed_ = true;
}

bool SimulatedHost::keyArrived() const {
  return !keys_.empty() && keys_.begin()->first <= now_;
}

bool SimulatedHost::takeKey(KeyStroke& key) {
  if (!keyArrived()) return false;
  key = keys_.begin()->second;
  keys_.erase(keys_.begin());
  return true;
}

std::uint16_t SimulatedHost::lastCell(int row, int column) const {
  if (lastCells_.empty() || row < 1 || row > lastView_.rows || column < 1 ||
      column > lastView_.columns) {
    return 0;
  }
  return lastCells_[(row - 1) * lastView_.columns + (column - 1)];
}

LocalTime SimulatedHost::localTime() const {
  const double total = start_.secondsSinceMidnight + now_ + wallStep_;
  const double days = std::floor(total / kSecondsPerDay);
  LocalTime t;
  t.secondsSinceMidnight = total - days * kSecondsPerDay;
  civilFromDays(daysFromCivil(start_.year, start_.month, start_.day) + static_cast<long>(days),
                t.year, t.month, t.day);
  const int whole = static_cast<int>(std::floor(t.secondsSinceMidnight));
  t.hour = whole / 3600;
  t.minute = whole / 60 % 60;
  t.second = whole % 60;
  return t;
}

}  // namespace rhythmate::host
