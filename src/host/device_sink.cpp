#include "host/device_sink.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "host/real_time_source.h"
#include "host/silent_audio_sink.h"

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
  bool stopping = false;
  bool inLibrary = false;  // the watching thread is inside a call that may block
  std::unique_ptr<DeviceStream> device;
  SampleSource* source = nullptr;
  std::string name;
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

// A fresh stream counts as running once it asks for samples at the pace it plays them, for
// a few windows in a row: a server that comes back from a stop first asks for the time it
// missed in a burst, and one that was idle first sleeps.
bool runsSteadily(const DeviceStream& stream) {
  constexpr auto kWindow = std::chrono::milliseconds(100);
  constexpr int kSteadyWindows = 3;
  constexpr int kMostWindows = 50;
  const double expected = std::chrono::duration<double>(kWindow).count() / stream.periodSeconds();
  int steady = 0;
  std::uint64_t before = stream.requests();
  for (int window = 0; window < kMostWindows; ++window) {
    std::this_thread::sleep_for(kWindow);
    const std::uint64_t now = stream.requests();
    const auto asked = static_cast<double>(now - before);
    before = now;
    steady = asked >= 0.7 * expected && asked <= 1.4 * expected ? steady + 1 : 0;
    if (steady == kSteadyWindows) return true;
  }
  return false;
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
  const std::int64_t stall = nanosecondsOf(timing.stallSeconds);
  std::int64_t plannedWake = monotonicNanoseconds();
  std::int64_t retryAt = 0;
  bool armed = false;
  Lag lag;
  while (!stopping) {
    const std::int64_t now = monotonicNanoseconds();
    if (onDevice.load()) {
      if (!armed) {
        armed = device->requests() >= kRequestsOfARunningStream;
        if (armed) lag.restart(*device, now);
        plannedWake = now + stall / 2;
        wake.wait_until(lock, steadyAt(plannedWake));
        continue;
      }
      const std::int64_t deadline = device->lastRequestNanoseconds() + stall;
      // Woken far later than planned (five stall limits), this thread was stopped with the
      // whole program (suspended): the device had no chance to ask, so it is watched anew.
      const bool overslept = now - plannedWake > stall * 5;
      if (overslept) lag.restart(*device, now);
      const std::int64_t behindBy = lag.behind(*device, now);
      if ((now < deadline || overslept) && behindBy <= stall && !device->failed()) {
        plannedWake = std::max(deadline, now + stall / 4);
        wake.wait_until(lock, steadyAt(plannedWake));
        continue;
      }
      // Lost: the stand-in goes on from the frame the device reached, paced from the moment
      // the device last asked (or as far back as it fell behind), so the notes keep their
      // grid.
      device->stop();
      silent.startFrom(*source, now - std::max(now - device->lastRequestNanoseconds(), behindBy));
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
    const bool runs = fresh && fresh->sampleRate() == rate && runsSteadily(*fresh);
    lock.lock();
    inLibrary = false;
    if (stopping || !runs) {
      retryAt = monotonicNanoseconds() + nanosecondsOf(timing.retrySeconds);
      lock.unlock();
      fresh.reset();
      lock.lock();
      continue;
    }
    // Back: the stand-in stops where it is and the device renders on from that frame.
    silent.stop();
    fresh->start(*source);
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
  stop();
}

unsigned DeviceSink::sampleRate() const {
  return core_->rate;
}

void DeviceSink::start(SampleSource& source) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  if (core_->thread.joinable() || core_->stopping) return;
  core_->source = &source;
  core_->device->start(source);
  core_->thread = std::thread([core = core_] { core->watch(); });
}

void DeviceSink::stop() {
  Core& core = *core_;
  std::unique_lock<std::mutex> lock(core.mutex);
  if (!core.thread.joinable()) {
    if (core.device) core.device->stop();
    return;
  }
  core.stopping = true;
  core.wake.notify_all();
  if (core.inLibrary) {
    // The thread waits on a sound server that does not answer; it holds the core alive and
    // touches nothing else when it returns.
    core.thread.detach();
  } else {
    lock.unlock();
    core.thread.join();
    lock.lock();
  }
  if (core.device) core.device->stop();
  lock.unlock();
  core.silent.stop();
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
  if (!core_->onDevice.load(std::memory_order_relaxed)) core_->silent.notesQueued();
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
