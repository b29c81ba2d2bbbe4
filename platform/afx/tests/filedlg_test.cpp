// The file dialogs driven as a user drives them: names typed and chosen,
// several names, a child template's combo, the questions before overwriting
// or creating, names that do not fit or are no Shift-JIS, the folder chooser.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "ext_test_app.h"
#include "platform/afx/afxcdlg.h"
#include "platform/afx/afxpaint.h"
#include "ui_test_util.h"

namespace {

using exttest::post;
using exttest::text;

// A file dialog whose script runs once the dialog is up.
class CScriptFileDialog : public CFileDialog {
 public:
  using CFileDialog::CFileDialog;
  std::function<void(CScriptFileDialog*)> script;
  // Runs the script when the controls exist but before the posted input is handled, so a script
  // can queue a whole session, closing button included.
  void OnInitDone() override {
    if (script) script(this);
  }
  // The frame holding the standard controls.
  CWnd* frame() { return GetParent(); }
  // Focus and selection change at once, while the characters wait in the queue and then replace
  // the selected text. A second call in the same script would select before the first text has
  // arrived, so the two texts would run together.
  void type(const char* s) {
    CEdit* e = static_cast<CEdit*>(frame()->GetDlgItem(edt1));
    e->SetFocus();
    e->SetSel(0, -1);
    text(s);
  }
};

class FileDialogs : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    AfxTest::SetUp();
    // The list is global, so answers left by an earlier test would otherwise be given to this
    // one's boxes.
    exttest::answers.clear();
    dir = exttest::folder("files");
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.dat", "日本.txt"}) exttest::touch(dir + "/" + n);
    exttest::folder("files/子");
  }
  std::string dir;
};

int listCount(CWnd* host, int id) { return static_cast<CListBox*>(host->GetDlgItem(id))->GetCount(); }

TEST_F(FileDialogs, ThreeFilesChosenComeBackInTheBufferAndOneByOne) {
  CScriptFileDialog dlg(TRUE, "txt", nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                        "テキスト (*.txt)|*.txt|全て (*.*)|*.*||");
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  int files = -1, folders = -1;
  dlg.script = [&](CScriptFileDialog* d) {
    // Counted before any typing, so these are the lists as the first filter and the initial folder
    // fill them.
    files = listCount(d->frame(), lst1);
    folders = listCount(d->frame(), lst2);
    d->type("\"a.txt\" \"b.txt\" \"日本.txt\"");
    post(d->frame(), IDOK);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(files, 4);     // the *.txt files only
  EXPECT_EQ(folders, 2);   // ".." and 子
  std::vector<std::string> got;
  // GetNextPathName moves pos on and makes it null after the last name, which ends the loop.
  for (POSITION pos = dlg.GetStartPosition(); pos;) got.push_back(dlg.GetNextPathName(pos).c_str());
  EXPECT_EQ(got, (std::vector<std::string>{dir + "/a.txt", dir + "/b.txt", dir + "/日本.txt"}));
  // The length is given because the buffer has NULs inside: the folder and its NUL, 6 for each of
  // "a.txt" and "b.txt" with NUL, 9 for "日本.txt" (4 + 4 + 1), and the closing NUL.
  std::string buf(dlg.m_ofn.lpstrFile, dir.size() + 1 + 6 + 6 + 9 + 1);
  EXPECT_EQ(buf, dir + '\0' + "a.txt" + '\0' + "b.txt" + '\0' + "日本.txt" + '\0' + '\0');
  // The offset points just past the folder's NUL, at the first name.
  EXPECT_EQ(dlg.m_ofn.nFileOffset, dir.size() + 1);
}

TEST_F(FileDialogs, ASelectionThatDoesNotFitIsRefusedAndTheBufferKeepsItsBounds) {
  char buf[24];
  std::memset(buf, '#', sizeof buf);
  // An empty string as the initial name; the '#' bytes after it show how far the dialog writes.
  buf[0] = '\0';
  CScriptFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, nullptr);
  dlg.m_ofn.lpstrFile = buf;
  // The dialog is told of 16 of the 24 bytes, so the last 8 are a guard that has to stay '#'.
  dlg.m_ofn.nMaxFile = 16;
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  // 0x81 opens a two-byte character but 0x20 cannot be its second byte, so the name is not valid
  // Shift-JIS. This string and the next are declared outside the script because only their
  // addresses are posted: they must live until the modal loop reads them.
  std::string broken = "\"a.txt\" \"\x81\x20.txt\"";
  std::string overlong(300, 'x');
  // Each refused OK leaves the dialog open for the next attempt, so three boxes appear in this
  // order before the cancel closes it.
  dlg.script = [&](CScriptFileDialog* d) {
    d->type("\"a.txt\" \"b.txt\" \"c.txt\"");   // too long for 16 bytes
    post(d->frame(), IDOK);
    // As a paste would bring it, in its turn in the queue.
    d->frame()->GetDlgItem(edt1)->PostMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(broken.c_str()));
    post(d->frame(), IDOK);
    d->frame()->GetDlgItem(edt1)->PostMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(overlong.c_str()));
    post(d->frame(), IDOK);
    post(d->frame(), IDCANCEL);
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_EQ(afxtest::boxes.size(), 3u);
  EXPECT_STREQ(afxtest::boxes[0].text, "選択したファイルが多すぎるか、ファイル名が長すぎます。");
  EXPECT_NE(std::string(afxtest::boxes[1].text.c_str()).find("ファイル名が正しくありません。"), std::string::npos);
  EXPECT_NE(std::string(afxtest::boxes[2].text.c_str()).find("ファイル名が長すぎます。"), std::string::npos);
  for (size_t i = 16; i < sizeof buf; ++i) EXPECT_EQ(buf[i], '#') << i;
  EXPECT_EQ(dlg.m_ofn.nFileOffset, 0);
  EXPECT_EQ(dlg.GetStartPosition(), nullptr);
}

