// The settings sheet and its pages for the mode, spelling, font and colours
// and examples (the dictionary page is dic_page.cpp).
#include "editor_app/setup_sheet.h"

#include <cstdlib>
#include <cstring>

#include "platform/afx/afxcdlg.h"
#include "platform/fs.h"

namespace editor {

namespace {

// Limit on the magnitude of lfHeight, whatever its sign; chooseLimitedFont applies it to the fonts
// of both the colour page and the examples page.
constexpr int kMaxFontHeight = 144;

// The controls of the pages.
constexpr UINT kIdSubjectSupply = 1057, kIdSubjectPassive = 1060, kIdSubjectOmit = 1063, kIdSubjectCombo = 1050;
constexpr UINT kIdObjectCheck = 1055, kIdObjectCombo = 1041, kIdAspectFirst = 1066, kIdNotLong = 1074, kIdLearn = 1129;
constexpr UINT kIdSpellOnly = 1001, kIdSpellGrammar = 1002;
// The three level buttons. Data exchange names just the first one, while enableLevels walks the
// whole array to grey or enable them together.
constexpr UINT kLevelIds[] = {1003, 1006, 1007};
constexpr UINT kIdFaceName = 1091, kIdChooseFont = 1095;
// Index order is shared with m_colors and kDefaultColors, so the entries must stay in step across
// the three arrays. The last two ids are not in numeric order: index 2 is control 1116 and index 3
// is 1114.
constexpr UINT kSwatchIds[4] = {1110, 1112, 1116, 1114};   // F1, F2, Html, Stay
constexpr UINT kIdExamPath = 1072, kIdExamBrowse = 1073, kIdExamFontName = 1077, kIdExamFont = 1076,
               kIdExamPageSize = 1081;
// A COLORREF holds blue, green, red from the high byte down, so 0x80 is a dark red and 0xFF0000 is
// pure blue.
constexpr COLORREF kDefaultColors[4] = {0xC0C0C0, 0x808080, 0x80, 0xFF0000};

// Cuts the name to size - 1 characters and always terminates it: a 32-byte field takes at most 31.
// The size must be at least 1, because size - 1 would wrap for 0.
void copyFace(char* to, std::size_t size, const char* from) {
  std::size_t n = strnlen(from, size - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}

// The combo's items: the user's own word first, then the built-in words;
// the text of item `index` is selected. An index the profile holds out of
// range shows the user's own word, so that OK keeps it.
int fillWords(CDialog* page, UINT id, const std::string& own, const char* const* words, int count, int index,
              CString* text) {
  CComboBox* combo = static_cast<CComboBox*>(page->GetDlgItem(id));
  if (!combo) return 0;
  combo->ResetContent();
  combo->AddString(own.c_str());
  // Word i lands at item i + 1 because the user's word took item 0. The stored index relies on
  // this, so the combo must not sort its items.
  for (int i = 0; i < count; ++i) combo->AddString(words[i]);
  // There are count + 1 items, so an index equal to count is still valid. With 5 built-in words, 0
  // to 5 pass, while -1 and 6 become 0.
  if (index < 0 || index > count) index = 0;
  combo->GetLBText(index, *text);
  combo->SetCurSel(index);
  // The caller's text and the edit part of the combo get the same string, so a later data exchange
  // reads back what is shown here.
  combo->SetWindowText(text->c_str());
  return count;
}

// A typed word: its number among the built-in words (from 1, letter case
// counted), or 0 and the word as the user's own.
void storeWord(const CString& text, const char* const* words, int count, int* index, std::string* own) {
  // A match leaves *own alone, so the user's earlier word is still offered as the first item next
  // time. With the words "a" and "b", typing "b" gives 2, while "B" gives 0 and replaces the
  // user's word.
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(text.c_str(), words[i]) == 0) {
      *index = i + 1;
      return;
    }
  }
  *index = 0;
  *own = text.c_str();
}

// A control that the dialog template lacks is passed over.
void enable(CWnd* page, UINT id, bool on) {
  if (CWnd* w = page->GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

}  // namespace

namespace {
// The two font structures hold the same fields under the same names.
template <class To, class From>
To copyFont(const From& f) {
  // The two structures are distinct types, so they are copied member by member, not as raw memory.
  // A field added to them has to be added here too, or it is lost in both directions.
  To t;
  t.lfHeight = f.lfHeight;
  t.lfWidth = f.lfWidth;
  t.lfEscapement = f.lfEscapement;
  t.lfOrientation = f.lfOrientation;
  t.lfWeight = f.lfWeight;
  t.lfItalic = f.lfItalic;
  t.lfUnderline = f.lfUnderline;
  t.lfStrikeOut = f.lfStrikeOut;
  t.lfCharSet = f.lfCharSet;
  t.lfOutPrecision = f.lfOutPrecision;
  t.lfClipPrecision = f.lfClipPrecision;
  t.lfQuality = f.lfQuality;
  t.lfPitchAndFamily = f.lfPitchAndFamily;
  // The size is that of the destination, so a longer source name is cut to fit, not written past
  // the field.
  copyFace(t.lfFaceName, sizeof t.lfFaceName, f.lfFaceName);
  return t;
}
}  // namespace

::LOGFONTA ToPlatformFont(const LOGFONT& f) { return copyFont<::LOGFONTA>(f); }
LOGFONT FromPlatformFont(const ::LOGFONTA& f) { return copyFont<LOGFONT>(f); }

// The font is both input and result: the dialog opens on it, and it is overwritten only after OK,
// so a cancelled dialog leaves the caller's font as it was.
bool RunFontDialog(CWnd* parent, LOGFONT* font) {
  ::LOGFONTA lf = ToPlatformFont(*font);
  // CF_INITTOLOGFONTSTRUCT makes the dialog start from lf; without it the current font would not
  // be preselected.
  CFontDialog dlg(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, nullptr, parent);
  if (dlg.DoModal() != IDOK) return false;
  dlg.GetCurrentFont(&lf);
  *font = FromPlatformFont(lf);
  return true;
}

namespace {
// The chosen font with its height within the limit.
bool chooseLimitedFont(const FontChooser& chooser, LOGFONT* font) {
  // An unset chooser counts as a cancelled one, so callers need a single test before they refresh
  // the page.
  if (!chooser || !chooser(font)) return false;
  // A negative lfHeight asks for a character height and a positive one for a cell height. Either
  // kind beyond the limit becomes a character height of 144: 200 and -200 both end as -144, while
  // -100 and 100 are kept.
  if (std::abs(font->lfHeight) > kMaxFontHeight) font->lfHeight = -kMaxFontHeight;
  return true;
}
}  // namespace

// ---- translation mode ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CModePage, CPropertyPage)
  ON_BN_CLICKED(kIdSubjectSupply, OnSubjectSupply)
  ON_BN_CLICKED(kIdSubjectPassive, OnSubjectNone)
  ON_BN_CLICKED(kIdSubjectOmit, OnSubjectNone)
  ON_BN_CLICKED(kIdObjectCheck, OnObjectSupply)
END_MESSAGE_MAP()

CModePage::CModePage() : CPropertyPage(kTemplate) {
  // The settings count these two choices from 1, the radio groups from 0. A stored 1 selects the
  // first button, and a stored 0 becomes -1, which selects none. StoreSettings adds the 1 back.
  m_subjectMode = theSettings.m_yakuSyugo - 1;
  m_aspect = theSettings.m_yakuSiteiru - 1;
  m_notForm = theSettings.m_notShort;
  m_objectFlag = theSettings.m_yakuMokuteki;
  m_learn = theSettings.m_useLearn;
}

void CModePage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  // The id is the first button of the group and the value is the index within it, so 0 stands for
  // kIdSubjectSupply.
  DDX_Radio(dx, kIdSubjectSupply, m_subjectMode);
  // The combos are exchanged as text, not as an index, because the user may type a word that is
  // not in the list. storeWord works out the index later.
  DDX_CBString(dx, kIdSubjectCombo, m_subjectText);
  DDX_Check(dx, kIdObjectCheck, m_objectFlag);
  DDX_CBString(dx, kIdObjectCombo, m_objectText);
  DDX_Radio(dx, kIdAspectFirst, m_aspect);
  DDX_Radio(dx, kIdNotLong, m_notForm);
  DDX_Check(dx, kIdLearn, m_learn);
}

BOOL CModePage::OnInitDialog() {
  // Marks the page as opened. The framework creates a page when it is first activated, so
  // storeShown can tell the opened pages from the untouched ones.
  m_shown = m_shown2 = 1;
  CPropertyPage::OnInitDialog();
  // The filling comes after the base call, whose data exchange writes the still unset word members
  // into the combos. Done earlier, the selected words would be overwritten.
  m_subjectCount = fillWords(this, kIdSubjectCombo, theSettings.m_sSyugo, kModeSpecSubjects, kModeSpecSubjectCount,
                             theSettings.m_iSyugo, &m_subjectText);
  m_objectCount = fillWords(this, kIdObjectCombo, theSettings.m_sMokuteki, kModeSpecObjects, kModeSpecObjectCount,
                            theSettings.m_iMokuteki, &m_objectText);
  enableCombos();
  return TRUE;
}

// Works from the members, so it is right just after they were loaded. The click handlers below
// cannot use it, since a click changes the button but not the member until the next data exchange.
void CModePage::enableCombos() {
  enable(this, kIdSubjectCombo, m_subjectMode == 0);
  enable(this, kIdObjectCombo, m_objectFlag != 0);
}

void CModePage::OnSubjectSupply() { enable(this, kIdSubjectCombo, true); }
void CModePage::OnSubjectNone() { enable(this, kIdSubjectCombo, false); }
// Asks the check box itself, because m_objectFlag still holds the value from before the click.
void CModePage::OnObjectSupply() { enable(this, kIdObjectCombo, IsDlgButtonChecked(kIdObjectCheck) != 0); }

// Copies members, not controls: it relies on the data exchange at OK having already brought the
// controls into the members.
int CModePage::StoreSettings() {
  // On a page that was never opened, the word members were not filled by OnInitDialog, and storing
  // them would replace the user's own words.
  if (!m_shown) return 0;
  theSettings.m_yakuSiteiru = m_aspect + 1;
  theSettings.m_yakuMokuteki = m_objectFlag;
  theSettings.m_notShort = m_notForm;
  theSettings.m_yakuSyugo = m_subjectMode + 1;
  theSettings.m_useLearn = m_learn;
  // The word may be a built-in one or a typed one; the index and the user's word in the settings
  // are updated together so that they agree.
  storeWord(m_subjectText, kModeSpecSubjects, kModeSpecSubjectCount, &theSettings.m_iSyugo, &theSettings.m_sSyugo);
  storeWord(m_objectText, kModeSpecObjects, kModeSpecObjectCount, &theSettings.m_iMokuteki, &theSettings.m_sMokuteki);
  return 1;
}

// Changes the page and not theSettings, so a reset followed by Cancel has no lasting effect.
void CModePage::ResetDefaults() {
  m_aspect = 0;
  m_objectFlag = 1;
  m_notForm = 0;
  m_subjectMode = 0;
  // The default words are set as plain text. No index is needed here, as storeWord looks them up
  // when the page is stored.
  m_objectText = "it";
  m_subjectText = "I";
  m_learn = 1;
  // Has to come before OnObjectSupply, which reads the check box: the control must already show
  // the default.
  UpdateData(FALSE);
  enable(this, kIdSubjectCombo, true);
  OnObjectSupply();
}

// ---- spelling ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSpellPage, CPropertyPage)
  ON_BN_CLICKED(kIdSpellOnly, OnSpellOnly)
  ON_BN_CLICKED(kIdSpellGrammar, OnSpellGrammar)
END_MESSAGE_MAP()

CSpellPage::CSpellPage() : CPropertyPage(kTemplate), m_kind(theSettings.m_spellKind), m_level(theSettings.m_spellLevel) {}

void CSpellPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Radio(dx, kIdSpellOnly, m_kind);
  // The level ids have a gap (1003, then 1006). That does no harm, because DDX_Radio follows the
  // button group in dialog order and does not count ids.
  DDX_Radio(dx, kLevelIds[0], m_level);
}

