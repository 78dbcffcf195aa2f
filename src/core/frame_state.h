// Program-wide state of the program frame: the screen geometry, the page state, the keys,
// the message line and the colour presets.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/message_kinds.h"
#include "core/page_ids.h"
#include "core/pending_key.h"
#include "core/presets.h"
#include "core/standard_lines.h"

namespace rhythmate {

inline constexpr const char* kVersionText = RHYTHMATE_VERSION_TEXT;  // 4 characters
inline constexpr const char* kReleaseDate = RHYTHMATE_RELEASE_DATE;  // dd/mm-yy

enum class VideoType { Color, BlackWhite, MonoGray, Hercules };

struct ColourPreset {
  int foreground = 0;  // 0..15
  int background = 0;  // 0..7
};

struct PageState {
  int currentPage = 0;                    // logical page id 0..10; kDosPageShown for the 'DOS' page
  int visiblePage = 0;                    // video page shown when no switch is in progress
  int activePage = 0;                     // video page written to
  int visiblePageOverride = kNoPageHeld;  // page held on screen during a switch
  int savedPage = 0;                      // across a rhythm entry or the Metronome page
  bool showPageName = true;               // false: the next announcement is skipped once
  int savedCursorRow = 1;
  int savedCursorColumn = 1;
  std::array<std::string, 12> pageNames{};  // 1..11: page id p has name p + 1
};

struct KeyState {
  PendingKey pendingKey;
  int keyRepeatCount = 1;
  bool quitPending = false;
};

struct MessageLine {
  // The request, filled before showMessage.
  std::string messageKey;
  std::string messageText;
  float messageSeconds = 0;
  MessageKind messageKind = kNeverShown;
  Preset messagePreset = kNormal;
  // The message now shown.
  std::string shownKey;
  std::string shownText;
  float shownSeconds = 0;
  Preset shownPreset = kNormal;
  float shownAt = 0;
  int standardIndex = 0;
};

struct FrameState {
  int columnOffset = 20;
  bool noVideoPages = false;
  VideoType videoType = VideoType::Hercules;
  // Presets 1..6; before a video type is chosen preset 2 is 0 on 7, the others 0 on 0.
  std::array<ColourPreset, 7> presets{};
  // 1..7, each 40 CP437 characters; 0 unused.
  std::array<std::string, kStandardLineCount + 1> standardLines{};
  PageState page;
  KeyState keys;
  MessageLine message;
  bool programEnded = false;  // ESC then Q
};

}  // namespace rhythmate
