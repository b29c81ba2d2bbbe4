// The registration dialog: estimate, forms, registration and deletion.
#include "dict_ui/dic_regist_dlg.h"

#include "dict_ui/dialog_layout.h"

#include <vector>

#include "common/error_codes.h"
#include "dict_entry/dent.h"
#include "dict_entry/entry_buf.h"
#include "dict_ui/dialog_layout.h"
#include "dict_ui/dic_edit_dlg.h"
#include "dict_ui/eiwa_waei_dlg.h"
#include "dict_ui/word_lists.h"
#include "editor_app/messages.h"
#include "editor_app/settings.h"
#include "textlib/sjis.h"

namespace dict {
namespace {

// Gathers a headword, its equivalent, forms and sentence pattern, and adds them to the dictionary
// entry on the server. A new headword leads to an estimated part of speech, and OnPosChange then
// refreshes the conjugations, the generated forms and the controls on show. OnOK loads the present
// entry into the shared theEntryBuf, adds one pattern with one equivalent and sends the whole
// back. Combo rows are mapped through conjItems_ and particles_, which must be refilled together
// with their combos. OnOK and OnDelete need a server; RefreshForms does without one.
constexpr UINT kHeadword = 1027, kEquiv = 1023, kPos = 1080, kConj = 1021, kFeature = 1020, kPattern = 1131;
constexpr UINT kUncount = 1004, kCount = 1009, kPlural = 1013, kDelete = 1135, kEdit = 1133;
constexpr UINT kForms[4] = {1030, 1035, 1038, 1043};
constexpr UINT kFormLabels[4] = {1145, 1146, 1147, 1148};
constexpr UINT kGroups[3] = {1149, 1150, 1151};
// Each group is three radio buttons with consecutive ids, such as 1001 to 1003. The code adds or
// subtracts 0 to 2 from these, so the ids must stay in a row.
constexpr UINT kSlotFirst[3] = {1001, 1006, 1010};
// This is the value of EN_KILLFOCUS: the estimates run when a field is left, not at each key.
constexpr unsigned kEnKillFocus = 0x0200;
constexpr int kNotRegistered = -4016;
constexpr std::size_t kTransfer = 48000;
const char* const kFeatureNames[6] = {"人", "組織", "物", "事", "場所", "時間"};

// Each particle must take two bytes, as in Shift-JIS, because the code counts and cuts them by
// bytes. "がにを" is six bytes and so gives three slots.
struct PatternItem {
  const char* text;
  const char* particles;
};
const PatternItem kVerbPatterns[] = {
    {"～が", "が"}, {"～が ～を", "がを"}, {"～が ～に ～を", "がにを"}, {"～が ～に", "がに"}, {"～が ～と", "がと"}};
const PatternItem kAdjPatterns[] = {{"～が", "が"}, {"～が ～に", "がに"}, {"～が ～と", "がと"}};

// Form labels by POS index.
std::vector<const char*> FormLabels(int pos) {
  // The number of labels also decides how many form fields are shown: one for index 0, four for 1,
  // two for 2 to 4 and none for the rest.
  switch (pos) {
    case 0: return {"複数形"};
    case 1: return {"過去形", "過去分詞形", "進行形", "三単現"};
    case 2: case 3: case 4: return {"比較級", "最上級"};
    default: return {};
  }
}

std::string Trimmed(CString& s) {
  std::string t = TrimBlanks(s.c_str());
  // The trimmed text is written back, so the member and the returned copy agree.
  if (t != s.c_str()) s = t.c_str();
  return t;
}

bool HasHalfWidthKana(const std::string& s) {
  std::vector<char> scratch(s.size() + 1);
  return textlib::CountHalfWidthKana(scratch.data(), s.c_str(), static_cast<int>(s.size())) > 0;
}

bool HasDoubleByte(const std::string& s) {
  for (unsigned char c : s)
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) return true;
  return false;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDicRegistDlg, CDialog)
  ON_CBN_SELCHANGE(kPos, OnPosChange)
  ON_CONTROL(kEnKillFocus, kHeadword, OnHeadwordChanged)
  ON_CONTROL(kEnKillFocus, kEquiv, OnEquivalentChanged)
  ON_CBN_SELCHANGE(kPattern, OnPatternChange)
  ON_CONTROL(BN_CLICKED, kUncount, OnCountability)
  ON_CONTROL(BN_CLICKED, kCount, OnCountability)
  ON_CONTROL(BN_CLICKED, kPlural, OnCountability)
  ON_BN_CLICKED(kDelete, OnDelete)
  ON_BN_CLICKED(kEdit, OnEditDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDicRegistDlg::CDicRegistDlg(CWnd* parent, const char* headword, int posIndex, RegistServer* server)
    : CDialog(kTemplate, parent), server_(server), initialPos_(posIndex) {
  m_headword = headword ? headword : "";
}

void CDicRegistDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kPos, pos_);
  DDX_Control(dx, kConj, conj_);
  DDX_Control(dx, kFeature, feature_);
  DDX_Control(dx, kPattern, pattern_);
  DDX_Text(dx, kHeadword, m_headword);
  DDX_Text(dx, kEquiv, m_equivalent);
  DDX_CBIndex(dx, kFeature, m_feature);
  if (dx->m_bSaveAndValidate) {
    // The plural button is tested first, and with no button checked the value is 0.
    m_countability = IsDlgButtonChecked(kPlural) ? 2 : IsDlgButtonChecked(kCount) ? 1 : 0;
    for (int k = 0; k < 3; ++k) {
      // GetCheckedRadioButton returns an id or 0: 1002 in the first group gives 1002 - 1001 = 1,
      // and no choice gives -1. On the way back a -1 leaves the group as it is.
      int c = GetCheckedRadioButton(kSlotFirst[k], kSlotFirst[k] + 2);
      m_slot[k] = c ? c - static_cast<int>(kSlotFirst[k]) : -1;
    }
  } else {
    CheckDlgButton(kUncount, m_countability == 0);
    CheckDlgButton(kCount, m_countability == 1);
    CheckDlgButton(kPlural, m_countability == 2);
    for (int k = 0; k < 3; ++k)
      if (m_slot[k] >= 0) CheckRadioButton(kSlotFirst[k], kSlotFirst[k] + 2, kSlotFirst[k] + m_slot[k]);
  }
}

