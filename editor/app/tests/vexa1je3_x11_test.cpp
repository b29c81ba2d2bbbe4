// The program on a private X server as a user meets it: a text opened with
// /FILE_TEXT /AS is translated in a real X11 window; the picture the X
// server holds shows both columns inked on every row and equals the
// frame's own snapshot; Save, posted to the window found by class, writes
// the document with English on every sentence; Exit ends with status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "doc_util.h"
#include "editor_rows.h"
#include "editor_app/messages.h"
#include "menu_picture.h"
#include "platform/afx/afxres.h"
#include "platform/ipc/automation.h"
#include "textlib/document.h"
#include "textlib/workstore.h"
#include "ui_test_util.h"
#include "vexa1je3_fixture.h"
#include "x_picture.h"
#include "xvfb.h"

namespace {

using xtest::EditorRows;
using xtest::editorRows;
using xtest::inkBands;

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
  host.withSettings = false;  // saved as a tool saves it: no settings blocks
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

// ---- the editor control's context menu ----
class Vexa1je3MenuOnX : public Vexa1je3OnX {
 protected:
  // Opens the program on sentences, waits for its rows (all, or the first
  // `shown` of a longer text); the frame's place.
  bool open(testenv::Child& editor, const std::vector<std::string>& sentences, std::vector<std::string> args,
            std::size_t shown = 0) {
    if (shown == 0) shown = sentences.size();
    args.push_back(writeSample(sentences));
    if (!editor.start(testenv::program("vexa1je3"), args)) return false;
    main_ = waitWindow(20000);
    const std::string xs = folders_.root() + "/x.png";
    for (int i = 0; i < 100 && rows_.rows.size() < shown; ++i) {
      usleep(50000);
      if (xtest::LargestWindowPng(xs)) rows_ = editorRows(uitest::Image(xs));
    }
    const std::vector<xtest::MappedWindow> mapped = xtest::MappedWindows();
    if (main_ == 0 || rows_.rows.size() < shown || mapped.size() != 1) return false;
    frame_ = mapped[0];
    return true;
  }
  // A right click on sentence i's source text.
  bool rightClick(int i) {
    const int y = frame_.y + (rows_.rows[i].first + rows_.rows[i].second) / 2;
    return xtest::PointerTo(frame_.x + rows_.srcL + 8, y, true, false, 3);
  }
  // The popup that showed besides the frame within 5 s (false: none).
  bool popup(xtest::MappedWindow* menu, int tries = 100) {
    const unsigned long id = xtest::WaitNewWindow({frame_.id}, tries);
    for (const xtest::MappedWindow& w : xtest::MappedWindows())
      if (id && w.id == id) {
        *menu = w;
        usleep(200000);   // painted
        return true;
      }
    return false;
  }
  // The menu's item rows and which are enabled, from the X server's pixels.
  std::vector<std::pair<int, int>> items(const xtest::MappedWindow& menu, std::vector<bool>* enabled, const char* name) {
    const std::string png = folders_.root() + "/menu.png";
    if (!xtest::WindowPng(menu.id, png)) return {};
    if (const char* keep = std::getenv("WELM_KEEP_SNAPSHOTS"))
      plat::writeFileAtomic(std::string(keep) + "/" + name, *plat::readFile(png));
    return menutest::MenuItemRows(uitest::Image(png), enabled);
  }
  HWND main_ = 0;
  EditorRows rows_;
  xtest::MappedWindow frame_{};
};

// Rows of menu 146: cut, copy, paste, phrase, not-translated phrase, the
// kinds, release, correspondence, choose translation, look-up, dictionaries.
constexpr int kMenuRows = 11;

// A right click on the text opens menu 146 with the items the control
// enables for the caret and the selection (paste greyed: the clipboard is
// empty); with the sentence's source selected cut, copy and the phrase
// items come on, and the chosen cut reaches the view, which cuts.
TEST_F(Vexa1je3MenuOnX, ARightClickOpensTheControlsMenuAndTheChosenItemReachesTheView) {
  UITEST_REQUIRE_XVFB(x_);
  testenv::Child editor;
  ASSERT_TRUE(open(editor, {"犬が走る。"}, {"/FILE_TEXT"}));

  ASSERT_TRUE(rightClick(0));
  xtest::MappedWindow menu{};
  ASSERT_TRUE(popup(&menu));
  std::vector<bool> on;
  ASSERT_EQ(items(menu, &on, "vexa1je3-menu-caret.png").size(), static_cast<std::size_t>(kMenuRows));
  const std::vector<bool> caretOnly = {false, false, false, false, false, true, false, true, true, true, true};
  EXPECT_EQ(on, caretOnly);
  ASSERT_TRUE(xtest::KeyChord({"Escape"}));
  ASSERT_TRUE(xtest::WaitMapped(1));

  ASSERT_TRUE(PostMessage(main_, WM_COMMAND, 57642, 0));   // select all: the one source line
  usleep(300000);
  ASSERT_TRUE(rightClick(0));
  ASSERT_TRUE(popup(&menu));
  const std::vector<std::pair<int, int>> rows = items(menu, &on, "vexa1je3-menu-selection.png");
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kMenuRows));
  const std::vector<bool> sourceSelected = {true, true, false, true, true, true, false, true, true, true, true};
  EXPECT_EQ(on, sourceSelected);

  // Cut: the control hands the command to the view, whose cut reports.
  ASSERT_TRUE(xtest::PointerTo(menu.x + menu.width / 2, menu.y + (rows[0].first + rows[0].second) / 2, true));
  EXPECT_TRUE(waitStatus(editor, editor::LoadEditorString(40061), 10000));
  EXPECT_EQ(clipboard(), "犬が走る。");
  ASSERT_TRUE(xtest::WaitMapped(1));

  editor.kill(SIGKILL);
}

