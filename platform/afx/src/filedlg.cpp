// The file dialogs: the frame with the standard controls, folders listed
// from the file system, the names typed or chosen checked and written into
// the caller's buffer, never past its size.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <mutex>
#include <set>
#include <sys/stat.h>

#include "platform/afx/afxcdlg.h"
#include "platform/afx/afxresource.h"
#include "platform/sjis.h"
#include "src/afximpl.h"
#include "src/afxshared.h"

// Runs the file and folder dialogs on ordinary dialog templates. In explorer style DoModal builds
// a CFileFrame with the standard controls and places this dialog in it as a child; in the old
// style the controls are this dialog's own. host() hides that difference from the shared code.
// showFolder lists a folder and sets folder_, acceptNames checks what was typed, and writeResult
// fills the caller's buffer and chosen_, which the Get methods read. Paths are kept in Shift-JIS
// and converted to UTF-8 for file system calls.
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)
IMPLEMENT_DYNAMIC(CFolderDialog, CFileDialog)

namespace {

constexpr UINT kFileFrameTemplate = 30900;
constexpr UINT kEmptyChildTemplate = 30901;
constexpr size_t kMaxPath = 259;   // bytes of a whole path, as the applications' 260-byte buffers hold it
constexpr size_t kMaxName = 255;

constexpr DWORD kTab = WS_TABSTOP | WS_VISIBLE;
const afx::DialogItemRes kFrameItems[] = {
    {"STATIC", "ドライブ(&V):", -1, 6, 6, 44, 9, WS_VISIBLE},
    {"COMBOBOX", "", cmb2, 52, 4, 90, 60, kTab | WS_GROUP | CBS_DROPDOWNLIST},
    {"STATIC", "", stc1, 148, 6, 126, 9, WS_VISIBLE},
    {"LISTBOX", "", lst2, 6, 20, 100, 88, kTab | WS_GROUP},
    {"LISTBOX", "", lst1, 112, 20, 162, 88, kTab | WS_GROUP},
    {"STATIC", "ファイル名(&N):", stc3, 6, 116, 72, 9, WS_VISIBLE},
    {"EDIT", "", edt1, 80, 114, 140, 12, kTab | WS_GROUP | ES_AUTOHSCROLL},
    {"STATIC", "ファイルの種類(&T):", stc2, 6, 132, 72, 9, WS_VISIBLE},
    {"COMBOBOX", "", cmb1, 80, 130, 140, 60, kTab | WS_GROUP | CBS_DROPDOWNLIST},
    {"BUTTON", "開く(&O)", IDOK, 226, 114, 48, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"BUTTON", "キャンセル", IDCANCEL, 226, 130, 48, 14, kTab},
};
// The second template has no controls and no height: it stands in as the child when the caller
// supplies no template of its own.
const afx::DialogRes kTemplates[] = {
    {kFileFrameTemplate, 0, 0, 280, 150, WS_POPUP | WS_CAPTION | WS_SYSMENU, "開く", "MS UI Gothic", 9, kFrameItems,
     static_cast<int>(std::size(kFrameItems))},
    {kEmptyChildTemplate, 0, 0, 280, 0, WS_CHILD, "", "MS UI Gothic", 9, nullptr, 0},
};

void registerTemplates() { afx::registerOwnDialogs(kTemplates, static_cast<int>(std::size(kTemplates))); }

// The template name is a number carried in a pointer, never a string to read.
UINT templateId(const char* name) { return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)); }

