// The rhythm entry dialog: rhythm, tempo and accent questions on the entry page.
#pragma once

namespace rhythmate {

struct Context;

// The whole dialog, on video page 0; returns once a rhythm is accepted and the tempo and
// accent answers are in. The caller builds the bar score of the accepted rhythm.
void enterRhythm(Context& ctx);
// "Input page" on the message line.
void showInputTitle(Context& ctx);

}  // namespace rhythmate
