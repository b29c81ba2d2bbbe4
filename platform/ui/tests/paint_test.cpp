// Windows as the user sees them: painting in and outside WM_PAINT, children,
// the caret and scroll bars in snapshots, headless and on a private Xvfb
// (XGetImage equal to the snapshot, the close box, a lost connection), and a
// snapshot of another process's window.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "test_env.h"
#include "ui_test_util.h"
#include "xvfb.h"

namespace {

using uitest::Image;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);

// Message numbers that UiTestTop windows received, in order of arrival. The child and the limited
// class do not log here, and two top windows in one test share the list.
std::vector<unsigned> g_log;
// What a UiTestTop window draws on WM_PAINT. Tests swap it halfway to change the picture; when
// empty, the window is still validated but nothing is drawn.
std::function<void(HWND, HDC)> g_paint;

// Logs before it handles anything, so even messages that DefWindowProcA answers can be looked up
// in g_log and compared by position.
LRESULT CALLBACK_proc(HWND h, unsigned msg, WPARAM wp, LPARAM lp) {
  g_log.push_back(msg);
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint validates the update region and clips the DC to it. Without the pair, WM_PAINT
    // would come again on each pump.
    HDC dc = BeginPaint(h, &ps);
    if (g_paint) g_paint(h, dc);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// Fills its client area only. The WS_BORDER frame lies outside that area, so a 60 x 30 child shows
// 58 x 28 green pixels within a one-pixel border.
LRESULT childProc(HWND h, unsigned msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT c;
    GetClientRect(h, &c);
    HBRUSH g = CreateSolidBrush(kGreen);
    FillRect(dc, &c, g);
    DeleteObject(g);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// Mixes full-width, ASCII and half-width characters. The A functions take a length in bytes, hence
// strlen at both places that use it.
const char* const kText = "日本語ABCｶﾅ";

// The caller owns the font and deletes it once it is no longer selected in a DC.
HFONT sceneFont() {
  // A negative height asks for 16 pixels of character height rather than cell height.
  LOGFONTA lf = uitest::logfont("ＭＳ ゴシック", -16);
  return CreateFontIndirectA(&lf);
}

// Measures with the font that scene() draws with, so the expected text box follows whatever font
// the system supplies.
SIZE textSize() {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT f = sceneFont();
  SelectObject(dc, f);
  SIZE sz;
  GetTextExtentPoint32A(dc, kText, static_cast<int>(std::strlen(kText)), &sz);
  // The font is still selected in this DC, so the DC has to go first for the font to be deletable.
  DeleteDC(dc);
  DeleteObject(f);
  return sz;
}

// The picture every window test draws: text, a red square and a green child.
void scene(HWND, HDC dc) {
  // Larger than any window that uses this painter at its normal size; clipping cuts it to the
  // window or to its invalid part.
  RECT all{0, 0, 400, 400};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT f = sceneFont();
  HGDIOBJ old = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, 10, 10, kText, static_cast<int>(std::strlen(kText)));
  // Puts the old font back, since a font selected in a DC must not be deleted.
  SelectObject(dc, old);
  DeleteObject(f);
  HBRUSH r = CreateSolidBrush(kRed);
  // 40 x 40 pixels. The child, at x 100 to 160 and y 60 to 90, hides the lower left part, which
  // lets checkScene see that the parent does not paint over it.
  RECT sq{150, 50, 190, 90};
  FillRect(dc, &sq, r);
  DeleteObject(r);
}

// Shared ground for both backends: it registers the window classes, builds the common scene and
// checks its picture. The derived fixtures decide whether an X server is involved, and that must
// be settled before the first window is made.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_paint = scene;
    WNDCLASS wc;
    wc.lpfnWndProc = CALLBACK_proc;
    wc.lpszClassName = "UiTestTop";
    wc.style = CS_DBLCLKS;
    RegisterClass(&wc);
    WNDCLASS cc;
    cc.lpfnWndProc = childProc;
    cc.lpszClassName = "UiTestChild";
    RegisterClass(&cc);
  }
  // Drops the painter so that no lambda of one test is called by a window of the next.
  void TearDown() override { g_paint = nullptr; }

  // A 200 x 100 window without caption or border, so client and picture coordinates are the same.
  // The caller destroys the top window, and the child goes with it.
  HWND makeScene() {
    HWND top = CreateWindowExA(0, "UiTestTop", "scene", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100, 0, nullptr,
                               nullptr, nullptr);
    // For a child window the menu argument carries its id; GetDlgItem(top, 7) finds it again.
    CreateWindowExA(0, "UiTestChild", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 100, 60, 60, 30, top,
                    reinterpret_cast<HMENU>(7), nullptr, nullptr);
    return top;
  }


  // The ASSERT lines leave only this function, not the calling test, which goes on with its own
  // checks. Coordinates are those of the makeScene window.
  void checkScene(const Image& img) {
    ASSERT_TRUE(img.ok());
    ASSERT_EQ(img.width(), 200);
    ASSERT_EQ(img.height(), 100);
    // The red square, except where the child covers it.
    EXPECT_EQ(img.countIs(RECT{150, 50, 190, 60}, kRed), 400);
    // The child: a black border around green.
    EXPECT_EQ(img.at(100, 60), RGB(0, 0, 0));
    // The child's last pixel: right and bottom edges are exclusive, so 100 + 60 - 1 = 159 and 60 +
    // 30 - 1 = 89.
    EXPECT_EQ(img.at(159, 89), RGB(0, 0, 0));
    EXPECT_EQ(img.countIs(RECT{101, 61, 159, 89}, kGreen), 58 * 28);
    // Text ink only inside its measured box.
    SIZE sz = textSize();
    // A loose lower bound, because the exact amount of ink depends on the font and its rendering.
    EXPECT_GT(img.countNot(RECT{10, 10, 10 + sz.cx, 10 + sz.cy}, kWhite), 100);
    // Three strips around the text must stay white: above it, to its right and below it. They stop
    // at x 150, y 60 and x 100 to keep clear of the red square and the child.
    EXPECT_EQ(img.countNot(RECT{0, 0, 150, 10}, kWhite), 0);
    EXPECT_EQ(img.countNot(RECT{10 + sz.cx, 0, 150, 60}, kWhite), 0);
    EXPECT_EQ(img.countNot(RECT{0, 10 + sz.cy, 100, 100}, kWhite), 0);
    // HasFailure covers the whole test so far, so an earlier failure also keeps the picture. A
    // later failing call writes over the same file.
    if (::testing::Test::HasFailure()) {
      std::string keep = ::testing::TempDir() + "scene.actual.png";
      cairo_surface_write_to_png(img.surface(), keep.c_str());
      ADD_FAILURE() << "picture: " << keep;
    }
  }

  // Its root is handed to every snapshot. As a member it exists before SetUp and outlives
  // TearDown.
  testenv::PrivateFolders folders_;
};

