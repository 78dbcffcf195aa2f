// The lines of the standard-message rotation on the message line, by their index in
// FrameState::standardLines.
#pragma once

namespace rhythmate {

// clang-format off
enum StandardLine : int {
  kBarPictureLine = 1,  // the rhythm's bar picture
  kVersionLine    = 2,  // the version banner
  kMakerLine      = 3,  // the maker's banner with the release date
  kUnusedLine     = 4,  // never shown
  kTempoLine      = 5,  // the tempo name between the note pattern
  kPageTitleLine  = 6,  // the name of the page in view, centred
  kHelpHintLine   = 7,  // "Press F1 for Help"
};
// clang-format on
inline constexpr int kStandardLineCount = 7;

}  // namespace rhythmate
