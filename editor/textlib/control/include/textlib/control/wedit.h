// WEdit: the bilingual editor control, a child window of the class library
// that shows a sentence store as numbered pairs, source left, translation
// right, with lock marks, phrase colours, the selection and the
// word-correspondence display; typing, keys, the mouse and scrolling edit
// and move through it.
//
// The control owns its store, phrase table, layout, painter, font and work
// store. Messages, beeps and the wait cursor leave through EditMessages by
// string number, so that the application routes them to its message output
// and tests can record them.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxcdlg.h"
#include "platform/afx/afxwin.h"
#include "textlib/control/layout.h"
#include "textlib/phrasetable.h"
#include "textlib/sentencestore.h"
#include "textlib/workstore.h"

struct HFONT__;
struct LOGFONTA;

namespace textlib {

struct Paragraph;
struct Segmenter;
class EditPainter;
class FontMeasurer;

// Where the control's user messages go (string numbers of the editor's table).
class EditMessages {
 public:
  virtual ~EditMessages() = default;
  virtual void Beep();
  virtual void Status(unsigned id, std::initializer_list<long> args = {}) { (void)id, (void)args; }
  virtual void ClearStatus() {}
  virtual int Box(unsigned id, unsigned style) { (void)id, (void)style; return 0; }
  virtual void WaitCursor(bool on) { (void)on; }
  // A status text whose last "%s" takes text (after the numbers in args).
  virtual void StatusText(unsigned id, std::initializer_list<long> args, const std::string& text) {
    (void)text, Status(id, args);
  }
  // An error code shown by its own text, or the fall-back warning with the
  // code when it has none (the application maps codes to texts).
  virtual void Error(long code, unsigned fallbackId) { (void)code, Box(fallbackId, 0x30); }
};

// The translation-server client as the control sees it.
class EditServer {
 public:
  virtual ~EditServer() = default;
  virtual long GetClientId() = 0;
  // Converts an old-format translation file to bilingual text in output;
  // 0, or a negative code.
  virtual long EdtToText(const char* path, const char* output) { return (void)path, (void)output, -1; }
};

// String numbers the control shows.
enum EditMessageId : unsigned {
  kMsgWorkFileFailed = 40014,
  kMsgTooManySentences = 40023,
  kMsgJoinTooLong = 40026,
  kMsgJoinFailed = 40027,
  kMsgPasteTooManySentences = 40016,
  kMsgCopyFailed = 40022,
  kMsgLineFull = 40031,
  kMsgSearchedToTheEnd = 40032,
  kMsgAttributesChanged = 40033,
  kMsgTextSaveFailed = 40004,
  kMsgPairsSaveFailed = 40006,
  kMsgTextSaved = 40009,
  kMsgPairsSaved = 40011,
  kMsgHtmlSaveFailed = 40005,
  kMsgJoinLosesTags = 40024,
  kMsgJoinCancelled = 40025,
  kMsgHtmlSaved = 40010,
  kMsgDeleted = 40061,
  kMsgCopied = 40062,
  kMsgPasted = 40063,
  kMsgCopyFailedStatus = 40066,
  kMsgPasteFailed = 40067,
  kMsgDeleteFailed = 40065,
  kMsgNoEditorMemory = 40074,
};

constexpr int kTaggedTextBuffer = 2048;
// Message box style and answer of a yes/no question.
constexpr unsigned kBoxYesNoQuestion = 0x24;
constexpr int kBoxYes = 6;

// 2 when text holds "<$", else 1 when a '<' has a '>' after it, else 0
// (double-byte characters skipped; the first 32768 bytes looked at).
int HasMarkupTags(const char* text);

class WEdit : public CWnd {
 public:
  WEdit();
  ~WEdit() override;

  // Builds the window inside the owner's client area less the margins and
  // every member; returns the private clipboard format's number.
  unsigned Create(CWnd* owner, std::uint16_t style, int left, int top, int right, int bottom);
  void SetMessages(EditMessages* messages) { messages_ = messages ? messages : &defaultMessages_; }

  virtual int ToggleLock(std::uint32_t sentence);
  virtual void OnSentenceNumberClick(std::uint32_t sentence) { (void)sentence; }
  virtual EditServer* GetServer() { return nullptr; }