BOOL CSpellPage::OnInitDialog() {
  m_shown = 1;
  CPropertyPage::OnInitDialog();
  // The levels matter for kind 1 only, the spelling and grammar choice; for kind 0 they are greyed
  // but keep their value.
  enableLevels(m_kind != 0);
  return TRUE;
}

void CSpellPage::enableLevels(bool on) {
  for (UINT id : kLevelIds) enable(this, id, on);
}

void CSpellPage::OnSpellOnly() { enableLevels(false); }
void CSpellPage::OnSpellGrammar() { enableLevels(true); }

// Has no test of m_shown of its own; storeShown makes it. The members were loaded from the same
// settings in the constructor.
int CSpellPage::StoreSettings() {
  theSettings.m_spellKind = m_kind;
  theSettings.m_spellLevel = m_level;
  return 1;
}

void CSpellPage::ResetDefaults() {
  m_kind = m_level = 0;
  UpdateData(FALSE);
  // Kind 0 is now selected, and setting a radio button from code does not run its click handler,
  // so the levels are greyed here.
  enableLevels(false);
}

// ---- font and colours ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFontColorPage, CPropertyPage)
  ON_BN_CLICKED(kIdChooseFont, OnChooseFont)
  ON_BN_CLICKED(1098, OnColorF1)
  ON_BN_CLICKED(1100, OnColorF2)
  ON_BN_CLICKED(1104, OnColorHtml)
  ON_BN_CLICKED(1102, OnColorStay)
