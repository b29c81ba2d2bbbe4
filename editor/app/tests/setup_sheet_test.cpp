// The settings sheet driven as a user drives it, over a real server process:
// the subject words, a sheet that applies only the pages viewed, Reset, the
// remembered start page, the font limit, a refused page size, the dictionary
// page's Reset reaching the next translation, and a picture of each page
// under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dicbuild/compile.h"
#include "editor_app/profile.h"
#include "editor_app/quillsrv.h"
#include "editor_app/setup_sheet.h"
#include "engine/jdc.h"
#include "message_double.h"
#include "platform/fs.h"
#include "quillsrv_env.h"
#include "settings_double.h"
#include "test_dic.h"
#include "test_env.h"
#include "ui_test_util.h"
#include "xvfb.h"

namespace {

using editor::CDicItem;
using editor::CEditorSettings;
using editor::CFontColorPage;
using editor::CSetupSheet;
using editor::kDicBasic;
using editor::kDicEnd;
using editor::kDicUser;
using editor::kDicWrite;
using editor::Profile;
using editor::ProfileValue;
using editor::Quillsrv;
using editor::theSettings;
using Texts = std::vector<std::string>;

// Boxes of the class library (the range check's) are recorded and answered OK.
class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("sheettest") {}
  std::vector<std::string> boxes;
  int DoMessageBox(LPCTSTR text, UINT, UINT) override {
    boxes.emplace_back(text);
    return ::IDOK;
  }
} g_app;

// The sheet's owner; `step` runs from its queue once the sheet's modal loop
// runs (the sheet is on the screen by then).
class COwner : public CFrameWnd {
 public:
  static constexpr UINT kStep = WM_USER + 1;
  std::function<void()> step;
  // The base class deletes the frame at this point. The owner is a member of the fixture and not
  // allocated on its own, so the deletion is suppressed.
  void PostNcDestroy() override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Only the private message runs the step; everything else must reach the frame's own handling
    // for it to behave as a window.
    if (message != kStep) return CFrameWnd::WindowProc(message, wParam, lParam);
    if (step) step();
    return 0;
  }
  // Stores the step before posting, so it is in place when the message arrives. There is one slot:
  // a second call made before the first has run would replace it.
  void later(std::function<void()> f) {
    step = std::move(f);
    PostMessage(kStep);
  }
};

// Posting puts the button press in the queue, so the sheet closes after the running script has
// returned and not underneath it.
void post(CWnd* w, UINT id) { w->PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
// Acts at once, unlike post, so the line after it can already check what the click changed.
void click(CWnd* page, UINT id) { static_cast<CButton*>(page->GetDlgItem(id))->Click(); }

// The settings object under test is the program's global one and carries over from test to test.
// SetUp therefore loads it afresh and TearDown detaches it from this fixture's objects.
class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without this the sheet would open on whatever display the person running the tests has. The
    // Xvfb tests set the flag first and keep the variable.
    if (!onXvfb_) ::unsetenv("DISPLAY");
    AfxSetDriven(TRUE);
    g_app.boxes.clear();
    inst_ = folders_.root() + "/inst";
    ASSERT_NO_FATAL_FAILURE(editortest::startRealServer(inst_, &q_));
    // theSettings as start-up leaves it over an empty profile, the list
    // sent without writing the profile.
    CEditorSettings& s = theSettings;
    // Links and server are attached before the loads and applies that use them, and the root
    // before LoadDictionaries and LoadCorpus, which build their default paths from it.
    s.SetLinks(&links_);
    s.SetServer(q_.get());
    s.m_root = inst_ + "/";
    s.LoadSpell();
    s.LoadFontColor();
    s.LoadMode();
    s.LoadDictionaries();
    s.m_learningDictionary = inst_ + "/dic/learn";
    s.LoadCorpus();
    // The start page is remembered in the global settings, so without a reset a test would open on
    // the page its predecessor left.
    s.m_sheetStartPage = 0;
    s.m_grammarNotStarted = 1;
    boxes_.answer = editor::IDYES;   // create the user dictionary
    ASSERT_EQ(s.ApplyDictionaries(0, 1), 1);
    s.ApplyMode(0);
    // The start-up steps above left boxes and calls of their own. Clearing them lets a test claim
    // that the sheet caused none.
    boxes_.boxes.clear();
    links_.calls.clear();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  }
  void TearDown() override {
    owner_.DestroyWindow();
    // theSettings outlives the fixture, while the server connection and the recording links are
    // about to be destroyed with it, so its pointers to them are cleared.
    theSettings.SetServer(nullptr);
    theSettings.SetLinks(nullptr);
    AfxSetDriven(FALSE);
  }
  // Opens a sheet, lets the script act on it once it is shown, and returns the identifier of the
  // button that closed it. The script must end by posting a button, or the modal loop would not
  // return.
  int run(const std::function<void(CSetupSheet*)>& script, int spellFirst = 0) {
    CSetupSheet sheet(&owner_);
    sheet.onShown = script;
    return sheet.Run(spellFirst);
  }
  std::string translate(const char* text) {
    char out[1024] = {};
    editor::LONG len = sizeof out;
    // A non-fatal check, because a fatal one cannot be used in a function that returns a value.
    EXPECT_EQ(q_->TranslateSimple(0, text, &len, out, nullptr, 0), 0) << text;
    return out;
  }
  // A profile value no step writes is still missing.
  static bool written(const char* section, const char* key) {
    // Both reads are needed: a number read as text, or text read as a number, comes back as the
    // default. A value counts as absent when both defaults return.
    return Profile::GetInt(section, key, 12345) != 12345 || Profile::GetString(section, key, "?") != "?";
  }

  bool onXvfb_ = false;
  testenv::PrivateFolders folders_;
  editortest::RecordingPresenter boxes_;
  editortest::RecordingLinks links_;
  std::string inst_;
  std::unique_ptr<Quillsrv> q_;
  COwner owner_;
};