  // Window, fonts, colours, painting.
  void RecalcLayout();
  void Redraw(int firstRow);
  void SetFont(const LOGFONTA& font, int spacing);
  int GetFontMetrics(int* averageWidth) const;
  // The control's normal font (owned by the control; null before Create).
  HFONT__* GetEditorFont() const { return font_; }
  void SetMarkColors(std::uint32_t f1, std::uint32_t f2, std::uint32_t stay, std::uint32_t html);
  void BeginUpdate() { ++updateLock_; }
  void EndUpdate();

  // Text access.
  int GetSentenceCount() const { return store_.GetCount(); }
  std::uint16_t GetSentenceStatus(std::uint32_t s) const { return store_.GetSentenceStatus(static_cast<int>(s)); }
  void SetSentenceStatus(std::uint32_t s, std::uint16_t v) { store_.SetSentenceStatus(static_cast<int>(s), v); }
  std::int16_t GetSentenceValue(std::uint32_t s) const { return store_.GetSentenceValue(static_cast<int>(s)); }
  void SetSentenceValue(std::uint32_t s, std::int16_t v) { store_.SetSentenceValue(static_cast<int>(s), v); }
  int GetLineLength(std::uint32_t s, int side) const { return store_.GetLineLength(static_cast<int>(s), side); }
  // Copies one side as Shift-JIS into buffer (at least 1025 bytes; with
  // tagFlag 1 the sentence's HTML tags are put back, into kTaggedTextBuffer).
  int GetText(std::uint32_t s, char* buffer, int side, int tagFlag = 0);
  int SetText(std::uint32_t s, const char* text, int side);
  int InsertSentence(std::uint32_t after, const char* source, const char* translation);
  int InsertChar(std::uint32_t s, int after, const CharCell& cell, int side);
  void PutChar(std::uint32_t s, int pos, const CharCell& cell, int side);
  int DeleteChar(std::uint32_t s, int pos, int side);
  void SetModified(std::uint32_t s);
  bool IsDocumentModified() const { return docModified_; }
  void ClearDocumentModified() { docModified_ = false; }
  int SplitSentence();
  int JoinSentence();
  int DeleteSelection(int mode);

  // The clipboard: the selection as CF_TEXT (with the private format's side
  // value for whole sentences); text into the caret line when it fits there,
  // else as sentences after the caret sentence. 0 nothing, 1 done, negative
  // on failure.
  int Copy();
  int Cut();
  int Paste(int mode, int tabs);
  bool CanPaste() const;
  // The clipboard's text as sentences: with mode 1 in place of the document,
  // else after its last sentence (tabs as in Paste); -1 when the clipboard
  // holds no text, an empty one or only a line end.
  int ImportClipboardText(int mode, int tabs);
  // The whole translation side onto the clipboard, a line a sentence: 1, or
  // -1 when it could not be put there.
  int CopyTranslationToClipboard();
  // The store's last step taken back; the caret goes where it ended.
  int CanUndo() const { return store_.GetUndoState(); }
  int Undo();

  // Export, each file replaced atomically: one side of sentences first to
  // last (0 counts as 1, last capped at the count), or both sides as pairs;
  // 0 or a negative code. The side's lines with "\r\n" into a buffer of
  // size bytes (always terminated) or, with size 0 or less, into the file
  // named by buffer; the bytes produced.
  virtual int ExportText(const char* path, int side, int first, int last);
  int ExportPairs(const char* path, int first, int last);
  int GetSideText(int size, char* buffer, int side);
  int GetSideTextLength(int side) const;
  bool IsEmpty() const;

