#include "host/sound/device_sink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/real_time_source.h"
#include "platform/music_queue.h"

namespace rhythmate::host {
namespace {

constexpr unsigned kRate = 48000;
// A 1/64 note at tempo 240 lasts 1/64 s: 750 frames exactly.
constexpr std::uint64_t kNoteFrames = 750;

// A device with a thread of its own that asks for a period every 5 ms, as a sound server
// does, until the test makes it hang. It counts the notes that began in what it rendered
// (in a counter of the test's, since the sink closes a lost device).
class FakeDevice : public DeviceStream {
 public:
  FakeDevice(std::string name, std::atomic<std::uint64_t>& notes,
             std::chrono::milliseconds period = std::chrono::milliseconds(5))
      : name_(std::move(name)), notes_(notes), period_(period) {
    last_.store(monotonicNanoseconds());
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeDevice() override {
    quit_.store(true);
    thread_.join();
  }
  bool open() override { return true; }
  unsigned sampleRate() const override { return kRate; }
  void start(SampleSource& source) override {
    std::lock_guard<std::mutex> lock(mutex_);
    source_ = &source;
    rendered_.store(0);
  }
  void stop() override {
    std::lock_guard<std::mutex> lock(mutex_);
    source_ = nullptr;
  }
  bool failed() const override { return false; }
  std::string name() const override { return name_; }
  std::int64_t lastRequestNanoseconds() const override { return last_.load(); }
  std::uint64_t requests() const override { return requests_.load(); }
  double periodSeconds() const override { return std::chrono::duration<double>(period_).count(); }
  void notesQueued() override { told_.fetch_add(1); }
  // Times the device was told of notes queued.
  int told() const { return told_.load(); }
  double secondsRendered() const override { return static_cast<double>(rendered_.load()) / kRate; }

  void hang() { hung_.store(true); }
  // Asks again, as a server does once the program it plays for runs again.
  void askAgain() { hung_.store(false); }

 private:
  void serve() {
    std::vector<float> block(kRate * static_cast<std::size_t>(period_.count()) / 1000);
    // Paced by its own clock, as a sound card is: a period every 5 ms on average.
    auto next = std::chrono::steady_clock::now();
    while (!quit_.load()) {
      next += period_;
      std::this_thread::sleep_until(next);
      if (hung_.load()) continue;
      last_.store(monotonicNanoseconds());
      requests_.fetch_add(1);
      std::lock_guard<std::mutex> lock(mutex_);
      if (source_ == nullptr) continue;
      const std::uint64_t before = source_->notesBegun();
      source_->render(block.data(), block.size());
      rendered_.fetch_add(block.size());
      notes_.fetch_add(source_->notesBegun() - before);
    }
  }

  std::string name_;
  std::mutex mutex_;  // the fake's own; a real device hands over through atomics
  SampleSource* source_ = nullptr;
  std::atomic<std::int64_t> last_{0};
  std::atomic<std::uint64_t> requests_{0};
  std::atomic<std::uint64_t> rendered_{0};  // frames of the source since start()
  std::atomic<std::uint64_t>& notes_;
  std::atomic<bool> hung_{false};
  std::atomic<bool> quit_{false};
  std::atomic<int> told_{0};
  std::chrono::milliseconds period_;
  std::thread thread_;
};

// Polls `done` every few milliseconds; false when it did not come true within a generous
// bound (the bound only ends a broken test, it measures nothing).
template <typename Condition>
bool eventually(Condition done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

constexpr double kStallSeconds = 0.15;

class DeviceSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    queue.setSampleRate(kRate);
    auto device = std::make_unique<FakeDevice>("first", onFirst);
    first = device.get();
    sink = std::make_unique<DeviceSink>(
        std::move(device),
        [this](unsigned rate) -> std::unique_ptr<DeviceStream> {
          EXPECT_EQ(rate, kRate);
          // The server answers only from the second attempt on.
          if (++attempts < 2) return nullptr;
          return std::make_unique<FakeDevice>("second", onSecond);
        },
        // A stall limit well above the fake devices' 5 ms periods: their threads run at
        // no special priority, and a loaded machine (the sanitizers, tests side by side)
        // can hold one back for tens of milliseconds, which would count as a second loss.
        DeviceSink::Timing{kStallSeconds, 0.1, 0.3});
    queue.setSink(sink.get());
  }
  void TearDown() override {
    if (sink) sink->stop();
  }

  // Notices said so far.
  void collectNotices() {
    for (std::string notice = sink->takeNotice(); !notice.empty(); notice = sink->takeNotice()) {
      notices.push_back(notice);
    }
  }
  std::vector<NoteOnset> noteStarts() {
    std::vector<NoteOnset> starts;
    NoteOnset onset;
    while (queue.takeNoteStart(onset)) starts.push_back(onset);
    return starts;
  }

