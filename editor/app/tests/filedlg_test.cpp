// The editor's file dialogs and the batch dialogs driven as a user drives
// them, headless and under a private X server: folder and filter memory per
// key, purposes and their result kinds, proposed output names, the batch
// file dialog's checks, the progress window's stop protocol and its picture.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor_app/batchdlg.h"
#include "editor_app/filedlg.h"
#include "editor_app/profile.h"
#include "message_double.h"
#include "platform/afx/afxpaint.h"
#include "platform/fs.h"
#include "test_env.h"
#include "ui_test_util.h"
#include "xvfb.h"

using namespace editor;

namespace {

// A file dialog whose script runs once the frame and its child are made.
template <class Base>
class Scripted : public Base {
 public:
  using Base::Base;
  // Runs inside the dialog's initialisation. Leaving it empty is allowed: the dialog then opens
  // without being driven.
  std::function<void(Scripted*)> script;
  void OnInitDone() override {
    // The base goes first, so the script sees the folder, filter and names the dialog itself has
    // put in place.
    Base::OnInitDone();
    if (script) script(this);
  }
  // The class under test is a child window; the file-name edit, the filter combo and the OK and
  // Cancel buttons belong to its parent.
  CWnd* frame() { return this->GetParent(); }
  std::string frameText(int id) {
    CString t;
    frame()->GetDlgItemText(id, t);
    return std::string(t.c_str());
  }
  // Names typed into the file-name edit, then OK.
  void choose(const std::string& names) {
    // The text is set at once but OK is only queued, so the name is in place when OK is handled.
    frame()->SetDlgItemText(edt1, names.c_str());
    post(::IDOK);
  }
  // Posted, not sent: the script runs during initialisation, and the button press has to wait
  // until the dialog's message loop is running.
  void post(UINT id) { frame()->PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // A purpose chosen in the combo as the keyboard would: selection, then the notice.
  void purpose(int index) {
    CWnd* combo = this->GetDlgItem(kIdPurposeCombo);
    // CB_SETCURSEL changes the selection without sending CBN_SELCHANGE, so the notice has to be
    // sent by hand or the dialog would not learn of the new purpose.
    combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    this->SendMessage(WM_COMMAND, MAKEWPARAM(kIdPurposeCombo, CBN_SELCHANGE), static_cast<LPARAM>(combo->m_hWnd));
  }
};

// The files and the profile entries a test leaves behind are the state these tests look at; boxes_
// records messages in place of showing them.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetDriven(TRUE);
    dir = folders_.root() + "/files";
    sub = dir + "/sub";
    ASSERT_TRUE(plat::makeDirs(sub));
    for (const char* n : {"a.txt", "b.out", "c.html", "sub/d.txt"}) touch(dir + "/" + n);
  }
  void TearDown() override { AfxSetDriven(FALSE); }
  // A failed ASSERT here leaves this helper only; the test is marked as failed but its setup goes
  // on.
  static void touch(const std::string& path) { ASSERT_TRUE(plat::writeFileAtomic(path, "x\n", 0644)); }
  testenv::PrivateFolders folders_;
  editortest::RecordingPresenter boxes_;
  std::string dir, sub;
};

// Label and pattern list alternate, separated by bars, and a double bar ends the string. The three
// entries have combo indexes 0 to 2.
constexpr const char kOpenFilter[] = "入力ﾌｧｲﾙ (*.txt *.out)|*.txt;*.out|ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt|全てのﾌｧｲﾙ (*.*)|*.*||";

