// The example search window and the example registration dialog.
#include "dict_ui/exam_search_dlg.h"

#include <algorithm>
#include <cstring>

#include "dict_ui/eiwa_waei_dlg.h"
#include "dict_ui/word_lists.h"
#include "editor_app/messages.h"
#include "editor_app/settings.h"

namespace dict {
namespace {

// Runs the example search window and the dialog that registers a user example. A search takes its
// text from the key box or from the viewer's selection, turns it into keys, queries the lookup
// object and then refreshes the viewer, the page buttons and the focus in one common step. The
// viewer reports its menu commands and clicks back to the window, which handles them or passes
// them to its host. Registration checks the typed pair first and closes the dialog only when the
// dictionary accepted it.
constexpr UINT kKey = 1022, kSearch = 1026, kPrev = 1126, kNext = 1127, kUser = 1139, kViewer = 103;
constexpr unsigned kCmdSettings = 32771, kCmdCollection = 32968, kMenuSettings = 32969, kMenuCollection = 32835;
constexpr int kExamplePage = 4;
constexpr std::size_t kKeyMax = 1024;

// The example font as a LOGFONT of the UI core.
LOGFONTA ViewFont() {
  LOGFONTA lf;
  const editor::LOGFONT& f = editor::theSettings.m_exampleFont;
  if (f.lfFaceName[0]) {
    lf.lfHeight = f.lfHeight;
    lf.lfWeight = f.lfWeight;
    std::memcpy(lf.lfFaceName, f.lfFaceName, sizeof lf.lfFaceName);
    // The copy takes the whole array, so the terminator is set here in case the stored name fills
    // it.
    lf.lfFaceName[sizeof lf.lfFaceName - 1] = 0;
  } else {
    lf.lfHeight = -12;
    std::strcpy(lf.lfFaceName, "ＭＳ ゴシック");
  }
  return lf;
}

}  // namespace

BEGIN_MESSAGE_MAP(CExamSearchDlg, CResizableDialog)
  ON_COMMAND(kSearch, OnSearch)
  ON_COMMAND(kUser, OnUserSearch)
  ON_COMMAND(kPrev, OnPrevPage)
  ON_COMMAND(kNext, OnNextPage)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CExamSearchDlg::CExamSearchDlg(CWnd* view, CExamSearchHost* host) : CResizableDialog(kTemplate, view), viewWnd_(view), host_(host) {}

BOOL CExamSearchDlg::Create(CWnd* view, CDicLookup* lookup) {
  // Stored before the window is created, because OnInitDialog runs inside Create and already reads
  // it.
  lookup_ = lookup;
  return CDialog::Create(kTemplate, view);
}

BOOL CExamSearchDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  combo_.SubclassDlgItem(kKey, this);
  CRect client, button;
  GetClientRect(&client);
  GetDlgItem(kSearch)->GetWindowRect(&button);
  int top = button.bottom + kDialogBaseX;
  view_.Create(m_hWnd, RECT{0, top, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, top + 1)},
               kViewer);
  view_.Init(this, lookup_, ViewFont());
  // There are no results yet, so both page buttons start disabled; AfterQuery sets them from the
  // list.
  GetDlgItem(kPrev)->EnableWindow(FALSE);
  GetDlgItem(kNext)->EnableWindow(FALSE);
  int st = lookup_ ? lookup_->GetStatus() : 0;
  if (st & kExamNoSystem) GetDlgItem(kSearch)->EnableWindow(FALSE);
  if (st & kExamNoUser) GetDlgItem(kUser)->EnableWindow(FALSE);
  // The viewer fills the width and the height below the buttons.
  layout_.Record(*this, {});
  layout_.AddWindow(view_.hwnd(), DialogLayout::kWidth | DialogLayout::kHeight);
  SetIcon(AfxLoadIcon(kDictionaryIcon), TRUE);
  WndPlacement place(*this);
  if (!editor::theSettings.RestoreWindowRect("CORPUS", place)) CenterWindow();
  return TRUE;
}

