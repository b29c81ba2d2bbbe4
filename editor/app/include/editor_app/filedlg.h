// The editor's file, folder and font choosers over the class library's
// common dialogs. DlgFile remembers, per purpose key, the last folder and
// file-type filter in the profile section "DIR"; DlgTextFile adds the
// purpose combo that says how a file is opened, inserted or written and
// proposes an output name; DlgDir chooses a folder; CFontSelectDlg is the
// font dialog with the script list disabled.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/afx/afxcdlg.h"

namespace editor {

constexpr const char kDirSection[] = "DIR";
constexpr std::size_t kNameBufferBytes = 8192;
constexpr std::size_t kOutputNameBytes = 256;
constexpr const char kUntitled[] = "無題";

// Controls of the purpose row (child template 1540).
constexpr UINT kIdTextFileTemplate = 1540;
constexpr int kIdPurposeCombo = 1036;
constexpr int kIdPurposeLabel = 1073;

// Purposes of DlgTextFile and the result kinds they give.
constexpr int kPurposeOpen = 0, kPurposeInsert = 1, kPurposeWrite = 2;
constexpr int kKindByExtension = 0, kKindBilingual = 2, kKindText = 3, kKindHtml = 4, kKindSourceText = 6,
              kKindTranslationText = 7;

class DlgFile : public CFileDialog {
  DECLARE_DYNAMIC(DlgFile)
 public:
  DlgFile(LPCTSTR key, BOOL openFileDialog, LPCTSTR defExt = nullptr, LPCTSTR fileName = nullptr,
          DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr, CWnd* parent = nullptr);
  // Remembers the folder and filter of a chosen file under the key.
  ~DlgFile() override;
  // The chosen paths, in the order the dialog gives them.
  std::vector<std::string> ChosenPaths() const;
  const std::string& Folder() const { return m_folder; }

 protected:
  std::string m_folderKey, m_filterKey;
  std::string m_folder;
  std::vector<char> m_names;
};

// Appends "_e" (side 1) or "_j" (side 2) and ".html" (html 1) or ".txt" to
// a NUL-terminated name in a buffer of kOutputNameBytes; the name is first
// cut at a character boundary when the whole would not fit. Other sides
// leave the name as it is.
void MakeOutputFileName(char* name, int side, int html);

class DlgTextFile : public DlgFile {
  DECLARE_DYNAMIC(DlgTextFile)
 public:
  DlgTextFile(int purpose, LPCTSTR key, BOOL openFileDialog, LPCTSTR defExt = nullptr, LPCTSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr, CWnd* parent = nullptr);
  // For writing: the document's name without extension (empty: "無題") and
  // whether it came from HTML.
  void SetOutputBase(const std::string& baseName, int html);
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnInitDone() override;
  void OnCancel() override;
  void OnPurposeChange();
  // The purpose's items, in the combo's order.
  static std::vector<const char*> PurposeItems(int purpose);

  int m_purpose;
  int m_resultKind;
  int m_selection = 0;
  short m_html = 0;
  char m_baseName[kOutputNameBytes] = {};
  CComboBox m_purposeCombo;
  DECLARE_MESSAGE_MAP()
};

// The class library's folder chooser; a folder at the file-system root is
// given as empty.
class DlgDir : public CFolderDialog {
  DECLARE_DYNAMIC(DlgDir)
 public:
  explicit DlgDir(LPCTSTR initialFolder);
  int GetFolder(CString& folder) const;

 private:
  std::string m_initial;
};

class CFontSelectDlg : public CFontDialog {
  DECLARE_DYNAMIC(CFontSelectDlg)
 public:
  CFontSelectDlg(LOGFONTA* lf, DWORD flags, HDC printer = nullptr, CWnd* parent = nullptr)
      : CFontDialog(lf, flags, printer, parent) {}
  BOOL OnInitDialog() override;
};

// The folder part of a chosen path ("" for the root).
std::string FolderOfPath(const std::string& path);

}  // namespace editor
