#include "host/sound/pulse_stream.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "host/real_time_source.h"
#include "host/signals.h"
#include "host/sound/precise_timer.h"
#include "host/sound/sound_devices.h"
#include "host/sound/speaker_pacer.h"
#include "host/sound/stream_grid.h"
#include "host/sound/stream_lead.h"

namespace rhythmate::host {
namespace {

// A server that does not answer within this time counts as absent.
constexpr std::int64_t kAnswerLimitNanoseconds = 2000000000;
// The server's read place is asked for this often: the sink's clock and the steady clock
// drift apart slowly, and the clicks follow the sink's.
constexpr std::int64_t kTimingEveryNanoseconds = 1000000000;
// Until the sink reads the stream, its timing is asked this often, so that a run waiting
// for the sound starts as soon as it can.
constexpr std::int64_t kBeginWatchNanoseconds = 10000000;
// After a report that could not tell where the server plays (it has just come back from a
// stop, or jumped), the next is asked this soon.
constexpr std::int64_t kRecheckNanoseconds = 20000000;
// Sound events kept for the program thread until it takes them; more are counted only.
constexpr std::size_t kMostEvents = 64;
// The longest run of sound written in one piece (a long tone is written in several).
constexpr double kLongestWriteSeconds = 1.0;

constexpr std::size_t kFrameBytes = sizeof(float);

// The stream's buffer: requests of kRequestSeconds, two of them queued, and the sink's own
// buffer besides (the server takes the sink's share out of the queue's length).
pa_buffer_attr bufferFor(double sinkSeconds, const pa_sample_spec& format) {
  pa_buffer_attr buffer{};
  buffer.maxlength = static_cast<std::uint32_t>(-1);
  buffer.minreq = static_cast<std::uint32_t>(
      pa_usec_to_bytes(static_cast<pa_usec_t>(PulseStream::kRequestSeconds * 1e6), &format));
  buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(
      static_cast<pa_usec_t>((2 * PulseStream::kRequestSeconds + 2 * sinkSeconds) * 1e6), &format));
  buffer.prebuf = 0;  // plays at once, and goes on through a gap
  buffer.fragsize = static_cast<std::uint32_t>(-1);
  return buffer;
}

// The sink's share of the length asked for, as the server gave it: never taken for less
// than asked.
double sinkShareOf(const pa_buffer_attr& asked, const pa_buffer_attr& given, double askedSeconds,
                   unsigned rate) {
  if (given.tlength >= asked.tlength) return askedSeconds;
  return std::max(askedSeconds,
                  static_cast<double>(asked.tlength - given.tlength) / kFrameBytes / rate);
}

// The CLOCK_MONOTONIC moment a timing report held. A local server stamps it with its own
// clock, which counts even when a busy machine delays the question or the answer; else it
// was true somewhere between the two.
std::int64_t reportMoment(const pa_timing_info& timing, std::int64_t asked, std::int64_t now) {
  if (timing.synchronized_clocks == 0) return asked + (now - asked) / 2;
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  const std::int64_t wallNow = static_cast<std::int64_t>(wall.tv_sec) * 1000000000 + wall.tv_nsec;
  const std::int64_t stamped = static_cast<std::int64_t>(timing.timestamp.tv_sec) * 1000000000 +
                               static_cast<std::int64_t>(timing.timestamp.tv_usec) * 1000;
  return std::clamp(now - (wallNow - stamped), asked, now);
}

pa_usec_t microsecondsOf(std::int64_t nanoseconds) {
  return static_cast<pa_usec_t>(std::max<std::int64_t>(nanoseconds, 0) / 1000);
}

}  // namespace

struct PulseStream::Connection : SpeakerPacer::Output {
  explicit Connection(unsigned rate)
      : pacer(rate, aheadFramesAt(rate)), grid(rate, 0, 0), rate(rate) {}

  // A tone is written up to a request's length ahead: the queue never grows past its
  // length for it, so the server keeps asking at its pace.
  static std::uint64_t aheadFramesAt(unsigned rate) {
    return static_cast<std::uint64_t>(kRequestSeconds * rate);
  }

  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  // Paces the speaker and writes its clicks, on time to the microsecond; it takes the
  // mainloop's lock for each pass.
  std::unique_ptr<PreciseTimer> pacerTimer;