END_MESSAGE_MAP()

CFontColorPage::CFontColorPage() : CPropertyPage(kTemplate), m_font(theSettings.m_editorFont) {
  // The indexes follow kSwatchIds: 0 is F1, 1 is F2, 2 is Html and 3 is Stay. StoreSettings uses
  // the same mapping in reverse.
  m_colors[0] = theSettings.m_colorF1;
  m_colors[1] = theSettings.m_colorF2;
  m_colors[2] = theSettings.m_colorHtml;
  m_colors[3] = theSettings.m_colorStay;
  m_faceName = m_font.lfFaceName;
  // The choosers are replaceable function objects, so the page's logic can run without a real
  // dialog. They capture this, which ties them to this very page object.
  fontChooser = [this](LOGFONT* f) { return RunFontDialog(this, f); };
  colorChooser = [this](COLORREF* c) {
    CColorDialog dlg(0, 0, this);
    if (dlg.DoModal() != IDOK) return false;
    *c = dlg.GetColor();
    return true;
  };
}

void CFontColorPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, kIdFaceName, m_faceName);
}

BOOL CFontColorPage::OnInitDialog() {
  m_shown = 1;
  CPropertyPage::OnInitDialog();
  // The swatches need the controls' windows, which exist once the dialog is being initialised.
  // They start from m_colors as the constructor read it.
  for (int i = 0; i < 4; ++i) {
    m_swatches[i] = std::make_unique<ColorWin1>(GetDlgItem(kSwatchIds[i]), m_colors[i]);
    // A swatch that could not be created is dropped, and showColors skips the empty slot; its
    // colour is still kept in m_colors and stored.
    if (!m_swatches[i]->Create()) m_swatches[i].reset();
  }
  return TRUE;
}