  MusicQueue queue;
  std::unique_ptr<DeviceSink> sink;
  FakeDevice* first = nullptr;                         // until the sink closes it
  std::atomic<std::uint64_t> onFirst{0}, onSecond{0};  // notes begun in each device's periods
  std::atomic<int> attempts{0};
  std::vector<std::string> notices;
};

TEST_F(DeviceSinkTest, AStalledDeviceIsReplacedAndComesBackWithNoNoteLostOrDoubled) {
  constexpr int kNotes = 200;  // 3.1 s of 1/64 notes
  std::string music = "MBT240";
  for (int i = 0; i < kNotes; ++i) music += "C64";
  sink->start(queue.speaker());
  collectNotices();
  EXPECT_EQ(notices, std::vector<std::string>{"Sound: first"});
  queue.playMusic(music);

  ASSERT_TRUE(eventually([&] { return onFirst.load() >= 20; }));
  first->hang();
  ASSERT_TRUE(eventually([&] { return !sink->onDevice(); }));
  EXPECT_EQ(sink->name(), "none");
  EXPECT_EQ(sink->outputLatency(), 0.0);
  ASSERT_TRUE(eventually([&] { return sink->onDevice(); }));
  EXPECT_EQ(sink->name(), "second");
  ASSERT_TRUE(eventually([&] { return queue.queuedNotes() == 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  sink->stop();
  collectNotices();

  EXPECT_EQ(notices,
            (std::vector<std::string>{"Sound: first", "Sound device lost: playing silently",
                                      "Sound back: second"}));
  const std::vector<NoteOnset> starts = noteStarts();
  ASSERT_EQ(starts.size(), static_cast<std::size_t>(kNotes));
  for (std::size_t i = 1; i < starts.size(); ++i) {
    EXPECT_EQ(starts[i].index, starts[i - 1].index + 1);
    EXPECT_EQ(starts[i].frame - starts[i - 1].frame, kNoteFrames) << "note " << i;
  }
  // Each of the three played a part of the run: the hand-overs fell inside it.
  EXPECT_GE(onFirst.load(), 20u);
  EXPECT_GT(onSecond.load(), 0u);
  EXPECT_LT(onFirst.load() + onSecond.load(), static_cast<std::uint64_t>(kNotes))
      << onFirst.load() << " on the first device, " << onSecond.load() << " on the second";
  EXPECT_GE(attempts.load(), 2);
}

TEST_F(DeviceSinkTest, ADeviceThatKeepsAskingIsNeverReplaced) {
  sink->start(queue.speaker());
  std::string music = "MBT240";
  for (int i = 0; i < 40; ++i) music += "C64";
  queue.playMusic(music);
  ASSERT_TRUE(eventually([&] { return queue.queuedNotes() == 0; }));
  sink->stop();
  collectNotices();
  EXPECT_EQ(notices, std::vector<std::string>{"Sound: first"});
  EXPECT_EQ(onFirst.load(), 40u);
  EXPECT_EQ(attempts.load(), 0);
}

// A stream that asks for 100 ms at a time is judged over a few of its requests, not by the
// few milliseconds that a device asking every period is allowed; and it hears of every
// note queued (a stream that paces the speaker itself begins them at once).
TEST(DeviceSinkLongRequests, ADeviceAskingInLongPiecesKeepsTheSpeakerAndHearsOfNotes) {
  MusicQueue queue;
  queue.setSampleRate(kRate);
  std::atomic<std::uint64_t> notes{0};
  auto device = std::make_unique<FakeDevice>("long", notes, std::chrono::milliseconds(100));
  FakeDevice* fake = device.get();
  std::atomic<int> attempts{0};
  DeviceSink sink(
      std::move(device),
      [&](unsigned) -> std::unique_ptr<DeviceStream> {
        ++attempts;
        return nullptr;
      },
      DeviceSink::Timing{0.04, 0.1, 0.3});
  queue.setSink(&sink);
  sink.start(queue.speaker());
  std::string music = "MBT240";
  for (int i = 0; i < 100; ++i) music += "C64";  // 1.6 s
  queue.playMusic(music);
  EXPECT_GE(fake->told(), 1);
  ASSERT_TRUE(eventually([&] { return queue.queuedNotes() == 0; }));
  sink.stop();
  EXPECT_TRUE(sink.onDevice());
  EXPECT_EQ(attempts.load(), 0);
  EXPECT_EQ(sink.takeNotice(), "Sound: long");
  EXPECT_EQ(sink.takeNotice(), "");
}

// A stop and a start in the middle of a run, as after the whole program was stopped and
// continued: the device did not ask while the program was stopped, and asks again soon
// after the start (or never). The run goes on from where it was, note by note.
TEST_F(DeviceSinkTest, TheRunGoesOnAfterAStopAndAStart) {
  struct Case {
    const char* what;
    int silentWhileStoppedMs;   // the device asks for nothing while the sink is stopped
    int asksAgainAfterStartMs;  // -1: it never asks again
    std::vector<std::string> notices;
  };
  // clang-format off
  const Case cases[] = {
      {"the device asked on",        0,  0,  {"Sound: first"}},
      {"silent through the stop",  150, 20,  {"Sound: first"}},
      {"gone after the stop",      150, -1,  {"Sound: first", "Sound device lost: playing silently",
                                              "Sound back: second"}}};
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    notices.clear();
    onFirst.store(0);
    onSecond.store(0);
    attempts.store(0);
    constexpr int kNotes = 80;  // 1.25 s of 1/64 notes
    std::string music = "MBT240";
    for (int i = 0; i < kNotes; ++i) music += "C64";
    sink->start(queue.speaker());
    queue.playMusic(music);
    ASSERT_TRUE(eventually([&] { return onFirst.load() >= 10; }));

    sink->stop();
    if (c.silentWhileStoppedMs > 0) first->hang();
    const std::uint64_t queuedAtStop = static_cast<std::uint64_t>(queue.queuedNotes());
    std::this_thread::sleep_for(std::chrono::milliseconds(c.silentWhileStoppedMs + 50));
    EXPECT_EQ(static_cast<std::uint64_t>(queue.queuedNotes()), queuedAtStop)
        << "a note began while the sink was stopped";
    sink->start(queue.speaker());
    if (c.asksAgainAfterStartMs >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.asksAgainAfterStartMs));
      first->askAgain();
    }
    ASSERT_TRUE(eventually([&] { return queue.queuedNotes() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sink->stop();
    collectNotices();

    EXPECT_EQ(notices, c.notices);
    const std::vector<NoteOnset> starts = noteStarts();
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(kNotes));
    for (std::size_t i = 1; i < starts.size(); ++i) {
      EXPECT_EQ(starts[i].index, starts[i - 1].index + 1);
      EXPECT_EQ(starts[i].frame - starts[i - 1].frame, kNoteFrames) << "note " << i;
    }
    if (c.asksAgainAfterStartMs >= 0) {
      EXPECT_EQ(onFirst.load(), static_cast<std::uint64_t>(kNotes)) << "the first device played on";
      EXPECT_EQ(attempts.load(), 0);
    }
    TearDown();
    sink.reset();
  }
}

// A stream that paces the speaker itself (through a sound server) is taken back once its
// server reads it, however it asks: a server that was stopped asks in bursts at first, and
// is then right on time all the same. A question that waits meanwhile is passed on to it.
class SelfPacingDevice : public FakeDevice {
 public:
  using FakeDevice::FakeDevice;
  bool pacesItself() const override { return true; }
  bool readyToSound() const override { return ready.load(); }
  void standBy(bool on) override { standingBy.store(on); }
  // Asks once in 40 of the periods it claims.
  double periodSeconds() const override { return FakeDevice::periodSeconds() / 40; }
  std::atomic<bool> ready{false};
  std::atomic<bool> standingBy{false};
};

TEST(DeviceSinkSelfPacing, ALostStreamComesBackOnceItsServerReadsIt) {
  MusicQueue queue;
  queue.setSampleRate(kRate);
  std::atomic<std::uint64_t> notes{0};
  auto device = std::make_unique<FakeDevice>("first", notes);
  FakeDevice* first = device.get();
  std::atomic<SelfPacingDevice*> fresh{nullptr};
  DeviceSink sink(
      std::move(device),
      [&](unsigned) -> std::unique_ptr<DeviceStream> {
        if (fresh.load() != nullptr) return nullptr;
        // Asks far less often than its period: never judged steady by its asking.
        auto stream =
            std::make_unique<SelfPacingDevice>("second", notes, std::chrono::milliseconds(200));
        fresh.store(stream.get());
        return stream;
      },
      DeviceSink::Timing{kStallSeconds, 0.05, 0.3});
  queue.setSink(&sink);
  sink.start(queue.speaker());
  sink.standBy(true);
  // Lost once it ran: a fresh stream is given its server's time.
  ASSERT_TRUE(eventually([&] { return first->requests() >= 20; }));
  first->hang();
  ASSERT_TRUE(eventually([&] { return fresh.load() != nullptr; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(sink.onDevice()) << "taken back before its server read it";
  EXPECT_FALSE(sink.readyToSound() && sink.onDevice());
  fresh.load()->ready.store(true);
  ASSERT_TRUE(eventually([&] { return sink.onDevice(); }));
  EXPECT_TRUE(fresh.load()->standingBy.load()) << "the waiting question was not passed on";
  EXPECT_EQ(sink.name(), "second");
  sink.stop();
}
}  // namespace
}  // namespace rhythmate::host
