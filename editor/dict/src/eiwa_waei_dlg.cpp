// The dictionary window: look-up, previous and next headword, the headword
// list and the result text.
#include "dict_ui/eiwa_waei_dlg.h"

#include <algorithm>

#include "dict_ui/word_lists.h"
#include "editor_app/messages.h"
#include "editor_app/settings.h"

namespace dict {
namespace {

// Runs the dictionary window and provides the combo and window text helpers that the other dialogs
// use. OnSearch, OnPrevWord and OnNextWord move the lookup object to a headword, and ShowResults
// then prints its lines. list_ is the master copy of the headword list: the combo is refilled from
// it after each addition, and OnDestroy saves it through the lookup object. Create must receive a
// valid lookup object, although the later commands also check for null.
constexpr UINT kHeadword = 1113, kSearch = 1125, kPrev = 1126, kNext = 1127, kResult = 1019, kCopy = 1042;
constexpr UINT kResultMenu = 148;
constexpr unsigned kCbnDropDown = 7;
constexpr std::size_t kTypedMax = 1024;

}  // namespace

bool WndPlacement::GetPlacement(editor::WINDOWPLACEMENT* wp) {
  RECT r;
  w_.GetWindowRect(&r);
  wp->rcNormalPosition = editor::RECT{r.left, r.top, r.right, r.bottom};
  // Only the rectangle is taken and the state is fixed to normal, so a maximized window comes back
  // as a normal one of that size.
  wp->showCmd = SW_SHOWNORMAL;
  return true;
}

bool WndPlacement::SetPlacement(const editor::WINDOWPLACEMENT& wp) {
  const editor::RECT& r = wp.rcNormalPosition;
  w_.MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
  return true;
}

BEGIN_MESSAGE_MAP(CReadOnlyEdit, CEdit)
  AFX_ON_WM(WM_RBUTTONUP, t->OnRButtonUp(static_cast<UINT>(c.wParam), CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))); return 0)
END_MESSAGE_MAP()

void CReadOnlyEdit::OnRButtonUp(UINT, CPoint pt) {
  // A menu id of 0 means that the control has no context menu.
  if (!m_menuId) return;
  CMenu menu;
  if (!menu.LoadMenu(m_menuId)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  int a, b;
  GetSel(a, b);
  lastCopyEnabled = a != b;
  popup->EnableMenuItem(kCopy, MF_BYCOMMAND | (a != b ? MF_ENABLED : MF_GRAYED));
  ClientToScreen(m_hWnd, &pt);
  // The menu needs screen coordinates, hence the conversion above. Its commands go to the parent,
  // whose message map handles the copy command.
  popup->TrackPopupMenu(0, pt.x, pt.y, GetParent());
}

BEGIN_MESSAGE_MAP(CEiwaWaeiDlg, CResizableDialog)
  ON_COMMAND(kSearch, OnSearch)
  ON_COMMAND(kNext, OnNextWord)
  ON_COMMAND(kPrev, OnPrevWord)
  ON_COMMAND(kCopy, OnCopy)
  ON_CONTROL(kCbnDropDown, kHeadword, OnHeadwordDropDown)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CEiwaWaeiDlg::CEiwaWaeiDlg(CWnd* view, CDicWindowHost* host) : CResizableDialog(kTemplate, view), view_(view), host_(host) {}

BOOL CEiwaWaeiDlg::Create(CWnd* view, CDicLookup* lookup) {
  // This must precede CDialog::Create, which runs OnInitDialog, and ShowResults there already
  // reads the lookup object.
  lookup_ = lookup;
  if (!CDialog::Create(kTemplate, view)) return FALSE;
  std::vector<std::string> list = HeadwordListFromHistory(*lookup_);
  // The words are added from last to first, so the first word of the history is added last and
  // ends up at the front, where the next line takes it for the edit field.
  for (auto it = list.rbegin(); it != list.rend(); ++it) AddToHeadwordList(*it);
  if (!list_.empty()) SetComboText(list_.front());
  return TRUE;
}

BOOL CEiwaWaeiDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  edit_.SubclassDlgItem(kResult, this);
  combo_.SubclassDlgItem(kHeadword, this);
  edit_.m_menuId = kResultMenu;
  // The result fills the client area below its top; the first size is the smallest.
  layout_.Record(*this, {{kResult, DialogLayout::kWidth | DialogLayout::kHeight}});
  SetIcon(AfxLoadIcon(kDictionaryIcon), TRUE);
  WndPlacement place(*this);
  if (!editor::theSettings.RestoreWindowRect("GAKEN", place)) CenterWindow();
  ShowResults();
  return TRUE;
}

void CEiwaWaeiDlg::SetComboText(const std::string& text) {
  combo_.SetWindowText(text.c_str());
}

std::string CEiwaWaeiDlg::ComboText() const { return WindowText(combo_); }

std::string CEiwaWaeiDlg::ResultText() const { return WindowText(edit_); }

void CEiwaWaeiDlg::ShowText(const std::string& text) { edit_.SetWindowText(text.c_str()); }

