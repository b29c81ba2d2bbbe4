// Fatal errors of the engine: the jump back to the translate-range driver's
// recovery point, and the exit for unrecoverable set-up errors.
#pragma once
#include <cstdarg>

// Internal fatal codes raised inside a translation.
enum : int {
  ERR_TABLE_FULL = -2001,      // an analysis table of 2000 entries is full
  ERR_NO_MEMORY = -2002,       // out of memory
  ERR_WORDFORM_DIC = -2003,    // the word-form dictionary cannot be read
  ERR_STRUCTURE = -2004,       // inconsistent analysis structure
  ERR_STRUCTURE2 = -2005,      // inconsistent analysis structure
  ERR_STOPPED = -2006,         // the client asked the translation to stop
  ERR_TIMEOUT = -2007,         // the busy time-out ran out
  ERR_RESERVED_FATAL = -2008,  // reserved: fatal
};

// API codes the internal codes become.
enum : int {
  ERRAPI_TABLE_FULL = -4000,
  ERRAPI_NO_MEMORY = -1000,
  ERRAPI_WORDFORM_DIC = -4017,
  ERRAPI_STRUCTURE = -1003,
  ERRAPI_STOPPED = -3001,
  ERRAPI_TIMEOUT = -3000,
  ERRAPI_FATAL = -9999,
  ERRAPI_OTHER = -9998,
};

int errMapCode(int internalCode);

// What errFatal throws; only errRecover catches it. The driver's recovery
// point is errRecover around the body of the translation.
struct ErrFatalUnwind {
  int code;  // the API code (already mapped)
};

// Depth of active recovery points (0 outside a translation).
extern int gErrRecoveryDepth;

// Frees working memory, then returns to the innermost recovery point with
// errMapCode(internalCode). Outside any recovery point there is nothing to
// return to: the process ends through errExit.
[[noreturn]] void errFatal(int internalCode);
[[noreturn]] void errNoMemory();

// Runs body() (which returns an int status) as a recovery point: a fatal error
// inside it makes errRecover return the mapped API code instead.
template <class F>
int errRecover(F&& body) {
  struct Depth {
    Depth() { ++gErrRecoveryDepth; }
    ~Depth() { --gErrRecoveryDepth; }
  } depth;
  try {
    return body();
  } catch (const ErrFatalUnwind& e) {
    return e.code;
  }
}

// Unrecoverable set-up error: formats the message to stderr (no newline is
// added) and ends the process with status 1, unless a handler is registered,
// which then receives the message instead (and must not return; if it does,
// the process still ends).
using ErrExitHandler = void (*)(const char* format, va_list args);
void errSetExitHandler(ErrExitHandler handler);
[[noreturn]] void errExit(const char* format, ...) __attribute__((format(printf, 1, 2)));
