// The document as the automation object "Vexa1JE.Document": a client opens
// a connection with TranOpen, hands text over with TranStart, reads results
// with TranGet and is told "WM_TRANSCOMPLETE" at the end of a hidden run
// and "WM_QUILLONCLOSE" when the document goes away.
#include <algorithm>
#include <cstring>

#include "editor_app/messages.h"
#include "editor_app/settings.h"
#include "platform/fs.h"
#include "vexa1je3.h"

namespace vexa {

namespace {
constexpr std::int32_t kOk = 0, kNotOpened = -1, kAlreadyOpened = -2, kNoFile = -3, kBadType = -5, kNoView = -6;
constexpr UINT kIdReturnToClient = 32860;
constexpr UINT kIdSettings = 32771;
constexpr UINT kIdDictionaryRefer = 32799;
constexpr int kClientMenuPosition = 4;  // the fifth submenu of the main menu
const UINT g_transComplete = RegisterWindowMessage("WM_TRANSCOMPLETE");
const UINT g_quillonClose = RegisterWindowMessage("WM_QUILLONCLOSE");

// The whole translation side, a line for each sentence ending in CR LF.
std::string translationSide(CBilingualEdit& edit) {
  const int size = edit.GetSideTextLength(1) + 1;
  std::string text(static_cast<std::size_t>(size), '\0');
  const int n = edit.GetSideText(size, text.data(), 1);
  text.resize(n > 0 ? std::strlen(text.c_str()) : 0);
  return text;
}

// A client names files by absolute path; what it reads must be a regular
// file, and what it writes may only replace one.
bool readablePath(std::string_view path) {
  return !path.empty() && path[0] == '/' && plat::isRegularFile(std::string(path));
}
bool writablePath(std::string_view path) {
  if (path.empty() || path[0] != '/' || path.back() == '/') return false;
  const std::string p(path);
  return !plat::fileExists(p) || plat::isRegularFile(p);
}
}  // namespace

int g_returnToClient = 0;
std::string g_pendingLookupWord;
bool g_hasPendingLookupWord = false;

bool TakePendingLookupWord(std::string* word) {
  if (!g_hasPendingLookupWord) return false;
  *word = std::move(g_pendingLookupWord);
  g_pendingLookupWord.clear();
  g_hasPendingLookupWord = false;
  return true;
}

void CBrindoDoc::removeClientItem() {
  if (!m_menuShown) return;
  m_menuShown = 0;
  CWnd* main = AfxGetMainWnd();
  CMenu* menu = main ? main->GetMenu() : nullptr;
  CMenu* sub = menu ? menu->GetSubMenu(kClientMenuPosition) : nullptr;
  if (!sub) return;
  sub->DeleteMenu(kIdReturnToClient, MF_BYCOMMAND);
  main->DrawMenuBar();
}

void CBrindoDoc::addClientItem() {
  if (m_clientName.empty() || !m_clientWnd) return;
  CWnd* main = AfxGetMainWnd();
  CMenu* menu = main ? main->GetMenu() : nullptr;
  CMenu* sub = menu ? menu->GetSubMenu(kClientMenuPosition) : nullptr;
  if (!sub || !sub->AppendMenu(MF_STRING, kIdReturnToClient, m_clientName.c_str())) return;
  main->DrawMenuBar();
  m_menuShown = 1;
}

BOOL CBrindoDoc::ResetToUntitled() {
  if (GetPathName().IsEmpty()) return TRUE;
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
  if (!GetPathName().IsEmpty()) return FALSE;  // the user kept the changed document
  SetTitle(editor::LoadEditorString(61443));
  return TRUE;
}

CBrindoDoc::~CBrindoDoc() {
  if (m_clientWnd) {
    SendMessage(static_cast<HWND>(m_clientWnd), g_quillonClose, 0, 0);
    m_clientWnd = 0;
  }
}

void CBrindoDoc::OnReturnToClient() {
  g_returnToClient = 0;
  if (m_clientWnd) PostMessage(static_cast<HWND>(m_clientWnd), g_transComplete, 0, 0);
}

std::int32_t CBrindoDoc::Dispatch(const ipc::CallContext& ctx, ipc::DispParams& p) {
  CWnd* main = AfxGetMainWnd();
  CBrindoView* view = View();
  CBilingualEdit* edit = view ? view->Edit() : nullptr;
  switch (ctx.dispid) {
    case 1:  // GetVisible
      p.expect(0);
      return main && main->IsWindowVisible() ? 1 : 0;
    case 2:  // SetVisible
      p.expect(1);
      if (main) main->ShowWindow(p.Long(0) ? SW_SHOWNA : SW_HIDE);
      return kOk;
    case 3:  // TranClose
      p.expect(0);
      removeClientItem();
      m_clientName.clear();
      m_clientWnd = 0;
      m_open = 0;
      return kOk;
    case 4:  // TranSetup
      p.expect(0);
      if (!m_open) return kNotOpened;
      if (main) main->PostMessage(WM_COMMAND, kIdSettings, 0);
      return kOk;
    case 5:  // TranVersion
      p.expect(0);
      p.SetStringResult(editor::LoadEditorString(kMsgInstanceName));
      return kOk;
    case 6:  // TranDict: the word waits for the dictionary-reference command
      p.expect(1);
      if (!m_open) return kNotOpened;
      g_pendingLookupWord = std::string(p.String(0));
      g_hasPendingLookupWord = true;
      if (main) {
        main->PostMessage(WM_COMMAND, kIdDictionaryRefer, 0);
        ::SetForegroundWindow(main->m_hWnd);
      }
      return kOk;
    case 7: {  // TranGet (type, long* result, path)
      p.expect(3);
      std::int32_t& result = p.LongRef(1);
      if (!edit) return result = kNoView;
      if (!m_open) return result = kNotOpened;
      switch (p.Long(0)) {
        case 0:
          p.SetStringResult(translationSide(*edit));
          return result = kOk;
        case 2:
          WriteClipboardText(translationSide(*edit));
          return result = kOk;
        case 1: {
          const std::string_view path = p.String(2);
          if (!writablePath(path)) return result = kNoFile;
          // The control's export (an HTML document as HTML; it reports its own errors).
          return result = edit->ExportText(std::string(path).c_str(), 1, 0, 9999) == 0 ? kOk : kNoFile;
        }
        default: return result = kBadType;
      }
    }
    case 8: {  // TranOpen
      p.expect(3);
      if (m_open) return kAlreadyOpened;
      if (p.Long(0) != 1) return kBadType;
      m_clientWnd = static_cast<std::uint32_t>(p.Long(1));
      m_clientName = std::string(p.String(2));
      m_open = 1;
      return kOk;
    }
    case 9:  // TranStart
      p.expect(5);
      return tranStart(p.Long(0), p.String(1), p.Long(2), p.Long(3), p.Long(4));
    case 10: {  // TranHtml (source, output, base, options, client window, long* handle)
      p.expect(6);
      std::int32_t& handle = p.LongRef(5);
      if (!view) return kNoView;
      const std::string_view source = p.String(0), output = p.String(1);
      if (!readablePath(source) || !writablePath(output)) return kNoFile;
      view->SetHtmlRequest(std::string(source), std::string(output), std::string(p.String(2)), p.Long(3),
                           static_cast<std::uint32_t>(p.Long(4)));
      handle = static_cast<std::int32_t>(view->m_hWnd);
      return kOk;
    }
    default:
      throw ipc::DispatchFault(ipc::DISP_E_MEMBERNOTFOUND);
  }
}

std::int32_t CBrindoDoc::tranStart(std::int32_t type, std::string_view data, int show, int clear, int autoTran) {
  if (!m_open) return kNotOpened;
  CBrindoView* view = View();
  CBilingualEdit* edit = view ? view->Edit() : nullptr;
  if (!edit) return kNoView;
  // The type and the file are checked before anything changes.
  if (type < 0 || type > 2) return kBadType;
  if (type == 1 && !readablePath(data)) return kNoFile;
  CWnd* main = AfxGetMainWnd();
  removeClientItem();
  if (show) {
    addClientItem();
    g_returnToClient = 0;
    edit->WEdit::EndUpdate();
    if (main) {
      main->ShowWindow(SW_RESTORE);
      ::SetForegroundWindow(main->m_hWnd);
    }
  } else {
    g_returnToClient = 1;
    edit->WEdit::BeginUpdate();
  }
  if (clear) {
    if (!ResetToUntitled()) return kOk;
    edit->ResetContents();
    SetModifiedFlag(FALSE);
  }
  const std::uint32_t after = clear ? 0 : static_cast<std::uint32_t>(edit->GetSentenceCount());
  const int before = edit->GetSentenceCount();
  int inserted = 0;
  switch (type) {
    case 0: inserted = edit->InsertTextBytes(std::string(data), after); break;
    case 1: {
      const std::string file(data);
      if (!plat::isRegularFile(file)) return kNoFile;
      inserted = edit->InsertText(-1, file.c_str(), after, 0);
      break;
    }
    default:
      // The clipboard's text in place of the document, or after its end.
      if (edit->ImportClipboardText(clear ? 1 : 0, 0) > 0)
        inserted = std::max(edit->GetSentenceCount() - (clear ? 0 : before), 1);
      break;
  }
  if (inserted > 0) SetModifiedFlag(TRUE);
  const int first = clear || (before == 1 && edit->GetSentenceCount() == inserted) ? 1 : before + 1;
  edit->MoveCaret(static_cast<std::uint32_t>(first), 0, 0);
  if (autoTran && main) main->PostMessage(WM_COMMAND, kIdTranslateAll, 0);
  return kOk;
}

void CEditorApp::serveAutomation() {
  CBrindoDoc* doc = nullptr;
  if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) doc = dynamic_cast<CBrindoDoc*>(frame->GetActiveDocument());
  if (!doc) return;
  m_object = std::make_unique<ipc::ObjectServer>();
  m_object->setHandler([doc](const ipc::CallContext& ctx, ipc::DispParams& p) { return doc->Dispatch(ctx, p); });
  m_object->setInvoker(ui::currentThreadInvoker());
  // Started for a client, the program ends with its last client unless the
  // user has been shown the window.
  m_object->onLastRelease = [this, doc] {
    if (!m_pMainWnd || m_pMainWnd->IsWindowVisible()) return;
    doc->SetModifiedFlag(FALSE);
    m_pMainWnd->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
  };
  m_object->setFirstClientWait(30000);
  if (!m_object->registerActive("Vexa1JE.Document")) AfxLog("vexa1je3: %s", m_object->error().c_str());
}

}  // namespace vexa
