/*
 * Builds message keys by appending BASIC-style numbers: tempo name 10 at constant tempo gives
 * "StandardTempo 10 0".
 */
#include "core/message_keys.h"

#include "core/numeric_helpers.h"

namespace rhythmate {

std::string tempoMessageKey(int tempoNameIndex, int autoChange) {
  return kStandardTempo + strOf(tempoNameIndex) + strOf(autoChange);
}

std::string pageMessageKey(int page) {
  return kStandardPage + strOf(page);
}

}  // namespace rhythmate
