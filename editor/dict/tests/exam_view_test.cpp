// The example viewer: its layout as tables on fixed widths, and the window
// on the fixed-metric font (headless) and on the IPA fonts under Xvfb,
// driven by injected mouse and keys and looked at in its snapshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dict_ui/exam_view.h"
#include "platform/fs.h"
#include "platform/ui/clipboard.h"
#include "dict_ui_test_util.h"
#include "test_env.h"
#include "ui_test_util.h"
#include "xvfb.h"

using dict::CDicLineList;
using dict::CExamView;
using dict::ExamLineTable;
using dict::ExamMetrics;

namespace {

// Single bytes 8 pixels, double-byte characters 16, as the test font.
ExamMetrics FixedMetrics(int width) {
  ExamMetrics m;
  m.textWidth = width;
  m.indentUnit = 16;
  m.italicExtra = 0;
  m.measure = [](const char* s, int len, int) {
    int w = 0;
    for (int i = 0; i < len; ++i) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
      if (lead && i + 1 < len) {
        w += 16;
        ++i;
      } else {
        w += 8;
      }
    }
    return w;
  };
  return m;
}

std::vector<std::string> Pieces(const CDicLineList& list, const ExamLineTable& t) {
  std::vector<std::string> out;
  for (int n = 1; n <= t.Count(); ++n) {
    const auto& it = t.Item(n);
    out.emplace_back(list.GetLine(it.line).text + it.offset, static_cast<std::size_t>(it.length));
  }
  return out;
}

TEST(ExamLayout, BreaksShiftJisTextAtTheAllowedPlaces) {
  struct Case {
    const char* name;
    int kind;
    const char* text;
    int width;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {"fits whole", 203, "ABC", 100, {"ABC"}},
      {"between C and the first kanji", 203, "ABC漢字", 32, {"ABC", "漢字"}},
      {"all double-byte, any two characters", 203, "あいうえお", 40, {"あい", "うえ", "お"}},
      {"English after a space", 203, "take care of it", 80, {"take care ", "of it"}},
      {"after punctuation", 203, "one,two", 40, {"one,", "two"}},
      {"a long word is cut", 203, "abcdefghijkl", 40, {"abcde", "fghij", "kl"}},
      {"indented kind loses an indent unit", 202, "abcdefgh", 56, {"abcde", "fgh"}},
      {"empty text is one blank line", 203, "", 40, {""}},
  };
  for (const Case& c : cases) {
    CDicLineList list;
    list.AddLine(1, c.kind, c.text);
    list.AddPageEnd();
    ExamLineTable t;
    ASSERT_EQ(t.Rebuild(list, 1, 1, FixedMetrics(c.width)), 0) << c.name;
    EXPECT_EQ(Pieces(list, t), c.pieces) << c.name;
    for (int n = 1; n <= t.Count(); ++n) EXPECT_EQ(t.Item(n).piece, n) << c.name;
  }
}

TEST(ExamLayout, KindsOfEmptyLinesAndACharacterWiderThanTheRoom) {
  CDicLineList list;
  list.AddLine(1, dict::kLineBlank, "ignored");
  list.AddLine(2, 203, "漢");
  list.AddPageEnd();
  ExamLineTable t;
  ASSERT_EQ(t.Rebuild(list, 1, 1, FixedMetrics(40)), 0);
  EXPECT_EQ(t.Item(1).kind, dict::kLineBlank);
  EXPECT_EQ(t.Item(1).length, 0);
  // No room for even one character: the layout fails and nothing is kept.
  EXPECT_EQ(t.Rebuild(list, 1, 2, FixedMetrics(10)), -1);
  EXPECT_EQ(t.Count(), 0);
}

TEST(ExamLayout, APageOverTheLimitShowsWhatFitsAndMarksTheCut) {
  CDicLineList list;
  list.SetPageSize(30000);
  for (int i = 0; i < 10100; ++i) list.AddLine(i + 1, 203, "abcdefgh");   // two pieces each
  list.AddPageEnd();
  ExamLineTable t;
  ASSERT_EQ(t.Rebuild(list, 1, list.GetLineCount(), FixedMetrics(32)), 0);
  EXPECT_EQ(t.Count(), ExamLineTable::kMaxLines);
  EXPECT_TRUE(t.Cut());
  EXPECT_EQ(t.Item(t.Count()).kind, dict::kLineCut);
  EXPECT_EQ(t.Capacity(), 20000);
  // A page that fits is not cut.
  ASSERT_EQ(t.Rebuild(list, 1, 9999, FixedMetrics(32)), 0);
  EXPECT_EQ(t.Count(), 19998);
  EXPECT_FALSE(t.Cut());
  EXPECT_EQ(t.Item(t.Count()).kind, 203);
}

