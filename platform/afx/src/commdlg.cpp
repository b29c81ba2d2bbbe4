// The font, colour, find/replace and print dialogs, with the class library's
// own templates.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/afx/afxcdlg.h"
#include "platform/afx/afxpaint.h"
#include "platform/afx/afxresource.h"
#include "platform/sjis.h"
#include "platform/ui/print.h"
#include "src/afximpl.h"
#include "src/afxshared.h"

// Runs the font, colour, find/replace and print dialogs from templates laid out in the tables
// below. Each dialog registers the templates before it is created, fills its controls from members
// set beforehand, and reads them back when the user confirms. The modal ones leave their result in
// a structure (m_cf, m_cc, m_pd) on OK. The find/replace dialog instead stays open and sends its
// owner a registered message with a pointer to m_fr for each action.
IMPLEMENT_DYNAMIC(CFontDialog, CDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CDialog)
IMPLEMENT_DYNAMIC(CFindReplaceDialog, CDialog)
IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

namespace {

// These ids tie the constructors and Create below to the entries of kTemplates; both sides must
// use the same constant.
constexpr UINT kFontTemplate = 30902, kColorTemplate = 30903, kFindTemplate = 30904, kReplaceTemplate = 30905,
               kPrintTemplate = 30906;
constexpr int kFontSample = 1092, kColorCurrent = 709;
constexpr DWORD kTab = WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr const char* kFace = "MS UI Gothic";

const afx::DialogItemRes kFontItems[] = {
    {"STATIC", "フォント名(&F):", -1, 6, 6, 100, 9, WS_VISIBLE},
    {"COMBOBOX", "", kFontFaceCombo, 6, 16, 100, 80, kTab | WS_GROUP | CBS_DROPDOWNLIST},
    {"STATIC", "スタイル(&Y):", -1, 112, 6, 60, 9, WS_VISIBLE},
    {"COMBOBOX", "", kFontStyleCombo, 112, 16, 60, 80, kTab | WS_GROUP | CBS_DROPDOWNLIST},
    {"STATIC", "サイズ(&S):", -1, 178, 6, 40, 9, WS_VISIBLE},
    {"COMBOBOX", "", kFontSizeCombo, 178, 16, 40, 80, kTab | WS_GROUP | CBS_DROPDOWN},
    {"STATIC", "文字セット(&R):", -1, 6, 36, 100, 9, WS_VISIBLE},
    {"COMBOBOX", "", kFontScriptCombo, 6, 46, 100, 40, kTab | WS_GROUP | CBS_DROPDOWNLIST},
    {"STATIC", "AaBbあア亜", kFontSample, 112, 40, 106, 20, WS_VISIBLE | 1},
    {"BUTTON", "OK", IDOK, 224, 16, 50, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"BUTTON", "キャンセル", IDCANCEL, 224, 34, 50, 14, kTab},
};
const afx::DialogItemRes kColorItems[] = {
    {"STATIC", "基本色(&B):", -1, 6, 4, 100, 9, WS_VISIBLE},
    {"STATIC", "赤(&R):", -1, 6, 94, 30, 9, WS_VISIBLE},
    {"EDIT", "", kColorRed, 36, 92, 24, 12, kTab | WS_GROUP},
    {"STATIC", "緑(&G):", -1, 66, 94, 30, 9, WS_VISIBLE},
    {"EDIT", "", kColorGreen, 96, 92, 24, 12, kTab | WS_GROUP},
    {"STATIC", "青(&U):", -1, 126, 94, 30, 9, WS_VISIBLE},
    {"EDIT", "", kColorBlue, 156, 92, 24, 12, kTab | WS_GROUP},
    {"BUTTON", "OK", IDOK, 6, 110, 50, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"BUTTON", "キャンセル", IDCANCEL, 62, 110, 50, 14, kTab},
};
const afx::DialogItemRes kFindItems[] = {
    {"STATIC", "検索する文字列(&N):", -1, 6, 8, 70, 9, WS_VISIBLE},
    {"EDIT", "", kFrFindEdit, 80, 6, 120, 12, kTab | WS_GROUP | ES_AUTOHSCROLL},
    {"BUTTON", "単語単位で探す(&W)", kFrWholeWord, 6, 28, 100, 10, kTab | WS_GROUP | BS_AUTOCHECKBOX},
    {"BUTTON", "大文字と小文字を区別する(&C)", kFrMatchCase, 6, 42, 120, 10, kTab | WS_GROUP | BS_AUTOCHECKBOX},
    {"BUTTON", "方向", -1, 130, 22, 70, 32, WS_VISIBLE | 7},
    {"BUTTON", "上へ(&U)", kFrUp, 134, 36, 30, 10, kTab | WS_GROUP | BS_AUTORADIOBUTTON},
    {"BUTTON", "下へ(&D)", kFrDown, 166, 36, 30, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
    {"BUTTON", "次を検索(&F)", IDOK, 206, 5, 56, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"BUTTON", "キャンセル", IDCANCEL, 206, 23, 56, 14, kTab},
};
const afx::DialogItemRes kReplaceItems[] = {
    {"STATIC", "検索する文字列(&N):", -1, 6, 8, 70, 9, WS_VISIBLE},
    {"EDIT", "", kFrFindEdit, 80, 6, 120, 12, kTab | WS_GROUP | ES_AUTOHSCROLL},
    {"STATIC", "置換後の文字列(&P):", -1, 6, 26, 70, 9, WS_VISIBLE},
    {"EDIT", "", kFrReplaceEdit, 80, 24, 120, 12, kTab | WS_GROUP | ES_AUTOHSCROLL},
    {"BUTTON", "単語単位で探す(&W)", kFrWholeWord, 6, 46, 100, 10, kTab | WS_GROUP | BS_AUTOCHECKBOX},
    {"BUTTON", "大文字と小文字を区別する(&C)", kFrMatchCase, 6, 60, 120, 10, kTab | WS_GROUP | BS_AUTOCHECKBOX},
    {"BUTTON", "次を検索(&F)", IDOK, 206, 5, 64, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"BUTTON", "置換して次に(&R)", kFrReplace, 206, 23, 64, 14, kTab},
    {"BUTTON", "すべて置換(&A)", kFrReplaceAll, 206, 41, 64, 14, kTab},
    {"BUTTON", "キャンセル", IDCANCEL, 206, 59, 64, 14, kTab},
};
const afx::DialogItemRes kPrintItems[] = {
    {"STATIC", "プリンタ名: PDF (A4, 600 dpi)", -1, 6, 6, 200, 9, WS_VISIBLE},
    {"STATIC", "出力ファイル(&F):", -1, 6, 22, 60, 9, WS_VISIBLE},
    {"EDIT", "", kPrintFileEdit, 68, 20, 160, 12, kTab | WS_GROUP | ES_AUTOHSCROLL},
    {"BUTTON", "印刷範囲", -1, 6, 38, 222, 40, WS_VISIBLE | 7},
    {"BUTTON", "すべて(&A)", kPrintAllRadio, 12, 50, 60, 10, kTab | WS_GROUP | BS_AUTORADIOBUTTON},
    {"BUTTON", "ページ指定(&G)", kPrintPagesRadio, 12, 62, 60, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
    {"STATIC", "から(&F):", -1, 80, 63, 30, 9, WS_VISIBLE},
    {"EDIT", "", kPrintFromEdit, 112, 61, 30, 12, kTab | WS_GROUP},
    {"STATIC", "まで(&T):", -1, 150, 63, 30, 9, WS_VISIBLE},
    {"EDIT", "", kPrintToEdit, 182, 61, 30, 12, kTab | WS_GROUP},
    {"BUTTON", "OK", IDOK, 122, 84, 50, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"BUTTON", "キャンセル", IDCANCEL, 178, 84, 50, 14, kTab},
};
// The items argument must be the array itself, not a pointer to it, because std::size takes the
// item count from its type.
#define AFX_TEMPLATE(id, cx, cy, caption, items) \
  {id, 0, 0, cx, cy, kPopup, caption, kFace, 9, items, static_cast<int>(std::size(items))}
const afx::DialogRes kTemplates[] = {
    AFX_TEMPLATE(kFontTemplate, 280, 70, "フォント", kFontItems),
    AFX_TEMPLATE(kColorTemplate, 200, 130, "色の設定", kColorItems),
    AFX_TEMPLATE(kFindTemplate, 268, 60, "検索", kFindItems),
    AFX_TEMPLATE(kReplaceTemplate, 276, 78, "置換", kReplaceItems),
    AFX_TEMPLATE(kPrintTemplate, 234, 104, "印刷", kPrintItems),
};
#undef AFX_TEMPLATE

// Has to run before the base class creates the dialog, because the constructors and Create pass
// only a template id. The three DoModal methods and CFindReplaceDialog::Create call it for that
// reason.
void registerTemplates() { afx::registerOwnDialogs(kTemplates, static_cast<int>(std::size(kTemplates))); }

// At most size - 1 bytes of text, never half a double-byte character.
void copyText(char* out, size_t size, const char* text) {
  // One byte is kept for the terminator, so size must be at least 1. With a size of 32 and a
  // longer text up to 31 bytes are copied, or 30 when byte 31 would be the first half of a
  // double-byte character. Null text gives an empty result.
  size_t n = text ? afx::sjisPrefix(text, std::strlen(text), size - 1) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = '\0';
}

// Null when the control is missing or is not a combo box, so callers test the result before use.
CComboBox* combo(CWnd* dlg, int id) { return dynamic_cast<CComboBox*>(dlg->GetDlgItem(id)); }

int onFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM data) {
  CComboBox* faces = reinterpret_cast<CComboBox*>(data);
  // The same family can be reported several times, once for each charset it supports, so a name
  // already listed is skipped. Returning 1 keeps the enumeration going.
  if (faces->findItem(lf->lfFaceName) < 0) faces->AddString(lf->lfFaceName);
  return 1;
}

const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The index is a code that OnInitDialog and OnOK compute with: 2 for bold plus 1 for italic.
// Reordering the names would change which style is applied.
const char* const kStyles[] = {"標準", "斜体", "太字", "太字 斜体"};

}  // namespace

// ---- font --------------------------------------------------------------------------

CFontDialog::CFontDialog(LOGFONTA* initial, DWORD flags, HDC printer, CWnd* parent) : CDialog(kFontTemplate, parent) {
  // The caller's structure is kept by pointer and must outlive the dialog. Editing happens in the
  // copy m_lf, and only OnOK writes it back, so Cancel leaves the caller's font as it was.
  m_cf.lpLogFont = initial;
  m_cf.Flags = flags;
  m_cf.hDC = printer;
  if (initial) m_lf = *initial;
}

int CFontDialog::DoModal() {
  registerTemplates();
  return CDialog::DoModal();
}

BOOL CFontDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CComboBox* faces = combo(this, kFontFaceCombo);
  CComboBox* styles = combo(this, kFontStyleCombo);
  CComboBox* sizes = combo(this, kFontSizeCombo);
  CComboBox* scripts = combo(this, kFontScriptCombo);
  if (!faces || !styles || !sizes || !scripts) return TRUE;
  LOGFONTA all;
  all.lfCharSet = 1;   // every charset
  HDC dc = CreateCompatibleDC(nullptr);
  EnumFontFamiliesExA(dc, &all, onFace, reinterpret_cast<LPARAM>(faces), 0);
  DeleteDC(dc);
  for (const char* s : kStyles) styles->AddString(s);
  for (int pt : kSizes) {
    CString s;
    s.Format("%d", pt);
    sizes->AddString(s);
  }
  scripts->AddString("日本語");
  scripts->SetCurSel(0);
  bool fromLogFont = (m_cf.Flags & CF_INITTOLOGFONTSTRUCT) && m_cf.lpLogFont;
  // A font name that is not installed gives -1, and the first face of the list is selected
  // instead.
  int face = fromLogFont ? faces->findItem(m_lf.lfFaceName) : -1;
  faces->SetCurSel(face >= 0 ? face : 0);
  // Index into kStyles: a weight of FW_BOLD or more with italic set gives 2 + 1 = 3, the last
  // entry.
  styles->SetCurSel(fromLogFont ? (m_lf.lfWeight >= FW_BOLD ? 2 : 0) + (m_lf.lfItalic ? 1 : 0) : 0);
  // Pixels at 96 to the inch become points at 72 to the inch, with 48 added to round to nearest. A
  // height of -13 gives (13 * 72 + 48) / 96 = 10. The sign is dropped first, and a height of 0
  // falls back to 10 points.
  int pt = fromLogFont && m_lf.lfHeight ? (std::abs(m_lf.lfHeight) * 72 + 48) / 96 : 10;
  CString size;
  size.Format("%d", pt);
  // A size outside kSizes, such as 13, has no item to select and is put in the edit field as text.
  int at = sizes->findItem(size);
  if (at >= 0) sizes->SetCurSel(at);
  else sizes->SetWindowText(size);
  if (m_cf.Flags & CF_NOSCRIPTSEL) scripts->EnableWindow(FALSE);
  return TRUE;
}

