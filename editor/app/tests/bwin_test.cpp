// The button palette headless and under a private X server, the drop
// target's classification, the hint and the colour swatch.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor_app/bwin.h"
#include "editor_app/settings.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/winuser.h"
#include "test_env.h"
#include "ui_test_util.h"
#include "xvfb.h"

using namespace editor;

namespace {

// Gives each palette test the same global settings and a clock that the test itself moves. The
// button set starts at 0, which Create turns into the full set; tests that want another set write
// it before they create the palette.
class Palette : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::useTestClock(true);
    theSettings.m_paletteButtons = 0;
    // Kind 1 keeps the page button; kind 2 takes it out of the set, as ApplyButtonSetCases shows.
    theSettings.m_browserKind = 1;
    theSettings.m_siblingEditorPath = "/opt/vexa/vexa1ej3";
    theSettings.m_dictProgramPath.clear();
    theSettings.m_oneTouch = 0;
  }
  // The test clock is global, so it is switched off again for the tests that follow in the same
  // process.
  void TearDown() override { ui::useTestClock(false); }
  testenv::PrivateFolders folders_;
};

// The class library keeps its windows' places: a top window's on the
// screen, a child's in its parent's client area.
::RECT windowRect(CWnd& w) {
  ::RECT r;
  w.GetWindowRect(&r);
  return r;
}
// The height of caption and borders together. Expected heights are built on it, so they hold for
// any frame size.
int frameHeight(CWnd& w) {
  ::RECT wr, cr;
  w.GetWindowRect(&wr);
  w.GetClientRect(&cr);
  return (wr.bottom - wr.top) - (cr.bottom - cr.top);
}

}  // namespace

TEST(PaletteButtons, CountsTheButtonBits) {
  struct Case { unsigned set; int want; };
  // Not every bit is a button. 0x1F0B has eight bits set, but 0x200 does not count, which leaves
  // 7; 0x1D0F has 0x4 in place of 0x200 and also gives 7. The vertical bit 0x80 counts for
  // nothing.
  const Case cases[] = {{0, 0}, {0x8, 1}, {0x1F0B, 7}, {0x1D0F, 7}, {0x80, 0}, {0x10 | 0x20 | 0x200, 0}, {0x103, 3}};
  for (const Case& c : cases) EXPECT_EQ(CountPaletteButtons(c.set), c.want) << std::hex << c.set;
}

TEST(PaletteButtons, EveryNamedBitmapIsThere) {
  for (const char* n : {"TRANSU", "PELKD", "IDB_JE_PAIR_F", "IDB_QZ_DICT_X", "IDB_QZ_ONET_U", "IDB_QZ_TALK_D", "SETF",
                        "QLSTOPX", "BM0", "BM1"}) {
    HBITMAP b = LoadPaletteBitmap(n);
    ASSERT_NE(b, nullptr) << n;
    BITMAP info;
    GetObjectA(b, sizeof info, &info);
    // The layout places buttons 32 pixels apart, so each picture has to be exactly that size.
    EXPECT_EQ(info.bmWidth, 32) << n;
    EXPECT_EQ(info.bmHeight, 32) << n;
    DeleteObject(b);
  }
  EXPECT_EQ(LoadPaletteBitmap("NOSUCH"), nullptr);
  // Only BM0 and BM1 exist as animation frames, which is why the busy test sees the frame number
  // stay at 1 on the second tick.
  EXPECT_EQ(LoadPaletteBitmap("BM2"), nullptr);
}