TEST_F(FileDialogTest, EachKeyRemembersItsFolderAndFilterAndCancelStoresNothing) {
  {
    Scripted<DlgFile> dlg("FILEOPEN", TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kOpenFilter);
    dlg.m_ofn.lpstrInitialDir = sub.c_str();
    dlg.script = [](auto* d) {
      // SetCurSel does not notify the dialog either, so the selection change is sent after it.
      static_cast<CComboBox*>(d->frame()->GetDlgItem(cmb1))->SetCurSel(2);
      d->frame()->SendMessage(WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
                              static_cast<LPARAM>(d->frame()->GetDlgItem(cmb1)->m_hWnd));
      d->choose("d.txt");
    };
    ASSERT_EQ(dlg.DoModal(), ::IDOK);
    EXPECT_EQ(dlg.ChosenPaths(), std::vector<std::string>{sub + "/d.txt"});
  }
  EXPECT_EQ(Profile::GetString(kDirSection, "FILEOPENDIR", "?"), sub);
  // The combo index counts from 0 and the stored filter from 1: index 2 is kept as 3 and comes
  // back as index 2 in the next dialog.
  EXPECT_EQ(Profile::GetInt(kDirSection, "FILEOPENFILTER", 0), 3u);

  // The same key starts there with the same filter; a cancel changes nothing.
  std::string shown;
  int filter = -1;
  {
    // No initial folder is given this time, so the folder shown has to come from the profile.
    Scripted<DlgFile> dlg("FILEOPEN", TRUE, nullptr, "ignored.txt", OFN_HIDEREADONLY, kOpenFilter);
    dlg.script = [&](auto* d) {
      shown = d->GetFolderPath().c_str();
      filter = static_cast<CComboBox*>(d->frame()->GetDlgItem(cmb1))->GetCurSel();
      EXPECT_EQ(d->frameText(edt1), "");   // a given name is not shown
      d->post(::IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), ::IDCANCEL);
  }
  EXPECT_EQ(shown, sub);
  EXPECT_EQ(filter, 2);
  EXPECT_EQ(Profile::GetString(kDirSection, "FILEOPENDIR", "?"), sub);

  // Another key has its own memory.
  {
    Scripted<DlgFile> dlg("TEXTIN", TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kOpenFilter);
    dlg.script = [&](auto* d) {
      shown = d->GetFolderPath().c_str();
      d->post(::IDCANCEL);
    };
    dlg.DoModal();
  }
  EXPECT_NE(shown, sub);
  // The default "?" coming back means the cancelled dialog wrote no entry at all for this key.
  EXPECT_EQ(Profile::GetString(kDirSection, "TEXTINDIR", "?"), "?");
}

TEST_F(FileDialogTest, AFileAtTheRootIsRememberedAsNoFolder) {
  {
    Scripted<DlgFile> dlg("TEMPLATE", TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "全て|*.*||");
    dlg.m_ofn.lpstrInitialDir = "/";
    // The file does not exist and the dialog accepts it all the same, as the flags passed do not
    // ask for an existing file.
    dlg.script = [](auto* d) { d->choose("/welm-no-such-template.tpl"); };
    ASSERT_EQ(dlg.DoModal(), ::IDOK);
  }
  // The stored value is an empty string. The default "?" keeps that apart from an entry that was
  // never written.
  EXPECT_EQ(Profile::GetString(kDirSection, "TEMPLATEDIR", "?"), "");
  // The one filter is stored as 1; the default 9 could not be mistaken for it.
  EXPECT_EQ(Profile::GetInt(kDirSection, "TEMPLATEFILTER", 9), 1u);
}

// The same combo index means different things for the two purposes: index 1 is text when opening
// and bilingual when inserting. The kind must therefore be looked up by purpose and index
// together.
TEST_F(FileDialogTest, OpenAndInsertPurposesGiveTheirResultKinds) {
  struct Case {
    int purpose;
    int selection;
    int kind;
  };
  for (const Case& c : {Case{kPurposeOpen, 0, kKindByExtension}, Case{kPurposeOpen, 1, kKindText},
                        Case{kPurposeOpen, 2, kKindBilingual}, Case{kPurposeOpen, 3, kKindHtml},
                        Case{kPurposeInsert, 0, kKindByExtension}, Case{kPurposeInsert, 1, kKindBilingual},
                        Case{kPurposeInsert, 2, kKindText}}) {
    Scripted<DlgTextFile> dlg(c.purpose, "FILEOPEN", TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kOpenFilter);
    dlg.m_ofn.lpstrInitialDir = dir.c_str();
    std::string title;
    int items = 0;
    dlg.script = [&](auto* d) {
      CString t;
      d->frame()->GetWindowText(t);
      title = t.c_str();
      items = static_cast<int>(d->GetDlgItem(kIdPurposeCombo)->SendMessage(CB_GETCOUNT, 0, 0));
      d->purpose(c.selection);
      d->choose("a.txt");
    };
    ASSERT_EQ(dlg.DoModal(), ::IDOK);
    EXPECT_EQ(dlg.m_resultKind, c.kind) << c.purpose << " " << c.selection;
    EXPECT_EQ(dlg.m_selection, c.selection);
    EXPECT_EQ(title, c.purpose == kPurposeOpen ? "開く" : "ﾃｷｽﾄ挿入");
    EXPECT_EQ(items, c.purpose == kPurposeOpen ? 4 : 3);
  }
  // Cancelling leaves m_selection at -1, which no combo entry uses, so a caller can tell it from
  // the first entry.
  Scripted<DlgTextFile> cancelled(kPurposeOpen, "FILEOPEN", TRUE);
  cancelled.script = [](auto* d) { d->post(::IDCANCEL); };
  EXPECT_EQ(cancelled.DoModal(), ::IDCANCEL);
  EXPECT_EQ(cancelled.m_selection, -1);
}

