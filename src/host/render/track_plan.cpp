/*
 * Turns the text of each --at option into keystrokes, then sorts them into those pressed ahead of
 * a bar and those pressed inside it. parseTrackKeys reads one key text against a table of names,
 * and planTrack merges the results by bar and walks the bars in ascending order, carrying the run
 * state from one to the next. The first problem found ends the work with a message and no plan.
 */
#include "host/render/track_plan.h"

#include <curses.h>

#include <algorithm>
#include <cctype>
#include <span>

#include "host/render/answer_keys.h"
#include "host/terminal/terminal_keys.h"

namespace rhythmate::host {
namespace {

struct NamedKey {
  std::string_view name;
  TerminalInput input;  // as the terminal delivers the key
};

// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {"Home", {true, KEY_HOME}},   {"End", {true, KEY_END}},
    {"Up", {true, KEY_UP}},       {"Down", {true, KEY_DOWN}},
    {"PgUp", {true, KEY_PPAGE}},  {"PgDn", {true, KEY_NPAGE}},
    {"Left", {true, KEY_LEFT}},   {"Right", {true, KEY_RIGHT}},
    {"KP1", {true, kKeypad0 + 1}}, {"KP2", {true, kKeypad0 + 2}}, {"KP3", {true, kKeypad0 + 3}},
    {"KP4", {true, kKeypad0 + 4}}, {"KP5", {true, kKeypad0 + 5}}, {"KP6", {true, kKeypad0 + 6}},
    {"KP7", {true, kKeypad0 + 7}}, {"KP8", {true, kKeypad0 + 8}}, {"KP9", {true, kKeypad0 + 9}},
    {"Space", {false, ' '}},
};
// clang-format on

bool sameName(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has. The
  // casts keep std::tolower defined for bytes above 0x7F.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool isSpace(const KeyStroke& key) {
  return key.character == ' ';
}

// In the order SPACE steps through them: planTrack adds one to the value, so reordering these
// changes the plan.
enum class RunState { Run, Finish, Reset, Cancel };

std::string badAt(const KeysAtBar& at, std::string_view why) {
  return "rhythmate: bad value for --at: '" +
         printableArgument(std::to_string(at.bar) + ":" + at.keys) + "': " + std::string(why);
}

}  // namespace

std::optional<std::vector<KeyStroke>> parseTrackKeys(std::string_view text, std::string& problem) {
  std::vector<KeyStroke> keys;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '{') {
      // An empty name, as in "{}", gets this far too and is refused below, since no table entry
      // matches it.
      const std::size_t close = text.find('}', pos);
      if (close == std::string_view::npos) {
        problem = "a key name is not closed with }";
        return std::nullopt;
      }
      const std::string_view name = text.substr(pos + 1, close - pos - 1);
      const auto named =
          std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                       [&](const NamedKey& key) { return sameName(key.name, name); });
      const std::optional<KeyStroke> key =
          named == std::end(kNamedKeys) ? std::nullopt : decodeTerminalKey(named->input);
      if (!key) {
        problem = "no key is named {" + printableArgument(name) + "}";
        return std::nullopt;
      }
      keys.push_back(*key);
      pos = close + 1;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    // This check and the two after it must come before the general range test: } and R are
    // printable and would pass as ordinary keys, and a blank would get a less helpful message.
    if (c == '}') {
      problem = "} without a key name";
      return std::nullopt;
    }
    if (c == ' ') {
      problem = "a blank is the SPACE key: write it as {Space}";
      return std::nullopt;
    }
    if (c == 'R' || c == 'r') {
      problem = "R opens the rhythm entry, which a track cannot answer";
      return std::nullopt;
    }
    if (byte < 0x21 || byte > 0x7E) {
      problem = "only printable ASCII characters and key names in braces";
      return std::nullopt;
    }
    keys.push_back(keyOfCharacter(c));
    ++pos;
  }
  return keys;
}

std::optional<TrackPlan> planTrack(const HostOptions& options, std::string& problem) {
  // The keys of each bar in the order given; a bar named twice gets both lists in turn.
  std::map<int, std::vector<KeyStroke>> byBar;
  // Points into options.keysAtBars, for error messages. emplace keeps the first entry, so a bar
  // named twice is reported with its first key text.
  std::map<int, const KeysAtBar*> firstAt;
  for (const KeysAtBar& at : options.keysAtBars) {
    std::string why;
    const auto keys = parseTrackKeys(at.keys, why);
    if (!keys) {
      problem = badAt(at, why);
      return std::nullopt;
    }
    if (options.renderBars && at.bar > *options.renderBars) {
      problem = badAt(at, "bar " + std::to_string(at.bar) + " lies beyond the track of " +
                              std::to_string(*options.renderBars) + " bars");
      return std::nullopt;
    }
    auto& list = byBar[at.bar];
    list.insert(list.end(), keys->begin(), keys->end());
    firstAt.emplace(at.bar, &at);
  }

  TrackPlan plan;
  RunState state = RunState::Run;
  for (auto& [bar, keys] : byBar) {
    const KeysAtBar& at = *firstAt.at(bar);
    // Bars come in ascending order, so once an earlier bar has ended the run, a later one is an
    // error even if its key list is empty.
    if (plan.lastBar) {
      problem = badAt(at, "bar " + std::to_string(bar) + " lies beyond the track, which " +
                              (plan.cancelled ? "stops in bar " : "ends with bar ") +
                              std::to_string(*plan.lastBar));
      return std::nullopt;
    }
    // "5{Space}>" for bar 3 puts 5 in beforeBar[3] and SPACE and > in inBar[3]. Without a SPACE
    // everything goes before the bar. Neither map gets an empty list.
    const auto firstSpace = std::find_if(keys.begin(), keys.end(), isSpace);
    if (firstSpace != keys.begin()) plan.beforeBar[bar].assign(keys.begin(), firstSpace);
    if (firstSpace != keys.end()) plan.inBar[bar].assign(firstSpace, keys.end());
    // SPACE steps Run to Finish, Finish to Reset, Reset to Cancel (at once); a Reset is Run
    // again from the next bar.
    for (auto key = firstSpace; key != keys.end(); ++key) {
      if (!isSpace(*key)) continue;
      // Also keeps the step below from running past the last state.
      if (state == RunState::Cancel) {
        problem = badAt(at, "a SPACE after the run was cancelled would start a new run");
        return std::nullopt;
      }
      state = static_cast<RunState>(static_cast<int>(state) + 1);
    }
    // Judged only after all the bar's keys: one SPACE finishes in this bar, two leave the run
    // going, three cancel it, and a fourth is refused above.
    if (state == RunState::Finish || state == RunState::Cancel) {
      plan.lastBar = bar;
      plan.cancelled = state == RunState::Cancel;
    }
    if (state == RunState::Reset) state = RunState::Run;
  }
  return plan;
}

}  // namespace rhythmate::host
