// The view's commands that move text between files and the editor: open by
// kind, insert a text file, write the document out as pairs, text or HTML,
// translate a list of files unattended (the batch drives the normal run and
// pumps messages until it ends), open a template and clear its
// placeholders, and translate an HTML file for an automation client.
#include <algorithm>
#include <cstring>
#include <vector>

#include "editor_app/batchdlg.h"
#include "editor_app/document_links.h"
#include "editor_app/filecmd.h"
#include "editor_app/filedlg.h"
#include "editor_app/messages.h"
#include "editor_app/settings.h"
#include "platform/fs.h"
#include "textlib/filetrans.h"
#include "vexa1je3.h"

namespace vexa {

namespace {

// Links the view's editor to files through dialogs, an unattended batch and posted HTML requests.
// Interactive commands run a dialog, then pass the chosen path and kind to OpenFileOfType,
// WriteOutput or an insert call. The batch runs from OnBatchTranslate through RunBatch to
// TranslateFileForBatch, which posts the normal run and pumps messages until g_batchState changes.
// HTML work is split in the same way: SetHtmlRequest stores the request and posts a command,
// OnHtmlTranslateRequest does the work, and m_htmlStop carries a stop to the progress callback.
// RunBatch and WriteOutput use m_pEdit unchecked, so their callers must test it first.
const UINT g_pelmorasComplete = RegisterWindowMessage("WM_PELMORASCOMPLETE");
// Registered names give the same number to every program in the session that registers the same
// string, so changing a string cuts off clients that use the old one.
const UINT g_pelmorasRate = RegisterWindowMessage("WM_PELMORASRATE");
const UINT g_pelmorasStop = RegisterWindowMessage("WM_PELMORASSTOP");

constexpr unsigned kMsgBatchFile = 40440;
constexpr unsigned kMsgBatchDone = 40441;
// Used as "to the end" in the export calls. It equals the import limit in edit.cpp, so raising
// that limit alone would leave the last sentences out of the output.
constexpr int kLastSentence = 9999;
constexpr std::size_t kSideBuffer = 1025;
constexpr std::uint16_t kStatusLocked = 0x1;
constexpr int kWebAddOrg = 3;

// Filters are label|pattern pairs closed by ||, the form MFC's file dialog takes; a missing half
// shifts every pair after it.
constexpr const char kOpenFilter[] =
    "入力ﾌｧｲﾙ (*.jdp *.txt *.out *.html *.jdk)|*.jdp;*.txt;*.out;*.htm;*.html;*.jdk|ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt|"
    "対訳ﾌｧｲﾙ (*.out)|*.out|HTMLﾌｧｲﾙ (*.htm *.html)|*.htm;*.html|翻訳ﾌｧｲﾙ (*.jdp)|*.jdp|"
    "旧翻訳ﾌｧｲﾙ (*.jdk)|*.jdk|全てのﾌｧｲﾙ (*.*)|*.*||";
constexpr const char kInsertFilter[] =
    "入力ﾌｧｲﾙ (*.txt *.out)|*.txt;*.out|ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt|対訳ﾌｧｲﾙ (*.out)|*.out|全てのﾌｧｲﾙ (*.*)|*.*||";
constexpr const char kOutputFilter[] =
    "出力ﾌｧｲﾙ (*.out *.txt *.html)|*.out;*.txt;*.htm;*.html|対訳ﾌｧｲﾙ (*.out)|*.out|ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt|"
    "HTMLﾌｧｲﾙ (*.htm *.html)|*.htm;*.html|全てのﾌｧｲﾙ (*.*)|*.*||";
constexpr const char kBatchFilter[] =
    "入力ﾌｧｲﾙ (*.txt *.html *.jdp)|*.txt;*.htm;*.html;*.jdp|ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt|HTMLﾌｧｲﾙ (*.htm *.html)|*.htm;*.html|"
    "翻訳ﾌｧｲﾙ (*.jdp)|*.jdp|全てのﾌｧｲﾙ (*.*)|*.*||";
constexpr const char kTemplateFilter[] = "ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙ (*.tpl)|*.tpl|すべてのﾌｧｲﾙ (*.*)|*.*||";

// A nonzero kind wins over the extension; only 0 lets the path decide.
int kindOf(int kind, const std::string& path) {
  return kind == 0 ? editor::CEditorSettings::FileKindFromExtension(path) : kind;
}

// The document's name without folder and extension ("" when untitled).
std::string documentBase(CDocument* doc) {
  const std::string path = doc ? doc->GetPathName().c_str() : "";
  std::string name = plat::pathName(path);
  // Only the last dot counts, so "a.b.jdp" gives "a.b".
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

// ---- open, insert, output -------------------------------------------------------

void CBrindoView::OpenFileOfType(const char* path, int kind) {
  const std::string file = path ? path : "";
  // Stored before the open because OpenDocumentFile is given only the path, so the kind has to
  // travel by this setting.
  editor::theSettings.m_documentFileKind = kindOf(kind, file);
  theApp.OpenDocumentFile(file.c_str());
}

void CBrindoView::OnOpenWithKind() {
  if (!m_pEdit) return;
  editor::DlgTextFile dlg(editor::kPurposeOpen, "FILEOPEN", TRUE, nullptr, nullptr,
                          OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kOpenFilter, this);
  if (dlg.DoModal() != IDOK) return;
  OpenFileOfType(dlg.GetPathName().c_str(), dlg.m_resultKind);
}

void CBrindoView::OnUpdateInsertText(CCmdUI* ui) {
  // Selection state 4 keeps the command disabled even when the editor is idle.
  const bool sentences = m_pEdit && m_pEdit->Layout() && m_pEdit->Layout()->Selection().state == 4;
  ui->Enable(EnableIfIdle(nullptr) && !sentences);
}

void CBrindoView::OnInsertText() {
  if (!m_pEdit) return;
  editor::DlgTextFile dlg(editor::kPurposeInsert, "TEXTIN", TRUE, nullptr, nullptr,
                          OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kInsertFilter, this);
  if (dlg.DoModal() != IDOK) return;
  const std::string path = dlg.GetPathName().c_str();
  // Falls back to the start of sentence 1 if GetCaret leaves these untouched. Only the sentence
  // number is used for the insertion, not the position or side.
  std::uint32_t sentence = 1;
  int pos = 0, side = 0;
  m_pEdit->GetCaret(&sentence, &pos, &side);
  // Bilingual text with its translated pairs locked, else plain text.
  const int inserted = kindOf(dlg.m_resultKind, path) == editor::kKindBilingual
                           ? m_pEdit->InsertBilingualText(-1, path.c_str(), sentence, 1)
                           : m_pEdit->InsertText(-1, path.c_str(), sentence, 0);
  // Zero or a negative result leaves the document's modified flag alone.
  if (inserted > 0) {
    if (CDocument* doc = GetDocument()) doc->SetModifiedFlag(TRUE);
    m_pEdit->Redraw(1);
  }
}

void CBrindoView::OnTextOutput() {
  if (!m_pEdit) return;
  CDocument* doc = GetDocument();
  const std::string base = documentBase(doc);
  // The untitled name is only what the dialog shows at first; SetOutputBase still receives the
  // empty base. A document "a.b.jdp" is offered as "a.b.out".
  const std::string shown = (base.empty() ? std::string(editor::kUntitled) : base) + ".out";
  editor::DlgTextFile dlg(editor::kPurposeWrite, "TEXTOUT", FALSE, nullptr, shown.c_str(),
                          OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kOutputFilter, this);
  // The dialog structure keeps a bare pointer into this string, so it must stay alive and
  // unchanged until DoModal returns.
  const std::string folder = doc ? plat::pathDir(doc->GetPathName().c_str()) : std::string();
  if (!folder.empty()) dlg.m_ofn.lpstrInitialDir = folder.c_str();
  dlg.SetOutputBase(base, m_pEdit->HtmlFlag());
  if (dlg.DoModal() != IDOK) return;
  WriteOutput(dlg.GetPathName().c_str(), dlg.m_resultKind);
}

// Returns the exporter's own result, or -1 after a warning for a kind it can't write. The kind
// must already be resolved: 0 is not looked up by extension here. In the ExportText calls, side 0
// is the source and side 1 the translation.
int CBrindoView::WriteOutput(const char* path, int kind) {
  switch (kind) {
    case editor::kKindBilingual: return m_pEdit->ExportPairs(path, 0, kLastSentence);
    case editor::kKindHtml: return m_pEdit->ExportHtml(path, 1);
    case editor::kKindSourceText: return m_pEdit->WEdit::ExportText(path, 0, 0, kLastSentence);
    case editor::kKindTranslationText: return m_pEdit->WEdit::ExportText(path, 1, 0, kLastSentence);
    default:
      editor::MessageBoxWarningText("未サポート");
      return -1;
  }
}

// ---- batch -------------------------------------------------------------------

void CBrindoView::OnBatchTranslate() {
  if (!m_pEdit) return;
  // Raised before the dialog opens, so each early return below has to lower it again; otherwise
  // the view would go on counting as in a batch.
  m_batchRunning = 1;
  std::vector<std::string> paths;
  int flags = 0;
  std::string folder;
  {
    editor::DlgBatchFile dlg("BACKGROUND", TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                             kBatchFilter, this);
    if (dlg.DoModal() != IDOK) {
      m_batchRunning = 0;
      return;
    }
    paths = dlg.ChosenPaths();
    flags = dlg.OutputFlags();
    folder = dlg.m_outputFolder;
  }
  CDocument* doc = GetDocument();
  // Asked before any file is loaded, because the batch empties this same document and clears its
  // modified flag at the end. A refusal cancels the whole batch.
  if (doc && !doc->SaveModified()) {
    m_batchRunning = 0;
    return;
  }
  RunBatch(paths, flags, folder);
}

// Takes the list by value so that it can sort its own copy. Only kBatchStopAll ends the loop
// early; a file that can't be opened is passed over and the next one is tried.
void CBrindoView::RunBatch(std::vector<std::string> paths, int flags, const std::string& folder) {
  m_batchRunning = 1;
  // Byte order puts "10.txt" before "2.txt" and "B.txt" before "a.txt".
  std::sort(paths.begin(), paths.end());   // byte-wise
  for (const std::string& path : paths) {
    std::uint32_t sentence = 1;
    int pos = 0, side = 0;
    m_pEdit->GetCaret(&sentence, &pos, &side);
    editor::ShowStatusMessage(kMsgBatchFile, path.c_str());
    if (TranslateFileForBatch(path, flags, folder) == editor::kBatchStopAll) break;
    // The clamp is needed because a finished file leaves the editor reset to one empty sentence: a
    // caret saved in sentence 7 comes back as min(7, 1) = 1.
    m_pEdit->MoveCaret(std::min<std::uint32_t>(sentence, static_cast<std::uint32_t>(m_pEdit->GetSentenceCount())), pos,
                       side);
  }
  // Cleared before the new untitled document is opened, so that batch text doesn't count as
  // unsaved work.
  if (CDocument* doc = GetDocument()) doc->SetModifiedFlag(FALSE);
  m_pEdit->ResetContents();
  if (CDocTemplate* t = theApp.firstTemplate()) t->OpenDocumentFile(nullptr);
  editor::ShowStatusMessage(kMsgBatchDone);
  // Lowered before the refresh, so that command states are worked out with the batch already over.
  m_batchRunning = 0;
  RefreshCommandUI();
}

// Returns kDone when the run ended normally, kNotOpened when the document couldn't be loaded, and
// otherwise the batch state that stopped the run. Output is written only in the first case.
int CBrindoView::TranslateFileForBatch(const std::string& path, int flags, const std::string& folder) {
  constexpr int kDone = 4, kNotOpened = 5;
  // Drops a kind left by an earlier open command, which would otherwise carry over to this file.
  editor::theSettings.m_documentFileKind = 0;
  m_pEdit->ResetContents();
  CBrindoDoc* doc = dynamic_cast<CBrindoDoc*>(GetDocument());
  if (!doc || !doc->OnOpenDocument(path.c_str())) return kNotOpened;
  doc->m_openedAs.clear();   // the batch gives the document no name

  // Must be set before the pump starts, since the pump's test ends the wait as soon as the state
  // is anything but running. The command is posted rather than sent, so the run begins inside the
  // pump, after the progress window has been set up.
  editor::g_batchState = editor::kBatchRunning;
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, kIdTranslateAll, 0);
  else PostMessage(WM_COMMAND, kIdTranslateAll, 0);

  editor::CBatchProgressDlg progress(this);
  // The window is optional: if it can't be created, the run goes on and the later m_hWnd tests
  // skip it.
  if (progress.Create(editor::kIdBatchProgressTemplate, this)) {
    progress.SetStatus(path + "を翻訳中");
    progress.m_progress.SetRange(0, static_cast<short>(m_pEdit->GetSentenceCount()));
    progress.ShowWindow(SW_SHOW);
    // Painted now: the run's messages keep the queue busy from here on.
    progress.UpdateWindow();
  }
  // No run position should equal -1, so the first test sets the bar; after that it is touched only
  // when m_runCurrent changes.
  int shown = -1;
  const bool running = editor::PumpMessagesUntil([&] {
    if (m_runCurrent != shown && progress.m_hWnd) progress.m_progress.SetPos(shown = m_runCurrent);
    return editor::g_batchState != editor::kBatchRunning;
  });
  if (progress.m_hWnd) progress.DestroyWindow();
  if (!running) {
    // The program is closing: the run is stopped and the batch ends.
    if (m_runState != 0) OnTranslateStop();
    editor::g_batchState = editor::kBatchStopAll;
  }
  // Copied because g_batchState is overwritten before the return, while the caller still needs to
  // see kBatchStopAll.
  const int state = editor::g_batchState;
  if (state == editor::kBatchRunEnded) {
    // Read, like the exports below, before ResetContents, which sets the HTML flag to 0 and
    // deletes the sentences. The three output flags are independent, and an empty output path
    // skips that output.
    const int html = m_pEdit->HtmlFlag();
    if (flags & editor::kBatchOutTranslation) {
      const std::string out = editor::BatchOutputPath(path, folder, editor::kBatchOutTranslation, html);
      if (!out.empty()) m_pEdit->WEdit::ExportText(out.c_str(), 1, 0, kLastSentence);
    }
    if (flags & editor::kBatchOutPairs) {
      const std::string out = editor::BatchOutputPath(path, folder, editor::kBatchOutPairs, html);
      if (!out.empty()) m_pEdit->ExportPairs(out.c_str(), 0, kLastSentence);
    }
    if (flags & editor::kBatchOutDocument) {
      // Also the input itself when it is a translation document: the writer
      // replaces it only once the new one is whole.
      const std::string out = editor::BatchOutputPath(path, folder, editor::kBatchOutDocument, html);
      if (!out.empty()) m_pEdit->SaveDocument(out.c_str(), 0, kLastSentence);
    }
  }
  m_pEdit->ResetContents();
  // Puts the shared state back to a resting value, so a stop from this file isn't left behind for
  // later code.
  editor::g_batchState = editor::kBatchRunEnded;
  return state == editor::kBatchRunEnded ? kDone : state;
}

// ---- templates -----------------------------------------------------------------

void CBrindoView::OnOpenTemplate() {
  if (!m_pEdit) return;
  editor::DlgFile dlg("TEMPLATE", TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kTemplateFilter, this);
  dlg.m_ofn.lpstrTitle = "ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙを開く";
  if (dlg.DoModal() != IDOK) return;
  // The kind is nonzero, so the file is opened as a template whatever its extension.
  OpenFileOfType(dlg.GetPathName().c_str(), 9);
}

void CBrindoView::OnClearTemplateTags() {
  if (!m_pEdit) return;
  if (!editor::AskYesNoText("タグを消すと、元には戻せません。よろしいですか？")) return;
  const int count = m_pEdit->GetSentenceCount();
  int first = 0, last = 0;
  const textlib::SelectionRecord sel = m_pEdit->Layout() ? m_pEdit->Layout()->Selection() : textlib::SelectionRecord{};
  // Bit 0x20 is ignored, so states 0 and 0x20 both count as no selection. With the caret in
  // sentence 3 of 10, sentences 3 to 10 are then handled.
  if ((sel.state & ~0x20) == 0) {
    std::uint32_t s = 0;
    int pos = 0, side = 0;
    m_pEdit->GetCaret(&s, &pos, &side);
    first = static_cast<int>(s);
    last = count;
  } else {
    // The selection may have been made backwards: from sentence 6 up to 2 still gives 2 to 6.
    first = static_cast<int>(std::min(sel.start.sentence, sel.end.sentence));
    last = static_cast<int>(std::max(sel.start.sentence, sel.end.sentence));
  }
  first = std::max(first, 1);
  last = std::min(last, count);
  // Also covers an empty document, where the clamps give first = 1 and last = 0.
  if (first > last) return;
  std::vector<char> source(kSideBuffer), translation(kSideBuffer), before(kSideBuffer);
  for (int n = first; n <= last; ++n) {
    const std::uint32_t s = static_cast<std::uint32_t>(n);
    if (m_pEdit->GetSentenceStatus(s) & kStatusLocked) continue;
    // The buffers are reused, so both are emptied first; text from the previous sentence can't
    // then be written into this one.
    source[0] = translation[0] = '\0';
    m_pEdit->GetText(s, source.data(), 0);
    m_pEdit->GetText(s, translation.data(), 1);
    std::memcpy(before.data(), translation.data(), kSideBuffer);
    editor::StripTemplateTags(source.data());
    editor::StripTemplateTags(translation.data());
    m_pEdit->SetText(s, source.data(), 0);
    m_pEdit->SetText(s, translation.data(), 1);
    m_pEdit->StoreSentenceInfo(s, 0, nullptr, nullptr, nullptr);
    // Only a translation that really lost a tag is locked; a change in the source alone doesn't
    // lock the pair. Locked sentences are skipped above, so a second pass leaves these as they
    // are.
    if (std::strcmp(before.data(), translation.data()) != 0) m_pEdit->SetSentenceStatus(s, kStatusLocked);
    m_pEdit->MoveCaret(s, 0, 0);
  }
  if (CDocument* doc = GetDocument()) doc->SetModifiedFlag(TRUE);
  m_pEdit->Redraw(1);
}

// ---- HTML for automation clients -------------------------------------------------

void CBrindoView::SetHtmlRequest(const std::string& source, const std::string& output, const std::string& base,
                                 std::int32_t flags, std::uint32_t client) {
  // Copied into members because the work starts only when the posted command is handled, after
  // this call has returned. A new call replaces a request still waiting.
  m_htmlSource = source;
  m_htmlOutput = output;
  m_htmlBase = base;
  m_htmlFlags = flags;
  m_htmlClient = client;
  // Reset here rather than when the work starts, so a stop arriving between the post and the start
  // still holds.
  m_htmlStop = 0;
  PostMessage(WM_COMMAND, kIdHtmlTranslateRequest, 0);
}

int CBrindoView::TranslateHtmlFile(const char* source, const char* output, const char* base,
                                   const textlib::SegmentOptions* options, textlib::FileProgressCallback progress,
                                   void* data, int flags) {
  // Without a server nothing is read or written and the answer is -1. The colour and web option
  // are taken at the time of the call, so later setting changes don't reach a running translation.
  if (!m_pServer) return -1;
  if (m_pEdit) m_pEdit->Redraw(1);
  const textlib::FileTranslateSetup setup =
      editor::ServerFileTranslateSetup(*m_pServer, editor::theSettings.m_webOptions[kWebAddOrg], g_htmlLineColor);
  return textlib::TranslateFileToHtml(source, output, base, options, progress, data, flags, setup);
}

int CBrindoView::HtmlTransRateCallback(int rate, void* data) {
  // The data pointer must be the view itself, as OnHtmlTranslateRequest passes it. The translation
  // occupies this thread, so without the peek below a posted stop would wait until the work was
  // over.
  auto* view = static_cast<CBrindoView*>(data);
  // A stop sent or posted meanwhile is taken now; other messages wait.
  MSG msg;
  while (PeekMessage(&msg, view->m_hWnd, g_pelmorasStop, g_pelmorasStop, PM_REMOVE)) DispatchMessage(&msg);
  // Posted, so a slow client doesn't hold up the translation; a client of 0 gets no reports.
  if (view->m_htmlClient) ::PostMessage(static_cast<HWND>(view->m_htmlClient), g_pelmorasRate, static_cast<WPARAM>(rate), 0);
  return view->m_htmlStop;
}

void CBrindoView::OnHtmlTranslateRequest() {
  textlib::SegmentOptions options;
  textlib::SegmentOptionsInit(&options);
  // An empty base is passed as null, and the view goes along as the callback's data.
  TranslateHtmlFile(m_htmlSource.c_str(), m_htmlOutput.c_str(), m_htmlBase.empty() ? nullptr : m_htmlBase.c_str(),
                    &options, &CBrindoView::HtmlTransRateCallback, this, m_htmlFlags);
  // Sent whatever the translation returned, even -1 for no server, so a client isn't left waiting.
  // It carries no result, and the call returns only after the client has handled it.
  if (m_htmlClient) ::SendMessage(static_cast<HWND>(m_htmlClient), g_pelmorasComplete, 0, 0);
}

// Only raises the flag; the rate callback returns it to the translator at its next call, so the
// stop isn't immediate.
LRESULT CBrindoView::OnHtmlTransStop(WPARAM, LPARAM) {
  // No box: the sender waits for this answer.
  m_htmlStop = 1;
  return 0;
}

}  // namespace vexa
