// The dictionary reference window: look-up through the server, the history,
// look-up and registration of a piece of the result.
#include "dict_ui/dic_refer_dlg.h"

#include <vector>

#include "dict_entry/entry_layout.h"
#include "dict_ui/word_lists.h"
#include "editor_app/messages.h"
#include "editor_app/settings.h"

namespace dict {

// Looks up words in a modeless window and starts the registration of a word from it. Every look-up
// goes through OnRefer, which reads the combo, builds the entry in the shared theEntryLayout and
// shows the formatted text; the selection commands first copy the selected piece into the combo.
// OnRegister leaves the word in m_word and sets the two globals before it sends the view its
// command. The history lives in the combo and goes back to the host in OnCancel. The window
// deletes itself, so it has to be allocated with new.
CDicReferDlg* theDicReferDlg = nullptr;
CWnd* theRegistOwner = nullptr;
int theRegistFromRefer = 0;

namespace {

constexpr UINT kHeadword = 1022, kRefer = 1026, kRegister = 1029, kSettings = 1034, kResult = 1037;
constexpr UINT kCopy = 1042, kReferSel = 1047, kRegisterSel = 1051, kResultMenu = 142;
constexpr unsigned kCmdRegister = 32800, kCmdSettings = 32771;
constexpr std::size_t kHistoryKept = 1024, kReferSelMax = 32, kRegisterSelMax = 33, kTypedMax = 200;
constexpr std::size_t kReferenceBuffer = 32000;

}  // namespace

BEGIN_MESSAGE_MAP(CDicReferDlg, CResizableDialog)
  ON_COMMAND(kRefer, OnRefer)
  ON_COMMAND(kRegister, OnRegister)
  ON_COMMAND(kSettings, OnDicSettings)
  ON_COMMAND(kCopy, OnCopy)
  ON_COMMAND(kReferSel, OnReferSelection)
  ON_COMMAND(kRegisterSel, OnRegisterSelection)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDicReferDlg::CDicReferDlg(CWnd* view, CDicReferHost* host) : CResizableDialog(kTemplate, view), view_(view), host_(host) {}

BOOL CDicReferDlg::Create(CWnd* view) { return CDialog::Create(kTemplate, view); }

BOOL CDicReferDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  edit_.SubclassDlgItem(kResult, this);
  combo_.SubclassDlgItem(kHeadword, this);
  edit_.m_menuId = kResultMenu;
  // The result fills the width and the height below the buttons.
  layout_.Record(*this, {{kResult, DialogLayout::kWidth | DialogLayout::kHeight}});
  SetIcon(AfxLoadIcon(kDictionaryIcon), TRUE);
  WndPlacement place(*this);
  if (!editor::theSettings.RestoreWindowRect("DVIEW", place)) CenterWindow();
  combo_.ResetContent();
  if (host_) SetHistory(HistoryFromText(host_->ReferHistory(), kHistoryKept));
  return TRUE;
}

void CDicReferDlg::SetHistory(const std::vector<std::string>& items) {
  FillCombo(combo_, items);
}

std::vector<std::string> CDicReferDlg::History() const { return ComboItems(combo_); }

void CDicReferDlg::SetComboText(const std::string& text) { combo_.SetWindowText(text.c_str()); }

std::string CDicReferDlg::ComboText() const { return WindowText(combo_); }

std::string CDicReferDlg::ResultText() const { return WindowText(edit_); }

