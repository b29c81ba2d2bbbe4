/*
 * Customises the common file, folder and font dialogs for the editor. The file dialog restores its
 * folder and filter from the profile when built and writes them back when destroyed, under keys
 * made from a caller's prefix. The text-file variant adds a purpose combo: its selection sets the
 * resulting kind and, for writing, puts a proposed name into the frame's edit box. Names are cut
 * on Shift-JIS character boundaries so that the suffix and the terminator still fit.
 */
#include "editor_app/filedlg.h"

#include <algorithm>
#include <cstring>

#include "editor_app/profile.h"
#include "platform/sjis.h"

namespace editor {

namespace {

constexpr int kPlaceBelowTypes = 40;

struct PurposeItem {
  const char* text;
  int kind;
};
constexpr PurposeItem kOpenItems[] = {
    {"拡張子で自動判別", kKindByExtension}, {"ﾃｷｽﾄﾌｧｲﾙ", kKindText}, {"対訳ﾌｧｲﾙ", kKindBilingual}, {"HTMLﾌｧｲﾙ", kKindHtml}};
constexpr PurposeItem kInsertItems[] = {
    {"拡張子で自動判別", kKindByExtension}, {"対訳ﾌｧｲﾙ", kKindBilingual}, {"ﾃｷｽﾄﾌｧｲﾙ", kKindText}};
constexpr PurposeItem kWriteItems[] = {
    {"対訳ﾌｧｲﾙ", kKindBilingual}, {"訳文ﾌｧｲﾙ", kKindTranslationText}, {"原文ﾌｧｲﾙ", kKindSourceText}};

template <std::size_t N>
std::vector<PurposeItem> items(const PurposeItem (&a)[N]) {
  return std::vector<PurposeItem>(a, a + N);
}

std::vector<PurposeItem> itemsOf(int purpose) {
  switch (purpose) {
    case kPurposeOpen: return items(kOpenItems);
    case kPurposeInsert: return items(kInsertItems);
    case kPurposeWrite: return items(kWriteItems);
    default: return {};
  }
}

// The length of the longest prefix of s, at most limit bytes, that ends on a
// character boundary.
std::size_t boundaryWithin(const char* s, std::size_t limit) {
  std::size_t i = 0;
  while (s[i]) {
    // A lead byte and its trail byte count as one step of 2, so with limit 5 a two-byte character
    // starting at offset 4 is left out whole.
    const std::size_t step = plat::isSjisLead(static_cast<unsigned char>(s[i])) && s[i + 1] ? 2 : 1;
    if (i + step > limit) break;
    i += step;
  }
  return i;
}

}  // namespace

std::string FolderOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // A file directly under the root yields an empty folder, the same form in which DlgFile
  // remembers the root: "/a.txt" gives "", "/a/b.txt" gives "/a".
  if (slash == std::string::npos || slash == 0) return std::string();
  return path.substr(0, slash);
}

// ---- DlgFile -------------------------------------------------------------------

IMPLEMENT_DYNAMIC(DlgFile, CFileDialog)

DlgFile::DlgFile(LPCTSTR key, BOOL openFileDialog, LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                 CWnd* parent)
    : CFileDialog(openFileDialog, defExt, fileName, flags, filter, parent), m_names(kNameBufferBytes, '\0') {
  // Without a key both profile keys stay empty, and then nothing is read here or saved by the
  // destructor.
  if (key && *key) {
    m_folderKey = std::string(key) + "DIR";
    m_filterKey = std::string(key) + "FILTER";
  }
  // A name given here is not shown: the dialog starts with an empty name.
  m_ofn.lpstrFile = m_names.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_names.size());
  if (!m_folderKey.empty()) {
    m_folder = Profile::GetString(kDirSection, m_folderKey, "");
    // Filter indexes count from 1, so a missing or zero entry selects the first filter.
    m_ofn.nFilterIndex = std::max<DWORD>(1, Profile::GetInt(kDirSection, m_filterKey, 0));
  }
  // The structure keeps only this pointer, so m_folder must stay unchanged while the dialog is in
  // use.
  m_ofn.lpstrInitialDir = m_folder.c_str();
  m_ofn.Flags |= OFN_NONETWORKBUTTON;
}