TEST_F(SheetTest, ATypedSubjectIsStoredByItsBuiltInNumberLetterCaseCounted) {
  // The rows build on each other. "she" is fifth among the built-in words, so 5 is stored. "She"
  // matches none and becomes the user's own word with number 0. "I" then stores 1 and leaves that
  // own word "She" as it was.
  struct Case { const char* typed; int iSyugo; const char* sSyugo; } cases[] = {
      {"she", 5, "<S>"}, {"She", 0, "She"}, {"I", 1, "She"}, {"ぼく", 0, "ぼく"}};
  for (const Case& c : cases) {
    ASSERT_EQ(run([&](CSetupSheet* s) {
                EXPECT_EQ(s->GetActiveIndex(), 0);
                s->m_modePage.GetDlgItem(1050)->SetWindowText(c.typed);
                post(s, IDOK);
              }),
              IDOK);
    EXPECT_EQ(theSettings.m_iSyugo, c.iSyugo) << c.typed;
    EXPECT_EQ(theSettings.m_sSyugo, c.sSyugo) << c.typed;
    EXPECT_EQ(Profile::GetInt("MODE", "iSyugo", 99), static_cast<std::uint32_t>(c.iSyugo)) << c.typed;
  }
  // The combo offers the user's own word first, then the seven built-in ones.
  ASSERT_EQ(run([&](CSetupSheet* s) {
              auto* combo = static_cast<CComboBox*>(s->m_modePage.GetDlgItem(1050));
              // One own word and seven built-in ones. The own word takes index 0, so a built-in
              // word's index equals its number, and index 5 is "she".
              EXPECT_EQ(combo->GetCount(), 8);
              CString t;
              combo->GetWindowText(t);
              EXPECT_STREQ(t.c_str(), "ぼく");
              combo->GetLBText(5, t);
              EXPECT_STREQ(t.c_str(), "she");
              post(s, IDCANCEL);
            }),
            IDCANCEL);
}