  // Find and replace, on the caret's side, sentence by sentence from the
  // caret (flags: 0x1 replace the selection first, 0x2 downward, 0x4 exact
  // case; -1 the stored flags; null texts the stored strings). FindNext: 0
  // nothing found, 1 found and selected, 2 replaced, negative on failure.
  int FindInLine(const LineString& pattern, int flags);
  int ReplaceSelection(const LineString& pattern, const LineString& replacement, int flags);
  int FindNext(int flags, const char* find = nullptr, const char* replace = nullptr);
  int ReplaceNext(int flags);
  // Every occurrence after the caret, under the update lock: one repaint.
  int ReplaceAll(int flags);
  void SetFindStrings(const char* find, const char* replace);
  int SearchFlags() const { return searchFlags_; }
  const std::string& FindText() const { return findText_; }
  const std::string& ReplaceText() const { return replaceText_; }
  // The modeless find (findOnly 1) or find-and-replace dialog, owned by the
  // control; its notifications arrive as "commdlg_FindReplace".
  void ShowFindReplaceDialog(int findOnly);
  void CloseFindDialog();
  CFindReplaceDialog* FindDialog() const { return findDialog_; }
  LRESULT OnFindReplaceMessage(WPARAM wParam, LPARAM lParam);
  void OnDestroy() { CloseFindDialog(); }
  // Mouse: drags with auto-scroll on timer 1 (100 ms) while the pointer is
  // outside, the cursor by the region under the pointer. TestRegion: 0
  // inside the region of the type (1 lock column, 2 number column, 3 source,
  // 4 translation, 5 both text areas, other the client area), else 1 above
  // + 2 below + 4 left + 8 right.
  int TestRegion(int x, int y, int type) const;
  void OnTimer(UINT_PTR id);
  LRESULT OnSetCursorMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnLButtonDblClkMessage(WPARAM wParam, LPARAM lParam);
  void PaintLockMarks(std::uint32_t sentence, int highlight);
  void PaintSentences(std::uint32_t first, int count, int highlight);
  // Horizontal scrolling (only without word wrap): the scroll-bar codes, or
  // a position clamped to 0..range; the text moves left by the position.
  LRESULT OnHScrollMessage(WPARAM wParam, LPARAM lParam);
  void OnHScroll(int code, int pos);
  int ScrollHorzTo(int pos);
  // The selection for the view's commands (positions are characters).
  // SetSelection: mode 1 puts the caret at the start, 2 after the end (each
  // scrolled into view), 3 always repaints. SelectToCaret/SelectFromAnchor:
  // between a caret place and the caret or the anchor. SelectSentences: mode
  // 4 only, no repaint. SelectAll: 2 both sides, 1 translations, else
  // sources. GetSelectionKind: 0 none or whole sentences, 2 across
  // sentences, 3 in-line source, 1 otherwise. GetSelectedText: the text on
  // side (-1 the selection's), lines joined by CR LF, at most 2047 bytes;
  // its length, -1 without a selection.
  int SetSelection(std::uint32_t s1, int p1, int d1, std::uint32_t s2, int p2, int d2, int mode);
  int SelectToCaret(std::uint32_t s, int place, int side, int mode);
  int SelectFromAnchor(std::uint32_t s, int place, int side, int mode);
  int SelectSentences(std::uint32_t first, std::uint32_t last, int mode);
  int ClearSelection();
  int SelectAll(int kind);
  std::uint16_t GetSelection(std::uint32_t* s1, int* p1, int* d1, std::uint32_t* s2, int* p2, int* d2) const;
  std::uint16_t GetSelectedSentences(std::uint32_t* first, std::uint32_t* last) const;
  std::uint16_t GetSelectionState() const;
  int GetSelectionKind() const;
  int GetSelectedText(std::string* text, int side);
  // One row, the text sides of sentences highlighted as a whole, and the
  // one-line forwards to store and phrase table the view uses.
  void PaintRow(int row);
  void PaintSentenceMarks(std::uint32_t first, int count, int highlight);
  HFONT__* GetFont() const { return font_; }
  void ClearUndoState() { store_.ClearUndoState(0); }
  void SetTypingUndoState() { store_.SetUndoState(1); }
  int CommitLine() { return store_.CommitLine(); }
  int GetCharCell(std::uint32_t s, int pos, CharCell* cell, int side) const {
    return store_.GetCharCell(static_cast<int>(s), pos, cell, side);
  }
  int BuildPhraseSpec(std::uint32_t s, common::RangeMarks* marks) { return phrases_.BuildPhraseSpec(static_cast<int>(s), marks); }
  int GetTagEntry(std::uint32_t s, int k, char* tag, std::size_t tagSize, char* rest, std::size_t restSize) const {
    return phrases_.GetTagEntry(static_cast<int>(s), k, tag, tagSize, rest, restSize);
  }
  // By character positions: SetCaret puts the caret after character
  // min(pos, length) and scrolls it into view (nothing under the update
  // lock); SelectText selects count characters from pos (0 none; past the
  // last sentence: the end of the last) with the caret before them;
  // EnsureVisible shows a position without moving the caret (mode 1: its
  // sentence on row 1; else as little scrolling as will do);
  // HitTestPosition is HitTest with the position clamped to the line.
  int SetCaret(std::uint32_t s, int pos, int side);
  int SelectText(std::uint32_t s, int pos, int count, int side);
  int EnsureVisible(std::uint32_t s, int pos, int side, int mode);
  int HitTestPosition(int x, int y, std::uint32_t* s, int* pos);
  int PositionToPoint(std::uint32_t s, int pos, int side, int* x, int* y);
  // Correspondence: spans as the server's record (counts, then byte offset
  // and length per span, source first); read back in characters.
  void SetCorrespondence(std::uint32_t s, const std::int16_t* spans);
  void HideCorrespondence();
  std::uint32_t GetCorrespondence(std::int16_t* spans) const;
  // The sentence being translated.
  void SetActiveSentence(std::uint32_t s);
  void ClearActiveSentence(int force);
  std::uint32_t GetActiveSentence() const { return active_; }
  // Whole repaints done so far (an update lock defers them to its end).
  int RepaintCount() const { return repaints_; }
  // Rows the last repaint painted: only those whose picture changed.
  int RowsRepainted() const;

