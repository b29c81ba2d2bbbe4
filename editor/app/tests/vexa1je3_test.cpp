// The program vexa1je3 as a user or another program meets it: real editor
// and server processes over the real transport, each test in its own home,
// runtime folder and installation folder (dictionaries from data/). The
// editor's status pane is followed on its standard output ("status: ...").
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <algorithm>
#include <vector>

#include "doc_util.h"
#include "editor_app/quillsrv.h"
#include "platform/afx/afxres.h"
#include "platform/fs.h"
#include "platform/ipc/runtime.h"
#include "platform/registry.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/window.h"
#include "quillsrv_env.h"
#include "editor_app/settings.h"
#include "vexa1je3_fixture.h"
#include "test_dic.h"
#include "test_env.h"
#include "textlib/document.h"
#include "textlib/workstore.h"

namespace {

TEST_F(Vexa1je3, RegisterWritesTheProgIdAndEndsBeforeAnyServer) {
  testenv::Child c;
  ASSERT_TRUE(c.start(testenv::program("vexa1je3"), {"/Register"}));
  EXPECT_EQ(c.wait(20000), 0);
  EXPECT_TRUE(plat::regKeyExists(plat::RegRoot::CurrentUser, "Software\\Classes\\Vexa1JE.Document"));
  EXPECT_FALSE(plat::regKeyExists(plat::RegRoot::CurrentUser, "Software\\Classes\\DalvSrv.Document.JE"));
}

TEST_F(Vexa1je3, ABadInstallationFolderEndsTheStartWithStatusOne) {
  ASSERT_EQ(plat::regSetString(plat::RegRoot::CurrentUser, kSystemKey, "SYSTEM", folders_.root() + "/none/"), 0);
  testenv::Child c;
  ASSERT_TRUE(c.start(testenv::program("vexa1je3"), {}));
  EXPECT_EQ(c.wait(20000), 1);
}

// A text opened with /FILE_TEXT /AS is translated sentence by sentence to
// the end; every stored English equals the server's own answer; Save writes
// the .jdp beside the text and leaves the text alone; Exit ends with
// status 0.
TEST_F(Vexa1je3, TheRunTranslatesEverySentenceLikeTheServer) {
  const std::vector<std::string> base = {"犬が走る。", "猫が寝る。", "私は本を読む。", "先生が手紙を書いた。",
                                         "子供が公園で遊ぶ。", "鳥が空を飛ぶ。"};
  std::vector<std::string> sentences;
  for (int i = 0; i < 5; ++i) sentences.insert(sentences.end(), base.begin(), base.end());
  const std::string path = writeSample(sentences);
  const std::string before = *plat::readFile(path);

  testenv::Child editor;
  ASSERT_TRUE(editor.start(testenv::program("vexa1je3"), {"/FILE_TEXT", "/AS", path}));
  std::vector<std::string> seen;
  ASSERT_TRUE(waitStatus(editor, "1 文目から 30 文目まで翻訳しました。", 60000, &seen))
      << seen.size() << " " << (seen.empty() ? "" : seen.back());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "status: 現在 1 文目を翻訳中、残り 30 文です。"), seen.end());
  HWND main = waitWindow(5000);
  ASSERT_NE(main, 0u);

  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_FILE_SAVE, 0));
  const std::string jdp = folders_.root() + "/sample.jdp";
  for (int i = 0; i < 200 && !plat::isRegularFile(jdp); ++i) usleep(50000);
  ASSERT_TRUE(plat::isRegularFile(jdp));
  EXPECT_EQ(*plat::readFile(path), before);

  // The same sentences through a client of our own, on the same server.
  editor::Quillsrv q;
  ASSERT_TRUE(q.IsConnected());
  ASSERT_EQ(q.Init(install_.c_str(), 60000), 0);
  textlib::WorkStoreSetFolder((folders_.root() + "/").c_str());
  textlib_test::TestHost host(7);
  ASSERT_TRUE(plat::makeDirs(folders_.root() + "/work"));
  textlib::WorkStore* work = textlib::WorkStoreOpen(7, true);
  ASSERT_NE(work, nullptr);
  host.store.SetWorkStore(work);
  ASSERT_EQ(textlib::ReadTranslationFile(host, jdp.c_str(), 0, 0), 30);
  // The document carries the editor's mode and dictionary list, whole.
  {
    editor::CEditorSettings blocks;
    const auto* mode = reinterpret_cast<const std::uint8_t*>(host.settings.loadedMode.data());
    const auto* dicts = reinterpret_cast<const std::uint8_t*>(host.settings.loadedDicts.data());
    EXPECT_EQ(blocks.LoadModeBlock(static_cast<int>(host.settings.loadedMode.size()), mode), 1);
    EXPECT_EQ(blocks.LoadDictionaryBlock(static_cast<int>(host.settings.loadedDicts.size()), dicts), 1);
    EXPECT_GE(blocks.m_dictionaries.size(), 2u);   // the basic dictionary and the end entry at least
  }
  for (int s = 1; s <= 30; ++s) {
    // The server's information block was kept with the sentence and saved.
    std::int16_t key = 0;
    std::vector<std::uint8_t> info(10240), marks(10240);
    std::uint32_t infoLength = 0, marksLength = 0;
    ASSERT_GE(host.store.WorkRead(s, &key, info.data(), 10240, &infoLength, marks.data(), 10240, &marksLength), 0);
    EXPECT_GT(infoLength, 0u) << s;
    char src[2048], trn[2048];
    textlib::LineString line(2048);
    host.store.GetLine(s, &line, 0);
    line.ToSjisBuffer(src, sizeof src);
    host.store.GetLine(s, &line, 1);
    line.ToSjisBuffer(trn, sizeof trn);
    EXPECT_EQ(std::string(src), sentences[s - 1]);
    char english[1024];
    editor::LONG len = sizeof english;
    ASSERT_EQ(q.TranslateSimple(0, src, &len, english, nullptr, 0), 0);
    EXPECT_STREQ(trn, english) << s;
    EXPECT_GT(std::strlen(trn), 2u) << s;
  }

  host.store.SetWorkStore(nullptr);
  textlib::WorkStoreClose(work);

  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  EXPECT_EQ(editor.wait(20000), 0);
}