TEST_F(SheetTest, ASubjectNumberOutOfRangeShowsAndKeepsTheUsersOwnWord) {
  // 99 is a number no built-in word has, while the own word beside it is usable.
  ASSERT_TRUE(Profile::Write("MODE", {ProfileValue::Int("iSyugo", 99), ProfileValue::Text("sSyugo", "my cat")}));
  theSettings.LoadMode();
  std::string shown;
  ASSERT_EQ(run([&](CSetupSheet* s) {
              CString t;
              s->m_modePage.GetDlgItem(1050)->GetWindowText(t);
              shown = t.c_str();
              post(s, IDOK);
            }),
            IDOK);
  EXPECT_EQ(shown, "my cat");
  // Pressing OK without touching the page repairs the number: the shown word matches no built-in
  // one, so 0 is stored for it.
  EXPECT_EQ(theSettings.m_iSyugo, 0);
  EXPECT_EQ(theSettings.m_sSyugo, "my cat");
  // The first 13 characters are "10110:" and "my cat,", which shows the own word placed ahead of
  // the built-in ones.
  EXPECT_EQ(theSettings.ModeSpecString().substr(0, 13), "10110:my cat,");
}

TEST_F(SheetTest, OnlyTheViewedModePageIsAppliedAndTheNextTranslationFollowsIt) {
  // Translated before the sheet opens, to have something to compare with under the default mode.
  const std::string before = translate("本を読む。");
  ASSERT_EQ(run([](CSetupSheet* s) {
              click(&s->m_modePage, 1063);   // omit the subject
              // A choice that makes the word list meaningless disables it at once: omitting the
              // subject turns off 1050, and having no object turns off 1041.
              EXPECT_FALSE(s->m_modePage.GetDlgItem(1050)->IsWindowEnabled());
              click(&s->m_modePage, 1055);   // no object
              EXPECT_FALSE(s->m_modePage.GetDlgItem(1041)->IsWindowEnabled());
              post(s, IDOK);
            }),
            IDOK);
  EXPECT_EQ(theSettings.m_yakuSyugo, 3);
  EXPECT_EQ(theSettings.m_yakuMokuteki, 0);
  EXPECT_EQ(Profile::GetInt("MODE", "YakuSyugo", 0), 3u);
  EXPECT_EQ(Profile::GetInt("MODE", "YakuMokuteki", 9), 0u);
  // The values belong to the four pages that were not opened, so any of them in the profile would
  // mean that such a page was applied too. The loop relies on SetUp sending the dictionary list
  // without saving it.
  for (auto [section, key] : {std::pair{"SPELL", "SPELL"}, {"FONT", "szFont"}, {"COLOR", "F1"}, {"DICT", "KIND0"},
                              {"DICT", "PATH0"}, {"CORPUS", "PAGENUM"}, {"CORPUS", "USER"}})
    EXPECT_FALSE(written(section, key)) << section << " " << key;
  EXPECT_TRUE(links_.calls.empty()) << links_.calls.front();
  EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.texts().front();
  const std::string after = translate("本を読む。");
  EXPECT_NE(after, before);
  // An omitted subject must be gone from the sentence itself; a mere difference from the first
  // translation could have other causes.
  EXPECT_EQ(after.find("I "), std::string::npos) << after;
}

