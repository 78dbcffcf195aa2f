// The kinds of message-line messages: the kind decides on which pages and in which run
// states a message may appear. Kinds rise in reach; 1 and below are never shown.
#pragma once

namespace rhythmate {

// clang-format off
enum MessageKind : int {
  kNeverShown      = 0,  // no request yet
  kDuringLiveRun   = 2,  // only while a run goes on with the statistics on (missed timing)
  kNotice          = 4,  // held back while a run goes on with the statistics suppressed
  kSlowPageNotice  = 5,  // as a notice; the kind of the "too slow to display" warning
  kWarning         = 6,  // on every page that has a message line
  kEverywhere      = 8,  // even on the Blink and Play pages: the page names
};
// clang-format on

}  // namespace rhythmate
