// The saved settings in the running program: the font, the mark colours,
// the tool-bar layout and the window's place applied at the start; the
// settings sheet's choices reaching the open window and coming back after a
// restart; a dictionary of the saved list that is gone; and a save into a
// folder the user cannot write.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

// The quote characters of the profile reach the editor control at the
// start: with RefCut set they leave the starts of imported lines (a quoted
// mail), without it they stay.
TEST_F(Settings, TheProfilesQuoteCharactersAreStrippedFromImportedLines) {
  ::unsetenv("DISPLAY");
  const std::string sample = writeSample({">犬が走る。", "|猫が寝る。"});
  const std::string saved = folders_.root() + "/sample.jdp";
  for (std::uint32_t cut : {1u, 0u}) {
    SCOPED_TRACE(cut);
    setInt("BROWSER", "RefCut", cut);
    ASSERT_TRUE(editor_.start(testenv::program("vexa1je3"), {"/FILE_TEXT", "/AS", sample}));
    ASSERT_TRUE(waitStatus(editor_, "1 文目から 2 文目まで翻訳しました。", 30000));
    main_ = waitWindow(5000);
    ASSERT_NE(main_, 0u);
    plat::removeFile(saved);
    ASSERT_TRUE(PostMessage(main_, WM_COMMAND, ID_FILE_SAVE, 0));
    for (int i = 0; i < 200 && !plat::isRegularFile(saved); ++i) usleep(25000);
    ASSERT_NO_FATAL_FAILURE(exitEditor());
    textlib::WorkStoreSetFolder((folders_.root() + "/").c_str());
    textlib_test::TestHost host(9);
    ASSERT_EQ(textlib::ReadTranslationFile(host, saved.c_str(), 0, 0), 2);
    EXPECT_EQ(host.Text(1, 0), cut ? "犬が走る。" : ">犬が走る。");
    EXPECT_EQ(host.Text(2, 0), cut ? "猫が寝る。" : "|猫が寝る。");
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

// The editor with its standard error on the same pipe as its status lines
// (the class library logs each box there, with its answer when nobody can
// give one).
bool startLogged(testenv::Child& c, const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> sh = {"-c", "exec \"$0\" \"$@\" 2>&1", program};
  sh.insert(sh.end(), args.begin(), args.end());
  return c.start("/bin/sh", sh);
}

// Output lines until one holds `want` (UTF-8 for the log, Shift-JIS for
// status lines); the lines read go to `seen`.
bool untilLine(testenv::Child& c, const std::string& want, int timeoutMs, std::vector<std::string>* seen) {
  std::string line;
  for (int waited = 0; waited < timeoutMs; waited += 200) {
    if (!c.readLine(line, 200)) continue;
    seen->push_back(line);
    if (line.find(want) != std::string::npos) return true;
  }
  return false;
}

std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// A saved list naming a dictionary that is gone: the start says so with the
// dictionary's path, drops it, says that the settings changed and writes the
// shorter list back; the editor then runs. Headless the boxes answer
// themselves; on an X server they wait for the user, who answers them.
class MissingDictionary : public Vexa1je3, public ::testing::WithParamInterface<bool> {
 protected:
  uitest::Xvfb x_;
};

TEST_P(MissingDictionary, IsReportedDroppedAndTheShorterListSaved) {
  UITEST_USE_BACKEND(x_, GetParam());
  const std::string gone = install_ + "dic/gone";
  setInt("DICT", "KIND0", 2);
  setText("DICT", "PATH0", install_ + "dic/user");
  setInt("DICT", "KIND1", 3);
  setText("DICT", "PATH1", gone);
  setInt("DICT", "KIND2", 1);
  setText("DICT", "PATH2", "基本語辞書");
  setInt("DICT", "KIND3", 0);
  const std::string sample = writeSample({"犬が走る。"});
  testenv::Child editor;
  ASSERT_TRUE(startLogged(editor, testenv::program("vexa1je3"), {"/FILE_TEXT", "/AS", sample}));
  std::vector<std::string> seen;
  const std::string path = gone;  // ASCII: the same bytes in the log's UTF-8
  auto answer = [&] {
    if (!GetParam()) return;
    int w = 0;
    ASSERT_TRUE(xtest::WaitWindowNamed("VexaJE", 10000, nullptr, nullptr, &w));
    ASSERT_TRUE(xtest::ClickInWindow("VexaJE", w / 2, 4));
    ASSERT_TRUE(xtest::PressKey("Return"));
  };
  ASSERT_TRUE(untilLine(editor, utf8(u8"辞書(") + path + utf8(u8")が開けません。"), 30000, &seen));
  ASSERT_NO_FATAL_FAILURE(answer());
  ASSERT_TRUE(untilLine(editor, utf8(u8"辞書設定は変更されました。"), 30000, &seen));
  ASSERT_NO_FATAL_FAILURE(answer());
  ASSERT_TRUE(untilLine(editor, "status: 1 文目を翻訳しました。", 30000, &seen));
  for (const std::string& l : seen) EXPECT_EQ(l.find(utf8(u8"基本辞書が開けません")), std::string::npos) << l;

  EXPECT_EQ(number("DICT", "KIND0"), 2u);
  EXPECT_EQ(text("DICT", "PATH0"), install_ + "dic/user");
  EXPECT_EQ(number("DICT", "KIND1"), 1u);
  EXPECT_EQ(number("DICT", "KIND2"), 0u);
  HWND main = waitWindow(5000);
  ASSERT_NE(main, 0u);
  // The document is the translated sample: Exit asks whether to save it.
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  if (GetParam()) {
    int w = 0, h = 0;
    ASSERT_TRUE(xtest::WaitWindowNamed("VexaJE", 10000, nullptr, nullptr, &w, &h));
    ASSERT_TRUE(xtest::ClickInWindow("VexaJE", w / 2, 4));
    ASSERT_TRUE(xtest::PressKey("Tab"));      // はい -> いいえ
    ASSERT_TRUE(xtest::PressKey("Return"));
    EXPECT_EQ(editor.wait(20000), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, MissingDictionary, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "OnX" : "Headless"; });

// Saving into a folder the user cannot write: the writer's message, the
// document still changed (Exit asks), no file left there and an older
// document intact. Headless the document opened from that folder is saved
// in place; on an X server the user saves another one there with Save As.
// Permissions do not stop root: run as root, the test runs itself again as
// the unprivileged user 65534 and passes when that run does.
class ReadOnlyFolder : public Vexa1je3, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) Vexa1je3::SetUp();
  }
  uitest::Xvfb x_;
};

