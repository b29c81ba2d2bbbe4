// Input along the real path: keys to the focus, characters as WM_CHAR bytes,
// clicks to the window under the pointer or to the capture, double clicks and
// timers on the test clock, scroll-bar clicks, and XTest input on a private
// Xvfb reaching the same handlers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <functional>
#include <thread>
#include <vector>

#include "test_env.h"
#include "ui_test_util.h"
#include "xvfb.h"

namespace {

struct Msg {
  HWND hwnd;
  unsigned msg;
  WPARAM wp;
  LPARAM lp;
};
std::vector<Msg> g_log;
bool g_captureOnPress = false;   // a left press takes the capture, the release lets it go

LRESULT logProc(HWND h, unsigned msg, WPARAM wp, LPARAM lp) {
  if (g_captureOnPress && msg == WM_LBUTTONDOWN) SetCapture(h);
  if (g_captureOnPress && msg == WM_LBUTTONUP && GetCapture() == h) ReleaseCapture();
  if (msg != WM_PAINT && msg != WM_ERASEBKGND) g_log.push_back({h, msg, wp, lp});
  return DefWindowProcA(h, msg, wp, lp);
}

std::vector<Msg> of(HWND h, unsigned msg) {
  std::vector<Msg> r;
  for (const Msg& m : g_log)
    if (m.hwnd == h && m.msg == msg) r.push_back(m);
  return r;
}

std::vector<unsigned> charsOf(HWND h) {
  std::vector<unsigned> r;
  for (const Msg& m : of(h, WM_CHAR)) r.push_back(static_cast<unsigned>(m.wp));
  return r;
}

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_captureOnPress = false;
    WNDCLASS wc;
    wc.lpfnWndProc = logProc;
    wc.lpszClassName = "UiInputTest";
    wc.style = CS_DBLCLKS;
    RegisterClass(&wc);
  }
  void TearDown() override {
    ui::useTestClock(false);
    if (top_) DestroyWindow(top_);
  }
  // A 300x200 window with children a (10,10 100x50) and b (150,10 100x50).
  void make() {
    top_ = CreateWindowExA(0, "UiInputTest", "input", WS_VISIBLE, 0, 0, 300, 200, 0, nullptr, nullptr, nullptr);
    a_ = CreateWindowExA(0, "UiInputTest", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, top_,
                         reinterpret_cast<HMENU>(1), nullptr, nullptr);
    b_ = CreateWindowExA(0, "UiInputTest", "", WS_CHILD | WS_VISIBLE, 150, 10, 100, 50, top_,
                         reinterpret_cast<HMENU>(2), nullptr, nullptr);
    uitest::pump();
    g_log.clear();
  }
  void click(HWND h, int x, int y) {
    ui::injectMouse(h, WM_LBUTTONDOWN, x, y);
    ui::injectMouse(h, WM_LBUTTONUP, x, y);
    uitest::pump();
  }
  testenv::PrivateFolders folders_;
  HWND top_ = 0, a_ = 0, b_ = 0;
};

class InputHeadless : public Input {
 protected:
  void SetUp() override {
    uitest::headless();
    Input::SetUp();
  }
};

TEST_F(InputHeadless, KeysReachTheFocusAndBecomeCharacterBytesLeadFirst) {
  make();
  SetFocus(b_);
  EXPECT_EQ(GetFocus(), b_);
  EXPECT_EQ(of(b_, WM_SETFOCUS).size(), 1u);
  ui::injectKey('A', true);
  ui::injectKey('A', false);
  ui::injectKey(VK_SHIFT, true);
  EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000) << "the thread has not taken the key yet";
  ui::injectKey('B', true);
  ui::injectKey('B', false);
  ui::injectKey(VK_SHIFT, false);
  ui::injectKey(VK_RETURN, true);
  ui::injectKey(VK_RETURN, false);
  uitest::pump();
  ASSERT_EQ(of(b_, WM_KEYDOWN).size(), 4u);
  EXPECT_EQ(of(b_, WM_KEYDOWN)[0].wp, static_cast<WPARAM>('A'));
  EXPECT_TRUE(of(a_, WM_KEYDOWN).empty());
  EXPECT_EQ(charsOf(b_), (std::vector<unsigned>{'a', 'B', '\r'}));
  // Caps Lock toggles: the low bit of its state, and capitals.
  ui::injectKey(VK_CAPITAL, true);
  ui::injectKey(VK_CAPITAL, false);
  uitest::pump();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  g_log.clear();
  ui::injectKey('C', true);
  uitest::pump();
  EXPECT_EQ(charsOf(b_), (std::vector<unsigned>{'C'}));
  ui::injectKey(VK_CAPITAL, true);
  ui::injectKey(VK_CAPITAL, false);
  // Text arrives as Shift-JIS bytes, the lead byte first.
  g_log.clear();
  ui::injectText("日本a");
  uitest::pump();
  EXPECT_EQ(charsOf(b_), (std::vector<unsigned>{0x93, 0xFA, 0x96, 0x7B, 'a'}));
  SetFocus(a_);
  EXPECT_EQ(of(b_, WM_KILLFOCUS).size(), 1u);
}

