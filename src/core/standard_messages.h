// The rotation of standard lines on the message line.
#pragma once

namespace rhythmate {

struct AutoTempoState;
struct Context;
struct MessageLine;
struct PageState;
struct TempoState;

// Requests the next line of the standard rotation on the message line: its key, time, kind
// and preset. Without video pages the page name and the help hint are passed over.
void requestNextStandardLine(MessageLine& message, bool videoPages, const PageState& page,
                             const TempoState& tempo, const AutoTempoState& autoTempo);
// Shows the next line of the standard rotation; called once the message shown has expired.
void nextStandardMessage(Context& ctx);
// The next standard line of the rotation, 1..7: n − 7⌊n/7⌋ + 1.
int wrapStandardIndex(int n);

}  // namespace rhythmate