void CFontDialog::OnOK() {
  CComboBox* faces = combo(this, kFontFaceCombo);
  CComboBox* styles = combo(this, kFontStyleCombo);
  CComboBox* sizes = combo(this, kFontSizeCombo);
  if (!faces || !styles || !sizes) return EndDialog(IDCANCEL);
  CString face, size;
  faces->GetLBText(faces->GetCurSel(), face);
  sizes->GetWindowText(size);
  // A selected item supplies the text. CComboBox sets its selection to -1 when typed text matches
  // no item, so an unlisted size still comes from the edit field.
  if (sizes->GetCurSel() >= 0) sizes->GetLBText(sizes->GetCurSel(), size);
  char* end = nullptr;
  long pt = std::strtol(size.c_str(), &end, 10);
  // The number must use up the whole text: for "12a" the end pointer stops at the a and the input
  // is refused. After the message the dialog stays open with the focus on the size.
  if (size.IsEmpty() || (end && *end) || pt < 1 || pt > 1638) {
    AfxMessageBox("サイズには 1 から 1638 までの数値を入力してください。", MB_OK | MB_ICONEXCLAMATION);
    sizes->SetFocus();
    return;
  }
  int style = std::max(0, styles->GetCurSel());
  copyText(m_lf.lfFaceName, LF_FACESIZE, face);
  // Points back to pixels, rounded: 10 points give (960 + 36) / 72 = 13, stored as -13. The minus
  // sign asks for a character height rather than a cell height. OnInitDialog turns -13 into 10
  // again.
  m_lf.lfHeight = -static_cast<LONG>((pt * 96 + 36) / 72);
  m_lf.lfWidth = 0;
  // Takes the kStyles index apart again: 2 and 3 are bold, odd ones are italic.
  m_lf.lfWeight = style >= 2 ? FW_BOLD : FW_NORMAL;
  m_lf.lfItalic = (style & 1) ? 1 : 0;
  m_lf.lfCharSet = 128;
  // Kept in tenths of a point, so 12 points are stored as 120.
  m_cf.iPointSize = static_cast<int>(pt * 10);
  if (m_cf.lpLogFont) *m_cf.lpLogFont = m_lf;
  EndDialog(IDOK);
}

