// The settings store over a private registry: installation paths, window
// placement and dialog rectangles, fonts and colours, the groups' Load and
// Apply steps through a recording double, and profile values of the wrong
// kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor_app/profile.h"
#include "editor_app/settings.h"
#include "message_double.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "settings_double.h"
#include "test_env.h"

namespace {

using namespace editor;
using editortest::RecordingLinks;
using editortest::RecordingPresenter;
using Calls = std::vector<std::string>;

// Works without a server. Settings are read from and written to a private registry, and what Apply
// would do to windows and components is recorded as text in links.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    R = folders_.root();
    // The machine-wide folder is redirected into the private one, so a real installation on the
    // computer cannot supply values.
    setenv("WELM_INSTALL", (R + "/machine").c_str(), 1);
    ASSERT_TRUE(plat::makeDirs(R + "/machine/etc"));
    ASSERT_TRUE(plat::makeDirs(R + "/inst/bin"));
    s.SetLinks(&links);
  }
  // The variable belongs to the whole process and would outlive the private folder it points to,
  // so it is removed for the tests that follow.
  void TearDown() override { unsetenv("WELM_INSTALL"); }
  // Creates a small file along with its folders. Callers wrap it in ASSERT_NO_FATAL_FAILURE
  // because a failed assertion here returns from this helper but not from the test.
  void file(const std::string& path) {
    ASSERT_TRUE(plat::makeDirs(plat::pathDir(path)));
    ASSERT_TRUE(plat::writeFileAtomic(path, "x"));
  }
  testenv::PrivateFolders folders_;
  std::string R;
  RecordingPresenter boxes;
  RecordingLinks links;
  CEditorSettings s;
};

