/*
 * Lists the visible top-level windows and builds on that list to pick the largest or to wait for
 * windows to appear, and sends clicks and key chords through XTest. The waiting calls poll with a
 * fresh list, and so a fresh connection, at each look.
 */
#include "x_picture.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "x_image.h"

namespace xtest {

// The order is the server's stacking order, bottom first. An empty list can also mean that the
// server could not be reached.
std::vector<MappedWindow> MappedWindows() {
  std::vector<MappedWindow> out;
  Display* d = uitest::openDisplay();
  if (!d) return out;
  Window root = DefaultRootWindow(d), parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, root, &root, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable)
        out.push_back({kids[i], a.x, a.y, a.width, a.height});
    }
    if (kids) XFree(kids);
  }
  XCloseDisplay(d);
  return out;
}

bool PointerTo(int x, int y, bool click, bool shift, int button) {
  Display* d = uitest::openDisplay();
  if (!d) return false;
  const KeyCode shiftKey = XKeysymToKeycode(d, XK_Shift_L);
  // CurrentTime is 0, which XTest takes here as no delay. The pointer moves first so that the
  // click lands at the new place.
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  if (shift) XTestFakeKeyEvent(d, shiftKey, True, CurrentTime);
  if (click) {
    XTestFakeButtonEvent(d, static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(d, static_cast<unsigned>(button), False, CurrentTime);
  }
  if (shift) XTestFakeKeyEvent(d, shiftKey, False, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}

bool KeyChord(const std::vector<std::string>& keysyms) {
  Display* d = uitest::openDisplay();
  if (!d) return false;
  std::vector<KeyCode> codes;
  for (const std::string& name : keysyms) codes.push_back(XKeysymToKeycode(d, XStringToKeysym(name.c_str())));
  bool ok = true;
  // Once one key fails, the later ones are not pressed.
  for (KeyCode k : codes) ok = ok && k && XTestFakeKeyEvent(d, k, True, CurrentTime);
  // Released in reverse, as a hand does: Control_L and s go down in that order, then s comes up
  // before Control_L, so no modifier stays held.
  for (auto k = codes.rbegin(); k != codes.rend(); ++k) XTestFakeKeyEvent(d, *k, False, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
  usleep(20000);  // a user's pace: one chord taken before the next
  return ok;
}

// The largest mapped top-level window of the X server, written to a PNG
// from the server's own pixels (XGetImage): the editor's frame is the
// only large window there.
bool LargestWindowPng(const std::string& path) {
  Window best = 0;
  long bestArea = 0;
  for (const MappedWindow& w : MappedWindows()) {
    const long area = static_cast<long>(w.width) * w.height;
    // Of windows with equal area the first listed, the lower in the stack, is kept.
    if (area > bestArea) bestArea = area, best = w.id;
  }
  return best && WindowPng(best, path);
}

bool WindowPng(unsigned long window, const std::string& path) { return uitest::xWindowPng(window, path); }

// Wants exactly this count, so extra windows also keep it waiting; gives up after 100 looks, about
// five seconds.
bool WaitMapped(std::size_t count) {
  for (int i = 0; i < 100; ++i) {
    if (MappedWindows().size() == count) return true;
    usleep(50000);
  }
  return false;
}

// Returns the first window whose id is not in known, so the caller takes that list before the
// action that opens the window. 0 is no window's id and means none came.
unsigned long WaitNewWindow(const std::vector<unsigned long>& known, int tries) {
  for (int i = 0; i < tries; ++i) {
    for (const MappedWindow& w : MappedWindows())
      if (std::find(known.begin(), known.end(), w.id) == known.end()) return w.id;
    usleep(50000);
  }
  return 0;
}

}  // namespace xtest
