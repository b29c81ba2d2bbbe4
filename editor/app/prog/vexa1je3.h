// vexa1je3: the Japanese-to-English editor program. The application, its
// main frame, the document and the view with its bilingual editor control
// and the message-driven translation run.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "busy_rules.h"
#include "editor_app/document_links.h"
#include "editor_app/quillsrv.h"
#include "editor_app/view_tools.h"
#include "editor_app/spell_check.h"
#include "editor_app/view_printer.h"
#include "platform/afx/afxext.h"
#include "platform/afx/afxwin.h"
#include "platform/ipc/automation.h"
#include "platform/thread.h"
#include "platform/ui/window.h"
#include "textlib/control/bilingual_edit.h"
#include "textlib/control/wedit.h"
#include "textlib/document.h"
#include "textlib/filetrans.h"

namespace vexa {

// Commands of the translation run and of the frame.
constexpr UINT kIdTranslateAll = 32773;
constexpr UINT kIdTranslateStop = 32774;
constexpr UINT kIdTranslateSentence = 32787;
constexpr UINT kIdTranslateResult = 32788;
constexpr UINT kIdTranslateStep = 32789;
constexpr UINT kIdTranslateKind0 = 32802;
constexpr UINT kIdClipboardTranslate = 32970;
constexpr UINT kIdrMainFrame = 128;
// Commands of the file, batch, template and HTML commands.
constexpr UINT kIdInsertText = 32796;
constexpr UINT kIdTextOutput = 32797;
constexpr UINT kIdBatchTranslate = 32782;
constexpr UINT kIdOpenTemplate = 32934;
constexpr UINT kIdClearTemplateTags = 32931;
constexpr UINT kIdHtmlTranslateRequest = 32861;
constexpr UINT kIdSettingsSheet = 32771;        // the settings sheet
constexpr UINT kIdSettingsSheetSpell = 32772;   // the settings sheet on its spelling page

constexpr const char kMainWindowClass[] = "Vexa1JeV3Class";

// Message numbers of the program.
constexpr unsigned kMsgOleFailed = 101;
constexpr unsigned kMsgInstanceName = 103;
constexpr unsigned kMsgNoServerInterface = 40206;
constexpr unsigned kMsgFileNotFound = 40220;
constexpr unsigned kMsgUnknownKind = 40221;
constexpr unsigned kMsgEngineNotStarted = 40421;
constexpr unsigned kMsgExtensionForced = 40471;

// The view's editor control: the text library's control, with its
// messages through the editor's message output and the view as its owner.
class CBrindoView;
class CBilingualEdit : public textlib::CBilingualEdit {
 public:
  explicit CBilingualEdit(CBrindoView* view);
  // Empties the control (mode 0: to one empty sentence).
  void ResetContents(int mode = 0) { WEdit::ResetContents(mode); }
  // Text (not a file name) cut into sentences after sentence `after`: the
  // number inserted; nothing for no text.
  int InsertTextBytes(const std::string& text, std::uint32_t after) {
    return text.empty() ? 0 : InsertText(static_cast<int>(text.size()), text.data(), after, 0);
  }
};

class CBrindoView : public CView, public textlib::BilingualOwner {
  DECLARE_DYNCREATE(CBrindoView)
 public:
  // ---- the editor control's owner ----
  int RunState() const override { return m_runState; }
  // The control's commands reach the view as posted WM_COMMAND messages.
  void SendCommand(unsigned id) override;
  textlib::EditServer* Server() override;
  int OpenedFileKind() const override;
  // A saved document carries the mode and dictionary list in force; a
  // document opened applies its own.
  textlib::DocumentSettings* Settings() override { return &m_docBlocks; }
  // ---- end of the editor control's owner ----
  CBrindoView();
  ~CBrindoView() override;
  CBilingualEdit* Edit() const { return m_pEdit.get(); }
  std::int16_t GetTranslateState() const { return m_runState; }
  BOOL EnableIfIdle(CCmdUI* ui);
  // The busy rules (1 to 8) over the view's state; editorTest is the
  // control's own test for the rules that take one.
  BusyState GetBusyState(bool editorTest = false) const;
  BOOL EnableByRule(CCmdUI* ui, int rule, bool editorTest = false);
  void EnableIfNotTranslating(CCmdUI* ui);
  void RefreshCommandUI();
  void BeginBusy();
  void EndBusy();

  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  void OnSetFocus(CWnd* old);
  void OnTranslateSentence();
  void OnTranslateAll();
  void OnTranslateKind(UINT id);
  void OnTranslateStop();
  void OnTranslateStep();
  void OnTranslateResult();
  void OnUpdateIdle(CCmdUI* ui) { EnableIfNotTranslating(ui); }
  void OnUpdateStop(CCmdUI* ui);
  void OnUpdateFileSave(CCmdUI* ui);
  // The settings sheet (32771); an automation client is told when it closes.
  void OnSettings();

