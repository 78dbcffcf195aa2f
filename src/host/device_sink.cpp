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

// A fresh stream counts as running once it has asked for samples a few times in a row.
bool runsSteadily(const DeviceStream& stream, double stallSeconds) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < limit) {
    if (stream.requests() >= kRequestsOfARunningStream &&
        monotonicNanoseconds() - stream.lastRequestNanoseconds() < nanosecondsOf(stallSeconds)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace

void DeviceSink::Core::watch() {
  std::unique_lock<std::mutex> lock(mutex);
  const std::int64_t stall = nanosecondsOf(timing.stallSeconds);
  std::int64_t plannedWake = monotonicNanoseconds();
  std::int64_t retryAt = 0;
  while (!stopping) {
    const std::int64_t now = monotonicNanoseconds();
    if (onDevice.load()) {
      if (device->requests() < kRequestsOfARunningStream) {
        plannedWake = now + stall / 2;
        wake.wait_until(lock, steadyAt(plannedWake));
        continue;
      }
      const std::int64_t deadline = device->lastRequestNanoseconds() + stall;
      // Woken far later than planned, this thread was stopped with the whole program
      // (suspended, or starved): the device had no chance to ask, so it is watched anew.
      const bool overslept = now - plannedWake > stall / 2;
      if (now < deadline || overslept) {
        plannedWake = std::max(deadline, now + stall / 4);
        wake.wait_until(lock, steadyAt(plannedWake));
        continue;
      }
      // Lost: the stand-in goes on from the frame the device reached, paced from the moment
      // the device last asked, so the notes keep their grid.
      device->stop();
      silent.startFrom(*source, device->lastRequestNanoseconds());
      onDevice.store(false);
      latency.store(0);
      say("Sound device lost: playing silently");
      std::unique_ptr<DeviceStream> lost = std::move(device);
      inLibrary = true;
      lock.unlock();
      lost.reset();  // closing a hung stream waits until its server answers or is gone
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
    const bool runs =
        fresh && fresh->sampleRate() == rate && runsSteadily(*fresh, timing.stallSeconds);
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
