// The emulated PC on its own: a text page written and a bar of clicks rendered, with no
// terminal or sound library linked. Built by the check that the PC's library needs neither.
#include <cstdio>
#include <vector>

#include "platform/music_queue.h"
#include "platform/pc.h"
#include "platform/text_adapter.h"

int main() {
  using namespace rhythmate;
  // Referencing the whole PC pulls every part of it into the link.
  IdleSleep (Pc::*volatile pass)() = &Pc::idleWait;
  (void)pass;

  TextAdapter text(AdapterKind::Pages40);
  text.write("RHYTHMATE");
  MusicQueue queue;
  queue.setSampleRate(8000);
  queue.playMusic("MBT120O4C64P64C64");
  std::vector<float> block(800);
  queue.speaker().render(block.data(), block.size());
  std::printf("%d columns, %d notes waiting\n", text.columns(), queue.queuedNotes());
  return 0;
}