TEST_F(Vexa1je3, ASecondPlainInstanceEndsQuietlyAndAnEmptyRunLeavesTheServerFree) {
  testenv::Child first;
  ASSERT_TRUE(first.start(testenv::program("vexa1je3"), {}));
  HWND main = waitWindow(20000);
  ASSERT_NE(main, 0u);
  testenv::Child second;
  ASSERT_TRUE(second.start(testenv::program("vexa1je3"), {}));
  EXPECT_EQ(second.wait(20000), 0);
  EXPECT_EQ(FindWindow("Vexa1JeV3Class", nullptr), main);

  // "To the last sentence" on the empty document starts no run and keeps no lock.
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, 32773, 0));
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, 32787, 0));  // the one empty sentence: a run without the server
  ASSERT_TRUE(waitStatus(first, "1 文目を翻訳しました。", 20000));
  editor::Quillsrv q;
  ASSERT_EQ(q.Init(install_.c_str(), 60000), 0);
  // The run shows its end message just before it unlocks: the lock is free
  // once the editor has taken its next message.
  editor::LONG locked = -104;
  for (int i = 0; i < 200 && locked == -104; ++i) {
    locked = q.Lock();
    if (locked == -104) usleep(10000);
  }
  EXPECT_EQ(locked, 0);
  EXPECT_EQ(q.UnLock(), 0);
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  EXPECT_EQ(first.wait(20000), 0);
}

// A copy of the editor in a "bin" folder without the server program beside
// it, and no server registered: 40602, and the start fails.
TEST_F(Vexa1je3, WithoutTheServerProgramTheStartFails) {
  const std::string bin = folders_.root() + "/alone/bin";
  ASSERT_TRUE(plat::makeDirs(bin));
  auto exe = plat::readFile(testenv::program("vexa1je3"));
  ASSERT_TRUE(exe);
  ASSERT_TRUE(plat::writeFileAtomic(bin + "/vexa1je3", *exe, 0755));
  testenv::Child c;
  ASSERT_TRUE(c.start(bin + "/vexa1je3", {}));
  EXPECT_EQ(c.wait(30000), 1);
  EXPECT_EQ(FindWindow("Vexa1JeV3Class", nullptr), 0u);
}

