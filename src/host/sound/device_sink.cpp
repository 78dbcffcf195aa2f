#include "host/sound/device_sink.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "host/real_time_source.h"
#include "host/signals.h"
#include "host/sound/silent_audio_sink.h"

namespace rhythmate::host {

struct DeviceSink::Core {
  Core(std::unique_ptr<DeviceStream> first, DeviceOpener open, Timing t)
      : opener(std::move(open)),
        timing(t),
        rate(first->sampleRate()),
        silent(rate),
        device(std::move(first)) {
    name = device->name();
    notices.push_back("Sound: " + name);
    hasNotice.store(true);
  }

  void say(std::string text) {
    std::lock_guard<std::mutex> lock(noticeMutex);
    notices.push_back(std::move(text));
    hasNotice.store(true, std::memory_order_release);
  }

  void watch();

  DeviceOpener opener;
  const Timing timing;
  const unsigned rate;
  SilentAudioSink silent;

  std::mutex mutex;  // guards everything below; never held by an audio thread
  std::condition_variable wake;
  bool stopping = false;   // the sink is being destroyed: the watching thread ends
  bool running = false;    // between start() and stop(): the device or the stand-in renders
  unsigned starts = 0;     // start() calls so far: the device is watched anew after each
  bool inLibrary = false;  // the watching thread is inside a call that may block
  std::unique_ptr<DeviceStream> device;
  SampleSource* source = nullptr;
  std::string name;
  bool standingBy = false;  // the program waits at a question
  std::atomic<bool> onDevice{true};
  std::atomic<double> latency{0};

  std::mutex noticeMutex;
  std::deque<std::string> notices;  // oldest first
  std::atomic<bool> hasNotice{false};
  std::thread thread;
};

namespace {

std::chrono::steady_clock::time_point steadyAt(std::int64_t nanoseconds) {
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds));
}

std::int64_t nanosecondsOf(double seconds) {
  return static_cast<std::int64_t>(seconds * 1e9);
}

// A fresh stream fills its buffer at once and may then wait for the server to start playing
// it (an idle server sleeps for up to its longest latency, about 2 s); it is watched for
// stalls, and trusted after a loss, only once it has asked for more than that.
constexpr std::uint64_t kRequestsOfARunningStream = 8;

// Woken this much later than planned (or five stall limits, if less), the watching thread
// was stopped with the program; a machine so loaded that a wait is that late starves the
// device just as much.
constexpr std::int64_t kOversleptNanoseconds = 250000000;

// A fresh stream counts as running once it asks for samples at the pace it plays them, for
// a few windows in a row: a server that comes back from a stop first asks for the time it
// missed in a burst, and one that was idle first sleeps.
bool runsSteadily(const DeviceStream& stream) {
  // A window holds a few requests, however long the stream's are.
  const auto windowLength = std::max<std::chrono::steady_clock::duration>(
      std::chrono::milliseconds(100),
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(3 * stream.periodSeconds())));
  constexpr int kSteadyWindows = 3;
  constexpr int kMostWindows = 50;
  const double expected =
      std::chrono::duration<double>(windowLength).count() / stream.periodSeconds();
  int steady = 0;
  std::uint64_t before = stream.requests();
  for (int window = 0; window < kMostWindows; ++window) {
    std::this_thread::sleep_for(windowLength);
    const std::uint64_t now = stream.requests();
    const auto asked = static_cast<double>(now - before);
    before = now;
    steady = asked >= 0.7 * expected && asked <= 1.4 * expected ? steady + 1 : 0;
    if (steady == kSteadyWindows) return true;
  }
  return false;
}

// A stream that paces the speaker itself (on the steady clock, steered by its server's
// timing) needs no steady asking: it runs once its server reads it. An idle server may first
// sleep for up to about two seconds.
bool becomesReady(const DeviceStream& stream) {
  constexpr auto kLongest = std::chrono::seconds(3);
  constexpr auto kWatch = std::chrono::milliseconds(10);
  const auto until = std::chrono::steady_clock::now() + kLongest;
  while (!stream.readyToSound()) {
    if (stream.failed() || std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kWatch);
  }
  return true;
}

// How far the speaker on a device has fallen behind the clock since it was watched from: the
// time passed less the sound rendered, counted from the least such lag seen (never much below
// zero: the device renders at most a little ahead of the clock, however fast it asks). The
// least lag creeps up by a millisecond a second, so a sound card whose clock runs a little
// slow is no fault; a server that asks ever more slowly (or not at all) is.
class Lag {
 public:
  void restart(const DeviceStream& device, std::int64_t now) {
    since_ = now;
    lastAt_ = now;
    renderedAt_ = device.secondsRendered();
    least_ = 0;
  }
  std::int64_t behind(const DeviceStream& device, std::int64_t now) {
    constexpr double kDriftAllowance = 0.001;  // seconds per second
    const double asked = device.secondsRendered() - renderedAt_;
    const double lag = static_cast<double>(now - since_) * 1e-9 - asked;
    least_ = std::min(least_ + static_cast<double>(now - lastAt_) * 1e-9 * kDriftAllowance, lag);
    lastAt_ = now;
    return nanosecondsOf(lag - least_);
  }