// ---- colour ---------------------------------------------------------------------------

const COLORREF CColorDialog::basicColors[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128), RGB(128, 255, 255), RGB(0, 128, 255),
    RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0), RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255), RGB(128, 64, 64),   RGB(255, 128, 64),
    RGB(0, 255, 0),     RGB(0, 128, 128),   RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),  RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),  RGB(0, 0, 255),     RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),  RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),  RGB(0, 0, 0),       RGB(128, 128, 0),
    RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),   RGB(255, 255, 255),
};

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : CDialog(kColorTemplate, parent) {
  m_cc.rgbResult = initial;
  m_cc.Flags = flags;
  // Points into this object, so the structure is of use only while the dialog object exists.
  m_cc.lpCustColors = m_custColors;
  m_red = GetRValue(initial);
  m_green = GetGValue(initial);
  m_blue = GetBValue(initial);
}

int CColorDialog::DoModal() {
  registerTemplates();
  // Drops the swatches of an earlier run, which this vector owns. OnInitDialog appends a full new
  // set each time the dialog opens.
  swatches_.clear();
  return CDialog::DoModal();
}

void CColorDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, kColorRed, m_red);
  // Each range check comes directly after the transfer of its own field, because a failed check
  // refers to the control transferred last.
  DDV_MinMaxInt(dx, m_red, 0, 255);
  DDX_Text(dx, kColorGreen, m_green);
  DDV_MinMaxInt(dx, m_green, 0, 255);
  DDX_Text(dx, kColorBlue, m_blue);
  DDV_MinMaxInt(dx, m_blue, 0, 255);
}

