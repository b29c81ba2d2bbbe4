// The X server's own pixels and real input for tests of programs in other
// processes; kept
// apart from the tests so that Xlib's macros meet no other header.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct _XDisplay;

namespace xtest {

// One window's pixels from the X server written to a PNG.
bool WindowPng(_XDisplay* display, unsigned long window, const std::string& path);

// Writes the largest mapped top-level window of the X server (DISPLAY) to a
// PNG from XGetImage; false when there is none.
bool LargestWindowPng(const std::string& path);
bool WindowPng(unsigned long window, const std::string& path);

// A mapped top-level window of the X server, in root coordinates.
struct MappedWindow {
  unsigned long id;
  int x, y, width, height;
};
std::vector<MappedWindow> MappedWindows();
// Waits up to 5 s for exactly `count` mapped top-level windows.
bool WaitMapped(std::size_t count);
// Waits `tries` times 50 ms (5 s) for a mapped window that is none of
// `known`; its id, or 0.
unsigned long WaitNewWindow(const std::vector<unsigned long>& known, int tries = 100);

// Real input through XTest: the pointer moved to a root point (and, with
// click, the first button, or `button`, pressed and released there, with
// shift while Shift is held); keys by keysym name
// ("Alt_L", "w", "Escape"), pressed in order and released in reverse.
bool PointerTo(int x, int y, bool click, bool shift = false, int button = 1);
bool KeyChord(const std::vector<std::string>& keysyms);

}  // namespace xtest