// ---- the window --------------------------------------------------------------------

struct Owner : dict::CExamViewOwner {
  std::vector<std::pair<std::string, std::string>> inserted;
  std::vector<unsigned> commands;
  std::vector<std::string> asked, warned;
  bool answer = true;
  void InsertExample(const char* ja, const char* en) override { inserted.emplace_back(ja, en); }
  void OnViewCommand(unsigned id) override { commands.push_back(id); }
  bool AskYesNoText(const char* t) override {
    asked.emplace_back(t);
    return answer;
  }
  void MessageBoxWarningText(const char* t) override { warned.emplace_back(t); }
};

LRESULT HostProc(HWND h, unsigned m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

class ExamViewWindow : public ::testing::Test {
 public:
  void SetUp() override {
    WNDCLASS wc;
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "ExamViewTestHost";
    RegisterClass(&wc);
  }
  void TearDown() override {
    view_.reset();
    if (top_) DestroyWindow(top_);
  }

  // The view in a 400 x 200 window (client 396 x 196 inside its edge).
  void Open(const char* face, int height, int status = dict::kQueryExamples) {
    top_ = CreateWindowExA(0, "ExamViewTestHost", "examples", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 420, 220, 0,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(top_, 0u);
    view_ = std::make_unique<CExamView>();
    ASSERT_TRUE(view_->Create(top_, RECT{10, 10, 410, 210}));
    lookup_.RecordExampleKind(status);
    view_->Init(&owner_, &lookup_, uitest::logfont(face, height));
    uitest::pump();
  }
  void Lines(const std::vector<std::pair<int, std::string>>& lines) {
    CDicLineList& list = lookup_.ExampleList();
    list.Reset();
    int item = 1;
    for (const auto& [kind, text] : lines) list.AddLine(item++, kind, text);
    list.AddPageEnd();
    view_->ResetSelection(false);
    view_->Refresh();
    uitest::pump();
  }
  // Client y of the middle of display line n (from the top line).
  int Y(int n) const { return (n - view_->TopLine()) * view_->LineHeight() + 2 + view_->LineHeight() / 2; }
  // A single click (after the double-click time, so it never pairs).
  void Click(int x, int y) {
    ui::advanceTestClock(1000);
    ui::injectMouse(view_->hwnd(), WM_LBUTTONDOWN, x, y);
    ui::injectMouse(view_->hwnd(), WM_LBUTTONUP, x, y);
    uitest::pump();
  }

  testenv::PrivateFolders folders_;
  dict::CDicLookup lookup_{nullptr};
  Owner owner_;
  HWND top_ = 0;
  std::unique_ptr<CExamView> view_;
};

class ExamViewHeadless : public ExamViewWindow {
 protected:
  void SetUp() override {
    uitest::headless();
    ui::useTestClock(true);
    ExamViewWindow::SetUp();
  }
  void TearDown() override {
    ExamViewWindow::TearDown();
    ui::useTestClock(false);
  }
};

TEST_F(ExamViewHeadless, TheContextMenuGreysWhatCannotBeDone) {
  Open(ui::kTestFontFace, 16);
  Lines({});
  for (unsigned id : {57634u, 57642u, 32793u, 32833u, 32834u}) EXPECT_FALSE(view_->MenuItemEnabled(id)) << id;
  EXPECT_TRUE(view_->MenuItemEnabled(32969));
  Lines({{203, "note text"}});
  EXPECT_TRUE(view_->MenuItemEnabled(57642));
  EXPECT_TRUE(view_->MenuItemEnabled(57634));   // the caret is one selected character
  view_->ResetSelection(false);
  EXPECT_FALSE(view_->MenuItemEnabled(57634));
  view_->SelectAll();
  EXPECT_TRUE(view_->MenuItemEnabled(57634));
  EXPECT_FALSE(view_->MenuItemEnabled(32793));
  // Unattended the menu cancels and nothing happens.
  SendMessage(view_->hwnd(), 0x007B, 0, MAKELPARAM(20, 20));
  EXPECT_TRUE(owner_.commands.empty());
}

TEST_F(ExamViewHeadless, MetricsOnTheFixedFont) {
  Open(ui::kTestFontFace, 16);
  EXPECT_EQ(view_->LineHeight(), 16);
  EXPECT_EQ(view_->MarkWidth(), 20);   // "■" + 4
  EXPECT_EQ(view_->TextLeft(201), 22);
  EXPECT_EQ(view_->TextLeft(202), 22 + 16);
}

TEST_F(ExamViewHeadless, DoubleClickSelectsAWordByCharacterClass) {
  Open(ui::kTestFontFace, 16);
  const std::string text = "ひらがなー漢字カタカナ、abc def！ｶﾞｯｺｳ";
  Lines({{203, text}});
  struct Case {
    const char* at;   // the clicked character
    const char* word; // what gets selected; "" none
  };
  const std::vector<Case> cases = {
      {"ら", "ひらがなー"}, {"ー", "ー"},    {"字", "漢字"}, {"タ", "カタカナ"}, {"、", "、"},
      {"b", "abc"},         {" ", ""},      {"！", "！"},   {"ｯ", "ｶﾞｯｺｳ"},
  };
  for (const Case& c : cases) {
    view_->ResetSelection(false);
    int col = static_cast<int>(text.find(c.at)) + 1;
    bool found = view_->SelectWord(1, col);
    EXPECT_EQ(found, *c.word != 0) << c.at;
    if (found) {
      EXPECT_EQ(view_->GetSelectedText(), c.word) << c.at;
      EXPECT_TRUE(view_->HasUserSelection());
    }
  }
  // Through the mouse: a double click on 漢.
  EXPECT_EQ(view_->CursorAt(view_->TextLeft(203) + 4, Y(1)), 0);
  int x = view_->TextLeft(203) + static_cast<int>(text.find("漢")) * 8 + 4;
  Click(x, Y(1));
  EXPECT_FALSE(view_->HasUserSelection());   // a click leaves only the caret
  ui::advanceTestClock(50);
  ui::injectMouse(view_->hwnd(), WM_LBUTTONDOWN, x, Y(1));   // the second press: a double click
  ui::injectMouse(view_->hwnd(), WM_LBUTTONUP, x, Y(1));
  uitest::pump();
  EXPECT_EQ(view_->GetSelectedText(), "漢字");
}

TEST_F(ExamViewHeadless, CopyJoinsPiecesWithCrLfTheSearchKeyWithout) {
  Open(ui::kTestFontFace, 16);
  // 396 - 17 (scroll bar not shown) ... the text width is the client less the
  // mark column and 4: lines of 60 single bytes wrap into pieces.
  std::string longLine;
  for (int i = 0; i < 10; ++i) longLine += "word" + std::to_string(i) + " ";
  Lines({{203, longLine}});
  ASSERT_GE(view_->Lines().Count(), 2);
  view_->SelectAll();
  EXPECT_TRUE(view_->HasUserSelection());
  std::string joined, copied;
  for (int n = 1; n <= view_->Lines().Count(); ++n) {
    const auto& it = view_->Lines().Item(n);
    std::string piece(longLine.c_str() + it.offset, static_cast<std::size_t>(it.length));
    joined += piece;
    copied += (n > 1 ? "\r\n" : "") + piece;
  }
  EXPECT_EQ(joined, longLine);
  EXPECT_EQ(view_->GetSelectedText(), joined);
  view_->Copy();
  ASSERT_TRUE(OpenClipboard(0));
  HGLOBAL h = GetClipboardData(CF_TEXT);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(h))), copied);
  GlobalUnlock(h);
  CloseClipboard();
  // A new page drops the selection the user made.
  view_->Refresh();
  EXPECT_FALSE(view_->HasUserSelection());
}

