// Key presses on the X server for tests of programs in other processes, as
// a user at the keyboard types them; kept apart so that Xlib's macros meet
// no other header.
#pragma once
#include <string>
#include <vector>

namespace xtest {

// The number of mapped top-level windows of the X server (DISPLAY).
int MappedWindowCount();
// Presses and releases each key (names as Xlib's XStringToKeysym knows
// them: "Down", "Return", ...) on the window that has the X focus; false
// when the server or a key is not there.
bool PressKeys(const std::vector<std::string>& keys);

}  // namespace xtest