BOOL CColorDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // 8 columns of 6 rows of basic colours, then the colour chosen.
  for (int i = 0; i < 48; ++i) {
    auto sw = std::make_unique<CColorSwatch>();
    // The cells are 36 apart across and 20 down. Swatch 13 is in column 5 of row 1, at x = 9 + 180
    // = 189 and y = 20 + 20 = 40.
    int x = 9 + (i % 8) * 36, y = 20 + (i / 8) * 20;
    // The id is the first swatch id plus the index, which lets OnCmdMsg turn a click back into an
    // index of basicColors.
    sw->Create(basicColors[i], CRect(x, y, x + 30, y + 16), this, static_cast<UINT>(kColorFirstSwatch + i));
    // The vector owns the swatch objects and keeps them alive after this function returns.
    swatches_.push_back(std::move(sw));
  }
  // The colour chosen: beside Cancel, to the right edge of the swatches.
  CRect place(200, 176, 290, 198);
  if (CWnd* cancel = GetDlgItem(IDCANCEL)) {
    CRect c;
    cancel->GetWindowRect(&c);   // in this dialog's client coordinates
    // The last column ends at 9 + 7 * 36 + 30 = 291, which becomes the right edge. If Cancel
    // reaches too far right for that, the swatch is still 30 wide, from c.right + 10 to c.right +
    // 40.
    place = CRect(c.right + 10, c.top, std::max<int>(c.right + 40, 9 + 7 * 36 + 30), c.bottom);
  }
  auto current = std::make_unique<CColorSwatch>();
  current->Create(m_cc.rgbResult, place, this, kColorCurrent);
  swatches_.push_back(std::move(current));
  return TRUE;
}

