#include "host/render/track_render.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "host/option_table.h"
#include "host/render/track_file.h"
#include "host/sim/simulated_host.h"
#include "host/sound/voiced_sink.h"

namespace rhythmate::host {
namespace {

// Virtual seconds the dialog may take to reach the first click, and the program to quit
// once the track is complete: far more than either needs.
constexpr double kLongestStart = 600;
constexpr double kLongestQuit = 60;
// Seconds of samples kept while the first click of the run is not yet known.
constexpr std::size_t kPreRollSeconds = 1;
// How often the progress is told, in seconds of music.
constexpr std::uint64_t kProgressSeconds = 10;

constexpr char kEscape = 27;

// Thrown through the program when it does not do what the render needs (it ends the run of
// the program, whatever it waits for).
class RenderStuck : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::uint64_t numberField(std::string_view fields, std::size_t index) {
  for (std::size_t i = 0; i < index; ++i) {
    const std::size_t tab = fields.find('\t');
    if (tab == std::string_view::npos) return 0;
    fields.remove_prefix(tab + 1);
  }
  std::uint64_t value = 0;
  std::from_chars(fields.data(), fields.data() + fields.size(), value);
  return value;
}

// The render in progress: follows the program's trace (note starts, beats queued, beats
// begun) to press the keys of each bar at its moment and to find where the track ends, and
// keeps the samples from the first click on.
class Render {
 public:
  Render(const TrackRequest& request, SimulatedHost& sim, TrackFile& file, AnsweringKeys& keys,
         const std::function<void(double)>& progress)
      : request_(request),
        sim_(sim),
        file_(file),
        keys_(keys),
        progress_(progress),
        preRollFrames_(kPreRollSeconds * request.sampleRate),
        progressFrames_(kProgressSeconds * request.sampleRate),
        nextProgress_(progressFrames_) {}

  void setSource(SampleSource* source) { source_ = source; }

  // Samples of the speaker in order; null samples: that many frames of silence.
  void onSamples(const float* samples, std::uint64_t frames) {
    const std::uint64_t from = speakerFrames_;
    speakerFrames_ += frames;
    if (!started_) {
      if (samples != nullptr) {
        preRoll_.insert(preRoll_.end(), samples, samples + frames);
      } else if (frames > 2 * preRollFrames_) {
        // A long silence before the first click: only its end can be kept.
        preRoll_.assign(preRollFrames_, 0.0f);
        preRollStart_ = speakerFrames_ - preRollFrames_;
      } else {
        preRoll_.resize(preRoll_.size() + frames, 0.0f);
      }
      if (preRoll_.size() > 2 * preRollFrames_) {
        const std::size_t drop = preRoll_.size() - preRollFrames_;
        preRoll_.erase(preRoll_.begin(), preRoll_.begin() + static_cast<std::ptrdiff_t>(drop));
        preRollStart_ += drop;
      }
      return;
    }
    keep(samples, from, frames);
    if (request_.seconds && !ended_ && speakerFrames_ >= secondsEnd_) end(secondsEnd_);
    if (progress_ && speakerFrames_ - firstFrame_ >= nextProgress_) {
      // A long silence may pass several steps at once.
      nextProgress_ = ((speakerFrames_ - firstFrame_) / progressFrames_ + 1) * progressFrames_;
      progress_(partDone());
    }
  }

  void onEvent(std::string_view name, std::string_view fields) {
    if (name == "note-start") {
      lastNoteFrame_ = numberField(fields, 1);
      if (!started_) start(lastNoteFrame_);
    } else if (name == "beat-queued") {
      const auto beat = static_cast<int>(numberField(fields, 0));
      if (beat == 1) ++barsQueued_;
      // The last beat of a bar is queued: the next bar's keys act from its downbeat (the
      // first bar's too, after a count-in).
      if (beat == request_.beatCount && !ended_) {
        press(request_.plan.beforeBar, barsQueued_ + 1 - request_.countInBars);
      }
    } else if (name == "beat-step" && numberField(fields, 0) == 1) {
      onDownbeat();
    }
  }

  // Before the program waits: a run that has stopped leaves nothing in the note queue.
  void beforeWait() {
    if (!ended_ && started_ && source_ != nullptr &&
        source_->framesToNextOnset() == SampleSource::kNoOnset) {
      end(speakerFrames_);
    }
    if (!started_ && sim_.now() > kLongestStart) throw RenderStuck("the run did not start");
    if (ended_ && sim_.now() > endedAt_ + kLongestQuit)
      throw RenderStuck("the program did not end");
  }

  bool ended() const { return ended_; }
  bool writeFailed() const { return writeFailed_; }
  std::uint64_t trackFrames() const { return endFrame_ - firstFrame_; }
  int barsInTrack() const { return barsInTrack_; }