std::string CExamSearchDlg::ComboText() const { return WindowText(combo_); }

std::vector<std::string> CExamSearchDlg::KeyHistory() const { return ComboItems(combo_); }

void CExamSearchDlg::AddKeyHistory(const std::string& text) {
  if (text.empty()) return;
  // Only an equal item moves: another that begins with the text stays.
  MoveComboItemToTop(combo_, text);
}

int CExamSearchDlg::SearchKey(const char* key) {
  if (!key || !*key) return -1;
  combo_.SetWindowText(key);
  userOnly_ = 0;
  FocusKey();   // the key given is what is searched, not the viewer's selection
  OnSearch();
  return 0;
}

void CExamSearchDlg::OnSearch() {
  CWaitCursor wait;
  // The flag holds for one search. It is cleared before the early returns below, so an abandoned
  // user search does not affect the next one.
  int userOnly = userOnly_;
  userOnly_ = 0;
  // The viewer's selection counts when the user made one there; a click's
  // caret does not.
  std::string text;
  if (::GetFocus() == view_.hwnd()) text = view_.HasUserSelection() ? view_.GetSelectedText() : "";
  else text = CutOnCharBoundary(ComboText(), kKeyMax);
  text = TrimBlanks(text);
  std::string keys;
  if (!text.empty()) {
    AddKeyHistory(text);
    int r = DecideExampleKeys(*lookup_, text, &keys);
    // A negative result ends the search only when no keys came out; keys that were found are still
    // used.
    if (r < 0 && keys.empty()) {
      FocusKey();
      return;
    }
    // Added after the typed text, so the keys end up above it in the history. When the text
    // already was a set of keys the two are equal and nothing is added.
    if (keys != WidenKana(text)) AddKeyHistory(keys);
  } else if (!userOnly) {
    FocusKey();
    return;
  }
  lastKeys_ = keys;
  lookup_->Query(userOnly ? (kQueryExamples | kQueryUserOnly) : kQueryExamples, keys.c_str());
  AfterQuery();
}

void CExamSearchDlg::AfterQuery() {
  // No repaint here, since the refresh that follows lays out and paints anyway.
  view_.ResetSelection(false);
  view_.Refresh();
  UpdatePageButtons(-1, -1);
  FocusKey();
}

void CExamSearchDlg::FocusKey() {
  // The class library and the viewer's window keep their focus apart: both move.
  combo_.SetFocus();
  ::SetFocus(combo_.m_hWnd);
}

void CExamSearchDlg::OnUserSearch() {
  userOnly_ = 1;
  OnSearch();
}

int CExamSearchDlg::OpenCollection(const char* path) {
  if (!path || !*path) return -1;
  lookup_->ExampleList().Reset();
  // The viewer's display lines refer to list lines by number, so they are rebuilt as soon as the
  // list has been reset.
  view_.Relayout(true);
  int r = lookup_->Query(kQueryCollection, path);
  if (r >= 0) {
    std::string name = path;
    std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // The history gets the bare file name: "dic/my.set.txt" becomes "my.set". A name whose only
    // dot comes first, such as ".abc", stays whole.
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    AddKeyHistory(name);
  }
  AfterQuery();
  return r;
}

void CExamSearchDlg::OnPrevPage() {
  lookup_->ExampleList().PrevPage();
  AfterQuery();
}

void CExamSearchDlg::OnNextPage() {
  lookup_->ExampleList().NextPage();
  AfterQuery();
}

void CExamSearchDlg::UpdatePageButtons(int previous, int next) {
  CDicLineList& list = lookup_->ExampleList();
  // A negative argument means that the list itself is asked; 0 or 1 overrides it.
  if (previous < 0) previous = list.HasPrevPage();
  if (next < 0) next = list.HasNextPage();
  GetDlgItem(kPrev)->EnableWindow(previous != 0);
  GetDlgItem(kNext)->EnableWindow(next != 0);
  // Next comes first, Previous is taken on the last page, and Search when there is a single page.
  UINT target = !previous && !next ? kSearch : next ? kNext : kPrev;
  CWnd* b = GetDlgItem(target);
  b->ModifyStyle(0, BS_DEFPUSHBUTTON);
}

