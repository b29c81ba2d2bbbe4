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
#include "platform/afx/afxres.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/ui/window.h"
#include "test_env.h"
#include "textlib/document.h"
#include "textlib/workstore.h"
#include "x_keys.h"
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
  const std::string path = write("sample.txt", "見た。\n");
  const std::string jdp = folders_.root() + "/sample.jdp";
  testenv::Child editor;
  ASSERT_TRUE(editor.start(testenv::program("vexa1je3"), {"/FILE_TEXT", "/AS", path}));
  ASSERT_NE(waitStatus(editor, "1 文目を翻訳しました。", 60000), "");
  HWND main = waitWindow(5000);
  ASSERT_NE(main, 0u);
  // The document as saved: sentence 1's English and status. Save is greyed
  // while nothing changed, so the file then stays as it was.
  auto saved = [&](std::string* english, std::uint16_t* status, bool fresh = true) {
    if (fresh) plat::removeFile(jdp);
    if (!PostMessage(main, WM_COMMAND, ID_FILE_SAVE, 0)) return false;
    for (int i = 0; i < 200 && !plat::isRegularFile(jdp); ++i) usleep(50000);
    usleep(200000);
    textlib::WorkStoreSetFolder((folders_.root() + "/").c_str());
    textlib_test::TestHost host(7);
    if (textlib::ReadTranslationFile(host, jdp.c_str(), 0, 0) != 1) return false;
    textlib::LineString line(2048);
    char buf[2048];
    host.store.GetLine(1, &line, 1);
    line.ToSjisBuffer(buf, sizeof buf);
    *english = buf;
    *status = host.store.GetSentenceStatus(1);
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

}  // namespace
