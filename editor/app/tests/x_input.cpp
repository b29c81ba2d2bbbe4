/*
 * Acts on windows of other processes through the X server: it finds a top-level window by its
 * title, sends XTest pointer and key events, and hands a found window on to be written as a PNG.
 * Each public call opens its own connection and closes it on return, so nothing is kept between
 * calls. XTest events name no target window: clicks land on what lies under the pointer, and keys
 * go to what has the focus, so the focus must be right before typing.
 */
#include "x_input.h"
#include "x_image.h"

#include "x_picture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace xtest {

namespace {

// Closes the connection on every return path. d is null when no display could be opened, so
// callers test it first.
struct Display_ {
  Display* d = uitest::openDisplay();
  ~Display_() {
    if (d) XCloseDisplay(d);
  }
};

// Looks only at the root's direct children and wants the exact title. XQueryTree lists them bottom
// to top, so of two visible windows with one title the lower is returned.
Window findNamed(Display* d, const std::string& title) {
  Window root = DefaultRootWindow(d), parent = 0, *kids = nullptr, found = 0;
  unsigned n = 0;
  if (!XQueryTree(d, root, &root, &parent, &kids, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable) continue;
    char* name = nullptr;
    if (XFetchName(d, kids[i], &name) && name) {
      if (title == name) found = kids[i];
      XFree(name);
    }
  }
  if (kids) XFree(kids);
  return found;
}

// XStringToKeysym knows letters and digits by the character itself but punctuation by name; null
// tells the caller to use the character.
const char* keysymNameOf(char c) {
  static const struct {
    char c;
    const char* name;
  } kNames[] = {{' ', "space"},  {'/', "slash"},      {'.', "period"},     {'"', "quotedbl"}, {'_', "underscore"},
                {'-', "minus"},  {':', "colon"},      {'=', "equal"},      {'<', "less"},     {'>', "greater"},
                {'$', "dollar"}, {'\'', "apostrophe"}, {',', "comma"},      {'*', "asterisk"}};
  for (const auto& k : kNames)
    if (k.c == c) return k.name;
  return nullptr;
}

bool typeSym(Display* d, KeySym sym) {
  const KeyCode kc = XKeysymToKeycode(d, sym);
  if (!kc) return false;
  // Shift is needed when the key's unshifted symbol is another one: 'A' shares a key with 'a',
  // whose symbol comes first, so Shift is held around the press.
  const bool shift = XkbKeycodeToKeysym(d, kc, 0, 0) != sym;
  const KeyCode sh = XKeysymToKeycode(d, XK_Shift_L);
  if (shift) XTestFakeKeyEvent(d, sh, True, 0);
  XTestFakeKeyEvent(d, kc, True, 0);
  XTestFakeKeyEvent(d, kc, False, 0);
  if (shift) XTestFakeKeyEvent(d, sh, False, 0);
  XSync(d, False);
  usleep(3000);
  return true;
}

}  // namespace

bool WaitWindowNamed(const std::string& title, int timeoutMs, int* x, int* y, int* w, int* h) {
  Display_ dp;
  if (!dp.d) return false;
  // Looks before it sleeps, so a timeout of 0 still looks once; 5000 allows 101 looks.
  for (int waited = 0; waited <= timeoutMs; waited += 50) {
    if (Window win = findNamed(dp.d, title)) {
      XWindowAttributes a;
      Window child = 0;
      int rx = 0, ry = 0;
      // Gives the screen position of the first pixel inside the border, which the attributes' x
      // and y do not.
      if (XGetWindowAttributes(dp.d, win, &a) &&
          XTranslateCoordinates(dp.d, win, DefaultRootWindow(dp.d), 0, 0, &rx, &ry, &child)) {
        if (x) *x = rx;
        if (y) *y = ry;
        if (w) *w = a.width;
        if (h) *h = a.height;
        return true;
      }
    }
    usleep(50000);
  }
  return false;
}

bool ClickInWindow(const std::string& title, int x, int y, bool click) {
  int wx = 0, wy = 0;
  if (!WaitWindowNamed(title, 5000, &wx, &wy)) return false;
  Display_ dp;
  if (!dp.d) return false;
  // Screen -1 means the one the pointer is on. For a window at (100, 50), point (10, 20) becomes
  // (110, 70).
  XTestFakeMotionEvent(dp.d, -1, wx + x, wy + y, 0);
  if (click) {
    XTestFakeButtonEvent(dp.d, 1, True, 0);
    XTestFakeButtonEvent(dp.d, 1, False, 0);
  }
  XSync(dp.d, False);
  usleep(20000);
  return true;
}

bool TypeText(const std::string& ascii) {
  Display_ dp;
  if (!dp.d) return false;
  for (char c : ascii) {
    KeySym sym = NoSymbol;
    if (const char* name = keysymNameOf(c)) sym = XStringToKeysym(name);
    else sym = XStringToKeysym(std::string(1, c).c_str());
    // Stops at the first character that has no key; those before it stay typed.
    if (sym == NoSymbol || !typeSym(dp.d, sym)) return false;
  }
  // A letter's character is made from its key when its key message is
  // taken: a key pressed next must not overtake it.
  usleep(200000);
  return true;
}

bool PressKey(const char* keysym) {
  Display_ dp;
  return dp.d && typeSym(dp.d, XStringToKeysym(keysym));
}

bool WindowPng(const std::string& title, const std::string& path) {
  Display_ dp;
  const Window win = dp.d ? findNamed(dp.d, title) : 0;
  // This is the overload that takes a window id.
  return win && WindowPng(win, path);
}

}  // namespace xtest
