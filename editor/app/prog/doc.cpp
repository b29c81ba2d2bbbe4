// The document: files of the document kinds read into the view's editor
// control, the bilingual document saved under its .jdp name.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "editor_app/messages.h"
#include "editor_app/settings.h"
#include "platform/afx/afxcdlg.h"
#include "platform/fs.h"
#include "vexa1je3.h"

namespace vexa {

IMPLEMENT_DYNCREATE(CBrindoDoc, CDocument)
BEGIN_MESSAGE_MAP(CBrindoDoc, CDocument)
  ON_COMMAND(32860, OnReturnToClient)
END_MESSAGE_MAP()

namespace {
// Compared with "less than", so the longest name accepted has 259 bytes.
constexpr std::size_t kPathLimit = 260;

// The Save As box's file types from the document template's string: its
// filter name and extension ("翻訳ファイル (*.jdp)|*.jdp||").
std::string saveFilter() {
  std::string fields = AfxLoadString(kIdrMainFrame).c_str();
  std::vector<std::string> f;
  // Cuts at each line feed and keeps empty fields, since the filter name and extension are found
  // by position, at indexes 3 and 4.
  for (std::size_t at = 0;;) {
    const std::size_t nl = fields.find('\n', at);
    f.push_back(fields.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  if (f.size() < 5 || f[3].empty()) return "*.jdp|*.jdp||";
  std::string ext = f[4];
  // The cast is needed because tolower is undefined for negative char values, which bytes above
  // 127 can be.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return f[3] + "|*" + ext + "||";
}
}

// Looks at the first view only; null while the document has none or it is of another class.
CBrindoView* CBrindoDoc::View() const {
  POSITION pos = GetFirstViewPosition();
  return pos ? dynamic_cast<CBrindoView*>(GetNextView(pos)) : nullptr;
}

std::string CBrindoDoc::JdpName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // A dot counts only after the last slash: "/a/x.txt" becomes "/a/x.jdp", while "/a.b/x" becomes
  // "/a.b/x.jdp". A result that is too long comes back empty, which OnOpenDocument treats as a
  // failure.
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? path.substr(0, dot)
                                                                                                 : path;
  std::string name = base + ".jdp";
  return name.size() < kPathLimit ? name : std::string();
}

// Changes are recorded in two places, the document's flag and the editor control, and either is
// enough.
BOOL CBrindoDoc::IsModified() {
  CBrindoView* view = View();
  return CDocument::IsModified() || (view && view->Edit() && view->Edit()->IsDocumentModified());
}

void CBrindoDoc::SetModifiedFlag(BOOL modified) {
  CDocument::SetModifiedFlag(modified);
  CBrindoView* view = View();
  // Clearing must reach the control too, or IsModified would go on returning TRUE; setting needs
  // the document's flag alone.
  if (!modified && view && view->Edit()) view->Edit()->ClearDocumentModified();
}

BOOL CBrindoDoc::OnNewDocument() {
  CBrindoView* view = View();
  if (!view || !view->Edit()) return FALSE;
  view->Edit()->ResetContents();
  return CDocument::OnNewDocument();
}

void CBrindoDoc::SetPathName(LPCTSTR path, BOOL addToMRU) {
  // After an open the document takes its .jdp name, never the file read.
  if (!m_openedAs.empty()) {
    std::string own = m_openedAs;
    // Emptied before the base call so that the name serves once and a later Save As can set its
    // own.
    m_openedAs.clear();
    CDocument::SetPathName(own.c_str(), FALSE);
    return;
  }
  // A name without a regular file behind it stays off the recent list.
  if (addToMRU && path && !plat::isRegularFile(path)) addToMRU = FALSE;
  CDocument::SetPathName(path, addToMRU);
}

BOOL CBrindoDoc::OnOpenDocument(LPCTSTR path) {
  CBrindoView* view = View();
  if (!view || !view->Edit()) return FALSE;
  CBilingualEdit& edit = *view->Edit();
  m_openedAs.clear();
  const std::string file = path ? path : "";
  // Worked out before anything is cleared, so a path too long for its .jdp name is refused with
  // the current document untouched.
  const std::string jdp = JdpName(file);
  std::FILE* probe = jdp.empty() ? nullptr : std::fopen(file.c_str(), "rb");
  // Opening a directory for reading can succeed on some systems, hence the second test beside the
  // probe.
  if (!probe || !plat::isRegularFile(file)) {
    if (probe) std::fclose(probe);
    editor::MessageBoxWarning(kMsgFileNotFound);
    return FALSE;
  }
  std::fclose(probe);
  edit.ResetContents();
  DeleteContents();
  // A kind given on the command line wins over the file's extension.
  int kind = editor::theSettings.m_documentFileKind;
  if (kind == 0) kind = editor::CEditorSettings::FileKindFromExtension(file);
  editor::theSettings.m_openingFileKind = kind;
  switch (kind) {
    case 1: edit.ReadTranslationFile(file.c_str(), 0, 1); break;
    case 10: edit.ReadTranslationFile(file.c_str(), 0, 0); break;
    case 5: edit.ReadBilingualTextFile(file.c_str(), 0); break;
    case 2: edit.InsertBilingualText(-1, file.c_str(), 0, 0); break;
    case 9: edit.InsertFile(file.c_str(), 0); break;  // a template is a bilingual file
    case 3: edit.InsertText(-1, file.c_str(), 0, 0); break;
    case 4: edit.InsertTextFile(file.c_str(), 0); break;
    default:
      editor::MessageBoxWarning(kMsgUnknownKind);
      return FALSE;
  }
  edit.Layout()->RefillFrom(1);
  edit.Redraw(1);
  // The file actually read goes on the recent list here, because SetPathName adds nothing when it
  // takes the .jdp name.
  AfxGetApp()->AddToRecentFileList(file.c_str());
  // Left for the framework's SetPathName call, which follows a successful open.
  m_openedAs = jdp;
  // Filling the control may have marked it as changed; a freshly opened document starts out
  // unmodified.
  SetModifiedFlag(FALSE);
  // Posted, so the open is finished and the document named before translation starts.
  if (editor::theSettings.m_switchAS && AfxGetMainWnd())
    AfxGetMainWnd()->PostMessage(WM_COMMAND, kIdTranslateAll, 0);
  return TRUE;
}

BOOL CBrindoDoc::OnSaveDocument(LPCTSTR path) {
  CBrindoView* view = View();
  if (!view || !view->Edit()) return FALSE;
  // The writer keeps the old file when it fails; the document stays modified.
  if (view->Edit()->SaveDocument(path, 0, 9999) != 0) return FALSE;
  SetModifiedFlag(FALSE);
  return TRUE;
}

// A null path means Save As. With replace false a copy is written and the document keeps its own
// name.
BOOL CBrindoDoc::DoSave(LPCTSTR path, BOOL replace) {
  std::string target = path ? path : "";
  if (!path) {
    // Save As: the user names the file, starting from the document's name
    // or, for a new document, its title up to the first character a file
    // name cannot keep.
    std::string start = GetPathName().c_str();
    if (start.empty() && replace) {
      start = m_strTitle.c_str();
      // A title of "Report #2" is cut at the blank and offered as "Report.jdp".
      start = start.substr(0, start.find_first_of(" #%;/\\")) + ".jdp";
    }
    const std::size_t slash = start.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : start.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? start : start.substr(slash + 1);
    const std::string filter = saveFilter();
    CFileDialog dlg(FALSE, "jdp", name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                    filter.c_str(), AfxGetMainWnd());
    // The dialog keeps only a pointer here, so folder must live until DoModal returns.
    if (!folder.empty()) dlg.m_ofn.lpstrInitialDir = folder.c_str();
    if (dlg.DoModal() != IDOK) return FALSE;
    target = dlg.GetPathName().c_str();
  }
  if (target.empty()) return FALSE;
  std::size_t slash = target.rfind('/'), dot = target.rfind('.');
  bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  // The comparison ignores case, so "A.JDP" is kept, while "a.txt" and "a" both become "a.jdp" and
  // the user is told.
  if (!hasExt || strcasecmp(target.c_str() + dot, ".jdp") != 0) {
    target = (hasExt ? target.substr(0, dot) : target) + ".jdp";
    editor::MessageBoxInfo(kMsgExtensionForced, target.c_str());
  }
  CWaitCursor wait;
  if (!OnSaveDocument(target.c_str())) return FALSE;
  // Comes after the save, so a failed one leaves the old name, and the file now exists for
  // SetPathName's recent-list test.
  if (replace) SetPathName(target.c_str(), TRUE);
  return TRUE;
}

}  // namespace vexa