TEST_F(InputHeadless, ClicksReachTheWindowUnderThePointerOrTheCapture) {
  make();
  ui::injectMouse(top_, WM_LBUTTONDOWN, 20, 30);   // inside a, at its (10, 20)
  uitest::pump();
  auto downs = of(a_, WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lp), 10);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lp), 20);
  EXPECT_TRUE(downs[0].wp & MK_LBUTTON);
  EXPECT_FALSE(of(a_, WM_SETCURSOR).empty());
  SetCapture(a_);
  ui::injectMouse(top_, WM_MOUSEMOVE, 200, 30);   // over b: still a's, in a's coordinates
  ui::injectMouse(top_, WM_LBUTTONUP, 200, 30);
  uitest::pump();
  EXPECT_TRUE(of(b_, WM_MOUSEMOVE).empty());
  auto moves = of(a_, WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lp), 190);
  EXPECT_EQ(of(a_, WM_LBUTTONUP).size(), 1u);
  ReleaseCapture();
  EXPECT_EQ(of(a_, WM_CAPTURECHANGED).size(), 1u);
  ui::injectMouse(top_, WM_MOUSEMOVE, 200, 30);
  uitest::pump();
  EXPECT_EQ(of(b_, WM_MOUSEMOVE).size(), 1u);
}

TEST_F(InputHeadless, ThePointerTakesTheCursorOfTheWindowUnderIt) {
  WNDCLASS ic;
  ic.lpfnWndProc = logProc;
  ic.lpszClassName = "UiInputIbeam";
  ic.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
  RegisterClass(&ic);
  make();
  HWND text = CreateWindowExA(0, "UiInputIbeam", "", WS_CHILD | WS_VISIBLE, 10, 100, 100, 50, top_, nullptr,
                              nullptr, nullptr);
  ui::injectMouse(top_, WM_MOUSEMOVE, 20, 120);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
  // The parent heard of it first, for the child.
  auto asked = of(top_, WM_SETCURSOR);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(static_cast<HWND>(asked[0].wp), text);
  ui::injectMouse(top_, WM_MOUSEMOVE, 200, 120);   // over the top-level window itself
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(WindowFromPoint(POINT{20, 120}), text);
  EXPECT_EQ(WindowFromPoint(POINT{200, 120}), top_);
  EXPECT_EQ(WindowFromPoint(POINT{900, 900}), 0u);
}

TEST_F(InputHeadless, DoubleClicksAndTimersFollowTheTestClock) {
  ui::useTestClock(true);
  make();
  click(a_, 5, 5);
  click(a_, 5, 5);
  EXPECT_EQ(of(a_, WM_LBUTTONDBLCLK).size(), 1u);
  ui::advanceTestClock(600);
  click(a_, 5, 5);
  ui::advanceTestClock(600);
  click(a_, 5, 5);
  EXPECT_EQ(of(a_, WM_LBUTTONDBLCLK).size(), 1u);
  EXPECT_EQ(of(a_, WM_LBUTTONDOWN).size(), 3u);

  SetTimer(a_, 1, 100, nullptr);
  uitest::pump();
  ui::advanceTestClock(99);
  uitest::pump();
  EXPECT_TRUE(of(a_, WM_TIMER).empty());
  ui::advanceTestClock(1);
  uitest::pump();
  ASSERT_EQ(of(a_, WM_TIMER).size(), 1u);
  EXPECT_EQ(of(a_, WM_TIMER)[0].wp, 1u);
  ui::advanceTestClock(350);   // several periods at once: one message
  uitest::pump();
  EXPECT_EQ(of(a_, WM_TIMER).size(), 2u);
  KillTimer(a_, 1);
  ui::advanceTestClock(1000);
  uitest::pump();
  EXPECT_EQ(of(a_, WM_TIMER).size(), 2u);
}