  SpeakerPacer pacer;
  StreamGrid grid;  // the speaker's frames in the stream, and the place heard
  unsigned rate;
  SampleSource* source = nullptr;         // while started
  std::uint64_t speakerFrameAtStart = 0;  // the speaker's frame that is the pacer's frame 0
  std::int64_t queuedAt = -1;

  // Stream places in frames. The server's write place is ours: only this stream writes.
  std::int64_t writePlace = 0;
  std::int64_t timingAskedAt = -1;
  std::int64_t nextTimingAt = 0;
  std::int64_t recheckAt = -1;  // a report wanted soon (-1: none)

  // The sound of one advance, gathered into one write.
  std::vector<float> gathered;
  std::uint64_t gatheredFirst = 0;  // speaker frame of gathered[0]

  std::atomic<bool> broken{false};
  std::atomic<std::int64_t> lastRequest{0};
  std::atomic<std::uint64_t> requestCount{0};
  std::atomic<std::int64_t> framesAsked{0};  // since start()
  std::atomic<bool> reading{false};          // the sink reads the stream at the short latency
  // How far ahead the clicks go and how long a buffer the sink keeps: short for a run's
  // first note, long while it plays. The slowest answer of the server lately widens the
  // margin beyond the sink's buffer; the output latency is the two together.
  StreamLead lead{StreamLead::kQuickSinkSeconds};
  double slowestAnswer = 0;
  double margin = StreamLead::kQuickMarginSeconds;
  std::atomic<double> latency{StreamLead::kQuickSinkSeconds + StreamLead::kQuickMarginSeconds};
  pa_buffer_attr askedBuffer{};  // the buffer asked for last
  int bufferAsks = 0;            // asked for, not yet taken by the server
  bool soundWritten = false;     // since the run's lead was last looked at

  // Standing by (a question waits): the sink's buffer is long, so the server wakes only a
  // few times a second. Back from it, the sink keeps its long buffer until the end of the
  // piece it has taken; the speaker is anchored anew once that has passed.
  bool standingBy = false;
  std::int64_t liveSince = -1;  // back from standing by, not yet anchored anew; -1: anchored

  // Sound events for the program thread, oldest first (touched under the lock).
  SoundEvent events[kMostEvents];
  std::size_t eventCount = 0;
  std::atomic<bool> hasEvents{false};

  void tell(SoundEvent::Kind kind, std::int64_t frame, std::int64_t frames) {
    if (eventCount == kMostEvents) return;
    events[eventCount++] = SoundEvent{kind, frame, frames};
    hasEvents.store(true, std::memory_order_release);
  }

  // --- mainloop thread (or any thread holding the lock) ---
  bool accept(const float* samples, std::size_t frames, std::uint64_t firstFrame) override {
    if (gathered.empty()) {
      // Silence needs no write: the stream holds silence already. (Nor is the silence
      // before a click written: that part of the stream may have been read already.)
      const float* end = samples + frames;
      const float* sound = std::find_if(samples, end, [](float s) { return s != 0.0f; });
      if (sound == end) return true;
      const auto skipped = static_cast<std::size_t>(sound - samples);
      gatheredFirst = firstFrame + skipped;
      gathered.insert(gathered.end(), sound, end);
      return true;
    } else if (gatheredFirst + gathered.size() != firstFrame ||
               gathered.size() + frames > static_cast<std::size_t>(kLongestWriteSeconds * rate)) {
      writeGathered();
      return accept(samples, frames, firstFrame);
    }
    gathered.insert(gathered.end(), samples, samples + frames);
    return true;
  }