std::string CDicReferDlg::Selection() const {
  int a = 0, b = 0;
  edit_.GetSel(a, b);
  std::string all = ResultText();
  // The ends are put in order and clamped to the text, so substr cannot start past the end. With
  // no selection both are equal and the result is empty.
  int from = std::clamp(std::min(a, b), 0, static_cast<int>(all.size()));
  int to = std::clamp(std::max(a, b), from, static_cast<int>(all.size()));
  return all.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

void CDicReferDlg::AddHistory(const std::string& word) {
  // Only an equal item moves; one that merely begins with the word stays.
  CString typed;
  // MoveComboItemToTop writes the word into the edit field, so the typed text is saved before and
  // put back after.
  combo_.GetWindowText(typed);
  MoveComboItemToTop(combo_, word);
  combo_.SetWindowText(typed);
}

void CDicReferDlg::ReferWord(const char* word) {
  SetComboText(word ? word : "");
  OnRefer();
}

void CDicReferDlg::OnRefer() {
  std::string text = TrimBlanks(ComboText());
  if (text.empty()) {
    const char* s = editor::LoadEditorString(40831);
    edit_.SetWindowText(s ? s : "");
    return;
  }
  // Below zero the result is an error code, and the old text and history stay. Zero shows string
  // 40830, and above zero there is an entry to format.
  auto r = static_cast<std::int16_t>(theEntryLayout.Build(text.c_str(), CDicEntryLayout::kReferAll | CDicEntryLayout::kFormDisplay));
  if (r < 0) {
    short severity = 0;
    unsigned id = editor::ErrorCodeToMessageId(r, &severity);
    editor::ShowErrorMessage(id, severity);
    return;
  }
  if (r > 0) {
    std::vector<char> buffer(kReferenceBuffer, 0);
    AddHistory(text);
    theEntryLayout.FormatReference(buffer.data(), buffer.size());
    edit_.SetWindowText(buffer.data());
    // Selecting the first row copies that row into the edit field, so the looked-up text is set
    // after it.
    combo_.SetCurSel(0);
    SetComboText(text);
    return;
  }
  SetComboText(text);
  const char* s = editor::LoadEditorString(40830);
  edit_.SetWindowText(s ? s : "");
}

void CDicReferDlg::OnReferSelection() {
  std::string sel = Selection();
  // Only the first line of the selection is used, at most 32 bytes. From "abc\r\ndef" the erase
  // leaves "abc\r" and the last step "abc"; the carriage return goes after the cut, which may
  // already have removed it.
  std::size_t lf = sel.find('\n');
  if (lf != std::string::npos) sel.erase(lf);
  sel = CutOnCharBoundary(sel, kReferSelMax);
  if (!sel.empty() && sel.back() == '\r') sel.pop_back();
  if (!sel.empty()) {
    // The text goes into the field first because AddHistory restores whatever it finds there. An
    // empty selection skips both steps, and the word already in the combo is looked up.
    SetComboText(sel);
    AddHistory(sel);
  }
  OnRefer();
}

void CDicReferDlg::OnRegisterSelection() {
  std::string sel = CutOnCharBoundary(Selection(), kRegisterSelMax);
  if (!sel.empty()) {
    SetComboText(sel);
    AddHistory(sel);
  }
  // The look-up comes first because, unless it fails, it writes the trimmed text back to the
  // combo, where OnRegister then reads it.
  OnRefer();
  OnRegister();
}

void CDicReferDlg::OnRegister() {
  UpdateData(TRUE);
  std::string text = ComboText();
  // Both members are reset first, so an empty field leaves m_hasWord false and no word from an
  // earlier call.
  m_word.clear();
  m_hasWord = false;
  if (!text.empty()) {
    // Text over 200 bytes is shortened silently, while going over kRegisterMax is reported before
    // the second cut. Both cuts keep double-byte characters whole.
    text = CutOnCharBoundary(text, kTypedMax);
    if (text.size() > kRegisterMax) {
      editor::MessageBoxInfo(40826);
      text = CutOnCharBoundary(text, kRegisterMax);
    }
    m_word = text;
    m_hasWord = true;
  }
  // The globals must be set before the command is sent. The owner is dropped straight afterwards,
  // so this window is named there only for the length of the call.
  theRegistOwner = this;
  theRegistFromRefer = 1;
  if (host_) host_->SendViewCommand(kCmdRegister);
  theRegistOwner = nullptr;
  // Looking the word up again shows the entry as it stands after the registration.
  OnRefer();
}

void CDicReferDlg::OnDicSettings() {
  editor::theSettings.m_sheetStartPage = -1;
  if (host_) host_->SendViewCommand(kCmdSettings);
  SetFocus();
}

void CDicReferDlg::OnCopy() { edit_.Copy(); }

void CDicReferDlg::OnCancel() {
  WndPlacement place(*this);
  editor::theSettings.SaveWindowRect("DVIEW", place);
  // The history is read from the combo, so it has to be taken before DestroyWindow. The base
  // OnCancel is not called, as it would end the dialog without destroying a modeless window.
  if (host_) host_->ReferHistory() = HistoryToText(History());
  DestroyWindow();
}

void CDicReferDlg::OnDestroy() {
  WndPlacement place(*this);
  editor::theSettings.SaveWindowRect("DVIEW", place);
  theRegistOwner = nullptr;
  // The comparison keeps a pointer to another window from being cleared.
  if (theDicReferDlg == this) theDicReferDlg = nullptr;
}

void CDicReferDlg::PostNcDestroy() {
  if (theDicReferDlg == this) theDicReferDlg = nullptr;
  // This is the last message the window gets, so the object can go; no member may be touched after
  // it.
  delete this;
}

}  // namespace dict
