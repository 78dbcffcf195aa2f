// The logical ids of the pages in the page table. The text pages 0 to 4 are drawn on the
// video page of the same number; the Metronome page has video pages 5 to 7 of its own.
#pragma once

namespace rhythmate {

inline constexpr int kMainPage = 0;
inline constexpr int kHelpPage = 1;
inline constexpr int kRhythmPage = 2;
inline constexpr int kDosPage = 3;
inline constexpr int kInfoPage = 4;
inline constexpr int kBlinkPage = 8;
inline constexpr int kMetronomePage = 9;
inline constexpr int kPlayPage = 10;
// currentPage while the 'DOS' page is on screen: below every page id, so no message shows.
inline constexpr int kDosPageShown = -3;
// visiblePageOverride when no page is held on screen by a switch.
inline constexpr int kNoPageHeld = -1;

// Video pages drawn on directly: the text pages' own, the one that the 'DOS', Blink and Play
// pages share, and the Metronome page's three pendulum positions.
inline constexpr int kMainVideoPage = 0;
inline constexpr int kHelpVideoPage = 1;
inline constexpr int kRhythmVideoPage = 2;
inline constexpr int kDosVideoPage = 3;
inline constexpr int kBlinkVideoPage = kDosVideoPage;
inline constexpr int kInfoVideoPage = 4;
inline constexpr int kLeftPendulumVideoPage = 5;
inline constexpr int kMiddlePendulumVideoPage = 6;
inline constexpr int kRightPendulumVideoPage = 7;

}  // namespace rhythmate