  // Silence at the write place, in the server's own memory.
  void writeSilence(std::int64_t frames) {
    auto bytes = static_cast<std::size_t>(std::max<std::int64_t>(frames, 0)) * kFrameBytes;
    while (bytes > 0) {
      void* data = nullptr;
      std::size_t length = bytes;
      if (pa_stream_begin_write(stream, &data, &length) < 0 || data == nullptr || length == 0)
        return;
      length -= length % kFrameBytes;
      std::memset(data, 0, length);
      if (pa_stream_write(stream, data, length, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
      const auto written = static_cast<std::int64_t>(length / kFrameBytes);
      writePlace += written;
      if (source != nullptr) framesAsked.fetch_add(written, std::memory_order_relaxed);
      bytes -= std::min(bytes, length);
    }
  }

  // Writes the gathered sound at its place, over the silence queued there, and the
  // silence after it again up to the write place, so the server's queue keeps its length.
  void writeGathered() {
    if (gathered.empty() || stream == nullptr) return;
    const std::int64_t place = grid.placeOf(gatheredFirst);
    if (grid.passed(place, monotonicNanoseconds())) {
      // Too late for its place: heard later it would be off the beat's grid, so it is not
      // heard at all, and the trace says so. (The stream holds silence there already.)
      tell(SoundEvent::Kind::ClickCut, static_cast<std::int64_t>(gatheredFirst),
           static_cast<std::int64_t>(gathered.size()));
      gathered.clear();
      return;
    }
    // The sink read past the queue's end (the program was stopped, and the server read on):
    // the queue is first filled up to the click with silence. The server counts what is
    // written, not where, against what it asks for; a click written far past the queue's
    // end would leave it asking for that stretch again, and the queue that much too long.
    if (place > writePlace) writeSilence(place - writePlace);
    const std::int64_t end = place + static_cast<std::int64_t>(gathered.size());
    // (Within the room reserved at open: nothing is allocated on the mainloop's thread.)
    if (end < writePlace &&
        static_cast<std::size_t>(writePlace - end) <= gathered.capacity() - gathered.size()) {
      gathered.resize(gathered.size() + static_cast<std::size_t>(writePlace - end), 0.0f);
    }
    const std::int64_t offset =
        std::max<std::int64_t>(place, 0) * static_cast<std::int64_t>(kFrameBytes);
    pa_stream_write(stream, gathered.data(), gathered.size() * kFrameBytes, nullptr, offset,
                    PA_SEEK_ABSOLUTE);
    writePlace = std::max(writePlace, place + static_cast<std::int64_t>(gathered.size()));
    gathered.clear();
    soundWritten = true;
  }

  // at < 0: no wake planned.
  void schedule(std::int64_t at) {
    if (pacerTimer) pacerTimer->setAt(at);
  }

  // Until the sink reads the stream (an idle null sink sleeps for a while first) nothing is
  // paced: the notes wait, as they would for a device that has not begun to ask.
  bool pacing() const { return source != nullptr && grid.moving() && !standingBy && liveSince < 0; }

  // Pacing starts at `from` (now, or when what the last start rendered ahead runs out),
  // the first frame a lead ahead of the place the sink reads then.
  void beginPacing(std::int64_t now, std::int64_t from) {
    pacer.restart(from);
    grid.anchor(now, from);
    speakerFrameAtStart = source->framesRendered();
    gathered.clear();
    queuedAt = -1;
    pace(now);
  }

  // Renders and writes what is due at `now`.
  void advance(std::int64_t now) {
    const std::int64_t originBefore = pacer.origin();
    pacer.advance(*source, *this, now, queuedAt);
    queuedAt = -1;
    if (const std::int64_t stopped = pacer.origin() - originBefore; stopped != 0) {
      // The program was stopped, and the sink read on meanwhile: the speaker's frames go
      // that much further on in the stream, and the next report says exactly where.
      grid.skipStopped(stopped);
      askTiming(now);
    }
    writeGathered();
  }

  void pace(std::int64_t now) {
    if (lead.settle(now)) placeAhead(lead.leadSinkSeconds(), lead.guardSinkSeconds());
    if (recheckAt >= 0 && now >= recheckAt) {
      recheckAt = -1;
      askTiming(now);
    }
    if (!grid.moving() || liveSince >= 0) {
      // Not read yet (or still at the long latency): asked again soon, so the first note can
      // begin once the sink reads at the short one.
      askTiming(now);
      schedule(now + kBeginWatchNanoseconds);
      return;
    }
    if (pacing()) {
      advance(now);
      followRun(now);
    }
    scheduleNext(now);
  }

  // The next wake: the pacer's, the end of the sink's long piece once it is asked short, and
  // a report wanted soon.
  void scheduleNext(std::int64_t now) {
    std::int64_t at = -1;
    if (pacing()) at = pacer.wakeAt() >= 0 ? pacer.wakeAt() : now;
    for (const std::int64_t also : {lead.settleAt(), recheckAt}) {
      if (also >= 0) at = at < 0 ? also : std::min(at, also);
    }
    schedule(at);
  }

  // Once a run's first note is written, the run goes steadily; at rest, quickly again.
  void followRun(std::int64_t now) {
    const bool wrote = soundWritten;
    soundWritten = false;
    if (wrote) {
      const double guardBefore = lead.guardSinkSeconds();
      if (!lead.noteWritten()) return;
      // What the longer lead makes due at once is written while the sink's buffer is still
      // the short one, and only then is the long one asked for: the server takes the two
      // in that order.
      placeAhead(lead.leadSinkSeconds(), guardBefore);
      advance(now);
      soundWritten = false;
      placeAhead(lead.leadSinkSeconds(), lead.guardSinkSeconds());
      askSinkBuffer(lead.askedSinkSeconds());
    } else if (source->atRest() && lead.atRest()) {
      askSinkBuffer(lead.askedSinkSeconds());
    }
  }

  void askSinkBuffer(double sinkSeconds) {
    if (stream == nullptr) return;
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, rate, 1};
    askedBuffer = bufferFor(sinkSeconds, format);
    if (pa_operation* asked =
            pa_stream_set_buffer_attr(stream, &askedBuffer, onBufferTaken, this)) {
      ++bufferAsks;
      pa_operation_unref(asked);
    }
  }

  static void onBufferTaken(pa_stream*, int success, void* user) {
    auto* self = static_cast<Connection*>(user);
    if (self->bufferAsks > 0 && --self->bufferAsks > 0) return;  // a later ask is on its way
    if (success != 0 && self->stream != nullptr) self->bufferTaken();
  }

  // The server has taken the buffer asked for last: the sink's share as it gave it.
  void bufferTaken() {
    const std::int64_t now = monotonicNanoseconds();
    double share = lead.askedSinkSeconds();
    if (const pa_buffer_attr* given = pa_stream_get_buffer_attr(stream)) {
      share = sinkShareOf(askedBuffer, *given, share, rate);
    }
    const double guardBefore = lead.guardSinkSeconds();
    lead.bufferTaken(now, share);
    if (lead.guardSinkSeconds() != guardBefore) {
      placeAhead(lead.leadSinkSeconds(), lead.guardSinkSeconds());
    }
    scheduleNext(now);
  }

  void askTiming(std::int64_t now) {
    if (stream == nullptr || timingAskedAt >= 0) return;
    if (pa_operation* asked = pa_stream_update_timing_info(stream, onTiming, this)) {
      timingAskedAt = now;
      pa_operation_unref(asked);
    }
  }

  // The server's read place against the steady clock: it steers when the speaker is
  // rendered, never where its frames go in the stream.
  void tookTiming() {
    const std::int64_t now = monotonicNanoseconds();
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    const std::int64_t asked = timingAskedAt;
    timingAskedAt = -1;
    nextTimingAt = now + kTimingEveryNanoseconds;
    if (timing == nullptr || asked < 0 || timing->read_index_corrupt != 0) return;
    bool began = !grid.moving() && timing->playing != 0;
    // The place heard: what the server has read, less what its sink holds yet. It moves on
    // smoothly, where the read place jumps a sink's buffer at a time.
    const std::int64_t held =
        static_cast<std::int64_t>(static_cast<double>(timing->sink_usec) * 1e-6 * rate);
    grid.report(timing->read_index / static_cast<std::int64_t>(kFrameBytes) - held,
                reportMoment(*timing, asked, now), timing->playing != 0);
    if (standingBy) return;
    if (liveSince >= 0 && grid.moving()) {
      // The sink takes the short latency at the end of the long piece it has taken.
      const bool settled =
          static_cast<double>(timing->sink_usec) * 1e-6 <= 2 * lead.leadSinkSeconds() ||
          static_cast<double>(now - liveSince) * 1e-9 >= kStandBySinkSeconds;
      if (!settled) return;
      liveSince = -1;
      began = true;
    }
    reading.store(grid.moving(), std::memory_order_release);

    if (source == nullptr) return;
    if (began) {
      // Nothing sounds before the sink reads, nor while standing by: the grid starts here.
      beginPacing(now, std::max(now, pacer.renderedUntil()));
      return;
    }
    followAnswerTime(now - asked);
    const StreamGrid::Steer steer = grid.steer(now, pacer.origin());
    if (grid.unsettled()) {
      recheckAt = now + kRecheckNanoseconds;
      scheduleNext(now);
    }
    if (steer.originShift == 0) return;
    pacer.shiftOrigin(steer.originShift);
    if (steer.jump) {
      tell(SoundEvent::Kind::StreamJump, static_cast<std::int64_t>(pacer.rendered()), steer.frames);
    }
    // The next note's moment moved with the origin.
    schedule(now);
  }

  // The sink takes the stream up to its whole buffer ahead of the place heard now: a click
  // goes beyond that by the write margin, and one that can no longer reach the sink within
  // the delivery room before its place may be taken is cut. Both follow how quickly the
  // server answers: each answer is a round trip through the same threads that a click's
  // write passes.
  // The write margin that the answers of late and the run's lead call for.
  double wantedMargin() const {
    const double least = lead.leastMarginSeconds();
    return std::clamp(slowestAnswer + 0.0005, least, std::max(least, kLongestWriteMarginSeconds));
  }

  void placeAhead(double leadSinkSeconds, double guardSinkSeconds) {
    margin = wantedMargin();
    const double delivery = std::clamp(slowestAnswer, kDeliverySeconds, margin / 2);
    const auto frames = static_cast<std::int64_t>((leadSinkSeconds + margin) * rate);
    const std::int64_t change = frames - grid.lead();
    grid.setLead(frames, static_cast<std::int64_t>((guardSinkSeconds + delivery) * rate));
    // Frames due from now on go that much further ahead: they are rendered that much sooner.
    if (change != 0) pacer.shiftOrigin(-change * 1000000000 / static_cast<std::int64_t>(rate));
    latency.store(leadSinkSeconds + margin, std::memory_order_relaxed);
  }

  void followAnswerTime(std::int64_t answerNanoseconds) {
    // Forgets a slow answer over several seconds of reports, one a second.
    constexpr double kKept = 0.9;
    slowestAnswer = std::max(static_cast<double>(answerNanoseconds) * 1e-9, slowestAnswer * kKept);
    if (std::abs(wantedMargin() - margin) < 0.00025) return;
    placeAhead(lead.leadSinkSeconds(), lead.guardSinkSeconds());
    scheduleNext(monotonicNanoseconds());
  }

  static void onTiming(pa_stream*, int success, void* user) {
    auto* self = static_cast<Connection*>(user);
    if (success != 0) {
      self->tookTiming();
    } else {
      self->timingAskedAt = -1;
    }
    pa_threaded_mainloop_signal(self->loop, 0);
  }

  static void onRequest(pa_stream*, std::size_t bytes, void* user) {
    auto* self = static_cast<Connection*>(user);
    const std::int64_t now = monotonicNanoseconds();
    self->lastRequest.store(now, std::memory_order_relaxed);
    self->requestCount.fetch_add(1, std::memory_order_relaxed);
    // Silence at the end of the queue; clicks are written over it as they come due.
    self->writeSilence(static_cast<std::int64_t>(bytes / kFrameBytes));
    // A sink that has only now begun to read is told at once.
    if (now >= self->nextTimingAt || !self->grid.moving()) self->askTiming(now);
  }

  static void onContextState(pa_context* context, void* user) {
    auto* self = static_cast<Connection*>(user);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) self->broken.store(true);
    pa_threaded_mainloop_signal(self->loop, 0);
  }

