// The voices drawn in place of the speaker, against the speaker itself: each click starts on
// the frame of the speaker's note, in the sound of its beat, over blocks of every size, and
// the speaker renders, counts and reports exactly as it does alone.
#include "host/sound/voiced_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "host/sound/voice_sounds.h"
#include "platform/music_queue.h"
#include "support/note_starts.h"

namespace rhythmate::host {
namespace {

enum class Beat { Plain, Accent, Silent };

// One item handed to the queue when nothing waits in it, as the metronome hands over a beat
// (or a chunk of its further whole rests).
struct Item {
  std::vector<std::string> texts;
  Beat beat = Beat::Silent;  // of the item's first note
};

int notesIn(const std::vector<std::string>& texts) {
  MusicState state;
  std::vector<MusicNote> notes;
  for (const std::string& text : texts) parseMusic(text, state, notes);
  return static_cast<int>(notes.size());
}

// A bar of the metronome at one tempo: accents back to back on beats of one sixteenth, plain
// beats, a beat with the sound off, and a beat with a further whole rest queued on its own.
std::vector<Item> barAt(int tempo) {
  const std::string t = "MBMST" + std::to_string(tempo);
  return {
      {{t + "O1C64C64C64C64"}, Beat::Accent},
      {{t + "O1C64C64C64C64"}, Beat::Accent},
      {{t + "O0C64P64P64P64"}, Beat::Plain},
      {{t + "O0C64P64P64P64P16"}, Beat::Plain},
      {{t + "O1C64C64C64C64P8."}, Beat::Accent},
      {{t + "O0P64P64P64P64P8"}, Beat::Silent},
      {{t + "O0C64P64P64P64P1"}, Beat::Plain},
      {{"T" + std::to_string(tempo), "P1"}, Beat::Silent},
  };
}

struct Played {
  std::vector<float> samples;
  std::vector<NoteOnset> starts;  // as the speaker reported them
  struct Click {
    std::uint64_t index;  // of the note that begins it
    Beat beat;
  };
  std::vector<Click> clicks;
  std::uint64_t notesBegun = 0;
};

// Plays the bar `bars` times through `source` (the queue's speaker, or a voice in front of
// it) in blocks that cycle through `blocks`, each shorter than the shortest note, so an item
// is always handed over while the last note of the one before sounds. With `skipped`, each
// stretch the source says is silent is passed over in one step (its frames silence in the
// samples), and counted there.
Played play(MusicQueue& queue, SampleSource& source, const std::vector<Item>& bar, int bars,
            const std::vector<std::size_t>& blocks, std::uint64_t* skipped = nullptr) {
  Played played;
  std::uint64_t notesQueued = 0;
  int handed = 0;
  const int items = bars * static_cast<int>(bar.size());
  std::vector<float> block;
  for (std::size_t b = 0; handed < items || queue.queuedNotes() > 0 || !queue.idle(); ++b) {
    if (queue.queuedNotes() == 0 && handed < items) {
      const Item& item = bar[handed % bar.size()];
      if (item.beat != Beat::Silent) played.clicks.push_back({notesQueued, item.beat});
      for (const std::string& text : item.texts) queue.playMusic(text);
      notesQueued += notesIn(item.texts);
      ++handed;
    }
    const std::uint64_t silent = skipped != nullptr ? source.framesSilent() : 0;
    if (silent > 0 && silent != SampleSource::kNoOnset) {
      source.skip(static_cast<std::size_t>(silent));
      played.samples.resize(played.samples.size() + silent, 0.0f);
      *skipped += silent;
      continue;
    }
    block.assign(blocks[b % blocks.size()], 1.0f);  // not silence: every frame is written
    source.render(block.data(), block.size());
    played.samples.insert(played.samples.end(), block.begin(), block.end());
  }
  // The last click's tail.
  block.assign(4096, 1.0f);
  source.render(block.data(), block.size());
  played.samples.insert(played.samples.end(), block.begin(), block.end());
  played.starts = takeNoteStarts(queue);
  played.notesBegun = source.notesBegun();
  return played;
}

// What the voice must play: silence, and each click's sound from the frame of its note.
std::vector<float> expectedVoice(const Played& played, const VoiceSounds& sounds) {
  std::vector<float> expected(played.samples.size(), 0.0f);
  for (const Played::Click& click : played.clicks) {
    const std::vector<float>& sound = click.beat == Beat::Accent ? sounds.accent : sounds.plain;
    const std::uint64_t frame = played.starts.at(click.index).frame;
    for (std::size_t j = 0; j < sound.size() && frame + j < expected.size(); ++j) {
      expected[frame + j] = sound[j];
    }
  }
  return expected;
}

// The first frame where two renders differ, or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return static_cast<long>(std::min(a.size(), b.size()));
  const auto [at, _] = std::mismatch(a.begin(), a.end(), b.begin());
  return at == a.end() ? -1 : static_cast<long>(at - a.begin());
}

const std::vector<std::size_t> kRaggedBlocks = {1, 480, 7, 333, 64, 600, 2, 512};

struct VoiceCase {
  ClickVoice voice;
  unsigned rate;
  int tempo;
};

void PrintTo(const VoiceCase& c, std::ostream* out) {
  *out << clickVoiceName(c.voice) << " at " << c.rate << " Hz, tempo " << c.tempo;
}

class VoiceOnTheSpeakersFrames : public ::testing::TestWithParam<VoiceCase> {};

TEST_P(VoiceOnTheSpeakersFrames, EveryClickStartsOnItsNoteAndTheRestsAreSilent) {
  const VoiceCase c = GetParam();
  MusicQueue queue;
  queue.setSampleRate(c.rate);
  VoicedSource voiced(c.voice, 1.0);
  voiced.attach(queue.speaker(), c.rate);
  const Played played = play(queue, voiced, barAt(c.tempo), 3, kRaggedBlocks);
  // Six clicks a bar, two of them the accents of beats of one sixteenth back to back.
  ASSERT_EQ(played.clicks.size(), 18u);
  const std::vector<float> expected = expectedVoice(played, makeVoiceSounds(c.voice, c.rate, 1));
  EXPECT_EQ(firstDifference(played.samples, expected), -1);

  // The speaker alone, fed and pulled alike, begins every note on the same frame.
  MusicQueue alone;
  alone.setSampleRate(c.rate);
  const Played speaker = play(alone, alone.speaker(), barAt(c.tempo), 3, kRaggedBlocks);
  EXPECT_EQ(played.starts, speaker.starts);
  EXPECT_EQ(played.notesBegun, speaker.notesBegun);
  EXPECT_EQ(played.samples.size(), speaker.samples.size());
}

INSTANTIATE_TEST_SUITE_P(VoicesRatesTempi, VoiceOnTheSpeakersFrames,
                         ::testing::Values(VoiceCase{ClickVoice::Beep, 48000, 120},
                                           VoiceCase{ClickVoice::Wood, 48000, 120},
                                           VoiceCase{ClickVoice::Beep, 44100, 255},
                                           VoiceCase{ClickVoice::Wood, 44100, 255},
                                           VoiceCase{ClickVoice::Wood, 48000, 255},
                                           VoiceCase{ClickVoice::Beep, 96000, 60}));

// Passed over where the voice says it is silent, the track is the one rendered: the same
// samples, the same note starts, the clicks' tails whole.
class VoicePassingOverSilence : public ::testing::TestWithParam<VoiceCase> {};

TEST_P(VoicePassingOverSilence, LeavesTheSamplesAndStartsAsRendered) {
  const VoiceCase c = GetParam();
  const auto pull = [&c](bool skipping, std::uint64_t& skipped) {
    MusicQueue queue;
    queue.setSampleRate(c.rate);
    VoicedSource voiced(c.voice, 1.0);
    voiced.attach(queue.speaker(), c.rate);
    return play(queue, voiced, barAt(c.tempo), 3, {480}, skipping ? &skipped : nullptr);
  };
  std::uint64_t skipped = 0;
  Played rendered = pull(false, skipped);
  Played passed = pull(true, skipped);
  // The pulls end at about the same frame once the queue is idle, each past the last note's
  // start by the length of a click at least: they are compared up to the shorter one's end.
  const std::size_t frames = std::min(passed.samples.size(), rendered.samples.size());
  ASSERT_FALSE(rendered.starts.empty());
  ASSERT_GE(frames, rendered.starts.back().frame + 4096);
  passed.samples.resize(frames);
  rendered.samples.resize(frames);
  int notesABar = 0;
  for (const Item& item : barAt(c.tempo)) notesABar += notesIn(item.texts);
  ASSERT_EQ(rendered.starts.size(), 3u * notesABar);
  EXPECT_EQ(passed.starts, rendered.starts);
  EXPECT_EQ(firstDifference(passed.samples, rendered.samples), -1);
  EXPECT_GT(skipped, rendered.samples.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(VoicesRatesTempi, VoicePassingOverSilence,
                         ::testing::Values(VoiceCase{ClickVoice::Speaker, 48000, 255},
                                           VoiceCase{ClickVoice::Beep, 48000, 120},
                                           VoiceCase{ClickVoice::Wood, 44100, 255},
                                           VoiceCase{ClickVoice::Speaker, 96000, 60},
                                           VoiceCase{ClickVoice::Wood, 192000, 120}));

TEST(VoicedSource, TheSpeakersOwnVoicePassesEverySampleThrough) {
  MusicQueue voicedQueue, aloneQueue;
  voicedQueue.setSampleRate(48000);
  aloneQueue.setSampleRate(48000);
  VoicedSource voiced(ClickVoice::Speaker, 1.0);
  voiced.attach(voicedQueue.speaker(), 48000);
  const Played played = play(voicedQueue, voiced, barAt(180), 2, kRaggedBlocks);
  const Played alone = play(aloneQueue, aloneQueue.speaker(), barAt(180), 2, kRaggedBlocks);
  EXPECT_EQ(firstDifference(played.samples, alone.samples), -1);
  EXPECT_EQ(played.starts, alone.starts);
}

float peakOf(const std::vector<float>& samples) {
  float peak = 0;
  for (const float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

TEST(VoicedSource, PeaksAtMinusOneDecibelAtFullVolumeAndScalesWithIt) {
  const struct {
    ClickVoice voice;
    double volume;
    double decibels;
  } cases[] = {{ClickVoice::Beep, 1.0, -1.0},
               {ClickVoice::Wood, 1.0, -1.0},
               {ClickVoice::Beep, 0.5, -1.0 + 20 * std::log10(0.5)},
               {ClickVoice::Wood, 0.5, -1.0 + 20 * std::log10(0.5)}};
  for (const auto& c : cases) {
    MusicQueue queue;
    queue.setSampleRate(48000);
    VoicedSource voiced(c.voice, c.volume);
    voiced.attach(queue.speaker(), 48000);
    const Played played = play(queue, voiced, barAt(120), 1, {480});
    EXPECT_NEAR(20 * std::log10(peakOf(played.samples)), c.decibels, 0.01)
        << clickVoiceName(c.voice) << " at volume " << c.volume;
  }
  MusicQueue queue;
  queue.setSampleRate(48000);
  VoicedSource mute(ClickVoice::Wood, 0.0);
  mute.attach(queue.speaker(), 48000);
  EXPECT_EQ(peakOf(play(queue, mute, barAt(120), 1, {480}).samples), 0.0f);
}

// Renders `frames` in blocks of `block` and returns them.
std::vector<float> renderFrames(SampleSource& source, std::size_t frames, std::size_t block) {
  std::vector<float> out(frames, 1.0f);
  for (std::size_t done = 0; done < frames; done += block) {
    source.render(out.data() + done, std::min(block, frames - done));
  }
  return out;
}

TEST(VoicedSource, AStopCutsTheClickWithinAMillisecondAndTheNextNoteStartsAfresh) {
  MusicQueue queue;
  queue.setSampleRate(48000);
  VoicedSource voiced(ClickVoice::Beep, 1.0);
  voiced.attach(queue.speaker(), 48000);
  const VoiceSounds sounds = makeVoiceSounds(ClickVoice::Beep, 48000, 1.0);
  queue.playMusic("MBT32O0C64");  // 5625 frames: far longer than the click
  const std::vector<float> before = renderFrames(voiced, 310, 100);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), sounds.plain.begin()));
  queue.stopSound();
  const std::vector<float> after = renderFrames(voiced, 1000, 37);
  // The fade goes on from where the click was, falling, and is silent after 1 ms.
  for (std::size_t j = 0; j < 48; ++j) {
    EXPECT_LE(std::fabs(after[j]), std::fabs(sounds.plain[310 + j])) << j;
  }
  EXPECT_GT(std::fabs(after[0]), 0.5f * std::fabs(sounds.plain[310]));
  EXPECT_EQ(peakOf(std::vector<float>(after.begin() + 48, after.end())), 0.0f);
  EXPECT_EQ(voiced.framesSounding(), 0u);
  EXPECT_TRUE(voiced.atRest());

  // Queued after the stop, a note starts a new run, and with it a whole new click.
  queue.playMusic("O1C64");
  const std::vector<float> next = renderFrames(voiced, sounds.accent.size() + 100, 64);
  EXPECT_TRUE(std::equal(sounds.accent.begin(), sounds.accent.end(), next.begin()));
  EXPECT_EQ(peakOf(std::vector<float>(next.begin() + sounds.accent.size(), next.end())), 0.0f);
}

TEST(VoicedSource, AClickThatStartsWhileTheLastSoundsStartsAfreshInItsPlace) {
  MusicQueue queue;
  queue.setSampleRate(48000);
  VoicedSource voiced(ClickVoice::Wood, 1.0);
  voiced.attach(queue.speaker(), 48000);
  const VoiceSounds sounds = makeVoiceSounds(ClickVoice::Wood, 48000, 1.0);
  // 1/64 at tempo 255 is 706 frames: the second click comes 1412 frames after the first,
  // well inside its sound.
  queue.playMusic("MBT255O0C64P64O1C64");
  ASSERT_GT(sounds.plain.size(), 1412u);
  const std::vector<float> out = renderFrames(voiced, 1412 + sounds.accent.size() + 10, 250);
  EXPECT_TRUE(std::equal(sounds.plain.begin(), sounds.plain.begin() + 1412, out.begin()));
  EXPECT_TRUE(std::equal(sounds.accent.begin(), sounds.accent.end(), out.begin() + 1412));
  EXPECT_EQ(out.back(), 0.0f);
}

TEST(VoicedSource, FramesRenderedHeldCarryTheTailOnAndBeginNoClick) {
  MusicQueue queue;
  queue.setSampleRate(48000);
  VoicedSource voiced(ClickVoice::Beep, 1.0);
  voiced.attach(queue.speaker(), 48000);
  const VoiceSounds sounds = makeVoiceSounds(ClickVoice::Beep, 48000, 1.0);
  queue.playMusic("MBT240O0C64");  // 750 frames
  std::vector<float> out(sounds.plain.size() + 2000, 1.0f);
  voiced.render(out.data(), 100);
  queue.playMusic("O1C64");
  // Held: the second note may not begin in these frames, even past the first note's end.
  voiced.renderHeld(out.data() + 100, 1000);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 1100, sounds.plain.begin()));
  voiced.render(out.data() + 1100, out.size() - 1100);
  EXPECT_TRUE(std::equal(sounds.accent.begin(), sounds.accent.end(), out.begin() + 1100));
}