bool isDir(const std::string& sjisPath) {
  struct stat st{};
  // stat follows links, so a link to a folder counts as a folder.
  return ::stat(plat::toUtf8(sjisPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool exists(const std::string& sjisPath) {
  struct stat st{};
  return ::stat(plat::toUtf8(sjisPath).c_str(), &st) == 0;
}

// Shift-JIS throughout, no control characters.
bool validName(const CString& s) {
  std::string utf8;
  if (!plat::sjisToUtf8(std::string_view(s.c_str(), static_cast<size_t>(s.GetLength())), utf8).ok) return false;
  // The cast matters: with a signed char, the bytes of double-byte characters would be negative
  // and pass for control characters.
  for (int i = 0; i < s.GetLength(); ++i)
    if (static_cast<unsigned char>(s[i]) < 0x20) return false;
  return true;
}

CString parentOf(const CString& folder) {
  int slash = folder.ReverseFind('/');
  // Covers both "/a", whose slash is at 0, and a name without a slash: each gives "/". "/a/b"
  // gives "/a".
  if (slash <= 0) return "/";
  return folder.Left(slash);
}

CString joined(const CString& folder, const CString& name) {
  // An absolute name replaces the folder. Below, the root is treated apart so that "/" and "a"
  // give "/a", not "//a".
  if (!name.IsEmpty() && name[0] == '/') return name;
  return folder == "/" ? CString("/") + name : folder + "/" + name;
}

// The frame of the explorer-style dialog: its buttons and lists are the
// file dialog's.
class CFileFrame : public CDialog {
 public:
  // The pointer is not owned: the dialog holds this frame in frame_ and so outlives it.
  explicit CFileFrame(CFileDialog* dlg) : owner(dlg) {}
  CFileDialog* owner;
  BOOL make(CWnd* parentWnd) {
    m_nIDTemplate = kFileFrameTemplate;
    return createFromTemplate(parentWnd);
  }
  int run(CWnd* parentWnd) { return runModalWindow(parentWnd); }
  void OnOK() override {
    // A FALSE from acceptNames keeps the frame open, whether a name was refused or a folder was
    // merely opened.
    if (owner->acceptNames()) EndDialog(IDOK);
  }
  // Goes through the dialog so that an override of OnCancel there is honoured; the base version
  // ends the frame.
  void OnCancel() override { owner->OnCancel(); }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) override {
    // Passes on control notifications only. A non-null info merely asks who would handle the
    // command, so nothing may be acted on then.
    if (!info && nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI) owner->onHostCommand(nID, nCode);
    return CDialog::OnCmdMsg(nID, nCode, pExtra, info);
  }
};

}  // namespace

namespace afx {

void registerOwnDialogs(const DialogRes* dialogs, int count) {
  static std::mutex m;
  static std::set<const DialogRes*> done;
  std::lock_guard<std::mutex> g(m);
  // Tables are told apart by address, so one that is passed on each DoModal is registered just
  // once.
  if (!done.insert(dialogs).second) return;
  ResourceSet set;
  set.dialogs = dialogs;
  set.dialogCount = count;
  registerResources(set);
}

// Length of the longest run of whole characters that fits in cap bytes. For a double-byte
// character followed by "a", cap 1 gives 0, cap 2 gives 2 and cap 3 gives 3. A lead byte at the
// very end counts as one byte.
std::size_t sjisPrefix(const char* s, std::size_t len, std::size_t cap) {
  std::size_t n = 0;
  while (n < len) {
    std::size_t step = plat::isSjisLead(static_cast<unsigned char>(s[n])) && n + 1 < len ? 2 : 1;
    if (n + step > cap) break;
    n += step;
  }
  return n;
}

}  // namespace afx

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                         CWnd* parent)
    : m_bOpenFileDialog(openFileDialog), fileBuf_(kMaxPath + 1, '\0') {
  m_pParentWnd = parent;
  // Explorer style is the default; CFolderDialog takes the flag off again.
  m_ofn.Flags = flags | OFN_EXPLORER;
  // Only the pointer is kept, so the caller's extension must live as long as the dialog uses it.
  m_ofn.lpstrDefExt = defExt;
  m_ofn.lpstrFile = fileBuf_.data();
  m_ofn.nMaxFile = static_cast<DWORD>(fileBuf_.size());
  // Copies at most 259 bytes into a zero-filled buffer of 260, so the last byte remains a NUL.
  if (fileName) std::strncpy(fileBuf_.data(), fileName, kMaxPath);
  if (filter) {
    // "a|b|c|d||" becomes "a\0b\0c\0d\0\0"; a '|' byte that ends a
    // double-byte character (翻 is 0x96 0x7C) stays.
    filterBuf_ = filter;
    for (std::size_t i = 0; i < filterBuf_.size(); ++i) {
      if (plat::isSjisLead(static_cast<unsigned char>(filterBuf_[i])) && i + 1 < filterBuf_.size()) ++i;
      else if (filterBuf_[i] == '|') filterBuf_[i] = '\0';
    }
    // Ends the list properly even if the filter lacks its closing "||". The pointer is taken
    // afterwards, because appending may move the buffer.
    filterBuf_.append(2, '\0');
    m_ofn.lpstrFilter = filterBuf_.data();
  }
}