// The members are set first because UpdateData(FALSE) copies them into the three edit fields. The
// swatch of the chosen colour is updated separately, as it takes no part in the data exchange.
void CColorDialog::showColor(COLORREF c) {
  m_red = GetRValue(c);
  m_green = GetGValue(c);
  m_blue = GetBValue(c);
  UpdateData(FALSE);
  if (auto* cur = dynamic_cast<CColorSwatch*>(GetDlgItem(kColorCurrent))) cur->SetColor(c);
}

BOOL CColorDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) {
  int i = static_cast<int>(nID) - kColorFirstSwatch;
  // Only a real command is taken here. A call with info set merely asks who handles the id and
  // goes to the base class, so that it cannot change the colour.
  if (!info && nCode == CN_COMMAND && i >= 0 && i < 48) {
    showColor(basicColors[i]);
    return TRUE;
  }
  return CDialog::OnCmdMsg(nID, nCode, pExtra, info);
}

void CColorDialog::OnOK() {
  // A field that does not hold 0 to 255 makes this fail, and the dialog stays open. rgbResult is
  // written only after that, so on Cancel it is still the initial colour.
  if (!UpdateData(TRUE)) return;
  m_cc.rgbResult = RGB(m_red, m_green, m_blue);
  EndDialog(IDOK);
}