TEST_F(InputHeadless, ScrollBarClicksAndThumbDragsSendScrollMessages) {
  HWND h = CreateWindowExA(0, "UiInputTest", "bar", WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 220, 0, nullptr, nullptr,
                           nullptr);
  top_ = h;
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMax = 99;
  si.nPage = 10;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  uitest::pump();
  g_log.clear();
  // The bar is outside the client area: points are given in its window's terms.
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  auto at = [&](int y) { return y; };
  ui::injectMouse(h, WM_LBUTTONDOWN, 190, at(210));   // the down arrow
  ui::injectMouse(h, WM_LBUTTONUP, 190, at(210));
  ui::injectMouse(h, WM_LBUTTONDOWN, 190, at(150));   // the trough below the thumb
  ui::injectMouse(h, WM_LBUTTONUP, 190, at(150));
  uitest::pump();
  auto codes = of(h, WM_VSCROLL);
  ASSERT_EQ(codes.size(), 4u);
  EXPECT_EQ(LOWORD(codes[0].wp), SB_LINEDOWN);
  EXPECT_EQ(LOWORD(codes[1].wp), SB_ENDSCROLL);
  EXPECT_EQ(LOWORD(codes[2].wp), SB_PAGEDOWN);
  // Dragging the thumb (at the top, pos 0) down by half the track.
  g_log.clear();
  ui::injectMouse(h, WM_LBUTTONDOWN, 190, at(20));
  ui::injectMouse(h, WM_MOUSEMOVE, 190, at(20 + 84));
  ui::injectMouse(h, WM_LBUTTONUP, 190, at(20 + 84));
  codes = of(h, WM_VSCROLL);
  ASSERT_EQ(codes.size(), 3u);
  EXPECT_EQ(LOWORD(codes[0].wp), SB_THUMBTRACK);
  EXPECT_NEAR(HIWORD(codes[0].wp), 45, 2);
  EXPECT_EQ(LOWORD(codes[1].wp), SB_THUMBPOSITION);
  EXPECT_EQ(LOWORD(codes[2].wp), SB_ENDSCROLL);
  // Nothing reached the client side.
  EXPECT_TRUE(of(h, WM_LBUTTONDOWN).empty());
}

class InputOnXvfb : public Input {
 protected:
  void TearDown() override {
    if (d_) XCloseDisplay(d_);
    Input::TearDown();
  }
  // A connection of the test's own with XTEST, once top_ is shown; false
  // with the reason when the server has no XTEST.
  bool open(std::string* why) {
    d_ = XOpenDisplay(x_.display().c_str());
    int ev, err, major, minor;
    if (!d_ || !XTestQueryExtension(d_, &ev, &err, &major, &minor)) {
      *why = "the X server has no XTEST extension";
      return false;
    }
    return uitest::pumpUntil([&] {
      XWindowAttributes a;
      return XGetWindowAttributes(d_, ui::xWindowOf(top_), &a) && a.map_state == IsViewable;
    });
  }
  uitest::Xvfb x_;
  Display* d_ = nullptr;
};

#define REQUIRE_XTEST(t)                      \
  do {                                        \
    std::string why_;                         \
    if (!(t).open(&why_)) {                   \
      ASSERT_TRUE(why_.size()) << "not shown"; \
      GTEST_SKIP() << why_;                   \
    }                                         \
  } while (0)