void CExamSearchDlg::InsertExample(const char* japanese, const char* english) {
  // The viewer passes Japanese first and the insertion takes English first, so the order changes
  // here. Without a host the target is null and nothing is inserted.
  InsertExampleInto(host_ ? host_->Editor() : nullptr, english, japanese);
}

void CExamSearchDlg::OnViewCommand(unsigned id) {
  switch (id) {
    case kPrev: OnPrevPage(); break;
    case kNext: OnNextPage(); break;
    case kUser: OnUserSearch(); break;
    case kMenuSettings:
      // Set before the command is sent, so that the page is in place if the host opens the
      // settings at once.
      editor::theSettings.m_sheetStartPage = kExamplePage;
      if (host_) host_->SendViewCommand(kCmdSettings);
      break;
    case kMenuCollection:
      if (host_) host_->SendViewCommand(kCmdCollection);
      break;
    default: break;
  }
}

bool CExamSearchDlg::AskYesNoText(const char* text) {
  // The text goes in as an argument, so a percent sign in it is not read as a format.
  return editor::AskYesNoText("%s", text) == editor::IDYES;
}

void CExamSearchDlg::MessageBoxWarningText(const char* text) { editor::MessageBoxWarningText("%s", text); }

void CExamSearchDlg::OnDestroy() {
  WndPlacement place(*this);
  editor::theSettings.SaveWindowRect("CORPUS", place);
}

// ---- registration ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExamRegistDlg, CDialog)
  ON_EN_CHANGE(1072, OnChangeText)
  ON_EN_CHANGE(1073, OnChangeText)
END_MESSAGE_MAP()

void CExamRegistDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1072, m_japanese);
  DDX_Text(dx, 1073, m_english);
  DDX_Text(dx, 1074, m_note);
  DDX_Text(dx, 1113, m_keys);
}

BOOL CExamRegistDlg::OnInitDialog() {
  // These limits count what is typed. CheckExamRegist tests the length again, because widening can
  // turn one kana byte into two.
  const int limits[4][2] = {{1072, 1024}, {1073, 1024}, {1074, 256}, {1113, 256}};
  for (const auto& l : limits)
    if (auto* e = dynamic_cast<CEdit*>(GetDlgItem(l[0]))) e->SetLimitText(static_cast<UINT>(l[1]));
  CDialog::OnInitDialog();
  // The base class has filled the fields by now, so OK starts in the state that matches them.
  OnChangeText();
  return TRUE;
}

bool CExamRegistDlg::OkEnabled() const { return GetDlgItem(IDOK)->IsWindowEnabled(); }

void CExamRegistDlg::OnChangeText() {
  CString ja, en;
  GetDlgItemText(1072, ja);
  GetDlgItemText(1073, en);
  GetDlgItem(IDOK)->EnableWindow(!ja.IsEmpty() && !en.IsEmpty());
}

void CExamRegistDlg::OnOK() {
  UpdateData(TRUE);
  ExamRegistInput in{m_japanese.c_str(), m_english.c_str(), m_note.c_str(), m_keys.c_str()};
  // The check widens the local copy, and that copy is registered; the dialog's own members keep
  // what was typed.
  std::string message = CheckExamRegist(in);
  if (!message.empty()) {
    editor::MessageBoxInfoText("%s", message.c_str());
    return;
  }
  if (!m_lookup) return;
  int r = m_lookup->Examples().RegisterExample(in.japanese.c_str(), in.english.c_str(), in.note.c_str(),
                                               in.keys.c_str());
  // The dialog stays open with its text when registration fails.
  if (r < 0) return;
  EndDialog(IDOK);
}

}  // namespace dict
