// The program on a private X server as a user meets it: a text opened with
// /FILE_TEXT /AS is translated in a real X11 window; the picture the X
// server holds shows both columns inked on every row and equals the
// frame's own snapshot; Save, posted to the window found by class, writes
// the document with English on every sentence; Exit ends with status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "doc_util.h"
#include "platform/afx/afxres.h"
#include "platform/ipc/automation.h"
#include "textlib/document.h"
#include "textlib/workstore.h"
#include "ui_test_util.h"
#include "vexa1je3_fixture.h"
#include "x_picture.h"
#include "xvfb.h"

namespace {

// Rows of the picture that hold ink, grouped into bands of consecutive
// rows, inside the columns [left, right).
std::vector<std::pair<int, int>> inkBands(const uitest::Image& img, int top, int bottom, int left, int right) {
  std::vector<std::pair<int, int>> bands;
  int start = -1;
  for (int y = top; y < bottom; ++y) {
    const bool ink = img.countDark(RECT{left, y, right, y + 1}) > 0;
    if (ink && start < 0) start = y;
    if (!ink && start >= 0) bands.push_back({start, y}), start = -1;
  }
  if (start >= 0) bands.push_back({start, bottom});
  return bands;
}

// The editor's rows in a picture of the frame: the column rules are the
// last dark pixels of a row below the text; between them each band of ink
// in the source column is a sentence's row.
struct EditorRows {
  int top = 40, probe = 0, srcL = 0, srcR = 0, trnL = 0, trnR = 0;
  std::vector<std::pair<int, int>> rows;
  int sourceInk(const uitest::Image& img, std::pair<int, int> row) const {
    return img.countDark(RECT{srcL, row.first, srcR, row.second});
  }
  int englishInk(const uitest::Image& img, std::pair<int, int> row) const {
    return img.countDark(RECT{trnL, row.first, trnR, row.second});
  }
};

EditorRows editorRows(const uitest::Image& img) {
  EditorRows e;
  if (!img.ok()) return e;
  const int w = img.width();
  e.probe = img.height() - 40;
  std::vector<int> rules;
  for (int x = 0; x < w - 20; ++x)
    if (img.countDark(RECT{x, e.probe, x + 1, e.probe + 1}) && (rules.empty() || x > rules.back() + 1)) rules.push_back(x);
  if (rules.size() < 3) return e;  // the frame's edge, then the rules before and after the source
  const int before = rules[rules.size() - 2], after = rules.back();
  e.srcL = before + 3, e.srcR = after - 3, e.trnL = after + 3, e.trnR = w - 24;
  // The control starts where the rule between the columns does: above it
  // are the menu and tool bars, whose height the bar settings choose.
  int top = e.probe;
  while (top > 0 && img.countDark(RECT{after, top - 1, after + 1, top})) --top;
  e.top = top;
  e.rows = inkBands(img, e.top, e.probe, e.srcL, e.srcR);
  return e;
}

class Vexa1je3OnX : public Vexa1je3 {
 protected:
  uitest::Xvfb x_;
};

TEST_F(Vexa1je3OnX, TheRunShowsBothColumnsOnEveryRowAndSaveWritesTheEnglish) {
  UITEST_REQUIRE_XVFB(x_);
  const std::vector<std::string> sentences = {"犬が走る。", "猫が寝る。", "私は本を読む。", "先生が手紙を書いた。",
                                              "子供が公園で遊ぶ。", "彼は本を読む。", "雨が降る。", "彼は学校へ行く。"};
  const std::string path = writeSample(sentences);
  testenv::Child editor;
  ASSERT_TRUE(editor.start(testenv::program("vexa1je3"), {"/FILE_TEXT", "/AS", path}));
  ASSERT_TRUE(waitStatus(editor, "1 文目から 8 文目まで翻訳しました。", 60000));
  HWND main = waitWindow(5000);
  ASSERT_NE(main, 0u);

  // The X server's picture and the frame's snapshot agree once the paints
  // the end of the run queued have reached the server.
  const std::string frame = folders_.root() + "/frame.png", xs = folders_.root() + "/x.png";
  bool same = false;
  for (int i = 0; i < 50 && !same; ++i) {
    usleep(100000);
    ASSERT_TRUE(ui::snapshotPng(main, frame));
    ASSERT_TRUE(xtest::LargestWindowPng(xs));
    same = uitest::Image(frame).samePixels(uitest::Image(xs));
  }
  EXPECT_TRUE(same);
  if (const char* keep = std::getenv("WELM_KEEP_SNAPSHOTS")) plat::writeFileAtomic(std::string(keep) + "/vexa1je3-x.png", *plat::readFile(xs));

  const uitest::Image img(xs);
  const EditorRows rows = editorRows(img);
  ASSERT_EQ(rows.rows.size(), sentences.size());
  for (const auto& row : rows.rows) {
    EXPECT_GT(rows.sourceInk(img, row), 10) << "y " << row.first;
    EXPECT_GT(rows.englishInk(img, row), 10) << "no English at y " << row.first;
  }
  EXPECT_EQ(inkBands(img, rows.top, rows.probe, rows.trnL, rows.trnR).size(), sentences.size());

  ASSERT_TRUE(PostMessage(FindWindow("Vexa1JeV3Class", nullptr), WM_COMMAND, ID_FILE_SAVE, 0));
  const std::string jdp = folders_.root() + "/sample.jdp";
  for (int i = 0; i < 200 && !plat::isRegularFile(jdp); ++i) usleep(50000);
  ASSERT_TRUE(plat::isRegularFile(jdp));
  textlib::WorkStoreSetFolder((folders_.root() + "/").c_str());
  textlib_test::TestHost host(7);
  ASSERT_EQ(textlib::ReadTranslationFile(host, jdp.c_str(), 0, 0), static_cast<int>(sentences.size()));
  for (std::uint32_t s = 1; s <= sentences.size(); ++s) {
    char trn[2048];
    textlib::LineString line(2048);
    host.store.GetLine(s, &line, 1);
    line.ToSjisBuffer(trn, sizeof trn);
    const std::string english = trn;
    EXPECT_GT(english.size(), 2u) << s;
    for (unsigned char c : english) EXPECT_LT(c, 0x80) << s << ": " << english;
  }

  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  EXPECT_EQ(editor.wait(20000), 0);
}

// A range chosen with the mouse (a click on the third sentence, a
// Shift+click on the fifth) and Ctrl+T translate those sentences only.
TEST_F(Vexa1je3OnX, ASelectedRangeIsTranslatedByCtrlT) {
  UITEST_REQUIRE_XVFB(x_);
  const std::vector<std::string> sentences = {"犬が走る。", "猫が寝る。", "私は本を読む。",
                                              "先生が手紙を書いた。", "雨が降る。", "彼は学校へ行く。"};
  const std::string path = writeSample(sentences);
  testenv::Child editor;
  ASSERT_TRUE(editor.start(testenv::program("vexa1je3"), {"/FILE_TEXT", path}));
  HWND main = waitWindow(20000);
  ASSERT_NE(main, 0u);
  const std::string xs = folders_.root() + "/x.png";
  EditorRows rows;
  for (int i = 0; i < 100 && rows.rows.size() != sentences.size(); ++i) {
    usleep(50000);
    if (xtest::LargestWindowPng(xs)) rows = editorRows(uitest::Image(xs));
  }
  ASSERT_EQ(rows.rows.size(), sentences.size());
  const std::vector<xtest::MappedWindow> mapped = xtest::MappedWindows();
  ASSERT_EQ(mapped.size(), 1u);
  const int x = mapped[0].x + rows.srcL + 8;
  auto rowY = [&](int i) { return mapped[0].y + (rows.rows[i].first + rows.rows[i].second) / 2; };
  ASSERT_TRUE(xtest::PointerTo(x, rowY(2), true));
  ASSERT_TRUE(xtest::PointerTo(x, rowY(4), true, true));
  ASSERT_TRUE(xtest::KeyChord({"Control_L", "t"}));
  ASSERT_TRUE(waitStatus(editor, "3 文目から 5 文目まで翻訳しました。", 60000));

  bool shown = false;
  for (int i = 0; i < 50 && !shown; ++i) {
    usleep(100000);
    ASSERT_TRUE(xtest::LargestWindowPng(xs));
    const uitest::Image img(xs);
    shown = rows.englishInk(img, rows.rows[2]) > 10 && rows.englishInk(img, rows.rows[4]) > 10;
  }
  const uitest::Image img(xs);
  for (int i = 0; i < static_cast<int>(sentences.size()); ++i)
    EXPECT_EQ(rows.englishInk(img, rows.rows[i]) > 10, i >= 2 && i <= 4) << "sentence " << i + 1;

  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_FILE_SAVE, 0));
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  EXPECT_EQ(editor.wait(20000), 0);
}