// Purpose 0 gives a name ending in .out whatever the html flag is; purposes 1 and 2 add _e or _j
// and take their extension from the flag. An empty base name becomes 無題.
TEST_F(FileDialogTest, WritingProposesTheOutputNameOfEachPurpose) {
  struct Case {
    const char* base;
    int html;
    int selection;
    const char* proposed;
    int kind;
  };
  for (const Case& c : {Case{"report", 1, 0, "report.out", kKindBilingual},
                        Case{"report", 1, 1, "report_e.html", kKindTranslationText},
                        Case{"report", 1, 2, "report_j.html", kKindSourceText},
                        Case{"", 0, 1, "無題_e.txt", kKindTranslationText},
                        Case{"", 0, 0, "無題.out", kKindBilingual}}) {
    Scripted<DlgTextFile> dlg(kPurposeWrite, "TEXTOUT", FALSE, nullptr, nullptr, OFN_HIDEREADONLY, "全て|*.*||");
    dlg.m_ofn.lpstrInitialDir = dir.c_str();
    // Has to come before DoModal, because the first proposal is already in the edit when the
    // script starts.
    dlg.SetOutputBase(c.base, c.html);
    std::string first, proposed;
    dlg.script = [&](auto* d) {
      first = d->frameText(edt1);
      d->purpose(c.selection);
      proposed = d->frameText(edt1);
      // OK is pressed without typing a name, so the path checked below is the dialog's own
      // proposal.
      d->post(::IDOK);
    };
    ASSERT_EQ(dlg.DoModal(), ::IDOK) << c.proposed;
    EXPECT_EQ(first, std::string(c.base[0] ? c.base : "無題") + ".out");   // selection 0 from the start
    EXPECT_EQ(proposed, c.proposed);
    EXPECT_EQ(dlg.m_resultKind, c.kind);
    EXPECT_EQ(dlg.GetPathName().c_str(), dir + "/" + c.proposed);
  }
}

TEST_F(FileDialogTest, ThePurposeRowSitsUnderTheFileTypes) {
  Scripted<DlgTextFile> dlg(kPurposeOpen, "FILEOPEN", TRUE);
  CRect combo, types;
  dlg.script = [&](auto* d) {
    combo = d->GetDlgItem(kIdPurposeCombo)->m_rect;
    // The combo's rectangle is relative to the child dialog and the file-type combo's to the
    // frame. Adding the child's position puts both into frame coordinates, where they can be
    // compared.
    combo.OffsetRect(d->m_rect.left, d->m_rect.top);
    types = d->frame()->GetDlgItem(cmb1)->m_rect;
    d->post(::IDCANCEL);
  };
  dlg.DoModal();
  EXPECT_EQ(combo.left, types.left);
  EXPECT_EQ(combo.top, types.top + 40);
  EXPECT_EQ(combo.Width(), types.Width());
}

// ---- the batch file dialog ---------------------------------------------------

std::string quotedNames(int n, const std::string& dir) {
  // Makes the files as well as the list, each name in quotes and followed by a blank: for n = 2
  // the result is "f0.txt" "f1.txt" with a blank at the end.
  std::string s;
  for (int i = 0; i < n; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    EXPECT_TRUE(plat::writeFileAtomic(dir + "/" + name, "x\n", 0644));
    s += "\"" + name + "\" ";
  }
  return s;
}

constexpr const char kBatchFilter[] =
    "入力ﾌｧｲﾙ (*.txt *.html *.jdp)|*.txt;*.htm;*.html;*.jdp|ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt|全てのﾌｧｲﾙ (*.*)|*.*||";

