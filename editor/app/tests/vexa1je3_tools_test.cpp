// The view's correspondence and dictionary commands in the real editor over
// the real server, on the installed dictionaries, in a home and runtime
// folder of the test's own (the installation's "sys" shared, its "dic" and
// "work" private). The editor's status pane is followed on its standard
// output; windows it cannot show are cancelled unattended.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "doc_util.h"
#include "editor_rows.h"
#include "platform/afx/afxres.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/sjis.h"
#include "platform/ui/window.h"
#include "test_env.h"
#include "textlib/document.h"
#include "textlib/workstore.h"
#include "x_input.h"
#include "x_keys.h"
#include "x_picture.h"
#include "xvfb.h"

namespace {

constexpr const char kSystemKey[] = "Software\\Welm\\VexaJE\\SYSTEM";
constexpr unsigned kCorrespondence = 32775, kChange = 32776, kRefer = 32799, kDictionary = 32801, kExamples = 32966;

std::string installDir() {
  const char* bin = std::getenv("WELM_TEST_BIN");
  return std::string(bin ? bin : ".") + "/../install";
}

class EditorTools : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::fileExists(installDir() + "/sys/jesys.jdc")) GTEST_SKIP() << "no installed dictionaries";
    root_ = folders_.root() + "/inst/";
    ASSERT_TRUE(plat::makeDirs(root_ + "dic"));
    ASSERT_TRUE(plat::makeDirs(root_ + "work"));
    ASSERT_EQ(symlink((installDir() + "/sys").c_str(), (root_ + "sys").c_str()), 0);
    ASSERT_EQ(plat::regSetString(plat::RegRoot::CurrentUser, kSystemKey, "SYSTEM", root_), 0);
  }
  // Reads status lines until one starts with `want`; that line, or "".
  std::string waitStatus(testenv::Child& c, const std::string& want, int timeoutMs) {
    std::string line;
    for (int waited = 0; waited < timeoutMs; waited += 500) {
      if (!c.readLine(line, 500)) continue;
      if (line.rfind("status: " + want, 0) == 0) return line.substr(8);
      seen_.push_back(line);
    }
    return "";
  }
  static HWND waitWindow(int timeoutMs) {
    for (int i = 0; i < timeoutMs / 50; ++i) {
      if (HWND h = FindWindow("Vexa1JeV3Class", nullptr)) return h;
      usleep(50000);
    }
    return 0;
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = folders_.root() + "/" + name;
    EXPECT_TRUE(plat::writeFileAtomic(path, text, 0644));
    return path;
  }
  // One sentence in sample.txt opened and translated by a fresh editor;
  // its main window, or 0.
  HWND startTranslated(testenv::Child& editor, const std::string& sentence) {
    const std::string path = write("sample.txt", sentence + "\n");
    if (!editor.start(testenv::program("vexa1je3"), {"/FILE_TEXT", "/AS", path})) return 0;
    if (waitStatus(editor, "1 文目を翻訳しました。", 60000).empty()) return 0;
    return waitWindow(5000);
  }
  // The sentences of a saved translation document: both sides and the status.
  struct Saved {
    std::string japanese, english;
    std::uint16_t status = 0;
  };
  std::vector<Saved> readDocument(const std::string& jdp) {
    textlib::WorkStoreSetFolder((folders_.root() + "/").c_str());
    textlib_test::TestHost host(7);
    host.withSettings = false;  // saved as a tool saves it: no settings blocks
    std::vector<Saved> out;
    if (textlib::ReadTranslationFile(host, jdp.c_str(), 0, 0) < 1) return out;
    textlib::LineString line(2048);
    char buf[2048];
    for (int s = 1; s <= host.store.GetCount(); ++s) {
      Saved d;
      host.store.GetLine(s, &line, 0);
      line.ToSjisBuffer(buf, sizeof buf);
      d.japanese = buf;
      host.store.GetLine(s, &line, 1);
      line.ToSjisBuffer(buf, sizeof buf);
      d.english = buf;
      d.status = host.store.GetSentenceStatus(s);
      out.push_back(d);
    }
    return out;
  }
  // Saves through the window's command and waits for the file.
  static bool saveTo(HWND main, const std::string& jdp) {
    plat::removeFile(jdp);
    if (!PostMessage(main, WM_COMMAND, ID_FILE_SAVE, 0)) return false;
    for (int i = 0; i < 200 && !plat::isRegularFile(jdp); ++i) usleep(50000);
    usleep(200000);
    return plat::isRegularFile(jdp);
  }
  testenv::PrivateFolders folders_;
  std::string root_;
  std::vector<std::string> seen_;
};