  static void onStreamState(pa_stream* stream, void* user) {
    auto* self = static_cast<Connection*>(user);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) self->broken.store(true);
    pa_threaded_mainloop_signal(self->loop, 0);
  }

  struct SinkAnswer {
    pa_threaded_mainloop* loop = nullptr;
    bool done = false;
    bool found = false;
    unsigned rate = 0;
    std::string description;
  };

  static void onSinkInfo(pa_context*, const pa_sink_info* info, int last, void* user) {
    auto* answer = static_cast<SinkAnswer*>(user);
    if (last != 0) {
      answer->done = true;
    } else if (info != nullptr) {
      answer->found = true;
      answer->rate = info->sample_spec.rate;
      answer->description = info->description != nullptr ? info->description : "";
    }
    pa_threaded_mainloop_signal(answer->loop, 0);
  }

  static void onDeadline(pa_mainloop_api*, pa_time_event*, const timeval*, void* user) {
    auto* self = static_cast<Connection*>(user);
    self->pastDeadline = true;
    pa_threaded_mainloop_signal(self->loop, 0);
  }

  // Waits under the lock until `ready` holds; false when the stream broke or the server
  // did not answer in time.
  template <typename Ready>
  bool waitFor(Ready ready) {
    while (!ready()) {
      if (broken.load() || pastDeadline) return false;
      pa_threaded_mainloop_wait(loop);
    }
    return true;
  }

  bool pastDeadline = false;

  // Not under the mainloop's lock: the pacing thread may be waiting for it.
  void close() {
    if (loop == nullptr) return;
    pacerTimer.reset();
    pa_threaded_mainloop_stop(loop);
    if (stream != nullptr) {
      pa_stream_set_write_callback(stream, nullptr, nullptr);
      pa_stream_set_state_callback(stream, nullptr, nullptr);
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
      stream = nullptr;
    }
    if (context != nullptr) {
      pa_context_set_state_callback(context, nullptr, nullptr);
      pa_context_disconnect(context);
      pa_context_unref(context);
      context = nullptr;
    }
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
  }
};

