// The equivalent chooser on fake metrics (rows, extra rows, sizes, scrolling,
// placement, the choice, the look-up text, bounded item lists) and its
// dialog headless: keys, clicks, the "英和" callback, its picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chooser_test_util.h"
#include "dict/chooser.h"
#include "platform/ui/winuser.h"
#include "test_env.h"
#include "ui_test_util.h"

namespace {

using namespace dict;
using choosertest::FakeMetrics;

// Checks the layout, choice, placement, look-up text and item splitting as plain function calls,
// then drives the real dialog through DoModal. In the first part row texts and flags go into
// equivLayout, whose result feeds equivChoose and equivPlacement, so expected pixels can be worked
// out by hand from FakeMetrics. In the second part a test fills the dialog from an item buffer and
// sets its script, which runs at the end of OnInitDialog. Keys posted there wait for the modal
// loop, so state that depends on them is read in onOk or after DoModal returns.
std::vector<std::string> words(int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back("word" + std::to_string(i));
  return v;
}

// ---- layout ----------------------------------------------------------------------

TEST(EquivLayout, ButtonsAndMarginsComeFromTheFixedAndTheListFont) {
  FakeMetrics m;
  EquivLayout l = equivLayout({"ABCDEFGHIJKLMNOPQR", "dog"}, 0, m);
  // The fixed font is 6 pixels a byte, so the three buttons are 56, 32 and 14 pixels wide, each
  // with 8 pixels added to its text.
  EXPECT_EQ(l.learnWidth, 8 * 6 + 8);   // "□学習□": 8 bytes
  EXPECT_EQ(l.lookUpWidth, 4 * 6 + 8);
  EXPECT_EQ(l.helpWidth, 6 + 8);
  EXPECT_EQ(l.buttonHeight, 12 + 6);
  EXPECT_EQ(l.marginX, 4);
  EXPECT_EQ(l.marginY, 2 + 3);   // no external leading: 2, then the descent
  EXPECT_FALSE(l.scroll);
  // The widest row plus the horizontal margin three times over.
  EXPECT_EQ(l.listWidth, 18 * 7 + 3 * 4);
  // The buttons need only 56 + 32 + 14 = 102 pixels, so the 138 of the list decide both widths.
  EXPECT_EQ(l.buttonsWidth, l.listWidth);
  EXPECT_EQ(l.listHeight, 16 * 2 + 5);
  // An external leading that is not zero takes the place of the 2 pixels, it is not added to them:
  // 4 + 3 = 7.
  m.leading = 4;
  EXPECT_EQ(equivLayout({"a"}, 0, m).marginY, 4 + 3);
}

TEST(EquivLayout, ANarrowListIsAsWideAsTheButtons) {
  FakeMetrics m;
  EquivLayout l = equivLayout({"a"}, 0, m);
  // The row itself needs only 7 + 12 = 19 pixels, so the sum of the three button widths is the
  // lower limit of the list.
  EXPECT_EQ(l.listWidth, 56 + 32 + 14);
  EXPECT_EQ(l.buttonsWidth, l.listWidth);
}

// Ten rows are the limit: both lists are 165 pixels high, and only the longer one gets a scroll
// bar.
TEST(EquivLayout, ElevenRowsScrollAndShowTen) {
  FakeMetrics m;
  EquivLayout ten = equivLayout(words(10), 0, m);
  EXPECT_FALSE(ten.scroll);
  EXPECT_EQ(ten.listHeight, 16 * 10 + 5);
  EquivLayout eleven = equivLayout(words(11), 0, m);
  EXPECT_TRUE(eleven.scroll);
  EXPECT_EQ(eleven.listHeight, 16 * 10 + 5);
  // The scroll bar widens the list: "word10", margins and 17 pixels.
  m.listByte = 20;
  // With 20 pixels a byte the rows outgrow the 102 pixels of the buttons. At the default 7 the sum
  // would be 42 + 12 + 17 = 71, and the button width would hide the share of the scroll bar.
  EXPECT_EQ(equivLayout(words(11), 0, m).listWidth, 6 * 20 + 3 * 4 + 17);
  EXPECT_EQ(equivLayout(words(10), 0, m).listWidth, 5 * 20 + 3 * 4);   // "word9"
  // Ten alternatives and a registration row are eleven rows too.
  EXPECT_TRUE(equivLayout(words(10), kEquivPosKnown, m).scroll);
}

TEST(EquivLayout, ExtraRowsByFlagsAndLearning) {
  FakeMetrics m;
  const std::string learned = std::string("hound") + std::string(kLearnedMarker);
  // Each case gives the items and flags, then the rows expected after the items and the result
  // code of each. Code 3 goes with the unlearn row and 4 with the registration row, and unlearning
  // comes first when both appear.
  struct Case {
    std::vector<std::string> items;
    WORD flags;
    std::vector<std::string> extra;
    std::vector<short> codes;
  } cases[] = {
      {{"dog", "hound"}, 0, {}, {}},
      {{"dog", learned}, 0, {kUnlearnRow}, {3}},
      {{"dog"}, kEquivPosKnown, {kRegisterRow}, {4}},
      {{"dog"}, kEquivPosKnown | kEquivLearnAvail, {kRegisterRow}, {4}},
      {{"dog", learned}, kEquivPosKnown, {kUnlearnRow, kRegisterRow}, {3, 4}},
      // A part-of-speech list never offers registration.
      {{"名詞", "動詞"}, kEquivPosKnown | kEquivPosList, {}, {}},
      {{"名詞", learned}, kEquivPosKnown | kEquivPosList, {kUnlearnRow}, {3}},
      // The marker alone is no learned equivalent.
      {{std::string(kLearnedMarker)}, 0, {}, {}},
      {{"<< 学習"}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items.back() + " flags " + std::to_string(c.flags));
    EquivLayout l = equivLayout(c.items, c.flags, m);
    EXPECT_EQ(l.count, static_cast<int>(c.items.size()));
    // The sizes are asserted, not just expected, because the loop below indexes rows and extra
    // codes by them.
    ASSERT_EQ(l.rows.size(), c.items.size() + c.extra.size());
    ASSERT_EQ(l.extraCount, static_cast<int>(c.extra.size()));
    for (std::size_t i = 0; i < c.extra.size(); ++i) {
      EXPECT_EQ(l.rows[c.items.size() + i], c.extra[i]);
      EXPECT_EQ(l.extraCodes[i], c.codes[i]);
    }
    // Slots without an extra row hold -1, so a stale code cannot pass for a result.
    for (int i = l.extraCount; i < kEquivMaxExtra; ++i) EXPECT_EQ(l.extraCodes[i], -1);
  }
}

TEST(EquivLayout, ExtraRowsCountForTheWidth) {
  FakeMetrics m;
  m.listByte = 20;
  EquivLayout l = equivLayout({"a"}, kEquivPosKnown, m);
  // The item alone would need 20 + 12 = 32 pixels; the registration row makes it 252.
  EXPECT_EQ(l.listWidth, 12 * 20 + 3 * 4);   // "((辞書登録))" is 12 bytes
}

TEST(EquivLayout, ARowWiderThanTheDesktopIsClippedToIt) {
  FakeMetrics m;   // 800 wide, frame 3 + 1 on each side
  EquivLayout l = equivLayout({std::string(5000, 'w')}, 0, m);
  // The row would need 5000 * 7 + 12 = 35012 pixels. The limit leaves 4 pixels of frame on each
  // side and 2 more, so the list gets 790.
  EXPECT_EQ(l.listWidth, 800 - 8 - 2);
  EXPECT_EQ(l.buttonsWidth, l.listWidth);
  // Without a parent the window is centred: 790 + 8 = 798 pixels wide, it runs from 1 to 799 and
  // touches neither edge.
  RECT r = equivPlacement(l, nullptr, POINT{0, 0}, m);
  EXPECT_GE(r.left, 0);
  EXPECT_LT(r.right, 800);
}

// ---- the choice ----------------------------------------------------------------------

TEST(EquivChoice, RowsGiveTheirResults) {
  FakeMetrics m;
  const std::string learned = std::string("hound") + std::string(kLearnedMarker);
  EquivLayout l = equivLayout({"dog", learned}, kEquivPosKnown, m);
  // Ordinary rows give result 0, the learned one included. An extra row gives its code, found by
  // its distance from the item count: row 3 is extra 1, code 4. The index stays the row number in
  // either case, and a refused selection gives -1 for both.
  struct Case { int sel; bool ok; short result; short index; } cases[] = {
      {0, true, 0, 0}, {1, true, 0, 1}, {2, true, 3, 2}, {3, true, 4, 3},
      {4, false, -1, -1},   // one past the last row
      {-1, false, -1, -1}, {1000, false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sel);
    EquivChoice got = equivChoose(c.sel, l);
    EXPECT_EQ(got.accepted, c.ok);
    EXPECT_EQ(got.result, c.result);
    EXPECT_EQ(got.index, c.index);
  }
}

TEST(EquivLookUp, TheWordWithoutMarkerNotesOrItsLeadingBlank) {
  // The cut falls at "<<", at "*" or at the first double-byte character, whichever the row has.
  // Rows that begin with such a character, or hold just a blank, leave an empty word.
  struct Case { std::string row, word; } cases[] = {
      {"dog", "dog"},
      {" dog", "dog"},
      {"  dog", " dog"},                                // one blank only
      {"hound<< 学習 ", "hound"},
      {"run*v", "run"},
      {"big 大きい", "big "},                           // cut at the first lead byte
      {"犬", ""},
      {"a<b", "a<b"},                                   // one "<" stays
      {"a<<b", "a"},
      {"", ""},
      {" ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(equivLookUpText(c.row), c.word) << c.row;
}

// ---- placement ----------------------------------------------------------------------

TEST(EquivPlacement, UnderThePopupPointAndInsideTheDesktop) {
  FakeMetrics m;   // desktop 800 x 600, frame 3 + 1, caption 19
  EquivLayout l = equivLayout({"dog"}, 0, m);
  // For this list w is 102 + 8 = 110 and h is 21 + 8 + 18 + 19 = 66: list, frame, button row and
  // caption.
  int w = l.listWidth + 8, h = l.listHeight + 8 + l.buttonHeight + 19;
  RECT parent{100, 80, 500, 400};
  // The popup point is relative to the parent's corner, and the window opens 2 pixels below it:
  // 100 + 50 = 150 and 80 + 20 + 2 = 102. Each axis is pulled back by itself, to 800 - 110 - 1 =
  // 689 and 600 - 66 - 1 = 533.
  struct Case { RECT parent; POINT popup; int x, y; } cases[] = {
      {parent, {50, 20}, 150, 102},
      // Past the right edge: back inside, one pixel from it.
      {parent, {700, 20}, 800 - w - 1, 102},
      // Past the bottom edge.
      {parent, {50, 580}, 150, 600 - h - 1},
      {parent, {750, 590}, 800 - w - 1, 600 - h - 1},
  };
  for (const Case& c : cases) {
    // Packs both coordinates into one number for the failure message: {50, 20} shows as 50020.
    SCOPED_TRACE(c.popup.x * 1000 + c.popup.y);
    RECT r = equivPlacement(l, &c.parent, c.popup, m);
    EXPECT_EQ(r.left, c.x);
    EXPECT_EQ(r.top, c.y);
    EXPECT_EQ(r.right - r.left, w);
    EXPECT_EQ(r.bottom - r.top, h);
    EXPECT_LT(r.right, 800);
    EXPECT_LT(r.bottom, 600);
  }
  // The popup point has no effect without a parent; the window lands at 345, 267.
  RECT centred = equivPlacement(l, nullptr, POINT{5, 5}, m);
  EXPECT_EQ(centred.left, (800 - w) / 2);
  EXPECT_EQ(centred.top, (600 - h) / 2);
}

// ---- the item buffer ----------------------------------------------------------------

TEST(EquivItems, SplitWithinTheBufferAndTheCount) {
  const char buf[] = "dog\0hound\0cur";   // the last one without its NUL
  // The literal's own NUL is left out of the size, which makes 4 + 6 + 3 = 13 bytes with "cur"
  // unended.
  std::size_t n = sizeof buf - 1;
  EXPECT_EQ(equivSplitItems(buf, n, 2), (std::vector<std::string>{"dog", "hound"}));
  EXPECT_EQ(equivSplitItems(buf, n, 9), (std::vector<std::string>{"dog", "hound", "cur"}));
  // Five bytes reach just past the first NUL, so the second item is cut to its first letter, not
  // dropped.
  EXPECT_EQ(equivSplitItems(buf, 5, 9), (std::vector<std::string>{"dog", "h"}));
  EXPECT_TRUE(equivSplitItems(buf, n, 0).empty());
  EXPECT_TRUE(equivSplitItems(buf, n, -3).empty());
  EXPECT_TRUE(equivSplitItems(nullptr, 10, 3).empty());
  EXPECT_TRUE(equivSplitItems(buf, 0, 3).empty());
}

TEST(EquivItems, ALongListOfAFullBufferScrolls) {
  // 10,240 bytes of short words, the count far larger than what is there.
  std::string buf;
  while (buf.size() + 6 <= 10240) buf += "w" + std::to_string(buf.size() % 10000) + std::string(1, '\0');
  // Each word takes at most 6 bytes with its NUL, so the loop stops within 5 bytes of the limit.
  // The filler brings the buffer to exactly 10240 bytes.
  buf.resize(10240, 'x');
  std::vector<std::string> items = equivSplitItems(buf.data(), buf.size(), 100000);
  EXPECT_GT(items.size(), 1000u);
  FakeMetrics m;
  EquivLayout l = equivLayout(items, kEquivPosKnown, m);
  EXPECT_TRUE(l.scroll);
  EXPECT_EQ(l.listHeight, 16 * 10 + 5);
  EXPECT_EQ(l.rows.back(), kRegisterRow);
}

// ---- the dialog, headless --------------------------------------------------------------

class ChooserDialog : public ::testing::Test {
 protected:
  // Runs once, before the first window of the suite is created.
  static void SetUpTestSuite() { uitest::headless(); }
  void SetUp() override {
    AfxSetDriven(TRUE);
    // The corner at 100, 80 is the origin for popup points, and the placement check of the picture
    // test adds to it. A failed assertion here skips the test body, but TearDown still runs.
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 80, 700, 500),
                                 nullptr, 0));
  }
  void TearDown() override {
    parent_.DestroyWindow();
    AfxSetDriven(FALSE);
  }
  // Gives the directory the snapshots are written to. Each dialog keeps a pointer to it, so it has
  // to outlive the dialog.
  testenv::PrivateFolders folders_;
  CWnd parent_;
};