TEST_F(SettingsTest, InstallPathsFromTheProgramsFolder) {
  ASSERT_NO_FATAL_FAILURE(file(R + "/vexa1ej3/bin/vexa1ej3"));
  ASSERT_NO_FATAL_FAILURE(file(R + "/kalvish/Kalvish.exe"));
  // The folder in capitals is a separate one on a file system that tells case apart; it serves the
  // row showing that the bin folder's name is matched without regard to case.
  ASSERT_TRUE(plat::makeDirs(R + "/inst/BIN"));
  ASSERT_TRUE(plat::makeDirs(R + "/cabin"));
  ASSERT_NO_FATAL_FAILURE(file(R + "/afile"));
  // The dictionary program's folder comes from this machine-wide value, and the program's file
  // name is added to it.
  ASSERT_EQ(plat::regSetString(plat::RegRoot::LocalMachine, "Software\\Oskarde\\Tarnwell\\Yvolo", "InstallPath",
                               R + "/kalvish"),
            plat::REG_OK);
  // Traced for the first row: R/inst/bin/vexa1je3 loses its name and bin, leaving the root
  // R/inst/, and the common folder lies beside the root as R/common/. A SYSTEM value replaces this
  // derivation entirely, so a bad one fails even when the module path is good.
  struct Case {
    std::string module, system;  // SYSTEM SYSTEM, or "" for none
    int result;
    std::string root, common;
  } cases[] = {
      {R + "/inst/bin/vexa1je3", "", 1, R + "/inst/", R + "/common/"},
      {R + "/inst/BIN/vexa1je3", "", 1, R + "/inst/", R + "/common/"},
      {"/bin/vexa1je3", "", 1, "/", ""},                        // the file system's root: no common folder
      {R + "/inst/vexa1je3", "", 0, "", ""},                    // not in a bin folder
      {R + "/cabin/vexa1je3", "", 0, "", ""},                   // a name that only ends in "bin"
      {"vexa1je3", "", 0, "", ""},
      {R + "/inst/vexa1je3", R + "/inst/", 1, R + "/inst/", R + "/common/"},  // SYSTEM names the root
      {R + "/inst/bin/vexa1je3", R + "/missing/", 0, "", ""},  // a root that does not exist
      {R + "/inst/bin/vexa1je3", R + "/afile", 0, "", ""},     // a root that is a file
  };
  for (const Case& c : cases) {
    // A new object per row, so that a failing row cannot pass on paths left by the row before.
    CEditorSettings t;
    t.SetLinks(&links);
    links.module = c.module;
    boxes.boxes.clear();
    // The registry outlives the row, so a row without SYSTEM has to delete the value an earlier
    // row may have stored.
    if (c.system.empty())
      plat::regDeleteValue(plat::RegRoot::CurrentUser, Profile::SectionKey("SYSTEM"), "SYSTEM");
    else
      ASSERT_TRUE(Profile::WriteString("SYSTEM", "SYSTEM", c.system));
    EXPECT_EQ(t.LoadInstallPaths(), c.result) << c.module << " " << c.system;
    if (c.result) {
      EXPECT_EQ(t.m_root, c.root) << c.module;
      EXPECT_EQ(t.m_commonFolder, c.common) << c.module;
      // RootCopy is static and is compared right after the load, while it still holds this row's
      // root.
      EXPECT_STREQ(CEditorSettings::RootCopy(), c.root.c_str());
      EXPECT_TRUE(boxes.boxes.empty());
    } else {
      ASSERT_EQ(boxes.texts(), Calls{"設定が異常です。"}) << c.module;
      EXPECT_EQ(boxes.boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
    }
  }
  links.module = R + "/inst/bin/vexa1je3";
  // The last row left SYSTEM pointing at a plain file, which would make this load fail.
  plat::regDeleteValue(plat::RegRoot::CurrentUser, Profile::SectionKey("SYSTEM"), "SYSTEM");
  ASSERT_EQ(s.LoadInstallPaths(), 1);
  // The sibling editor and the dictionary program were created at the top of the test, so their
  // paths are filled in. Nothing was created for the other two, and they stay empty rather than
  // naming files that do not exist.
  EXPECT_EQ(s.m_siblingEditorPath, R + "/vexa1ej3/bin/vexa1ej3");
  EXPECT_EQ(s.m_ownEditorPath, "");
  EXPECT_EQ(s.m_dictProgramPath, R + "/kalvish/Kalvish.exe");
  EXPECT_EQ(s.m_dictCommandPath, "");
}

TEST_F(SettingsTest, MainWindowPlacementDefaultsPartsAndRoundTrip) {
  s.LoadMainWindowPlacement();
  const WINDOWPLACEMENT& p = s.m_mainPlacement;
  // 44 is the size of the Win32 structure: three 4-byte numbers, two points of 8 bytes and a
  // rectangle of 16.
  EXPECT_EQ(p.length, 44u);
  EXPECT_EQ(p.flags, 1u);
  EXPECT_EQ(p.showCmd, 1u);
  EXPECT_EQ(p.rcNormalPosition.left, 50);
  EXPECT_EQ(p.rcNormalPosition.top, 50);
  EXPECT_EQ(p.rcNormalPosition.right, 640);
  EXPECT_EQ(p.rcNormalPosition.bottom, 512);

  // Scanning stops at the x, so 2, 3 and -4 are taken and the 9 behind it is not reached.
  ASSERT_TRUE(Profile::WriteString("CORDINATE", "MAINWNDPLACE", "2,3,-4,x,9"));  // three items
  CEditorSettings t;
  // Set beforehand to show that an item the text does not supply keeps the member's value.
  t.m_mainPlacement.ptMinPosition.y = 77;
  t.LoadMainWindowPlacement();
  EXPECT_EQ(t.m_mainPlacement.flags, 2u);
  EXPECT_EQ(t.m_mainPlacement.showCmd, 3u);
  EXPECT_EQ(t.m_mainPlacement.ptMinPosition.x, -4);
  EXPECT_EQ(t.m_mainPlacement.ptMinPosition.y, 77);
  // The built-in 640 applies when there is no stored text at all; a text that is merely cut short
  // does not bring it in.
  EXPECT_EQ(t.m_mainPlacement.rcNormalPosition.right, 0);

  t.m_mainPlacement.rcNormalPosition = RECT{-10, 20, 300, 400};
  t.SaveMainWindowPlacement(0);
  // Ten numbers are stored: flags, show command, the two points and the rectangle. The length is
  // left out. The 77 that was never in the text is now saved from the member.
  EXPECT_EQ(Profile::GetString("CORDINATE", "MAINWNDPLACE", ""), "2,3,-4,77,0,0,-10,20,300,400");
  CEditorSettings u;
  u.LoadMainWindowPlacement();
  // A negative left edge survives here, unlike in the dialog rectangles below, which are checked
  // against the screen.
  EXPECT_EQ(u.m_mainPlacement.rcNormalPosition.left, -10);
  EXPECT_EQ(u.m_mainPlacement.rcNormalPosition.bottom, 400);
}

// A rectangle is stored if it has a positive width and height, does not start left of 0, and ends
// no further than the screen's width and height. The edge itself is allowed: 1024 is kept and 1025
// is not.
TEST_F(SettingsTest, DialogRectanglesMustLieOnTheScreen) {
  struct Case {
    RECT r;
    bool kept;
  } cases[] = {
      {{0, 0, 1024, 768}, true},     // right at the screen width
      {{10, 10, 1025, 700}, false},  // one pixel beyond
      {{10, 10, 500, 769}, false},
      {{-1, 10, 500, 700}, false},
      {{10, 300, 500, 300}, false},  // empty
      {{500, 10, 400, 700}, false},  // inverted
      {{100, 200, 300, 400}, true},
  };
  for (const Case& c : cases) {
    // Without this, values saved by an earlier row would be found and a rejected rectangle would
    // look as if it had been kept.
    plat::regDeleteKey(plat::RegRoot::CurrentUser, Profile::SectionKey("CORDINATE"));
    editortest::TestWindow w;
    w.wp.rcNormalPosition = c.r;
    s.SaveWindowRect("DVIEW", w);
    // The default 0xFFFFFFFF stands for "no such value", since 0 is a legitimate top edge, as in
    // the first row.
    EXPECT_EQ(Profile::GetInt("CORDINATE", "DVIEW_TOP", 0xFFFFFFFF) != 0xFFFFFFFF, c.kept) << c.r.right;
    editortest::TestWindow back;
    EXPECT_EQ(s.RestoreWindowRect("DVIEW", back), c.kept ? 1 : 0);
    if (c.kept) {
      EXPECT_EQ(back.wp.rcNormalPosition.right, c.r.right);
      EXPECT_EQ(back.wp.rcNormalPosition.top, c.r.top);
    }
  }
  // A saved rectangle off a smaller screen is not applied.
  ASSERT_TRUE(Profile::Write("CORDINATE", {ProfileValue::Int("GAKEN_TOP", 0), ProfileValue::Int("GAKEN_LEFT", 0),
                                           ProfileValue::Int("GAKEN_BOTTOM", 700), ProfileValue::Int("GAKEN_RIGHT", 900)}));
  links.screen = POINT{800, 600};
  editortest::TestWindow w;
  EXPECT_EQ(s.RestoreWindowRect("GAKEN", w), 0);
}

TEST_F(SettingsTest, AFaceNameWithBlanksSurvivesThroughItsOwnValue) {
  s.m_editorFont.lfHeight = -13;
  s.m_editorFont.lfWeight = 400;
  s.m_editorFont.lfCharSet = 128;
  s.m_editorFont.lfItalic = 1;  // not stored
  std::strcpy(s.m_editorFont.lfFaceName, "IPA Gothic Mono");
  s.m_colorHtml = 0x123456;
  s.ApplyFontColor(1);
  // The charset 128 follows the weight 400 directly because the italic, underline and strikeout
  // flags are not stored. With the face name the text has eleven items.
  EXPECT_EQ(Profile::GetString("FONT", "szFont", ""), "-13,0,0,0,400,128,0,0,0,0,IPA Gothic Mono");
  // A COLORREF holds red in its lowest byte. The marks get 123456 as it is, while the HTML line
  // colour is sent with red and blue exchanged, as 563412.
  EXPECT_EQ(links.take(), (Calls{"SetFont -13 IPA Gothic Mono", "SetMarkColors 0 0 0 123456", "SetHtmlLineColor 563412"}));

  // A new object, so that what is checked next can only have come from the profile.
  CEditorSettings t;
  t.SetLinks(&links);
  t.LoadFontColor();
  EXPECT_STREQ(t.m_editorFont.lfFaceName, "IPA Gothic Mono");
  EXPECT_EQ(t.m_editorFont.lfItalic, 0);
  EXPECT_EQ(t.m_editorFont.lfHeight, -13);
  EXPECT_EQ(t.m_colorHtml, 0x123456u);
  // Without its own value the face ends at the first blank.
  ASSERT_TRUE(Profile::WriteString("FONT", "szFontName", ""));
  t.LoadFontColor();
  EXPECT_STREQ(t.m_editorFont.lfFaceName, "IPA");

  // Strings that do not scan into eleven items, and a number where the text
  // belongs, give the system font.
  const LOGFONT system = links.SystemFont();
  // In turn: nothing, too few items, ten numbers with no face, a letter in place of the tenth
  // number, and a first number too large for 32 bits. A partly readable text is rejected as a
  // whole, unlike the window placement, which uses what it could read.
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5,6,7,8,9,10,", "1,2,3,4,5,6,7,8,9,x,F", "99999999999,2,3,4,5,6,7,8,9,10,F"}) {
    ASSERT_TRUE(Profile::WriteString("FONT", "szFont", bad));
    t.LoadFontColor();
    EXPECT_EQ(t.m_editorFont, system) << bad;
  }
  ASSERT_TRUE(Profile::WriteInt("FONT", "szFont", 5));
  t.LoadFontColor();
  EXPECT_EQ(t.m_editorFont, system);
}

