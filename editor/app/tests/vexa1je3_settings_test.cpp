// The saved settings in the running program: the font, the mark colours,
// the tool-bar layout and the window's place applied at the start; the
// settings sheet's choices reaching the open window and coming back after a
// restart; a dictionary of the saved list that is gone; and a save into a
// folder the user cannot write.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "doc_util.h"
#include "platform/afx/afxres.h"
#include "textlib/document.h"
#include "textlib/workstore.h"
#include "ui_test_util.h"
#include "vexa1je3_fixture.h"
#include "x_input.h"
#include "x_picture.h"
#include "xvfb.h"

namespace {

constexpr const char kProfile[] = "Software\\Welm\\VexaJE\\";
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kGrey = RGB(0xC0, 0xC0, 0xC0);   // COLOR F1's default
constexpr unsigned kSettingsSheet = 32771;
// The sheet's title as the X server has it (UTF-8).
const std::string kSheetTitle = reinterpret_cast<const char*>(u8"設定");

std::string section(const char* name) { return std::string(kProfile) + name; }

void setInt(const char* sec, const char* key, std::uint32_t v) {
  ASSERT_EQ(plat::regSetDword(plat::RegRoot::CurrentUser, section(sec), key, v), 0);
}
void setText(const char* sec, const char* key, const std::string& v) {
  ASSERT_EQ(plat::regSetString(plat::RegRoot::CurrentUser, section(sec), key, v), 0);
}
std::string text(const char* sec, const char* key) {
  return plat::regGetString(plat::RegRoot::CurrentUser, section(sec), key).value_or("(none)");
}
std::uint32_t number(const char* sec, const char* key) {
  return plat::regGetDword(plat::RegRoot::CurrentUser, section(sec), key).value_or(0xDEADBEEF);
}

// What a picture of the frame shows of the settings: where the editor
// control starts (the top of the rule after the source column, below the
// menu and tool bars) and, inside the source column, the pixels in a colour
// (their count and their tallest run down one column: a phrase background
// is one text line high).
struct Look {
  int colourPixels = 0, colourHeight = 0, controlTop = -1, width = 0, height = 0;
};

Look look(const uitest::Image& img, COLORREF colour) {
  Look l;
  if (!img.ok()) return l;
  l.width = img.width();
  l.height = img.height();
  // Near the bottom the dark columns of a row, left of the scroll bar, are
  // the frame's edge and the rules before and after the source column.
  const int probe = l.height - 40;
  std::vector<int> rules;
  for (int x = 0; x < l.width - 24; ++x)
    if (img.countDark(RECT{x, probe, x + 1, probe + 1}) && (rules.empty() || x > rules.back() + 1)) rules.push_back(x);
  if (rules.size() < 3) return l;
  const int before = rules[rules.size() - 2], after = rules.back();
  int top = probe;
  while (top > 0 && img.countDark(RECT{after, top - 1, after + 1, top})) --top;
  l.controlTop = top;
  l.colourPixels = img.countIs(RECT{before + 2, top, after - 1, probe}, colour);
  for (int x = before + 2; x < after - 1; x += 2) {
    int run = 0;
    for (int y = top; y < probe; ++y) {
      run = img.at(x, y) == colour ? run + 1 : 0;
      l.colourHeight = std::max(l.colourHeight, run);
    }
  }
  return l;
}

class Settings : public Vexa1je3 {
 protected:
  // A translation document whose first sentence carries a phrase on its
  // source side (painted on the level-1 colour).
  std::string writeDocument() {
    const std::string path = folders_.root() + "/marked.jdp";
    textlib::WorkStoreSetFolder((folders_.root() + "/").c_str());
    textlib_test::TestHost h(7);
    h.withSettings = false;
    EXPECT_GE(h.Add("犬が公園を走る。", "A dog runs in the park.", 0, textlib::kStatusChanged, 1), 0);
    EXPECT_GE(h.Add("猫が寝る。", "A cat sleeps.", 0, 0, 2), 0);
    for (int p = 1; p <= 6; ++p) h.store.SetPhraseMark(1, p, 2, 0, 1);   // a noun phrase
    h.store.CommitLine();
    EXPECT_EQ(textlib::SaveDocument(h, path.c_str(), 0, 9999), 0);
    return path;
  }
  // Starts the editor on `args` and waits for its frame.
  HWND start(const std::vector<std::string>& args) {
    if (!editor_.start(testenv::program("vexa1je3"), args)) return 0;
    main_ = waitWindow(20000);
    return main_;
  }
  // The frame's own picture once its paints are done (two in a row alike).
  uitest::Image picture(const char* name) {
    const std::string a = folders_.root() + "/" + name + ".a.png", b = folders_.root() + "/" + name + ".png";
    for (int i = 0; i < 50; ++i) {
      usleep(100000);
      if (!ui::snapshotPng(main_, a) || !ui::snapshotPng(main_, b)) continue;
      if (uitest::Image(a).samePixels(uitest::Image(b))) break;
    }
    if (const char* keep = std::getenv("WELM_KEEP_SNAPSHOTS"))
      plat::writeFileAtomic(std::string(keep) + "/settings-" + name + ".png", plat::readFile(b).value_or(""));
    return uitest::Image(b);
  }
  void exitEditor() {
    ASSERT_TRUE(PostMessage(main_, WM_COMMAND, ID_APP_EXIT, 0));
    EXPECT_EQ(editor_.wait(20000), 0);
    main_ = 0;
  }
  testenv::Child editor_;
  HWND main_ = 0;
};

// The bar layouts of the profile: layouts 0 to 2 show the tool bar with
// their button heights (36, 21 and 19, each in a band 6 higher), 3 hides it,
// any other value keeps the bar the frame was made with.
TEST_F(Settings, EachBarLayoutOfTheProfileGivesTheToolBarItsHeightAtTheStart) {
  ::unsetenv("DISPLAY");
  const std::string doc = writeDocument();
  struct Case {
    std::uint32_t layout;
    int band;
  } cases[] = {{3, 0}, {0, 42}, {1, 27}, {2, 25}, {7, 43}};
  int hiddenTop = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    setInt("DISPLAY", "BARDISP", c.layout);
    ASSERT_NE(start({doc}), 0u);
    const Look l = look(picture(("bar" + std::to_string(c.layout)).c_str()), kGrey);
    ASSERT_GT(l.controlTop, 0);
    if (c.layout == 3) hiddenTop = l.controlTop;
    EXPECT_EQ(l.controlTop - hiddenTop, c.band);
    exitEditor();
    EXPECT_EQ(number("DISPLAY", "BARDISP"), c.layout);   // applied without writing
  }
}