// Save As typed by the user: a.txt opened as a.jdp, saved as "b.TXT",
// becomes b.jdp after information 40471; a.txt is left alone.
TEST_F(Vexa1je3OnX, SaveAsBTxtWritesBJdp) {
  UITEST_REQUIRE_XVFB(x_);
  const std::string a = folders_.root() + "/a.txt";
  ASSERT_TRUE(plat::writeFileAtomic(a, "犬が走る。\n", 0644));
  testenv::Child editor;
  ASSERT_TRUE(editor.start(testenv::program("vexa1je3"), {"/FILE_TEXT", "/AS", a}));
  ASSERT_TRUE(waitStatus(editor, "1 文目を翻訳しました。", 60000));
  HWND main = waitWindow(5000);
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(xtest::WaitMapped(1));
  const xtest::MappedWindow frame = xtest::MappedWindows()[0];
  ASSERT_TRUE(xtest::PointerTo(frame.x + frame.width / 2, frame.y + frame.height / 2, false));

  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_FILE_SAVE_AS, 0));
  const unsigned long saveAs = xtest::WaitNewWindow({frame.id});  // the Save As box, its name field focused
  ASSERT_NE(saveAs, 0u);
  usleep(200000);
  ASSERT_TRUE(xtest::KeyChord({"End"}));
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(xtest::KeyChord({"BackSpace"}));  // "a.jdp" goes
  for (const char* k : {"b", "period"}) ASSERT_TRUE(xtest::KeyChord({k}));
  for (const char* k : {"t", "x", "t"}) ASSERT_TRUE(xtest::KeyChord({"Shift_L", k}));
  if (const char* keep = std::getenv("WELM_KEEP_SNAPSHOTS"))
    for (const xtest::MappedWindow& w : xtest::MappedWindows())
      if (w.id == saveAs) xtest::WindowPng(w.id, std::string(keep) + "/vexa1je3-save-as.png");
  ASSERT_TRUE(xtest::KeyChord({"Return"}));
  // Information 40471 names the .jdp; Enter closes it.
  const unsigned long info = xtest::WaitNewWindow({frame.id, saveAs});
  ASSERT_NE(info, 0u);
  const std::string b = folders_.root() + "/b.jdp";
  EXPECT_FALSE(plat::fileExists(b));  // written once the user has read it
  usleep(200000);
  ASSERT_TRUE(xtest::KeyChord({"Return"}));
  for (int i = 0; i < 100 && !plat::isRegularFile(b); ++i) usleep(50000);
  EXPECT_TRUE(plat::isRegularFile(b));
  EXPECT_FALSE(plat::fileExists(folders_.root() + "/b.TXT"));
  EXPECT_EQ(*plat::readFile(a), "犬が走る。\n");

  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  EXPECT_EQ(editor.wait(20000), 0);
}