TEST_F(ExamViewHeadless, MarkClicksInsertAPairOrDeleteAUserExample) {
  Open(ui::kTestFontFace, 16);
  Lines({{201, "日本語です。"}, {202, "It is Japanese."}, {203, "note"}, {206, "私の例文"}});
  EXPECT_EQ(view_->CursorAt(5, Y(1)), 0);     // a Japanese line's mark does nothing
  EXPECT_EQ(view_->CursorAt(5, Y(2)), 171);   // an English mark inserts
  EXPECT_EQ(view_->CursorAt(5, Y(4)), 189);   // a user example's mark deletes
  EXPECT_EQ(view_->CursorAt(60, Y(2)), 0);
  Click(5, Y(2));
  ASSERT_EQ(owner_.inserted.size(), 1u);
  EXPECT_EQ(owner_.inserted[0].first, "日本語です。");
  EXPECT_EQ(owner_.inserted[0].second, "It is Japanese.");
  // Pressed on the mark, released elsewhere: nothing.
  ui::advanceTestClock(1000);
  ui::injectMouse(view_->hwnd(), WM_LBUTTONDOWN, 5, Y(2));
  uitest::pump();
  ui::injectMouse(view_->hwnd(), WM_MOUSEMOVE, 100, Y(3));
  ui::injectMouse(view_->hwnd(), WM_LBUTTONUP, 100, Y(3));
  uitest::pump();
  EXPECT_EQ(owner_.inserted.size(), 1u);
  // The Japanese line's and the note's marks do nothing.
  Click(5, Y(1));
  Click(5, Y(3));
  EXPECT_EQ(owner_.inserted.size(), 1u);
  EXPECT_TRUE(owner_.asked.empty());
  // A user example: asked first; No leaves it.
  owner_.answer = false;
  Click(5, Y(4));
  ASSERT_EQ(owner_.asked.size(), 1u);
  EXPECT_EQ(owner_.asked[0], "指定例文をユーザ辞書から削除します。\nよろしいですか？");
  EXPECT_TRUE(owner_.commands.empty());
  // Yes: no user dictionary is open here, so the deletion fails with its
  // warning and the list is searched again all the same.
  owner_.answer = true;
  Click(5, Y(4));
  ASSERT_EQ(owner_.warned.size(), 1u);
  EXPECT_EQ(owner_.warned[0], "例文削除時に異常がありました。");
  EXPECT_EQ(owner_.commands, std::vector<unsigned>{1139});
}