  // ---- file, batch, template and HTML commands ----
  void OnOpenWithKind();
  void OnInsertText();
  void OnUpdateInsertText(CCmdUI* ui);
  void OnTextOutput();
  void OnBatchTranslate();
  void OnOpenTemplate();
  void OnClearTemplateTags();
  void OnHtmlTranslateRequest();
  LRESULT OnHtmlTransStop(WPARAM, LPARAM);
  void OnUpdateFree(CCmdUI* ui) { EnableIfIdle(ui); }
  // Opens path as the document with the given kind (0: by extension).
  void OpenFileOfType(const char* path, int kind);
  // Writes the document as output kind 2 (pairs), 4 (HTML), 6 (source text)
  // or 7 (translation text); another kind is refused with a warning.
  int WriteOutput(const char* path, int kind);
  // Translates each path in byte order and writes its outputs (flags 1
  // translation text, 2 pairs, 4 translation document; into folder, or
  // beside the input when it is empty).
  void RunBatch(std::vector<std::string> paths, int flags, const std::string& folder);
  // 1 stop all, 2 skipped, 4 done, 5 not opened.
  int TranslateFileForBatch(const std::string& path, int flags, const std::string& folder);
  int TranslateHtmlFile(const char* source, const char* output, const char* base, const textlib::SegmentOptions* options,
                        textlib::FileProgressCallback progress, void* data, int flags);
  static int HtmlTransRateCallback(int rate, void* view);
  // A TranHtml request: kept, and command 32861 posted to the view.
  void SetHtmlRequest(const std::string& source, const std::string& output, const std::string& base,
                      std::int32_t flags, std::uint32_t client);
  // ---- end of file, batch, template and HTML commands ----
  // ---- dictionary, example and correspondence commands (view_tools.cpp) ----
  void OnDictionaryRefer();
  void OnDictionaryRegister();
  void OnDictionary();
  void OnExampleSearch();
  void OnExampleRegister();
  void OnOpenExampleCollection();
  void OnWordCorrespondence();
  void OnChangeTranslation();
  void OnEquivPopup();
  void OnUpdateR3(CCmdUI* ui);
  void OnUpdateR4(CCmdUI* ui);
  void OnUpdateDictionary(CCmdUI* ui);
  void OnUpdateExampleSearch(CCmdUI* ui);
  void OnUpdateExampleRegister(CCmdUI* ui);
  void OnUpdateEquivPopup(CCmdUI* ui);
  void ShowDictionaryDialog(const char* word);
  void ShowExampleSearch(const char* text, int mode);
  BOOL EnsureDictionarySchema();
  editor::ViewDictCommands* DictCommands() const { return m_dict.get(); }
  editor::ViewCorrespondence* Correspondence() const { return m_corr.get(); }

 private:
  class ToolsHost;
  struct ToolsHostDeleter {
    void operator()(ToolsHost* h) const;
  };
  void createTools();
  std::unique_ptr<ToolsHost, ToolsHostDeleter> m_toolsHost;
  std::unique_ptr<editor::ViewDictCommands> m_dict;
  std::unique_ptr<editor::ViewCorrespondence> m_corr;
  // ---- end of dictionary, example and correspondence commands ----
  // ---- settings sheet (settings_sheet.cpp) ----
  void OnSettingsSpell();
  void OnUpdateSettings(CCmdUI* ui) { EnableIfIdle(ui); }
  // ---- end of settings sheet ----