TEST_F(Vexa1je3, WithoutDictionariesTheEngineDoesNotStartAndTheStartFails) {
  const std::string bare = folders_.root() + "/bare/";
  ASSERT_TRUE(plat::makeDirs(bare));
  ASSERT_EQ(plat::regSetString(plat::RegRoot::CurrentUser, kSystemKey, "SYSTEM", bare), 0);
  testenv::Child c;
  ASSERT_TRUE(c.start(testenv::program("vexa1je3"), {}));
  EXPECT_EQ(c.wait(30000), 1);
  EXPECT_EQ(FindWindow("Vexa1JeV3Class", nullptr), 0u);
}

// A client of the test's own taking `slots` of the server's 128 client slots.
void holdSlots(editor::Quillsrv& q, const std::string& install, int slots) {
  ASSERT_TRUE(q.IsConnected());
  for (int i = 1; i <= slots; ++i) ASSERT_EQ(q.Init(install.c_str(), 60000), 0) << i;
}

// The server's 128 client slots taken by another program: the editor's
// Init is refused, it shows 40421 and the start fails; the server goes on
// serving the other program.
TEST_F(Vexa1je3, The129thClientIsRefusedAndTheStartFails) {
  editor::Quillsrv q;
  ASSERT_NO_FATAL_FAILURE(holdSlots(q, install_, 128));
  testenv::Child c;
  ASSERT_TRUE(c.start(testenv::program("vexa1je3"), {}));
  EXPECT_EQ(c.wait(30000), 1);
  EXPECT_EQ(FindWindow("Vexa1JeV3Class", nullptr), 0u);
  char english[1024];
  editor::LONG len = sizeof english;
  EXPECT_EQ(q.TranslateSimple(0, "犬が走る。", &len, english, nullptr, 0), 0);
  EXPECT_GT(std::strlen(english), 3u);
}

// The editor holds one of the server's 128 client slots while it runs and
// gives it back when it exits (End), so the slot is free again at once.
TEST_F(Vexa1je3, ExitEndsTheEditorsClientAndFreesItsSlot) {
  editor::Quillsrv q;
  ASSERT_NO_FATAL_FAILURE(holdSlots(q, install_, 127));
  testenv::Child editor;
  ASSERT_TRUE(editor.start(testenv::program("vexa1je3"), {}));
  HWND main = waitWindow(20000);
  ASSERT_NE(main, 0u);
  EXPECT_NE(q.Init(install_.c_str(), 60000), 0);   // the 129th
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  EXPECT_EQ(editor.wait(20000), 0);
  EXPECT_EQ(q.Init(install_.c_str(), 60000), 0);
}

// Many sentences, so that a run is still going when the test acts on it
// (the run takes some 400 a second).
std::vector<std::string> longText() {
  std::vector<std::string> out;
  for (int i = 0; i < 1000; ++i)
    for (const char* s : {"犬が走る。", "私は本を読む。", "先生が手紙を書いた。"}) out.push_back(s);
  return out;
}

TEST_F(Vexa1je3, ClosingDuringARunStopsItAndTheWindowStays) {
  const std::string path = writeSample(longText());
  testenv::Child editor;
  ASSERT_TRUE(editor.start(testenv::program("vexa1je3"), {"/FILE_TEXT", "/AS", path}));
  ASSERT_TRUE(waitStatus(editor, "現在 3 文目を翻訳中、残り 2998 文です。", 60000));
  HWND main = waitWindow(5000);
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  std::vector<std::string> seen;
  EXPECT_FALSE(waitStatus(editor, "1 文目から 3000 文目まで翻訳しました。", 4000, &seen));
  ASSERT_FALSE(seen.empty());
  EXPECT_NE(seen.back().find("文目で翻訳は中止されました。"), std::string::npos) << seen.back();
  EXPECT_EQ(FindWindow("Vexa1JeV3Class", nullptr), main);
  // Unattended, the question about the changed document answers Cancel:
  // the window stays until the document is saved.
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  EXPECT_EQ(editor.wait(2000), -1);
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_FILE_SAVE, 0));
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  EXPECT_EQ(editor.wait(20000), 0);
  EXPECT_TRUE(plat::isRegularFile(folders_.root() + "/sample.jdp"));
}