TEST_F(SettingsTest, DefaultsComeFromTheMachineWhenTheUserHasNoneAndWrongKindsReadAsDefaults) {
  // Nothing is stored yet for the user or for the machine, so these loads yield the built-in
  // defaults.
  CEditorSettings t;
  t.SetLinks(&links);
  t.LoadFontColor();
  t.LoadBarSettings();
  t.LoadMode();
  t.LoadWebOptions();
  t.LoadCacheOptions();
  t.LoadPalette();
  t.LoadSpell();
  EXPECT_EQ(t.m_colorF1, 0xC0C0C0u);
  EXPECT_EQ(t.m_colorStay, 0xFF0000u);
  EXPECT_EQ(t.m_barButtons[7], 1);
  EXPECT_EQ(t.m_barButtons[9], 0);
  EXPECT_EQ(t.m_refStr, ">|");
  EXPECT_EQ(t.m_webOptions[5], 5);
  EXPECT_EQ(t.m_tranCacheMask, 0xFFFF);
  EXPECT_EQ(t.m_paletteKeep, 1);
  // Reads create no keys.
  EXPECT_FALSE(plat::regKeyExists(plat::RegRoot::CurrentUser, "Software\\Welm"));

  std::string machine = Profile::SectionKey("COLOR");
  // F1 is set for the machine alone, F2 for both. The machine's F1 is used, but the user's own F2
  // hides the machine's.
  ASSERT_EQ(plat::regSetDword(plat::RegRoot::LocalMachine, machine, "F1", 0x111111), plat::REG_OK);
  ASSERT_EQ(plat::regSetDword(plat::RegRoot::LocalMachine, machine, "F2", 0x222222), plat::REG_OK);
  ASSERT_TRUE(Profile::WriteInt("COLOR", "F2", 0x333333));
  // Three values of the wrong kind: text where a number belongs, a number where text belongs, and
  // raw bytes where a number belongs. None is converted: the "2" does not become layout 2, and the
  // loads give 0, <S> and 1.
  ASSERT_TRUE(Profile::WriteString("DISPLAY", "BARDISP", "2"));
  ASSERT_TRUE(Profile::WriteInt("MODE", "sSyugo", 7));
  ASSERT_EQ(plat::regSetBinary(plat::RegRoot::CurrentUser, Profile::SectionKey("MODE"), "YakuSyugo", "\x03"),
            plat::REG_OK);
  t.LoadFontColor();
  t.LoadBarSettings();
  t.LoadMode();
  EXPECT_EQ(t.m_colorF1, 0x111111u);
  EXPECT_EQ(t.m_colorF2, 0x333333u);
  EXPECT_EQ(t.m_barLayout, 0);
  EXPECT_EQ(t.m_sSyugo, "<S>");
  EXPECT_EQ(t.m_yakuSyugo, 1);
}

