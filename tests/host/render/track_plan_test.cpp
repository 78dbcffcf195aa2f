// The --at keys of a track: their names, and when each bar's keys are pressed.
#include "host/render/track_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rhythmate::host {
namespace {

struct KeyCase {
  const char* text;
  // Character 0 marks a key that has no character, so only the scan code tells it apart: {Home} is
  // {0, 71}.
  std::vector<std::pair<int, int>> keys;  // (character, scan code)
};

class TrackKeys : public ::testing::TestWithParam<KeyCase> {};

// Both halves of each pair are compared, since neither identifies a key alone: '.' and '>' share
// scan code 52, and {Up} and {KP8} share 72 but differ in character, 0 against '8'.
TEST_P(TrackKeys, AreTheKeysTheTerminalWouldDeliver) {
  std::string problem;
  const auto keys = parseTrackKeys(GetParam().text, problem);
  // A refused text has to end the test here, because the loop below dereferences the result.
  ASSERT_TRUE(keys) << problem;
  std::vector<std::pair<int, int>> got;
  for (const KeyStroke& k : *keys) got.emplace_back(k.character, k.scan);
  EXPECT_EQ(got, GetParam().keys);
}

// The mixed spellings {KP5}{kp8} and {Space}{SPACE} show that the case of a key name does not
// matter.
INSTANTIATE_TEST_SUITE_P(
    Texts, TrackKeys,
    ::testing::Values(
        KeyCase{"5>", {{'5', 6}, {'>', 52}}},
        KeyCase{"SBA.,<=",
                {{'S', 31}, {'B', 48}, {'A', 30}, {'.', 52}, {',', 51}, {'<', 51}, {'=', 13}}},
        KeyCase{"{Home}{End}{Up}{Down}", {{0, 71}, {0, 79}, {0, 72}, {0, 80}}},
        KeyCase{"{PgUp}{PgDn}{Left}{Right}", {{0, 73}, {0, 81}, {0, 75}, {0, 77}}},
        // Keypad keys as with Num Lock on: the digit and the keypad's scan code.
        KeyCase{"{KP5}{kp8}", {{'5', 76}, {'8', 72}}},
        KeyCase{"{Space}{SPACE}", {{' ', 57}, {' ', 57}}}));

// The problem is the bare reason, compared whole. planTrack puts the option, the bar and the text
// in front of it, as the '2:{Home' case further down shows.
struct RefusedCase {
  const char* text;
  const char* problem;
};

class RefusedTrackKeys : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTrackKeys, SayWhy) {
  std::string problem;
  EXPECT_FALSE(parseTrackKeys(GetParam().text, problem));
  EXPECT_EQ(problem, GetParam().problem);
}

// A lower-case r is refused under the name R, so the rhythm entry stays out of reach in either
// case.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedTrackKeys,
    ::testing::Values(RefusedCase{"{Hme}", "no key is named {Hme}"},
                      RefusedCase{"{F1}", "no key is named {F1}"},
                      RefusedCase{"5{Home", "a key name is not closed with }"},
                      RefusedCase{"5}", "} without a key name"},
                      RefusedCase{"5 >", "a blank is the SPACE key: write it as {Space}"},
                      RefusedCase{"r", "R opens the rhythm entry, which a track cannot answer"},
                      RefusedCase{"\xc3\xa9",
                                  "only printable ASCII characters and key names in braces"}));

// Without a bar count the track is limited to 600 seconds instead, so the only last bar a plan can
// know is the one its SPACE keys set.
HostOptions trackOptions(std::vector<KeysAtBar> keys, std::optional<int> bars = std::nullopt) {
  HostOptions options;
  options.renderPath = "track.wav";
  options.rhythmAnswer = "4 4 4 4";
  options.renderBars = bars;
  if (!bars) options.renderSeconds = 600;
  options.keysAtBars = std::move(keys);
  return options;
}

// A key without a character shows as '@', which keeps its place in the text visible; a typed '@'
// would look the same, so the cases here use none.
std::string charactersOf(const std::vector<KeyStroke>& keys) {
  std::string text;
  for (const KeyStroke& k : keys)
    text.push_back(k.character == 0 ? '@' : static_cast<char>(k.character));
  return text;
}

