// The common dialogs: file open and save (with several names, child
// templates and the hook virtuals), the folder chooser, font, colour, the
// modeless find/replace and print.
//
// The file dialogs have one look: the explorer style, whose frame holds the
// standard controls (1088 the folder, 1089/1136 the file types, 1090/1152 the
// file name, 1120 the files, 1121 the folders, 1137 the places) and whose
// CFileDialog object is a child dialog inside it, made from the program's
// child template (OFN_ENABLETEMPLATE) or empty. Without OFN_EXPLORER the
// CFileDialog object is the whole dialog, from the program's template when it
// has one, else the class library's. Names are Shift-JIS; the file system's
// UTF-8 names that are no Shift-JIS are not listed.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxdlgs.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NONETWORKBUTTON = 0x00020000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;

// Control ids of the file dialogs.
constexpr int stc1 = 1088, stc2 = 1089, stc3 = 1090, lst1 = 1120, lst2 = 1121, cmb1 = 1136, cmb2 = 1137, edt1 = 1152;
constexpr int chx1 = 1040;

struct OPENFILENAME {
  DWORD lStructSize = sizeof(OPENFILENAME);
  HWND hwndOwner = 0;
  const char* lpstrFilter = nullptr;   // pairs of NUL-terminated texts, an empty text ends them
  DWORD nFilterIndex = 1;              // from 1
  char* lpstrFile = nullptr;           // in: the initial name; out: the chosen names
  DWORD nMaxFile = 0;                  // bytes of lpstrFile
  const char* lpstrInitialDir = nullptr;
  const char* lpstrTitle = nullptr;
  DWORD Flags = 0;
  WORD nFileOffset = 0;      // where the (first) name starts in lpstrFile; 0 before OK
  WORD nFileExtension = 0;   // where its extension starts (0: none)
  const char* lpstrDefExt = nullptr;
  const char* lpTemplateName = nullptr;   // MAKEINTRESOURCEA(id)
};

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  // filter: "description|patterns|...||"; patterns are ";"-separated.
  explicit CFileDialog(BOOL openFileDialog, LPCTSTR defExt = nullptr, LPCTSTR fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                       CWnd* parent = nullptr);
  ~CFileDialog() override;
  // IDOK with the names in m_ofn.lpstrFile, IDCANCEL; unattended IDCANCEL.
  int DoModal() override;
  CString GetPathName() const;   // the first chosen path
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;   // the folder on view
  // The chosen paths one by one (several with OFN_ALLOWMULTISELECT).
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;

  // Hooks: the folder or file type changed; OnFileNameOK TRUE refuses the
  // names (the dialog stays); OnInitDone once the frame and child are made.
  virtual void OnInitDone() {}
  virtual void OnFolderChange() {}
  virtual void OnTypeChange() {}
  virtual BOOL OnFileNameOK() { return FALSE; }
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  OPENFILENAME m_ofn;
  BOOL m_bOpenFileDialog;

  // The window holding the standard controls: the frame, or this dialog.
  CWnd* host();
  // Shows a folder (Shift-JIS path); FALSE when it cannot be listed.
  BOOL showFolder(const CString& folder);
  // OK of the host: the names are checked and written, or refused.
  BOOL acceptNames();
  void onHostCommand(UINT id, int code);

 protected:
  // Return in the folder list with a folder selected: that folder is shown.
  BOOL openSelectedFolder();
  BOOL writeResult(const std::vector<CString>& names);

 private:
  std::string fileBuf_;
  std::string filterBuf_;
  CString folder_;
  std::vector<std::string> chosen_;
  std::unique_ptr<CDialog> frame_;
  std::string title_;
  CString initialName_;
  void fillTypes();
  std::vector<std::string> patterns() const;
  BOOL refuse(LPCTSTR text, LPCTSTR name);
};