TEST_F(ExamViewHeadless, DragAboveScrollsAtOnceThenEveryTimerTick) {
  Open(ui::kTestFontFace, 16);
  std::vector<std::pair<int, std::string>> lines;
  for (int i = 0; i < 40; ++i) lines.emplace_back(203, "line " + std::to_string(i + 1));
  Lines(lines);
  int visible = view_->VisibleLines();
  ASSERT_LT(visible, 40);
  view_->ScrollBy(20);
  ASSERT_EQ(view_->TopLine(), 21);
  int x = view_->TextLeft(203) + 4;
  ui::injectMouse(view_->hwnd(), WM_LBUTTONDOWN, x, Y(25));
  uitest::pump();   // the press takes the capture
  ui::injectMouse(view_->hwnd(), WM_MOUSEMOVE, x, -5);
  uitest::pump();
  EXPECT_EQ(view_->TopLine(), 20);
  ui::advanceTestClock(100);
  uitest::pump();
  EXPECT_EQ(view_->TopLine(), 19);
  ui::advanceTestClock(100);
  uitest::pump();
  EXPECT_EQ(view_->TopLine(), 18);
  EXPECT_TRUE(view_->HasUserSelection());
  dict::ExamPoint s;
  int endLine, endCol;
  view_->Selection(&s, &endLine, &endCol);
  EXPECT_EQ(s.line, 18);   // the first visible line
  EXPECT_EQ(endLine, 25);  // the anchor
  // Back inside the timer stops.
  ui::injectMouse(view_->hwnd(), WM_MOUSEMOVE, x, Y(20));
  ui::advanceTestClock(500);
  uitest::pump();
  EXPECT_EQ(view_->TopLine(), 18);
  ui::injectMouse(view_->hwnd(), WM_LBUTTONUP, x, Y(20));
  uitest::pump();
  view_->Selection(&s, &endLine, &endCol);
  EXPECT_EQ(s.line, 20);
  EXPECT_EQ(endLine, 25);
  // Keys: End shows the last page, Home the first, Page Down by visible - 1.
  SetFocus(view_->hwnd());
  ui::injectKey(VK_END, true);
  ui::injectKey(VK_END, false);
  uitest::pump();
  EXPECT_EQ(view_->TopLine(), 40 - visible + 1);
  ui::injectKey(VK_HOME, true);
  ui::injectKey(VK_HOME, false);
  ui::injectKey(VK_NEXT, true);
  ui::injectKey(VK_NEXT, false);
  uitest::pump();
  EXPECT_EQ(view_->TopLine(), visible);
}