 private:
  std::int64_t since_ = 0;
  std::int64_t lastAt_ = 0;
  double renderedAt_ = 0;
  double least_ = 0;
};

}  // namespace

void DeviceSink::Core::watch() {
  std::unique_lock<std::mutex> lock(mutex);
  // A stream that asks in long pieces is judged over a few of them.
  const auto stallOf = [this](const DeviceStream& stream) {
    constexpr double kStallPeriods = 3;
    return nanosecondsOf(std::max(timing.stallSeconds, kStallPeriods * stream.periodSeconds()));
  };
  std::int64_t stall = stallOf(*device);
  std::int64_t plannedWake = monotonicNanoseconds();
  std::int64_t retryAt = 0;
  // Until armed the device is not judged by its pace: a fresh stream may first wait for its
  // server, and one that was stopped with the program first has to be scheduled again.
  bool armed = false;
  std::int64_t anewAt = -1;  // watched anew from then on (a start, a stop); -1: from open()
  std::uint64_t requestsAnew = 0;
  unsigned watchedStart = 0;
  TimedStops stops;
  Lag lag;
  while (!stopping) {
    if (!running) {
      // Stopped: nothing renders, so there is nothing to watch until the next start.
      wake.wait(lock, [this] { return stopping || running; });
      continue;
    }
    const std::int64_t now = monotonicNanoseconds();
    // Stopped with the whole program, the device had no chance to ask meanwhile: seen by
    // the stop's timing (SIGTSTP), or by a wake far later than planned (a SIGSTOP).
    const bool wasStopped =
        stops.take() > 0 || now - plannedWake > std::min(stall * 5, kOversleptNanoseconds);
    if (onDevice.load() && (starts != watchedStart || wasStopped)) {
      // Started anew (after a stop of the sink or of the whole program): the device's pace
      // is measured from here, not from before the stop, and it has `resume` to ask again.
      // The first start after open() leaves a fresh stream all the time its server takes.
      if (watchedStart != 0) {
        anewAt = now;
        requestsAnew = device->requests();
      }
      watchedStart = starts;
      armed = false;
    }
    if (onDevice.load()) {
      stall = stallOf(*device);
      // After a stop the device has this long to ask again: a stream that asks in long
      // pieces, as long as it has to stall.
      const std::int64_t resume = std::max(nanosecondsOf(timing.resumeSeconds), stall);
      std::int64_t lastAsked = device->lastRequestNanoseconds();
      std::int64_t behindBy = 0;
      if (!armed) {
        const std::uint64_t asked = device->requests();
        // A stream that paces the speaker itself says when its server plays it; another has
        // run once it has asked for a while.
        const bool running =
            device->pacesItself() ? device->readyToSound() : asked >= kRequestsOfARunningStream;
        armed = running && asked >= requestsAnew + 2;
        if (armed) {
          lag.restart(*device, now);
        } else if ((anewAt < 0 || now - anewAt < resume) && !device->failed()) {
          plannedWake = now + stall / 2;
          wake.wait_until(lock, steadyAt(plannedWake));
          continue;
        }
        lastAsked = std::max(lastAsked, anewAt);
      }
      if (armed) {
        const std::int64_t deadline = lastAsked + stall;
        behindBy = lag.behind(*device, now);
        if (now < deadline && behindBy <= stall && !device->failed()) {
          plannedWake = std::max(deadline, now + stall / 4);
          wake.wait_until(lock, steadyAt(plannedWake));
          continue;
        }
      }
      // Lost: the stand-in goes on from the frame the device reached, paced from the moment
      // the device last asked (or as far back as it fell behind, but never from before a
      // stop), so the notes keep their grid; a stream that paces the speaker itself has
      // rendered it up to now.
      device->stop();
      silent.startFrom(*source,
                       device->pacesItself() ? now : now - std::max(now - lastAsked, behindBy));
      onDevice.store(false);
      latency.store(0);
      say("Sound device lost: playing silently");
      std::unique_ptr<DeviceStream> lost = std::move(device);
      inLibrary = true;
      lock.unlock();
      lost->closeWaiting();  // a hung stream's server may take its time to answer
      lost.reset();
      lock.lock();
      inLibrary = false;
      retryAt = monotonicNanoseconds() + nanosecondsOf(timing.retrySeconds);
      continue;
    }
    if (now < retryAt) {
      wake.wait_until(lock, steadyAt(retryAt));
      continue;
    }
    inLibrary = true;
    lock.unlock();
    std::unique_ptr<DeviceStream> fresh = opener(rate);
    const bool runs = fresh && fresh->sampleRate() == rate &&
                      (fresh->pacesItself() ? becomesReady(*fresh) : runsSteadily(*fresh));
    lock.lock();
    inLibrary = false;
    if (stopping || !runs) {
      retryAt = monotonicNanoseconds() + nanosecondsOf(timing.retrySeconds);
      lock.unlock();
      fresh.reset();
      lock.lock();
      continue;
    }
    // Back: the stand-in stops where it is and the device renders on from that frame (or,
    // while the sink is stopped, from the next start).
    silent.stop();
    fresh->standBy(standingBy);
    if (running) fresh->start(*source);
    device = std::move(fresh);
    name = device->name();
    latency.store(device->outputLatency());
    onDevice.store(true);
    plannedWake = monotonicNanoseconds();
    lag.restart(*device, plannedWake);
    say("Sound back: " + name);
  }
}

