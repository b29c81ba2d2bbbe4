// The X server's own pixels of a window, for tests that check what the
// display holds against a snapshot.
#pragma once
#include <string>

namespace uitest {

// Writes X window `xwin` of the display in DISPLAY to a PNG (XGetImage of
// its whole area); false when it cannot be read.
bool xWindowPng(unsigned long xwin, const std::string& path);

}  // namespace uitest
