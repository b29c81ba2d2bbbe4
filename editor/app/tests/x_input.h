// A user's hands on a private X server for tests of programs in other
// processes (XTest): text typed, keys pressed, clicks at a place of a
// top-level window found by its title. Kept apart from the tests so that
// Xlib's macros meet no other header.
#pragma once
#include <string>

namespace xtest {

// The top-level window whose title (UTF-8) is `title`, waited for up to
// timeoutMs; its place on the screen. False when it does not show.
bool WaitWindowNamed(const std::string& title, int timeoutMs, int* x = nullptr, int* y = nullptr, int* w = nullptr,
                     int* h = nullptr);
// The pointer over the window's point (x, y) and, with click, button 1.
bool ClickInWindow(const std::string& title, int x, int y, bool click = true);
// Printable ASCII typed key by key (Shift where the layout wants it).
bool TypeText(const std::string& ascii);
// A named key ("Return", "Escape", "Tab", "space").
bool PressKey(const char* keysym);
// The window's pixels from the X server written to a PNG.
bool WindowPng(const std::string& title, const std::string& path);

}  // namespace xtest