TEST_F(Palette, CreationTakesTheFullSetForAnEmptyOne) {
  CBwin pal;
  // The window exists although the result is 0, and the other tests therefore ignore what Create
  // returns.
  EXPECT_EQ(pal.Create(), 0);   // no drop target in this build
  EXPECT_EQ(pal.buttonSet(), 0x1F0Bu);
  EXPECT_EQ(theSettings.m_paletteButtons, 0x1F0B);
  char title[64] = {};
  pal.GetWindowText(title, sizeof title);
  EXPECT_STREQ(title, "Vexaパレット");
  EXPECT_FALSE(pal.IsWindowVisible());
  // Seven buttons left to right; the stop button out of view.
  ::RECT r = windowRect(pal);
  // The horizontal width is 32 for each button plus 6, here 230; the later width checks use the
  // same sum.
  EXPECT_EQ(r.right - r.left, 7 * 32 + 6);
  EXPECT_EQ(r.bottom - r.top, frameHeight(pal) + 32);
  for (int i = 0; i < 7; ++i) {
    ::RECT b;
    pal.button(i).GetWindowRect(&b);
    EXPECT_EQ(b.left, i * 32) << i;
    EXPECT_EQ(b.right - b.left, 32);
  }
  ::RECT stop;
  pal.button(7).GetWindowRect(&stop);
  // Buttons out of use are not hidden but moved to x 999, beyond the palette's client area.
  EXPECT_EQ(stop.left, 999);
  // Partner path set, no dictionary program, one-touch off.
  const bool enabled[7] = {true, true, true, false, false, false, true};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(pal.button(i).IsWindowEnabled() != 0, enabled[i]) << i;
}

TEST_F(Palette, ApplyButtonSetCases) {
  CBwin pal;
  pal.Create();
  // want is the set in use and wantSettings the stored one. They differ when the browser kind
  // removes the page button: 0x9 stays stored while 0x8 is shown. Only when no button would be
  // left is the settings button written back. A wantWidth of 0 means that the width is not
  // checked.
  struct Case { int settings; int browserKind; unsigned want; int wantSettings; int wantWidth; };
  const Case cases[] = {
      {0, 1, 0x8, 0x8, 38},                  // no button: the settings button alone, written back
      {0x80, 1, 0x88, 0x88, 0},              // vertical, still the settings button
      {0x3, 1, 0x3, 0x3, 70},
      {0x1 | 0x8, 2, 0x8, 0x9, 38},          // no browser: no page button
      {0x1, 2, 0x8, 0x8, 38},                // ... and then nothing but the settings button
      {0x1F0B, 1, 0x1F0B, 0x1F0B, 230},
  };
  for (const Case& c : cases) {
    theSettings.m_paletteButtons = c.settings;
    theSettings.m_browserKind = c.browserKind;
    pal.ApplyButtonSet(0);
    EXPECT_EQ(pal.buttonSet(), c.want) << std::hex << c.settings;
    EXPECT_EQ(theSettings.m_paletteButtons, c.wantSettings) << std::hex << c.settings;
    ::RECT r = windowRect(pal);
    if (c.wantWidth) {
      EXPECT_EQ(r.right - r.left, c.wantWidth) << std::hex << c.settings;
    }
  }
}

TEST_F(Palette, VerticalLayoutStacksTheButtons) {
  // Bits 0x1, 0x2 and 0x100 are three buttons, and 0x80 stacks them.
  theSettings.m_paletteButtons = 0x80 | 0x103;
  CBwin pal;
  pal.Create();
  ::RECT r = windowRect(pal);
  // Contains one button's height already, so the check below takes 32 off again and expects three
  // buttons plus the frame.
  int fh = frameHeight(pal) + 32;
  ::RECT wr, cr;
  pal.GetWindowRect(&wr);
  pal.GetClientRect(&cr);
  EXPECT_EQ(r.right - r.left, (wr.right - wr.left) - (cr.right - cr.left) + 32);
  EXPECT_EQ(r.bottom - r.top, 3 * 32 + fh - 32);
  // Button numbers are not bit numbers: bit 0x100 belongs to button 2, which follows directly
  // after the first two.
  int shown[] = {0, 1, 2};
  for (int k = 0; k < 3; ++k) {
    ::RECT b;
    pal.button(shown[k]).GetWindowRect(&b);
    EXPECT_EQ(b.top, k * 32);
    EXPECT_EQ(b.left, 0);
  }
}

