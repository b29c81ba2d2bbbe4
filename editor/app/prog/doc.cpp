// The document: files of the document kinds read into the view's editor
// control, the bilingual document saved under its .jdp name.
#include <climits>
#include <cstdio>
#include <cstring>

#include "editor_app/messages.h"
#include "editor_app/settings.h"
#include "platform/fs.h"
#include "vexa1je3.h"

namespace vexa {

IMPLEMENT_DYNCREATE(CBrindoDoc, CDocument)
BEGIN_MESSAGE_MAP(CBrindoDoc, CDocument)
  ON_COMMAND(32860, OnReturnToClient)
END_MESSAGE_MAP()

namespace {
constexpr std::size_t kPathLimit = 260;
}

CBrindoView* CBrindoDoc::View() const {
  POSITION pos = GetFirstViewPosition();
  return pos ? dynamic_cast<CBrindoView*>(GetNextView(pos)) : nullptr;
}

std::string CBrindoDoc::JdpName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? path.substr(0, dot)
                                                                                                 : path;
  std::string name = base + ".jdp";
  return name.size() < kPathLimit ? name : std::string();
}

BOOL CBrindoDoc::IsModified() {
  CBrindoView* view = View();
  return CDocument::IsModified() || (view && view->Edit() && view->Edit()->IsDocumentModified());
}

void CBrindoDoc::SetModifiedFlag(BOOL modified) {
  CDocument::SetModifiedFlag(modified);
  CBrindoView* view = View();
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
    m_openedAs.clear();
    CDocument::SetPathName(own.c_str(), FALSE);
    return;
  }
  if (addToMRU && path && !plat::isRegularFile(path)) addToMRU = FALSE;
  CDocument::SetPathName(path, addToMRU);
}

BOOL CBrindoDoc::OnOpenDocument(LPCTSTR path) {
  CBrindoView* view = View();
  if (!view || !view->Edit()) return FALSE;
  CBilingualEdit& edit = *view->Edit();
  m_openedAs.clear();
  const std::string file = path ? path : "";
  const std::string jdp = JdpName(file);
  std::FILE* probe = jdp.empty() ? nullptr : std::fopen(file.c_str(), "rb");
  if (!probe || !plat::isRegularFile(file)) {
    if (probe) std::fclose(probe);
    editor::MessageBoxWarning(kMsgFileNotFound);
    return FALSE;
  }
  std::fclose(probe);
  edit.ResetContents();
  DeleteContents();
  int kind = editor::theSettings.m_documentFileKind;
  if (kind == 0) kind = editor::CEditorSettings::FileKindFromExtension(file);
  editor::theSettings.m_openingFileKind = kind;
  switch (kind) {
    case 1: textlib::ReadTranslationFile(edit, file.c_str(), 0, 1); break;
    case 10: textlib::ReadTranslationFile(edit, file.c_str(), 0, 0); break;
    case 5: textlib::ReadBilingualTextFile(edit, file.c_str(), 0); break;
    case 2:
    case 9: edit.InsertBilingualFile(file.c_str(), 0); break;  // a template is a bilingual file
    case 3:
    case 4: edit.ImportTextFile(file.c_str(), 0); break;
    default:
      editor::MessageBoxWarning(kMsgUnknownKind);
      return FALSE;
  }
  edit.Layout()->RefillFrom(1);
  edit.Redraw(1);
  AfxGetApp()->AddToRecentFileList(file.c_str());
  m_openedAs = jdp;
  SetModifiedFlag(FALSE);
  if (editor::theSettings.m_switchAS && AfxGetMainWnd())
    AfxGetMainWnd()->PostMessage(WM_COMMAND, kIdTranslateAll, 0);
  return TRUE;
}

BOOL CBrindoDoc::OnSaveDocument(LPCTSTR path) {
  CBrindoView* view = View();
  if (!view || !view->Edit()) return FALSE;
  // The writer keeps the old file when it fails; the document stays modified.
  if (textlib::SaveDocument(*view->Edit(), path, 0, 9999) != 0) return FALSE;
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CBrindoDoc::DoSave(LPCTSTR path, BOOL replace) {
  std::string target = path ? path : GetPathName().c_str();
  if (target.empty()) target = JdpName(std::string(m_strTitle.c_str()));
  std::size_t slash = target.rfind('/'), dot = target.rfind('.');
  bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (!hasExt || strcasecmp(target.c_str() + dot, ".jdp") != 0) {
    target = (hasExt ? target.substr(0, dot) : target) + ".jdp";
    editor::MessageBoxInfo(kMsgExtensionForced, target.c_str());
  }
  CWaitCursor wait;
  if (!OnSaveDocument(target.c_str())) return FALSE;
  if (replace) SetPathName(target.c_str(), TRUE);
  return TRUE;
}

}  // namespace vexa
