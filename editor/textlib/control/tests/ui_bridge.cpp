/*
 * Drives a user interface from tests and reads back what it shows, through plain function calls
 * over the platform layer. Input takes one of two routes: the Inject and Ime functions hand events
 * straight to the layer, while XClick, XType and their kin send them through the X server with the
 * XTest extension. Pictures are checked in two steps, first written to a PNG and then loaded
 * afresh by each pixel query. The X functions keep no connection between calls, so each opens its
 * own display and closes it before returning.
 */
#include "ui_bridge.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>
#include <string>
#include <vector>
#include <cairo.h>

#include "platform/ui/clipboard.h"
#include "platform/ui/gdi.h"
#include "platform/ui/imm.h"
#include "platform/ui/winuser.h"
#include "ui_test_util.h"
#include "x_image.h"

namespace bridge {

const LOGFONTA& TestFont() {
  static const LOGFONTA lf = uitest::logfont(ui::kTestFontFace, 16);
  return lf;
}

void Headless() { uitest::headless(); }
bool Snapshot(std::uint32_t hwnd, const std::string& path) { return ui::snapshotPng(hwnd, path); }

std::uint32_t Pixel(const std::string& png, int x, int y) {
  uitest::Image img(png);
  // A colour made by RGB() has a zero top byte, so this value can't equal an expected one by
  // accident.
  if (!img.ok() || x < 0 || y < 0 || x >= img.width() || y >= img.height()) return 0xFFFFFFFF;
  return img.at(x, y);
}

int CountNot(const std::string& png, int l, int t, int r, int b, std::uint32_t colour) {
  uitest::Image img(png);
  // -1 keeps an unreadable picture apart from 0, which means the whole rectangle has the colour.
  return img.ok() ? img.countNot(RECT{l, t, r, b}, colour) : -1;
}

bool SamePixels(const std::string& a, const std::string& b) {
  uitest::Image x(a), y(b);
  // Two unreadable files don't count as equal, so a missing picture can't pass a comparison.
  return x.ok() && y.ok() && x.samePixels(y);
}

void InjectText(const char* sjis) { ui::injectText(sjis); }
void InjectKey(unsigned vk, bool down) { ui::injectKey(vk, down); }

void InjectClick(std::uint32_t hwnd, int x, int y, bool shift) {
  // Shift goes down before the press and up after the release, so both mouse messages fall within
  // it.
  if (shift) ui::injectKey(VK_SHIFT, true);
  ui::injectMouse(hwnd, WM_LBUTTONDOWN, x, y);
  ui::injectMouse(hwnd, WM_LBUTTONUP, x, y);
  if (shift) ui::injectKey(VK_SHIFT, false);
}

void InjectDrag(std::uint32_t hwnd, int x0, int y0, int x1, int y1) {
  ui::injectMouse(hwnd, WM_LBUTTONDOWN, x0, y0);
  // A halfway move comes before the final one: from (10, 20) to (50, 40) the pointer passes (30,
  // 30).
  ui::injectMouse(hwnd, WM_MOUSEMOVE, (x0 + x1) / 2, (y0 + y1) / 2);
  ui::injectMouse(hwnd, WM_MOUSEMOVE, x1, y1);
  ui::injectMouse(hwnd, WM_LBUTTONUP, x1, y1);
}

void InjectPress(std::uint32_t hwnd, int x, int y) { ui::injectMouse(hwnd, WM_LBUTTONDOWN, x, y); }
void InjectMove(std::uint32_t hwnd, int x, int y) { ui::injectMouse(hwnd, WM_MOUSEMOVE, x, y); }
void InjectRelease(std::uint32_t hwnd, int x, int y) { ui::injectMouse(hwnd, WM_LBUTTONUP, x, y); }
// GetCapture gives 0 when no window has the capture, so without the first test a zero hwnd would
// seem to hold it.
bool HasCapture(std::uint32_t hwnd) { return hwnd && GetCapture() == hwnd; }
void UseTestClock(bool on) { ui::useTestClock(on); }

void ImeCompose(const char* sjis) { ui::injectImeComposition(sjis); }
void ImeResult(const char* sjis) { ui::injectImeResult(sjis); }
bool CompositionPoint(std::uint32_t hwnd, int* x, int* y) {
  HIMC imc = ImmGetContext(hwnd);
  // Without an input context x and y are left untouched.
  if (!imc) return false;
  COMPOSITIONFORM cf{};
  const bool ok = ImmGetCompositionWindow(imc, &cf);
  ImmReleaseContext(hwnd, imc);
  *x = cf.ptCurrentPos.x, *y = cf.ptCurrentPos.y;
  return ok;
}
void AdvanceClock(unsigned ms) { ui::advanceTestClock(ms); }

std::string CursorName() {
  const HCURSOR c = GetCursor();
  // Cursors are told apart by handle: loading a shared cursor again gives the handle it already
  // has.
  for (const char* name : {"trancursor", "lockcursor"})
    if (c == LoadCursorA(nullptr, name)) return name;
  if (c == LoadCursorA(nullptr, IDC_IBEAM)) return "ibeam";
  if (c == LoadCursorA(nullptr, IDC_ARROW)) return "arrow";
  return "other";
}

int Beeps() { return ui::beepCount(); }
std::uint32_t SysColour(int index) { return GetSysColor(index); }
void Pump() { uitest::pump(); }
bool PumpUntil(bool (*pred)(void*), void* data) { return uitest::pumpUntil([&] { return pred(data); }); }
bool UsingX11() { return ui::usingX11(); }

namespace {

bool WaitViewable(Display* d, unsigned long xw) {
  return uitest::pumpUntil([&] {
    // IsViewable needs the window and all its ancestors mapped, and mapping is asynchronous, hence
    // the polling.
    XWindowAttributes a;
    return XGetWindowAttributes(d, xw, &a) && a.map_state == IsViewable;
  });
}

}  // namespace

bool XViewable(std::uint32_t hwnd) {
  const unsigned long xw = ui::xWindowOf(hwnd);
  Display* d = xw ? uitest::openDisplay() : nullptr;
  if (!d) return false;
  const bool ok = WaitViewable(d, xw);
  XCloseDisplay(d);
  return ok;
}

bool XImagePng(std::uint32_t hwnd, const std::string& path) {
  const unsigned long xw = ui::xWindowOf(hwnd);
  Display* d = xw ? uitest::openDisplay() : nullptr;
  if (!d) return false;
  const bool ok = WaitViewable(d, xw);
  XCloseDisplay(d);
  return ok && uitest::xWindowPng(xw, path);
}

namespace {

HGLOBAL Block(const std::string& bytes) {
  // The block holds exactly the given bytes with no terminator added. Clipboard data must be
  // movable memory, and it belongs to the clipboard once SetClipboardData succeeds.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (h && !bytes.empty()) {
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
  }
  return h;
}

}  // namespace

