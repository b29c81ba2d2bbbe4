// Input: key state, focus, activation, capture, cursors, the caret, routing
// of keys and mouse events (from the display or injected by tests), key to
// character translation, scroll-bar clicks and beeps.
#include <array>
#include <cmath>
#include <atomic>
#include <map>
#include <cstring>
#include <mutex>

#include <X11/cursorfont.h>

#include "gdi_internal.h"
#include "wnd_internal.h"

using namespace ui::detail;

// One handle type serves both cursors and icons. Handles from loadShared stay in the maps of
// InputState for the life of the process; those from iconFromPng belong to the caller, who ends
// them with DestroyIcon.
struct HCURSOR__ {
  std::uintptr_t id = 0;   // a standard cursor's or icon's id, or 0 for a named one
  std::string name;
  bool icon = false;
  cairo_surface_t* picture = nullptr;   // an icon made from a PNG (owned)
};

namespace ui::detail {
namespace {

constexpr unsigned kDoubleClickMs = 500;

// Key states, 0x80 down and 0x01 toggled: `keys` as of the key message the
// thread last took from its queue (GetKeyState), `async` as of the last
// event (GetAsyncKeyState).
struct InputState {
  // A key pressed while the thread is busy shows in `async` at once, but in `keys` only when
  // messageTaken sees its message. Mouse buttons and setKeyState write both.
  std::array<std::atomic<std::uint8_t>, 256> keys{};
  std::array<std::atomic<std::uint8_t>, 256> async{};
  // Read and swapped without the mutex, so SetCapture and ReleaseCapture use exchange and
  // inputForget uses compare_exchange.
  std::atomic<HWND> focus{0}, active{0}, capture{0};
  std::atomic<int> beeps{0};
  std::mutex m;   // the rest
  POINT cursorPos;
  HCURSOR cursor = nullptr;
  // Keyed by the text of the name, so two equal strings at different addresses give the same
  // handle.
  std::map<std::string, HCURSOR> named, namedIcons;
  std::map<std::uintptr_t, HCURSOR> standard, standardIcons;
  // The last button press, for double clicks.
  HWND lastDownWnd = 0;
  // A double click needs the same button twice, so the message is remembered along with the
  // window.
  unsigned lastDownMsg = 0;
  long long lastDownTime = 0;
  // In client coordinates of lastDownWnd.
  POINT lastDownPt;
  // A scroll-bar thumb being dragged.
  HWND thumbWnd = 0;
  // SB_VERT or SB_HORZ, also the index into the window's bars.
  int thumbBar = 0;
  // Distance from the start of the thumb to the press, kept so the thumb doesn't jump to the
  // pointer. A press at 46 on a thumb starting at 40 stores 6; the pointer at 76 then puts the
  // thumb's start at 70.
  int thumbGrab = 0;
  // SetCursor uses it to choose the X window whose cursor changes. Guarded by m.
  HWND pointerTop = 0;   // the top-level window the pointer was last over
};

// The object is never deleted, so it can still be used while static objects are being destroyed.
InputState& in() {
  static InputState* s = new InputState;
  return *s;
}

// There is one caret at a time. Its pixels are inverted on the owner's surface, so `drawn` must
// match what is there: one inversion too many or too few leaves a stray mark.
struct Caret {
  HWND owner = 0;
  int x = 0, y = 0, w = 0, h = 0;
  // The caret may show only at 0. It starts at 1, so a new caret needs one ShowCaret, and two
  // HideCaret calls need two ShowCaret calls to undo them.
  int hidden = 1;   // ShowCaret count below zero hides
  // Stays true while painting lifts the caret off the surface, so that caretAfterPaint knows to
  // put it back.
  bool drawn = false;
  int suspended = 0;   // DCs open on the owner while the caret is lifted
  bool blinkedOff = false;   // shown, but in the off half of its blink
  std::uintptr_t blinkTimer = 0;
};
// Not locked, so caret functions must be called on that one thread.
Caret g_caret;   // the UI thread's
// A time of 0 or 0xFFFFFFFF means a steady caret without a timer.
UINT g_blinkMs = 530;

// Inverting the same rectangle twice restores the pixels, so this both draws and erases. It does
// not touch `drawn`; the caller keeps that in step.
void invertCaret() {
  HDC dc = rawDc(g_caret.owner, true);
  if (!dc) return;
  invertDeviceRect(dc, dc->base.x + g_caret.x, dc->base.y + g_caret.y, g_caret.w, g_caret.h);
  presentDc(dc);
  freeDc(dc);
}

// Asking for the state the caret is already in must do nothing, since a second inversion would
// undo the first. While suspended, the request is dropped and `drawn` stays as it was.
void drawCaret(bool on) {
  if (!g_caret.owner || g_caret.drawn == on || g_caret.suspended) return;
  invertCaret();
  g_caret.drawn = on;
}

// A shown caret blinks: off and on again every blink time. Showing or
// moving it starts a new period with the caret on.
void blinkTick(HWND, unsigned, std::uintptr_t, std::uint32_t) {
  // A tick that comes while a DC is open on the owner is skipped without changing the phase, so
  // blinkedOff and `drawn` don't drift apart.
  if (!g_caret.owner || g_caret.hidden > 0 || g_caret.suspended) return;
  g_caret.blinkedOff = !g_caret.blinkedOff;
  drawCaret(!g_caret.blinkedOff);
}

// Resets the timer and the phase but draws nothing: a caller that wants the caret on must draw it
// first. The old timer must be killed here, because SetTimer without a window makes a new timer on
// each call.
void restartBlink() {
  if (g_caret.blinkTimer) KillTimer(0, g_caret.blinkTimer);
  g_caret.blinkTimer = 0;
  g_caret.blinkedOff = false;
  if (g_caret.owner && g_caret.hidden == 0 && g_blinkMs > 0 && g_blinkMs != 0xFFFFFFFFu)
    g_caret.blinkTimer = SetTimer(0, 0, g_blinkMs, blinkTick);
}

// State as of the last key message taken, for code that handles that message; isDownNow below is
// for routing new events.
bool isDown(unsigned vk) { return (in().keys[vk & 0xFF].load() & 0x80) != 0; }
bool isDownNow(unsigned vk) { return (in().async[vk & 0xFF].load() & 0x80) != 0; }

// The toggle bit flips only when a lock key goes from up to down, so auto-repeat leaves it alone.
// Caps Lock from 0x00: press gives 0x81, repeat 0x81, release 0x01, and the next press 0x80.
void setKey(std::array<std::atomic<std::uint8_t>, 256>& keys, unsigned vk, bool down) {
  auto& k = keys[vk & 0xFF];
  std::uint8_t v = k.load();
  if (down && !(v & 0x80) && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL || vk == VK_KANA)) v ^= 0x01;
  v = down ? (v | 0x80) : (v & ~0x80);
  k.store(v);
}

// Both tables change at once, because messageTaken updates `keys` for keyboard messages only.
void setButton(unsigned vk, bool down) {
  setKey(in().keys, vk, down);
  setKey(in().async, vk, down);
}

// Must run after buttonState: a button-down message then carries its own MK_ flag and a button-up
// message does not.
WPARAM mouseKeys() {
  WPARAM k = 0;
  if (isDownNow(VK_LBUTTON)) k |= MK_LBUTTON;
  if (isDownNow(VK_RBUTTON)) k |= MK_RBUTTON;
  if (isDownNow(VK_MBUTTON)) k |= MK_MBUTTON;
  if (isDownNow(VK_SHIFT)) k |= MK_SHIFT;
  if (isDownNow(VK_CONTROL)) k |= MK_CONTROL;
  return k;
}

void buttonState(unsigned msg) {
  switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: setButton(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: setButton(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: setButton(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: setButton(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: setButton(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: setButton(VK_MBUTTON, false); break;
  }
}

// Plain presses only; routeMouse turns the second press into a double click itself, after this
// test.
bool isButtonDown(unsigned msg) { return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN; }

// The position travels in the high word, next to the code. lParam is 0, as for a window's own bar
// rather than a scroll-bar control.
void sendScroll(HWND h, int bar, int code, int pos) {
  SendMessage(h, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), 0);
}

// A press on a window's own scroll bar: one step, or the start of a thumb drag.
void scrollBarPress(HWND h, Wnd& w, POINT ptWindow) {
  // ptWindow is relative to the window's corner, not to its client area. A negative code means
  // that the point hit no part of a bar.
  int bar = 0;
  int code = scrollBarHit(w, ptWindow, &bar);
  if (code < 0) return;
  if (code == SB_THUMBTRACK) {
    int t0, t1;
    thumbSpan(w, bar, &t0, &t1);
    InputState& s = in();
    s.thumbWnd = h;
    s.thumbBar = bar;
    s.thumbGrab = (bar == SB_VERT ? ptWindow.y : ptWindow.x) - t0;
    // The tracked position starts at the current one, before the first move.
    w.bars[bar].track = w.bars[bar].pos;
    return;
  }
  // Anything but the thumb scrolls once for each press; holding the button does not repeat it.
  sendScroll(h, bar, code, 0);
  sendScroll(h, bar, SB_ENDSCROLL, 0);
}

// Here pt is in screen coordinates. A move reports SB_THUMBTRACK; the release ends the drag with
// SB_THUMBPOSITION and SB_ENDSCROLL. Other mouse messages only refresh the tracked position.
void thumbDrag(unsigned msg, POINT pt) {
  InputState& s = in();
  // The window may have gone during the drag, which then ends without a message.
  auto w = wndOf(s.thumbWnd);
  if (!w) {
    s.thumbWnd = 0;
    return;
  }
  RECT wr;
  GetWindowRect(s.thumbWnd, &wr);
  // Made relative to the window, then moved back by the grab offset to give where the thumb should
  // start.
  int coord = (s.thumbBar == SB_VERT ? pt.y - wr.top : pt.x - wr.left) - s.thumbGrab;
  int pos = positionAt(*w, s.thumbBar, coord);
  w->bars[s.thumbBar].track = pos;
  // Copied because the procedure that SendMessage runs may destroy the window, and inputForget
  // then clears thumbWnd.
  HWND h = s.thumbWnd;
  int bar = s.thumbBar;
  if (msg == WM_MOUSEMOVE) {
    sendScroll(h, bar, SB_THUMBTRACK, pos);
  } else if (msg == WM_LBUTTONUP) {
    // Cleared before sending, so mouse events routed from inside the scroll handlers are no longer
    // taken for part of the drag.
    s.thumbWnd = 0;
    sendScroll(h, bar, SB_THUMBPOSITION, pos);
    sendScroll(h, bar, SB_ENDSCROLL, 0);
  }
}

// US keyboard: the character a key gives, 0 for none.
char keyChar(unsigned vk, bool shift, bool caps, bool ctrl) {
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives the control codes 1 to 26: Ctrl+C is 0x43 - 0x41 + 1 = 3. Shift and
    // Caps Lock don't matter.
    if (ctrl) return static_cast<char>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other: either alone gives 'A', both or neither give 'a'.
    return static_cast<char>((shift != caps) ? vk : vk - 'A' + 'a');
  }
  // With Ctrl held, keys other than letters give no character, Enter and Space included.
  if (ctrl) return 0;
  // The string is indexed by digit: Shift+2 takes element 2, '@'.
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
  }
  return 0;
}

// Keys go to the active window when nothing has the focus. The result is 0 when there is neither,
// and the key is then dropped.
HWND keyTarget() {
  HWND f = in().focus.load();
  return f ? f : in().active.load();
}

}  // namespace

void routeKey(unsigned vk, bool down) {
  // Left and right modifiers are posted as the generic key.
  if (vk == 0xA0 || vk == 0xA1) vk = VK_SHIFT;
  if (vk == 0xA2 || vk == 0xA3) vk = VK_CONTROL;
  // Must be read before setKey changes it, or each press would look like a repeat.
  bool wasDown = isDownNow(vk);
  // Recorded even if no window takes the key, so modifiers are right once one does.
  setKey(in().async, vk, down);
  HWND target = keyTarget();
  if (!target) return;
  // Alt without Ctrl makes a system key. Pressing Alt itself counts, as its state was just set; on
  // its release the state is already clear, hence the separate VK_MENU test in the next statement.
  bool sys = isDownNow(VK_MENU) && !isDownNow(VK_CONTROL);
  unsigned msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys || vk == VK_MENU ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count 1, bit 30 for a key that was already down, bit 31 for a release. A first press
  // gives 1, a repeat 0x40000001 and a release 0xC0000001.
  LPARAM lp = 1 | (static_cast<LPARAM>(wasDown) << 30) | (static_cast<LPARAM>(!down) << 31);
  PostMessage(target, msg, vk, lp);
}

// pt is relative to the top-level window `top`. A thumb drag gets the event first, then a window
// with capture, then whatever lies under the point. The target may be activated and asked for its
// cursor before the message is queued, so a window procedure can run in here.
void routeMouse(HWND top, unsigned msg, POINT pt, bool taken) {
  InputState& s = in();
  auto tw = wndOf(top);
  if (!tw) return;
  POINT screen{tw->rect.left + pt.x, tw->rect.top + pt.y};
  {
    std::lock_guard<std::mutex> g(s.m);
    s.cursorPos = screen;
    s.pointerTop = top;
  }
  // Comes before the drag check, so a release that ends a thumb drag still clears the button's
  // state.
  buttonState(msg);
  if (s.thumbWnd) {
    thumbDrag(msg, screen);
    return;
  }
  HWND target;
  POINT cpt;
  HWND cap = s.capture.load();
  // A captured window that no longer exists is passed over and the hit test decides instead.
  if (cap && wndOf(cap)) {
    target = cap;
    cpt = screen;
    ScreenToClient(cap, &cpt);
  } else {
    target = hitTest(top, pt, &cpt);
    auto w = wndOf(target);
    if (!w) return;
    RECT c;
    GetClientRect(target, &c);
    if (!PtInRect(&c, cpt)) {
      // The non-client part: the window's own scroll bars.
      RECT cl = clientRectIn(*w);
      // The client area's offset turns client coordinates into window coordinates, which
      // scrollBarHit works with. Events outside the client area go no further than this, and only
      // a left press does anything.
      if (isButtonDown(msg) && msg == WM_LBUTTONDOWN) scrollBarPress(target, *w, POINT{cpt.x + cl.left, cpt.y + cl.top});
      return;
    }
  }
  if (isButtonDown(msg)) {
    // Activation comes before the press is queued, so the window has had WM_ACTIVATE by the time
    // it handles the click.
    HWND t = topLevelOf(target);
    if (t && t != s.active.load() && !(tw->exStyle & WS_EX_NOACTIVATE)) SetActiveWindow(t);
  }
  if (!cap) SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(HTCLIENT, msg));
  if (isButtonDown(msg)) {
    // Looked up again, because the messages sent above may have destroyed the target.
    auto w = wndOf(target);
    long long now = clockMs();
    // The second press must hit the same window with the same button, at most 500 ms later and
    // within 2 pixels each way. From (10,10), a press at (12,9) counts and one at (13,10) does
    // not. The window's class must also have asked for double clicks.
    bool dbl = w && (w->classStyle & CS_DBLCLKS) && s.lastDownWnd == target && s.lastDownMsg == msg &&
               now - s.lastDownTime <= kDoubleClickMs && std::abs(s.lastDownPt.x - cpt.x) <= 2 &&
               std::abs(s.lastDownPt.y - cpt.y) <= 2;
    if (dbl) {
      // The distance from down to double click is 2 for all three buttons, so the left button's
      // constants serve for each.
      msg += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
      // Forgotten, so a quick third press is a plain press again and not a second double click.
      s.lastDownWnd = 0;
    } else {
      s.lastDownWnd = target;
      s.lastDownMsg = msg;
      s.lastDownTime = now;
      s.lastDownPt = cpt;
    }
  }
  // With `taken`, the message goes ahead of everything already posted to the thread; otherwise it
  // joins the end of the queue.
  if (taken) postNext(target, msg, mouseKeys(), MAKELPARAM(cpt.x, cpt.y));
  else PostMessage(target, msg, mouseKeys(), MAKELPARAM(cpt.x, cpt.y));
}