// The picture: text where the lines are, the marks in their colours in the
// mark column, the selection in the highlight colours.
void CheckPicture(const uitest::Image& img, const CExamView& v) {
  ASSERT_TRUE(img.ok());
  const int ox = 10 + 2, oy = 10 + 2;   // the view's client area in the top window
  int lh = v.LineHeight(), mw = v.MarkWidth();
  auto row = [&](int n) { return oy + (n - 1) * lh + 2; };
  COLORREF grey = RGB(192, 192, 192), green = RGB(31, 127, 31), red = RGB(255, 31, 31);
  // Line 1 (201): a dark green square on grey; line 2 (202): a red circle.
  EXPECT_GT(img.countIs(RECT{ox, row(1), ox + mw, row(1) + lh}, green), 10);
  EXPECT_GT(img.countIs(RECT{ox, row(1), ox + mw, row(1) + lh}, grey), 10);
  EXPECT_GT(img.countIs(RECT{ox, row(2), ox + mw, row(2) + lh}, red), 5);
  // Line 3 (203) has no mark: only grey.
  EXPECT_EQ(img.countNot(RECT{ox, row(3), ox + mw, row(3) + lh}, grey), 0);
  // Text ink in each line's text area, none below the last line.
  COLORREF window = GetSysColor(COLOR_WINDOW);
  for (int n = 1; n <= 3; ++n)
    EXPECT_GT(img.countNot(RECT{ox + v.TextLeft(201), row(n), ox + 300, row(n) + lh}, window), 20) << n;
  EXPECT_EQ(img.countNot(RECT{ox + mw, row(5), ox + 370, row(5) + lh}, window), 0);
  // The selected word of line 3 in the highlight colour.
  EXPECT_GT(img.countIs(RECT{ox + v.TextLeft(203), row(3), ox + 300, row(3) + lh}, GetSysColor(COLOR_HIGHLIGHT)),
            20);
}

// Three lines with a word of the last selected, painted and snapshot.
uitest::Image PictureScene(ExamViewWindow& t) {
  t.Lines({{201, "食べる"}, {202, "eat"}, {203, "note text"}});
  SetFocus(t.view_->hwnd());
  EXPECT_TRUE(t.view_->SelectWord(3, 1));
  InvalidateRect(t.view_->hwnd(), nullptr, FALSE);
  uitest::pump();
  return uitest::snapshot(t.top_, t.folders_.root());
}

TEST_F(ExamViewHeadless, PictureShowsTextMarksAndSelection) {
  Open(ui::kTestFontFace, 16);
  CheckPicture(PictureScene(*this), *view_);
}

class ExamViewOnXvfb : public ExamViewWindow {
 protected:
  uitest::Xvfb x_;
};

TEST_F(ExamViewOnXvfb, PictureOnTheIpaFontsAsTheUserSeesIt) {
  UITEST_REQUIRE_XVFB(x_);
  Open("ＭＳ ゴシック", 16);
  ASSERT_TRUE(ui::usingX11());
  uitest::Image img = PictureScene(*this);
  CheckPicture(img, *view_);
  std::string keep = ::testing::TempDir() + "exam_view_xvfb.png";
  cairo_surface_write_to_png(img.surface(), keep.c_str());
}

// The server's segmentation for registering a user example: one key.
struct OneKey : dict::CDicServices {
  int GetSegKeys(int, const char*, std::int32_t* count, std::int32_t* length, char* buffer) override {
    static const char keys[] = "我が家\0";
    std::memcpy(buffer, keys, sizeof keys);
    *count = 1;
    *length = sizeof keys;
    return 0;
  }
  void MessageBoxInfo(const std::string& t) override { infos.push_back(t); }
  std::vector<std::string> infos;
};