TEST_F(FileDialogs, SaveAsAsksBeforeOverwritingAndAddsTheDefaultExtension) {
  struct Case { const char* typed; std::vector<int> answers; int result; std::string path; size_t boxes; };
  // Answering no keeps the dialog open, so the queued cancel ends it, while yes returns the
  // existing path. "new" gets the default extension and, as no such file exists, asks nothing. A
  // folder's name is opened instead of returned, so that case ends by the cancel too.
  for (const Case& c : {Case{"a.txt", {IDNO}, IDCANCEL, "", 1}, Case{"a.txt", {IDYES}, IDOK, "/a.txt", 1},
                        Case{"new", {}, IDOK, "/new.txt", 0}, Case{"子", {}, IDCANCEL, "", 0}}) {
    afxtest::boxes.clear();
    // Set anew for each case, so an answer left by one cannot serve the next.
    exttest::answers.assign(c.answers.begin(), c.answers.end());
    CScriptFileDialog dlg(FALSE, "txt", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "テキスト|*.txt||");
    dlg.m_ofn.lpstrInitialDir = dir.c_str();
    CString folderAfter;
    dlg.script = [&](CScriptFileDialog* d) {
      d->type(c.typed);
      post(d->frame(), IDOK);
      post(d->frame(), IDCANCEL);   // reached only when the dialog stayed
    };
    EXPECT_EQ(dlg.DoModal(), c.result) << c.typed;
    EXPECT_EQ(afxtest::boxes.size(), c.boxes) << c.typed;
    if (c.boxes) {
      EXPECT_STREQ(afxtest::boxes[0].text, "a.txt は既に存在します。\n上書きしますか?");
    }
    if (c.result == IDOK) {
      EXPECT_STREQ(dlg.GetPathName(), (dir + c.path).c_str());
    }
    if (std::string(c.typed) == "子") {
      EXPECT_STREQ(dlg.GetFolderPath(), (dir + "/子").c_str());   // a folder opens
    }
  }
}