namespace {

// Holds the mainloop's lock for a scope.
class Locked {
 public:
  explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~Locked() { pa_threaded_mainloop_unlock(loop_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

}  // namespace

PulseStream::PulseStream(std::string sink, unsigned sampleRate)
    : sink_(std::move(sink)), rate_(sampleRate), name_(systemName(SoundSystem::Pulse)) {}

PulseStream::~PulseStream() {
  if (!connection_) return;
  PulseStream::stop();
  connection_->close();
}

bool PulseStream::open() {
  if (connection_) return true;
  quietSoundLibraries();
  QuietStandardError quiet;
  auto c = std::make_unique<Connection>(rate_ != 0 ? rate_ : 48000);
  c->loop = pa_threaded_mainloop_new();
  if (c->loop == nullptr) return false;
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(c->loop);
  c->context = pa_context_new(api, "RHYTHMATE");
  if (c->context == nullptr) {
    c->close();
    return false;
  }
  pa_context_set_state_callback(c->context, Connection::onContextState, c.get());
  if (pa_context_connect(c->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    c->close();
    return false;
  }
  {
    // The mainloop's thread inherits this mask: it never takes a stop, a continue or a
    // resize meant for the program thread.
    sigset_t before;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    holdJobControlSignals();
    const int started = pa_threaded_mainloop_start(c->loop);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (started < 0) {
      c->close();
      return false;
    }
  }
  bool opened = false;
  {
    Locked lock(c->loop);
    // The pacing thread takes the mainloop's lock for each pass: were the mainloop's thread
    // an ordinary one, a busy machine could hold it back with the lock taken, and the pacing
    // with it.
    pa_mainloop_api_once(
        api, [](pa_mainloop_api*, void*) { askLowestRealTimePriority(); }, nullptr);
    pa_time_event* limit = pa_context_rttime_new(
        c->context, microsecondsOf(monotonicNanoseconds() + kAnswerLimitNanoseconds),
        Connection::onDeadline, c.get());
    opened = [&] {
      if (!c->waitFor([&] { return pa_context_get_state(c->context) == PA_CONTEXT_READY; })) {
        return false;
      }
      // The sink named, else the one libpulse plays to when none is named.
      const char* chosen = std::getenv("PULSE_SINK");
      const std::string target = !sink_.empty()                         ? sink_
                                 : chosen != nullptr && *chosen != '\0' ? std::string(chosen)
                                                                        : "@DEFAULT_SINK@";
      Connection::SinkAnswer answer;
      answer.loop = c->loop;
      if (pa_operation* asked = pa_context_get_sink_info_by_name(c->context, target.c_str(),
                                                                 Connection::onSinkInfo, &answer)) {
        pa_operation_unref(asked);
      }
      if (!c->waitFor([&] { return answer.done; }) || !answer.found) return false;
      if (rate_ == 0) rate_ = answer.rate != 0 ? answer.rate : 48000;
      c->rate = rate_;
      c->pacer = SpeakerPacer(rate_, Connection::aheadFramesAt(rate_));
      // The longest piece, and the queued silence after it.
      c->gathered.reserve(
          static_cast<std::size_t>((kLongestWriteSeconds + 4 * kRequestSeconds) * rate_));
      name_ = deviceTitle(SoundSystem::Pulse, answer.description);

      const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, rate_, 1};
      c->stream = pa_stream_new(c->context, "RHYTHMATE", &format, nullptr);
      if (c->stream == nullptr) return false;
      pa_stream_set_state_callback(c->stream, Connection::onStreamState, c.get());
      pa_stream_set_write_callback(c->stream, Connection::onRequest, c.get());
      const pa_buffer_attr buffer = bufferFor(StreamLead::kQuickSinkSeconds, format);
      const char* device = sink_.empty() ? nullptr : sink_.c_str();
      if (pa_stream_connect_playback(c->stream, device, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr,
                                     nullptr) < 0) {
        return false;
      }
      if (!c->waitFor([&] { return pa_stream_get_state(c->stream) == PA_STREAM_READY; })) {
        return false;
      }
      if (const pa_buffer_attr* given = pa_stream_get_buffer_attr(c->stream)) {
        period_ = static_cast<double>(given->minreq) / kFrameBytes / rate_;
        // The server gives the sink its share of the length asked for: the sink's buffer.
        // A click is played when the place heard reaches it, a lead after its note began.
        c->lead = StreamLead(sinkShareOf(buffer, *given, StreamLead::kQuickSinkSeconds, rate_));
      }
      c->grid = StreamGrid(rate_, 0, 0);
      c->placeAhead(c->lead.leadSinkSeconds(), c->lead.guardSinkSeconds());
      // Where the server reads, before any click is placed by it.
      c->askTiming(monotonicNanoseconds());
      if (!c->waitFor([&] { return c->grid.known(); })) return false;
      Connection* paced = c.get();
      c->pacerTimer = std::make_unique<PreciseTimer>([paced](std::int64_t now) {
        Locked pass(paced->loop);
        paced->pace(now);
      });
      // Watched until the sink reads, so that readyToSound() turns true at once.
      c->schedule(monotonicNanoseconds());
      return true;
    }();
    if (limit != nullptr) api->time_free(limit);
    c->lastRequest.store(monotonicNanoseconds());
  }
  if (!opened) {
    c->close();
    return false;
  }
  connection_ = std::move(c);
  return true;
}

void PulseStream::start(SampleSource& source) {
  if (!connection_) return;
  Connection& c = *connection_;
  Locked lock(c.loop);
  if (c.source != nullptr) return;
  const std::int64_t now = monotonicNanoseconds();
  c.framesAsked.store(0, std::memory_order_relaxed);
  c.source = &source;
  c.askTiming(now);
  // A start soon after a stop goes on where the last start's rendered frames ran out.
  c.beginPacing(now, std::max(now, c.pacer.renderedUntil()));
}

void PulseStream::stop() {
  if (!connection_) return;
  Connection& c = *connection_;
  Locked lock(c.loop);
  if (c.source == nullptr) return;
  // Up to the moment of the stop: whoever pulls the speaker next goes on from there.
  const std::int64_t now = monotonicNanoseconds();
  if (c.pacing()) c.advance(now);
  c.source = nullptr;
  c.queuedAt = -1;
  // A stop is no rest (the program stops and starts the sink around a stop of its own): the
  // lead stays, so a run going on after it is heard as far behind its beats as before.
  c.soundWritten = false;
  c.scheduleNext(now);
}

void PulseStream::notesQueued() {
  if (!connection_) return;
  if (connection_->standingBy) standBy(false);  // notes to play: the sink is needed now
  Connection& c = *connection_;
  Locked lock(c.loop);
  if (c.source == nullptr) return;
  const std::int64_t now = monotonicNanoseconds();
  if (c.queuedAt < 0) c.queuedAt = now;
  c.schedule(now);
}

void PulseStream::standBy(bool on) {
  if (!connection_) return;
  Connection& c = *connection_;
  Locked lock(c.loop);
  if (c.standingBy == on || c.stream == nullptr) return;
  c.standingBy = on;
  // Back from standing by, the speaker is anchored anew: its next run starts quickly.
  c.lead.reset();
  c.placeAhead(c.lead.leadSinkSeconds(), c.lead.guardSinkSeconds());
  c.askSinkBuffer(on ? kStandBySinkSeconds : c.lead.askedSinkSeconds());
  if (on) {
    // Nothing is paced meanwhile: the notes of a run wait until the sink is back.
    if (c.pacing()) c.advance(monotonicNanoseconds());
    c.reading.store(false, std::memory_order_release);
    c.liveSince = -1;
    c.schedule(-1);
  } else {
    c.liveSince = monotonicNanoseconds();
    c.schedule(c.liveSince);
  }
}

bool PulseStream::takeSoundEvent(SoundEvent& event) {
  if (!connection_ || !connection_->hasEvents.load(std::memory_order_acquire)) return false;
  Connection& c = *connection_;
  Locked lock(c.loop);
  if (c.eventCount == 0) return false;
  event = c.events[0];
  std::copy(c.events + 1, c.events + c.eventCount, c.events);
  --c.eventCount;
  c.hasEvents.store(c.eventCount > 0, std::memory_order_relaxed);
  return true;
}

double PulseStream::heardAt(std::uint64_t speakerFrame) const {
  if (!connection_) return -1;
  Connection& c = *connection_;
  Locked lock(c.loop);
  if (!c.pacing() || speakerFrame < c.speakerFrameAtStart) return -1;
  const std::int64_t due = c.pacer.dueAt(speakerFrame - c.speakerFrameAtStart);
  return static_cast<double>(due) * 1e-9 + c.latency.load(std::memory_order_relaxed);
}

double PulseStream::outputLatency() const {
  return connection_ ? connection_->latency.load(std::memory_order_relaxed) : 0.0;
}

bool PulseStream::readyToSound() const {
  return !connection_ || connection_->reading.load(std::memory_order_acquire);
}

bool PulseStream::failed() const {
  return connection_ && connection_->broken.load();
}

std::int64_t PulseStream::lastRequestNanoseconds() const {
  return connection_ ? connection_->lastRequest.load(std::memory_order_relaxed) : 0;
}

std::uint64_t PulseStream::requests() const {
  return connection_ ? connection_->requestCount.load(std::memory_order_relaxed) : 0;
}

double PulseStream::secondsRendered() const {
  if (!connection_) return 0;
  return static_cast<double>(connection_->framesAsked.load(std::memory_order_relaxed)) / rate_;
}

DeviceOpener pulseOpener(std::string sink) {
  return [sink = std::move(sink)](unsigned sampleRate) -> std::unique_ptr<DeviceStream> {
    auto stream = std::make_unique<PulseStream>(sink, sampleRate);
    if (!stream->open()) return nullptr;
    return stream;
  };
}

}  // namespace rhythmate::host