void CFontColorPage::showColors() {
  for (int i = 0; i < 4; ++i)
    if (m_swatches[i]) m_swatches[i]->SetColor(m_colors[i]);
}

// The chooser edits m_font in place. The face name is a separate member for the data exchange, so
// it must be refreshed before UpdateData shows it.
void CFontColorPage::OnChooseFont() {
  if (!chooseLimitedFont(fontChooser, &m_font)) return;
  m_faceName = m_font.lfFaceName;
  UpdateData(FALSE);
}

void CFontColorPage::chooseColor(int which) {
  // The dialog works on a copy, so cancelling leaves the page's colour unchanged.
  COLORREF c = m_colors[which];
  if (!colorChooser || !colorChooser(&c)) return;
  m_colors[which] = c;
  showColors();
}

int CFontColorPage::StoreSettings() {
  theSettings.m_editorFont = m_font;
  theSettings.m_colorF1 = m_colors[0];
  theSettings.m_colorF2 = m_colors[1];
  theSettings.m_colorHtml = m_colors[2];
  theSettings.m_colorStay = m_colors[3];
  return 1;
}

void CFontColorPage::ResetDefaults() {
  // The default font is asked of the system links at reset time and is not a constant.
  m_font = theSettings.Links().SystemFont();
  m_faceName = m_font.lfFaceName;
  for (int i = 0; i < 4; ++i) m_colors[i] = kDefaultColors[i];
  UpdateData(FALSE);
  // The swatches take no part in the data exchange, so UpdateData alone would leave the old
  // colours on screen.
  showColors();
}

// ---- examples ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExamPage, CPropertyPage)
  ON_BN_CLICKED(kIdExamBrowse, OnBrowse)
  ON_BN_CLICKED(kIdExamFont, OnChooseFont)
END_MESSAGE_MAP()