// Drives one dialog through two refusals and one acceptance. A refusal must leave the dialog open
// with its state intact, or the later steps in the queue would have nothing to act on.
TEST_F(FileDialogTest, TheBatchDialogTakes32FilesRefuses33AndWantsAnOutputForm) {
  const std::string names33 = quotedNames(33, dir);
  // The 33 names run from f0.txt to f32.txt, so cutting before the last one leaves f0.txt to
  // f31.txt, which is 32.
  const std::string names32 = names33.substr(0, names33.rfind("\"f32.txt\""));
  std::string title;
  // Starts at 9, which is no check state, so a button that was not read would show up in the
  // checks below.
  UINT ticked[3] = {9, 9, 9};
  {
    Scripted<DlgBatchFile> dlg("BACKGROUND", TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                               kBatchFilter);
    dlg.m_ofn.lpstrInitialDir = dir.c_str();
    dlg.script = [&](auto* d) {
      CString t;
      d->frame()->GetWindowText(t);
      title = t.c_str();
      const int ids[] = {kIdOutputTranslation, kIdOutputBilingual, kIdOutputDocument};
      for (int i = 0; i < 3; ++i) ticked[i] = d->IsDlgButtonChecked(ids[i]);
      // Each step waits in the queue behind the one before, as a user's would.
      auto setNames = [d](const std::string& n) {
        // Only the pointer is queued, and the text is read after this lambda has returned. The
        // string passed must therefore outlive the modal loop, as names33 and names32 do; a
        // temporary would be gone by then.
        d->frame()->GetDlgItem(edt1)->PostMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(n.c_str()));
      };
      auto tick = [d](int id, int on) { d->GetDlgItem(id)->PostMessage(BM_SETCHECK, static_cast<WPARAM>(on), 0); };
      setNames(names33);
      d->post(::IDOK);   // 33 files: 40443
      // The document form is ticked when the dialog opens, so it has to be cleared to reach the
      // refusal for having no output form.
      tick(kIdOutputDocument, 0);
      setNames(names32);
      d->post(::IDOK);   // nothing ticked: 40442
      tick(kIdOutputTranslation, 1);
      tick(kIdOutputBilingual, 1);
      d->post(::IDOK);   // accepted
      // A way out if the last OK is refused: the dialog then ends with IDCANCEL and the test fails
      // instead of waiting for ever.
      d->post(::IDCANCEL);
    };
    ASSERT_EQ(dlg.DoModal(), ::IDOK);
    EXPECT_EQ(dlg.ChosenPaths().size(), 32u);
    EXPECT_EQ(dlg.OutputFlags(), 1 | 2);
  }
  EXPECT_EQ(title, "連続ﾌｧｲﾙ翻訳");
  EXPECT_EQ(ticked[0], 0u);
  EXPECT_EQ(ticked[1], 0u);
  EXPECT_EQ(ticked[2], 1u);
  // One message per refusal, in the order of the steps: the accepted third OK adds none.
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"同時に指定できるファイルは32個までです。", "出力形式を指定してください。"}));
  // The folder is remembered under the key, the empty output folder is not written.
  EXPECT_EQ(Profile::GetString(kDirSection, "BACKGROUNDDIR", "?"), dir);
  EXPECT_EQ(Profile::GetString(kDirSection, kBatchOutDirKey, "?"), "?");
}