class Headless : public Windows {
 protected:
  void SetUp() override {
    // Has to come before any window is created, because the backend is already chosen by then.
    uitest::headless();
    Windows::SetUp();
  }
};

TEST_F(Headless, WindowWithAChildPaintsWhatTheUserSees) {
  HWND top = makeScene();
  ASSERT_NE(top, 0u);
  EXPECT_FALSE(ui::usingX11());
  uitest::pump();
  checkScene(uitest::snapshot(top, folders_.root()));
  // A child's snapshot is its part of the picture.
  Image child = uitest::snapshot(GetDlgItem(top, 7), folders_.root());
  ASSERT_EQ(child.width(), 60);
  // A child's picture starts at its own corner, so the green begins at (1, 1) whatever the child's
  // place in the parent.
  EXPECT_EQ(child.countIs(RECT{1, 1, 59, 29}, kGreen), 58 * 28);
  DestroyWindow(top);
}

TEST_F(Headless, PaintComesAfterPostedMessagesAndOnlyForInvalidWindows) {
  HWND top = makeScene();
  // Uses up the first paint, so the second pump starts with nothing invalid and any WM_PAINT in
  // the log would be a wrong one.
  uitest::pump();
  g_log.clear();
  uitest::pump();
  EXPECT_TRUE(std::find(g_log.begin(), g_log.end(), WM_PAINT) == g_log.end());
  PostMessage(top, WM_USER, 0, 0);
  RECT part{0, 0, 10, 10};
  InvalidateRect(top, &part, TRUE);
  uitest::pump();
  auto user = std::find(g_log.begin(), g_log.end(), WM_USER);
  auto paint = std::find(g_log.begin(), g_log.end(), WM_PAINT);
  ASSERT_NE(user, g_log.end());
  ASSERT_NE(paint, g_log.end());
  // Both iterators point into the same vector and were found, so comparing them compares the order
  // of arrival.
  EXPECT_LT(user, paint);
  // Drawing outside WM_PAINT shows at once.
  HDC dc = GetDC(top);
  RECT r{0, 0, 5, 5};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(top, dc);
  Image img = uitest::snapshot(top, folders_.root());
  // The fill is 5 x 5 = 25 pixels, and the text starts only at (10, 10), so no other black can
  // fall into this area.
  EXPECT_EQ(img.countIs(RECT{0, 0, 10, 10}, RGB(0, 0, 0)), 25);
  DestroyWindow(top);
}