TEST_F(ChooserDialog, EnterOnTheSecondRowChoosesIt) {
  choosertest::ScriptedDlg d(&parent_, &folders_);
  choosertest::Items items({"dog", "hound", "cur"});
  items.fill(d);
  d.script = [](choosertest::ScriptedDlg&) {
    // The selection starts on row 0, so one key down reaches index 1.
    choosertest::key(VK_DOWN);
    choosertest::key(VK_RETURN);
  };
  EXPECT_EQ(d.DoModal(), IDOK);
  EXPECT_EQ(d.m_nResult, 0);
  EXPECT_EQ(d.m_nIndex, 1);
  EXPECT_EQ(d.m_nCount, 3);
  // The face window must be gone once DoModal has returned.
  EXPECT_EQ(d.faceWindow(), 0u);
}

TEST_F(ChooserDialog, EscapeCancels) {
  choosertest::ScriptedDlg d(&parent_, &folders_);
  choosertest::Items items({"dog", "hound"});
  items.fill(d);
  d.script = [](choosertest::ScriptedDlg&) {
    choosertest::key(VK_DOWN);
    choosertest::key(VK_ESCAPE);
  };
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  // Row 1 was selected when Escape came, yet neither result nor index may keep a trace of it.
  EXPECT_EQ(d.m_nResult, -1);
  EXPECT_EQ(d.m_nIndex, -1);
}