TEST_F(SettingsTest, BarLayoutsSpellingAndTheGrammarKitStartedOnce) {
  struct Case {
    int layout;
    Calls calls;
  } cases[] = {
      {0, {"ShowToolBar 32 30 39 36 128", "RelayoutFrame"}},
      {1, {"ShowToolBar 16 15 23 21 133", "RelayoutFrame"}},
      {2, {"ShowToolBar 32 13 39 19 136", "RelayoutFrame"}},
      {3, {"HideToolBar", "RelayoutFrame"}},
      {7, {"RelayoutFrame"}},  // other values leave the bar, the layout is still redone
  };
  for (const Case& c : cases) {
    s.m_barLayout = c.layout;
    s.ApplyBarSettings(1);
    // Taking the calls also empties the record, so the next row is compared with its own calls
    // alone.
    EXPECT_EQ(links.take(), c.calls) << c.layout;
    EXPECT_EQ(Profile::GetInt("DISPLAY", "BARDISP", 99), static_cast<std::uint32_t>(c.layout));
  }
  s.m_commonFolder = "/c/common/";
  s.m_spellLevel = 2;
  s.ApplySpell(1);
  // The second call finds the grammar component already open and only changes its level. Being
  // made without saving, it leaves the stored level at 2.
  s.m_spellLevel = 1;
  s.ApplySpell(0);
  EXPECT_EQ(links.take(), (Calls{"GcsOpen /c/common/ 2 104", "GcsSetLevel 1"}));
  EXPECT_EQ(Profile::GetInt("SPELL", "LEVEL", 9), 2u);
}