TEST_F(SheetTest, ResetOnTheFontPageThenOkSavesTheSystemFontAndTheDefaultColours) {
  // Font and colours are moved away from their defaults first, otherwise a Reset that did nothing
  // would pass.
  std::strcpy(theSettings.m_editorFont.lfFaceName, "IPAGothic");
  theSettings.m_editorFont.lfHeight = -20;
  theSettings.m_colorF1 = theSettings.m_colorF2 = theSettings.m_colorHtml = theSettings.m_colorStay = 0x123456;
  theSettings.m_sheetStartPage = 3;
  bool resetOnAtStart = false, resetOnAfter = false;
  ASSERT_EQ(run([&](CSetupSheet* s) {
              EXPECT_EQ(s->GetActivePage(), &s->m_fontPage);
              CString t;
              s->GetDlgItemText(IDOK, t);
              // The sheet reuses the standard buttons under other captions: OK becomes the setting
              // button and Apply becomes Reset. That is why Reset is pressed below by sending
              // ID_APPLY_NOW.
              EXPECT_STREQ(t.c_str(), "設定(&S)");
              s->GetDlgItemText(ID_APPLY_NOW, t);
              EXPECT_STREQ(t.c_str(), "ﾘｾｯﾄ(&R)");
              s->GetDlgItemText(IDCANCEL, t);
              EXPECT_STREQ(t.c_str(), "ｷｬﾝｾﾙ");
              // A property sheet normally keeps Apply disabled until a page reports a change. As
              // Reset it has to be usable from the start and stay so after being pressed.
              resetOnAtStart = s->GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled();
              // Sent and not posted, so the reset is complete when the next lines look at the
              // button and the swatch.
              s->SendMessage(WM_COMMAND, MAKEWPARAM(ID_APPLY_NOW, BN_CLICKED), 0);
              resetOnAfter = s->GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled();
              EXPECT_EQ(s->m_fontPage.m_swatches[0]->color(), 0xC0C0C0u);
              post(s, IDOK);
            }),
            IDOK);
  EXPECT_TRUE(resetOnAtStart);
  EXPECT_TRUE(resetOnAfter);
  const editor::LOGFONT system = links_.SystemFont();
  EXPECT_EQ(theSettings.m_editorFont, system);
  EXPECT_EQ(Profile::GetString("FONT", "szFontName", ""), system.lfFaceName);
  EXPECT_EQ(Profile::GetInt("COLOR", "F1", 0), 0xC0C0C0u);
  EXPECT_EQ(Profile::GetInt("COLOR", "F2", 0), 0x808080u);
  EXPECT_EQ(Profile::GetInt("COLOR", "Html", 0), 0x80u);
  EXPECT_EQ(Profile::GetInt("COLOR", "Stay", 0), 0xFF0000u);
  // The default HTML colour 0x80 appears twice: unchanged as the last mark colour, and as 800000
  // for the HTML line, where red and blue are exchanged.
  EXPECT_EQ(links_.calls, (Texts{"SetFont " + std::to_string(system.lfHeight) + " " + system.lfFaceName,
                                 "SetMarkColors c0c0c0 808080 ff0000 80", "SetHtmlLineColor 800000"}));
  // Reset and OK stay with the page that was opened; the mode page was not, so none of its values
  // are written.
  EXPECT_FALSE(written("MODE", "YakuSyugo"));
}

TEST_F(SheetTest, ATallFontIsCutAndAChosenColourShowsInItsSwatch) {
  theSettings.m_sheetStartPage = 3;
  ASSERT_EQ(run([](CSetupSheet* s) {
              CFontColorPage& p = s->m_fontPage;
              p.fontChooser = [](editor::LOGFONT* f) {
                std::strcpy(f->lfFaceName, "IPAMincho");
                f->lfHeight = 200;
                return true;
              };
              p.colorChooser = [](editor::COLORREF* c) {
                *c = 0x00FF00;
                return true;
              };
              p.SendMessage(WM_COMMAND, MAKEWPARAM(1095, BN_CLICKED), 0);
              // 1100 changes the second swatch, and F1 keeping its default at the end shows that
              // the two buttons do not share a colour.
              p.SendMessage(WM_COMMAND, MAKEWPARAM(1100, BN_CLICKED), 0);   // F2
              CString face;
              p.GetDlgItemText(1091, face);
              EXPECT_STREQ(face.c_str(), "IPAMincho");
              EXPECT_EQ(p.m_swatches[1]->color(), 0x00FF00u);
              post(s, IDOK);
            }),
            IDOK);
  // The chosen 200 is cut to 144 and stored as a negative number, which in Windows fonts means
  // character height and not cell height.
  EXPECT_EQ(theSettings.m_editorFont.lfHeight, -144);
  EXPECT_STREQ(theSettings.m_editorFont.lfFaceName, "IPAMincho");
  EXPECT_EQ(theSettings.m_colorF2, 0x00FF00u);
  EXPECT_EQ(theSettings.m_colorF1, 0xC0C0C0u);
}

// The keys go to the thread's queue with no window named, so the dialog opened next picks them up
// in its own loop. It must be called before the dialog opens, because the call that opens it does
// not return until the dialog closes.
void pressEnter() {
  PostMessage(0, WM_KEYDOWN, VK_RETURN, 0);
  PostMessage(0, WM_KEYUP, VK_RETURN, 0);
}

