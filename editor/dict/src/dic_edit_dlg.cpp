// The dictionary edit dialog: the entry as text, read line by line and stored.
#include "dict_ui/dic_edit_dlg.h"

#include <vector>

#include "dict_entry/entry_buf.h"
#include "dict_entry/entry_layout.h"
#include "dict_ui/eiwa_waei_dlg.h"
#include "dict_ui/entry_edit.h"
#include "dict_ui/exam_search.h"
#include "dict_ui/sem_feature_dlg.h"
#include "dict_ui/word_lists.h"
#include "editor_app/messages.h"

namespace dict {
namespace {

// Shows a dictionary entry as editable source text and writes it back through the server.
// OnInitDialog joins the caller's text with the lines built for the headword, and OnOK parses the
// text, stores theEntryBuf into an image and sends it. A failure at any of these saving steps
// leaves the dialog open with the text intact. The parent is hidden while the dialog is up, and
// closing() brings it back on both ways out.
constexpr UINT kText = 1115, kStatus = 1111, kHeadword = 1121, kHidden = 1117, kFeatures = 1123, kHelp = 57670;
constexpr std::size_t kTextMax = 32000, kTransfer = 48000;

bool Blank(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    // 0x81 0x40 is the full-width space in Shift-JIS, so both bytes are skipped together. A lone
    // 0x81 at the end counts as text.
    if (c == 0x81 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x40) {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

void ShowCode(int code) {
  short severity = 0;
  unsigned id = editor::ErrorCodeToMessageId(code, &severity);
  editor::ShowErrorMessage(id, severity);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDicEditDlg, CResizableDialog)
  ON_EN_CHANGE(kText, OnChangeText)
  ON_BN_CLICKED(kFeatures, OnFeatureList)
  ON_WM_CLOSE()
  ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDicEditDlg::CDicEditDlg(CWnd* parent, const std::string& headword, const std::string& registText, DictServer* server)
    : CResizableDialog(kTemplate, parent), headword_(headword), initial_(registText), server_(server) {}

BOOL CDicEditDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The text fills the window; the status line and the buttons keep their
  // distance from the bottom. The first size is the smallest.
  layout_.Record(*this, {{kText, DialogLayout::kWidth | DialogLayout::kHeight},
                         {kStatus, DialogLayout::kWidth | DialogLayout::kBottom},
                         {IDOK, DialogLayout::kBottom},
                         {IDCANCEL, DialogLayout::kBottom},
                         {kFeatures, DialogLayout::kBottom},
                         {kHelp, DialogLayout::kBottom}});
  SetIcon(AfxLoadIcon(kEditIcon), TRUE);
  SetIcon(AfxLoadIcon(kEditIcon), FALSE);
  if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(kHidden))) c->SetCurSel(0);
  if (initial_.size() > kTextMax) editor::MessageBoxWarning(40841);
  std::string text = WidenKana(initial_, std::string::npos);
  // Widening can lengthen the text, since a half-width kana is one byte and a full-width one two,
  // so the limit is tested again on the result. It covers only the passed text; the entry's lines
  // are appended later.
  if (text.size() > kTextMax) {
    editor::MessageBoxWarning(40841);
    text = CutOnCharBoundary(text, kTextMax);
  }
  headword_ = WidenKana(headword_, std::string::npos);
  SetDlgItemText(kHeadword, headword_.c_str());
  // The headword's entry as it stands, in source form.
  CDicEntryLayout layout;
  layout.SetServer(server_);
  int n = layout.Build(headword_.c_str(), CDicEntryLayout::kFormSource);
  // -4016 means the headword is not registered yet, which is normal for a new word and gives no
  // message. The loop below then runs zero times.
  if (n < 0 && n != -4016) ShowCode(n);
  for (int i = 1; i <= n; ++i)
    if (const char* line = layout.GetLineText(i)) text += std::string(line) + "\r\n";
  SetDlgItemText(kText, text.c_str());
  // A multi-line edit control sends no EN_CHANGE for text set through WM_SETTEXT, so the state of
  // the OK button is worked out here by hand.
  OnChangeText();
  return TRUE;
}

std::string CDicEditDlg::Text() const { return WindowText(*GetDlgItem(kText)); }
std::string CDicEditDlg::Status() const { return WindowText(*GetDlgItem(kStatus)); }
bool CDicEditDlg::SaveEnabled() const { return GetDlgItem(IDOK)->IsWindowEnabled(); }

void CDicEditDlg::OnChangeText() { GetDlgItem(IDOK)->EnableWindow(!Blank(Text())); }

void CDicEditDlg::OnOK() {
  EntryTextError err;
  if (ReadEntryText(Text(), headword_, &err) < 0) {
    SetDlgItemText(kStatus, err.message.c_str());
    if (auto* e = dynamic_cast<CEdit*>(GetDlgItem(kText))) {
      e->SetFocus();
      // Equal start and end put the caret at the error without selecting anything, so the next key
      // does not overwrite text.
      e->SetSel(err.offset, err.offset);
    }
    return;
  }
  theEntryBuf.SetHeadword(headword_.c_str());
  // SetDict is given the full 48000 bytes, not the stored size, so the zero fill defines what
  // follows the block.
  std::vector<std::uint8_t> image(kTransfer, 0);
  theEntryBuf.StoreBlock(image.data());
  // Without a server the result is -1 and takes the same error path as a failed write.
  int r = server_ ? server_->SetDict(headword_.c_str(), image.data(), static_cast<int>(kTransfer)) : -1;
  if (r < 0) {
    ShowCode(r);
    return;
  }
  closing();
  EndDialog(IDOK);
}

void CDicEditDlg::OnShowWindow(BOOL show, UINT) {
  if (!show) return;
  // Only a parent that is visible now is hidden and remembered, so closing() does not reveal one
  // that was hidden before.
  if (m_pParentWnd && m_pParentWnd->m_hWnd && m_pParentWnd->IsWindowVisible()) {
    m_pParentWnd->ShowWindow(SW_HIDE);
    parentHidden_ = true;
  }
  if (CWnd* text = GetDlgItem(kText)) text->SetFocus();
}

void CDicEditDlg::closing() {
  hideFeatureList();
  if (parentHidden_ && m_pParentWnd && m_pParentWnd->m_hWnd) m_pParentWnd->ShowWindow(SW_SHOW);
  // Clearing the flag makes a second call leave the parent alone.
  parentHidden_ = false;
}

void CDicEditDlg::hideFeatureList() {
  if (CSemFeatureDlg* list = CSemFeatureDlg::Existing()) {
    if (list->m_hWnd) list->ShowWindow(SW_HIDE);
    // The list window is hidden and not destroyed, so it is detached from this dialog before the
    // dialog goes away.
    list->Attach(nullptr);
  }
}

void CDicEditDlg::OnCancel() {
  closing();
  CDialog::OnCancel();
}

void CDicEditDlg::OnFeatureList() {
  auto* button = dynamic_cast<CButton*>(GetDlgItem(kFeatures));
  if (!button) return;
  // The check state read here is the one after the click: unchecked means the user has just
  // switched the list off.
  if (!button->GetCheck()) {
    hideFeatureList();
    return;
  }
  int error = 0;
  if (!CSemFeatureDlg::ShowFor(this, &error)) {
    ShowCode(error);
    // The button must mirror whether the list is showing, so a failed opening takes the check
    // back.
    button->SetCheck(0);
  }
}

void CDicEditDlg::InsertFeatureCode(const std::string& code) {
  auto* e = dynamic_cast<CEdit*>(GetDlgItem(kText));
  if (!e) return;
  // The code replaces the selection or goes in at the caret, and TRUE lets the user undo it. The
  // change also raises EN_CHANGE, which updates the OK button.
  e->ReplaceSel(code.c_str(), TRUE);
  e->SetFocus();
}

void CDicEditDlg::FeatureListClosed() {
  if (auto* button = dynamic_cast<CButton*>(GetDlgItem(kFeatures))) button->SetCheck(0);
}

}  // namespace dict
