#include "frame/program.h"

#include <new>

#include "frame/command_keys.h"
#include "frame/context.h"
#include "frame/error_handler.h"
#include "frame/main_loop.h"
#include "frame/startup.h"
#include "platform/program_error.h"

namespace rhythmate {

ProgramResult runProgram(Pc& pc) {
  Context ctx(pc);
  ProgramResult result;
  int errorNumber = 0;
  int place = 0;
  try {
    startUp(ctx);
    // The first key is "R": the rhythm entry; then the main loop until ESC then Q.
    ctx.frame.keys.pendingKey = "R";
    dispatchKey(ctx);
    runMainLoop(ctx);
    pc.music().stopSound();
    return result;
  } catch (const ProgramError& error) {
    errorNumber = error.number();
    place = error.place();
  } catch (const std::bad_alloc&) {
    errorNumber = static_cast<int>(ErrorNumber::OutOfMemory);
    place = static_cast<int>(Place::Unknown);
  } catch (const std::exception&) {
    errorNumber = static_cast<int>(ErrorNumber::Internal);
    place = static_cast<int>(Place::Unknown);
  }
  pc.music().stopSound();
  result.exitStatus = 1;
  result.errorLine = generalErrorHandler(ctx, errorNumber, place);
  return result;
}

}  // namespace rhythmate