CExamPage::CExamPage()
    : CPropertyPage(kTemplate),
      m_font(theSettings.m_exampleFont),
      m_path(theSettings.m_exampleDictionary),
      m_pageSize(theSettings.m_examplePageSize) {
  fontChooser = [this](LOGFONT* f) { return RunFontDialog(this, f); };
  fileChooser = [this](const std::string& folder, const std::string& name) -> std::string {
    // OFN_NOCHANGEDIR keeps browsing from moving the process's current directory, on which
    // relative paths depend. OFN_CREATEPROMPT lets the user name a dictionary that does not exist
    // yet, after a question.
    CFileDialog dlg(TRUE, nullptr, name.c_str(), OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_CREATEPROMPT,
                    "辞書 ﾌｧｲﾙ (*.cdu)|*.cdu||", this);
    dlg.m_ofn.lpstrTitle = "例文ユーザ辞書選択";
    // The dialog keeps just the pointer; folder belongs to the caller and outlives DoModal.
    if (!folder.empty()) dlg.m_ofn.lpstrInitialDir = folder.c_str();
    // An empty string stands for a cancelled dialog, and OnBrowse tests for that.
    return dlg.DoModal() == IDOK ? std::string(dlg.GetPathName().c_str()) : std::string();
  };
}

void CExamPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  // These calls attach the member windows to their controls during the first exchange, so the
  // members can be used only after the base OnInitDialog has run.
  DDX_Control(dx, kIdExamPath, m_pathEdit);
  DDX_Control(dx, kIdExamBrowse, m_browseButton);
  DDX_Control(dx, kIdExamFontName, m_fontName);
  DDX_Control(dx, kIdExamFont, m_fontButton);
  DDX_Text(dx, kIdExamPageSize, m_pageSize);
  // Must directly follow the exchange of the same field, so that a failed check puts the focus
  // back on it. Values outside 10 to 200 make the exchange fail, and the page stays open.
  DDV_MinMaxInt(dx, m_pageSize, 10, 200);
}

BOOL CExamPage::OnInitDialog() {
  m_shown = m_shown2 = 1;
  CPropertyPage::OnInitDialog();
  showTexts();
  return TRUE;
}

void CExamPage::showTexts() {
  // Without a window the edit members have nothing attached to write to.
  if (!m_hWnd) return;
  // m_path is held without its extension, which is added for display only.
  m_pathEdit.SetWindowText((m_path + ".cdu").c_str());
  m_fontName.SetWindowText(m_font.lfFaceName);
}

void CExamPage::OnBrowse() {
  CString shown;
  // Browsing starts from the text on screen, not from m_path.
  m_pathEdit.GetWindowText(shown);
  std::string text(shown.c_str());
  if (text.size() > 260) text.resize(260);
  // Drive and folder (without the trailing separator), then name + ".cdu".
  std::string folder = plat::pathDir(text);
  // The extension is removed and then added again, so both "user" and "user.cdu" reach the chooser
  // as "user.cdu" and not as "user.cdu.cdu".
  std::string name = DicListEditor::RemoveExtension(plat::pathName(text));
  std::string chosen = fileChooser ? fileChooser(folder, name + ".cdu") : std::string();
  if (chosen.empty()) return;
  // The member loses the extension while the edit shows the full choice, which keeps to the form
  // that showTexts expects.
  m_path = DicListEditor::RemoveExtension(chosen);
  m_pathEdit.SetWindowText(chosen.c_str());
}

void CExamPage::OnChooseFont() {
  if (!chooseLimitedFont(fontChooser, &m_font)) return;
  // Writes this one control directly. A full UpdateData(FALSE) would also put m_pageSize back over
  // a page size the user has typed but not yet confirmed.
  m_fontName.SetWindowText(m_font.lfFaceName);
}

int CExamPage::StoreSettings() {
  if (!m_shown) return 0;
  theSettings.m_exampleDictionary = m_path;
  // The range check of 10 to 200 in DoDataExchange keeps the narrowing to 16 bits from losing
  // anything.
  theSettings.m_examplePageSize = static_cast<std::int16_t>(m_pageSize);
  theSettings.m_exampleFont = m_font;
  return 1;
}

void CExamPage::ResetDefaults() {
  // The parts are joined without a separator, so m_root has to end with one. The path has no
  // extension, as m_path requires.
  m_path = theSettings.m_root + "dic/user";
  m_font = theSettings.Links().SystemFont();
  m_pageSize = 40;
  // This brings just the page size to the screen; the path and the font name are outside the text
  // exchange and need showTexts.
  UpdateData(FALSE);
  showTexts();
}