CFileDialog::~CFileDialog() {
  // The child goes before the frame that holds it.
  if (m_hWnd) DestroyWindow();
}

// The window that holds the standard controls. Shared code must look them up through this, not on
// the dialog itself.
CWnd* CFileDialog::host() { return frame_ ? static_cast<CWnd*>(frame_.get()) : this; }

int CFileDialog::DoModal() {
  registerTemplates();
  CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  m_ofn.nFileOffset = 0;
  m_ofn.nFileExtension = 0;
  chosen_.clear();
  // The buffer may be the caller's and need not hold a NUL, so the scan stops at nMaxFile.
  initialName_ = m_ofn.lpstrFile && m_ofn.nMaxFile
                     ? CString(m_ofn.lpstrFile, static_cast<int>(strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile)))
                     : CString();
  // The caller's template is used only if the flag is set, a name is given and the template is
  // registered; otherwise a built-in one is used.
  bool custom = (m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.lpTemplateName && afx::findDialog(templateId(m_ofn.lpTemplateName));
  int result = -1;
  if (m_ofn.Flags & OFN_EXPLORER) {
    frame_ = std::make_unique<CFileFrame>(this);
    auto* frame = static_cast<CFileFrame*>(frame_.get());
    if (!frame->make(owner)) {
      frame_.reset();
      return -1;
    }
    if (m_ofn.lpstrTitle) frame->SetWindowText(m_ofn.lpstrTitle);
    else frame->SetWindowText(m_bOpenFileDialog ? "開く" : "名前を付けて保存");
    if (!m_bOpenFileDialog) frame->SetDlgItemText(IDOK, "保存(&S)");
    // The types come first because showFolder filters by the selected one.
    fillTypes();
    showFolder(m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir ? CString(m_ofn.lpstrInitialDir) : CString());
    frame->SetDlgItemText(edt1, initialName_);
    // The child sits under the standard controls; the frame grows to hold it.
    m_nIDTemplate = custom ? templateId(m_ofn.lpTemplateName) : kEmptyChildTemplate;
    const afx::DialogRes* t = afx::findDialog(m_nIDTemplate);
    CRect fr = frame->m_rect;
    // Dialog units become pixels by base/4 across and base/8 down. The child begins where the
    // frame ended: for a 400-pixel frame and an 80-pixel child it covers 400 to 480, and the frame
    // grows to 480.
    CRect place(0, fr.Height(), std::max<int>(fr.Width(), t->cx * kDialogBaseX / 4), fr.Height() + t->cy * kDialogBaseY / 8);
    frame->MoveWindow(fr.left, fr.top, place.Width(), place.bottom);
    if (!createFromTemplate(frame, &place)) {
      frame->DestroyWindow();
      frame_.reset();
      return -1;
    }
    ShowWindow(SW_SHOW);
    if (CWnd* e = frame->GetDlgItem(edt1)) e->SetFocus();
    // Called once both windows exist and the typed name and lists are filled, so an override can
    // reach all of them.
    OnInitDone();
    // With nobody to answer, the windows are still built and the hooks run, but the modal loop is
    // never entered.
    if (AfxIsUnattended()) {
      AfxLog("file dialog cancelled: nobody can answer it (unattended)");
      result = IDCANCEL;
    } else {
      result = frame->run(owner);
    }
    if (m_hWnd) DestroyWindow();
    frame->DestroyWindow();
    // From here host() means the dialog itself again.
    frame_.reset();
  } else {
    m_nIDTemplate = custom ? templateId(m_ofn.lpTemplateName) : kFileFrameTemplate;
    if (!createFromTemplate(owner)) return -1;
    if (m_ofn.lpstrTitle) SetWindowText(m_ofn.lpstrTitle);
    if (AfxIsUnattended()) {
      AfxLog("file dialog cancelled: nobody can answer it (unattended)");
      result = IDCANCEL;
    } else {
      result = runModalWindow(owner);
    }
    if (m_hWnd) DestroyWindow();
  }
  // Anything but OK leaves no chosen names behind.
  if (result != IDOK) {
    m_ofn.nFileOffset = 0;
    chosen_.clear();
  }
  return result;
}