void messageTaken(const MSG& m) {
  // GetMessage and PeekMessage call this with the queue's lock held, so nothing here may post or
  // send. It moves `keys` on to the moment of this message.
  if (m.message >= WM_KEYDOWN && m.message <= WM_SYSKEYUP && m.message != WM_CHAR && m.message != WM_SYSCHAR)
    setKey(in().keys, static_cast<unsigned>(m.wParam), m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN);
}

// Calls nest: only the first lifts the caret and only the last caretAfterPaint puts it back, so
// painting never runs over inverted pixels. `drawn` is left true in between.
void caretBeforePaint(HWND h) {
  if (g_caret.owner != h) return;
  if (g_caret.drawn && !g_caret.suspended) invertCaret();
  ++g_caret.suspended;
}

void caretAfterPaint(HWND h) {
  // A zero count means that the caret was created after the matching begin call, so there is
  // nothing to restore.
  if (g_caret.owner != h || g_caret.suspended == 0) return;
  if (--g_caret.suspended == 0 && g_caret.drawn) invertCaret();
}

void caretForPicture(bool begin) {
  // A picture shows a shown caret whatever the phase of its blink.
  if (!g_caret.owner || g_caret.hidden > 0 || !g_caret.blinkedOff) return;
  // Called in pairs: begin draws a caret that is in its off half and end erases it again. The
  // blink phase itself does not change.
  drawCaret(begin);
}