TEST_F(ChooserDialog, TheLearnedRowRemovesLearning) {
  choosertest::ScriptedDlg d(&parent_, &folders_);
  choosertest::Items items({"dog", std::string("hound") + std::string(kLearnedMarker)});
  items.fill(d);
  d.m_wFlags = kEquivPosKnown | kEquivLearnAvail;
  d.script = [](choosertest::ScriptedDlg&) {
    // The rows are dog, hound, unlearn and register, so two steps down from row 0 reach the
    // unlearn row at index 2.
    for (int i = 0; i < 2; ++i) choosertest::key(VK_DOWN);
    choosertest::key(VK_RETURN);
  };
  EXPECT_EQ(d.DoModal(), IDOK);
  EXPECT_EQ(d.m_nResult, 3);
  EXPECT_EQ(d.m_nIndex, 2);
  EXPECT_EQ(d.m_nExtra, 2);
  EXPECT_EQ(d.m_extraCodes[1], 4);
}

TEST_F(ChooserDialog, LookUpHandsTheCutWordOverAndBeepsOnAnExtraRow) {
  choosertest::ScriptedDlg d(&parent_, &folders_);
  choosertest::Items items({" hound<< 学習 ", "run*v"});
  items.fill(d);
  d.m_wFlags = kEquivPosKnown;
  std::vector<std::string> looked;
  // The word is copied into a string at once, so the check after DoModal does not depend on how
  // long the pointer stays valid.
  d.m_showDictionary = [&](const char* w) { looked.push_back(w); };
  int beeps = 0;
  d.script = [&](choosertest::ScriptedDlg& dlg) {
    dlg.m_lookUp.Click();                       // row 0
    dlg.m_list.SetCurSel(1);
    dlg.m_lookUp.Click();
    // The beep counter is a running total. Taking the difference around the two clicks keeps other
    // beeps out, and requires that Click has run its handler when it returns.
    int before = ui::beepCount();
    dlg.m_list.SetCurSel(2);                    // "((学習解除))"
    dlg.m_lookUp.Click();
    dlg.m_list.SetCurSel(3);                    // "((辞書登録))"
    dlg.m_lookUp.Click();
    beeps = ui::beepCount() - before;
    // Goes back to an ordinary row, as Enter on the registration row would end with index 3.
    dlg.m_list.SetCurSel(0);
    choosertest::key(VK_RETURN);
  };
  EXPECT_EQ(d.DoModal(), IDOK);
  EXPECT_EQ(looked, (std::vector<std::string>{"hound", "run"}));
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(d.m_nIndex, 0);   // the chooser stayed open
}

