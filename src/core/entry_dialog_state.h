// State of the rhythm entry dialog: what only the dialog and its echo of the rhythm need.
#pragma once

#include <string>

namespace rhythmate {

struct EntryDialogState {
  int entryEndRow = 9;      // the row the typed rhythm or its shorthand echo ended on
  std::string tempoAnswer;  // the line typed at the tempo question
};

}  // namespace rhythmate