// The installed examples paged to page 2, an English mark clicked, a user
// example deleted through its mark: each as the user sees it.
TEST_F(ExamViewOnXvfb, InstalledExamplesPagedInsertedAndAUserExampleDeleted) {
  if (!plat::fileExists(dictuitest::InstallDir() + "/sys/corpus.cdt")) GTEST_SKIP() << "no installed example dictionaries";
  UITEST_REQUIRE_XVFB(x_);
  OneKey services;
  dict::CDicLookup lookup(&services);
  std::string sys = dictuitest::InstallDir() + "/sys";
  ASSERT_GE(lookup.Open((sys + "/corpus").c_str(), (folders_.root() + "/user").c_str(), (sys + "/eseg").c_str(),
                        (sys + "/").c_str()),
            0);
  top_ = CreateWindowExA(0, "ExamViewTestHost", "examples", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 520, 320, 0, nullptr,
                         nullptr, nullptr);
  view_ = std::make_unique<CExamView>();
  ASSERT_TRUE(view_->Create(top_, RECT{10, 10, 510, 310}));
  view_->Init(&owner_, &lookup, uitest::logfont("ＭＳ ゴシック", 14));
  lookup.ExampleList().SetPageSize(2);
  ASSERT_GE(lookup.Query(dict::kQueryExamples, "/school/"), 0);
  lookup.ExampleList().NextPage();
  view_->Refresh();
  uitest::pump();
  ASSERT_EQ(lookup.ExampleList().CurrentPage(), 2);
  const dict::ExamLineItem& head = view_->Lines().Item(1);
  EXPECT_NE(std::string(lookup.ExampleList().GetLine(head.line).text).find("Page 2/"), std::string::npos);
  uitest::Image img = uitest::snapshot(top_, folders_.root());
  std::string keep = ::testing::TempDir() + "exam_view_page2.png";
  cairo_surface_write_to_png(img.surface(), keep.c_str());
  // Marks in the column: dark green squares of the Japanese lines, red
  // circles of the English lines; text beside them.
  const int ox = 12, oy = 12;
  auto pressMark = [&](const RECT& mark) {   // a click in the mark cell (top-window coordinates)
    ui::injectMouse(view_->hwnd(), WM_LBUTTONDOWN, 4, mark.top - oy + 4);
    ui::injectMouse(view_->hwnd(), WM_LBUTTONUP, 4, mark.top - oy + 4);
    uitest::pump();
  };
  int english = 0, japanese = 0;
  for (int n = 1; n <= view_->Lines().Count() && n <= view_->VisibleLines(); ++n) {
    const dict::ExamLineItem& it = view_->Lines().Item(n);
    RECT mark{ox, oy + (n - 1) * view_->LineHeight() + 2, ox + view_->MarkWidth(), oy + n * view_->LineHeight() + 2};
    if (it.kind == dict::kLineExamJapanese && it.piece == 1) {
      EXPECT_GT(img.countIs(mark, RGB(31, 127, 31)), 10) << n;
      ++japanese;
    }
    if (it.kind == dict::kLineExamEnglish && it.piece == 1) {
      EXPECT_GT(img.countIs(mark, RGB(255, 31, 31)), 10) << n;
      RECT text{ox + view_->TextLeft(202), mark.top, ox + 480, mark.bottom};
      EXPECT_GT(img.countNot(text, GetSysColor(COLOR_WINDOW)), 20) << n;
      if (english++ == 0) {
        pressMark(mark);
        ASSERT_EQ(owner_.inserted.size(), 1u);
        EXPECT_EQ(owner_.inserted[0].second, lookup.ExampleList().GetLine(it.line).text);
        EXPECT_FALSE(owner_.inserted[0].first.empty());
      }
    }
  }
  EXPECT_EQ(japanese, 2);
  EXPECT_EQ(english, 2);

  // A user example, listed alone, deleted through its mark.
  ASSERT_GE(lookup.Examples().RegisterExample("我が家は広い。", "My house is large.", "", ""), 0)
      << (services.infos.empty() ? "" : services.infos.back());
  ASSERT_GE(lookup.Query(dict::kQueryExamples | dict::kQueryUserOnly, ""), 0);
  view_->Refresh();
  uitest::pump();
  int userLine = 0;
  for (int n = 1; n <= view_->Lines().Count(); ++n)
    if (view_->Lines().Item(n).kind == dict::kLineUserJapanese) userLine = n;
  ASSERT_GT(userLine, 0);
  uitest::Image user = uitest::snapshot(top_, folders_.root());
  RECT mark{ox, oy + (userLine - 1) * view_->LineHeight() + 2, ox + view_->MarkWidth(),
            oy + userLine * view_->LineHeight() + 2};
  EXPECT_GT(user.countIs(mark, RGB(255, 31, 31)), 10);   // the red square of a user example
  ui::advanceTestClock(1000);
  pressMark(mark);
  ASSERT_EQ(owner_.asked.size(), 1u);
  EXPECT_TRUE(owner_.warned.empty()) << owner_.warned.front();
  EXPECT_EQ(owner_.commands, std::vector<unsigned>{1139});
  ASSERT_GE(lookup.Query(dict::kQueryExamples | dict::kQueryUserOnly, ""), 0);
  for (int n = 1; n <= lookup.ExampleList().GetLineCount(); ++n)
    EXPECT_NE(lookup.ExampleList().GetLine(n).kind, dict::kLineUserJapanese);
  // The viewer shown again: the user example's red square is gone.
  view_->Refresh();
  uitest::pump();
  EXPECT_EQ(uitest::snapshot(top_, folders_.root()).countIs(mark, RGB(255, 31, 31)), 0);
}

}  // namespace