TEST_F(FileDialogTest, TheOutputFolderIsChosenAndAnEmptyOneLeavesTheOldInTheProfile) {
  ASSERT_TRUE(Profile::WriteString(kDirSection, kBatchOutDirKey, dir));
  std::string chosen;
  {
    Scripted<DlgBatchFile> dlg("BACKGROUND", TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT);
    // The constructor has already read the folder from the profile, before any window exists.
    EXPECT_EQ(dlg.m_outputFolder, dir);
    dlg.m_outputFolder.clear();   // as the view may leave it
    dlg.script = [](auto* d) { d->post(::IDCANCEL); };
    dlg.DoModal();
  }
  // The folder was cleared in the dialog, yet the profile still has the old one: an empty folder
  // is not written over it.
  EXPECT_EQ(Profile::GetString(kDirSection, kBatchOutDirKey, "?"), dir);

  // The folder chooser: "sub" opened and taken.
  bool ran = false;
  // DlgDir is no explorer-style dialog: its script runs from OnInitDialog.
  struct ScriptedDir : DlgDir {
    using DlgDir::DlgDir;
    std::function<void(ScriptedDir*)> script;
    BOOL OnInitDialog() override {
      // The list must be filled by the base before the script can look for an entry in it.
      BOOL r = DlgDir::OnInitDialog();
      if (script) script(this);
      return r;
    }
  };
  ScriptedDir folderDlg(dir.c_str());
  folderDlg.script = [&](ScriptedDir* d) {
    ran = true;
    auto* list = static_cast<CListBox*>(d->GetDlgItem(lst2));
    for (int i = 0; i < list->GetCount(); ++i) {
      CString t;
      list->GetText(i, t);
      // Selects by text, so the test does not depend on where the entry stands in the list.
      if (t == "sub") list->SetCurSel(i);
    }
    d->PostMessage(WM_COMMAND, MAKEWPARAM(::IDOK, BN_CLICKED), 0);   // opens sub
    d->PostMessage(WM_COMMAND, MAKEWPARAM(::IDOK, BN_CLICKED), 0);   // takes it
  };
  ASSERT_EQ(folderDlg.DoModal(), ::IDOK);
  EXPECT_TRUE(ran);
  CString got;
  EXPECT_EQ(folderDlg.GetFolder(got), 1);
  EXPECT_EQ(std::string(got.c_str()), sub);
}

TEST_F(FileDialogTest, TheFontChooserHasItsScriptListDisabled) {
  // The flags are read in OnInitDialog, while the controls exist, and checked after DoModal. -1
  // stands for a missing control, 0 for a disabled one and 1 for an enabled one, so a missing
  // script list does not pass as disabled.
  struct ScriptedFont : CFontSelectDlg {
    using CFontSelectDlg::CFontSelectDlg;
    int scriptsEnabled = -1, facesEnabled = -1;
    BOOL OnInitDialog() override {
      const BOOL r = CFontSelectDlg::OnInitDialog();
      scriptsEnabled = GetDlgItem(kFontScriptCombo) ? GetDlgItem(kFontScriptCombo)->IsWindowEnabled() : -1;
      facesEnabled = GetDlgItem(kFontFaceCombo) ? GetDlgItem(kFontFaceCombo)->IsWindowEnabled() : -1;
      // Queued so that the dialog closes as soon as its message loop starts.
      PostMessage(WM_COMMAND, MAKEWPARAM(::IDCANCEL, BN_CLICKED), 0);
      return r;
    }
  };
  LOGFONTA lf = uitest::logfont("IPAGothic", -16);
  ScriptedFont dlg(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT);
  EXPECT_EQ(dlg.DoModal(), ::IDCANCEL);
  EXPECT_EQ(dlg.scriptsEnabled, 0);
  EXPECT_EQ(dlg.facesEnabled, 1);
}

// ---- the progress window -----------------------------------------------------