DeviceSink::DeviceSink(std::unique_ptr<DeviceStream> first, DeviceOpener opener, Timing timing)
    : core_(std::make_shared<Core>(std::move(first), std::move(opener), timing)) {
  core_->latency.store(core_->device->outputLatency());
}

DeviceSink::~DeviceSink() {
  Core& core = *core_;
  std::unique_lock<std::mutex> lock(core.mutex);
  core.running = false;
  core.stopping = true;
  core.wake.notify_all();
  if (core.thread.joinable()) {
    if (core.inLibrary) {
      // The thread waits on a sound server that does not answer; it holds the core alive
      // and touches nothing else when it returns.
      core.thread.detach();
    } else {
      lock.unlock();
      core.thread.join();
      lock.lock();
    }
  }
  if (core.device) core.device->stop();
  core.silent.stop();
}

unsigned DeviceSink::sampleRate() const {
  return core_->rate;
}

void DeviceSink::start(SampleSource& source) {
  Core& core = *core_;
  std::lock_guard<std::mutex> lock(core.mutex);
  if (core.running || core.stopping) return;
  core.source = &source;
  core.running = true;
  ++core.starts;
  // Whichever renders now goes on: the device, or the stand-in while the device is lost.
  if (core.onDevice.load() && core.device) {
    core.device->start(source);
  } else {
    core.silent.start(source);
  }
  if (!core.thread.joinable()) {
    core.thread = std::thread([shared = core_] {
      holdJobControlSignals();
      shared->watch();
    });
  }
  core.wake.notify_all();
}

void DeviceSink::stop() {
  Core& core = *core_;
  // Under the lock: the watching thread hands the speaker over only while it holds it, so
  // neither the device nor the stand-in can be started behind this.
  std::lock_guard<std::mutex> lock(core.mutex);
  if (!core.running) return;
  core.running = false;
  if (core.device) core.device->stop();
  core.silent.stop();
  core.wake.notify_all();
}

std::string DeviceSink::name() const {
  if (!core_->onDevice.load()) return core_->silent.name();
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->name;
}

double DeviceSink::outputLatency() const {
  return core_->latency.load();
}

void DeviceSink::notesQueued() {
  Core& core = *core_;
  if (!core.onDevice.load(std::memory_order_relaxed)) {
    core.silent.notesQueued();
    return;
  }
  std::lock_guard<std::mutex> lock(core.mutex);
  if (core.device) core.device->notesQueued();
}

bool DeviceSink::takeSoundEvent(SoundEvent& event) {
  Core& core = *core_;
  if (!core.onDevice.load(std::memory_order_relaxed)) return false;
  // Asked at every check point: while the watching thread holds the device, the events wait
  // for the next one rather than the program's pass.
  std::unique_lock<std::mutex> lock(core.mutex, std::try_to_lock);
  return lock.owns_lock() && core.device && core.device->takeSoundEvent(event);
}

void DeviceSink::standBy(bool on) {
  Core& core = *core_;
  std::lock_guard<std::mutex> lock(core.mutex);
  core.standingBy = on;
  if (core.device) core.device->standBy(on);
}

double DeviceSink::heardAt(std::uint64_t speakerFrame) const {
  Core& core = *core_;
  if (!core.onDevice.load(std::memory_order_relaxed)) return -1;
  std::lock_guard<std::mutex> lock(core.mutex);
  return core.device ? core.device->heardAt(speakerFrame) : -1;
}

bool DeviceSink::readyToSound() const {
  Core& core = *core_;
  if (!core.onDevice.load(std::memory_order_relaxed)) return true;
  std::lock_guard<std::mutex> lock(core.mutex);
  return !core.device || core.device->readyToSound();
}

std::string DeviceSink::takeNotice() {
  if (!core_->hasNotice.load(std::memory_order_acquire)) return {};
  std::lock_guard<std::mutex> lock(core_->noticeMutex);
  if (core_->notices.empty()) return {};
  std::string notice = std::move(core_->notices.front());
  core_->notices.pop_front();
  core_->hasNotice.store(!core_->notices.empty(), std::memory_order_relaxed);
  return notice;
}

bool DeviceSink::onDevice() const {
  return core_->onDevice.load();
}

}  // namespace rhythmate::host
