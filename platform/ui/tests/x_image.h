// The X server's own pixels of a window, for tests that check what the
// display holds against a snapshot.
#pragma once
#include <string>

struct _XDisplay;

namespace uitest {

// The display in DISPLAY (NULL when there is none), opened with an X error
// handler that ignores errors: a window another process closes between two
// requests gives BadWindow, which would otherwise end the test process.
_XDisplay* openDisplay();

// Writes X window `xwin` of the display in DISPLAY to a PNG (XGetImage of
// its whole area); false when it cannot be read.
bool xWindowPng(unsigned long xwin, const std::string& path);

}  // namespace uitest