 private:
  void start(std::uint64_t frame) {
    if (frame < preRollStart_) throw RenderStuck("the first click was noticed too late");
    started_ = true;
    firstFrame_ = frame;
    if (request_.seconds) {
      secondsEnd_ =
          frame + static_cast<std::uint64_t>(std::llround(*request_.seconds * request_.sampleRate));
    }
    const std::size_t skip = static_cast<std::size_t>(frame - preRollStart_);
    if (skip < preRoll_.size()) keep(preRoll_.data() + skip, frame, preRoll_.size() - skip);
    preRoll_ = {};
    // The first bar has begun: it counts when the first click sounds, even if the program
    // showed its downbeat a moment before. A count-in's first click is not the first bar's.
    if (request_.countInBars > 0) return;
    if (downbeats_ > 0) barsInTrack_ = 1;
    press(request_.plan.inBar, 1);
  }

  void onDownbeat() {
    ++downbeats_;
    const int bar = downbeats_ - request_.countInBars;  // 0 or less: a bar of the count-in
    if (bar < 1) return;
    if (downbeats_ == 1) {
      if (started_) barsInTrack_ = 1;
      return;  // bar 1: its keys wait for the first click
    }
    const std::uint64_t frame = lastNoteFrame_;
    if (ended_ && frame >= endFrame_) return;
    barsInTrack_ = bar;
    if (ended_) return;
    press(request_.plan.inBar, bar);
    if (request_.bars && bar == *request_.bars + 1) {
      const TrackPlan& plan = request_.plan;
      const bool finalDownbeat = plan.lastBar && !plan.cancelled && *plan.lastBar == *request_.bars;
      barsInTrack_ = *request_.bars;
      // The final downbeat of a finish belongs to the track; the run then stops by itself.
      if (!finalDownbeat) end(frame);
    }
  }

  void keep(const float* samples, std::uint64_t from, std::uint64_t frames) {
    if (writeFailed_) return;
    if (ended_ || request_.seconds) {
      const std::uint64_t limit = ended_ ? endFrame_ : secondsEnd_;
      if (from >= limit) return;
      frames = std::min<std::uint64_t>(frames, limit - from);
    }
    const bool kept = samples != nullptr ? file_.append(samples, static_cast<std::size_t>(frames))
                                         : file_.appendSilence(frames);
    if (!kept) {
      writeFailed_ = true;
      if (!ended_) end(speakerFrames_);
    }
  }

  void press(const std::map<int, std::vector<KeyStroke>>& keys, int bar) {
    const auto found = keys.find(bar);
    if (found != keys.end()) keys_.type(found->second);
  }

  void end(std::uint64_t frame) {
    ended_ = true;
    endFrame_ = std::max(frame, firstFrame_);
    endedAt_ = sim_.now();
    if (progress_) progress_(1.0);
    const KeyStroke quit[] = {keyOfCharacter(kEscape), keyOfCharacter('Q')};
    keys_.type(quit);
  }

  double partDone() const {
    if (request_.seconds) {
      return static_cast<double>(speakerFrames_ - firstFrame_) /
             static_cast<double>(std::max<std::uint64_t>(1, secondsEnd_ - firstFrame_));
    }
    return request_.bars ? static_cast<double>(std::max(0, downbeats_ - 1)) /
                               (*request_.bars + request_.countInBars)
                         : 0;
  }

  const TrackRequest& request_;
  SimulatedHost& sim_;
  TrackFile& file_;
  AnsweringKeys& keys_;
  const std::function<void(double)>& progress_;
  SampleSource* source_ = nullptr;

  std::uint64_t speakerFrames_ = 0;  // rendered by the speaker so far
  std::vector<float> preRoll_;
  std::uint64_t preRollStart_ = 0;
  bool started_ = false;
  std::uint64_t firstFrame_ = 0;
  std::uint64_t secondsEnd_ = 0;
  std::uint64_t lastNoteFrame_ = 0;
  int barsQueued_ = 0;
  int downbeats_ = 0;
  int barsInTrack_ = 0;
  bool ended_ = false;
  std::uint64_t endFrame_ = 0;
  double endedAt_ = 0;
  bool writeFailed_ = false;
  std::size_t preRollFrames_;
  std::uint64_t progressFrames_;
  std::uint64_t nextProgress_;
};

class RenderTrace : public Trace {
 public:
  explicit RenderTrace(Render& render) : render_(render) {}
  void event(std::string_view name, std::string_view fields) override {
    render_.onEvent(name, fields);
  }

 private:
  Render& render_;
};

class RenderWaiter : public Waiter {
 public:
  RenderWaiter(std::unique_ptr<Waiter> inner, Render& render)
      : inner_(std::move(inner)), render_(render) {}
  double wait(double maxSeconds) override {
    render_.beforeWait();
    return inner_->wait(maxSeconds);
  }
  void wake() override { inner_->wake(); }
  void onPass() override { inner_->onPass(); }

