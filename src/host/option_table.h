// The table of host options: for each option its name, the form of its value, its limits,
// its default, the modes it is taken in, its lines of the usage and how its value is read.
// The parser, the usage text and the manual page's option list all follow this one table,
// so a limit is written in one place.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/host_options.h"
#include "host/track_limits.h"

namespace rhythmate::host {

// Where an option acts: the live program, a rendered track, or in place of both (it prints
// something and exits, whatever else is given).
enum OptionMode : unsigned {
  kLiveMode = 1,
  kRenderMode = 2,
  kInformationMode = 4,
};

// How an option stands in its mode's line of the usage.
enum class Presence {
  Optional,    // [--tempo=NUMBER]
  Required,    // --rhythm=TEXT: the render mode needs it
  OneLength,   // (--bars=N | --seconds=S): the render mode needs exactly one of them
  Repeatable,  // [--at=BAR:KEYS ...]: may be given more than once
};

// The numbers a value may take.
struct ValueRange {
  double least = 0;
  bool leastTaken = true;  // false: the value must be more than `least`
  double most = 0;
  // The refusal of a value past `most`, after "bad value for --NAME: " ({most} and
  // {duration} filled in); empty: the value is quoted as for any bad value.
  std::string_view beyondMost;
  // Nonzero: `most` is the limit at this sample rate, and the limit is a number of frames,
  // so at another --rate it is as many frames (fewer seconds at a higher rate).
  unsigned mostAtRate = 0;
};

// Lines of the usage's option list.
struct OptionHelp {
  // The value these lines describe ("auto", "pulse[:DEV]"); empty: the option as a whole.
  std::string_view value;
  // Lines separated by '\n', with {range}, {most}, {duration} and {default} filled in.
  std::string_view text;
};

struct OptionRule;
// Reads a value into the options. False for a bad value: `why` then says what is wrong, or
// stays empty for the value to be quoted.
using ValueReader = bool (*)(const OptionRule& rule, std::string_view value, HostOptions& options,
                             std::string& why);

struct OptionRule {
  const char* name = "";       // without the dashes
  char letter = 0;             // the short form; 0: none
  std::string_view valueForm;  // as the usage shows it; empty: a flag
  std::optional<ValueRange> range;
  std::string_view defaultValue;  // as it would be typed; empty: none
  unsigned modes = 0;             // OptionMode bits: the modes that take the option
  unsigned shownIn = 0;           // OptionMode bits: the usage lines that show it
  Presence presence = Presence::Optional;
  bool choosesMode = false;  // giving it chooses the render mode (--render)
  // A preset and the last session may keep it: its value stands in the settings file under
  // the option's name and is read back by `read`, as from the command line.
  bool storable = false;
  std::span<const OptionHelp> help;
  ValueReader read = nullptr;
};

// Every option, in the order of the usage's option list.
std::span<const OptionRule> optionTable();

// The row of an option by its name (without the dashes); null when there is none.
const OptionRule* findOption(std::string_view name);

// A range as the usage and the manual give it: "0 to 100", or "at most 44739" for a range
// open at its low end.
std::string rangeText(const ValueRange& range);
// A length of time in whole hours and minutes: "12 h 25 min".
std::string durationText(double seconds);
// An option's help text (or a range's refusal) with the placeholders filled in; a range
// that follows the rate is filled in for `rate`.
std::string filledText(const OptionRule& rule, std::string_view text,
                       unsigned rate = kDefaultTrackRate);
// The range of values at a sample rate: the rule's own, unless it follows the rate.
ValueRange rangeAtRate(const ValueRange& range, unsigned rate);

}  // namespace rhythmate::host