// Drops each reference to a window that is going away, without sending focus or capture messages.
void inputForget(HWND h) {
  InputState& s = in();
  HWND expect = h;
  s.focus.compare_exchange_strong(expect, 0);
  // A failed compare_exchange writes the current value into `expect`, so it must be set again
  // before each use.
  expect = h;
  s.capture.compare_exchange_strong(expect, 0);
  expect = h;
  s.active.compare_exchange_strong(expect, 0);
  if (s.thumbWnd == h) s.thumbWnd = 0;
  if (s.lastDownWnd == h) s.lastDownWnd = 0;
  if (g_caret.owner == h) {
    if (g_caret.blinkTimer) KillTimer(0, g_caret.blinkTimer);
    // Thrown away without erasing, since the surface it was drawn on goes too.
    g_caret = Caret{};
  }
  std::lock_guard<std::mutex> g(s.m);
  if (s.pointerTop == h) s.pointerTop = 0;
}

}  // namespace ui::detail

SHORT GetKeyState(int vk) {
  std::uint8_t v = in().keys[vk & 0xFF].load();
  // 0x8000 is the sign bit of a SHORT, so a key that is down gives a negative result; bit 0 is the
  // toggle.
  return static_cast<SHORT>(((v & 0x80) ? 0x8000 : 0) | (v & 0x01));
}
namespace ui {
// Sets the state directly, with no message and no toggling: the caller gives both bits.
void setKeyState(int vk, bool down, bool toggled) {
  std::uint8_t v = static_cast<std::uint8_t>((down ? 0x80 : 0) | (toggled ? 0x01 : 0));
  in().keys[vk & 0xFF].store(v);
  in().async[vk & 0xFF].store(v);
}
}  // namespace ui