// ---- the sheet ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSetupSheet, CPropertySheet)
  ON_COMMAND(ID_APPLY_NOW, OnReset)
END_MESSAGE_MAP()

CSetupSheet::CSetupSheet(CWnd* parent) : CPropertySheet(kCaption, parent) {
  // The order sets the page indexes: mode 0, dictionary 1, spelling 2, font 3, examples 4. Run
  // uses 2 for spelling and the settings remember an index, so moving a page changes what both
  // mean.
  AddPage(&m_modePage);
  AddPage(&m_dicPage);
  AddPage(&m_spellPage);
  AddPage(&m_fontPage);
  AddPage(&m_examPage);
}

CSetupSheet::~CSetupSheet() {
  // The pages' windows go while the pages (members) are alive.
  for (int i = 0; i < GetPageCount(); ++i)
    if (CPropertyPage* p = GetPage(i); p && p->m_hWnd) p->DestroyWindow();
}

BOOL CSetupSheet::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  const int start = theSettings.m_sheetStartPage;
  // -1 stands for the dictionary page, looked up by address so that its position is not repeated
  // here.
  SetActivePage(start == -1 ? GetPageIndex(&m_dicPage) : start);
  CenterWindow();
  // The buttons exist only after the base call. The framework's Apply button is relabelled and
  // serves as Reset, which is why ID_APPLY_NOW is mapped to OnReset.
  GetDlgItem(IDOK)->SetWindowText("設定(&S)");
  GetDlgItem(ID_APPLY_NOW)->SetWindowText("ﾘｾｯﾄ(&R)");
  GetDlgItem(IDCANCEL)->SetWindowText("ｷｬﾝｾﾙ");
  if (CPropertyPage* p = GetActivePage()) p->SetModified(TRUE);   // Reset is enabled from the start
  if (onShown) onShown(this);
  return TRUE;
}

// Commands pass through here before they are handled, so the page index is noted while the sheet's
// window still exists, the closing OK or Cancel included.
BOOL CSetupSheet::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The sheet reopens on the page that was active when it was last used.
  if (m_hWnd && GetActiveIndex() >= 0) theSettings.m_sheetStartPage = GetActiveIndex();
  return CPropertySheet::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CSetupSheet::OnReset() {
  CPropertyPage* page = GetActivePage();
  // The pages are told apart by address, and just the active one is reset; changes made on the
  // others stay.
  if (page == &m_spellPage) m_spellPage.ResetDefaults();
  else if (page == &m_modePage) m_modePage.ResetDefaults();
  else if (page == &m_fontPage) m_fontPage.ResetDefaults();
  else if (page == &m_dicPage) m_dicPage.ResetDefaults();
  else if (page == &m_examPage) m_examPage.ResetDefaults();
  if (page && page != &m_dicPage) page->UpdateData(FALSE);
}

int CSetupSheet::Run(int spellFirst) {
  // 2 is the index of the spelling page, set by the order of the AddPage calls. It overwrites the
  // remembered page.
  if (spellFirst) theSettings.m_sheetStartPage = 2;
  // The first page made is the start page, so no other page counts as shown.
  const int start = theSettings.m_sheetStartPage;
  // With five pages, -1 gives the dictionary page, 0 to 4 are kept, and a remembered 7 falls back
  // to 0.
  m_nStartPage = static_cast<UINT>(start == -1 ? GetPageIndex(&m_dicPage) : start >= 0 && start < GetPageCount() ? start : 0);
  int result = DoModal();
  // Any other result leaves the opened pages' values unstored.
  if (result == IDOK) storeShown();
  return result;
}

// Runs after the windows have gone, so it works from the page members. A group is stored before it
// is applied, since the apply call takes its values from theSettings; pages that were not opened
// are neither stored nor applied.
void CSetupSheet::storeShown() {
  if (m_spellPage.m_shown) {
    m_spellPage.StoreSettings();
    theSettings.ApplySpell(1);
  }
  if (m_fontPage.m_shown) {
    m_fontPage.StoreSettings();
    theSettings.ApplyFontColor(1);
  }
  if (m_dicPage.m_shown) theSettings.ApplyDictionaries(1, 1);
  if (m_modePage.m_shown) {
    m_modePage.StoreSettings();
    theSettings.ApplyMode(1);
  }
  if (m_examPage.m_shown) {
    m_examPage.StoreSettings();
    theSettings.ApplyCorpus(1);
  }
}

}  // namespace editor