void CEiwaWaeiDlg::AddToHeadwordList(const std::string& word) {
  dict::AddToHeadwordList(list_, word);
  FillCombo(combo_, list_);
}

std::vector<std::string> ComboItems(const CComboBox& combo) {
  std::vector<std::string> out;
  // The items come out in row order, which lets callers reorder the copy and hand it back to
  // FillCombo.
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString t;
    combo.GetLBText(i, t);
    out.emplace_back(t.c_str());
  }
  return out;
}

std::string WindowText(const CWnd& w) {
  CString t;
  w.GetWindowText(t);
  return t.c_str();
}

void MoveComboItemToTop(CComboBox& combo, const std::string& text) {
  std::vector<std::string> items = ComboItems(combo);
  MoveToTop(items, text);
  FillCombo(combo, items);
  // The edit field ends up with the moved text, so a caller that wants to keep the typed text has
  // to restore it.
  combo.SetWindowText(text.c_str());
}

void FillCombo(CComboBox& combo, const std::vector<std::string>& items) {
  // Emptying the list empties the edit field too: the typed text stays.
  CString typed;
  combo.GetWindowText(typed);
  combo.ResetContent();
  for (const std::string& w : items) combo.AddString(w.c_str());
  combo.SetWindowText(typed);
}

void CEiwaWaeiDlg::SearchWord(const char* word) {
  if (!word || !*word) return;
  SetComboText(word);
  OnSearch();
}

void CEiwaWaeiDlg::OnSearch() {
  std::string word;
  int a = 0, b = 0;
  edit_.GetSel(a, b);
  // A selection in the result is used only while that field has the focus; otherwise a forgotten
  // selection would override the typed word.
  if (CWnd::GetFocus() == &edit_ && a != b) {
    std::string all = ResultText();
    a = std::clamp(std::min(a, b), 0, static_cast<int>(all.size()));
    b = std::clamp(std::max(a, b), a, static_cast<int>(all.size()));
    word = CutOnCharBoundary(all.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)), kTypedMax);
    SetComboText(word);
  } else {
    word = CutOnCharBoundary(ComboText(), kTypedMax);
  }
  std::string trimmed = TrimBlanks(word);
  if (trimmed != word) SetComboText(trimmed);
  if (trimmed.empty()) {
    const char* s = editor::LoadEditorString(40265);
    // An empty word beeps and shows a message in the result field, without touching the list or
    // the lookup object.
    MessageBeep(0);
    ShowText(s ? s : "");
    return;
  }
  AddToHeadwordList(trimmed);
  // With no lookup object the result is -2000, which selects message 40266 below; other errors use
  // 40263 with the code filled in.
  int r = lookup_ ? lookup_->Query(LookupDirection(trimmed.c_str()), trimmed.c_str()) : -2000;
  SetComboText(trimmed);
  if (r < 0) {
    unsigned id = r == -2000 ? 40266 : 40263;
    // If the string resource cannot be loaded, a fixed English text is shown instead.
    std::string text = editor::LoadEditorString(id) ? editor::MessageText(id, {r}) : "Can not load string for Search.";
    MessageBeep(0);
    ShowText(text);
    return;
  }
  ShowResults();
}

void CEiwaWaeiDlg::ShowResults() {
  // With fewer than three lines the text on display is left as it was.
  if (!lookup_ || lookup_->GetLineCount() < 3) return;
  std::string text;
  bool cut = false;
  for (int n = 1; n <= lookup_->GetLineCount(); ++n) {
    std::string line = std::string(lookup_->GetLine(n)) + "\r\n";
    // One byte is kept for the terminating null, and each line counts with its two line end bytes.
    // Stopping at whole lines means no double-byte character is split.
    if (text.size() + line.size() > kResultBuffer - 1) {
      cut = true;
      break;
    }
    text += line;
  }
  ShowText(text);
  if (cut) editor::MessageBoxWarning(40264);
}

void CEiwaWaeiDlg::OnPrevWord() {
  // A negative result leaves the present text in place.
  if (lookup_ && lookup_->PrevWord() >= 0) ShowResults();
}

void CEiwaWaeiDlg::OnNextWord() {
  if (lookup_ && lookup_->NextWord() >= 0) ShowResults();
}

void CEiwaWaeiDlg::OnCopy() { edit_.Copy(); }

// Opening the list files the typed word first, so it is already among the rows that appear.
void CEiwaWaeiDlg::OnHeadwordDropDown() { AddToHeadwordList(ComboText()); }

// The window is modeless, so it is destroyed directly instead of ending a dialog loop.
void CEiwaWaeiDlg::OnClose() { DestroyWindow(); }

void CEiwaWaeiDlg::OnDestroy() {
  WndPlacement place(*this);
  editor::theSettings.SaveWindowRect("GAKEN", place);
  if (host_) host_->OnDictionaryWindowGone();
  // The view may already be gone when this window closes, so its handle is tested before it gets
  // the focus.
  if (view_ && view_->m_hWnd) view_->SetFocus();
  // The list replaces the history: the next window reopens it as it is.
  if (lookup_) SaveHeadwordList(*lookup_, list_);
}

}  // namespace dict