// A filter whose Japanese name has a '|' byte inside a character (翻 is
// 0x96 0x7C) keeps its name and pattern whole.
TEST_F(FileDialogs, AFilterNameWithABarTrailByteStaysWhole) {
  CScriptFileDialog dlg(FALSE, "jdp", nullptr, OFN_HIDEREADONLY, "翻訳ファイル (*.jdp)|*.jdp||");
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  CString first;
  int count = -1;
  dlg.script = [&](CScriptFileDialog* d) {
    CComboBox* types = static_cast<CComboBox*>(d->frame()->GetDlgItem(cmb1));
    count = types->GetCount();
    if (count > 0) types->GetLBText(0, first);
    d->type("new");
    post(d->frame(), IDOK);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // A split at the 0x7C inside 翻 would upset the number of entries or cut the first name.
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(first, "翻訳ファイル (*.jdp)");
  EXPECT_STREQ(dlg.GetPathName(), (dir + "/new.jdp").c_str());
}

TEST_F(FileDialogs, OpenRefusesAMissingFileOrAsksToCreateIt) {
  for (DWORD flag : {OFN_FILEMUSTEXIST, OFN_CREATEPROMPT}) {
    afxtest::boxes.clear();
    // Each flag shows one box and takes this one answer. For OFN_FILEMUSTEXIST the box only
    // informs, so the dialog stays and the queued cancel closes it; for OFN_CREATEPROMPT the yes
    // accepts the missing name.
    exttest::answers = {IDYES};
    CScriptFileDialog dlg(TRUE, nullptr, nullptr, flag, nullptr);
    dlg.m_ofn.lpstrInitialDir = dir.c_str();
    dlg.script = [](CScriptFileDialog* d) {
      d->type("missing.cdu");
      post(d->frame(), IDOK);
      post(d->frame(), IDCANCEL);
    };
    int r = dlg.DoModal();
    ASSERT_EQ(afxtest::boxes.size(), 1u);
    if (flag == OFN_FILEMUSTEXIST) {
      EXPECT_EQ(r, IDCANCEL);
      EXPECT_STREQ(afxtest::boxes[0].text, "missing.cdu\nファイルが見つかりません。\nファイル名を確認してください。");
    } else {
      EXPECT_EQ(r, IDOK);
      EXPECT_STREQ(afxtest::boxes[0].text, "missing.cdu\nこのファイルは存在しません。\n作成しますか?");
      // The title comes without its extension, and the extension without its dot.
      EXPECT_STREQ(dlg.GetFileTitle(), "missing");
      EXPECT_STREQ(dlg.GetFileExt(), "cdu");
    }
  }
}

// The purpose combo of a child template, placed under the file types.
class CPurposeDialog : public CScriptFileDialog {
 public:
  CPurposeDialog() : CScriptFileDialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ENABLETEMPLATE, "全て|*.*||") {
    m_ofn.lpTemplateName = MAKEINTRESOURCEA(1600);
  }
  CComboBox m_purpose;
  // Starts at -2, which is neither an index nor CB_ERR, so a handler that did not run can be told
  // from one that found no selection.
  int selection = -2;
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1036, m_purpose); }
  BOOL OnInitDialog() override {
    // The base call comes first because it runs the data exchange that ties m_purpose to control
    // 1036; before that AddString has no window to fill.
    CFileDialog::OnInitDialog();
    for (const char* s : {"拡張子で自動判別", "ﾃｷｽﾄﾌｧｲﾙ", "対訳ﾌｧｲﾙ", "HTMLﾌｧｲﾙ"}) m_purpose.AddString(s);
    m_purpose.SetCurSel(0);
    return TRUE;
  }
  void OnInitDone() override {
    // Control rectangles are relative to their parent. cmb1 belongs to the frame and m_purpose to
    // the child, so the child's origin is taken off: with cmb1 at top 120 and the child at 150,
    // the combo goes to 120 + 40 - 150 = 10.
    CRect r = GetParent()->GetDlgItem(cmb1)->m_rect;
    r.OffsetRect(0, 40);
    // Into the child's coordinates: the child starts below the frame's controls.
    r.OffsetRect(-m_rect.left, -m_rect.top);
    m_purpose.MoveWindow(r.left, r.top, r.Width(), r.Height());
    // Called last, so the script sees the combo in its final place.
    CScriptFileDialog::OnInitDone();
  }
  // Setting the frame's name edit from the child's handler shows that both work on one dialog: the
  // OK that follows returns this name.
  void OnPurposeChange() {
    selection = m_purpose.GetCurSel();
    GetParent()->SetDlgItemText(edt1, "report_e.html");
  }
  // The picture of the whole dialog, then OK.
  std::string shot;
  LRESULT OnSnap(WPARAM, LPARAM) {
    AfxSnapshotWindow(GetParent(), shot);
    post(GetParent(), IDOK);
    post(GetParent(), IDCANCEL);   // reached only when OK refused
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPurposeDialog, CScriptFileDialog)
  ON_CBN_SELCHANGE(1036, OnPurposeChange)
  ON_MESSAGE(WM_USER + 2, OnSnap)