// During a run the right button beeps instead of opening the menu and
// Escape stops the run; once it has ended the menu opens again.
TEST_F(Vexa1je3MenuOnX, DuringARunTheMenuStaysShutAndEscapeStopsTheRun) {
  UITEST_REQUIRE_XVFB(x_);
  // Long enough that the run is still going when the user reaches for it.
  std::vector<std::string> sentences;
  for (int i = 0; i < 1500; ++i)
    for (const char* s : {"先生が手紙を書いた。", "子供が公園で遊ぶ。", "彼は学校へ行く。"}) sentences.push_back(s);
  testenv::Child editor;
  ASSERT_TRUE(open(editor, sentences, {"/FILE_TEXT"}, 4));
  ASSERT_TRUE(PostMessage(main_, WM_COMMAND, 32773, 0));   // translate all
  const long count = static_cast<long>(sentences.size());
  ASSERT_TRUE(waitStatus(editor, editor::MessageText(40207, {2L, count - 1}), 60000));
  ASSERT_TRUE(rightClick(0));
  xtest::MappedWindow menu{};
  EXPECT_FALSE(popup(&menu, 10));
  // Escape on the control stops the run through the view's stop command.
  ASSERT_TRUE(xtest::KeyChord({"Escape"}));
  const std::string stopped = std::string(editor::LoadEditorString(40208)).substr(4);   // after "%ld "
  std::string line;
  bool seen = false;
  for (long end = nowMs() + 30000; !seen && nowMs() < end;)
    seen = editor.readLine(line, 500) && line.find(stopped) != std::string::npos;
  EXPECT_TRUE(seen);

  ASSERT_TRUE(rightClick(1));
  ASSERT_TRUE(popup(&menu));
  ASSERT_TRUE(xtest::KeyChord({"Escape"}));
  ASSERT_TRUE(xtest::WaitMapped(1));
  editor.kill(SIGKILL);
}
// ---- end of the editor control's context menu ----

}  // namespace
