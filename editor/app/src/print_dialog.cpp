/*
 * Asks which sentences and which side of the text to print, and writes the answer into the print
 * state. ChoosePrintRange runs the dialog modally; DoDataExchange fills the controls from m_range
 * and reads them back on OK. Typing in a number field selects the numbered choice, and leaving a
 * field corrects its number. The flag initialising_ keeps the dialog's own writes apart from
 * typing.
 */
#include "editor_app/print_dialog.h"

#include <string>

namespace editor {

namespace {
// Content values in the order of the radio group in the template.
constexpr int kContentIds[] = {kIdSourceOnly, kIdTranslationOnly, kIdBoth};
}  // namespace

BEGIN_MESSAGE_MAP(CPrintRangeDlg, CDialog)
  ON_EN_CHANGE(kIdFirstNumber, OnChangeNumber)
  ON_EN_CHANGE(kIdLastNumber, OnChangeNumber)
  ON_EN_KILLFOCUS(kIdFirstNumber, OnKillFocusFirst)
  ON_EN_KILLFOCUS(kIdLastNumber, OnKillFocusLast)
END_MESSAGE_MAP()

CPrintRangeDlg::CPrintRangeDlg(unsigned sentenceCount, bool preview, const PrintRange& initial, CWnd* parent)
    : CDialog(kPrintRangeTemplate, parent), m_count(sentenceCount), m_preview(preview), m_range(initial) {}

BOOL CPrintRangeDlg::OnInitDialog() {
  // The base call reaches DoDataExchange, whose writes raise EN_CHANGE. Were the flag not up by
  // then, opening the dialog would switch the choice from all sentences to numbered.
  initialising_ = true;
  CDialog::OnInitDialog();
  SetWindowText(m_preview ? "印刷ﾌﾟﾚﾋﾞｭｰ選択" : "印刷選択");
  for (int id : {kIdFirstNumber, kIdLastNumber})
    if (CWnd* e = GetDlgItem(id)) e->SendMessage(EM_LIMITTEXT, kPrintNumberChars);
  initialising_ = false;
  return TRUE;
}

unsigned CPrintRangeDlg::number(int id) const {
  CString text;
  GetDlgItemText(id, text);
  return ParsePrintNumber(text);
}

void CPrintRangeDlg::setNumber(int id, unsigned value) {
  // The former value is put back, not false, because this also runs inside OnInitDialog, where the
  // flag must stay up.
  bool was = initialising_;
  initialising_ = true;   // a corrected number is no typing
  SetDlgItemText(id, std::to_string(value).c_str());
  initialising_ = was;
}

void CPrintRangeDlg::DoDataExchange(CDataExchange* dx) {
  if (!dx->m_bSaveAndValidate) {
    // The content ids do not ascend (1082, 1077, 1079): each is set by itself.
    int content = m_range.content >= 0 && m_range.content <= 2 ? m_range.content : kPrintBoth;
    for (int i = 0; i < 3; ++i) CheckDlgButton(kContentIds[i], i == content ? 1 : 0);
    CheckRadioButton(kIdAllSentences, kIdNumbered, m_range.range ? kIdNumbered : kIdAllSentences);
    setNumber(kIdFirstNumber, m_range.first);
    setNumber(kIdLastNumber, m_range.last);
    return;
  }
  for (int i = 0; i < 3; ++i)
    if (IsDlgButtonChecked(kContentIds[i])) m_range.content = i;
  m_range.range = GetCheckedRadioButton(kIdAllSentences, kIdNumbered) == kIdNumbered ? 1 : 0;
  // The numbers as the focus changes would leave them.
  unsigned first = ClampFirstNumber(number(kIdFirstNumber), m_count, ClampLastNumber(number(kIdLastNumber), m_count, 1));
  // The last number is settled first, then bounds the first one. With 10 sentences and 8 to 5
  // typed, both become 5.
  m_range.first = first;
  m_range.last = ClampLastNumber(number(kIdLastNumber), m_count, first);
}

void CPrintRangeDlg::OnChangeNumber() {
  if (!initialising_) CheckRadioButton(kIdAllSentences, kIdNumbered, kIdNumbered);
}

void CPrintRangeDlg::OnKillFocusFirst() {
  setNumber(kIdFirstNumber, ClampFirstNumber(number(kIdFirstNumber), m_count, number(kIdLastNumber)));
}

void CPrintRangeDlg::OnKillFocusLast() {
  setNumber(kIdLastNumber, ClampLastNumber(number(kIdLastNumber), m_count, number(kIdFirstNumber)));
}

bool ChoosePrintRange(PrintState& state, unsigned sentenceCount, const PrintRange& initial, bool preview,
                      CWnd* parent) {
  // skipDialog works for one call: a print that finds it set clears it and returns true with the
  // state's layout and numbers untouched. A preview clears it too but still asks.
  if (preview) {
    state.skipDialog = false;
  } else if (state.skipDialog) {
    state.skipDialog = false;
    return true;
  }
  CPrintRangeDlg dlg(sentenceCount, preview, initial, parent);
  if (dlg.DoModal() != IDOK) return false;
  state.layout = dlg.m_range.content;
  state.first = dlg.m_range.range == 1 ? static_cast<int>(dlg.m_range.first) : 1;
  state.last = dlg.m_range.range == 1 ? static_cast<int>(dlg.m_range.last) : static_cast<int>(sentenceCount);
  return true;
}

}  // namespace editor