END_MESSAGE_MAP()

TEST_F(FileDialogs, AChildTemplatesComboWorksInsideTheFrameAndIsDrawn) {
  CPurposeDialog dlg;
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  dlg.shot = dir + "/purpose.png";
  CRect combo, types;
  dlg.script = [&](CScriptFileDialog* d) {
    auto* p = static_cast<CPurposeDialog*>(d);
    p->m_purpose.SetFocus();
    exttest::key(VK_DOWN);   // ﾃｷｽﾄﾌｧｲﾙ
    // Posted after the key, so the picture is taken when the new selection is already in place.
    p->PostMessage(WM_USER + 2);
    combo = p->m_purpose.m_rect;
    // Back from the child's coordinates to the frame's, so that it can be compared with cmb1.
    combo.OffsetRect(p->m_rect.left, p->m_rect.top);
    types = d->frame()->GetDlgItem(cmb1)->m_rect;
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.selection, 1);
  EXPECT_STREQ(dlg.GetFileName(), "report_e.html");
  EXPECT_EQ(combo.left, types.left);
  EXPECT_EQ(combo.top, types.top + 40);
  uitest::Image img(dlg.shot);
  ASSERT_TRUE(img.ok());
  // The combo shows its selection at its new place (border 2, caption 22).
  combo.OffsetRect(2, 22);
  // The inset leaves the combo's edges out of the count, so the pixels in the text colour come
  // from the selected string.
  EXPECT_GT(img.countIs(CRect(combo.left + 3, combo.top + 2, combo.right - 20, combo.top + 18), GetSysColor(COLOR_BTNTEXT)), 20);
}

TEST_F(FileDialogs, TheFolderChooserOpensFoldersAndReturnsTheOneOnView) {
  using CScriptFolder = exttest::Scripted<CFolderDialog>;
  CScriptFolder dlg(dir.c_str());
  std::string shot = dir + "/folder.png";
  BOOL drawn = FALSE;
  int fileControlsShown = -1;
  dlg.script = [&](CScriptFolder* d) {
    auto* list = static_cast<CListBox*>(d->GetDlgItem(lst2));
    list->SetCurSel(1);   // 子
    // The sum is 0 only if both the file list and the name edit are hidden.
    fileControlsShown = d->GetDlgItem(lst1)->IsWindowVisible() + d->GetDlgItem(edt1)->IsWindowVisible();
    // Taken before the queued OK is handled, while 子 is still selected in the first folder's list.
    drawn = AfxSnapshotWindow(d, shot);
    post(d, IDOK);        // opens 子: the list has the focus
    d->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  // The second OK comes while the folder list still has the focus but no selection.
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_STREQ(dlg.GetFolder(), (dir + "/子").c_str());
  EXPECT_EQ(fileControlsShown, 0);
  ASSERT_TRUE(drawn);
  uitest::Image img(shot);
  ASSERT_TRUE(img.ok());
  EXPECT_GT(img.countIs(CRect(10, 50, 150, 80), GetSysColor(COLOR_HIGHLIGHT)), 100);   // 子 selected
}

TEST_F(FileDialogs, UnattendedTheDialogIsCancelledAndWritesNothing) {
  // Neither driven by a test nor given a display, the dialog has nobody to answer it, so DoModal
  // has to return by itself.
  AfxSetDriven(FALSE);
  const char* display = std::getenv("DISPLAY");
  // Copied because the pointer from getenv need not stay valid once the environment changes.
  std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  CFileDialog dlg(TRUE);
  // A mark in the dialog's own buffer: a cancelled run must leave it as it is.
  dlg.m_ofn.lpstrFile[0] = 'q';
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_ofn.lpstrFile[0], 'q');
  // Put back for the tests that follow in the same process; a variable that was unset stays unset.
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