class SettingsOnX : public Settings {
 protected:
  // Keys to the settings sheet the user has in front of him.
  static bool keys(const std::vector<std::string>& chord) { return xtest::KeyChord(chord); }
  uitest::Xvfb x_;
};

// The font, the level-1 colour, the bar and the window's place of the
// profile are there when the window first shows; the sheet's Reset and OK
// on the font page give the open window the system font and the default
// colours at once; after a restart the window starts with them.
TEST_F(SettingsOnX, TheSheetsFontAndColourReachTheWindowAndComeBackAfterARestart) {
  UITEST_REQUIRE_XVFB(x_);
  const std::string doc = writeDocument();
  setText("FONT", "szFont", "-30,0,0,0,400,128,0,0,0,0,IPAMincho");
  setText("FONT", "szFontName", "IPAMincho");
  setInt("COLOR", "F1", 0x00FFFF);   // yellow (0x00BBGGRR)
  setInt("DISPLAY", "BARDISP", 1);
  setText("CORDINATE", "MAINWNDPLACE", "0,1,0,0,0,0,100,80,900,700");
  ASSERT_NE(start({doc}), 0u);

  const Look first = look(picture("first"), kYellow);
  EXPECT_EQ(first.width, 800);
  EXPECT_EQ(first.height, 620);
  EXPECT_GT(first.colourPixels, 300);
  EXPECT_GE(first.colourHeight, 28);   // a line of the 30-pixel font
  // The X server shows what the frame drew.
  const std::string xs = folders_.root() + "/x.png";
  ASSERT_TRUE(xtest::LargestWindowPng(xs));
  EXPECT_GT(look(uitest::Image(xs), kYellow).colourPixels, 300);

  // The sheet opens on its first page; three pages on is the font page.
  ASSERT_TRUE(PostMessage(main_, WM_COMMAND, kSettingsSheet, 0));
  int w = 0, h = 0;
  ASSERT_TRUE(xtest::WaitWindowNamed(kSheetTitle, 10000, nullptr, nullptr, &w, &h));
  ASSERT_TRUE(xtest::ClickInWindow(kSheetTitle, w / 2, 4));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(keys({"Control_L", "Next"}));
  // The buttons along the bottom, clicked (their letters S and R are also
  // this page's colour buttons'): ﾘｾｯﾄ, the last, sets the page's defaults;
  // 設定, the first, is OK.
  ASSERT_TRUE(xtest::ClickInWindow(kSheetTitle, w - 45, h - 18));
  ASSERT_TRUE(xtest::ClickInWindow(kSheetTitle, w - 205, h - 18));
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i, usleep(50000)) gone = !xtest::WaitWindowNamed(kSheetTitle, 0);
  ASSERT_TRUE(gone);

  const Look reset = look(picture("reset"), kGrey);
  EXPECT_EQ(look(picture("reset"), kYellow).colourPixels, 0);
  EXPECT_GT(reset.colourPixels, 100);
  EXPECT_GT(reset.colourHeight, 10);
  EXPECT_LT(reset.colourHeight, first.colourHeight - 8);   // the system font's line
  EXPECT_EQ(reset.controlTop, first.controlTop);          // the bar is no page of the sheet
  EXPECT_EQ(number("COLOR", "F1"), 0xC0C0C0u);
  EXPECT_EQ(text("FONT", "szFontName"), "System");
  exitEditor();
  EXPECT_EQ(text("CORDINATE", "MAINWNDPLACE"), "0,1,0,0,0,0,100,80,900,700");

  ASSERT_NE(start({doc}), 0u);
  const Look again = look(picture("again"), kGrey);
  EXPECT_EQ(again.width, 800);
  EXPECT_EQ(again.height, 620);
  EXPECT_EQ(again.colourHeight, reset.colourHeight);
  EXPECT_NEAR(again.colourPixels, reset.colourPixels, 40);   // the caret may stand on it
  EXPECT_EQ(again.controlTop, first.controlTop);
  exitEditor();
}

}  // namespace