// Reports the down bit only; the toggle bit is not passed on.
SHORT GetAsyncKeyState(int vk) { return static_cast<SHORT>(isDownNow(static_cast<unsigned>(vk)) ? 0x8000 : 0); }
BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  for (int i = 0; i < 256; ++i) state[i] = in().keys[i].load();
  return TRUE;
}

bool TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return false;
  unsigned vk = static_cast<unsigned>(msg->wParam);
  // Uses the states as of this key message, so a Shift released since then still counts. Ctrl
  // together with Alt is not taken as Ctrl, which leaves the plain character.
  char c = keyChar(vk, isDown(VK_SHIFT), (GetKeyState(VK_CAPITAL) & 1) != 0, isDown(VK_CONTROL) && !isDown(VK_MENU));
  if (!c) return false;
  // Posted at the end of the queue, behind messages already waiting. The cast through unsigned
  // char keeps wParam from being sign-extended.
  PostMessage(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR,
              static_cast<WPARAM>(static_cast<unsigned char>(c)), msg->lParam);
  return true;
}

HWND SetFocus(HWND hwnd) {
  InputState& s = in();
  if (hwnd && !IsWindow(hwnd)) return 0;
  HWND old = s.focus.load();
  if (old == hwnd) return old;
  if (hwnd) {
    HWND top = topLevelOf(hwnd);
    // The top-level window is activated first. That may itself move the focus, even to hwnd, in
    // which case the work is already done.
    if (top && top != s.active.load()) SetActiveWindow(top);
    if (s.focus.load() == hwnd) return old;
  }
  // Stored before the messages go out, so GetFocus inside WM_KILLFOCUS already gives the new
  // window. If that handler moves the focus elsewhere, WM_SETFOCUS is not sent for this one.
  s.focus.store(hwnd);
  if (old) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
  if (hwnd && s.focus.load() == hwnd) SendMessage(hwnd, WM_SETFOCUS, old, 0);
  return old;
}