DlgFile::~DlgFile() {
  // A zero offset means no file name was placed in the buffer, so the remembered folder stays as
  // it was. For "/a/b/c.txt" the offset is 5 and "/a/b/" is cut to "/a/b".
  if (m_ofn.nFileOffset == 0) return;
  // The buffer holds a path, or a folder and the names after a NUL.
  std::string chosen(m_ofn.lpstrFile, strnlen(m_ofn.lpstrFile, std::min<std::size_t>(m_ofn.nFileOffset, m_ofn.nMaxFile)));
  while (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
  m_folder = chosen;
  if (m_folderKey.empty() || m_folder.empty()) return;
  // The root is remembered as no folder at all.
  Profile::WriteString(kDirSection, m_folderKey, m_folder == "/" ? "" : m_folder);
  Profile::WriteInt(kDirSection, m_filterKey, m_ofn.nFilterIndex);
}

std::vector<std::string> DlgFile::ChosenPaths() const {
  std::vector<std::string> paths;
  for (POSITION pos = GetStartPosition(); pos;) paths.emplace_back(GetNextPathName(pos).c_str());
  return paths;
}

// ---- output names --------------------------------------------------------------

void MakeOutputFileName(char* name, int side, int html) {
  // Side 1 gives "_e", side 2 "_j"; for other values the name is left alone.
  const char* mark = side == 1 ? "_e" : side == 2 ? "_j" : nullptr;
  if (!mark) return;
  const char* ext = html == 1 ? ".html" : ".txt";
  const std::size_t suffix = std::strlen(mark) + std::strlen(ext);
  // Room is reserved for the suffix before cutting: "_e.html" takes 7 bytes, so at most
  // kOutputNameBytes - 8 bytes of the name remain. The buffer must hold kOutputNameBytes.
  const std::size_t keep = boundaryWithin(name, kOutputNameBytes - 1 - suffix);
  name[keep] = '\0';
  std::strcat(name, mark);
  std::strcat(name, ext);
}

// ---- DlgTextFile ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(DlgTextFile, DlgFile)
BEGIN_MESSAGE_MAP(DlgTextFile, DlgFile)
  ON_CBN_SELCHANGE(kIdPurposeCombo, OnPurposeChange)
END_MESSAGE_MAP()

DlgTextFile::DlgTextFile(int purpose, LPCTSTR key, BOOL openFileDialog, LPCTSTR defExt, LPCTSTR fileName, DWORD flags,
                         LPCTSTR filter, CWnd* parent)
    : DlgFile(key, openFileDialog, defExt, fileName, flags, filter, parent), m_purpose(purpose) {
  m_ofn.Flags |= OFN_ENABLETEMPLATE | OFN_HIDEREADONLY;
  m_ofn.lpTemplateName = MAKEINTRESOURCEA(kIdTextFileTemplate);
  m_ofn.lpstrTitle = purpose == kPurposeOpen ? "開く" : purpose == kPurposeInsert ? "ﾃｷｽﾄ挿入" : "ﾃｷｽﾄ出力";
  // This kind holds until the combo is filled; OnInitDialog then replaces it with that of the
  // first item, which for inserting is kKindByExtension.
  m_resultKind = purpose == kPurposeOpen ? kKindByExtension : kKindBilingual;
}

// Call this before the dialog opens, because the first proposed name is made from it during
// OnInitDialog.
void DlgTextFile::SetOutputBase(const std::string& baseName, int html) {
  const std::string base = baseName.empty() ? std::string(kUntitled) : baseName;
  const std::size_t n = boundaryWithin(base.c_str(), kOutputNameBytes - 1);
  std::memcpy(m_baseName, base.data(), n);
  m_baseName[n] = '\0';
  m_html = static_cast<short>(html);
}

std::vector<const char*> DlgTextFile::PurposeItems(int purpose) {
  std::vector<const char*> texts;
  for (const PurposeItem& i : itemsOf(purpose)) texts.push_back(i.text);
  return texts;
}

BOOL DlgTextFile::OnInitDialog() {
  DlgFile::OnInitDialog();
  if (m_purposeCombo.m_hWnd) {
    for (const char* text : PurposeItems(m_purpose)) m_purposeCombo.AddString(text);
    m_purposeCombo.SetCurSel(0);
    // Setting the selection from code sends no change notification, so the handler is called
    // directly to set the kind and propose a name.
    OnPurposeChange();
  }
  return TRUE;
}

void DlgTextFile::OnInitDone() {
  // The purpose row goes under the file-type row of the frame.
  CWnd* frame = GetParent();
  if (!frame) return;
  const struct {
    int frameId, ownId;
  } rows[] = {{cmb1, kIdPurposeCombo}, {stc2, kIdPurposeLabel}};
  for (const auto& row : rows) {
    CWnd* model = frame->GetDlgItem(row.frameId);
    CWnd* own = GetDlgItem(row.ownId);
    if (!model || !own) continue;
    CRect r = model->m_rect;
    // Shifts the frame's row into this window's coordinates, 40 units lower: a row at top 200 with
    // m_rect.top 180 lands at 200 + 40 - 180 = 60.
    r.OffsetRect(-m_rect.left, kPlaceBelowTypes - m_rect.top);
    own->MoveWindow(r.left, r.top, r.Width(), r.Height());
  }
}

void DlgTextFile::DoDataExchange(CDataExchange* dx) {
  DlgFile::DoDataExchange(dx);
  DDX_Control(dx, kIdPurposeCombo, m_purposeCombo);
}

void DlgTextFile::OnCancel() {
  m_selection = -1;
  DlgFile::OnCancel();
}

void DlgTextFile::OnPurposeChange() {
  m_selection = m_purposeCombo.m_hWnd ? m_purposeCombo.GetCurSel() : -1;
  if (m_selection < 0) return;
  const std::vector<PurposeItem> list = itemsOf(m_purpose);
  if (m_purpose != kPurposeWrite) {
    if (static_cast<std::size_t>(m_selection) < list.size()) m_resultKind = list[m_selection].kind;
    return;
  }
  char name[kOutputNameBytes];
  std::memcpy(name, m_baseName, sizeof name);
  // The cases follow the order of kWriteItems, so both must be changed together.
  switch (m_selection) {
    case 0: {
      m_resultKind = kKindBilingual;
      // Leaves 4 bytes for ".out" besides the terminator.
      const std::size_t keep = boundaryWithin(name, kOutputNameBytes - 1 - 4);
      name[keep] = '\0';
      std::strcat(name, ".out");
      break;
    }
    case 1:
      m_resultKind = kKindTranslationText;
      MakeOutputFileName(name, 1, m_html);
      break;
    case 2:
      m_resultKind = kKindSourceText;
      MakeOutputFileName(name, 2, m_html);
      break;
    default: m_resultKind = 0; break;
  }
  if (CWnd* frame = GetParent()) frame->SetDlgItemText(edt1, name);
}

// ---- DlgDir --------------------------------------------------------------------

IMPLEMENT_DYNAMIC(DlgDir, CFolderDialog)

DlgDir::DlgDir(LPCTSTR initialFolder) : CFolderDialog(nullptr, nullptr), m_initial(initialFolder ? initialFolder : "") {
  m_ofn.lpstrInitialDir = m_initial.c_str();
  m_ofn.Flags |= OFN_NONETWORKBUTTON | OFN_HIDEREADONLY;
}

int DlgDir::GetFolder(CString& folder) const {
  std::string f = GetFolderPath().c_str();
  // The root is handed back as an empty string.
  folder = f == "/" ? "" : f.c_str();
  return 1;
}

// ---- CFontSelectDlg ------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFontSelectDlg, CFontDialog)

BOOL CFontSelectDlg::OnInitDialog() {
  CFontDialog::OnInitDialog();
  if (CWnd* scripts = GetDlgItem(kFontScriptCombo)) scripts->EnableWindow(FALSE);
  return TRUE;
}

}  // namespace editor
