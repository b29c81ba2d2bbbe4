/*
 * Turns an internal failure into a translated code thrown as ErrFatalUnwind while
 * gErrRecoveryDepth is above zero, and into the end of the process otherwise. Both paths free the
 * work memory first, so nothing held there may be used by whoever catches the exception.
 */
#include "engine/err.h"

#include <cstdio>
#include <cstdlib>

#include "engine/mem.h"

int gErrRecoveryDepth = 0;

namespace {
struct ErrState {
  ErrExitHandler exitHandler = nullptr;
};
ErrState gErr;
}  // namespace

int errMapCode(int internalCode) {
  switch (internalCode) {
    case ERR_TABLE_FULL: return ERRAPI_TABLE_FULL;
    case ERR_NO_MEMORY: return ERRAPI_NO_MEMORY;
    case ERR_WORDFORM_DIC: return ERRAPI_WORDFORM_DIC;
    case ERR_STRUCTURE:
    case ERR_STRUCTURE2: return ERRAPI_STRUCTURE;
    case ERR_STOPPED: return ERRAPI_STOPPED;
    case ERR_TIMEOUT: return ERRAPI_TIMEOUT;
    case ERR_RESERVED_FATAL: return ERRAPI_FATAL;
    default: return ERRAPI_OTHER;
  }
}

void errFatal(int internalCode) {
  memWorkFree();
  // errExit ends in std::exit, so the throw below is reached only with a positive depth.
  if (gErrRecoveryDepth <= 0) errExit("fatal error %d outside a translation\n", internalCode);
  throw ErrFatalUnwind{errMapCode(internalCode)};
}

void errNoMemory() { errFatal(ERR_NO_MEMORY); }

void errSetExitHandler(ErrExitHandler handler) { gErr.exitHandler = handler; }

void errExit(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (gErr.exitHandler) {
    // The handler only replaces the output; if it returns, the process still exits with 1.
    gErr.exitHandler(format, args);
  } else {
    std::vfprintf(stderr, format, args);
    std::fflush(stderr);
  }
  va_end(args);
  std::exit(1);
}