bool ClipboardRaw(const std::string& bytes, unsigned format, const std::string& value) {
  if (!OpenClipboard(0)) return false;
  EmptyClipboard();
  SetClipboardData(CF_TEXT, Block(bytes));
  // Format 0 means text only.
  if (format) SetClipboardData(format, Block(value));
  CloseClipboard();
  return true;
}

std::string ClipboardText() {
  std::string out;
  if (!OpenClipboard(0)) return out;
  if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
    const char* p = static_cast<const char*>(GlobalLock(h));
    // The block's size bounds the search, since text such as ClipboardRaw's "abc" may fill its 3
    // bytes without a terminator.
    if (p) out.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}


namespace {

// Moves the pointer to a client point of hwnd and, with button 1 or 0 (up)
// / 1 (down), presses or lets go of the left button there.
bool XPointer(std::uint32_t hwnd, int x, int y, int button) {
  HWND top = hwnd;
  POINT pt{x, y};
  while (GetParent(top)) top = GetParent(top);
  // The X window is looked up for the topmost parent, so the point must be in that window's
  // coordinates too.
  MapWindowPoints(hwnd, top, &pt, 1);
  const unsigned long xw = ui::xWindowOf(top);
  Display* d = uitest::openDisplay();
  if (!d) return false;
  if (!xw) {
    XCloseDisplay(d);
    return false;
  }
  int rx = 0, ry = 0;
  Window child;
  // Fake motion takes root window coordinates; its screen number -1 means the screen the pointer
  // is on.
  XTranslateCoordinates(d, xw, DefaultRootWindow(d), pt.x, pt.y, &rx, &ry, &child);
  XTestFakeMotionEvent(d, -1, rx, ry, 0);
  // A button of -1 only moves the pointer.
  if (button >= 0) XTestFakeButtonEvent(d, 1, button ? True : False, 0);
  // Waits until the server has handled the requests, so a press is done before the release that
  // XClick sends over a new connection.
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}

}  // namespace

bool XClick(std::uint32_t hwnd, int x, int y) { return XPointer(hwnd, x, y, 1) && XPointer(hwnd, x, y, 0); }
bool XPress(std::uint32_t hwnd, int x, int y) { return XPointer(hwnd, x, y, 1); }
bool XMove(std::uint32_t hwnd, int x, int y) { return XPointer(hwnd, x, y, -1); }
bool XRelease(std::uint32_t hwnd, int x, int y) { return XPointer(hwnd, x, y, 0); }

bool XType(const char* keys) {
  Display* d = uitest::openDisplay();
  if (!d) return false;
  std::string all(keys);
  std::size_t pos = 0;
  while (pos < all.size()) {
    std::size_t sp = all.find(' ', pos);
    std::string name = all.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
    pos = sp == std::string::npos ? all.size() : sp + 1;
    // "Shift_L+Right": the modifiers held around the key.
    std::vector<KeyCode> chord;
    // For "Shift_L+Right" the first pass takes "Shift_L" up to the plus at 7, the second "Right"
    // from 8.
    for (std::size_t from = 0;;) {
      const std::size_t plus = name.find('+', from + 1);
      const std::string part = name.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
      // A name without a key gives code 0 and is left out, as is the empty name between two
      // spaces.
      if (KeyCode code = XKeysymToKeycode(d, XStringToKeysym(part.c_str()))) chord.push_back(code);
      if (plus == std::string::npos) break;
      from = plus + 1;
    }
    for (KeyCode code : chord) XTestFakeKeyEvent(d, code, True, 0);
    // Keys come up in reverse order, so the modifiers outlast the key they modify.
    for (auto it = chord.rbegin(); it != chord.rend(); ++it) XTestFakeKeyEvent(d, *it, False, 0);
  }
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}

}  // namespace bridge
