// The settings sheet: five pages (translation mode, dictionaries, spelling
// and grammar, font and colours, example sentences). Each page edits a copy
// of theSettings' values; OK stores the copies of the pages that were shown
// and applies them with the save flag (which writes the profile). The
// sheet's Apply button is its Reset: the page on view goes back to its
// defaults. The sheet reopens on the page last active.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "editor_app/bwin.h"
#include "editor_app/dic_page.h"
#include "editor_app/settings.h"
#include "platform/afx/afxprop.h"

namespace editor {

// The platform's font structure and the settings' own, field by field.
::LOGFONTA ToPlatformFont(const LOGFONT& f);
LOGFONT FromPlatformFont(const ::LOGFONTA& f);

// The font choosers of the font and example pages: the font dialog on a
// copy of the font, with a height beyond 144 cut to -144. Tests replace it.
using FontChooser = std::function<bool(LOGFONT* font)>;
bool RunFontDialog(CWnd* parent, LOGFONT* font);

class CModePage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 1539;
  CModePage();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  int StoreSettings();
  void ResetDefaults();
  void OnSubjectSupply();
  void OnSubjectNone();
  void OnObjectSupply();

  int m_objectCount = 0, m_subjectCount = 0;
  int m_shown = 0, m_shown2 = 0;
  int m_aspect = 0;          // YakuSiteiru - 1
  int m_objectFlag = 1;      // YakuMokuteki
  int m_notForm = 0;         // NotShort
  int m_subjectMode = 0;     // YakuSyugo - 1
  CString m_objectText, m_subjectText;
  int m_learn = 1;           // UseLearn

 private:
  void enableCombos();
  DECLARE_MESSAGE_MAP()
};

class CSpellPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 1542;
  CSpellPage();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  int StoreSettings();
  void ResetDefaults();
  void OnSpellOnly();
  void OnSpellGrammar();

  int m_shown = 0;
  int m_kind = 0, m_level = 0;

 private:
  void enableLevels(bool on);
  DECLARE_MESSAGE_MAP()
};

class CFontColorPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 1541;
  CFontColorPage();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  int StoreSettings();
  void ResetDefaults();
  void OnChooseFont();
  void OnColorF1() { chooseColor(0); }
  void OnColorF2() { chooseColor(1); }
  void OnColorHtml() { chooseColor(2); }
  void OnColorStay() { chooseColor(3); }

  // The colour dialog on a colour; tests replace it.
  std::function<bool(COLORREF* color)> colorChooser;
  FontChooser fontChooser;

  int m_shown = 0;
  LOGFONT m_font;
  COLORREF m_colors[4] = {};   // F1, F2, Html, Stay
  std::unique_ptr<ColorWin1> m_swatches[4];
  CString m_faceName;

 private:
  void chooseColor(int which);
  void showColors();
  DECLARE_MESSAGE_MAP()
};

class CExamPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 1546;
  CExamPage();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  int StoreSettings();
  void ResetDefaults();
  void OnBrowse();
  void OnChooseFont();

  // The open-file dialog for the example dictionary: the chosen full name,
  // "" for Cancel. Tests replace it.
  std::function<std::string(const std::string& folder, const std::string& name)> fileChooser;
  FontChooser fontChooser;

  int m_shown = 0;
  LOGFONT m_font;
  int m_shown2 = 0;
  std::string m_path;   // without ".cdu"
  CEdit m_fontName;
  CButton m_fontButton, m_browseButton;
  CEdit m_pathEdit;
  int m_pageSize = 40;

 private:
  void showTexts();
  DECLARE_MESSAGE_MAP()
};

class CSetupSheet : public CPropertySheet {
 public:
  static constexpr UINT kCaption = 32965;
  explicit CSetupSheet(CWnd* parent);
  ~CSetupSheet() override;
  // Runs the sheet (on the spelling page when spellFirst is set); on OK
  // stores and applies the pages shown. IDOK or IDCANCEL.
  int Run(int spellFirst);
  BOOL OnInitDialog() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void OnReset();

  // Runs once the sheet is up (tests drive it from here).
  std::function<void(CSetupSheet*)> onShown;

  CFontColorPage m_fontPage;
  CModePage m_modePage;
  CDicPage m_dicPage;
  CSpellPage m_spellPage;
  CExamPage m_examPage;

 private:
  void storeShown();
  DECLARE_MESSAGE_MAP()
};

}  // namespace editor