// The server gone: the run cannot start (-112 shown), and the editor still
// closes.
TEST_F(Vexa1je3, AServerGoneEndsTheRunAndTheEditorStillCloses) {
  testenv::Child server;
  ASSERT_TRUE(server.start(testenv::program("vexa1je3.srv"), {"/Automation"}));
  for (int i = 0; i < 100 && !plat::fileExists(ipc::objectPath("DalvSrv.Document.JE")); ++i) usleep(50000);
  const std::string path = writeSample(longText());
  testenv::Child editor;
  ASSERT_TRUE(editor.start(testenv::program("vexa1je3"), {"/FILE_TEXT", path}));
  HWND main = waitWindow(20000);
  ASSERT_NE(main, 0u);
  server.kill(SIGKILL);
  server.wait(5000);
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, 32773, 0));
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, 32774, 0));
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  EXPECT_EQ(editor.wait(20000), 0);
}

// A save that fails (the .jdp name taken by a folder) keeps the document
// modified, so closing still asks (unattended: Cancel), and what was there
// is left alone; a name past the path limit is refused with 40220.
TEST_F(Vexa1je3, AFailedSaveKeepsTheDocumentModifiedAndTheOldFile) {
  const std::string path = writeSample({"犬が走る。", "猫が寝る。"});
  const std::string jdp = folders_.root() + "/sample.jdp";
  ASSERT_TRUE(plat::makeDirs(jdp + "/keep"));
  testenv::Child editor;
  ASSERT_TRUE(editor.start(testenv::program("vexa1je3"), {"/FILE_TEXT", "/AS", path}));
  ASSERT_TRUE(waitStatus(editor, "1 文目から 2 文目まで翻訳しました。", 60000));
  HWND main = waitWindow(5000);
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_FILE_SAVE, 0));
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  EXPECT_EQ(editor.wait(3000), -1);  // still modified: the close was refused
  EXPECT_TRUE(plat::isDirectory(jdp + "/keep"));
  editor.kill(SIGKILL);
  editor.wait(5000);

  std::string deep = folders_.root();
  while (deep.size() < 300) deep += "/abcdefghijklmnopqrstuvwxyz";
  ASSERT_TRUE(plat::makeDirs(deep));
  ASSERT_TRUE(plat::writeFileAtomic(deep + "/a.txt", "犬が走る。\n", 0644));
  testenv::Child far;
  ASSERT_TRUE(far.start(testenv::program("vexa1je3"), {"/FILE_TEXT", deep + "/a.txt"}));
  EXPECT_EQ(far.wait(20000), 1);
}