class EditorAutomationOnX : public EditorAutomation {
 protected:
  uitest::Xvfb x_;
};

// The window menu (the fifth) opened by Alt+W through the X server: the
// mapped popup besides the frame, or none within 5 s.
bool openWindowMenu(xtest::MappedWindow* popup) {
  std::vector<xtest::MappedWindow> before = xtest::MappedWindows();
  if (before.size() != 1) {
    ADD_FAILURE() << before.size() << " windows mapped";
    return false;
  }
  const xtest::MappedWindow frame = before[0];
  xtest::PointerTo(frame.x + frame.width / 2, frame.y + frame.height / 2, false);
  if (!xtest::KeyChord({"Alt_L", "w"})) return false;
  for (int i = 0; i < 100; ++i) {
    for (const xtest::MappedWindow& w : xtest::MappedWindows())
      if (w.id != frame.id) {
        *popup = w;
        return true;
      }
    usleep(50000);
  }
  return false;
}

// A shown TranStart puts the client's name at the end of the window menu;
// choosing it tells the client "WM_TRANSCOMPLETE"; TranClose takes it away.
// The menu opens again by keys: the frame has them back once a popup closes.
TEST_F(EditorAutomationOnX, TheClientsItemInTheWindowMenuReturnsToTheClient) {
  UITEST_REQUIRE_XVFB(x_);
  const unsigned complete = RegisterWindowMessage("WM_TRANSCOMPLETE");
  HWND me = clientWindow();
  ipc::CDispatchDriver d;
  ASSERT_TRUE(d.CreateDispatch("Vexa1JE.Document"));
  ASSERT_EQ(d.InvokeHelper(8, 1, static_cast<std::int32_t>(me), "demo"), 0);
  ASSERT_EQ(d.InvokeHelper(9, 0, "", 1, 1, 0), 0);  // shown, nothing to translate
  for (int i = 0; i < 100 && xtest::MappedWindows().empty(); ++i) usleep(50000);

  xtest::MappedWindow withItem{};
  ASSERT_TRUE(openWindowMenu(&withItem));
  // The client's item is the last row: a click just above the bottom edge.
  ASSERT_TRUE(xtest::PointerTo(withItem.x + withItem.width / 2, withItem.y + withItem.height - 8, true));
  EXPECT_TRUE(waitMessage(complete, 5000));
  for (int i = 0; i < 100 && xtest::MappedWindows().size() > 1; ++i) usleep(50000);

  d.InvokeHelper(3);  // TranClose
  xtest::MappedWindow without{};
  ASSERT_TRUE(openWindowMenu(&without));
  EXPECT_LT(without.height, withItem.height);
  EXPECT_GT(without.height, withItem.height / 3);
  xtest::KeyChord({"Escape"});
  for (int i = 0; i < 100 && xtest::MappedWindows().size() > 1; ++i) usleep(50000);

  HWND main = FindWindow("Vexa1JeV3Class", nullptr);
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  for (int i = 0; i < 200 && FindWindow("Vexa1JeV3Class", nullptr); ++i) usleep(50000);
  EXPECT_EQ(FindWindow("Vexa1JeV3Class", nullptr), 0u);
}

}  // namespace