TEST_F(SettingsTest, BrowserWebOptionsPaletteAndExamples) {
  // An empty program path: no message, the link is tried with it.
  s.m_browserKind = 1;
  // An empty path is not treated as a missing program; the failure comes from the link's result,
  // so the text differs from the one shown below.
  links.brwsResult = 0;  // the link's stand-in: not started
  EXPECT_EQ(s.ApplyBrowser(0), 0);
  EXPECT_EQ(links.take(), (Calls{"BrwsOpen 1 [] 0 0"}));
  EXPECT_EQ(boxes.texts(), Calls{"ブラウザを使用できません"});
  // A program that is missing: warning 40494 and no browser.
  boxes.boxes.clear();
  links.palette = true;
  s.m_iePath = R + "/nothere.exe";
  EXPECT_EQ(s.ApplyBrowser(0), 1);
  // The kind falls back to 2 by itself and the call still counts as a success, because running
  // without a browser is a valid state. The palette is on screen, so its buttons are redone and it
  // is hidden and shown again.
  EXPECT_EQ(s.m_browserKind, 2);
  EXPECT_EQ(boxes.texts(), Calls{"ブラウザが見つかりません。"});
  EXPECT_EQ(links.take(), (Calls{"PaletteApplyButtons", "PaletteShow 0", "PaletteShow 1"}));
  // Repeated with saving, since the first call changed the member but was not asked to store it.
  EXPECT_EQ(s.ApplyBrowser(1), 1);
  EXPECT_EQ(Profile::GetInt("BROWSER", "TYPE", 9), 2u);
  // Discards the calls of the repeat, so that the later comparison starts from an empty record.
  links.take();

  // The App Paths entry counts only when its file exists.
  ASSERT_NO_FATAL_FAILURE(file(R + "/ie/iexplore"));
  std::string app = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
  ASSERT_EQ(plat::regSetString(plat::RegRoot::LocalMachine, app + "IEXPLORE.EXE", "", R + "/ie/iexplore"), plat::REG_OK);
  ASSERT_EQ(plat::regSetString(plat::RegRoot::LocalMachine, app + "Other.exe", "", R + "/gone"), plat::REG_OK);
  links.browsers = {"Other.exe"};
  EXPECT_EQ(s.LoadBrowserPaths(), 1);
  // The load brings the kind back to 1 although 2 was saved a moment ago, now that a browser file
  // exists.
  EXPECT_EQ(s.m_browserKind, 1);
  EXPECT_EQ(s.m_iePath, R + "/ie/iexplore");
  // The second browser has an entry too, but it points at R/gone, which was not created, so its
  // path stays empty.
  EXPECT_EQ(s.m_netscapePath, "");

  s.LoadWebOptions();
  // The link receives 1, while the profile keeps the whole number, so nothing above the low part
  // is lost on saving.
  s.m_refCut = 0x10001;
  EXPECT_EQ(s.ApplyWebOptions(1), 1);
  EXPECT_EQ(links.take(), (Calls{"SetQuoteChars 1 >|"}));
  EXPECT_EQ(Profile::GetInt("BROWSER", "RefCut", 0), 0x10001u);

  s.m_paletteX = 5;
  s.ApplyPalette(1);
  EXPECT_EQ(links.take(), (Calls{"PaletteApplyButtons"}));
  EXPECT_EQ(Profile::GetInt("BROWSER", "BTNX", 0), 5u);

  s.m_root = "/r/";
  s.LoadCorpus();
  // With no stored path the default is built from the root, "/r/" followed by "dic/user".
  EXPECT_EQ(s.m_exampleDictionary, "/r/dic/user");
  EXPECT_EQ(s.m_examplePageSize, 40);
  links.exampleWindow = true;
  std::strcpy(s.m_exampleFont.lfFaceName, "Ex");
  s.ApplyCorpus(1);
  // The page size goes first, and the old example dictionary is closed before the new one is
  // opened. The last two calls go to the example window, which links reports as open here.
  EXPECT_EQ(links.take(), (Calls{"CorpusSetPageSize 40", "CorpusCloseUser", "CorpusOpen /r/dic/user",
                                 "ExampleWindowSetFont Ex", "ExampleWindowCommand 1139"}));
  EXPECT_EQ(Profile::GetString("CORPUS", "USER", ""), "/r/dic/user");
}

// The extension is what follows the last dot of the last path part, compared without regard to
// case. A dot in a folder name does not count, so dir.jdp/name is text, as are unknown extensions
// and an empty path.
TEST(SettingsFileKind, FromTheExtension) {
  struct Case {
    const char* path;
    int kind;
  } cases[] = {
      {"a.jdp", FILE_TOVEL}, {"a.JDK", FILE_BRINDO}, {"dir.x/a.out", FILE_OUT}, {"a.htm", FILE_HTML},
      {"a.HTML", FILE_HTML}, {"a.ht", FILE_HTML},    {"a.jdt", FILE_SARN},      {"a.Tpl", FILE_TEMPLATE},
      {"a.txt", FILE_TEXT},  {"noext", FILE_TEXT},   {"dir.jdp/name", FILE_TEXT}, {"", FILE_TEXT},
  };
  for (const Case& c : cases) EXPECT_EQ(CEditorSettings::FileKindFromExtension(c.path), c.kind) << c.path;
}

}  // namespace