// /C /MC: the clipboard's Japanese comes back as English with the pieces'
// separators, and the program ends with status 0.
TEST_F(Vexa1je3, ClipboardModeTranslatesTheClipboardAndEnds) {
  struct Case {
    std::string in;
    int lines, spaces;  // "\r\n" and two-space separators expected
  };
  const Case cases[] = {
      {"犬が走る。猫が寝る。\n私は本を読む。\n", 2, 3},
      {"", 0, 0},
      {std::string(3000, 'a'), 0, 3},
  };
  for (const Case& c : cases) {
    setClipboard(c.in);
    testenv::Child editor;
    ASSERT_TRUE(editor.start(testenv::program("vexa1je3"), {"/C", "/mc"}));
    EXPECT_EQ(editor.wait(60000), 0);
    const std::string out = clipboard();
    int lines = 0, spaces = 0;
    for (std::size_t at = 0; (at = out.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    for (std::size_t at = 0; (at = out.find("  ", at)) != std::string::npos; at += 2) ++spaces;
    EXPECT_EQ(lines, c.lines) << out;
    EXPECT_EQ(spaces, c.spaces) << out;
    EXPECT_EQ(out.find("犬"), std::string::npos) << out;
    if (!c.in.empty()) {
      EXPECT_GT(out.size(), 10u);
    }
  }
}

// /C alone: the clipboard goes into the editor, is translated by a run, and
// the English replaces it.
TEST_F(Vexa1je3, ClipboardWithTheWindowRunsAndEnds) {
  setClipboard("犬が走る。猫が寝る。");
  testenv::Child editor;
  ASSERT_TRUE(editor.start(testenv::program("vexa1je3"), {"/C"}));
  EXPECT_EQ(editor.wait(60000), 0);
  const std::string out = clipboard();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
  EXPECT_EQ(out.find("犬"), std::string::npos) << out;
}

// The command line as a table: the kind words compare in exact case and
// count only before the file name, C and MC in any case, MC alone does
// nothing, Super marks the title, and a second instance given a file is
// not refused. Each start translates what it opened (/AS first), so the
// sentences translated show what was opened and how.
TEST_F(Vexa1je3, CommandLines) {
  // Plain text under a translation document's name: read as text only when
  // the kind word says so (by its extension it is no document).
  const std::string doc = folders_.root() + "/notes.jdp";
  ASSERT_TRUE(plat::writeFileAtomic(doc, "犬が走る。猫が寝る。\n私は本を読む。\n", 0644));
  const std::string three = "1 文目から 3 文目まで翻訳しました。";
  struct Case {
    std::vector<std::string> args;
    const char* translated;   // the end of the run, or null: no run within the wait
    bool window;              // a frame comes up
    const char* title;        // the frame's title, when given
  };
  const Case cases[] = {
      {{"/AS", "/FILE_TEXT", doc}, three.c_str(), true, nullptr},
      {{"/AS", doc, "/FILE_TEXT"}, nullptr, true, nullptr},     // the word last: the file is not opened
      {{"/AS", "/file_text", doc}, nullptr, true, nullptr},     // not the word: by extension, no document
      {{"/MC"}, nullptr, true, nullptr},                        // MC alone: the plain window
      {{"/c", "/mc"}, nullptr, false, nullptr},                 // clipboard mode, no window, exit 0
      {{"/Super"}, nullptr, true, "無題 - VexaJE (特許用)"},
  };
  setClipboard("犬が走る。");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    testenv::Child editor;
    ASSERT_TRUE(editor.start(testenv::program("vexa1je3"), c.args));
    if (!c.window) {
      EXPECT_EQ(editor.wait(60000), 0);
      EXPECT_EQ(FindWindow("Vexa1JeV3Class", nullptr), 0u);
      continue;
    }
    HWND main = waitWindow(20000);
    ASSERT_NE(main, 0u);
    if (c.translated) EXPECT_TRUE(waitStatus(editor, c.translated, 30000));
    else EXPECT_FALSE(waitStatus(editor, three, 1500));
    if (c.title) {
      EXPECT_EQ(FindWindow("Vexa1JeV3Class", c.title), main);
    }
    ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
    // A translated document asks to be saved: unanswered here, so it ends by its id.
    if (editor.wait(c.translated ? 1000 : 20000) == -1) editor.kill(SIGKILL);
    editor.wait(5000);
    for (int i = 0; i < 100 && FindWindow("Vexa1JeV3Class", nullptr); ++i) usleep(50000);
  }

  // A second instance given a file runs beside the first.
  testenv::Child first;
  ASSERT_TRUE(first.start(testenv::program("vexa1je3"), {}));
  HWND main = waitWindow(20000);
  ASSERT_NE(main, 0u);
  testenv::Child second;
  ASSERT_TRUE(second.start(testenv::program("vexa1je3"), {"/AS", "/FILE_TEXT", doc}));
  EXPECT_TRUE(waitStatus(second, three, 30000));
  EXPECT_EQ(second.wait(200), -1);
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  EXPECT_EQ(first.wait(20000), 0);
}

}  // namespace