BOOL CFileDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) {
  // Old style: the standard controls are this dialog's own.
  if (!frame_ && !info && nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI) onHostCommand(nID, nCode);
  return CDialog::OnCmdMsg(nID, nCode, pExtra, info);
}

BOOL CFileDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // In explorer style DoModal has already filled the frame's controls before this child is
  // created.
  if (!frame_) {
    fillTypes();
    showFolder(m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir ? CString(m_ofn.lpstrInitialDir) : CString());
    if (!initialName_.IsEmpty()) SetDlgItemText(edt1, initialName_);
  }
  return TRUE;
}

BOOL CFileDialog::PreTranslateMessage(MSG* msg) {
  // In the frame, Return and Escape are the frame's.
  if (frame_ && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return FALSE;
  return CDialog::PreTranslateMessage(msg);
}

// Does nothing in explorer style, where the frame's own OnOK checks the names and ends the dialog.
void CFileDialog::OnOK() {
  if (!frame_ && acceptNames()) EndDialog(IDOK);
}

void CFileDialog::OnCancel() {
  if (frame_) frame_->EndDialog(IDCANCEL);
  else EndDialog(IDCANCEL);
}

void CFileDialog::fillTypes() {
  auto* types = dynamic_cast<CComboBox*>(host()->GetDlgItem(cmb1));
  if (types) {
    types->ResetContent();
    // The filter is a run of label and pattern pairs ended by an empty string:
    // "Text\0*.txt\0All\0*\0\0" adds "Text" and "All". A label without a pattern ends the walk.
    for (const char* f = m_ofn.lpstrFilter; f && *f;) {
      types->AddString(f);
      f += std::strlen(f) + 1;
      if (!*f) break;
      f += std::strlen(f) + 1;
    }
    int n = types->GetCount();
    int want = static_cast<int>(m_ofn.nFilterIndex) - 1;
    // nFilterIndex counts from 1. With two filters, 0 selects the first and 5 the last. An empty
    // list is handled apart, as clamp needs a low bound no greater than the high one.
    types->SetCurSel(n == 0 ? -1 : std::clamp(want, 0, n - 1));
  }
  if (auto* places = dynamic_cast<CComboBox*>(host()->GetDlgItem(cmb2))) {
    places->ResetContent();
    places->AddString("/");
    if (const char* home = std::getenv("HOME")) places->AddString(plat::toSjis(home).c_str());
  }
}

std::vector<std::string> CFileDialog::patterns() const {
  std::vector<std::string> out;
  auto* types = dynamic_cast<CComboBox*>(const_cast<CFileDialog*>(this)->host()->GetDlgItem(cmb1));
  // Without a type list the choice comes from nFilterIndex itself.
  int sel = types ? types->GetCurSel() : static_cast<int>(m_ofn.nFilterIndex) - 1;
  int i = 0;
  for (const char* f = m_ofn.lpstrFilter; f && *f; ++i) {
    const char* pat = f + std::strlen(f) + 1;
    if (!*pat) break;
    if (i == sel) {
      std::string all = pat;
      size_t at = 0;
      while (at <= all.size()) {
        size_t semi = all.find(';', at);
        std::string one = all.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
        // Drops leading blanks, so "*.txt; *.doc" gives "*.txt" and "*.doc"; a piece of blanks
        // alone becomes empty and is skipped.
        one.erase(0, one.find_first_not_of(' '));
        // Taken literally, "*.*" would leave out names without a dot.
        if (!one.empty()) out.push_back(one == "*.*" ? "*" : one);
        if (semi == std::string::npos) break;
        at = semi + 1;
      }
    }
    f = pat + std::strlen(pat) + 1;
  }
  // No filter, or none selected, means every file.
  if (out.empty()) out.push_back("*");
  return out;
}

// Lists a folder and makes it the current one; an empty name means the working directory. On
// FALSE, folder_ and the lists on view are unchanged.
BOOL CFileDialog::showFolder(const CString& folderIn) {
  CString folder = folderIn;
  if (folder.IsEmpty()) {
    std::error_code ec;
    folder = plat::toSjis(std::filesystem::current_path(ec).string()).c_str();
  }
  while (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == '/') folder = folder.Left(folder.GetLength() - 1);
  std::string utf8;
  if (!plat::sjisToUtf8(folder.c_str(), utf8).ok || !isDir(folder.c_str())) return FALSE;
  std::vector<std::string> dirs, files;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(utf8, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::string sjis;
    // Dot files are left out, and so are names with no Shift-JIS form, which could not be handed
    // back to the caller.
    if (name.empty() || name[0] == '.' || !plat::utf8ToSjis(name, sjis).ok) continue;
    std::error_code e2;
    if (it->is_directory(e2)) dirs.push_back(sjis);
    else files.push_back(sjis);
  }
  // A listing that broke off partway is dropped rather than shown in part.
  if (ec) return FALSE;
  std::sort(dirs.begin(), dirs.end());
  std::sort(files.begin(), files.end());
  folder_ = folder;
  CWnd* h = host();
  h->SetDlgItemText(stc1, folder_);
  if (auto* list = dynamic_cast<CListBox*>(h->GetDlgItem(lst2))) {
    list->ResetContent();
    // The root has no parent to go up to.
    if (folder_ != "/") list->AddString("..");
    for (auto& d : dirs) list->AddString(d.c_str());
  }
  if (auto* list = dynamic_cast<CListBox*>(h->GetDlgItem(lst1))) {
    list->ResetContent();
    std::vector<std::string> pats = patterns();
    // A file is added at its first matching pattern, so overlapping patterns do not list it twice.
    // Case is ignored.
    for (auto& f : files)
      for (auto& p : pats)
        if (fnmatch(p.c_str(), f.c_str(), FNM_CASEFOLD) == 0) {
          list->AddString(f.c_str());
          break;
        }
  }
  // In explorer style the first call comes while DoModal is still filling the frame, before the
  // child window exists.
  OnFolderChange();
  return TRUE;
}

void CFileDialog::onHostCommand(UINT id, int code) {
  CWnd* h = host();
  if (id == static_cast<UINT>(lst1) && code == static_cast<int>(LBN_SELCHANGE)) {
    auto* list = dynamic_cast<CListBox*>(h->GetDlgItem(lst1));
    CString name;
    // With nothing selected, the name already typed is left alone.
    if (list && list->GetText(list->GetCurSel(), name) >= 0) h->SetDlgItemText(edt1, name);
  } else if (id == static_cast<UINT>(cmb1) && code == static_cast<int>(CBN_SELCHANGE)) {
    auto* types = dynamic_cast<CComboBox*>(h->GetDlgItem(cmb1));
    if (types) m_ofn.nFilterIndex = static_cast<DWORD>(types->GetCurSel() + 1);
    // Lists the same folder again, now through the newly chosen patterns.
    showFolder(folder_);
    OnTypeChange();
  } else if (id == static_cast<UINT>(cmb2) && code == static_cast<int>(CBN_SELCHANGE)) {
    auto* places = dynamic_cast<CComboBox*>(h->GetDlgItem(cmb2));
    CString place;
    if (places && places->GetLBText(places->GetCurSel(), place) >= 0) showFolder(place);
  }
}

// Shows the message with the name put in for "%1" and returns to the name field. The result is
// FALSE so that callers can return it directly.
BOOL CFileDialog::refuse(LPCTSTR text, LPCTSTR name) {
  CString msg = text;
  msg.Replace("%1", name ? name : "");
  AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
  if (CWnd* e = host()->GetDlgItem(edt1)) e->SetFocus();
  return FALSE;
}

// OK pressed with the focus on a selected folder means "go there". TRUE tells the caller that the
// press has been used up.
BOOL CFileDialog::openSelectedFolder() {
  auto* folders = dynamic_cast<CListBox*>(host()->GetDlgItem(lst2));
  if (!folders || CWnd::GetFocus() != folders || folders->GetCurSel() < 0) return FALSE;
  CString sub;
  folders->GetText(folders->GetCurSel(), sub);
  showFolder(sub == ".." ? parentOf(folder_) : joined(folder_, sub));
  return TRUE;
}

// Returns TRUE only when the dialog may close. FALSE covers refusals as well as input that was
// acted on, such as a folder or a pattern.
BOOL CFileDialog::acceptNames() {
  CWnd* h = host();
  if (openSelectedFolder()) return FALSE;
  CString typed;
  h->GetDlgItemText(edt1, typed);
  typed.Trim();
  if (typed.IsEmpty()) return FALSE;
  if (!validName(typed)) return refuse("%1\nファイル名が正しくありません。", "");
  // Several names in quotes with OFN_ALLOWMULTISELECT, else one name.
  std::vector<CString> names;
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && typed.Find('"') >= 0) {
    int at = 0;
    // Takes the text between each pair of quotes and ignores what lies outside: "a.txt" "b.txt",
    // quotes included, gives two names. An unmatched quote is refused.
    while ((at = typed.Find('"', at)) >= 0) {
      int end = typed.Find('"', at + 1);
      if (end < 0) return refuse("%1\nファイル名が正しくありません。", typed);
      CString one = typed.Mid(at + 1, end - at - 1);
      if (!one.IsEmpty()) names.push_back(one);
      at = end + 1;
    }
    if (names.empty()) return FALSE;
  } else {
    names.push_back(typed);
  }
  if (names.size() == 1) {
    CString name = names[0];
    if (name.Find('*') >= 0 || name.Find('?') >= 0) {
      // A pattern lists the files it matches.
      filterBuf_ = std::string("*") + '\0' + name.c_str() + '\0' + '\0';
      // filterBuf_ has just been replaced, so the pointer must be set anew. The typed pattern is
      // now the only type on offer.
      m_ofn.lpstrFilter = filterBuf_.data();
      m_ofn.nFilterIndex = 1;
      fillTypes();
      showFolder(folder_);
      return FALSE;
    }
    CString path = joined(folder_, name);
    if (isDir(path.c_str())) {
      showFolder(path);
      h->SetDlgItemText(edt1, "");
      return FALSE;
    }
    int slash = path.ReverseFind('/');
    // The default extension is added only if the last part has no dot and no such file exists:
    // "report" becomes "report.txt" unless a plain "report" is there.
    if (m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt && path.Mid(slash + 1).Find('.') < 0 && !exists(path.c_str()))
      path += CString(".") + m_ofn.lpstrDefExt;
    names[0] = path;
  } else {
    for (CString& n : names) {
      // Several names share the one folder that writeResult stores, so none may bring a path of
      // its own.
      if (n.Find('/') >= 0) return refuse("%1\nファイル名が正しくありません。", n);
      n = joined(folder_, n);
    }
  }
  for (const CString& path : names) {
    CString leaf = path.Mid(path.ReverseFind('/') + 1);
    // Both limits count bytes, so a double-byte character uses two.
    if (static_cast<size_t>(path.GetLength()) > kMaxPath || static_cast<size_t>(leaf.GetLength()) > kMaxName)
      return refuse("%1\nファイル名が長すぎます。", leaf);
    bool there = exists(path.c_str());
    // Saving needs an existing folder in any case; opening needs it only with OFN_PATHMUSTEXIST.
    if (!isDir(parentOf(path).c_str()) && (m_ofn.Flags & OFN_PATHMUSTEXIST || !m_bOpenFileDialog))
      return refuse("%1\nパスが見つかりません。", path);
    if (m_bOpenFileDialog && !there) {
      // Takes precedence over the create prompt. With neither flag, a missing file is accepted as
      // it is.
      if (m_ofn.Flags & OFN_FILEMUSTEXIST)
        return refuse("%1\nファイルが見つかりません。\nファイル名を確認してください。", leaf);
      if (m_ofn.Flags & OFN_CREATEPROMPT) {
        CString ask = leaf + "\nこのファイルは存在しません。\n作成しますか?";
        if (AfxMessageBox(ask, MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
      }
    }
    if (!m_bOpenFileDialog && there && (m_ofn.Flags & OFN_OVERWRITEPROMPT)) {
      CString ask = leaf + " は既に存在します。\n上書きしますか?";
      if (AfxMessageBox(ask, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return FALSE;
    }
  }
  // The result is stored before OnFileNameOK runs, so an override can read it; a nonzero answer
  // from it keeps the dialog open.
  if (!writeResult(names)) return FALSE;
  return !OnFileNameOK();
}

BOOL CFileDialog::writeResult(const std::vector<CString>& names) {
  // One name: the full path. Several: the folder, then each name, each
  // NUL-terminated, and a second NUL at the end.
  std::string out;
  size_t offset = 0;
  if (names.size() == 1) {
    out = names[0].c_str();
    offset = static_cast<size_t>(names[0].ReverseFind('/') + 1);
    out += '\0';
  } else {
    out = folder_.c_str();
    out += '\0';
    // The offset points at the first name: folder "/home" with "a" and "b" is stored as
    // "/home\0a\0b\0\0", offset 6.
    offset = out.size();
    for (const CString& n : names) {
      out += n.Mid(n.ReverseFind('/') + 1).c_str();
      out += '\0';
    }
    out += '\0';
  }
  // The size counts the NULs, and the offset must fit a WORD. The check precedes the copy, so a
  // refusal leaves the buffer untouched.
  if (!m_ofn.lpstrFile || out.size() > m_ofn.nMaxFile || offset > 0xFFFF)
    return refuse("選択したファイルが多すぎるか、ファイル名が長すぎます。", "");
  std::memcpy(m_ofn.lpstrFile, out.data(), out.size());
  m_ofn.nFileOffset = static_cast<WORD>(offset);
  CString first = names[0].Mid(names[0].ReverseFind('/') + 1);
  int dot = first.ReverseFind('.');
  // Points just past the last dot: "/home/a.txt" has offset 6 and its dot at 1 within the name,
  // giving 8. It is 0 without a dot or with several names.
  m_ofn.nFileExtension = names.size() == 1 && dot >= 0 ? static_cast<WORD>(offset + static_cast<size_t>(dot) + 1) : 0;
  chosen_.clear();
  for (const CString& n : names) chosen_.push_back(n.c_str());
  return TRUE;
}

CString CFileDialog::GetPathName() const { return chosen_.empty() ? CString() : CString(chosen_[0].c_str()); }

CString CFileDialog::GetFileName() const {
  CString p = GetPathName();
  // With nothing chosen, ReverseFind gives -1 and the name starts at 0 of an empty string.
  return p.Mid(p.ReverseFind('/') + 1);
}

CString CFileDialog::GetFileExt() const {
  CString n = GetFileName();
  int dot = n.ReverseFind('.');
  // Only what follows the last dot: "a.tar.gz" gives "gz", while GetFileTitle gives "a.tar".
  return dot < 0 ? CString() : n.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  CString n = GetFileName();
  int dot = n.ReverseFind('.');
  return dot < 0 ? n : n.Left(dot);
}

CString CFileDialog::GetFolderPath() const { return folder_; }

POSITION CFileDialog::GetStartPosition() const {
  // A position is the index plus 1 held in a pointer, so that null can mean the end.
  return chosen_.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(1));
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
  // For a null position the subtraction wraps round, but the test below catches that before i is
  // used. With two names the position goes 1, 2, null.
  size_t i = static_cast<size_t>(reinterpret_cast<std::uintptr_t>(pos)) - 1;
  if (!pos || i >= chosen_.size()) {
    pos = nullptr;
    return CString();
  }
  pos = i + 1 < chosen_.size() ? reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(i + 2)) : nullptr;
  return chosen_[i].c_str();
}

// ---- the folder chooser ------------------------------------------------------------

CFolderDialog::CFolderDialog(LPCTSTR initialFolder, CWnd* parent)
    : CFileDialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, parent) {
  // Without explorer style DoModal builds a single window, so the controls hidden in OnInitDialog
  // are this dialog's own.
  m_ofn.Flags &= ~(OFN_EXPLORER | OFN_OVERWRITEPROMPT);
  // The pointer is kept, not the text, so the string must last until DoModal has run.
  m_ofn.lpstrInitialDir = initialFolder;
  m_ofn.lpstrTitle = "フォルダの選択";
}

BOOL CFolderDialog::OnInitDialog() {
  // Only the folders show; OK takes the folder on view.
  for (int id : {stc2, stc3, lst1, cmb1, edt1})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_HIDE);
  SetDlgItemText(IDOK, "OK");
  // Fills the hidden controls too; they exist all the same, so the shared code needs no special
  // case.
  CFileDialog::OnInitDialog();
  if (CWnd* list = GetDlgItem(lst2)) list->SetFocus();
  // FALSE because the focus was set here; TRUE would let the dialog set its default focus instead.
  return FALSE;
}

void CFolderDialog::OnOK() {
  if (openSelectedFolder()) return;
  // The folder goes out as a single name, without the file checks of acceptNames. If it does not
  // fit the buffer, the dialog stays open.
  if (writeResult({GetFolderPath()})) EndDialog(IDOK);
}