// ---- find and replace ------------------------------------------------------------------

CFindReplaceDialog::CFindReplaceDialog() {
  // The structure refers to this object's own buffers, and lCustData holds the object itself for
  // GetNotifier. The owner may use what it receives only while the dialog object lives.
  m_fr.lpstrFindWhat = m_szFindWhat;
  m_fr.lpstrReplaceWith = m_szReplaceWith;
  m_fr.wFindWhatLen = sizeof m_szFindWhat;
  m_fr.wReplaceWithLen = sizeof m_szReplaceWith;
  m_fr.lCustData = reinterpret_cast<LPARAM>(this);
}

BOOL CFindReplaceDialog::Create(BOOL findDialogOnly, LPCTSTR findWhat, LPCTSTR replaceWith, DWORD flags,
                                CWnd* parent) {
  registerTemplates();
  owner_ = parent ? parent : AfxGetMainWnd();
  m_fr.hwndOwner = owner_ ? owner_->m_hWnd : 0;
  // The action bits say what the user has just done. They are removed here so that none is set
  // until notify adds one.
  m_fr.Flags = flags & ~(FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM);
  // Both texts and the flags must be in place before CDialog::Create, since OnInitDialog fills the
  // controls from them.
  copyText(m_szFindWhat, sizeof m_szFindWhat, findWhat);
  copyText(m_szReplaceWith, sizeof m_szReplaceWith, replaceWith);
  return CDialog::Create(findDialogOnly ? kFindTemplate : kReplaceTemplate, owner_);
}

BOOL CFindReplaceDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(kFrFindEdit, m_szFindWhat);
  // Only the replace template has this field, so its presence tells the two layouts apart.
  if (GetDlgItem(kFrReplaceEdit)) SetDlgItemText(kFrReplaceEdit, m_szReplaceWith);
  CheckDlgButton(kFrWholeWord, (m_fr.Flags & FR_WHOLEWORD) ? 1 : 0);
  CheckDlgButton(kFrMatchCase, (m_fr.Flags & FR_MATCHCASE) ? 1 : 0);
  // The direction buttons exist in the find template only.
  if (GetDlgItem(kFrUp)) CheckRadioButton(kFrUp, kFrDown, (m_fr.Flags & FR_DOWN) ? kFrDown : kFrUp);
  struct Hide { DWORD flag; int ids[2]; };
  // An id of 0 fills the unused second place and is skipped below. GetDlgItem also gives null for
  // buttons the replace template lacks, so the same table serves both layouts.
  for (Hide h : {Hide{FR_HIDEWHOLEWORD, {kFrWholeWord, 0}}, Hide{FR_HIDEMATCHCASE, {kFrMatchCase, 0}},
                 Hide{FR_HIDEUPDOWN, {kFrUp, kFrDown}}})
    if (m_fr.Flags & h.flag)
      for (int id : h.ids)
        if (CWnd* c = id ? GetDlgItem(id) : nullptr) c->ShowWindow(SW_HIDE);
  return TRUE;
}

CFindReplaceDialog* CFindReplaceDialog::GetNotifier(LPARAM lParam) {
  // Expects the lParam of the message sent by notify, which is the address of m_fr. Null is passed
  // through as null.
  const FINDREPLACE* fr = reinterpret_cast<const FINDREPLACE*>(lParam);
  return fr ? reinterpret_cast<CFindReplaceDialog*>(fr->lCustData) : nullptr;
}