TEST_F(Palette, MoveToKeepsThePaletteOnTheScreen) {
  CBwin pal;
  pal.Create();
  ::RECT desk{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  ::RECT me = windowRect(pal);
  int w = me.right - me.left, h = me.bottom - me.top;
  struct Case { int x, y, wantX, wantY; };
  // Each axis is corrected by itself, so a point too far right keeps its y. Beyond the right edge
  // the palette is pulled back to desk.right - w, while a point exactly on the edge is left alone,
  // since only values past it count as outside.
  const Case cases[] = {
      {10, 20, 10, 20},
      {-5, -7, 0, 0},
      {desk.right + 100, 30, desk.right - w, 30},
      {40, desk.bottom + 1, 40, desk.bottom - h},
      {desk.right, desk.bottom, desk.right, desk.bottom},   // on the edge itself: kept
  };
  for (const Case& c : cases) {
    pal.MoveTo(c.x, c.y);
    ::RECT r = windowRect(pal);
    EXPECT_EQ(r.left, c.wantX) << c.x;
    EXPECT_EQ(r.top, c.wantY) << c.y;
    EXPECT_EQ(r.right - r.left, w);
    // Create leaves the palette hidden; MoveTo is what shows it.
    EXPECT_TRUE(pal.IsWindowVisible());
  }
  theSettings.m_paletteX = 123;
  theSettings.m_paletteY = 45;
  pal.MoveToSavedPosition();
  EXPECT_EQ(windowRect(pal).left, 123);
  EXPECT_EQ(windowRect(pal).top, 45);
}

// Follows one busy period: the layout swaps the seven buttons for the stop button, the timer moves
// the animation, and LayoutButtons(0) ends it all.
TEST_F(Palette, BusyShowsTheStopButtonAndAnimatesOnTheTimer) {
  CBwin pal;
  pal.Create();
  pal.MoveTo(0, 0);
  pal.LayoutButtons(1);
  EXPECT_EQ(pal.m_busy, 1);
  ::RECT r = windowRect(pal), stop;
  pal.button(7).GetWindowRect(&stop);
  EXPECT_EQ(stop.left, 0);
  EXPECT_EQ(stop.top, 0);
  // The busy palette has a fixed size that does not depend on how many buttons the set holds.
  EXPECT_EQ(r.right - r.left, 32 + 37);
  EXPECT_EQ(r.bottom - r.top, frameHeight(pal) + 32 + 15);
  for (int i = 0; i < 7; ++i) {
    ::RECT b;
    pal.button(i).GetWindowRect(&b);
    EXPECT_EQ(b.left, 999) << i;
  }
  EXPECT_EQ(pal.frame(), 0);
  // Moving the clock only makes the timer due; the pump is what delivers it to the palette.
  ui::advanceTestClock(1000);
  uitest::pump();
  EXPECT_EQ(pal.frame(), 1);
  ui::advanceTestClock(1000);
  uitest::pump();
  EXPECT_EQ(pal.frame(), 1);   // two frames: wraps to 1, frame 0 is the idle picture
  pal.DrawProgress(50);
  EXPECT_EQ(pal.m_progress, 50);
  pal.LayoutButtons(0);
  EXPECT_EQ(pal.m_busy, 0);
  EXPECT_EQ(pal.frame(), 0);
  // Long enough for three ticks, so a timer left running would have changed the frame.
  ui::advanceTestClock(3000);
  uitest::pump();
  EXPECT_EQ(pal.frame(), 0);   // the timer is gone
}

// The switch is sent as WM_COMMAND, so the palette's message handling is covered along with the
// choice of pictures. Picture 3 is the disabled one.
TEST_F(Palette, OneTouchSwitchesTheButtonPictures) {
  CBwin pal;
  pal.Create();
  pal.SendMessage(WM_COMMAND, kPaletteOneTouchOn, 0);
  EXPECT_EQ(pal.button(4).bitmapName(0), "IDB_QZ_ONET_D");
  EXPECT_EQ(pal.button(4).bitmapName(3), "IDB_QZ_ONET_X");
  pal.SendMessage(WM_COMMAND, kPaletteOneTouchOff, 0);
  EXPECT_EQ(pal.button(4).bitmapName(0), "IDB_QZ_ONET_U");
  EXPECT_EQ(pal.button(4).bitmapName(2), "IDB_QZ_ONET_F");
}

TEST_F(Palette, DestroyKeepsThePosition) {
  {
    CBwin pal;
    pal.Create();
    pal.MoveTo(77, 66);
  }
  EXPECT_EQ(theSettings.m_paletteX, 77);
  EXPECT_EQ(theSettings.m_paletteY, 66);
}

namespace {
// A drag made of plain lists. Formats keeps the order of items, and that order matters to
// Classify, where a later URL beats an earlier one. A format without an entry in names gives an
// empty name, as CF_TEXT does here.
class FakeDrop : public DropData {
 public:
  std::vector<std::pair<UINT, std::string>> items;
  std::vector<std::pair<UINT, std::string>> names;
  std::string FormatName(UINT format) const override {
    for (auto& n : names)
      if (n.first == format) return n.second;
    return "";
  }
  std::vector<UINT> Formats() const override {
    std::vector<UINT> f;
    for (auto& i : items) f.push_back(i.first);
    return f;
  }
  bool GetText(UINT format, std::string* text) const override {
    for (auto& i : items)
      if (i.first == format) {
        *text = i.second;
        // The first item of the format wins; when there is none, the caller's string is left
        // untouched.
        return true;
      }
    return false;
  }
};
}  // namespace

TEST_F(Palette, DropKindsOverFormatLists) {
  // Classify looks only at the data it is given, so the target needs no host here.
  CUrlDropTarget target;
  // Formats of a drag as the X11 drag types arrive: numbers and names.
  const UINT url = 0xC101, bookmark = 0xC102, lower = 0xC103, files = 0xC104;
  struct Case { const char* name; std::vector<std::pair<UINT, std::string>> items; int want; };
  // The start of a URL decides its kind, and the bookmark row shows that its case does not matter,
  // while the last row shows that the case of a format name does. A URL outranks text in either
  // order, and one of an unknown kind even cancels the text that came with it.
  const Case cases[] = {
      {"nothing", {}, kDropNothing},
      {"plain text", {{CF_TEXT, "hello"}}, kDropText},
      {"a file list", {{files, "/tmp/a.txt"}}, kDropNothing},
      {"a web URL", {{url, "http://example.org/"}}, kDropWeb},
      {"a web URL with its text", {{CF_TEXT, "http://example.org/"}, {url, "http://example.org/"}}, kDropWeb},
      {"a news URL", {{CF_TEXT, "news:comp.lang"}, {url, "news:comp.lang"}}, kDropNews},
      {"a bookmark", {{bookmark, "HTTP://example.org/"}}, kDropWeb},
      {"an ftp URL drops nothing", {{CF_TEXT, "ftp://x"}, {url, "ftp://x"}}, kDropNothing},
      {"a later URL wins", {{url, "http://a/"}, {bookmark, "news:b"}}, kDropNews},
      {"text after a URL does not win", {{url, "http://a/"}, {CF_TEXT, "a"}}, kDropWeb},
      {"names are case-sensitive", {{lower, "http://a/"}}, kDropNothing},
  };
  for (const Case& c : cases) {
    FakeDrop d;
    d.items = c.items;
    d.names = {{url, "UniformResourceLocator"}, {bookmark, "Netscape Bookmark"}, {lower, "uniformresourcelocator"},
               {files, "FileNameW"}};
    EXPECT_EQ(target.Classify(d), c.want) << c.name;
  }
  EXPECT_EQ(DropCommand(kDropText), 32872);
  EXPECT_EQ(DropCommand(kDropNews), 32871);
  EXPECT_EQ(DropCommand(kDropWeb), 32870);
  EXPECT_EQ(DropCommand(kDropNothing), 0);
}

TEST_F(Palette, HintTextsAndPlace) {
  CUrlDropTarget target;
  EXPECT_EQ(target.HintText(kDropText), "テキストを対訳します");
  EXPECT_EQ(target.HintText(kDropNews), "ニュースを対訳します");
  EXPECT_EQ(target.HintText(kDropWeb), "URLを翻訳します");
  EXPECT_EQ(target.HintText(kDropNothing), "");
  EXPECT_EQ(target.webFormatName(), "UniformResourceLocator");
  EXPECT_EQ(target.bookmarkFormatName(), "Netscape Bookmark");
  ::RECT wr{100, 200, 400, 500};
  ::POINT top = CHint::Placement(wr, false, 30, 40), child = CHint::Placement(wr, true, 30, 40);
  // For the same rectangle and point, the child case lies 10 pixels further left and 25 higher
  // than the top-level one.
  EXPECT_EQ(top.x, 120);
  EXPECT_EQ(top.y, 215);
  EXPECT_EQ(child.x, 110);
  EXPECT_EQ(child.y, 190);

  CHint hint;
  ASSERT_TRUE(hint.CreateHint());
  EXPECT_FALSE(hint.IsWindowVisible());
  hint.ShowAt(target.HintText(kDropWeb), nullptr, 50, 60);
  EXPECT_TRUE(hint.IsWindowVisible());
  EXPECT_EQ(hint.text(), "URLを翻訳します");
  hint.ShowAt("other", nullptr, 50, 60);   // the same point: nothing changes
  EXPECT_EQ(hint.text(), "URLを翻訳します");
}

TEST_F(Palette, ColourSwatchCoversItsPlaceholder) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass("SwatchTestParent"), "p", WS_POPUP, ::RECT{0, 0, 100, 60}, nullptr, 0));
  CWnd placeholder;
  ASSERT_TRUE(placeholder.Create(AfxRegisterWndClass("SwatchTestParent"), "", WS_CHILD | WS_VISIBLE,
                                 ::RECT{10, 10, 50, 30}, &parent, 1001));
  ColorWin1 swatch(&placeholder, RGB(0, 0, 255));
  ASSERT_TRUE(swatch.Create());
  EXPECT_EQ(swatch.GetDlgCtrlID(), 1);
  ::RECT r;
  swatch.GetClientRect(&r);
  // The size comes from the placeholder's rectangle: 50 - 10 wide and 30 - 10 high.
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 20);
  swatch.SetColor(RGB(255, 0, 0));
  EXPECT_EQ(swatch.color(), RGB(255, 0, 0));
  uitest::Canvas canvas(40, 20);
  swatch.Draw(canvas.dc);
  uitest::Image img = canvas.image(folders_.root());
  ASSERT_TRUE(img.ok());
  // Counts the pixels that are not red. The swatch was built blue, so a Draw that ignored SetColor
  // would fail on the whole area.
  EXPECT_EQ(img.countNot(::RECT{0, 0, 40, 20}, RGB(255, 0, 0)), 0);
}