  // ---- printing and preview (view_print.cpp) ----
  void OnPrintRange();
  void OnPrintPreviewRange();
  void OnPrintDirect() { CView::OnFilePrint(); }
  void OnUpdatePrint(CCmdUI* ui) { EnableIfIdle(ui); }
  BOOL OnPreparePrinting(CPrintInfo* info) override { return DoPreparePrinting(info); }
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
  void OnPrepareDC(CDC* dc, CPrintInfo* info) override;
  void OnPrint(CDC* dc, CPrintInfo* info) override;
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
  void OnPreviewPrint() override;
  // ---- end of printing and preview ----

  // ---- spell check (view_spell.cpp) ----
  void OnSpellCheck();
  void OnUpdateSpellCheck(CCmdUI* ui);
  void OnSpellSelectSpan();
  void OnSpellReplaceSpan();
  // ---- end of spell check ----
  // Phrase marks, phrase kinds and the translation lock (view_phrase.cpp).
  void OnPhraseSpecify();
  void OnSpecifyNoTranslate();
  void OnPhraseRelease();
  void OnPhraseAuto() { SetPhraseKind(0); }
  void OnPhraseNoTranslate() { SetPhraseKind(1); }
  void OnPhraseNoun() { SetPhraseKind(2); }
  void OnPhraseVerb() { SetPhraseKind(3); }
  void OnPhraseAdverb() { SetPhraseKind(4); }
  void OnPhraseAdjective() { SetPhraseKind(5); }
  void OnPhraseKind6() { SetPhraseKind(6); }
  void OnPhraseKind7() { SetPhraseKind(7); }
  void SetPhraseKind(int kind);
  void OnTranslationLock();
  void OnTranslationUnlock();
  // Editing, find and jump (view_edit.cpp).
  void OnEditUndo();
  void OnEditCut();
  void OnEditCopy();
  void OnEditPaste();
  void OnSelectAll();
  void OnFind();
  void OnReplace();
  void OnFindNext();
  void OnJump();
  // The update handler of both families.
  void OnUpdateViewCommand(CCmdUI* ui);

 private:
  void startRun(int all, int forcedKind);
  void showMessageOrStatus(unsigned id, int severity, int quiet);
  // Shows an error code by its message (status pane when quiet and not a
  // stop), else the fall-back warning (with the sentence and the code when
  // sentence is given); returns the severity, 2 for a code not in the table.
  int reportCode(long code, int quiet, unsigned fallbackId, int sentence);
  void finishRun();
  // The run's look at a server that may have died with a sentence.
  void OnTimer(UINT_PTR id);
  static constexpr UINT_PTR kRunWatchTimer = 0x5257;
  static constexpr UINT kRunWatchMs = 1000;
  // Ends the update the last result holds, painting what it changed.
  void releasePaint();

  editor::Quillsrv* m_pServer = nullptr;
  std::uint8_t m_infoBuf[10240] = {};
  char m_sourceBuf[2047] = {};
  char m_resultBuf[2047] = {};
  std::uint8_t m_marksIn[editor::kMarksBytes] = {};
  std::uint8_t m_marksOut[editor::kMarksBytes] = {};
  std::unique_ptr<CBilingualEdit> m_pEdit;
  editor::SettingsDocumentBlocks m_docBlocks{editor::theSettings};
  std::int16_t m_runState = 0;
  std::int16_t m_runKind = 0;
  std::int16_t m_runFirst = 0, m_runCurrent = 0, m_runLast = 0;
  int m_batchRunning = 0, m_spellRunning = 0;
  // The TranHtml request.
  std::string m_htmlSource, m_htmlOutput, m_htmlBase;
  std::int32_t m_htmlFlags = 0;
  std::uint32_t m_htmlClient = 0;
  std::int32_t m_htmlStop = 0;
  // printing and preview
  editor::PrintRange initialPrintRange() const;
  editor::ViewPrinter m_printer;
  std::unique_ptr<editor::PrintText> m_printText;
  // spell check
  editor::SpellCheck m_spellCheck;
  std::unique_ptr<editor::SpellTarget> m_spellTarget;
  editor::SpellTarget& spellTarget();
  bool m_templateClear = false;  // this run last sent the server an empty template
  bool m_paintHeld = false;      // a result's changes wait for one repaint
  DECLARE_MESSAGE_MAP()
};

class CBrindoDoc : public CDocument {
  DECLARE_DYNCREATE(CBrindoDoc)
 public:
  BOOL OnNewDocument() override;
  void SetPathName(LPCTSTR path, BOOL addToMRU = TRUE) override;
  BOOL OnOpenDocument(LPCTSTR path) override;
  BOOL OnSaveDocument(LPCTSTR path) override;
  BOOL DoSave(LPCTSTR path, BOOL replace = TRUE) override;
  BOOL IsModified() override;
  void SetModifiedFlag(BOOL modified = TRUE) override;
  CBrindoView* View() const;
  // The .jdp name the document takes after opening `path` (empty when past
  // the path limit).
  static std::string JdpName(const std::string& path);
  // The path the last open gave the document; the template sets it.
  std::string m_openedAs;