// The stop-translation command of a main window, which ends the run a
// moment later, as the view's run end does.
class RunWindow : public CFrameWnd {
 public:
  int stops = 0;
  void OnStop() {
    ++stops;
    // The end of the run is posted, so the state is still kBatchRunning when this handler returns.
    // Whoever sent the stop command has to let messages run before the end can be seen.
    PostMessage(WM_USER + 1, 0, 0);
  }
  LRESULT OnRunEnded(WPARAM, LPARAM) {
    // Only a run still going is marked as ended; a state that a button has set in the meantime is
    // kept.
    if (g_batchState == kBatchRunning) g_batchState = kBatchRunEnded;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
// The stop command comes in as WM_COMMAND and the end of the run as the private message WM_USER +
// 1, which links the two handlers above.
BEGIN_MESSAGE_MAP(RunWindow, CFrameWnd)
  ON_COMMAND(kIdStopTranslation, OnStop)
  ON_MESSAGE(WM_USER + 1, OnRunEnded)
END_MESSAGE_MAP()

class ProgressTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    AfxSetDriven(TRUE);
    // The backend is chosen before the first window is made, since the windows below are to live
    // on it.
    UITEST_USE_BACKEND(x_, GetParam());
    main_ = new RunWindow;   // a frame deletes itself when destroyed
    ASSERT_TRUE(main_->Create(nullptr, "main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    app_.m_pMainWnd = main_;
  }
  void TearDown() override {
    // Cleared before the frame is destroyed: the frame deletes itself, and app_ would otherwise be
    // left with a pointer to a dead object.
    app_.m_pMainWnd = nullptr;
    if (main_ && main_->m_hWnd) main_->DestroyWindow();
    AfxSetDriven(FALSE);
  }
  testenv::PrivateFolders folders_;
  uitest::Xvfb x_;
  CWinApp app_;
  RunWindow* main_ = nullptr;
};

// Both buttons must send the stop command exactly once and leave their own state behind, not the
// kBatchRunEnded that the main window sets on the way.
TEST_P(ProgressTest, TheButtonsStopTheRunThenSetTheirState) {
  struct Case {
    int button;
    int state;
  };
  for (const Case& c : {Case{kIdBatchStopAll, kBatchStopAll}, Case{::IDCANCEL, kBatchSkipFile}}) {
    // Both cases share one main window, so the count starts again for each.
    main_->stops = 0;
    // The batch state is a global, and the wait below ends when it leaves kBatchRunning, so it
    // must be set before the button is pressed.
    g_batchState = kBatchRunning;
    CBatchProgressDlg dlg(main_);
    ASSERT_TRUE(dlg.Create(kIdBatchProgressTemplate, main_));
    dlg.ShowWindow(SW_SHOW);
    dlg.PostMessage(WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
    ASSERT_TRUE(PumpMessagesUntil([] { return g_batchState != kBatchRunning; }));
    // The wait can end at the first change of state. Pumping once more lets the remaining messages
    // through, so the final state is the one checked.
    uitest::pump();
    EXPECT_EQ(main_->stops, 1);
    EXPECT_EQ(g_batchState, c.state);
    dlg.DestroyWindow();
  }
}

TEST_P(ProgressTest, MidBatchTheWindowShowsTheFileAndHowFarItGot) {
  g_batchState = kBatchRunning;
  CBatchProgressDlg dlg(main_);
  ASSERT_TRUE(dlg.Create(kIdBatchProgressTemplate, main_));
  CString caption;
  dlg.GetWindowText(caption);
  EXPECT_STREQ(caption, "連続ﾌｧｲﾙ翻訳");
  dlg.SetStatus("/in/a.txtを翻訳中");
  dlg.m_progress.SetRange(0, 50);
  // 20 in a range of 0 to 50 is two fifths, the fraction used for the rectangles below.
  dlg.m_progress.SetPos(20);
  dlg.ShowWindow(SW_SHOW);
  uitest::pump();
  // The two backends write pictures of different names.
  uitest::Image img = uitest::snapshotNow(dlg.m_hWnd, folders_.root(), GetParam() ? "batch_progress_x11.png" : "batch_progress.png");
  ASSERT_TRUE(img.ok());
  // Control rectangles are relative to the dialog, and the picture is of the dialog, so they serve
  // as picture coordinates unchanged.
  const CRect bar = dlg.m_progress.m_rect;
  const CRect text = dlg.GetDlgItem(kIdBatchStatus)->m_rect;
  const COLORREF fill = GetSysColor(COLOR_HIGHLIGHT);
  // 20 of 50: the left two fifths filled with the bar's blocks, the rest not.
  const int w = bar.Width();
  // The 3 pixel margins keep the border and the edge between filled and empty out of the count.
  // For a bar 200 wide the edge is at 80: this rectangle covers 3 to 77 and the empty one 83 to
  // 197.
  const CRect done(bar.left + 3, bar.top + 3, bar.left + w * 2 / 5 - 3, bar.bottom - 3);
  // More than half, not all, because the fill is drawn as blocks with gaps between them.
  EXPECT_GT(img.countIs(done, fill), done.Width() * done.Height() / 2);
  EXPECT_EQ(img.countIs(CRect(bar.left + w * 2 / 5 + 3, bar.top + 3, bar.right - 3, bar.bottom - 3), fill), 0);
  // A lower limit instead of an exact count, as the number of dark pixels depends on how the font
  // is drawn.
  EXPECT_GT(img.countDark(text), 60);   // the path and "を翻訳中"
  EXPECT_GT(img.countDark(dlg.GetDlgItem(kIdBatchStopAll)->m_rect), 20);
  dlg.DestroyWindow();
  // Puts the global state back to ended, so that a later test does not find a batch that seems to
  // be running.
  g_batchState = kBatchRunEnded;
}

INSTANTIATE_TEST_SUITE_P(Backends, ProgressTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "X11" : "Headless"; });

}  // namespace
