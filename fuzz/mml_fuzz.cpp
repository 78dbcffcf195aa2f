// Arbitrary music texts: the parser must only ever return notes within the limits or throw
// ProgramError, never crash; the queue must take what the parser accepts (or refuse it as
// full) and the speaker must render it.
//
// Input: texts separated by line ends, given one after the other to one queue, as the
// program hands over beat after beat.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/mml_parser.h"
#include "platform/music_queue.h"
#include "platform/program_error.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rhythmate;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  MusicState state;
  MusicQueue queue;
  queue.setSampleRate(8000);
  std::vector<float> block(64);
  std::size_t from = 0;
  while (from <= input.size()) {
    std::size_t end = input.find('\n', from);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view text = input.substr(from, end - from);
    from = end + 1;

    std::vector<MusicNote> notes;
    const MusicState before = state;
    try {
      parseMusic(text, state, notes);
    } catch (const ProgramError&) {
      check(state.tempo == before.tempo && state.octave == before.octave);
      check(notes.empty());
    }
    check(state.tempo >= kMusicMinTempo && state.tempo <= kMusicMaxTempo);
    check(state.octave >= 0 && state.octave <= kMusicMaxOctave);
    for (const MusicNote& n : notes) {
      check(n.length >= 16 && n.length <= 1984);
      check(n.tempo >= kMusicMinTempo);
      check(n.octave <= kMusicMaxOctave);
      check(n.soundingLength() <= n.length);
    }

    const int waiting = queue.queuedNotes();
    try {
      queue.playMusic(text);
      check(queue.queuedNotes() == waiting + static_cast<int>(notes.size()));
    } catch (const ProgramError&) {
      check(queue.queuedNotes() == waiting);
    }
    queue.speaker().render(block.data(), block.size());
    for (float s : block) check(std::fabs(s) <= Speaker::kAmplitude);
  }
  queue.stopSound();
  check(queue.queuedNotes() == 0);
  return 0;
}