  // Geometry, caret and scrolling.
  int RowFromY(int y, int mode) const;
  int SentenceFromY(int y, std::uint32_t* sentence) const;
  int PointToPlace(int x, std::uint32_t s, int row, int side, int* place);
  int HitTest(int x, int y, std::uint32_t* sentence, int* place);
  int PlaceToPoint(std::uint32_t s, int place, int side, int* x, int* y);
  int ScrollPlaceIntoView(std::uint32_t s, int place, int side);
  int EnsureCaretVisible();
  int MoveCaret(std::uint32_t s, int pos, int side);
  int GetCaret(std::uint32_t* s, int* pos, int* side) const;
  int ScrollLines(int rows);
  int ScrollPage(int direction);
  int ScrollToSentence(std::uint32_t s);
  void OnVScroll(int code, int pos);

  // Input handlers.
  void OnPaint();
  void OnChar(UINT c, UINT repeat, UINT flags);
  void OnKeyDown(UINT vk, UINT repeat, UINT flags);
  void OnLButtonDown(UINT keys, CPoint pt);
  void OnLButtonUp(UINT keys, CPoint pt);
  void OnSetFocus(CWnd* old);
  void OnKillFocus(CWnd* next);
  LRESULT OnVScrollMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnMouseMoveMessage(WPARAM wParam, LPARAM lParam);

  SentenceStore& Store() { return store_; }
  PhraseTable& Phrases() { return phrases_; }
  DisplayLayout* Layout() { return layout_.get(); }
  int TextLeft(int side) const;

  // ---- documents: the work store, the HTML flag, sentence information ----
  // The work store is opened at creation for the server client's id (none
  // without a client); a failed open shows 40014 and leaves the control
  // without one.
  WorkStore* Work() const { return work_; }
  int GetHtmlFlag() const { return htmlFlag_; }
  void SetHtmlFlagValue(int flag) { htmlFlag_ = flag ? 1 : 0; }
  // Keeps a sentence's translation information (length bytes) and the
  // phrase marks the translation returned (both 200-byte RangeMarks
  // buffers: as sent, as mapped onto the translation) in its work record;
  // the marks are also put on the translation's characters. Length 0 and
  // null buffers clear the record. 0 or a negative code.
  int StoreSentenceInfo(std::uint32_t s, long length, const std::uint8_t* info, const std::uint8_t* sourceMarks,
                        const std::uint8_t* translationMarks);
  // Reads them back: the sentence's value word, the information (into a
  // buffer of 10,240 bytes) and its length, both sides' marks as RangeMarks
  // buffers (null: not wanted). 0 or a negative code.
  int LoadSentenceInfo(std::uint32_t s, std::int16_t* kind, long* length, std::uint8_t* info,
                       std::uint8_t* sourceMarks, std::uint8_t* translationMarks);
  // Empties the document and starts a fresh work file; mode 1 leaves it
  // without sentences and only repaints, any other mode gives it one empty
  // sentence with the caret on it.
  void ResetContents(int mode);
  // The paragraph number of a sentence's work record, kNoParagraph without
  // one.
  static constexpr int kNoParagraph = -0x10000;
  int SentenceParagraph(std::uint32_t s);
  // One side as HTML: an HTML document's head, its sentences with their
  // tags and paragraph markup, its tail; a plain document with "<P>" at
  // new paragraphs and headings as "<h4>". 0 or a negative code.
  virtual int ExportHtml(const char* path, int side);
  // The side's text of sentence s with its HTML tags put back.
  std::string TaggedText(std::uint32_t s, int side);

