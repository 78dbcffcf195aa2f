#include "frame/program.h"

#include <new>

#include "frame/context.h"
#include "frame/error_handler.h"
#include "frame/startup.h"
#include "platform/program_error.h"

namespace rhythmate {
namespace {

// Until the rhythm entry and the main loop take over, start-up ends with a key press.
void runAfterStartUp(Context& ctx) {
  while (ctx.pc.inkey().empty()) ctx.pc.idleWait();
}

}  // namespace

ProgramResult runProgram(Pc& pc) {
  Context ctx(pc);
  ProgramResult result;
  int errorNumber = 0;
  int place = 0;
  try {
    startUp(ctx);
    runAfterStartUp(ctx);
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