HWND GetFocus() { return in().focus.load(); }

HWND SetActiveWindow(HWND hwnd) {
  InputState& s = in();
  HWND old = s.active.load();
  if (old == hwnd) return old;
  // Stored first, so a handler that calls back with the same window returns at once instead of
  // looping.
  s.active.store(hwnd);
  if (old) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(hwnd));
  if (hwnd) {
    SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, static_cast<LPARAM>(old));
    HWND f = s.focus.load();
    // The window takes the focus only if it is still active after its handler ran and the focus is
    // not already on it or a child of it.
    if (s.active.load() == hwnd && f != hwnd && !IsChild(hwnd, f)) SetFocus(hwnd);
    // A window without an X window of its own has no X focus to set.
    if (auto w = wndOf(hwnd); w && w->surface && w->surface->xwin) x11Focus(w->surface->xwin);
  }
  return old;
}

HWND GetActiveWindow() { return in().active.load(); }
BOOL SetForegroundWindow(HWND hwnd) {
  if (!wndOf(hwnd)) return FALSE;
  BringWindowToTop(hwnd);
  SetActiveWindow(hwnd);
  return TRUE;
}
HWND GetForegroundWindow() { return in().active.load(); }

HWND SetCapture(HWND hwnd) {
  // The old holder is told only when another window takes over; capturing the same window again
  // sends nothing.
  HWND old = in().capture.exchange(hwnd);
  if (old && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  HWND old = in().capture.exchange(0);
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return in().capture.load(); }

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  // The position is that of the last routed mouse event or SetCursorPos call.
  std::lock_guard<std::mutex> g(in().m);
  *pt = in().cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  std::lock_guard<std::mutex> g(in().m);
  // Changes the stored position only; the pointer on the display does not move and no mouse
  // message follows.
  in().cursorPos = POINT{x, y};
  return TRUE;
}