BOOL CDicRegistDlg::OnInitDialog() {
  // Controls first, so that the data exchange finds the combos.
  pos_.SubclassDlgItem(kPos, this);
  // A row number in this combo is also the index into kRegistPosCodes, so the names must be added
  // in table order.
  for (const char* n : kRegistPosNames) pos_.AddString(n);
  feature_.SubclassDlgItem(kFeature, this);
  for (const char* n : kFeatureNames) feature_.AddString(n);
  for (UINT id : kForms)
    if (auto* e = dynamic_cast<CEdit*>(GetDlgItem(static_cast<int>(id)))) e->SetLimitText(32);
  theEntryBuf.ResetToPlaceholder();
  // A headword cut inside a double-byte character loses its lone lead byte.
  std::string head = m_headword.c_str();
  std::string whole = CutOnCharBoundary(head, head.size());
  if (whole != head) m_headword = whole.c_str();
  // These defaults have to be in place before CDialog::OnInitDialog, whose data exchange copies
  // them to the controls.
  m_countability = 0;
  m_feature = 0;
  m_slot[0] = m_slot[1] = m_slot[2] = 1;
  CDialog::OnInitDialog();
  SetIcon(AfxLoadIcon(kDictionaryIcon), TRUE);
  pos_.SetCurSel(initialPos_ >= 0 && initialPos_ <= 6 ? initialPos_ : 0);
  // SetCurSel sends no selection message, so the dependent controls are set up by a direct call.
  OnPosChange();
  // The edit dialog can be reached: the button stays.
  WndPlacement place(*this);
  if (!editor::theSettings.RestoreWindowRect("DWRT", place)) CenterWindow();
  if (m_headword.IsEmpty()) GetDlgItem(kHeadword)->SetFocus();
  return TRUE;
}

