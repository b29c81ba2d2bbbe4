// Clipboard translation (/C with /MC): the clipboard's text, piece by piece
// through the server, back onto the clipboard as English, then exit.
#include <cstring>

#include "clipsplit.h"
#include "editor_app/messages.h"
#include "platform/afx/afxdlgs.h"
#include "platform/ui/clipboard.h"
#include "vexa1je3.h"

namespace vexa {

namespace {
constexpr unsigned kMsgPasteFailed = 40067;
constexpr unsigned kMsgCopyFailed = 40022;
constexpr unsigned kMsgTranslateError = 40200;
constexpr unsigned kMsgUnlockFailed = 40205;
constexpr unsigned kMsgEngineBusy = 41003;
constexpr UINT kIddTranslating = 184;
constexpr UINT kIdCancel = 1108;
constexpr UINT kIdProgress = 1109;
// Most bytes taken from the clipboard.
constexpr std::size_t kClipboardLimit = 1u << 20;

// The progress box; its button stops the translation after the piece in hand.
class CTranslatingDlg : public CDialog {
 public:
  CTranslatingDlg() : CDialog(kIddTranslating) {}
  // Only raises the flag; OnClipboardTranslate looks at it before each piece.
  void OnCancelPressed() { m_cancelled = true; }
  bool m_cancelled = false;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTranslatingDlg, CDialog)
  ON_COMMAND(kIdCancel, OnCancelPressed)
END_MESSAGE_MAP()

void pumpPending() {
  MSG m;
  // PeekMessage does not wait, so the loop ends as soon as the queue is empty.
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}
}  // namespace

// Each failure gives a beep, a status text and an empty string, so callers need no separate error
// path.
std::string ReadClipboardText() {
  std::string text;
  if (!OpenClipboard(0)) {
    MessageBeep(static_cast<UINT>(-1));
    editor::ShowStatusMessage(kMsgPasteFailed);
    return text;
  }
  // The handle belongs to the clipboard: its text is copied out before CloseClipboard, and it is
  // unlocked but not freed.
  if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
    const char* p = static_cast<const char*>(GlobalLock(h));
    const std::size_t size = GlobalSize(h);
    // The length is bounded by the block's size because the data may lack a closing zero.
    if (p) text.assign(p, strnlen(p, std::min(size, kClipboardLimit)));
    GlobalUnlock(h);
  }
  CloseClipboard();
  if (text.empty()) {
    MessageBeep(static_cast<UINT>(-1));
    editor::ShowStatusMessage(kMsgPasteFailed);
  }
  return text;
}

void WriteClipboardText(const std::string& text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  char* p = h ? static_cast<char*>(GlobalLock(h)) : nullptr;
  // The block is ready before the clipboard is opened and emptied, so a failure here leaves the
  // old contents in place and the block still ours to free.
  if (!p || !OpenClipboard(0)) {
    if (h) GlobalFree(h);
    MessageBeep(static_cast<UINT>(-1));
    editor::ShowStatusMessage(kMsgCopyFailed);
    return;
  }
  std::memcpy(p, text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  EmptyClipboard();
  // Once this call succeeds the system owns the block, so it is not freed here.
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
}

void CEditorApp::OnClipboardTranslate() {
  CWnd* main = m_pMainWnd;
  editor::Quillsrv* q = m_pServer.get();
  // A missing server counts as a failed lock. Zero means the lock is held, and the branch that
  // follows gives it back with UnLock after cancelling or stopping too.
  const long locked = q ? q->Lock() : -1;
  if (locked != 0) {
    short severity = 0;
    std::uint16_t id = editor::ErrorCodeToMessageId(locked, &severity);
    if (id) editor::ShowErrorMessage(id, severity);
    else editor::MessageBoxWarning(kMsgEngineBusy);
  } else {
    const std::vector<std::string> pieces = SplitClipboardSentences(ReadClipboardText());
    CTranslatingDlg dlg;
    const bool shown = dlg.Create(kIddTranslating, main) != FALSE;
    CProgressCtrl* bar = shown ? dynamic_cast<CProgressCtrl*>(dlg.GetDlgItem(kIdProgress)) : nullptr;
    if (bar) bar->SetRange(0, 1000);
    // The splitter returns at least one piece even for empty text, so the divisor is not zero.
    // Three pieces give steps of 333.
    const int step = 1000 / static_cast<int>(pieces.size());
    if (main) main->ShowWindow(SW_HIDE);
    std::string result;
    for (std::size_t i = 0; i < pieces.size() && !dlg.m_cancelled; ++i) {
      if (bar) bar->SetPos(bar->GetPos() + step);
      const std::string& piece = pieces[i];
      // Text that ends in a mark or line feed leaves an empty last piece; skipping it avoids two
      // stray spaces at the end.
      if (piece.empty()) continue;
      if (PieceText(piece).empty()) {  // a line end or tab alone: nothing to send
        result += PieceSeparator(piece);
        continue;
      }
      char english[2048] = {};
      std::uint8_t marks[200] = {};
      editor::LONG len = 1024;
      const long st = q->TranslateSimple(0, piece.c_str(), &len, english, marks, 0);
      bool stop = false;
      if (st < 0) {
        short severity = 0;
        // The message id is only tested here: a code without one gets the general box with the
        // piece's number, counted from 1. The severity decides whether the loop ends.
        if (!editor::ErrorCodeToMessageId(st, &severity))
          editor::MessageBoxWarning(kMsgTranslateError, static_cast<long>(i + 1), st);
        stop = severity == editor::kSeverityStop;
      }
      // A piece that was not translated keeps its own text.
      result += st < 0 ? PieceText(piece) : std::string(english);
      result += PieceSeparator(piece);
      if (stop) break;
      pumpPending();  // the Cancel button
    }
    if (shown) dlg.DestroyWindow();
    // Reached after a cancel or stop as well, with what was gathered up to then.
    WriteClipboardText(result);
    if (q->UnLock() < 0) {
      MessageBeep(static_cast<UINT>(-1));
      editor::MessageBoxInfo(kMsgUnlockFailed);
    }
  }
  // Posted on both paths, so the program ends even when the server could not be locked.
  if (main) main->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
}

}  // namespace vexa