TEST_F(SheetTest, TheFontAndColourDialogsWorkOnThePagesCopies) {
  std::strcpy(theSettings.m_editorFont.lfFaceName, "IPAGothic");
  // Already over the limit in the settings, so the cut has to take place although the user changes
  // nothing in the dialog.
  theSettings.m_editorFont.lfHeight = -200;   // beyond the limit already
  theSettings.m_sheetStartPage = 3;
  ASSERT_EQ(run([](CSetupSheet* s) {
              CFontColorPage& p = s->m_fontPage;
              pressEnter();   // the font dialog's OK: the font it started from
              p.SendMessage(WM_COMMAND, MAKEWPARAM(1095, BN_CLICKED), 0);
              EXPECT_EQ(p.m_font.lfHeight, -144);
              pressEnter();   // the colour dialog's OK: it starts from no colour
              p.SendMessage(WM_COMMAND, MAKEWPARAM(1098, BN_CLICKED), 0);
              // The colour dialog begins at 0, not at the page's present colour, so confirming it
              // unchanged turns F1 black.
              EXPECT_EQ(p.m_swatches[0]->color(), 0u);
              // Checked while the sheet is still open: the global settings change when OK is
              // processed, so Cancel has nothing to undo.
              EXPECT_EQ(theSettings.m_colorF1, 0xC0C0C0u);   // the copy changed, not the settings
              post(s, IDOK);
            }),
            IDOK);
  EXPECT_EQ(theSettings.m_editorFont.lfHeight, -144);
  EXPECT_STREQ(theSettings.m_editorFont.lfFaceName, "IPAGothic");
  EXPECT_EQ(theSettings.m_colorF1, 0u);
  EXPECT_EQ(Profile::GetInt("COLOR", "F1", 7), 0u);
}

TEST_F(SheetTest, TheSheetReopensOnThePageLastActive) {
  std::vector<int> opened;
  // Makes a script that records which page the sheet opened on, moves to another if asked, and
  // cancels. The page number is captured by value because the outer parameter is gone by the time
  // the script runs.
  auto note = [&](int next) {
    return [&, next](CSetupSheet* s) {
      opened.push_back(s->GetActiveIndex());
      if (next >= 0) s->SetActivePage(next);
      post(s, IDCANCEL);
    };
  };
  theSettings.m_sheetStartPage = 4;   // as the example search dialog asks
  EXPECT_EQ(run(note(1)), IDCANCEL);
  EXPECT_EQ(run(note(-1)), IDCANCEL);   // from the menu: the page last active
  // The argument 1 takes the sheet to the spelling page, index 2, whatever page was remembered.
  EXPECT_EQ(run(note(-1), 1), IDCANCEL);   // the spelling command
  theSettings.m_sheetStartPage = -1;   // as the dictionary reference dialog asks
  EXPECT_EQ(run(note(-1)), IDCANCEL);
  theSettings.m_sheetStartPage = 9;    // no such page: the first
  EXPECT_EQ(run(note(-1)), IDCANCEL);
  // Traced: the first sheet opens on 4 and is moved to 1, so the second opens on 1. The spelling
  // command gives 2, the -1 gives the dictionary page 1, and the 9 is out of range and falls back
  // to 0. Cancelling still remembers the page.
  EXPECT_EQ(opened, (std::vector<int>{4, 1, 2, 1, 0}));
  EXPECT_TRUE(links_.calls.empty());
}

TEST_F(SheetTest, APageSizeOutOfRangeKeepsTheSheetOpenAndStoresNothing) {
  // The value is planted in the profile because loading accepts it as it is; the range is checked
  // when the page's fields are read on OK.
  ASSERT_TRUE(Profile::WriteInt("CORPUS", "PAGENUM", 500));
  theSettings.LoadCorpus();
  theSettings.m_sheetStartPage = 4;
  ASSERT_EQ(run([&](CSetupSheet* s) {
              // Both presses are queued together. If the first had closed the sheet, Run would
              // have returned IDOK; IDCANCEL shows that the second one found it open.
              post(s, IDOK);       // refused: 500
              post(s, IDCANCEL);   // the sheet was still open
            }),
            IDCANCEL);
  // One refusal, one box. It arrives through the application object and not through boxes_, which
  // records the editor's own messages.
  EXPECT_EQ(g_app.boxes.size(), 1u);
  EXPECT_EQ(theSettings.m_examplePageSize, 500);
  EXPECT_EQ(Profile::GetInt("CORPUS", "PAGENUM", 0), 500u);
  EXPECT_TRUE(links_.calls.empty());
}