// Keys ahead of a bar's first SPACE go to beforeBar; that SPACE and all after it go to inBar. Bar
// 6 with "A{Space}{Space}B" gives "A" and "  B", while bar 9 holds just a SPACE and so has no
// beforeBar entry. The bars are given out of order, 3 before 1.
TEST(TrackPlan, SplitsEachBarAtItsFirstSpace) {
  std::string problem;
  const auto plan = planTrack(
      trackOptions({{3, "5>"}, {1, "S"}, {3, "{Up}"}, {6, "A{Space}{Space}B"}, {9, "{Space}"}}),
      problem);
  ASSERT_TRUE(plan) << problem;
  ASSERT_EQ(plan->beforeBar.size(), 3u);
  EXPECT_EQ(charactersOf(plan->beforeBar.at(1)), "S");
  EXPECT_EQ(charactersOf(plan->beforeBar.at(3)), "5>@");  // a bar named twice: both, in order
  EXPECT_EQ(charactersOf(plan->beforeBar.at(6)), "A");
  ASSERT_EQ(plan->inBar.size(), 2u);
  EXPECT_EQ(charactersOf(plan->inBar.at(6)), "  B");  // Finish, then Reset: the run goes on
  EXPECT_EQ(charactersOf(plan->inBar.at(9)), " ");
  // The single SPACE in bar 9 is not taken back by a second one, so the run ends with that bar.
  EXPECT_EQ(plan->lastBar, 9);
  EXPECT_FALSE(plan->cancelled);
}

struct PlanCase {
  std::vector<KeysAtBar> keys;
  std::optional<int> bars;
  const char* problem;  // "" when the plan is sound
};

class PlannedTrack : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlannedTrack, RefusesBarsBeyondTheTrack) {
  std::string problem;
  const auto plan = planTrack(trackOptions(GetParam().keys, GetParam().bars), problem);
  EXPECT_EQ(problem, GetParam().problem);
  // A plan and a problem exclude each other: exactly one of them comes back.
  EXPECT_EQ(plan.has_value(), problem.empty());
}

// The count of SPACE keys in a bar decides its fate: one ends the track with that bar, two let the
// run go on, three stop it within the bar, and a fourth is refused. Two in bar 2 and three in bar
// 3 pass, so a run resumed in bar 2 starts bar 3 with a fresh count. The limit is inclusive: bar 8
// of 8 is accepted, bar 9 is not. The "\x9b" and "2J" literals are split because a hex escape
// would otherwise swallow the 2 as another digit.
INSTANTIATE_TEST_SUITE_P(
    Plans, PlannedTrack,
    ::testing::Values(
        PlanCase{{{8, "S"}}, 8, ""},
        PlanCase{{{9, "S"}},
                 8,
                 "rhythmate: bad value for --at: '9:S': bar 9 lies beyond the track of 8 bars"},
        PlanCase{{{4, "{Space}"}, {4, "S"}}, std::nullopt, ""},
        PlanCase{{{4, "{Space}"}, {5, "S"}},
                 std::nullopt,
                 "rhythmate: bad value for --at: '5:S': bar 5 lies beyond the track, which ends "
                 "with bar 4"},
        PlanCase{{{2, "{Space}{Space}{Space}"}, {3, "S"}},
                 std::nullopt,
                 "rhythmate: bad value for --at: '3:S': bar 3 lies beyond the track, which stops "
                 "in bar 2"},
        PlanCase{{{2, "{Space}{Space}"}, {3, "{Space}{Space}{Space}"}}, std::nullopt, ""},
        PlanCase{{{2, "{Space}{Space}{Space}{Space}"}},
                 std::nullopt,
                 "rhythmate: bad value for --at: '2:{Space}{Space}{Space}{Space}': a SPACE after "
                 "the run was cancelled would start a new run"},
        PlanCase{{{2, "{Home"}},
                 std::nullopt,
                 "rhythmate: bad value for --at: '2:{Home': a key name is not closed with }"},
        // What is echoed never acts on the terminal: a C1 control (here NEL) is marked.
        PlanCase{{{2, "{\xc2\x85}"}},
                 std::nullopt,
                 "rhythmate: bad value for --at: '2:{?}': no key is named {?}"},
        PlanCase{{{2,
                   "\xc2\x9b"
                   "2J"}},
                 std::nullopt,
                 "rhythmate: bad value for --at: '2:?2J': only printable ASCII characters and key "
                 "names in braces"}));

}  // namespace
}  // namespace rhythmate::host