void CDicRegistDlg::ReadControls() { UpdateData(TRUE); }

void CDicRegistDlg::Show(int id, bool on) {
  if (CWnd* w = GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

bool CDicRegistDlg::Visible(int id) const {
  CWnd* w = GetDlgItem(id);
  // The control's own style is read, since IsWindowVisible would also answer no while the dialog
  // itself is hidden.
  return w && (w->GetStyle() & WS_VISIBLE);
}

int CDicRegistDlg::SelectedConj() const {
  int i = conj_.GetCurSel();
  // The combo holds only the offered conjugations, so the row is translated to a table index. With
  // 2 and 5 offered, row 1 gives 5; no selection gives -1.
  return i >= 0 && i < static_cast<int>(conjItems_.size()) ? conjItems_[static_cast<std::size_t>(i)] : -1;
}

std::string CDicRegistDlg::FormText(int i) const {
  CString t;
  GetDlgItemText(static_cast<int>(kForms[i]), t);
  return t.c_str();
}

void CDicRegistDlg::EstimateFromHeadword() {
  pos_.SetCurSel(EstimatePosIndex(m_headword.c_str()));
}

void CDicRegistDlg::EstimateConjugation() {
  int pos = pos_.GetCurSel();
  // With no part of speech selected the estimate works with index 0. The comparison further down
  // still sees -1, so the estimated index is then selected.
  ConjEstimate e = EstimateConj(m_headword.c_str(), pos < 0 ? 0 : pos);
  conj_.ResetContent();
  conjItems_ = e.offered;
  for (int i : conjItems_) conj_.AddString(kRegistConjNames[i]);
  if (e.selected < 0) {
    // An empty headword also gives no estimate, but that is no reason to bother the user with a
    // message.
    if (!m_headword.IsEmpty()) editor::MessageBoxInfo(40832);
    return;
  }
  for (std::size_t k = 0; k < conjItems_.size(); ++k)
    if (conjItems_[k] == e.selected) conj_.SetCurSel(static_cast<int>(k));
  if (e.posIndex != pos) {
    pos_.SetCurSel(e.posIndex);
    // OnPosChange calls this method again with the new part of speech. The nesting ends once the
    // estimate agrees with the selected index.
    OnPosChange();
  }
}

void CDicRegistDlg::RefreshForms() {
  std::string eq = Trimmed(m_equivalent);
  SetDlgItemText(kEquiv, m_equivalent);
  // With no equivalent or no server m_generated keeps its earlier forms, as it does when the
  // server reports an error.
  if (eq.empty() || !server_) return;
  std::string first, rest;
  // Only the first word is sent for inflection. The rest is handed to FormsFromConjList when the
  // forms are put together.
  SplitFirstWord(eq, &first, &rest);
  std::vector<char> buffer(kTransfer, 0);
  int len = static_cast<int>(buffer.size());
  int pos = std::max(0, pos_.GetCurSel());
  int count = server_->GetConjList(kRegistPosCodes[pos], first.c_str(), &len, buffer.data());
  if (count < 0) {
    ShowCode(count);
    return;
  }
  // len goes in as the buffer size and comes back as the length used. The clamp keeps a returned
  // value outside 0 to 48000 from leading the reader past the buffer.
  m_generated = FormsFromConjList(buffer.data(), std::clamp(len, 0, static_cast<int>(buffer.size())), count, rest);
}

void CDicRegistDlg::PutForms() {
  // This overwrites forms the user has typed, so it runs after a change of headword, part of
  // speech or equivalent, but not in OnOK.
  for (int i = 0; i < 4; ++i) SetDlgItemText(static_cast<int>(kForms[i]), m_generated[static_cast<std::size_t>(i)].c_str());
}

void CDicRegistDlg::OnPosChange() {
  // The members are read first because RefreshForms writes m_equivalent back to its field and
  // would otherwise undo what was just typed.
  ReadControls();
  EstimateConjugation();
  RefreshForms();
  PutForms();
  // The selection is read only now, since EstimateConjugation may have changed it. No selection
  // counts as index 0.
  int pos = std::max(0, pos_.GetCurSel());
  Show(kConj, pos == 1 || pos == 3);
  Show(kFeature, pos == 0 || pos == 5 || pos == 6);
  for (UINT id : {kUncount, kCount, kPlural}) Show(static_cast<int>(id), pos == 0);
  std::vector<const char*> labels = FormLabels(pos);
  for (int i = 0; i < 4; ++i) {
    bool on = i < static_cast<int>(labels.size());
    Show(static_cast<int>(kForms[i]), on);
    Show(static_cast<int>(kFormLabels[i]), on);
    if (on) SetDlgItemText(static_cast<int>(kFormLabels[i]), labels[static_cast<std::size_t>(i)]);
  }
  // At index 0 the plural field can be used only if the word is not marked uncountable. Other
  // parts of speech always have their first form enabled.
  bool firstPair = pos != 0 || m_countability != 0;
  GetDlgItem(kForms[0])->EnableWindow(firstPair);
  GetDlgItem(kFormLabels[0])->EnableWindow(firstPair);
  pattern_.ResetContent();
  // The particles are cleared along with the pattern combo, so codes other than V and A end with
  // no pattern, and ShowSlotGroups hides all slots.
  particles_.clear();
  const std::string code = kRegistPosCodes[pos];
  if (code == "V" || code == "A") {
    auto add = [&](const PatternItem& p) {
      pattern_.AddString(p.text);
      particles_.emplace_back(p.particles);
    };
    if (code == "V") for (const auto& p : kVerbPatterns) add(p);
    else for (const auto& p : kAdjPatterns) add(p);
    pattern_.SetCurSel(0);
  }
  ShowSlotGroups();
}

std::string CDicRegistDlg::Particles() const {
  int i = pattern_.GetCurSel();
  return i >= 0 && i < static_cast<int>(particles_.size()) ? particles_[static_cast<std::size_t>(i)] : "";
}

void CDicRegistDlg::ShowSlotGroups() {
  std::string p = Particles();
  // Two bytes make one particle. For "がにを" n is 3, and group 2 takes bytes 4 and 5, "を".
  int n = static_cast<int>(p.size()) / 2;
  for (int k = 0; k < 3; ++k) {
    bool on = n > k;
    Show(static_cast<int>(kGroups[k]), on);
    for (int r = 0; r < 3; ++r) Show(static_cast<int>(kSlotFirst[k]) + r, on);
    if (on) SetDlgItemText(static_cast<int>(kGroups[k]), p.substr(static_cast<std::size_t>(k) * 2, 2).c_str());
  }
  Show(kPattern, n >= 1);
  Show(1143, n >= 1);
}

void CDicRegistDlg::OnPatternChange() { ShowSlotGroups(); }

void CDicRegistDlg::OnHeadwordChanged() {
  ReadControls();
  Trimmed(m_headword);
  // The estimate replaces a part of speech chosen by hand earlier, and OnPosChange then rebuilds
  // everything that depends on it.
  EstimateFromHeadword();
  OnPosChange();
}

void CDicRegistDlg::OnEquivalentChanged() {
  ReadControls();
  RefreshForms();
  PutForms();
}

void CDicRegistDlg::OnCountability(UINT id) {
  // The clicked id gives the value directly, so no data exchange is needed.
  m_countability = id == kPlural ? 2 : id == kCount ? 1 : 0;
  bool firstPair = pos_.GetCurSel() != 0 || m_countability != 0;
  GetDlgItem(kForms[0])->EnableWindow(firstPair);
  GetDlgItem(kFormLabels[0])->EnableWindow(firstPair);
}

RegistFields CDicRegistDlg::Fields() const {
  RegistFields f;
  // The selections and form fields are read live, but the equivalent and the countability come
  // from members, so ReadControls has to run before this.
  int pos = std::max(0, pos_.GetCurSel());
  f.pos = kRegistPosCodes[pos];
  f.equivalent = m_equivalent.c_str();
  for (int i = 0; i < 4; ++i) f.edits[static_cast<std::size_t>(i)] = FormText(i);
  f.generated = m_generated;
  f.particleCount = static_cast<int>(Particles().size()) / 2;
  f.countability = m_countability;
  return f;
}

void CDicRegistDlg::ShowCode(int code) {
  short severity = 0;
  unsigned id = editor::ErrorCodeToMessageId(code, &severity);
  editor::ShowErrorMessage(id, severity);
}

void CDicRegistDlg::OnOK() {
  ReadControls();
  std::string head = Trimmed(m_headword), eq = Trimmed(m_equivalent);
  // The trimmed texts go back to the fields, so the user sees what is being registered.
  UpdateData(FALSE);
  if (HasHalfWidthKana(head) || HasHalfWidthKana(eq)) {
    editor::MessageBoxWarning(40825);
    return;
  }
  if (head.empty()) {
    editor::MessageBoxWarning(40831);
    return;
  }
  if (eq.empty()) {
    editor::MessageBoxWarning(40827);
    return;
  }
  std::array<std::string, 4> edits;
  for (int i = 0; i < 4; ++i) edits[static_cast<std::size_t>(i)] = FormText(i);
  // The generated forms are renewed for the equivalent as it stands now. The form fields are left
  // alone, so the user's own forms go along beside the generated ones.
  RefreshForms();

  std::vector<std::uint8_t> image(kTransfer, 0);
  int len = static_cast<int>(image.size());
  // The existing entry is loaded first because SetDict later sends a complete block; the new
  // pattern is added to what is already there.
  int r = server_->GetDict(head.c_str(), &len, image.data());
  if (r >= 0) {
    int lb = theEntryBuf.LoadBlock(image.data(), std::clamp(len, 0, static_cast<int>(image.size())));
    if (lb != 0) {
      ShowCode(lb);
      return;
    }
  } else if (r == kNotRegistered) {
    // An unknown word starts from the placeholder, so nothing of an entry used earlier stays in
    // the shared buffer.
    theEntryBuf.ResetToPlaceholder();
  } else {
    ShowCode(r);
    return;
  }
  // A word not registered yet comes back without its headword.
  if (head != theEntryBuf.GetHeadword()) theEntryBuf.SetHeadword(head.c_str());

  int posIndex = pos_.GetCurSel();
  int posId = 0, conjId = 0;
  if (posIndex >= 0) dentLookupValue(kRegistPosCodes[posIndex], &posId);
  // Both ids start at 0, so a missing selection and a code that is not found end in the same
  // error.
  if (posId == 0) return ShowCode(-4882);
  int conj = SelectedConj();
  std::string conjCode = conj >= 0 ? kRegistConjCodes[conj] : "OO";
  // Indexes 1 and 3 are the ones that show the conjugation combo, so a choice is required there.
  // The others go on with "OO".
  if (conj < 0 && (posIndex == 1 || posIndex == 3)) return ShowCode(-4883);
  dentLookupValue(conjCode.c_str(), &conjId);
  if (conjId == 0) return ShowCode(-4883);
  RegistFields f = Fields();
  f.edits = edits;
  std::string pattern = PatternText(f.pos, Particles(), m_slot, m_feature);
  std::string equivalent = EquivalentText(f);
  // The composed texts are tested again because they can contain form fields, which the first test
  // did not cover.
  if (HasHalfWidthKana(pattern) || HasHalfWidthKana(equivalent)) {
    editor::MessageBoxWarning(40825);
    return;
  }
  if (HasDoubleByte(equivalent)) return ShowCode(-4884);
  if (!theEntryBuf.SelectGroupByPos(posId)) {
    if (!theEntryBuf.AddGroup(posId)) return ShowCode(-4885);
    // Only a new group gets the conjugation; a group already there for this part of speech keeps
    // its own.
    theEntryBuf.SetGroupConj(conjId);
  }
  theEntryBuf.SetPatternCursor(-1);
  // A count of 98 still lets one more in, and 99 is refused. Changes made to the buffer so far
  // have not reached the server.
  if (theEntryBuf.GetPatternCount() >= 99) {
    editor::MessageBoxInfoText("構文パターンは１つの日本語の見出し語につき、最大 %d 個までしか登録できません。", 99);
    return;
  }
  if (!theEntryBuf.AddPattern(pattern)) return ShowCode(-4886);
  theEntryBuf.SetEquivCursor(-1);
  if (!theEntryBuf.AddEquivalent(equivalent)) {
    // The pattern just added is taken back, so the buffer does not keep one without an equivalent.
    theEntryBuf.DeletePattern();
    return ShowCode(-4887);
  }
  int size = theEntryBuf.StoreBlock(image.data());
  // The key is at most 255 bytes and never ends in half a character: 128 double-byte characters,
  // 256 bytes, are cut to 254.
  std::string stored = CutOnCharBoundary(theEntryBuf.GetHeadword(), 255);
  int s = server_->SetDict(stored.c_str(), image.data(), size);
  if (s < 0) {
    // The input stays: the user can mend it or cancel.
    ShowCode(s);
    return;
  }
  EndDialog(IDOK);
}

void CDicRegistDlg::OnDelete() {
  ReadControls();
  std::string head = Trimmed(m_headword);
  if (head.empty()) {
    editor::MessageBoxWarning(40831);
    return;
  }
  short severity = 0;
  // The code serves only to find the text of the question; nothing has failed at this point.
  unsigned id = editor::ErrorCodeToMessageId(-4820, &severity);
  if (editor::AskYesNo(id, head) != editor::IDYES) return;
  // The deletion goes by headword alone, so the other fields of the dialog play no part in it.
  int r = server_->DelDict(head.c_str());
  if (r < 0) {
    ShowCode(r);
    return;
  }
  EndDialog(IDOK);
}

void CDicRegistDlg::OnEditDialog() {
  ReadControls();
  if (m_headword.IsEmpty()) {
    editor::MessageBoxWarning(40831);
    return;
  }
  if (m_equivalent.IsEmpty()) return;
  RegistFields f = Fields();
  int conj = SelectedConj();
  // Unlike OnOK, this accepts a missing conjugation and writes "OO", since the user can still
  // change the text in the edit dialog.
  std::string text = EditDialogText(m_headword.c_str(), f.pos, conj >= 0 ? kRegistConjCodes[conj] : "OO",
                                    PatternText(f.pos, Particles(), m_slot, m_feature), EquivalentText(f));
  int r;
  // If openEditDialog is set, it takes the place of the modal dialog and its result is treated the
  // same way.
  if (openEditDialog) {
    r = openEditDialog(text);
  } else {
    CDicEditDlg edit(this, m_headword.c_str(), text, server_);
    r = edit.DoModal();
  }
  // On IDOK the edit dialog has already stored the entry, so this one closes with IDCANCEL, having
  // registered nothing itself. After a cancel it stays open with its input.
  if (r == IDOK) EndDialog(IDCANCEL);
}

void CDicRegistDlg::OnDestroy() {
  // Saving the position here covers OK, cancel and delete alike, while the window still has its
  // rectangle.
  WndPlacement place(*this);
  editor::theSettings.SaveWindowRect("DWRT", place);
}

}  // namespace dict