TEST_F(Headless, CaretAndScrollBarShowInTheSnapshot) {
  // Plain white instead of the scene, so that any black pixel in the caret's place is the caret
  // itself.
  g_paint = [](HWND, HDC dc) {
    RECT all{0, 0, 400, 400};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  };
  HWND top = CreateWindowExA(0, "UiTestTop", "caret", WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 120, 0, nullptr, nullptr,
                             nullptr);
  RECT client;
  GetClientRect(top, &client);
  // The vertical bar takes 17 pixels from the client width, leaving 183; the window has no border
  // to take more.
  EXPECT_EQ(client.right, 200 - 17);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 45;
  SetScrollInfo(top, SB_VERT, &si, TRUE);
  uitest::pump();
  CreateCaret(top, nullptr, 2, 16);
  SetCaretPos(20, 30);
  ShowCaret(top);
  Image img = uitest::snapshot(top, folders_.root());
  ASSERT_TRUE(img.ok());
  // The caret is 2 x 16 pixels, all 32 of them black; the column just right of it must be
  // untouched.
  EXPECT_EQ(img.countIs(RECT{20, 30, 22, 46}, RGB(0, 0, 0)), 32);
  EXPECT_EQ(img.at(22, 30), kWhite);
  // The bar: arrow buttons at both ends, the thumb near the middle.
  int thumb = img.countIs(RECT{183, 17, 200, 103}, GetSysColor(COLOR_3DFACE));
  EXPECT_GT(thumb, 0);
  int thumbTop = -1;
  for (int y = 17; y < 103 && thumbTop < 0; ++y)
    if (img.at(191, y) == GetSysColor(COLOR_3DFACE)) thumbTop = y;
  // The track is 86 high and a page of 10 in 100 makes a thumb of about 8. The last position is 99
  // - 10 + 1 = 90, so 45 is half of the 78 pixel travel: 17 + 39 = 56, give or take 3 for
  // rounding.
  EXPECT_NEAR(thumbTop, 17 + (86 - 8) * 45 / 90, 3);
  // Painting under the caret keeps it shown; hiding takes it away.
  InvalidateRect(top, nullptr, TRUE);
  uitest::pump();
  img = uitest::snapshot(top, folders_.root());
  EXPECT_EQ(img.countIs(RECT{20, 30, 22, 46}, RGB(0, 0, 0)), 32);
  HideCaret(top);
  img = uitest::snapshot(top, folders_.root());
  EXPECT_EQ(img.countIs(RECT{20, 30, 22, 46}, kWhite), 32);
  DestroyCaret();
  DestroyWindow(top);
}

