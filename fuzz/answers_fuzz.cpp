// Any command-line answer text: typed as keys, checked as a rhythm and a tempo (and for what
// the dialog would read otherwise), read as the keys of a track. Nothing may crash, every
// typed key must be a character the line input takes, and the check must agree with the
// analysis about the line typed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frame/answer_check.h"
#include "host/render/answer_keys.h"
#include "host/render/track_plan.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rhythmate;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  if (const auto keys = host::keysOfText(text, problem)) {
    for (const KeyStroke& key : *keys) check(key.character >= 32 && key.character != 127);
    const std::string codes = host::charactersOf(*keys);
    const RhythmVerdict verdict = checkRhythmAnswer(codes);
    check(verdict.accepted ? verdict.beatCount >= 1 && verdict.beatCount <= 128
                           : verdict.illegalInterval >= 1 && verdict.illegalInterval <= 128);
    // A refusal names an item of the line as typed and says what it reads as.
    if (verdict.accepted) {
      if (const auto misread = misreadRhythm(codes)) {
        check(misread->item >= 0 && misread->item <= 128 && !misread->reading.empty());
        check(refusalOf(text, *misread).find("' reads as ") != std::string::npos);
      }
    }
    if (isTempoNumber(codes)) {
      if (const auto misread = misreadTempo(codes)) check(!refusalOf(text, *misread).empty());
    }
  } else {
    check(!problem.empty());
  }
  problem.clear();
  if (const auto keys = host::parseTrackKeys(text, problem)) {
    // A blank and R never reach the program: SPACE is named, the rhythm entry refused.
    for (const KeyStroke& key : *keys) check(key.character != 'R' && key.character != 'r');
  } else {
    check(!problem.empty());
  }
  return 0;
}