  // The automation object.
  ~CBrindoDoc() override;
  std::int32_t Dispatch(const ipc::CallContext& ctx, ipc::DispParams& p);
  void OnReturnToClient();
  // Asks to leave the file: FALSE when the user keeps a changed document.
  virtual BOOL ResetToUntitled();
  // The automation client's window (0 when none).
  std::uint32_t ClientWindow() const { return m_clientWnd; }
  DECLARE_MESSAGE_MAP()

 private:
  void addClientItem();
  void removeClientItem();
  std::int32_t tranStart(std::int32_t type, std::string_view data, int show, int clear, int autoTran);
  int m_open = 0;
  std::uint32_t m_clientWnd = 0;
  std::string m_clientName;
  int m_menuShown = 0;  // the return-to-client item is in the menu
};

// 1 after a hidden TranStart: the end of the run tells the client.
extern int g_returnToClient;
// Runs the settings sheet (spellFirst: open on the spelling page).
int RunSettingsSheet(int spellFirst);
// The word TranDict left for the dictionary-reference command, taken once.
bool TakePendingLookupWord(std::string* word);

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs);
  void OnClose();
  LRESULT OnQlnShow(WPARAM, LPARAM);
  LRESULT OnQlnHide(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

class CEditorCommandLineInfo : public CCommandLineInfo {
 public:
  void ParseParam(const char* param, BOOL isFlag, BOOL isLast) override;
};

class CEditorApp : public CWinApp {
 public:
  CEditorApp();
  ~CEditorApp() override;
  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL OnIdle(LONG count) override;
  CDocument* OpenDocumentFile(LPCTSTR path) override;
  void OnAppExit();
  void OnClipboardTranslate();
  editor::Quillsrv* Server() const { return m_pServer.get(); }
  CBrindoView* ActiveView() const;

 private:
  BOOL initServer();
  void serveAutomation();
  std::unique_ptr<ipc::ObjectServer> m_object;
  std::unique_ptr<editor::Quillsrv> m_pServer;
  int m_closeRequest = 0;
  std::unique_ptr<plat::NamedMutex> m_mutex;
  DECLARE_MESSAGE_MAP()
};

extern CEditorApp theApp;

// ---- settings links (settings_links.cpp) ----
// The settings store's links into this program, installed at the start;
// the saved settings applied to the new frame and view, in their order.
void InstallSettingsLinks();
void ApplySavedSettings();
// The file-to-HTML translator's translation-line colour (0xRRGGBB).
extern std::uint32_t g_htmlLineColor;
// ---- end of settings links ----

// Status-pane texts also go to standard output, one line "status: <text>",
// so that a program driving the editor can follow a run.
void ShowStatusLine(const std::string& text);

// The clipboard's CF_TEXT ("" with status 40067 when there is none), and
// text put there (status 40022 when it cannot be).
std::string ReadClipboardText();
void WriteClipboardText(const std::string& text);

}  // namespace vexa