TEST_F(InputOnXvfb, XTestInputReachesTheSameHandlers) {
  UITEST_REQUIRE_XVFB(x_);
  make();
  ASSERT_TRUE(ui::usingX11());
  REQUIRE_XTEST(*this);
  Display* d = d_;
  SetFocus(b_);
  XSync(d, False);
  // A click at (20, 30) of the window: child a at its (10, 20).
  XTestFakeMotionEvent(d, -1, 20, 30, 0);
  XTestFakeButtonEvent(d, 1, True, 0);
  XTestFakeButtonEvent(d, 1, False, 0);
  // Keys go to the focus: "a", then Shift+"b".
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_a), True, 0);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_a), False, 0);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), True, 0);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_b), True, 0);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_b), False, 0);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), False, 0);
  XSync(d, False);
  EXPECT_TRUE(uitest::pumpUntil([&] { return charsOf(b_).size() >= 2 && !of(a_, WM_LBUTTONUP).empty(); }));
  auto downs = of(a_, WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lp), 10);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lp), 20);
  EXPECT_EQ(charsOf(b_), (std::vector<unsigned>{'a', 'B'}));
  EXPECT_EQ(of(b_, WM_KEYDOWN).front().wp, static_cast<WPARAM>('A'));
}

// X reports the moves of a held button to the window pressed on wherever the
// pointer goes; they reach the window with the capture, in its client
// coordinates, however quickly they follow the press that took it.
TEST_F(InputOnXvfb, MovesOutsideWithAButtonHeldReachTheCapture) {
  UITEST_REQUIRE_XVFB(x_);
  g_captureOnPress = true;
  top_ = CreateWindowExA(0, "UiInputTest", "input", WS_VISIBLE, 100, 100, 300, 200, 0, nullptr, nullptr, nullptr);
  a_ = CreateWindowExA(0, "UiInputTest", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, top_,
                       reinterpret_cast<HMENU>(1), nullptr, nullptr);
  REQUIRE_XTEST(*this);
  g_log.clear();
  // Screen points: a's client area starts at (110, 110).
  struct Step {
    int x, y;
    POINT inA;
  };
  const Step moves[] = {
      {150, 500, {40, 390}},    // below the window
      {50, 60, {-60, -50}},     // above and left of it
      {700, 130, {590, 20}},    // right of it
  };
  XTestFakeMotionEvent(d_, -1, 120, 130, 0);
  XTestFakeButtonEvent(d_, 1, True, 0);
  for (const Step& m : moves) XTestFakeMotionEvent(d_, -1, m.x, m.y, 0);
  XTestFakeButtonEvent(d_, 1, False, 0);
  XSync(d_, False);
  ASSERT_TRUE(uitest::pumpUntil([&] { return !of(a_, WM_LBUTTONUP).empty(); }));
  std::vector<Msg> seen;
  for (const Msg& m : g_log)
    if (m.hwnd == a_ && (m.msg == WM_MOUSEMOVE || m.msg == WM_LBUTTONDOWN || m.msg == WM_LBUTTONUP)) seen.push_back(m);
  // The pointer's way to the press point may come first, then the press.
  while (!seen.empty() && seen.front().msg == WM_MOUSEMOVE) seen.erase(seen.begin());
  ASSERT_EQ(seen.size(), 2u + std::size(moves));
  EXPECT_EQ(seen.front().msg, static_cast<unsigned>(WM_LBUTTONDOWN));
  EXPECT_EQ(seen.back().msg, static_cast<unsigned>(WM_LBUTTONUP));
  EXPECT_EQ(GET_X_LPARAM(seen.back().lp), 590);
  // Between them the moves outside, in order, with the button.
  const std::vector<Msg> outside(seen.begin() + 1, seen.end() - 1);
  ASSERT_EQ(outside.size(), std::size(moves));
  for (std::size_t i = 0; i < outside.size(); ++i) {
    EXPECT_EQ(GET_X_LPARAM(outside[i].lp), moves[i].inA.x) << i;
    EXPECT_EQ(GET_Y_LPARAM(outside[i].lp), moves[i].inA.y) << i;
    EXPECT_TRUE(outside[i].wp & MK_LBUTTON) << i;
  }
  EXPECT_EQ(GetCapture(), 0u);
  // With the button up and no capture, a move outside reaches no window.
  g_log.clear();
  XTestFakeMotionEvent(d_, -1, 150, 600, 0);
  XTestFakeMotionEvent(d_, -1, 130, 140, 0);
  XSync(d_, False);
  ASSERT_TRUE(uitest::pumpUntil([&] { return !of(a_, WM_MOUSEMOVE).empty(); }));
  EXPECT_EQ(of(a_, WM_MOUSEMOVE).size(), 1u);
  EXPECT_EQ(GET_Y_LPARAM(of(a_, WM_MOUSEMOVE)[0].lp), 30);
}

}  // namespace
