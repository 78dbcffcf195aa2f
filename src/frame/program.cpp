#include "frame/program.h"

#include <new>

#include "core/context.h"
#include "frame/command_keys.h"
#include "frame/error_handler.h"
#include "frame/main_loop.h"
#include "frame/startup.h"
#include "platform/program_error.h"
#include "platform/user_interrupt.h"

namespace rhythmate {

ProgramResult runProgram(Pc& pc, const ProgramSettings& settings) {
  Context ctx(pc);
  ctx.engine.countInBars = settings.countInBars;
  ProgramResult result;
  int errorNumber = 0;
  int place = 0;
  // Where the program is, for a failure whose thrower could not name its place.
  Place stage = Place::StartUp;
  const auto placeOf = [&stage](Place thrown) {
    return static_cast<int>(thrown == Place::Unknown ? stage : thrown);
  };
  try {
    startUp(ctx);
    // The first key is "R": the rhythm entry; then the main loop until ESC then Q.
    stage = Place::RhythmEntry;
    ctx.frame.keys.pendingKey = PendingKey::typed('R');
    dispatchKey(ctx);
    stage = Place::MainLoop;
    runMainLoop(ctx);
    pc.music().stopSound();
    return result;
  } catch (const UserInterrupt&) {
    // Ctrl+C at a question or on the terminal-too-small notice.
    pc.music().stopSound();
    result.exitStatus = kExitInterrupted;
    return result;
  } catch (const ProgramError& error) {
    errorNumber = error.number();
    place = placeOf(static_cast<Place>(error.place()));
  } catch (const std::bad_alloc&) {
    errorNumber = static_cast<int>(ErrorNumber::OutOfMemory);
    place = placeOf(Place::Unknown);
  } catch (const std::exception&) {
    errorNumber = static_cast<int>(ErrorNumber::Internal);
    place = placeOf(Place::Unknown);
  }
  pc.music().stopSound();
  result.exitStatus = 1;
  result.errorLine = generalErrorHandler(ctx, errorNumber, place);
  return result;
}

}  // namespace rhythmate
