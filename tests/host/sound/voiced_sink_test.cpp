// The sink of a click voice: the speaker's own voice leaves the sink as it is; another voice
// hands the wrapped sink a source that plays the voice over the speaker, and passes
// everything else through.
#include "host/sound/voiced_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/sound/voice_sounds.h"
#include "platform/music_queue.h"

namespace rhythmate::host {
namespace {

class SinkSpy : public AudioSink {
 public:
  explicit SinkSpy(int& stops) : stops_(stops) {}
  bool open() override { return true; }
  unsigned sampleRate() const override { return 44100; }
  void start(SampleSource& source) override { started = &source; }
  void stop() override {
    started = nullptr;
    ++stops_;
  }
  bool failed() const override { return true; }
  std::string name() const override { return "spy"; }
  double heardAt(std::uint64_t frame) const override { return static_cast<double>(frame); }
  void notesQueued() override { ++queued; }
  std::string takeNotice() override { return "notice"; }
  SampleSource* started = nullptr;
  int queued = 0;

 private:
  int& stops_;
};

TEST(VoicedSink, TheSpeakersOwnVoiceKeepsTheSinkItself) {
  int stops = 0;
  auto spy = std::make_unique<SinkSpy>(stops);
  AudioSink* inner = spy.get();
  const std::unique_ptr<AudioSink> sink = withClickVoice(std::move(spy), ClickVoice::Speaker, 1.0);
  EXPECT_EQ(sink.get(), inner);
}

TEST(VoicedSink, AnotherVoicePlaysOverTheSpeakerAtTheSinksRate) {
  int stops = 0;
  auto owned = std::make_unique<SinkSpy>(stops);
  SinkSpy& spy = *owned;
  std::unique_ptr<AudioSink> sink = withClickVoice(std::move(owned), ClickVoice::Wood, 0.5);
  ASSERT_NE(sink.get(), &spy);
  MusicQueue queue;
  queue.setSampleRate(sink->sampleRate());
  queue.setSink(sink.get());
  sink->start(queue.speaker());
  ASSERT_NE(spy.started, nullptr);
  EXPECT_NE(spy.started, &queue.speaker());
  queue.playMusic("MBT120O1C64");
  EXPECT_EQ(spy.queued, 1);
  const std::vector<float> accent = makeVoiceSounds(ClickVoice::Wood, 44100, 0.5).accent;
  std::vector<float> out(accent.size());
  spy.started->render(out.data(), out.size());
  EXPECT_EQ(out, accent);
  EXPECT_EQ(spy.started->notesBegun(), 1u);
  EXPECT_EQ(spy.started->framesRendered(), accent.size());
  // The rest passes through.
  EXPECT_TRUE(sink->failed());
  EXPECT_EQ(sink->name(), "spy");
  EXPECT_EQ(sink->heardAt(7), 7.0);
  EXPECT_EQ(sink->takeNotice(), "notice");
  queue.setSink(nullptr);
  // Gone, it has stopped the sink it wraps first: nothing pulls the voice after it.
  const int before = stops;
  sink.reset();
  EXPECT_GT(stops, before);
}

}  // namespace
}  // namespace rhythmate::host