// A folder chooser: the folders of a folder, with the places to start from;
// OK returns the folder on view (or the one selected in the list).
class CFolderDialog : public CFileDialog {
  DECLARE_DYNAMIC(CFolderDialog)
 public:
  explicit CFolderDialog(LPCTSTR initialFolder = nullptr, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  CString GetFolder() const { return GetFolderPath(); }
};

// ---- font --------------------------------------------------------------------------

constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_NOSCRIPTSEL = 0x00800000;
// Controls of the font dialog: the faces, the script list (which
// CF_NOSCRIPTSEL disables), the styles and the sizes.
constexpr int kFontFaceCombo = 1136, kFontScriptCombo = 1137, kFontStyleCombo = 1138, kFontSizeCombo = 1139;

struct CHOOSEFONT {
  DWORD lStructSize = sizeof(CHOOSEFONT);
  HWND hwndOwner = 0;
  HDC hDC = nullptr;
  LOGFONTA* lpLogFont = nullptr;
  int iPointSize = 0;   // tenths of a point
  DWORD Flags = 0;
  COLORREF rgbColors = 0;
};

class CFontDialog : public CDialog {
  DECLARE_DYNAMIC(CFontDialog)
 public:
  explicit CFontDialog(LOGFONTA* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS, HDC printer = nullptr,
                       CWnd* parent = nullptr);
  int DoModal() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  CString GetFaceName() const { return m_lf.lfFaceName; }
  int GetSize() const { return m_cf.iPointSize; }
  BOOL IsBold() const { return m_lf.lfWeight >= FW_BOLD; }
  BOOL IsItalic() const { return m_lf.lfItalic != 0; }
  void GetCurrentFont(LOGFONTA* lf) const { if (lf) *lf = m_lf; }
  CHOOSEFONT m_cf;
  LOGFONTA m_lf;
};

// ---- colour -------------------------------------------------------------------------

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
// The basic colours are buttons kColorFirstSwatch ..+47; the edits give red, green and blue.
constexpr int kColorRed = 706, kColorGreen = 707, kColorBlue = 708, kColorFirstSwatch = 720;

struct CHOOSECOLOR {
  DWORD lStructSize = sizeof(CHOOSECOLOR);
  HWND hwndOwner = 0;
  COLORREF rgbResult = 0;
  COLORREF* lpCustColors = nullptr;
  DWORD Flags = 0;
};

class CColorDialog : public CDialog {
  DECLARE_DYNAMIC(CColorDialog)
 public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
  int DoModal() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void DoDataExchange(CDataExchange* dx) override;
  COLORREF GetColor() const { return m_cc.rgbResult; }
  static const COLORREF basicColors[48];
  CHOOSECOLOR m_cc;
  COLORREF m_custColors[16] = {};
  int m_red = 0, m_green = 0, m_blue = 0;