  // ---- text into the control ----
  // Each takes length bytes of data, or with length 0 or less the file
  // named by data, and inserts after sentence `after` (an empty sentence
  // there is replaced); the number of sentences inserted. Plain text cut
  // into sentences; a text file that may be HTML; bilingual text (format 0
  // from its first line, 1 translated pairs locked, 2 alternate lines);
  // one line a sentence on one side.
  int SetQuoteChars(int strip, const char* chars);
  // The quote characters an import strips from line starts; null when off.
  const char* StrippedQuoteChars() const { return stripQuotes_ && !quoteChars_.empty() ? quoteChars_.c_str() : nullptr; }
  virtual int InsertText(int length, const char* data, std::uint32_t after, int flag);
  virtual int InsertTextFile(const char* path, std::uint32_t after);
  virtual int InsertBilingualText(int length, const char* data, std::uint32_t after, int format);
  virtual int InsertLines(int length, const char* data, std::uint32_t after, int side);
  int InsertFile(const char* path, std::uint32_t after) { return InsertBilingualText(-1, path, after, 0); }

 protected:
  EditMessages* messages_;
  // Replaces the file at path with out; the status text okId, or a beep,
  // failId in the status line and a warning box, and -1.
  int WriteExport(const char* path, const std::string& out, unsigned okId, unsigned failId);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowTextCaret(int show);
  void PlaceCaret();
  int CaretRowEnd(const CaretRecord& c);
  void MoveHorizontal(int dir, bool shift, bool ctrl);
  void MoveVertical(int dir, bool shift);
  void ExtendSelectionTo(const CaretRecord& to);
  void MoveOrExtend(const CaretRecord& to, bool shift);
  void SpreadMarking(const CaretRecord& caret, int pos, int from);
  void ChangedFrom(std::uint32_t s);
  int TextWidth(std::uint32_t s, int side, int from, int to);
  int InsertLines(const std::string& text, int side, int privateValue);
  std::string LineText(std::uint32_t s, int side) const;
  void ExportRange(int* first, int* last) const;

  EditMessages defaultMessages_;
  CWnd* owner_ = nullptr;
  std::uint16_t style_ = 0;
  int margins_[4] = {0, 0, 0, 0};
  int updateLock_ = 0;
  SentenceStore store_;
  PhraseTable phrases_{&store_};
  std::unique_ptr<FontMeasurer> measurer_;
  std::unique_ptr<DisplayLayout> layout_;
  std::unique_ptr<EditPainter> painter_;
  HFONT__* font_ = nullptr;
  int caretShown_ = 0;
  bool hasFocus_ = false;
  CaretRecord anchor_;
  int dragMode_ = -1;
  unsigned pendingLead_ = 0;   // a lead byte waiting for its trail byte, per control
  bool docModified_ = false;
  unsigned clipFormat_ = 0;
  int searchFlags_ = kFindForward;
  std::string findText_, replaceText_;
  CFindReplaceDialog* findDialog_ = nullptr;   // deletes itself when its window goes
  bool InlineSelectionText(LineString* text) const;
  int repaints_ = 0;
  void DragStep();
  void SelectSentenceRange(std::uint32_t a, std::uint32_t b);
  unsigned timer_ = 0;
  int lastRegion_ = 0;
  int lockPress_ = -1;
  int mouseX_ = -1, mouseY_ = -1;
  int SelectBetween(std::uint32_t s, int place, int side, const CaretRecord& other, int mode);
  std::uint32_t active_ = 0;
  // Documents.
  void OpenWorkStore();
  void CloseWorkStore();
  struct InsertRun;
  int RunInsertion(int length, const char* data, std::uint32_t after, unsigned openFailId,
                   const std::function<void(InsertRun&)>& body);
  bool InsertImported(InsertRun& run, LineString& source, LineString& translation, const SentenceItem& item,
                      std::int16_t key, std::int16_t tagList);
  bool InsertParagraphs(InsertRun& run, Segmenter* seg, Paragraph* p, bool html);
  int InsertSegmented(int length, const char* data, std::uint32_t after, bool file, unsigned openFailId);
  WorkStore* work_ = nullptr;
  int htmlFlag_ = 0;
  bool stripQuotes_ = false;
  std::string quoteChars_ = ">|";
};

}  // namespace textlib