// After a run the correspondence of the caret's word is shown; the saved
// document opened again (the server holds no analysis then) gets the
// sentence's stored information back and shows it again; the dictionary
// tools open and the editor goes on.
TEST_F(EditorTools, TheCorrespondenceAfterARunAndAfterTheDocumentIsOpenedAgain) {
  const std::string path = write("sample.txt", "写真を見た。\n私は本を読む。\n");
  {
    testenv::Child editor;
    ASSERT_TRUE(editor.start(testenv::program("vexa1je3"), {"/FILE_TEXT", "/AS", path}));
    ASSERT_NE(waitStatus(editor, "1 文目から 2 文目まで翻訳しました。", 60000), "");
    HWND main = waitWindow(5000);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(PostMessage(main, WM_COMMAND, kCorrespondence, 0));
    const std::string shown = waitStatus(editor, "訳語対応を行いました。", 20000);
    EXPECT_EQ(shown.rfind("訳語対応を行いました。この訳語は ", 0), 0u) << shown;
    for (unsigned id : {kRefer, kDictionary, kExamples, kChange}) ASSERT_TRUE(PostMessage(main, WM_COMMAND, id, 0));
    ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_FILE_SAVE, 0));
    const std::string jdp = folders_.root() + "/sample.jdp";
    for (int i = 0; i < 200 && !plat::isRegularFile(jdp); ++i) usleep(50000);
    ASSERT_TRUE(plat::isRegularFile(jdp));
    ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
    EXPECT_EQ(editor.wait(20000), 0);
  }
  testenv::Child again;
  ASSERT_TRUE(again.start(testenv::program("vexa1je3"), {folders_.root() + "/sample.jdp"}));
  HWND main = waitWindow(20000);
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, kCorrespondence, 0));
  const std::string done = waitStatus(again, "訳語対応を行いました。この訳語は ", 20000);
  EXPECT_FALSE(done.empty()) << (seen_.empty() ? "" : seen_.back());
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  EXPECT_EQ(again.wait(20000), 0);
}

TEST_F(EditorTools, ASentenceNeverTranslatedHasNoCorrespondence) {
  const std::string path = write("plain.txt", "写真を見た。\n");
  testenv::Child editor;
  ASSERT_TRUE(editor.start(testenv::program("vexa1je3"), {"/FILE_TEXT", path}));
  HWND main = waitWindow(20000);
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, kCorrespondence, 0));
  EXPECT_NE(waitStatus(editor, "翻訳情報がありません。先に翻訳をしてください。", 20000), "");
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  EXPECT_EQ(editor.wait(20000), 0);
}

// On a private X server the chooser is a real window: chosen with key
// presses, the equivalent changes the English and locks the sentence, and a
// later run keeps it ("ロックされています。", answered with Enter).
TEST_F(EditorTools, AChosenEquivalentIsKeptByALaterRun) {
  uitest::Xvfb x;
  UITEST_REQUIRE_XVFB(x);
  const std::string jdp = folders_.root() + "/sample.jdp";
  testenv::Child editor;
  HWND main = startTranslated(editor, "見た。");
  ASSERT_NE(main, 0u);
  // The document as saved: sentence 1's English and status. Save is greyed
  // while nothing changed, so the file then stays as it was.
  auto saved = [&](std::string* english, std::uint16_t* status, bool fresh = true) {
    if (fresh && !saveTo(main, jdp)) return false;
    if (!fresh) {
      if (!PostMessage(main, WM_COMMAND, ID_FILE_SAVE, 0)) return false;
      usleep(200000);
    }
    const std::vector<Saved> doc = readDocument(jdp);
    if (doc.size() != 1) return false;
    *english = doc[0].english;
    *status = doc[0].status;
    return true;
  };
  std::string first, chosen, kept;
  std::uint16_t status = 0xFFFF;
  ASSERT_TRUE(saved(&first, &status));
  EXPECT_EQ(status & 1, 0);

  const int before = xtest::MappedWindowCount();
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, kChange, 0));
  for (int i = 0; i < 100 && xtest::MappedWindowCount() <= before; ++i) usleep(50000);
  ASSERT_GT(xtest::MappedWindowCount(), before) << "the chooser did not open";
  ASSERT_TRUE(xtest::PressKeys({"Down", "Return"}));
  for (int i = 0; i < 100 && xtest::MappedWindowCount() > before; ++i) usleep(50000);
  ASSERT_TRUE(saved(&chosen, &status));
  EXPECT_NE(chosen, first);
  EXPECT_EQ(status, 1u);

  ASSERT_TRUE(PostMessage(main, WM_COMMAND, 32787, 0));
  for (int i = 0; i < 100 && xtest::MappedWindowCount() <= before; ++i) usleep(50000);
  ASSERT_GT(xtest::MappedWindowCount(), before) << "no box for the locked sentence";
  ASSERT_TRUE(xtest::PressKeys({"Return"}));
  ASSERT_NE(waitStatus(editor, "1 文目を翻訳しました。", 20000), "");
  // The run changed nothing: the document is not even modified.
  ASSERT_TRUE(saved(&kept, &status, false));
  EXPECT_EQ(kept, chosen);
  EXPECT_EQ(status & 1, 1);
  editor.kill(SIGKILL);
  editor.wait(5000);
}

