// The X server's own pixels for tests of programs in other processes; kept
// apart from the tests so that Xlib's macros meet no other header.
#pragma once
#include <string>

struct _XDisplay;

namespace xtest {

// One window's pixels from the X server written to a PNG.
bool WindowPng(_XDisplay* display, unsigned long window, const std::string& path);

// Writes the largest mapped top-level window of the X server (DISPLAY) to a
// PNG from XGetImage; false when there is none.
bool LargestWindowPng(const std::string& path);

}  // namespace xtest