// ---- under Xvfb ------------------------------------------------------------------------

class SheetOnXvfb : public SheetTest {
 protected:
  void SetUp() override {
    // The flag is set and the X server started before the base SetUp, which would otherwise remove
    // DISPLAY before the windows are created.
    onXvfb_ = true;
    // A machine without a working Xvfb skips these tests with the reason given, and does not fail
    // them.
    if (!x_.start(&why_)) GTEST_SKIP() << why_;
    SheetTest::SetUp();
    // WELM_KEEP_SNAPSHOTS keeps the pictures for a look.
    const char* keep = std::getenv("WELM_KEEP_SNAPSHOTS");
    dir_ = keep ? std::string(keep) : folders_.root() + "/shots";
    std::filesystem::create_directories(dir_);
  }
  uitest::Xvfb x_;
  std::string why_, dir_;
};

// The rectangle of a page's control in the sheet's client area.
CRect inSheet(CPropertyPage* page, UINT id) {
  // A control's rectangle is relative to its page, so the page's own position in the sheet is
  // added to match the picture's coordinates.
  CRect r = page->GetDlgItem(id)->m_rect;
  r.OffsetRect(page->m_rect.left, page->m_rect.top);
  return r;
}

// The sheet's window as the X server shows it.
uitest::Image shoot(CSetupSheet* s, const std::string& dir, const std::string& name) {
  return uitest::snapshotNow(s->m_hWnd, dir, name.c_str());
}

TEST_F(SheetOnXvfb, EachPageIsDrawnWithItsControls) {
  theSettings.m_colorF1 = 0x0000FF;   // red
  std::vector<uitest::Image> shots;
  std::vector<CRect> marks;
  ASSERT_EQ(run([&](CSetupSheet* s) {
              // The pictures are taken from the owner's queue and not in the script itself, since
              // the window must be up and running its modal loop before there is anything to
              // photograph.
              owner_.later([&, s] {
                // One control per page, in page order, so that marks[i] belongs to shots[i].
                const UINT firstIds[5] = {1057, 1040, 1001, 1095, 1073};
                for (int i = 0; i < 5; ++i) {
                  ASSERT_TRUE(s->SetActivePage(i));
                  shots.push_back(shoot(s, dir_, "sheet-page" + std::to_string(i) + ".png"));
                  marks.push_back(inSheet(s->GetActivePage(), firstIds[i]));
                }
                // After the five page marks, index 5 is the F1 swatch, 6 an order button on the
                // dictionary page and 7 the OK button; the checks below use these positions.
                marks.push_back(inSheet(&s->m_fontPage, 1110));
                marks.push_back(inSheet(&s->m_dicPage, 1059));
                marks.push_back(s->GetDlgItem(IDOK)->m_rect);
                post(s, IDCANCEL);
              });
            }),
            IDCANCEL);
  ASSERT_EQ(shots.size(), 5u);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (std::size_t i = 0; i < shots.size(); ++i) {
    ASSERT_TRUE(shots[i].ok()) << i;
    EXPECT_GT(shots[i].countDark(marks[7]), 30) << "the renamed OK " << i;
    EXPECT_GT(shots[i].countNot(marks[i], face), 20) << "first control " << i;
    // Every picture is compared with those before it, so a page that failed to replace its
    // predecessor on the screen is noticed.
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(shots[i].samePixels(shots[j])) << i << " " << j;
  }
  // The F1 swatch shows its colour; the first order button its bitmap.
  CRect swatch = marks[5];
  // Takes three pixels off each side, so the swatch's border is not counted against its colour.
  swatch.DeflateRect(3, 3);
  EXPECT_GT(shots[3].countIs(swatch, RGB(255, 0, 0)), swatch.Width() * swatch.Height() / 2);
  EXPECT_GT(shots[1].countIs(marks[6], RGB(0, 0, 128)), 20);
}