TEST_F(ChooserDialog, TheLearnBoxShowsTheStateAndReportsItsChange) {
  for (WORD flags : {WORD(0), kEquivLearnAvail}) {
    choosertest::ScriptedDlg d(&parent_, &folders_);
    choosertest::Items items({"dog", "hound"});
    items.fill(d);
    d.m_wFlags = flags;
    d.m_nLearn = 1;
    bool shown = false;
    int initial = -1;
    d.script = [&](choosertest::ScriptedDlg& dlg) {
      shown = (dlg.m_learn.m_style & WS_VISIBLE) != 0;
      initial = dlg.m_learn.GetCheck();
      // The click toggles the box even when it is hidden, so m_nLearn goes from 1 to 0 with either
      // flag value.
      dlg.m_learn.Click();
      choosertest::key(VK_RETURN);
    };
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(shown, flags == kEquivLearnAvail);
    EXPECT_EQ(initial, 1);
    EXPECT_EQ(d.m_nLearn, 0);
  }
}

TEST_F(ChooserDialog, ClicksOnTheFaceSelectAndADoubleClickChooses) {
  choosertest::ScriptedDlg d(&parent_, &folders_);
  choosertest::Items items({"dog", "hound", "cur"});
  items.fill(d);
  d.m_pFont = d.testFont();
  d.script = [](choosertest::ScriptedDlg& dlg) {
    // The point is in face coordinates, worked out from the layout and the top row, so it is only
    // valid once OnInitDialog has laid the dialog out.
    POINT at = dlg.rowPoint(2);
    PostMessage(dlg.faceWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessage(dlg.faceWindow(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  };
  EXPECT_EQ(d.DoModal(), IDOK);
  EXPECT_EQ(d.m_nIndex, 2);
}

TEST_F(ChooserDialog, ElevenItemsScrollWithTheSelection) {
  choosertest::ScriptedDlg d(&parent_, &folders_);
  choosertest::Items items(words(11));
  items.fill(d);
  int top = -1;
  bool scrollStyle = false;
  d.script = [&](choosertest::ScriptedDlg& dlg) {
    scrollStyle = (dlg.m_list.m_style & WS_VSCROLL) != 0;
    for (int i = 0; i < 10; ++i) choosertest::key(VK_DOWN);
    choosertest::key(VK_RETURN);
  };
  // The top row is read while the dialog is still open. Row 10 as the last of ten visible rows
  // puts row 1 at the top; -1 would mean that the hook never ran.
  d.onOk = [&](choosertest::ScriptedDlg& dlg) { top = dlg.topRow(); };
  EXPECT_EQ(d.DoModal(), IDOK);
  EXPECT_TRUE(scrollStyle);
  EXPECT_EQ(d.m_nIndex, 10);
  EXPECT_EQ(top, 1);
}

TEST_F(ChooserDialog, NoItemsLeaveNothingToChoose) {
  choosertest::ScriptedDlg d(&parent_, &folders_);
  d.m_pszItems = nullptr;
  // The count claims five items without a buffer behind it; the dialog has to correct it to 0.
  d.m_nCount = 5;
  d.script = [](choosertest::ScriptedDlg&) {
    choosertest::key(VK_RETURN);   // no row: a beep
    // Enter is refused and leaves the dialog open, so without this key DoModal would not return.
    choosertest::key(VK_ESCAPE);
  };
  int before = ui::beepCount();
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_EQ(ui::beepCount() - before, 1);
  EXPECT_EQ(d.m_nCount, 0);
}

TEST_F(ChooserDialog, ThePictureShowsTheWordTheRowsAndTheSelection) {
  choosertest::ScriptedDlg d(&parent_, &folders_);
  choosertest::Items items({"dog", "hound", "cur"});
  items.fill(d);
  d.m_pszCaption = "犬";
  d.m_pFont = d.testFont();
  d.m_ptPopup = POINT{40, 30};
  std::string png;
  d.script = [](choosertest::ScriptedDlg&) {
    choosertest::key(VK_DOWN);
    choosertest::key(VK_RETURN);
  };
  // Taken in onOk because the key down is still queued while the script runs; a picture from there
  // would show row 0 selected.
  d.onOk = [&](choosertest::ScriptedDlg& dlg) { png = dlg.snapshot("headless"); };
  EXPECT_EQ(d.DoModal(), IDOK);
  ASSERT_FALSE(png.empty());
  choosertest::expectPicture(png, d, {"dog", "hound", "cur"}, 1);
  // Placed under the popup point of the view.
  EXPECT_EQ(d.placed().left, 100 + 40);
  EXPECT_EQ(d.placed().top, 80 + 30 + 2);
}

TEST_F(ChooserDialog, ThePictureInTheEditorsFontShowsJapaneseAndTheLearnedMarker) {
  choosertest::ScriptedDlg d(&parent_, &folders_);
  std::vector<std::string> rows = {"photograph", std::string("picture") + std::string(kLearnedMarker), "写真 (名詞)"};
  choosertest::Items items(rows);
  items.fill(d);
  d.m_pszCaption = "写真";
  d.m_wFlags = kEquivLearnAvail;
  d.m_nLearn = 1;
  HFONT font = CreateFontA(-16, 0, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
  d.m_pFont = font;
  std::string png;
  d.script = [](choosertest::ScriptedDlg&) { choosertest::key(VK_RETURN); };
  d.onOk = [&](choosertest::ScriptedDlg& dlg) { png = dlg.snapshot("font"); };
  EXPECT_EQ(d.DoModal(), IDOK);
  ASSERT_FALSE(png.empty());
  // The learned item adds the unlearn row to the picture. There is no registration row, as
  // kEquivPosKnown is not set.
  rows.push_back(kUnlearnRow);
  choosertest::expectPicture(png, d, rows, 0);
  // Deleted only after expectPicture, which measures the row texts with this font.
  DeleteObject(font);
}

TEST_F(ChooserDialog, AFullBufferOfOneUnendedEquivalentOpensOnTheScreen) {
  choosertest::ScriptedDlg d(&parent_, &folders_);
  std::string buf(10240, 'x');   // no NUL anywhere
  d.m_pszItems = buf.data();
  d.m_nItemsBytes = buf.size();
  d.m_nCount = 300;
  std::string png;
  d.script = [](choosertest::ScriptedDlg&) { choosertest::key(VK_RETURN); };
  d.onOk = [&](choosertest::ScriptedDlg& dlg) { png = dlg.snapshot("wide"); };
  EXPECT_EQ(d.DoModal(), IDOK);
  // The claimed 300 shrink to the one item found, which ends where the buffer does.
  EXPECT_EQ(d.m_nCount, 1);
  EXPECT_EQ(d.m_nIndex, 0);
  EXPECT_FALSE(png.empty());
  EXPECT_GE(d.placed().left, 0);
  EXPECT_LE(d.placed().right, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(ChooserDialog, APartOfSpeechListOffersNoRegistration) {
  choosertest::ScriptedDlg d(&parent_, &folders_);
  choosertest::Items items({"名詞 photograph", "動詞 photograph"});
  items.fill(d);
  d.m_wFlags = kEquivPosList | kEquivPosKnown;
  d.script = [](choosertest::ScriptedDlg&) {
    for (int i = 0; i < 3; ++i) choosertest::key(VK_DOWN);   // stops at the last row
    choosertest::key(VK_RETURN);
  };
  EXPECT_EQ(d.DoModal(), IDOK);
  // Both flags are set and the list flag wins, so just the two items remain and the third key down
  // has no effect.
  EXPECT_EQ(d.m_list.GetCount(), 2);
  EXPECT_EQ(d.m_nExtra, 0);
  EXPECT_EQ(d.m_nResult, 0);
  EXPECT_EQ(d.m_nIndex, 1);
}

TEST_F(ChooserDialog, AClickOnTheLookUpButtonOfTheFaceLooksTheRowUp) {
  choosertest::ScriptedDlg d(&parent_, &folders_);
  choosertest::Items items({"dog", "hound*n"});
  items.fill(d);
  std::vector<std::string> looked;
  d.m_showDictionary = [&](const char* w) { looked.push_back(w); };
  d.script = [](choosertest::ScriptedDlg& dlg) {
    POINT row = dlg.rowPoint(1);
    ui::injectMouse(dlg.faceWindow(), WM_LBUTTONDOWN, row.x, row.y);
    ui::injectMouse(dlg.faceWindow(), WM_LBUTTONUP, row.x, row.y);
    RECT b;
    dlg.m_lookUp.GetWindowRect(&b);
    // The button's rectangle counts from the client origin, so that origin is added to get a point
    // on the face.
    POINT o = dlg.origin();
    int x = o.x + (b.left + b.right) / 2, y = o.y + (b.top + b.bottom) / 2;
    ui::injectMouse(dlg.faceWindow(), WM_LBUTTONDOWN, x, y);
    ui::injectMouse(dlg.faceWindow(), WM_LBUTTONUP, x, y);
    choosertest::key(VK_ESCAPE);
  };
  // Looking a row up does not close the chooser; the Escape queued last does.
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_EQ(looked, (std::vector<std::string>{"hound"}));
}

}  // namespace