void CFindReplaceDialog::notify(DWORD what) {
  // The controls' state goes into the structure the owner reads.
  CString s;
  GetDlgItemText(kFrFindEdit, s);
  copyText(m_szFindWhat, sizeof m_szFindWhat, s);
  if (GetDlgItem(kFrReplaceEdit)) {
    GetDlgItemText(kFrReplaceEdit, s);
    copyText(m_szReplaceWith, sizeof m_szReplaceWith, s);
  }
  // Flags are rebuilt for each message: the hide bits stay, the check boxes are read afresh and
  // one action is added. Without this, FR_REPLACE from one click would still be set when the next
  // reports FR_REPLACEALL.
  DWORD keep = m_fr.Flags & (FR_HIDEUPDOWN | FR_HIDEMATCHCASE | FR_HIDEWHOLEWORD);
  DWORD state = 0;
  if (IsDlgButtonChecked(kFrWholeWord)) state |= FR_WHOLEWORD;
  if (IsDlgButtonChecked(kFrMatchCase)) state |= FR_MATCHCASE;
  // The replace dialog has no direction: it searches down.
  if (!GetDlgItem(kFrDown) || IsDlgButtonChecked(kFrDown)) state |= FR_DOWN;
  m_fr.Flags = keep | state | what;
  // Registered once and then reused. The owner gets the same number by registering the same
  // FINDMSGSTRING.
  static const UINT message = RegisterWindowMessage(FINDMSGSTRING);
  // SendMessage returns only after the owner has handled the action, so the owner reads m_fr and
  // both buffers before they can change again.
  if (owner_ && owner_->m_hWnd) owner_->SendMessage(message, 0, reinterpret_cast<LPARAM>(&m_fr));
}

BOOL CFindReplaceDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) {
  // Replace and Replace All are reported from here and the dialog stays open. Other ids, and
  // queries with info set, go on to the base class.
  if (!info && nCode == CN_COMMAND && (nID == static_cast<UINT>(kFrReplace) || nID == static_cast<UINT>(kFrReplaceAll))) {
    notify(nID == static_cast<UINT>(kFrReplace) ? FR_REPLACE : FR_REPLACEALL);
    return TRUE;
  }
  return CDialog::OnCmdMsg(nID, nCode, pExtra, info);
}

void CFindReplaceDialog::OnCancel() {
  // Sent while the window and the object still exist, so that the owner can drop its pointer.
  // Nothing may use a member after DestroyWindow.
  notify(FR_DIALOGTERM);
  DestroyWindow();   // and the object with it
}

// ---- print ------------------------------------------------------------------------------

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent) : CDialog(kPrintTemplate, parent) {
  m_pd.Flags = flags | (printSetupOnly ? PD_PRINTSETUP : 0);
}

CString CPrintDialog::defaultOutput() const {
  const char* dir = std::getenv("WELM_PRINT_DIR");
  // The folder is WELM_PRINT_DIR, then HOME, then /tmp; a variable that is set but empty counts as
  // missing for the first step.
  if (!dir || !*dir) dir = std::getenv("HOME");
  CString title = "文書";
  // The class check must come before the cast, since the main window need not be a frame.
  if (CWnd* main = AfxGetMainWnd(); main && main->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
    if (CDocument* doc = static_cast<CFrameWnd*>(main)->GetActiveDocument(); doc && !doc->GetTitle().IsEmpty())
      title = doc->GetTitle();
  int dot = title.ReverseFind('.');
  // Cuts the last extension only: "report.v2.txt" becomes "report.v2". A dot in first place is
  // kept, so ".notes" does not end up without a name.
  if (dot > 0) title = title.Left(dot);
  // The folder is converted to Shift-JIS because the title and the dialog's texts are already in
  // that encoding.
  return CString(plat::toSjis(dir ? dir : "/tmp").c_str()) + "/" + title + ".pdf";
}

BOOL CPrintDialog::GetDefaults() {
  // Works without showing the dialog. An output name set earlier is kept, and a DC is made only
  // when PD_RETURNDC asks for it.
  if (m_strOutput.IsEmpty()) m_strOutput = defaultOutput();
  if (m_pd.Flags & PD_RETURNDC) m_pd.hDC = CreatePrinterDC();
  return TRUE;
}

HDC CPrintDialog::CreatePrinterDC() {
  if (m_strOutput.IsEmpty()) m_strOutput = defaultOutput();
  return CreateDCA("PDF", "PDF", m_strOutput, nullptr);
}

int CPrintDialog::DoModal() {
  registerTemplates();
  if (m_strOutput.IsEmpty()) m_strOutput = defaultOutput();
  // The members must be set before the dialog opens, since the data exchange shows them in the
  // controls. m_nRange is the index of the radio button: 0 for the whole document, 1 for a page
  // range.
  m_nRange = (m_pd.Flags & PD_PAGENUMS) ? 1 : 0;
  m_nFrom = m_pd.nFromPage;
  m_nTo = m_pd.nToPage;
  return CDialog::DoModal();
}

BOOL CPrintDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_pd.Flags & PD_NOPAGENUMS)
    for (int id : {kPrintPagesRadio, kPrintFromEdit, kPrintToEdit})
      if (CWnd* c = GetDlgItem(id)) c->EnableWindow(FALSE);
  return TRUE;
}

void CPrintDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, kPrintFileEdit, m_strOutput);
  DDX_Radio(dx, kPrintAllRadio, m_nRange);
  // The page fields are disabled in this mode, so they are neither filled nor read, and their
  // contents cannot stop OK.
  if (m_pd.Flags & PD_NOPAGENUMS) return;
  DDX_Text(dx, kPrintFromEdit, m_nFrom);
  DDX_Text(dx, kPrintToEdit, m_nTo);
  // The limits apply only when a page range is chosen and the values are being read back.
  if (dx->m_bSaveAndValidate && m_nRange == 1) {
    DDV_MinMaxInt(dx, m_nFrom, m_pd.nMinPage, m_pd.nMaxPage);
    // The first page is the lower limit of the last one: with pages up to 10 and a start of 3, an
    // end of 2 is refused and 3 to 10 are accepted.
    DDV_MinMaxInt(dx, m_nTo, m_nFrom, m_pd.nMaxPage);
  }
}

void CPrintDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  m_strOutput.Trim();
  std::string utf8;
  // A search by bytes is enough, because the second byte of a Shift-JIS character is 0x40 or more
  // and cannot be a slash.
  int slash = m_strOutput.ReverseFind('/');
  // "/out/a.pdf" gives the folder "/out", "/a.pdf" gives "/" and "a.pdf" gives ".".
  CString folder = slash > 0 ? m_strOutput.Left(slash) : CString(slash == 0 ? "/" : ".");
  // A name must follow the last slash, so "out/" is refused. Without a slash the index is -1 and
  // the test becomes 0 < length. The text must also convert to UTF-8.
  bool named = !m_strOutput.IsEmpty() && slash + 1 < m_strOutput.GetLength() &&
               plat::sjisToUtf8(m_strOutput.c_str(), utf8).ok;
  if (!named) {
    AfxMessageBox(m_strOutput + "\nファイル名が正しくありません。", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Creating a file needs both write and search permission on the folder. The path goes to the
  // system in UTF-8.
  if (::access(plat::toUtf8(folder.c_str()).c_str(), W_OK | X_OK) != 0) {
    AfxMessageBox(folder + "\nこのフォルダには書き込めません。", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Cleared first, so that flags from the caller or an earlier run do not outlast the choice made
  // now.
  m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION);
  if (m_nRange == 1) {
    m_pd.Flags |= PD_PAGENUMS;
    m_pd.nFromPage = static_cast<WORD>(m_nFrom);
    m_pd.nToPage = static_cast<WORD>(m_nTo);
  }
  // Made last, after the name and the folder have passed their checks, so a refused entry creates
  // no DC.
  if (m_pd.Flags & PD_RETURNDC) m_pd.hDC = CreatePrinterDC();
  EndDialog(IDOK);
}