TEST_F(SheetOnXvfb, TheDictionaryPagesResetReachesTheNextTranslation) {
  // Two user dictionaries that give one word two translations.
  const std::string alpha = inst_ + "/dic/alpha", beta = inst_ + "/dic/beta";
  // The word is an invented one, so the basic dictionary cannot supply a translation of its own
  // and the result shows which user dictionary was used.
  ASSERT_EQ(dicbuild::compileSourceText(testdic::u8(u8"ぴよぽん ぴよぽん 名詞 : = piyo/E_N/C\n"), alpha, JDC_KIND_USER,
                                        981172800),
            "");
  ASSERT_EQ(dicbuild::compileSourceText(testdic::u8(u8"ぴよぽん ぴよぽん 名詞 : = pon/E_N/C\n"), beta, JDC_KIND_USER,
                                        981172800),
            "");
  // Order decides between them: alpha stands before beta, so the first translation gives "piyo".
  theSettings.m_dictionaries = {{alpha, kDicUser}, {beta, kDicUser}, {inst_ + "/dic/user", kDicWrite},
                                {"基本語辞書", kDicBasic}, {"", kDicEnd}};
  ASSERT_EQ(theSettings.ApplyDictionaries(0, 1), 1);
  const std::string first = translate("ぴよぽんを食べる。");
  EXPECT_NE(first.find("piyo"), std::string::npos) << first;
  // Reset takes its list from this section, and here the order is reversed, so a successful Reset
  // must turn the answer into "pon".
  ASSERT_TRUE(Profile::Write("DEFAULT_DIC", {ProfileValue::Text("DIC0", beta), ProfileValue::Text("DIC1", alpha)}));
  // The value -1 opens the sheet on the dictionary page.
  theSettings.m_sheetStartPage = -1;
  std::vector<std::string> lines;
  ASSERT_EQ(run([&](CSetupSheet* s) {
              EXPECT_EQ(s->GetActivePage(), &s->m_dicPage);
              owner_.later([&, s] {
                // Reset is sent, so the list box already holds the new lines when they are read
                // below.
                s->SendMessage(WM_COMMAND, MAKEWPARAM(ID_APPLY_NOW, BN_CLICKED), 0);
                for (int i = 0; i < s->m_dicPage.m_list.GetCount(); ++i) {
                  CString t;
                  s->m_dicPage.m_list.GetText(i, t);
                  lines.emplace_back(t.c_str());
                }
                uitest::Image shot = shoot(s, dir_, "sheet-dictionaries-reset.png");
                EXPECT_GT(shot.countDark(inSheet(&s->m_dicPage, 1040)), 200);
                EXPECT_FALSE(s->m_dicPage.GetDlgItem(1054)->IsWindowEnabled());   // line 0 is the write dictionary
                post(s, IDOK);
              });
            }),
            IDOK);
  // The first default dictionary becomes the writable one, and the former write dictionary follows
  // the defaults as an ordinary user dictionary. The blank last line is the list's end entry.
  EXPECT_EQ(lines, (Texts{beta + " : ユーザ辞書(書込み)", alpha + " : ユーザ辞書", inst_ + "/dic/user : ユーザ辞書",
                          "基本語辞書", ""}));
  // The OK button saved the list Reset had built, beta first.
  EXPECT_EQ(Profile::GetString("DICT", "PATH0", ""), beta);
  EXPECT_EQ(Profile::GetInt("DICT", "KIND0", 0), 2u);
  EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.texts().front();
  // Sent through the same connection as the first translation, so the change comes from the new
  // list having reached the running server.
  const std::string second = translate("ぴよぽんを食べる。");
  EXPECT_NE(second.find("pon"), std::string::npos) << second;
  EXPECT_EQ(second.find("piyo"), std::string::npos) << second;
}

TEST_F(SheetTest, CancelPutsTheDictionaryListBack) {
  // A copy and not a reference, since the page may change the list while the sheet is open.
  const auto before = theSettings.m_dictionaries;
  theSettings.m_sheetStartPage = 1;
  ASSERT_EQ(run([](CSetupSheet* s) {
              s->m_dicPage.m_list.SetCurSel(0);
              s->m_dicPage.SendMessage(WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), 0);   // close the write dictionary
              // The default list shows three lines, the write dictionary, the basic one and the
              // blank end line, so two remain.
              EXPECT_EQ(s->m_dicPage.m_list.GetCount(), 2);
              post(s, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_EQ(theSettings.m_dictionaries, before);
  EXPECT_TRUE(links_.calls.empty());
}

}  // namespace
