// The note starts a music queue has reported so far, oldest first (taken from it).
#pragma once

#include <vector>

#include "platform/music_queue.h"

namespace rhythmate {

inline std::vector<NoteOnset> takeNoteStarts(MusicQueue& queue) {
  std::vector<NoteOnset> starts;
  NoteOnset onset;
  while (queue.takeNoteStart(onset)) starts.push_back(onset);
  return starts;
}

}  // namespace rhythmate