 private:
  std::vector<std::unique_ptr<CWnd>> swatches_;
  void showColor(COLORREF c);
};

// ---- find and replace ------------------------------------------------------------

constexpr DWORD FR_DOWN = 0x00000001;
constexpr DWORD FR_WHOLEWORD = 0x00000002;
constexpr DWORD FR_MATCHCASE = 0x00000004;
constexpr DWORD FR_FINDNEXT = 0x00000008;
constexpr DWORD FR_REPLACE = 0x00000010;
constexpr DWORD FR_REPLACEALL = 0x00000020;
constexpr DWORD FR_DIALOGTERM = 0x00000040;
constexpr DWORD FR_HIDEUPDOWN = 0x00004000;
constexpr DWORD FR_HIDEMATCHCASE = 0x00008000;
constexpr DWORD FR_HIDEWHOLEWORD = 0x00010000;
// Controls: find text 1152, replace text 1153, whole word 1040, match case
// 1041, up 1056, down 1057; Find Next IDOK, Replace 1024, Replace All 1025.
constexpr int kFrFindEdit = 1152, kFrReplaceEdit = 1153, kFrWholeWord = 1040, kFrMatchCase = 1041, kFrUp = 1056,
              kFrDown = 1057, kFrReplace = 1024, kFrReplaceAll = 1025;
inline constexpr const char* FINDMSGSTRING = "commdlg_FindReplace";

struct FINDREPLACE {
  DWORD lStructSize = sizeof(FINDREPLACE);
  HWND hwndOwner = 0;
  DWORD Flags = 0;
  char* lpstrFindWhat = nullptr;
  char* lpstrReplaceWith = nullptr;
  WORD wFindWhatLen = 0;
  WORD wReplaceWithLen = 0;
  LPARAM lCustData = 0;   // the dialog object (GetNotifier)
};

// Modeless: each button sends the registered message "commdlg_FindReplace"
// to the owner with lParam the FINDREPLACE (GetNotifier), whose flags say
// what was asked (FR_FINDNEXT, FR_REPLACE, FR_REPLACEALL, FR_DIALOGTERM on
// closing). The object deletes itself when its window goes, as a modeless
// dialog made with new does.
class CFindReplaceDialog : public CDialog {
  DECLARE_DYNAMIC(CFindReplaceDialog)
 public:
  CFindReplaceDialog();
  BOOL Create(BOOL findDialogOnly, LPCTSTR findWhat, LPCTSTR replaceWith = nullptr, DWORD flags = FR_DOWN,
              CWnd* parent = nullptr);
  static CFindReplaceDialog* GetNotifier(LPARAM lParam);
  CString GetFindString() const { return m_szFindWhat; }
  CString GetReplaceString() const { return m_szReplaceWith; }
  BOOL SearchDown() const { return (m_fr.Flags & FR_DOWN) != 0; }
  BOOL FindNext() const { return (m_fr.Flags & FR_FINDNEXT) != 0; }
  BOOL MatchCase() const { return (m_fr.Flags & FR_MATCHCASE) != 0; }
  BOOL MatchWholeWord() const { return (m_fr.Flags & FR_WHOLEWORD) != 0; }
  BOOL ReplaceCurrent() const { return (m_fr.Flags & FR_REPLACE) != 0; }
  BOOL ReplaceAll() const { return (m_fr.Flags & FR_REPLACEALL) != 0; }
  BOOL IsTerminating() const { return (m_fr.Flags & FR_DIALOGTERM) != 0; }
  BOOL OnInitDialog() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void OnOK() override { notify(FR_FINDNEXT); }
  void OnCancel() override;
  void PostNcDestroy() override { delete this; }
  FINDREPLACE m_fr;
  char m_szFindWhat[128] = {};
  char m_szReplaceWith[128] = {};

 private:
  void notify(DWORD what);
  CWnd* owner_ = nullptr;
};

// ---- print --------------------------------------------------------------------------

constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
// Controls: the output file, all pages or a range from ... to; a folder
// that cannot be written is refused with a message and the dialog stays.
constexpr int kPrintFileEdit = 1152, kPrintFromEdit = 1154, kPrintToEdit = 1155, kPrintAllRadio = 1056,
              kPrintPagesRadio = 1058;

struct PRINTDLG {
  DWORD lStructSize = sizeof(PRINTDLG);
  HWND hwndOwner = 0;
  HDC hDC = nullptr;
  DWORD Flags = 0;
  WORD nFromPage = 1, nToPage = 1, nMinPage = 1, nMaxPage = 0xFFFF, nCopies = 1;
};

// The PDF printer's dialog (A4): the file to write and the pages.
// The file defaults to "<document>.pdf" in the user's documents folder
// (WELM_PRINT_DIR when set); GetPrinterDC gives a printer DC writing it.
class CPrintDialog : public CDialog {
  DECLARE_DYNAMIC(CPrintDialog)
 public:
  explicit CPrintDialog(BOOL printSetupOnly, DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                                          PD_NOSELECTION,
                        CWnd* parent = nullptr);
  int DoModal() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  // The default printer without a dialog (PD_RETURNDEFAULT).
  BOOL GetDefaults();
  HDC GetPrinterDC() const { return m_pd.hDC; }
  HDC CreatePrinterDC();
  CString GetDeviceName() const { return "PDF"; }
  CString GetPortName() const { return m_strOutput; }
  int GetFromPage() const { return m_pd.nFromPage; }
  int GetToPage() const { return m_pd.nToPage; }
  BOOL PrintAll() const { return !(m_pd.Flags & (PD_PAGENUMS | PD_SELECTION)); }
  BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
  void DoDataExchange(CDataExchange* dx) override;
  PRINTDLG m_pd;
  CString m_strOutput;   // the PDF file
  int m_nRange = 0;      // 0 all pages, 1 the pages from ... to
  int m_nFrom = 1, m_nTo = 1;

 private:
  CString defaultOutput() const;
};
