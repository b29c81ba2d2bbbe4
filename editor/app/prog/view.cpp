// The main view: the editor control inside it, the busy rules, and the
// translation run, a chain of posted commands: a start command locks the
// server and runs the first step (32789); a step sends one sentence with
// TranslateSimple and completion 32788; the result handler stores the
// English and posts the next step, or finishes with a status message and
// UnLock. The window never waits for the server.
#include <algorithm>
#include <cstring>

#include "common/error_codes.h"
#include "editor_app/batchdlg.h"
#include "editor_app/edit_commands.h"
#include "editor_app/messages.h"
#include "editor_app/phrase_commands.h"
#include "editor_app/settings.h"
#include "textlib/workstore.h"
#include "vexa1je3.h"

namespace vexa {

namespace {
// RegisterWindowMessage gives the same number for the same string in every program of the session,
// so another process can send this message. The map entry below routes it to OnHtmlTransStop.
const UINT g_pelmorasStop = RegisterWindowMessage("WM_PELMORASSTOP");
constexpr std::uint16_t kEditorStyle = 0x12FE;
// Status bit of a sentence that a run passes over: OnTranslateStep leaves its translation as it
// is.
constexpr std::uint16_t kStatusLocked = 0x1;
// GetTranData's code for a stopped sentence. OnTranslateResult turns it into run state -1, so that
// finishRun reports a stop and not a finished range.
constexpr long kErrStopped = -3001;
// Room announced to the server for one translation. It must stay below the 2047 bytes of
// m_resultBuf.
constexpr int kResultBytes = 1024;

constexpr unsigned kMsgTranslateError = 40200;
constexpr unsigned kMsgTranslatedOne = 40201;
constexpr unsigned kMsgTranslatedRange = 40202;
constexpr unsigned kMsgUnlockFailed = 40205;
constexpr unsigned kMsgTranslating = 40207;
constexpr unsigned kMsgStopped = 40208;
constexpr unsigned kMsgLocked = 40209;
constexpr unsigned kMsgBeforeError = 40215;
constexpr unsigned kMsgInfoError = 40216;
constexpr unsigned kMsgSubject = 40256;
constexpr unsigned kMsgPassive = 40257;
constexpr unsigned kMsgImperative = 40258;
constexpr unsigned kMsgTemplateFailed = 40259;
constexpr unsigned kMsgEngineBusy = 41003;

// True for an empty string as well. Just the space and tab bytes count as blank, so a line of
// full-width spaces is still sent to the server.
bool blankOnly(const char* s) {
  for (; *s; ++s)
    if (*s != ' ' && *s != '\t') return false;
  return true;
}

// The kind of a forced-kind command.
int kindOfCommand(UINT id) {
  // 32901 to 32908 give kinds 1 to 8, and 32950 to 32952 give 1 to 3 again. Ids without a kind of
  // their own, such as 32802 and 32909, fall through to 0, which startRun still takes as a forced
  // kind because it is not negative.
  if (id >= 32901 && id <= 32908) return static_cast<int>(id - 32900);
  if (id >= 32950 && id <= 32952) return static_cast<int>(id - 32949);
  if (id == 32910) return 14;
  if (id == 32911) return 15;
  return 0;
}
}  // namespace

// The run's own links, 32789 for a step and 32788 for a result, are ordinary commands in this map.
// That lets the view post them to itself, and gives the server a plain command number to report
// back with.
IMPLEMENT_DYNCREATE(CBrindoView, CView)
BEGIN_MESSAGE_MAP(CBrindoView, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_COMMAND(kIdTranslateSentence, OnTranslateSentence)
  ON_UPDATE_COMMAND_UI(kIdTranslateSentence, OnUpdateIdle)
  ON_COMMAND(kIdTranslateAll, OnTranslateAll)
  ON_UPDATE_COMMAND_UI(kIdTranslateAll, OnUpdateIdle)
  ON_COMMAND_RANGE(kIdTranslateKind0, kIdTranslateKind0, OnTranslateKind)
  ON_UPDATE_COMMAND_UI(kIdTranslateKind0, OnUpdateIdle)
  ON_COMMAND_RANGE(32901, 32911, OnTranslateKind)
  ON_COMMAND_RANGE(32950, 32952, OnTranslateKind)
  ON_COMMAND(kIdTranslateStop, OnTranslateStop)
  ON_UPDATE_COMMAND_UI(kIdTranslateStop, OnUpdateStop)
  ON_COMMAND(kIdTranslateStep, OnTranslateStep)
  ON_COMMAND(kIdTranslateResult, OnTranslateResult)
  ON_WM_TIMER()
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
  // settings
  ON_COMMAND(32771, OnSettings)
  // ---- file, batch, template and HTML commands ----
  ON_COMMAND(ID_FILE_OPEN, OnOpenWithKind)
  ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateFree)
  ON_COMMAND(kIdInsertText, OnInsertText)
  ON_UPDATE_COMMAND_UI(kIdInsertText, OnUpdateInsertText)
  ON_COMMAND(kIdTextOutput, OnTextOutput)
  ON_UPDATE_COMMAND_UI(kIdTextOutput, OnUpdateFree)
  ON_COMMAND(kIdBatchTranslate, OnBatchTranslate)
  ON_UPDATE_COMMAND_UI(kIdBatchTranslate, OnUpdateFree)
  ON_COMMAND(kIdOpenTemplate, OnOpenTemplate)
  ON_UPDATE_COMMAND_UI(kIdOpenTemplate, OnUpdateFree)
  ON_COMMAND(kIdClearTemplateTags, OnClearTemplateTags)
  ON_UPDATE_COMMAND_UI(kIdClearTemplateTags, OnUpdateFree)
  ON_COMMAND(kIdHtmlTranslateRequest, OnHtmlTranslateRequest)
  ON_REGISTERED_MESSAGE(g_pelmorasStop, OnHtmlTransStop)
  // ---- end of file, batch, template and HTML commands ----
  // dictionary, example and correspondence commands (view_tools.cpp)
  ON_COMMAND(32799, OnDictionaryRefer)
  ON_UPDATE_COMMAND_UI(32799, OnUpdateR4)
  ON_COMMAND(32800, OnDictionaryRegister)
  ON_UPDATE_COMMAND_UI(32800, OnUpdateR4)
  ON_COMMAND(32801, OnDictionary)
  ON_UPDATE_COMMAND_UI(32801, OnUpdateDictionary)
  ON_COMMAND(32966, OnExampleSearch)
  ON_UPDATE_COMMAND_UI(32966, OnUpdateExampleSearch)
  ON_COMMAND(32967, OnExampleRegister)
  ON_UPDATE_COMMAND_UI(32967, OnUpdateExampleRegister)
  ON_COMMAND(32968, OnOpenExampleCollection)
  ON_UPDATE_COMMAND_UI(32968, OnUpdateIdle)
  ON_COMMAND(32775, OnWordCorrespondence)
  ON_UPDATE_COMMAND_UI(32775, OnUpdateR3)
  ON_COMMAND(32776, OnChangeTranslation)
  ON_UPDATE_COMMAND_UI(32776, OnUpdateR3)
  ON_COMMAND(32964, OnEquivPopup)
  ON_UPDATE_COMMAND_UI(32964, OnUpdateEquivPopup)
  // settings sheet
  ON_COMMAND(kIdSettingsSheet, OnSettings)
  ON_UPDATE_COMMAND_UI(kIdSettingsSheet, OnUpdateSettings)
  ON_COMMAND(kIdSettingsSheetSpell, OnSettingsSpell)
  // printing and preview
  ON_COMMAND(ID_FILE_PRINT, OnPrintRange)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdatePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnPrintPreviewRange)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdatePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, OnPrintDirect)
  // spell check
  ON_COMMAND(editor::kIdSpellCheck, OnSpellCheck)
  ON_UPDATE_COMMAND_UI(editor::kIdSpellCheck, OnUpdateSpellCheck)
  ON_COMMAND(editor::kIdSpellSelectSpan, OnSpellSelectSpan)
  ON_COMMAND(editor::kIdSpellReplaceSpan, OnSpellReplaceSpan)
  // Phrase marks, phrase kinds and the translation lock.
  ON_COMMAND(editor::kIdPhraseSpecify, OnPhraseSpecify)
  ON_COMMAND(editor::kIdSpecifyNoTranslate, OnSpecifyNoTranslate)
  ON_COMMAND(editor::kIdPhraseRelease, OnPhraseRelease)
  ON_COMMAND(editor::kIdPhraseAuto, OnPhraseAuto)
  ON_COMMAND(editor::kIdPhraseNoTranslate, OnPhraseNoTranslate)
  ON_COMMAND(editor::kIdPhraseNoun, OnPhraseNoun)
  ON_COMMAND(editor::kIdPhraseVerb, OnPhraseVerb)
  ON_COMMAND(editor::kIdPhraseAdverb, OnPhraseAdverb)
  ON_COMMAND(editor::kIdPhraseAdjective, OnPhraseAdjective)
  ON_COMMAND(editor::kIdPhraseKind6, OnPhraseKind6)
  ON_COMMAND(editor::kIdPhraseKind7, OnPhraseKind7)
  ON_COMMAND(editor::kIdTranslationLock, OnTranslationLock)
  ON_COMMAND(editor::kIdTranslationUnlock, OnTranslationUnlock)
  ON_UPDATE_COMMAND_UI(editor::kIdPhraseSpecify, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI(editor::kIdSpecifyNoTranslate, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI(editor::kIdPhraseRelease, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI(editor::kIdPhraseAuto, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI(editor::kIdPhraseAdjective, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI(editor::kIdPhraseAdverb, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI_RANGE(editor::kIdPhraseNoTranslate, editor::kIdPhraseVerb, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI(editor::kIdTranslationLock, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI(editor::kIdTranslationUnlock, OnUpdateViewCommand)
  // Editing, find and jump.
  ON_COMMAND(editor::kIdEditUndo, OnEditUndo)
  ON_COMMAND(editor::kIdEditCut, OnEditCut)
  ON_COMMAND(editor::kIdEditCopy, OnEditCopy)
  ON_COMMAND(editor::kIdEditPaste, OnEditPaste)
  ON_COMMAND(editor::kIdEditSelectAll, OnSelectAll)
  ON_COMMAND(editor::kIdFind, OnFind)
  ON_COMMAND(editor::kIdReplace, OnReplace)
  ON_COMMAND(editor::kIdFindNext, OnFindNext)
  ON_COMMAND(editor::kIdJump, OnJump)
  ON_UPDATE_COMMAND_UI(editor::kIdEditUndo, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI(editor::kIdEditCut, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI(editor::kIdEditCopy, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI(editor::kIdEditPaste, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI(editor::kIdEditSelectAll, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI(editor::kIdFind, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI(editor::kIdReplace, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI(editor::kIdFindNext, OnUpdateViewCommand)
  ON_UPDATE_COMMAND_UI(editor::kIdJump, OnUpdateViewCommand)
END_MESSAGE_MAP()

CBrindoView::CBrindoView() = default;
CBrindoView::~CBrindoView() = default;

// Returning -1 makes the window's creation fail. A missing server is no such failure: the view
// opens after a warning and startRun refuses to translate.
int CBrindoView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  m_pEdit = std::make_unique<CBilingualEdit>(this);
  textlib::WorkStoreSetFolder(editor::theSettings.m_root.c_str());  // the control's work file lies in <root>/work
  if (!m_pEdit->Create(this, kEditorStyle, 0, 0, 0, 0)) {
    // Back to null, which the other handlers test before they use the control.
    m_pEdit.reset();
    return -1;
  }
  m_pEdit->ResetContents();
  // Borrowed: the application holds the server in a unique_ptr, so the view must not delete it.
  m_pServer = theApp.Server();
  if (!m_pServer) editor::MessageBoxWarning(kMsgNoServerInterface);
  createTools();
  m_spellRunning = m_batchRunning = 0;
  return 0;
}

void CBrindoView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  // The control may not exist yet when a size message arrives, hence the test.
  if (m_pEdit) m_pEdit->RecalcLayout();
}

void CBrindoView::OnSetFocus(CWnd* old) {
  CView::OnSetFocus(old);
  // The view hands the focus on, so that typing reaches the control inside it.
  if (m_pEdit) m_pEdit->SetFocus();
}

// Takes a snapshot for BusyRuleHolds. Without a control or its layout the selection and caret
// fields keep the defaults of BusyState, and hasEdit tells the rules not to rely on them.
BusyState CBrindoView::GetBusyState(bool editorTest) const {
  BusyState b;
  b.runState = m_runState;
  b.batchRunning = m_batchRunning;
  b.spellRunning = m_spellRunning;
  b.editorTest = editorTest;
  if (m_pEdit && m_pEdit->Layout()) {
    b.hasEdit = true;
    b.selection = m_pEdit->Layout()->Selection().state;
    std::uint32_t s = 0;
    int pos = 0, side = 0;
    m_pEdit->GetCaret(&s, &pos, &side);
    b.caretSide = side;
    // Looked up on side 0, the source text, and from sentence 1 on. The caret's sentence starts as
    // 0 above, so a caret without a sentence does not reach the attribute lookup.
    b.caretInPhrase = side == 0 && s >= 1 && (m_pEdit->Store().GetCharAttr(static_cast<int>(s), pos, 0) & 0x400);
  }
  return b;
}

// With a null ui this is a plain question: the answer is returned and no menu item is touched.
// OnUpdateFileSave uses it that way through EnableIfIdle.
BOOL CBrindoView::EnableByRule(CCmdUI* ui, int rule, bool editorTest) {
  const BOOL on = BusyRuleHolds(rule, GetBusyState(editorTest));
  if (ui) ui->Enable(on);
  return on;
}

BOOL CBrindoView::EnableIfIdle(CCmdUI* ui) { return EnableByRule(ui, 2); }
void CBrindoView::EnableIfNotTranslating(CCmdUI* ui) { EnableByRule(ui, 1); }
void CBrindoView::OnUpdateStop(CCmdUI* ui) { EnableByRule(ui, 5); }

void CBrindoView::OnUpdateFileSave(CCmdUI* ui) {
  CDocument* doc = GetDocument();
  // Saving needs both an idle view and a changed document, so the idle test is asked with null and
  // the item is enabled once, from the combined answer.
  ui->Enable(EnableIfIdle(nullptr) && doc && doc->IsModified());
}

void CBrindoView::RefreshCommandUI() {
  // Updates toolbar and status bar at once instead of at the next idle time. TRUE disables the
  // buttons that have no handler.
  if (CWnd* main = AfxGetMainWnd()) main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0);
}

// Takes the minimize box off the main window for the length of a run; EndBusy puts it back.
void CBrindoView::BeginBusy() {
  if (CWnd* main = AfxGetMainWnd()) main->ModifyStyle(WS_MINIMIZEBOX, 0);
}

// Ends a run for everyone who waits for it. startRun also calls it without a BeginBusy when no run
// can start, since a batch, a hidden client run or the exit switch would otherwise wait for an end
// that does not come. Each step here must therefore bear being called with no run behind it.
void CBrindoView::EndBusy() {
  CWnd* main = AfxGetMainWnd();
  if (main) main->ModifyStyle(0, WS_MINIMIZEBOX);
  // Sent, not posted: the client's return is handled before the batch state and the exit switch
  // below.
  if (g_returnToClient && main) main->SendMessage(WM_COMMAND, 32860, 0);
  // Only the running state moves on; another value set in the meantime is kept.
  if (editor::g_batchState == editor::kBatchRunning) editor::g_batchState = editor::kBatchRunEnded;
  if (editor::theSettings.m_switchC && m_pEdit && main) {
    m_pEdit->CopyTranslationToClipboard();
    m_pEdit->ResetContents(1);
    CDocument* doc = GetDocument();
    // The text is already on the clipboard, so the flag is cleared to leave the exit no changed
    // document to ask about.
    if (doc) doc->SetModifiedFlag(FALSE);
    // Posted, so that the caller finishes first: finishRun still has to unlock the server after
    // this method returns.
    main->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
  }
}

// ---- start, step, result, stop -------------------------------------------------

void CBrindoView::OnTranslateSentence() { startRun(0, -1); }
// -1 means no forced kind: each sentence is translated with the kind stored in its own value.
void CBrindoView::OnTranslateAll() { startRun(1, -1); }
void CBrindoView::OnTranslateKind(UINT id) { startRun(0, kindOfCommand(id)); }

// Settles the range, takes the server's lock, sets the run state and makes the first step
// directly. The lock is held over the whole run and given back in finishRun. The ways out before
// the run begins call EndBusy.
void CBrindoView::startRun(int all, int forcedKind) {
  if (!m_pEdit || !m_pServer) {
    EndBusy();  // no run: a batch waiting for its end goes on
    return;
  }
  if (!m_pEdit || !m_pServer) return;
  textlib::DisplayLayout* layout = m_pEdit->Layout();
  const textlib::SelectionRecord sel = layout ? layout->Selection() : textlib::SelectionRecord{};
  // A word-correspondence selection does not choose sentences, so the run then goes by the caret.
  const bool selected = sel.state != 0 && !(sel.state & textlib::kSelCorrespondence);
  std::uint32_t sentence = 1;
  int pos = 0, side = 0;
  m_pEdit->GetCaret(&sentence, &pos, &side);
  const int count = m_pEdit->GetSentenceCount();
  // An empty document is either no sentence at all or one sentence with no source text. Only a
  // translate-all without a selection stops for it; a single-sentence start goes on, and the step
  // handles the blank text.
  const bool empty = count == 0 || (count == 1 && m_pEdit->GetLineLength(1, 0) == 0);
  if (all && !selected && empty) {
    EndBusy();  // nothing to run: hidden runs and /C still end
    return;
  }
  // Locked before any run field changes, so that a refusal leaves the view idle and a later start
  // is free to try again.
  const long status = m_pServer->Lock();
  if (status < 0) {
    if (layout && layout->ClearSelection()) m_pEdit->Redraw(1);
    MessageBeep(static_cast<UINT>(-1));
    reportCode(status, 0, kMsgEngineBusy, 0);
    EndBusy();
    return;
  }
  // The selected sentences, else the caret's sentence (to the last for 32773).
  int first, last;
  if (selected) {
    // A selection made backwards has its start behind its end: from 4 to 2 still gives the run 2
    // to 4.
    first = static_cast<int>(std::min(sel.start.sentence, sel.end.sentence));
    last = static_cast<int>(std::max(sel.start.sentence, sel.end.sentence));
  } else {
    first = static_cast<int>(sentence);
    last = all ? count : first;
  }
  // Keeps both ends inside the document, with 1 as the least upper bound even when it has no
  // sentence. With 3 sentences, a caret at 5 gives 3 to 3. The first end is clamped before the
  // last, because it is the lower bound of the second clamp.
  first = std::clamp(first, 1, std::max(count, 1));
  last = std::clamp(last, first, std::max(count, 1));
  // Shows the run's range as whole sentences; finishRun removes the selection again.
  if (layout && sel.state != textlib::kSelWholeSentences) {
    layout->SetSelection({static_cast<std::uint32_t>(first), 0, 0}, {static_cast<std::uint32_t>(last), 0, 0},
                         textlib::kSelWholeSentences);
    m_pEdit->Redraw(1);
  }
  m_runFirst = m_runCurrent = static_cast<std::int16_t>(first);
  m_runLast = static_cast<std::int16_t>(last);
  // What template the server holds from before this lock is unknown, so the first sentence sends
  // its own even when it is empty.
  m_templateClear = false;
  if (forcedKind >= 0) m_runKind = static_cast<std::int16_t>(forcedKind);
  // State 2 holds m_runKind for the whole range; in state 1 the step reads the kind anew from each
  // sentence. The state must be set before the refresh, whose rules read it, and before the step,
  // which does nothing in state 0.
  m_runState = forcedKind >= 0 ? 2 : 1;
  RefreshCommandUI();
  BeginBusy();
  OnTranslateStep();
}

void CBrindoView::showMessageOrStatus(unsigned id, int severity, int quiet) {
  // Quiet is non-zero in a run over several sentences, where a box for each would hold it up. A
  // stop is shown as an error even then, since it ends the run.
  if (quiet && severity != editor::kSeverityStop) editor::ShowStatusMessage(id);
  else editor::ShowErrorMessage(id, severity);
}

// Callers end the run when the result equals kSeverityStop. A code without a message gives a
// warning, so an unknown code does not end a run by itself, but its fall-back box appears even
// when quiet.
int CBrindoView::reportCode(long code, int quiet, unsigned fallbackId, int sentence) {
  short severity = 0;
  if (std::uint16_t id = editor::ErrorCodeToMessageId(code, &severity)) {
    showMessageOrStatus(id, severity, quiet);
    return severity;
  }
  if (sentence) editor::MessageBoxWarning(fallbackId, static_cast<long>(sentence), code);
  else editor::MessageBoxWarning(fallbackId);
  return editor::kSeverityWarning;
}

void CBrindoView::releasePaint() {
  // The flag pairs one EndUpdate with one BeginUpdate, so the method can be called on each way
  // out, whether or not an update is open.
  if (!m_paintHeld) return;
  m_paintHeld = false;
  if (m_pEdit) m_pEdit->WEdit::EndUpdate();
}

// Deals with one sentence and leaves in one of three ways: it is with the server and the result
// command will follow, the next step is posted, or the range is used up and the result command is
// posted to close the run.
void CBrindoView::OnTranslateStep() {
  // A step posted before the run ended may still arrive afterwards; it just lets go of a held
  // repaint.
  if (m_runState == 0 || !m_pEdit) {
    releasePaint();
    return;
  }
  // A stop asked between two sentences: the next one is not sent. Sent, its
  // completion would come after the run had ended and leave the server busy
  // for the next run (a batch's next file met "engine busy").
  if (m_runState == -1) {
    finishRun();
    return;
  }
  const int n = m_runCurrent;
  // 0 for a single sentence, whose messages are then shown in full; sentences 3 to 7 give 4, and
  // messages go to the status pane.
  const int quiet = m_runLast - m_runFirst;
  if (n < 1 || n > m_pEdit->GetSentenceCount() || n > m_runLast) {
    releasePaint();
    m_runState = 0;
    return;
  }
  const std::uint32_t s = static_cast<std::uint32_t>(n);
  // The second number counts the sentences left, this one included: at 3 of a run up to 7 it is 5.
  editor::ShowStatusMessage(kMsgTranslating, static_cast<long>(n), static_cast<long>(m_runLast - n + 1));
  m_pEdit->ScrollPlaceIntoView(s, 0, 0);
  m_resultBuf[0] = m_sourceBuf[0] = '\0';
  int kind = m_runState == 2 ? m_runKind : textlib::TranslationKindOf(m_pEdit->GetSentenceValue(s));
  // Kept for the result handler, which writes it into the sentence, and for finishRun, which picks
  // its message by it.
  m_runKind = static_cast<std::int16_t>(kind);
  // The kind goes to the server from bit 4 up: kind 14 becomes 0xE0.
  const editor::LONG mode = static_cast<editor::LONG>(static_cast<std::uint16_t>((kind & 0xFFF) << 4));
  bool next = false, end = false;
  if (m_pEdit->GetSentenceStatus(s) & kStatusLocked) {
    showMessageOrStatus(kMsgLocked, editor::kSeverityNotice, quiet);
    next = true;
  } else {
    m_pEdit->GetText(s, m_sourceBuf, 0);
    if (!m_sourceBuf[0] || blankOnly(m_sourceBuf)) {
      // A blank source has a blank translation; an older one is removed without asking the server.
      m_pEdit->SetText(s, "", 1);
      next = true;
    }
  }
  if (!next) {
    // The English already in the sentence is sent along with its source as the template for the
    // new translation.
    m_pEdit->GetText(s, m_resultBuf, 1);
    // The server keeps its template until the next one: under the run's
    // lock an empty template need not be sent again after an empty one.
    long st = 0;
    // With earlier translations "A", empty, empty, the first two steps send a template and the
    // third does not.
    if (m_resultBuf[0] || !m_templateClear) {
      st = m_pServer->SetTemplate(m_sourceBuf, m_resultBuf);
      // A failed call leaves the flag false, so the next sentence sends its template again.
      m_templateClear = st >= 0 && !m_resultBuf[0];
    }
    // A refused template is reported but does not end the run: the sentence is still translated.
    if (st < 0) {
      MessageBeep(static_cast<UINT>(-1));
      reportCode(st, quiet, kMsgTemplateFailed, 0);
    }
    m_resultBuf[0] = '\0';
    // Clears the marks of the sentence before; the result handler stores this array with the
    // sentence.
    std::memset(m_marksIn, 0, sizeof m_marksIn);
    editor::LONG len = kResultBytes;
    st = m_pServer->TranslateSimple(mode, m_sourceBuf, &len, m_resultBuf, m_marksIn, kIdTranslateResult);
    if (st >= 0) {
      releasePaint();  // the last sentence painted while the server works on this one
      // The server posts 32788; a server that dies first posts nothing, so
      // the run looks after it now and then.
      SetTimer(kRunWatchTimer, kRunWatchMs, nullptr);
      return;
    }
    // The server did not take the sentence, so no completion will come. Its translation is
    // emptied, and the run goes on from here unless the code is a stop.
    m_pEdit->SetText(s, "", 1);
    MessageBeep(static_cast<UINT>(-1));
    if (reportCode(st, quiet, kMsgBeforeError, n) == editor::kSeverityStop) end = true;
  }
  releasePaint();
  if (!end && n + 1 <= m_runLast) {
    // Posted instead of looped, so that a stop command or a repaint can get in between two
    // sentences.
    m_runCurrent = static_cast<std::int16_t>(n + 1);
    PostMessage(WM_COMMAND, kIdTranslateStep, 0);
    return;
  }
  // The last sentence was skipped or refused, or an error ended the run. State 0 makes the result
  // handler store nothing and go straight to finishRun, which shows the closing message and
  // unlocks.
  m_runState = 0;
  PostMessage(WM_COMMAND, kIdTranslateResult, 0);
}

// While a sentence is with the server: a server gone without its
// completion ends the sentence as a failed one (GetTranData answers -112).
void CBrindoView::OnTimer(UINT_PTR id) {
  if (id != kRunWatchTimer) return;
  // A tick left over from a sentence already finished: the timer stops itself.
  if (m_runState == 0 || !m_pServer) {
    KillTimer(kRunWatchTimer);
    return;
  }
  // A server that is merely busy gives another answer, and the watch goes on. The timer is killed
  // before posting, so that one dead server leads to one result command.
  if (m_pServer->IsBusy() == common::kErrTranPartFailed) {
    KillTimer(kRunWatchTimer);
    PostMessage(WM_COMMAND, kIdTranslateResult, 0);
  }
}

// Reached from the server's completion, the watch timer, the end of the last step and the stop
// command. It stores the sentence when the run is still active, then posts the next step or
// finishes.
void CBrindoView::OnTranslateResult() {
  KillTimer(kRunWatchTimer);
  if (!m_pEdit) return;
  const int n = m_runCurrent;
  const int quiet = m_runLast - m_runFirst;
  // finishRun sets this to 0, so a completion that comes after a forced end is dropped here,
  // before the server is asked for data.
  if (m_runLast == 0) return;  // no run: a late completion
  m_resultBuf[0] = '\0';
  editor::LONG len = kResultBytes;
  const long st = m_pServer ? m_pServer->GetTranData(&len, m_resultBuf) : common::kErrTranPartFailed;
  bool finish = false;
  if (m_runState == 0 || m_runState == -1) {
    // A stopped run, or one the step has closed, stores nothing, whatever the server delivered.
    finish = true;
  } else if (st >= 0) {
    const std::uint32_t s = static_cast<std::uint32_t>(n);
    // The sentence's English, information and state change together: one
    // repaint for all of them, held until the next sentence is with the
    // server, so that the painting overlaps its translation.
    if (!m_paintHeld) m_pEdit->WEdit::BeginUpdate();
    m_pEdit->SetText(s, m_resultBuf, 1);
    if (CDocument* doc = GetDocument()) doc->SetModifiedFlag(TRUE);
    std::memcpy(m_marksOut, m_marksIn, 2);
    editor::LONG infoLen = sizeof m_infoBuf;
    const long info = m_pServer->GetInfo(&infoLen, m_infoBuf, m_marksOut);
    if (info < 0) {
      // The translation stays, but information from an earlier one would no longer fit it, so the
      // sentence's block is emptied.
      m_pEdit->StoreSentenceInfo(s, 0, nullptr, nullptr, nullptr);
    } else {
      // The information block and both mark sets go with the sentence.
      const long length = std::clamp<long>(infoLen, 0, static_cast<long>(sizeof m_infoBuf));
      m_pEdit->StoreSentenceInfo(s, length, m_infoBuf, m_marksIn, m_marksOut);
    }
    // This clears all status bits. A sentence found locked does not come this far, because the
    // step passes it over.
    m_pEdit->SetSentenceStatus(s, 0);
    // The kind used is remembered, so a later run without a forced kind translates the sentence
    // the same way.
    m_pEdit->SetSentenceValue(s, textlib::WithTranslationKind(m_pEdit->GetSentenceValue(s), m_runKind));
    if (m_corr) m_corr->SetActiveSentence(s);  // the server holds this sentence's analysis now
    m_paintHeld = true;
    // The repaint is let go before a message about the missing information can appear.
    if (info < 0) releasePaint();
    if (info < 0 && reportCode(info, quiet, kMsgInfoError, n) == editor::kSeverityStop) finish = true;
  } else {
    MessageBeep(static_cast<UINT>(-1));
    if (st == kErrStopped || st == common::kErrTranPartFailed) {
      // Stopped, or the server is gone: the run ends here either way.
      if (st == kErrStopped || m_runState == -1) m_runState = -1;
      // Reported with quiet 0, even in a long run, because the run ends with it. After a stop the
      // user already expects the end, and nothing is shown.
      if (st == common::kErrTranPartFailed && m_runState != -1) reportCode(st, 0, kMsgTranslateError, n);
      finish = true;
    } else {
      // The sentence keeps the English it had, since nothing was stored for it, and the run goes
      // on unless the code is a stop.
      if (reportCode(st, quiet, kMsgTranslateError, n) == editor::kSeverityStop) finish = true;
    }
  }
  if (!finish && n + 1 <= m_runLast) {
    m_runCurrent = static_cast<std::int16_t>(n + 1);
    PostMessage(WM_COMMAND, kIdTranslateStep, 0);
    return;
  }
  finishRun();
}

// The order matters: the closing message and the caret need the run's fields, which are then
// zeroed before EndBusy sends its messages, and the server is unlocked after that.
void CBrindoView::finishRun() {
  releasePaint();
  if (m_runState == -1) {
    editor::ShowStatusMessage(kMsgStopped, static_cast<long>(m_runCurrent));
  } else if (m_runFirst != m_runLast) {
    editor::ShowStatusMessage(kMsgTranslatedRange, static_cast<long>(m_runFirst), static_cast<long>(m_runLast));
  } else {
    unsigned id = kMsgTranslatedOne;
    // A single sentence names the kind it was translated with. The kind counts even when it was
    // not forced, since the step takes it over from the sentence.
    if (m_runKind >= 1 && m_runKind <= 9) id = kMsgSubject;
    else if (m_runKind == 14) id = kMsgPassive;
    else if (m_runKind == 15) id = kMsgImperative;
    editor::ShowStatusMessage(id, static_cast<long>(m_runLast));
  }
  if (m_pEdit) {
    if (m_pEdit->Layout()) m_pEdit->Layout()->ClearSelection();
    // The caret goes to the sentence the run reached, so a run over 2 to 9 stopped at 4 leaves it
    // at 4.
    m_pEdit->MoveCaret(static_cast<std::uint32_t>(m_runCurrent > 0 ? m_runCurrent : 1), 0, 0);
    m_pEdit->Redraw(1);
  }
  // Cleared before EndBusy, so that what it sends finds an idle view and a late completion finds
  // no run.
  m_runState = m_runFirst = m_runCurrent = m_runLast = 0;
  EndBusy();
  if (m_pServer && m_pServer->UnLock() < 0) {
    MessageBeep(static_cast<UINT>(-1));
    editor::MessageBoxInfo(kMsgUnlockFailed);
  }
  // The rules depend on the run state, so the commands are enabled again once it is back to 0.
  RefreshCommandUI();
}

// The first stop asks the server to break off and marks the run with -1; the completion that
// follows, or the next step, then finishes it. A further stop does nothing more unless Ctrl is
// held.
void CBrindoView::OnTranslateStop() {
  MessageBeep(static_cast<UINT>(-1));
  if (m_runState != -1) {
    const long st = m_pServer ? m_pServer->TranStop() : common::kErrTranPartFailed;
    // Set before the result handler is called, which takes -1 as a stopped run and goes to
    // finishRun.
    m_runState = -1;
    // A dead server sends no completion: the stop finishes the run itself.
    if (st == common::kErrTranPartFailed) OnTranslateResult();
  } else if (GetKeyState(VK_CONTROL) < 0) {
    // For a completion that does not come after the first stop: on a yes the run is closed here
    // without waiting for it.
    if (editor::AskYesNo(40300)) {
      OnTranslateResult();
      editor::MessageBoxInfo(40301);
    }
  }
}

}  // namespace vexa