namespace {

// The palette's client area as a PNG: headless, a memory DC written out; under
// X, the palette's own window as the display shows it.
uitest::Image picture(CBwin& pal, const std::string& dir, const std::string& name, bool onDisplay) {
  ::RECT c;
  pal.GetClientRect(&c);
  // When the variable is set, the pictures go to that folder and not to the private one. The
  // suffix keeps the headless and the X picture of one name from overwriting each other.
  const char* keep = std::getenv("WELM_KEEP_PNG");
  std::string path = (keep ? std::string(keep) : dir) + "/" + name + (onDisplay ? "_x11" : "") + ".png";
  if (!onDisplay) {
    uitest::Canvas canvas(c.right, c.bottom);
    pal.PaintTo(canvas.dc);
    ui::writePng(canvas.dc, path);
    return uitest::Image(path);
  }
  pal.ShowWindow(SW_SHOWNOACTIVATE);
  uitest::pump();
  // Repaints the palette and its buttons at once, so the snapshot does not catch a window that is
  // still waiting to be drawn.
  RedrawWindow(pal.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ui::snapshotPng(pal.m_hWnd, path);
  return uitest::Image(path);
}

// Idle: the page, selection and settings buttons' signs where they belong.
// Busy: the stop sign, the animation frame beside it, the red bar up to its
// percentage.
void checkPalettePictures(const std::string& dir, bool onDisplay) {
  // Two buttons and the settings button, which lands third and so starts at x 64.
  theSettings.m_paletteButtons = 0x3 | 0x8;
  CBwin pal;
  // A window of the display is pictured with its border around the client.
  auto at = [&pal](const uitest::Image& img, int x, int y) {
    ::RECT c;
    pal.GetClientRect(&c);
    // Half the extra width is the border, taken to be as wide at the top as at the sides. A
    // headless picture has the client's size, so there it is 0.
    int border = (img.width() - c.right) / 2;
    return img.at(x + border, y + border);
  };
  pal.Create();
  pal.MoveTo(0, 0);
  uitest::Image idle = picture(pal, dir, "palette_idle", onDisplay);
  ASSERT_TRUE(idle.ok());
  EXPECT_EQ(at(idle, 8, 8), RGB(0, 0, 192));            // TRANSU's sign
  EXPECT_EQ(at(idle, 64 + 14, 8), RGB(64, 64, 64));     // SETU's sign, third
  EXPECT_EQ(at(idle, 0, 0), RGB(255, 255, 255));        // the raised edge

  pal.LayoutButtons(1);
  // One tick brings up animation frame 1, the one the last check looks for.
  ui::advanceTestClock(1000);
  uitest::pump();
  pal.DrawProgress(50);
  uitest::Image busy = picture(pal, dir, "palette_busy", onDisplay);
  ASSERT_TRUE(busy.ok());
  ::RECT client;
  pal.GetClientRect(&client);
  int w = client.right, b = client.bottom;
  // The bar runs from x 4 to 4 pixels before the right edge. With a client width of 68, 50 percent
  // gives 50 * 60 / 100 + 4 = 34, so pixel 33 must be red and pixel 35 white.
  int barEnd = 50 * (w - 8) / 100 + 4;
  EXPECT_EQ(at(busy, 14, 14), RGB(224, 0, 0));   // the stop sign
  EXPECT_EQ(at(busy, 5, b - 6), RGB(255, 0, 0));
  EXPECT_EQ(at(busy, barEnd - 1, b - 6), RGB(255, 0, 0));
  EXPECT_EQ(at(busy, barEnd + 1, b - 6), RGB(255, 255, 255));
  EXPECT_EQ(at(busy, 0, b - 1), RGB(0, 0, 0));   // the box's frame
  EXPECT_EQ(at(busy, 33 + 15, 4), RGB(255, 200, 0));   // animation frame 1, lit at its top left
}
}  // namespace

TEST_F(Palette, PicturesHeadless) { checkPalettePictures(folders_.root(), false); }

TEST_F(Palette, PicturesUnderX) {
  // Declared ahead of the check because the palette's windows live on this server's display and
  // need it until they are gone.
  uitest::Xvfb x;
  UITEST_REQUIRE_XVFB(x);
  checkPalettePictures(folders_.root(), true);
}

namespace {
// The main window the palette posts to: counts command 32886.
class MainFrame : public CFrameWnd {
 public:
  int toggles = 0;
  void OnToggle() { ++toggles; }
  // The base class deletes the frame object at this point, but the tests keep theirs on the stack,
  // so the override has to do nothing.
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MainFrame, CFrameWnd)
  ON_COMMAND(kPaletteToggleCommand, OnToggle)
END_MESSAGE_MAP()
}  // namespace

TEST_F(Palette, ClosingFromTheSystemMenuHidesThroughTheMainWindow) {
  CWinApp app("paltest");
  MainFrame main;
  ASSERT_TRUE(main.Create(nullptr, "main", WS_OVERLAPPEDWINDOW, ::RECT{0, 0, 400, 300}, nullptr, 0));
  // The palette reaches its main window through the application object, so this has to be set
  // before the close command is sent.
  app.m_pMainWnd = &main;
  CBwin pal;
  pal.Create();
  pal.MoveTo(10, 10);
  pal.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  // The toggle command is posted and not sent, so it arrives only when messages are pumped.
  uitest::pump();
  EXPECT_EQ(main.toggles, 1);
  EXPECT_NE(pal.m_hWnd, 0u);   // not destroyed
  // With a modal dialog up (the main window disabled) close, minimise and
  // maximise do nothing.
  main.EnableWindow(FALSE);
  for (WPARAM cmd : {WPARAM(SC_CLOSE), WPARAM(0xF020), WPARAM(0xF030)}) pal.SendMessage(WM_SYSCOMMAND, cmd, 0);
  uitest::pump();
  EXPECT_EQ(main.toggles, 1);
  EXPECT_TRUE(pal.IsWindowVisible());
  main.EnableWindow(TRUE);
  // Cleared before the frame is destroyed, so that the application does not keep pointing at a
  // window that is gone.
  app.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

// The double click flips bit 0x80 in the settings, 0x103 to 0x183, and lays the palette out again.
// Button 2 then sits at 2 * 32 = 64 from the top.
TEST_F(Palette, ACaptionDoubleClickTurnsThePalette) {
  theSettings.m_paletteButtons = 0x103;
  CBwin pal;
  pal.Create();
  ::RECT r = windowRect(pal);
  EXPECT_EQ(r.right - r.left, 3 * 32 + 6);
  pal.SendMessage(0x00A3 /* WM_NCLBUTTONDBLCLK */, 2 /* HTCAPTION */, 0);
  EXPECT_EQ(theSettings.m_paletteButtons, 0x183);
  EXPECT_EQ(pal.buttonSet(), 0x183u);
  ::RECT b;
  pal.button(2).GetWindowRect(&b);
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.top, 64);
  pal.SendMessage(0x00A3, 1 /* HTCLIENT */, 0);   // not on the caption: nothing
  EXPECT_EQ(theSettings.m_paletteButtons, 0x183);
  // Busy: the bit flips, the layout waits.
  pal.LayoutButtons(1);
  pal.SendMessage(0x00A3, 2, 0);
  EXPECT_EQ(theSettings.m_paletteButtons, 0x103);
  // The stored setting is already 0x103, but the set in use stays at 0x183 while the palette is
  // busy.
  EXPECT_EQ(pal.buttonSet(), 0x183u);
}

TEST_F(Palette, WithoutAForegroundCornerTheSavedPlaceIsUsed) {
  theSettings.m_paletteX = 300;
  theSettings.m_paletteY = 200;
  CBwin pal;
  pal.Create();
  // The fallback can be seen only when no window is in the foreground, so the test is skipped
  // otherwise.
  if (GetForegroundWindow() != 0) GTEST_SKIP() << "a foreground window is there";
  pal.MoveToForegroundCorner();
  ::RECT r = windowRect(pal);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 200);
}