TEST_P(ReadOnlyFolder, ASaveThereFailsAndLeavesTheDocumentChangedAndTheFolderAsItWas) {
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
    const ::testing::TestInfo* me = ::testing::UnitTest::GetInstance()->current_test_info();
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    testenv::Child run;
    ASSERT_TRUE(run.start("/usr/bin/setpriv",
                          {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1",
                           self, std::string("--gtest_filter=") + me->test_suite_name() + "." + me->name()}));
    const std::string out = run.readAll(180000);
    EXPECT_EQ(run.wait(10000), 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
    return;
  }
  const bool onX = GetParam();
  UITEST_USE_BACKEND(x_, onX);
  const std::string folder = folders_.root() + "/readonly";
  const std::string open = onX ? folders_.root() + "/a.txt" : folder + "/a.txt";
  ASSERT_TRUE(plat::makeDirs(folder));
  const std::string source = "犬が走る。\n猫が寝る。\n", older = "an older document\n";
  ASSERT_TRUE(plat::writeFileAtomic(open, source, 0644));
  if (!onX) {
    ASSERT_TRUE(plat::writeFileAtomic(folder + "/a.jdp", older, 0666));
  }
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  struct Writable {   // so that the folders can be removed after the test
    std::string path;
    ~Writable() { chmod(path.c_str(), 0755); }
  } writable{folder};
  ASSERT_NE(access(folder.c_str(), W_OK), 0);
  std::vector<std::string> before;
  for (const auto& e : std::filesystem::directory_iterator(folder)) before.push_back(e.path().filename().string());

  testenv::Child editor;
  ASSERT_TRUE(startLogged(editor, testenv::program("vexa1je3"), {"/FILE_TEXT", "/AS", open}));
  std::vector<std::string> seen;
  ASSERT_TRUE(untilLine(editor, "status: 1 文目から 2 文目まで翻訳しました。", 60000, &seen));
  HWND main = waitWindow(5000);
  ASSERT_NE(main, 0u);
  // A box of the user's, answered with its default button.
  auto answer = [&](const std::vector<unsigned long>& known) {
    const unsigned long box = xtest::WaitNewWindow(known);
    ASSERT_NE(box, 0u);
    usleep(200000);
    ASSERT_TRUE(xtest::KeyChord({"Return"}));
  };
  unsigned long frame = 0;
  if (onX) {
    ASSERT_TRUE(xtest::WaitMapped(1));
    const xtest::MappedWindow f = xtest::MappedWindows()[0];
    frame = f.id;
    ASSERT_TRUE(xtest::PointerTo(f.x + f.width / 2, f.y + f.height / 2, false));
    ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_FILE_SAVE_AS, 0));
    const unsigned long saveAs = xtest::WaitNewWindow({frame});   // its name field focused
    ASSERT_NE(saveAs, 0u);
    usleep(200000);
    ASSERT_TRUE(xtest::KeyChord({"End"}));
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(xtest::KeyChord({"BackSpace"}));   // "a.jdp" goes
    ASSERT_TRUE(xtest::TypeText(folder + "/b.jdp"));
    ASSERT_TRUE(xtest::KeyChord({"Return"}));
  } else {
    ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_FILE_SAVE, 0));
  }
  ASSERT_TRUE(untilLine(editor, utf8(u8"ファイルが開けないか見つかりませんでした。"), 20000, &seen));
  if (onX) {
    ASSERT_NO_FATAL_FAILURE(answer({frame}));
  }

  // Still changed: Exit asks to save it. Unanswered headless (the window
  // stays); answered No on the X server (the editor ends).
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0));
  ASSERT_TRUE(untilLine(editor, ".jdp" + utf8(u8" への変更を保存しますか"), 20000, &seen));
  if (onX) {
    ASSERT_NE(xtest::WaitNewWindow({frame}), 0u);
    usleep(200000);
    ASSERT_TRUE(xtest::KeyChord({"Tab"}));   // はい -> いいえ
    ASSERT_TRUE(xtest::KeyChord({"Return"}));
    EXPECT_EQ(editor.wait(20000), 0);
  } else {
    EXPECT_EQ(editor.wait(500), -1);
  }

  std::vector<std::string> after;
  for (const auto& e : std::filesystem::directory_iterator(folder)) after.push_back(e.path().filename().string());
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
  if (!onX) {
    EXPECT_EQ(plat::readFile(folder + "/a.jdp").value_or(""), older);
  }
  EXPECT_EQ(plat::readFile(open).value_or(""), source);
}

INSTANTIATE_TEST_SUITE_P(Backends, ReadOnlyFolder, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "SaveAsOnX" : "SaveHeadless"; });

}  // namespace