TEST_F(Headless, ShowStatesPlacementAndTopMostWithoutActivation) {
  HWND main = makeScene();
  char cls[32];
  // The return value is the length without the terminator, 9 for "UiTestTop".
  EXPECT_EQ(GetClassNameA(main, cls, sizeof cls), 9);
  EXPECT_STREQ(cls, "UiTestTop");
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetForegroundWindow(), main);
  ShowWindow(main, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(main));
  RECT r;
  GetWindowRect(main, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  WINDOWPLACEMENT wp;
  GetWindowPlacement(main, &wp);
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  // While maximized, the placement still holds the normal rectangle, which is what SW_RESTORE goes
  // back to.
  EXPECT_EQ(wp.rcNormalPosition.right, 200);
  ShowWindow(main, SW_RESTORE);
  GetWindowRect(main, &r);
  EXPECT_EQ(r.right, 200);
  // A palette-like window: top-most, shown without taking the activation.
  HWND palette = CreateWindowExA(WS_EX_TOOLWINDOW, "UiTestTop", "palette", WS_POPUP, 300, 10, 40, 40, 0, nullptr,
                                 nullptr, nullptr);
  EXPECT_FALSE(IsWindowVisible(palette));
  // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE. SWP_NOACTIVATE is
  // what leaves main active although the palette appears above it.
  SetWindowPos(palette, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  EXPECT_TRUE(IsWindowVisible(palette));
  EXPECT_TRUE(GetWindowLongPtr(palette, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetActiveWindow(), main);
  SetForegroundWindow(palette);
  EXPECT_EQ(GetForegroundWindow(), palette);
  ShowWindow(palette, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(palette));
  // A hidden parent hides its children.
  HWND child = GetDlgItem(main, 7);
  EXPECT_TRUE(IsWindowVisible(child));
  ShowWindow(main, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(child));
  // Only the difference counts, so beeps from before this point do not matter.
  int beeps = ui::beepCount();
  MessageBeep(MB_OK);
  EXPECT_EQ(ui::beepCount(), beeps + 1);
  DestroyWindow(palette);
  DestroyWindow(main);
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(Headless, AnotherProcessesWindowIsSnapshotThroughItsEndpoint) {
  testenv::Child peer;
  ASSERT_TRUE(peer.start(testenv::program("ui_test_peer"), {"window"}));
  std::string line;
  // The peer prints its window handle in hexadecimal. Waiting for the line also makes sure that
  // the window exists before it is used.
  ASSERT_TRUE(peer.readLine(line, 10000));
  HWND h = static_cast<HWND>(std::stoul(line, nullptr, 16));
  Image img = uitest::snapshot(h, folders_.root());
  ASSERT_TRUE(img.ok());
  EXPECT_EQ(img.width(), 50);
  EXPECT_EQ(img.countIs(RECT{0, 0, 50, 40}, kRed), 50 * 40);
  // The close crosses the process boundary as well; exit code 0 shows that the peer received it
  // and ended by itself.
  PostMessage(h, WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.wait(10000), 0);
}

// A top window that may not be smaller than 200 x 150 nor wider than 600.
LRESULT limitedProc(HWND h, unsigned msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_GETMINMAXINFO) {
    auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
    mm->ptMinTrackSize = POINT{200, 150};
    // Only the width gets an upper limit; ptMaxTrackSize.y keeps the value it came with.
    mm->ptMaxTrackSize.x = 600;
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

HWND makeLimited() {
  WNDCLASS wc;
  wc.lpfnWndProc = limitedProc;
  wc.lpszClassName = "UiTestLimited";
  RegisterClass(&wc);
  return CreateWindowExA(0, "UiTestLimited", "limited", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, 0,
                         nullptr, nullptr, nullptr);
}

TEST_F(Headless, ATopWindowKeepsWithinTheSizesItsProcedureGivesAndAChildDoesNot) {
  HWND top = makeLimited();
  ASSERT_TRUE(top);
  RECT r;
  struct Case { int w, h, wantW, wantH; };
  // The first case is raised to the minimum both ways, the second lies within the limits, and the
  // third is cut in width (900 to 600) and raised in height (100 to 150) at once.
  for (Case c : {Case{50, 50, 200, 150}, Case{400, 300, 400, 300}, Case{900, 100, 600, 150}}) {
    MoveWindow(top, 10, 10, c.w, c.h, TRUE);
    GetWindowRect(top, &r);
    EXPECT_EQ(r.right - r.left, c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(r.bottom - r.top, c.wantH) << c.w << "x" << c.h;
  }
  // Same class and so the same procedure, but a child is not held to the track sizes: 20 x 10 is
  // accepted.
  HWND child = CreateWindowExA(0, "UiTestLimited", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 100, top, nullptr, nullptr,
                               nullptr);
  ASSERT_TRUE(child);
  MoveWindow(child, 0, 0, 20, 10, TRUE);
  GetClientRect(child, &r);
  EXPECT_EQ(r.right, 20);
  DestroyWindow(top);
}

// PNG bytes of a w x h picture in one colour.
std::string pngOf(int w, int h, double r, double g, double b) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string out;
  cairo_surface_write_to_png_stream(
      s, [](void* c, const unsigned char* d, unsigned n) {
        static_cast<std::string*>(c)->append(reinterpret_cast<const char*>(d), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(s);
  return out;
}

TEST_F(Headless, AnIconFromAPngDrawsItsPictureAndAWindowKeepsItsIcons) {
  std::string png = pngOf(32, 32, 0, 0, 1);
  HICON icon = ui::iconFromPng(reinterpret_cast<const unsigned char*>(png.data()), png.size());
  ASSERT_NE(icon, nullptr);
  // Bytes that are no PNG give a null icon instead of a broken one.
  EXPECT_EQ(ui::iconFromPng(reinterpret_cast<const unsigned char*>("GIF89a"), 6), nullptr);
  uitest::Canvas c(40, 40);
  ASSERT_TRUE(DrawIcon(c.dc, 4, 4, icon));
  Image img = c.image(folders_.root());
  EXPECT_EQ(img.countIs(RECT{4, 4, 36, 36}, RGB(0, 0, 255)), 32 * 32);
  EXPECT_EQ(img.at(2, 2), kWhite);
  HWND top = makeScene();
  HICON small = LoadIconA(nullptr, IDI_APPLICATION);
  // WM_SETICON returns the icon set before, here none.
  EXPECT_EQ(SendMessage(top, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
  SendMessage(top, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(top, WM_GETICON, ICON_BIG, 0)), icon);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(top, WM_GETICON, ICON_SMALL, 0)), small);
  DestroyWindow(top);
  EXPECT_FALSE(DestroyIcon(small));   // shared: it stays
  // Success after DestroyWindow shows that the window did not take the icon over; it still belongs
  // to the test.
  EXPECT_TRUE(DestroyIcon(icon));
}

TEST_F(Headless, AShownCaretBlinksOnItsTimerAndAMoveStartsItOnAgain) {
  // Time now moves only through advanceTestClock, which makes the blink exact to the millisecond.
  ui::useTestClock(true);
  g_paint = [](HWND, HDC dc) {
    RECT all{0, 0, 400, 400};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  };
  HWND top = CreateWindowExA(0, "UiTestTop", "blink", WS_VISIBLE, 0, 0, 200, 120, 0, nullptr, nullptr, nullptr);
  uitest::pump();
  EXPECT_EQ(GetCaretBlinkTime(), 530u);
  CreateCaret(top, nullptr, 2, 16);
  SetCaretPos(20, 30);
  ShowCaret(top);
  // Moves the clock, then pumps so that a due blink timer is handled, and tells whether the caret
  // is on the screen afterwards.
  auto after = [](unsigned ms) {
    ui::advanceTestClock(ms);
    uitest::pump();
    return ui::caretDrawn();
  };
  EXPECT_TRUE(ui::caretDrawn());
  EXPECT_TRUE(after(529));
  // 529 + 1 = 530 ms completes the first half period, and not a millisecond sooner.
  EXPECT_FALSE(after(1));    // off for a half
  // A picture shows the caret all the same, and the blink goes on after it.
  Image img = uitest::snapshot(top, folders_.root());
  EXPECT_EQ(img.countIs(RECT{20, 30, 22, 46}, RGB(0, 0, 0)), 32);
  EXPECT_FALSE(ui::caretDrawn());
  EXPECT_TRUE(after(530));   // on again
  EXPECT_FALSE(after(530));
  // Moving it shows it at once and for a whole half.
  SetCaretPos(40, 30);
  EXPECT_TRUE(ui::caretDrawn());
  EXPECT_TRUE(after(400));
  // 400 + 130 = 530 ms counted from the move, not from the last blink before it.
  EXPECT_FALSE(after(130));
  // Hidden, it stays off; shown again, it starts on.
  HideCaret(top);
  // Over three half periods pass, so a timer that still ran would have switched the caret on
  // again.
  EXPECT_FALSE(after(2000));
  ShowCaret(top);
  EXPECT_TRUE(ui::caretDrawn());
  EXPECT_TRUE(after(100));
  // No blinking at all.
  SetCaretBlinkTime(0);
  EXPECT_TRUE(after(5000));
  // The blink time is not tied to this window, so it is put back for whatever runs next.
  SetCaretBlinkTime(530);
  DestroyCaret();
  EXPECT_FALSE(after(600));
  DestroyWindow(top);
  ui::useTestClock(false);
}

// Windows shown on a private X server. SetUp only prepares the classes; each test asks for the
// server first and makes its windows after that, since the backend would otherwise be chosen
// without a display.
class OnXvfb : public Windows {
 protected:
  void SetUp() override { Windows::SetUp(); }
  // A connection of the test's own to the server, once top is shown there
  // (null when it is not).
  Display* openWhenViewable(HWND top) {
    const unsigned long xw = ui::xWindowOf(top);
    Display* d = XOpenDisplay(x_.display().c_str());
    if (d && !uitest::pumpUntil([&] {
          XWindowAttributes a;
          return XGetWindowAttributes(d, xw, &a) && a.map_state == IsViewable;
        })) {
      XCloseDisplay(d);
      d = nullptr;
    }
    return d;
  }
  uitest::Xvfb x_;
};

TEST_F(OnXvfb, XGetImageOfTheWindowEqualsTheHeadlessPicture) {
  UITEST_REQUIRE_XVFB(x_);
  HWND top = makeScene();
  ASSERT_TRUE(ui::usingX11()) << "the backend was chosen before the server started";
  unsigned long xw = ui::xWindowOf(top);
  ASSERT_NE(xw, 0ul);
  uitest::pump();
  Image img = uitest::snapshot(top, folders_.root());
  checkScene(img);
  Display* d = XOpenDisplay(x_.display().c_str());
  ASSERT_NE(d, nullptr);
  XImage* xi = nullptr;
  ASSERT_TRUE(uitest::pumpUntil([&] {
    XWindowAttributes a;
    return XGetWindowAttributes(d, xw, &a) && a.map_state == IsViewable;
  }));
  xi = XGetImage(d, xw, 0, 0, 200, 100, AllPlanes, ZPixmap);
  ASSERT_NE(xi, nullptr);
  int diff = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      unsigned long px = XGetPixel(xi, x, y);
      // The X pixel has red in its high byte and COLORREF in its low one, so the parts are taken
      // out and put together again. Differences are counted to get one failure instead of up to
      // 20000.
      if (RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF) != img.at(x, y)) ++diff;
    }
  EXPECT_EQ(diff, 0);
  XDestroyImage(xi);
  XCloseDisplay(d);
  DestroyWindow(top);
}

// Pixels of the X window that differ from the picture `img` (-1 unreadable).
int xDiff(Display* d, unsigned long xw, const Image& img) {
  XImage* xi = XGetImage(d, xw, 0, 0, img.width(), img.height(), AllPlanes, ZPixmap);
  if (!xi) return -1;
  int diff = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      unsigned long px = XGetPixel(xi, x, y);
      if (RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF) != img.at(x, y)) ++diff;
    }
  XDestroyImage(xi);
  return diff;
}

// Drawing outside WM_PAINT is gathered: the X server gets it when the thread
// runs out of messages, in one request for scattered pieces and one a piece
// for two far apart, and at once when it has waited 40 ms.
TEST_F(OnXvfb, DrawingReachesTheXServerGatheredWhenTheThreadIsIdle) {
  UITEST_REQUIRE_XVFB(x_);
  // With the clock standing still, the 40 ms limit cannot run out by chance while the squares are
  // drawn.
  ui::useTestClock(true);
  HWND top = makeScene();
  ASSERT_TRUE(ui::usingX11());
  const unsigned long xw = ui::xWindowOf(top);
  Display* d = openWhenViewable(top);
  ASSERT_NE(d, nullptr);
  uitest::pump();
  const Image before = uitest::snapshot(top, folders_.root());
  ASSERT_EQ(xDiff(d, xw, before), 0);
  auto square = [&](int x, int y, COLORREF c) {
    HDC dc = GetDC(top);
    HBRUSH b = CreateSolidBrush(c);
    RECT r{x, y, x + 4, y + 4};
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(top, dc);
  };

  // Scattered over the window: nothing shows until the pump, then all at once.
  long puts = ui::xPutCount();
  // The remainders spread the squares without leaving the window: x + 4 is at most 5 + 179 + 4 =
  // 188 and y + 4 at most 5 + 79 + 4 = 88.
  for (int i = 0; i < 20; ++i) square(5 + (i * 37) % 180, 5 + (i * 23) % 80, RGB(0, 0, 255));
  EXPECT_EQ(ui::xPutCount(), puts);
  // Compares with the picture taken before the squares: the server must still show the old state.
  EXPECT_EQ(xDiff(d, xw, before), 0);
  uitest::pump();
  const Image scattered = uitest::snapshot(top, folders_.root());
  EXPECT_EQ(xDiff(d, xw, scattered), 0);
  EXPECT_EQ(ui::xPutCount() - puts, 1);

  // Two invalid corners painted: two small requests, not the whole window.
  g_paint = [](HWND, HDC dc) {
    RECT all{0, 0, 400, 400};
    HBRUSH y = CreateSolidBrush(RGB(255, 255, 0));
    FillRect(dc, &all, y);
    DeleteObject(y);
  };
  puts = ui::xPutCount();
  RECT a{0, 0, 4, 4}, b{190, 0, 194, 4};   // clear of the child
  InvalidateRect(top, &a, FALSE);
  InvalidateRect(top, &b, FALSE);
  uitest::pump();
  EXPECT_EQ(ui::xPutCount() - puts, 2);
  Image corners = uitest::snapshot(top, folders_.root());
  // The painter fills everything, but the clip lets through only two corners of 4 x 4, so 2 x 16 =
  // 32 pixels turn yellow.
  EXPECT_EQ(corners.countIs(RECT{0, 0, 200, 100}, RGB(255, 255, 0)), 32);
  EXPECT_EQ(xDiff(d, xw, corners), 0);

  // A DC limited to a band draws, and sends, the band only.
  puts = ui::xPutCount();
  HRGN band = CreateRectRgn(0, 40, 400, 50);
  HDC dc = GetDCEx(top, band, DCX_INTERSECTRGN);
  ASSERT_NE(dc, nullptr);
  RECT all{0, 0, 400, 400};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(top, dc);
  DeleteObject(band);
  uitest::pump();
  EXPECT_EQ(ui::xPutCount() - puts, 1);
  Image banded = uitest::snapshot(top, folders_.root());
  RECT client;
  GetClientRect(top, &client);
  // The gain in black is the band's 10 rows times the client width, less what was black there
  // already. More would mean that the fill left the band.
  EXPECT_EQ(banded.countIs(RECT{0, 0, 200, 100}, RGB(0, 0, 0)) - corners.countIs(RECT{0, 0, 200, 100}, RGB(0, 0, 0)),
            10 * client.right - corners.countIs(RECT{0, 40, client.right, 50}, RGB(0, 0, 0)));
  EXPECT_EQ(xDiff(d, xw, banded), 0);

  // Drawing pending for 40 ms goes out with the next drawing.
  puts = ui::xPutCount();
  square(50, 50, RGB(0, 0, 0));
  ui::advanceTestClock(40);
  square(60, 50, RGB(0, 0, 0));
  // No pump runs between the squares and this count, so the one request comes from the drawing
  // itself.
  EXPECT_EQ(ui::xPutCount() - puts, 1);
  EXPECT_EQ(xDiff(d, xw, uitest::snapshot(top, folders_.root())), 0);

  XCloseDisplay(d);
  DestroyWindow(top);
  ui::useTestClock(false);
}

// A display without shared memory gets the same pixels through the socket.
TEST_F(OnXvfb, WithoutSharedMemoryTheXPictureIsTheSame) {
  std::string why;
  // A server that cannot be started this way skips the test rather than failing it.
  if (!x_.startWithout("MIT-SHM", &why)) GTEST_SKIP() << why;
  HWND top = makeScene();
  ASSERT_TRUE(ui::usingX11());
  const unsigned long xw = ui::xWindowOf(top);
  Display* d = openWhenViewable(top);
  ASSERT_NE(d, nullptr);
  int opcode = 0, event = 0, error = 0;
  // Makes sure the extension is really absent; otherwise the test could pass by way of shared
  // memory.
  EXPECT_FALSE(XQueryExtension(d, "MIT-SHM", &opcode, &event, &error));
  uitest::pump();
  checkScene(uitest::snapshot(top, folders_.root()));
  EXPECT_EQ(xDiff(d, xw, uitest::snapshot(top, folders_.root())), 0);
  // A small change after the full picture, so a partial update goes through the socket too.
  HDC dc = GetDC(top);
  RECT r{20, 40, 60, 70};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(top, dc);
  uitest::pump();
  EXPECT_EQ(xDiff(d, xw, uitest::snapshot(top, folders_.root())), 0);
  XCloseDisplay(d);
  DestroyWindow(top);
}

// A scroll bar set to what it shows is not drawn again; a change sends the
// frame, not the client area under it.
TEST_F(OnXvfb, AScrollBarIsDrawnOnlyWhenItChanges) {
  UITEST_REQUIRE_XVFB(x_);
  ui::useTestClock(true);
  HWND top = CreateWindowExA(0, "UiTestTop", "bar", WS_OVERLAPPED | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 100, 0,
                             nullptr, nullptr, nullptr);
  ASSERT_TRUE(ui::usingX11());
  const unsigned long xw = ui::xWindowOf(top);
  Display* d = openWhenViewable(top);
  ASSERT_NE(d, nullptr);
  SetScrollRange(top, SB_VERT, 1, 50, FALSE);
  SetScrollPos(top, SB_VERT, 10, TRUE);
  uitest::pump();
  long puts = ui::xPutCount();
  // Exactly the values already shown, with a redraw asked for: no request may follow.
  SetScrollRange(top, SB_VERT, 1, 50, FALSE);
  SetScrollPos(top, SB_VERT, 10, TRUE);
  uitest::pump();
  EXPECT_EQ(ui::xPutCount(), puts);
  // A new range alone, drawn by the next call that asks for it.
  SetScrollRange(top, SB_VERT, 1, 100, FALSE);
  uitest::pump();
  EXPECT_EQ(ui::xPutCount(), puts);
  // The position is the same as before, but the range behind it is not, so this call must draw the
  // bar.
  SetScrollPos(top, SB_VERT, 10, TRUE);
  uitest::pump();
  EXPECT_GT(ui::xPutCount(), puts);
  EXPECT_EQ(xDiff(d, xw, uitest::snapshot(top, folders_.root())), 0);
  XCloseDisplay(d);
  DestroyWindow(top);
  ui::useTestClock(false);
}

TEST_F(OnXvfb, TheCloseBoxGivesScCloseThenTheWindowCloses) {
  UITEST_REQUIRE_XVFB(x_);
  HWND top = makeScene();
  ASSERT_TRUE(ui::usingX11());
  Display* d = XOpenDisplay(x_.display().c_str());
  ASSERT_NE(d, nullptr);
  // What a window manager sends for its close box.
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = ui::xWindowOf(top);
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  // An event mask of 0 sends the event to the client that created the window, which is the
  // backend's connection and not this one.
  XSendEvent(d, ui::xWindowOf(top), False, 0, &ev);
  XFlush(d);
  // The default handling destroys the window, so no DestroyWindow follows at the end.
  EXPECT_TRUE(uitest::pumpUntil([&] { return !IsWindow(top); }));
  auto sys = std::find(g_log.begin(), g_log.end(), WM_SYSCOMMAND);
  auto close = std::find(g_log.begin(), g_log.end(), WM_CLOSE);
  ASSERT_NE(sys, g_log.end());
  EXPECT_LT(sys, close);
  XCloseDisplay(d);
}

TEST_F(OnXvfb, ALostConnectionLeavesTheWindowsGoingHeadless) {
  UITEST_REQUIRE_XVFB(x_);
  HWND top = makeScene();
  ASSERT_TRUE(ui::usingX11());
  uitest::pump();
  x_.stop();
  // Drawing, painting and snapshots go on; nothing ends the process.
  for (int i = 0; i < 5; ++i) {
    InvalidateRect(top, nullptr, TRUE);
    uitest::pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(ui::usingX11());
  checkScene(uitest::snapshot(top, folders_.root()));
  // A window made after the loss must work as well as one that lived through it.
  HWND second = makeScene();
  EXPECT_NE(second, 0u);
  uitest::pump();
  checkScene(uitest::snapshot(second, folders_.root()));
  DestroyWindow(top);
  DestroyWindow(second);
}

TEST_F(OnXvfb, TheWindowManagerIsToldTheLimitsAndASmallerXSizeGoesBackToTheMinimum) {
  UITEST_REQUIRE_XVFB(x_);
  HWND top = makeLimited();
  ASSERT_TRUE(ui::usingX11());
  unsigned long xw = ui::xWindowOf(top);
  ASSERT_NE(xw, 0ul);
  Display* d = XOpenDisplay(x_.display().c_str());
  ASSERT_NE(d, nullptr);
  XSizeHints hints{};
  long supplied = 0;
  // The hints are read from the server over a second connection, so they are what a window manager
  // would see.
  ASSERT_TRUE(XGetWMNormalHints(d, xw, &hints, &supplied));
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 200);
  EXPECT_EQ(hints.min_height, 150);
  EXPECT_EQ(hints.max_width, 600);
  // Another client (a window manager) makes it smaller.
  XResizeWindow(d, xw, 80, 60);
  XFlush(d);
  RECT r{};
  EXPECT_TRUE(uitest::pumpUntil([&] {
    // Read anew in each round, so the checks after the loop see the rectangle from the moment the
    // X size was right.
    GetWindowRect(top, &r);
    XWindowAttributes a;
    return XGetWindowAttributes(d, xw, &a) && a.width == 200 && a.height == 150;
  }));
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 150);
  XCloseDisplay(d);
  DestroyWindow(top);
}

}  // namespace