 private:
  std::unique_ptr<Waiter> inner_;
  Render& render_;
};

// The simulated sink, telling the render which source it pulls.
class RenderAudio : public AudioSink {
 public:
  RenderAudio(std::unique_ptr<AudioSink> inner, Render& render)
      : inner_(std::move(inner)), render_(render) {}
  bool open() override { return inner_->open(); }
  unsigned sampleRate() const override { return inner_->sampleRate(); }
  void start(SampleSource& source) override {
    render_.setSource(&source);
    inner_->start(source);
  }
  void stop() override {
    render_.setSource(nullptr);
    inner_->stop();
  }
  bool failed() const override { return inner_->failed(); }
  std::string name() const override { return inner_->name(); }

 private:
  std::unique_ptr<AudioSink> inner_;
  Render& render_;
};

// Nobody sees the screen of a render: it is not copied out at all.
class RenderDisplay : public Display {
 public:
  void present(const ScreenView&) override {}
  void bell() override {}
  void hostNotice(std::string_view) override {}
};

// The simulated clock, read once per moment of virtual time: the program reads it several
// times in every pass, and nothing moves in between.
class RenderTime : public TimeSource {
 public:
  RenderTime(std::unique_ptr<TimeSource> inner, const SimulatedHost& sim)
      : inner_(std::move(inner)), sim_(sim) {}
  LocalTime localTime() override {
    if (!cached_ || sim_.now() != cachedAt_) {
      local_ = inner_->localTime();
      cachedAt_ = sim_.now();
      cached_ = true;
    }
    return local_;
  }
  double monotonicSeconds() override { return inner_->monotonicSeconds(); }

 private:
  std::unique_ptr<TimeSource> inner_;
  const SimulatedHost& sim_;
  LocalTime local_;
  double cachedAt_ = 0;
  bool cached_ = false;
};

}  // namespace

TrackResult renderTrack(const TrackRequest& request, const TrackProgram& program,
                        const std::function<void(double)>& progress) {
  TrackResult result;
  const auto cannotWrite = [&](const std::string& reason) {
    result.exitStatus = 1;
    result.message = "rhythmate: cannot write the track " + request.path + ": " + reason;
    return result;
  };
  TrackFile file(request.path, request.sampleRate);
  if (!file.create()) return cannotWrite(file.error());

  SimulatedHost sim(request.sampleRate);
  sim.recordOnsets(false);
  HostPorts& ports = sim.ports();
  ports.volume = request.volume;
  // The first keys answer the dialog, press the first bar's keys on the Main page and start
  // the run. After a count-in the first bar's keys are pressed in its last beat instead.
  std::vector<KeyStroke> script = request.answers;
  if (const auto first = request.plan.beforeBar.find(1);
      request.countInBars == 0 && first != request.plan.beforeBar.end()) {
    script.insert(script.end(), first->second.begin(), first->second.end());
  }
  script.push_back(keyOfCharacter(' '));
  AnsweringKeys& answering = typeInto(ports, script);

  Render render(request, sim, file, answering, progress);
  ports.trace = std::make_unique<RenderTrace>(render);
  ports.waiter = std::make_unique<RenderWaiter>(std::move(ports.waiter), render);
  ports.audio = std::make_unique<RenderAudio>(
      withClickVoice(std::move(ports.audio), request.voice, request.volume), render);
  ports.display = std::make_unique<RenderDisplay>();
  ports.time = std::make_unique<RenderTime>(std::move(ports.time), sim);
  sim.setSampleTap(
      [&render](const float* samples, std::size_t frames) { render.onSamples(samples, frames); });
  if (request.skipSilence) {
    sim.setSilenceTap([&render](std::uint64_t frames) { render.onSamples(nullptr, frames); });
  }

  std::string failure;
  try {
    failure = program(ports, answering);
  } catch (const RenderStuck& stuck) {
    failure = std::string("rhythmate: the track could not be rendered: ") + stuck.what();
  }
  sim.setSampleTap({});
  sim.setSilenceTap({});
  if (!failure.empty()) {
    result.exitStatus = 1;
    result.message = failure;
    return result;
  }
  if (render.writeFailed()) {
    if (file.full()) {
      result.exitStatus = 2;
      result.message = "rhythmate: the track is longer than a WAV file can hold (" +
                       durationText(maxTrackSeconds(request.sampleRate)) + ")";
      return result;
    }
    return cannotWrite(file.error());
  }
  if (!render.ended()) {
    result.exitStatus = 1;
    result.message = "rhythmate: the program ended before the track was complete";
    return result;
  }
  int lastKeyBar = 0;
  for (const auto* keys : {&request.plan.beforeBar, &request.plan.inBar}) {
    if (!keys->empty()) lastKeyBar = std::max(lastKeyBar, keys->rbegin()->first);
  }
  if (lastKeyBar > render.barsInTrack()) {
    result.exitStatus = 2;
    result.message = "rhythmate: bad value for --at: bar " + std::to_string(lastKeyBar) +
                     " lies beyond the track of " + std::to_string(render.barsInTrack()) + " bars";
    return result;
  }
  if (!file.commit(render.trackFrames())) return cannotWrite(file.error());
  result.frames = render.trackFrames();
  result.seconds = static_cast<double>(result.frames) / request.sampleRate;
  return result;
}

}  // namespace rhythmate::host