// The first English example mark in a picture of the example window: the
// red of the viewer's clickable marks; its middle, or {-1, -1}.
std::pair<int, int> firstEnglishMark(const uitest::Image& img) {
  int top = -1, bottom = -1, left = img.width(), right = -1;
  for (int y = 0; y < img.height(); ++y) {
    bool red = false;
    for (int x = 0; x < img.width() / 4; ++x) {
      const COLORREF c = img.at(x, y);
      if (GetRValue(c) < 230 || GetGValue(c) > 60 || GetBValue(c) > 60) continue;
      red = true;
      left = std::min(left, x), right = std::max(right, x);
    }
    if (red && top < 0) top = y;
    if (red) bottom = y;
    if (!red && top >= 0) break;
  }
  if (top < 0) return {-1, -1};
  return {(left + right) / 2, (top + bottom) / 2};
}

// Under a private X server, as the user does it: the example window opened
// from the translated sentence, the first English mark clicked; the saved
// document has the new locked pair after the sentence, the X server's
// picture of the editor shows its row inked in both columns, and the
// editor's Undo takes it out in one step.
TEST_F(EditorTools, AnEnglishExampleClickedInTheExampleWindowComesInLockedAndUndoTakesItOut) {
  uitest::Xvfb x;
  UITEST_REQUIRE_XVFB(x);
  const std::string jdp = folders_.root() + "/sample.jdp";
  testenv::Child editor;
  HWND main = startTranslated(editor, "雨が降る。");
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(saveTo(main, jdp));
  const std::vector<Saved> before = readDocument(jdp);
  ASSERT_EQ(before.size(), 1u);

  const std::string title = plat::toUtf8("例文検索");
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, kExamples, 0));
  ASSERT_TRUE(xtest::WaitWindowNamed(title, 20000)) << "the example window did not open";
  const std::string shot = folders_.root() + "/examples.png";
  std::pair<int, int> mark{-1, -1};
  for (int i = 0; i < 100 && mark.first < 0; ++i) {
    usleep(100000);
    if (xtest::WindowPng(title, shot)) mark = firstEnglishMark(uitest::Image(shot));
  }
  ASSERT_GE(mark.first, 0) << "no English mark in the example window";
  ASSERT_TRUE(xtest::ClickInWindow(title, mark.first, mark.second));
  usleep(300000);
  ASSERT_TRUE(xtest::PressKey("Escape"));   // the example window only hides
  for (int i = 0; i < 100 && xtest::WaitWindowNamed(title, 0); ++i) usleep(50000);
  EXPECT_FALSE(xtest::WaitWindowNamed(title, 0));

  ASSERT_TRUE(saveTo(main, jdp));
  const std::vector<Saved> after = readDocument(jdp);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].japanese, before[0].japanese);
  EXPECT_EQ(after[0].english, before[0].english);
  EXPECT_NE(after[1].japanese.find("雨"), std::string::npos) << after[1].japanese;
  EXPECT_FALSE(after[1].english.empty());
  for (unsigned char c : after[1].english) EXPECT_LT(c, 0x80) << after[1].english;
  EXPECT_EQ(after[1].status & 1, 1);

  // The X server's picture: two rows, each inked in both columns.
  const std::string xs = folders_.root() + "/editor.png";
  xtest::EditorRows rows;
  for (int i = 0; i < 100 && rows.rows.size() != 2; ++i) {
    usleep(50000);
    if (xtest::LargestWindowPng(xs)) rows = xtest::editorRows(uitest::Image(xs));
  }
  if (const char* keep = std::getenv("WELM_KEEP_SNAPSHOTS")) plat::writeFileAtomic(std::string(keep) + "/vexa1je3-example.png", *plat::readFile(xs));
  ASSERT_EQ(rows.rows.size(), 2u);
  const uitest::Image img(xs);
  for (const auto& row : rows.rows) {
    EXPECT_GT(rows.sourceInk(img, row), 10) << "y " << row.first;
    EXPECT_GT(rows.englishInk(img, row), 10) << "y " << row.first;
  }

  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_EDIT_UNDO, 0));
  ASSERT_TRUE(saveTo(main, jdp));
  const std::vector<Saved> undone = readDocument(jdp);
  ASSERT_EQ(undone.size(), 1u);
  EXPECT_EQ(undone[0].japanese, before[0].japanese);
  EXPECT_EQ(undone[0].english, before[0].english);
  for (int i = 0; i < 100 && rows.rows.size() != 1; ++i) {
    usleep(50000);
    if (xtest::LargestWindowPng(xs)) rows = xtest::editorRows(uitest::Image(xs));
  }
  EXPECT_EQ(rows.rows.size(), 1u) << "the row went with the undo";
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  EXPECT_EQ(editor.wait(20000), 0);
}

}  // namespace