UINT GetDoubleClickTime() { return kDoubleClickMs; }
// Wraps to 0 after 2^32 ms, about 49.7 days, and follows the test clock when that runs.
DWORD GetTickCount() { return static_cast<DWORD>(clockMs()); }

namespace {

// One handle per id or name, kept for the process's life.
HCURSOR loadShared(const char* name, bool icon) {
  if (!name) return nullptr;
  InputState& s = in();
  std::lock_guard<std::mutex> g(s.m);
  // A "name" below 0x10000 is an integer id cast to a pointer and must not be read as a string.
  auto id = reinterpret_cast<std::uintptr_t>(name);
  HCURSOR& c = id < 0x10000 ? (icon ? s.standardIcons : s.standard)[id] : (icon ? s.namedIcons : s.named)[name];
  if (!c) {
    c = new HCURSOR__;
    if (id < 0x10000) c->id = id;
    else c->name = name;
    c->icon = icon;
  }
  return c;
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE, const char* name) { return loadShared(name, false); }
HICON LoadIconA(HINSTANCE, const char* name) { return loadShared(name, true); }

// Makes a new handle on each call, outside the shared maps. Null if the bytes give no picture.
HICON ui::iconFromPng(const unsigned char* bytes, std::size_t size) {
  cairo_surface_t* s = pngSurface(bytes, size);
  if (!s) return nullptr;
  auto* icon = new HCURSOR__;
  icon->icon = true;
  icon->picture = s;
  return icon;
}

cairo_surface_t* ui::detail::iconPicture(HICON icon) { return icon ? icon->picture : nullptr; }

bool ui::caretDrawn() { return g_caret.owner && g_caret.drawn; }

BOOL DestroyIcon(HICON icon) {
  // Shared handles have no picture and are refused: deleting one would leave a dangling pointer in
  // the maps.
  if (!icon || !icon->picture) return FALSE;
  cairo_surface_destroy(icon->picture);
  delete icon;
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
  if (!hdc || !icon || !hdc->cr) return FALSE;
  cairo_t* cr = hdc->cr;
  // Device position: the given point plus the DC's base and its own origin.
  double ox = x + hdc->base.x + hdc->st.org.x, oy = y + hdc->base.y + hdc->st.org.y;
  if (icon->picture) {
    cairo_save(cr);
    cairo_set_source_surface(cr, icon->picture, ox, oy);
    cairo_paint(cr);
    cairo_restore(cr);
    return TRUE;
  }
  cairo_save(cr);
  // The built-in icons are drawn by hand in a 32 by 32 box with its corner at the origin set here.
  cairo_translate(cr, ox, oy);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  // Centre 16 and radius 14 span 2 to 30. The fill keeps the path so that the outline can use it.
  auto circle = [&](COLORREF fill) {
    cairo_arc(cr, 16, 16, 14, 0, 2 * M_PI);
    setColor(cr, fill);
    cairo_fill_preserve(cr);
    setColor(cr, RGB(0, 0, 0));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  };
  auto bar = [&](double x0, double y0, double w, double h) {
    setColor(cr, RGB(255, 255, 255));
    cairo_rectangle(cr, x0, y0, w, h);
    cairo_fill(cr);
  };
  // Turned back into the pointer form of the IDI_ constants. A named icon has id 0, matches none
  // of them and gets the small window at the end.
  auto id = reinterpret_cast<const char*>(icon->id);
  if (id == IDI_HAND) {
    circle(RGB(255, 0, 0));
    cairo_set_line_width(cr, 4);
    setColor(cr, RGB(255, 255, 255));
    cairo_move_to(cr, 10, 10);
    cairo_line_to(cr, 22, 22);
    cairo_move_to(cr, 22, 10);
    cairo_line_to(cr, 10, 22);
    cairo_stroke(cr);
  } else if (id == IDI_EXCLAMATION) {
    cairo_move_to(cr, 16, 2);
    cairo_line_to(cr, 30, 29);
    cairo_line_to(cr, 2, 29);
    cairo_close_path(cr);
    setColor(cr, RGB(255, 255, 0));
    cairo_fill_preserve(cr);
    setColor(cr, RGB(0, 0, 0));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_rectangle(cr, 14, 10, 4, 11);
    cairo_rectangle(cr, 14, 23, 4, 3);
    cairo_fill(cr);
  } else if (id == IDI_QUESTION || id == IDI_ASTERISK) {
    circle(RGB(0, 0, 255));
    if (id == IDI_ASTERISK) {
      bar(14, 7, 4, 4);
      bar(14, 13, 4, 12);
    } else {
      setColor(cr, RGB(255, 255, 255));
      cairo_set_line_width(cr, 3.5);
      // Angles grow clockwise as y points down: the hook runs from the left (180 degrees) over the
      // top to the lower right (405), then a line leads to the stem's foot at (16, 19).
      cairo_arc(cr, 16, 12, 5, M_PI, 2.25 * M_PI);
      cairo_line_to(cr, 16, 19);
      cairo_stroke(cr);
      bar(14, 22, 4, 4);
    }
  } else {
    // The application (and any program icon): a small window.
    setColor(cr, RGB(255, 255, 255));
    // Half-pixel edges let the 1-wide outline cover whole pixels rather than blur over two.
    cairo_rectangle(cr, 3.5, 5.5, 25, 21);
    cairo_fill_preserve(cr);
    setColor(cr, RGB(0, 0, 0));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    setColor(cr, RGB(0, 0, 128));
    cairo_rectangle(cr, 4, 6, 24, 5);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  return TRUE;
}

namespace {

// The X font cursor that looks like a standard cursor; program cursors show as the arrow.
unsigned xShape(HCURSOR c) {
  // A null cursor also ends up as the arrow.
  switch (c ? c->id : 0) {
    case 32513: return XC_xterm;
    case 32514: return XC_watch;
    case 32515: return XC_crosshair;
    case 32644: return XC_sb_h_double_arrow;
    case 32645: return XC_sb_v_double_arrow;
    case 32648: return XC_X_cursor;
    case 32649: return XC_hand2;
  }
  return XC_left_ptr;
}

}  // namespace

HCURSOR SetCursor(HCURSOR cursor) {
  InputState& s = in();
  HCURSOR old;
  HWND top;
  {
    std::lock_guard<std::mutex> g(s.m);
    old = s.cursor;
    s.cursor = cursor;
    top = s.pointerTop;
  }
  // The X call is made after the lock is released, and only if the cursor changed and the pointer
  // has been over a window.
  if (cursor != old && top)
    if (auto w = wndOf(top); w && w->surface && w->surface->xwin) x11Cursor(w->surface->xwin, xShape(cursor));
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard<std::mutex> g(in().m);
  return in().cursor;
}

BOOL CreateCaret(HWND hwnd, HBITMAP, int w, int h) {
  if (!wndOf(hwnd)) return FALSE;
  // A new caret replaces the old one, whichever window that belonged to. The bitmap argument is
  // ignored.
  DestroyCaret();
  g_caret.owner = hwnd;
  g_caret.w = w > 0 ? w : 1;
  g_caret.h = h > 0 ? h : 1;
  g_caret.hidden = 1;
  return TRUE;
}

BOOL DestroyCaret() {
  if (!g_caret.owner) return FALSE;
  // Must come before the reset, while the position and size to erase are still known.
  drawCaret(false);
  if (g_caret.blinkTimer) KillTimer(0, g_caret.blinkTimer);
  g_caret = Caret{};
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  // A null hwnd stands for whichever window owns the caret.
  if (!g_caret.owner || (hwnd && hwnd != g_caret.owner)) return FALSE;
  if (g_caret.hidden > 0 && --g_caret.hidden == 0) {
    // Drawn before the timer starts, so the first period is a full one with the caret on.
    drawCaret(true);
    restartBlink();
  }
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  if (!g_caret.owner || (hwnd && hwnd != g_caret.owner)) return FALSE;
  // Only the first hide erases; later ones just raise the count.
  if (g_caret.hidden++ == 0) {
    drawCaret(false);
    restartBlink();   // stops it
  }
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  if (!g_caret.owner) return FALSE;
  // A caret in the off half of its blink counts as shown, so moving it brings it on at the new
  // place.
  bool was = g_caret.drawn || (g_caret.hidden == 0 && g_caret.blinkedOff);
  // Erased before x and y change, because the second inversion has to cover the same pixels as the
  // first.
  drawCaret(false);
  g_caret.x = x;
  g_caret.y = y;
  if (was) {
    drawCaret(true);
    restartBlink();
  }
  return TRUE;
}

UINT GetCaretBlinkTime() { return g_blinkMs; }

BOOL SetCaretBlinkTime(UINT ms) {
  g_blinkMs = ms;
  // restartBlink clears the phase without drawing, so an off caret must come on first or it could
  // stay unseen, above all when the new time means no blinking.
  if (g_caret.blinkedOff) drawCaret(true);
  restartBlink();
  return TRUE;
}

BOOL GetCaretPos(POINT* pt) {
  if (!pt || !g_caret.owner) return FALSE;
  *pt = POINT{g_caret.x, g_caret.y};
  return TRUE;
}

BOOL MessageBeep(UINT) {
  // Counted so that tests can read it through beepCount.
  in().beeps.fetch_add(1);
  x11Bell();
  return TRUE;
}

namespace ui {

void injectKey(unsigned vk, bool down) { routeKey(vk, down); }

void injectMouse(HWND hwnd, unsigned msg, int x, int y) {
  auto w = wndOf(hwnd);
  if (!w) return;
  HWND top = topLevelOf(hwnd);
  // x and y are in hwnd's client area; routeMouse wants them relative to the top-level window, so
  // the offsets of the window and of its client area are added.
  POINT o = surfaceOrigin(*w);
  RECT c = clientRectIn(*w);
  routeMouse(top, msg, POINT{o.x + c.left + x, o.y + c.top + y}, false);
}

void injectText(const char* sjis) {
  HWND target = keyTarget();
  if (!target || !sjis) return;
  // One WM_CHAR for each byte, so a two-byte character arrives as two messages. The cast keeps a
  // byte such as 0x82 from turning negative.
  for (const char* p = sjis; *p; ++p) PostMessage(target, WM_CHAR, static_cast<unsigned char>(*p), 1);
}

int beepCount() { return in().beeps.load(); }

}  // namespace ui