TEST_F(Palette, ButtonsFollowTheirConditions) {
  CBwin pal;
  pal.Create();
  struct Case { const char* partner; const char* dict; int oneTouch; int enable; bool want[7]; };
  // Button 2 follows the partner path and buttons 3 and 4 the dictionary program; button 5 comes
  // on in the row that adds one-touch. Buttons 0, 1 and 6 depend on the enable argument alone,
  // which at 0 turns off all seven whatever the settings say.
  const Case cases[] = {
      {"", "", 0, 1, {true, true, false, false, false, false, true}},
      {"/p", "/d", 0, 1, {true, true, true, true, true, false, true}},
      {"/p", "/d", 1, 1, {true, true, true, true, true, true, true}},
      {"/p", "/d", 1, 0, {false, false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    theSettings.m_siblingEditorPath = c.partner;
    theSettings.m_dictProgramPath = c.dict;
    theSettings.m_oneTouch = c.oneTouch;
    pal.EnableButtons(c.enable);
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(pal.button(i).IsWindowEnabled() != 0, c.want[i]) << c.partner << c.dict << c.oneTouch << " " << i;
    EXPECT_TRUE(pal.button(7).IsWindowEnabled());   // the stop button is not touched
  }
  // A disabled button shows its fourth picture.
  HBITMAP x = pal.button(0).picture();
  // The last row of the table left the buttons disabled, so the picture taken above is the
  // disabled one and has to change here.
  pal.EnableButtons(1);
  EXPECT_NE(pal.button(0).picture(), x);
}

TEST(MainToolBar, LoadsItsResource) {
  CMainToolBar bar;
  EXPECT_EQ(bar.LoadBar(133), 1);
  EXPECT_EQ(bar.GetCount(), 4);
  // An item id of 0 marks a separator, which counts among the four items.
  EXPECT_EQ(bar.GetItemID(2), 0u);
  EXPECT_EQ(bar.GetImageSize().cx, 16);
  // A resource that does not exist is reported by the result 0.
  EXPECT_EQ(bar.LoadBar(4242), 0);
}

namespace {
// Stands in for the application on a drop: two switches that can refuse it, and the string in
// which the target leaves the dropped text. The test has to set main, the window that receives the
// command.
class Host : public DropHost {
 public:
  bool enabled = true, idle = true;
  std::string dropText;
  MainFrame* main = nullptr;
  bool MainWindowEnabled() override { return enabled; }
  bool ViewIdle() override { return idle; }
  std::string* DropText() override { return &dropText; }
  CWnd* MainWindow() override { return main; }
};
// The commands that reached the main window.
class CommandLog : public MainFrame {
 public:
  std::vector<UINT> ids;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // Noted before the base class handles it, so commands without a handler are recorded too. The
    // low word of wParam holds the command id.
    ids.push_back(static_cast<UINT>(LOWORD(wParam)));
    return MainFrame::OnCommand(wParam, lParam);
  }
};
}  // namespace

// Takes each row through enter, drop and the posted command, then checks the two conditions that
// refuse a drag. A null hint in the table means that nothing is accepted.
TEST_F(Palette, DragsShowTheirHintAndDropsPostTheirCommand) {
  CommandLog main;
  ASSERT_TRUE(main.Create(nullptr, "main", WS_OVERLAPPEDWINDOW, ::RECT{0, 0, 400, 300}, nullptr, 0));
  Host host;
  host.main = &main;
  CUrlDropTarget target(&host);
  ASSERT_EQ(target.Register(&main), 1);
  const UINT url = 0xC101;
  struct Case { const char* name; std::vector<std::pair<UINT, std::string>> items; const char* hint; UINT command; };
  const Case cases[] = {
      {"news", {{CF_TEXT, "news:fj.comp"}, {url, "news:fj.comp"}}, "ニュースを対訳します", 32871},
      {"web", {{CF_TEXT, "http://example.org/"}, {url, "http://example.org/"}}, "URLを翻訳します", 32870},
      {"text", {{CF_TEXT, "a sentence"}}, "テキストを対訳します", 32872},
      {"files", {{0xC104, "/tmp/x"}}, nullptr, 0},
      {"a URL without text", {{url, "http://example.org/"}}, "URLを翻訳します", 0},   // no CF_TEXT to read
  };
  int x = 20;
  for (const Case& c : cases) {
    FakeDrop d;
    d.items = c.items;
    d.names = {{url, "UniformResourceLocator"}};
    ::POINT pt{x, 30};
    x += 5;   // a new point each time, or the hint keeps its text
    int effect = target.OnDragEnter(&main, d, 0, pt);
    EXPECT_EQ(effect, c.hint ? kDropEffectCopy : kDropEffectNone) << c.name;
    if (c.hint) {
      EXPECT_EQ(target.hint()->text(), c.hint) << c.name;
      EXPECT_TRUE(target.hint()->IsWindowVisible()) << c.name;
    }
    // Emptied after the enter step, so what is found below can come only from this drop.
    main.ids.clear();
    // A drop succeeds exactly when a command is expected. The URL without text shows its hint and
    // the copy effect but fails here.
    EXPECT_EQ(target.OnDrop(&main, d, effect, pt) != 0, c.command != 0) << c.name;
    EXPECT_FALSE(target.hint()->IsWindowVisible()) << c.name;
    uitest::pump();
    EXPECT_EQ(main.ids, c.command ? std::vector<UINT>{c.command} : std::vector<UINT>{}) << c.name;
    if (c.command) {
      // In the rows with a command the CF_TEXT item comes first, so front() is the text the target
      // has to hand over.
      EXPECT_EQ(host.dropText, c.items.front().second) << c.name;
    }
  }
  // A modal dialog or a busy view: no drop.
  FakeDrop text;
  text.items = {{CF_TEXT, "a"}};
  // Each condition is switched off by itself, then both are on again, which shows that an earlier
  // refusal does not stick.
  host.enabled = false;
  EXPECT_EQ(target.OnDragOver(&main, text, 0, ::POINT{1, 1}), kDropEffectNone);
  host.enabled = true;
  host.idle = false;
  EXPECT_EQ(target.OnDragOver(&main, text, 0, ::POINT{2, 2}), kDropEffectNone);
  host.idle = true;
  EXPECT_EQ(target.OnDragOver(&main, text, 0, ::POINT{3, 3}), kDropEffectCopy);
  target.OnDragLeave(&main);
  EXPECT_FALSE(target.hint()->IsWindowVisible());
  main.DestroyWindow();
}
