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
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxcdlg.h"
#include "platform/afx/afxwin.h"
#include "textlib/control/layout.h"
#include "textlib/phrasetable.h"
#include "textlib/sentencestore.h"

struct HFONT__;
struct LOGFONTA;

namespace textlib {

class EditPainter;
class FontMeasurer;

// Where the control's user messages go (string numbers of the editor's table).
class EditMessages {
 public:
  virtual ~EditMessages() = default;
  virtual void Beep();
  virtual void Status(unsigned id, std::initializer_list<long> args = {}) { (void)id, (void)args; }
  // A status text whose last argument is a string (a tag's name).
  virtual void StatusText(unsigned id, std::initializer_list<long> args, const char* text) { (void)text, Status(id, args); }
  virtual void ClearStatus() {}
  virtual int Box(unsigned id, unsigned style) { (void)id, (void)style; return 0; }
  virtual void WaitCursor(bool on) { (void)on; }
};

// The translation-server client as the control sees it.
class EditServer {
 public:
  virtual ~EditServer() = default;
  virtual long GetClientId() = 0;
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
  kMsgDeleted = 40061,
  kMsgCopied = 40062,
  kMsgPasted = 40063,
  kMsgCopyFailedStatus = 40066,
  kMsgPasteFailed = 40067,
  kMsgDeleteFailed = 40065,
  kMsgNoEditorMemory = 40074,
};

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
  // Copies one side as Shift-JIS into buffer (at least 1025 bytes).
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
  // The store's last step taken back; the caret goes where it ended.
  int CanUndo() const { return store_.GetUndoState(); }
  int Undo();

  // Export, each file replaced atomically: one side of sentences first to
  // last (0 counts as 1, last capped at the count), or both sides as pairs;
  // 0 or a negative code. The side's lines with "\r\n" into a buffer of
  // size bytes (always terminated) or, with size 0 or less, into the file
  // named by buffer; the bytes produced.
  int ExportText(const char* path, int side, int first, int last);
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

 protected:
  EditMessages* messages_;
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
};

}  // namespace textlib