// The tail may be rendered ahead of the clock like the speaker's tone, never past the frame
// where the next note may begin.
TEST(VoicedSource, TheTailSoundsAheadOnlyUpToTheNextNote) {
  MusicQueue queue;
  queue.setSampleRate(48000);
  VoicedSource voiced(ClickVoice::Wood, 1.0);
  voiced.attach(queue.speaker(), 48000);
  const std::vector<float> sound = makeVoiceSounds(ClickVoice::Wood, 48000, 1.0).plain;
  ASSERT_EQ(sound.size(), 1920u);  // 40 ms
  // A staccato 1/64 at 120: 1500 frames, its tone 1125 of them; then a pause.
  queue.playMusic("MBMST120O0C64P64");
  std::vector<float> out = renderFrames(voiced, 100, 100);
  EXPECT_EQ(voiced.framesSounding(), 1400u);  // the tail, up to the pause's first frame
  const std::vector<float> more = renderFrames(voiced, 1401, 1401);
  out.insert(out.end(), more.begin(), more.end());
  EXPECT_TRUE(std::equal(out.begin(), out.end(), sound.begin()));
  // In the pause, nothing waiting: a note queued now could begin at the pause's end, so
  // none of the tail is promised, though it sounds and the run is not at rest.
  ASSERT_EQ(voiced.framesToNextOnset(), SampleSource::kNoOnset);
  EXPECT_EQ(voiced.framesSounding(), 0u);
  EXPECT_FALSE(voiced.atRest());
  queue.playMusic("P64");
  EXPECT_EQ(voiced.framesToNextOnset(), 1499u);
  EXPECT_EQ(voiced.framesSounding(), 1920u - 1501u);
}

}  // namespace
}  // namespace rhythmate::host
