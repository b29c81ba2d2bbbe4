/*
 * Counts the viewable top-level windows and sends plain key strokes, each call on a connection of
 * its own.
 */
#include "x_keys.h"
#include "x_image.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>

namespace xtest {

int MappedWindowCount() {
  Display* d = uitest::openDisplay();
  // -1 tells a server that cannot be reached from one without visible windows, which gives 0.
  if (!d) return -1;
  Window root = DefaultRootWindow(d), parent = 0, *kids = nullptr;
  unsigned n = 0;
  int mapped = 0;
  if (XQueryTree(d, root, &root, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable) ++mapped;
    }
    if (kids) XFree(kids);
  }
  XCloseDisplay(d);
  return mapped;
}

// No Shift is added: "A" presses the same key as "a". Keys before a missing one have already been
// sent.
bool PressKeys(const std::vector<std::string>& keys) {
  Display* d = uitest::openDisplay();
  if (!d) return false;
  bool ok = true;
  for (const std::string& k : keys) {
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(k.c_str()));
    if (!code) {
      ok = false;
      break;
    }
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XSync(d, False);
  }
  XCloseDisplay(d);
  return ok;
}

}  // namespace xtest
