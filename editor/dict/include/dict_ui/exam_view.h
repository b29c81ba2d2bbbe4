// The example viewer: a read-only text window that shows the look-up
// service's current result page. Result lines wrap to the window width
// (Shift-JIS aware), each kind in its own font, colour and indent, with a
// mark column at the left. The user selects with the mouse (drag with
// automatic scrolling, double-click for a word, a mark click for a whole
// entry), copies, pages, and acts on an entry through its mark: an English
// example's mark inserts the pair into the document, a user example's mark
// deletes it from the user example dictionary.
//
// The window is one of the UI core's own (class "WelmExamView"), a child of
// the example-search dialog; what it asks of the dialog goes through
// CExamViewOwner.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dict/lookup.h"
#include "platform/ui/winuser.h"

namespace dict {

// One display line: a piece of a result line.
struct ExamLineItem {
  int line = 0;            // result line, from 1
  int offset = 0;          // first byte of the piece in the line's text
  std::int16_t length = 0;
  std::int16_t kind = 0;   // the result line's kind; -1 for an empty line
  std::int16_t piece = 1;  // 1 for the first piece of a result line
};

// Kind of the display line that marks a page cut at the table's limit.
constexpr std::int16_t kLineCut = -100;
constexpr const char* kCutText = "（これ以上の行は表示できません）";

// What the layout needs of the view: the text width, the indent unit, the
// italic extra and the width of a run in a font (0 normal, 1 bold, 2 italic,
// 3 underline).
struct ExamMetrics {
  int textWidth = 0;
  int indentUnit = 0;
  int italicExtra = 0;
  std::function<int(const char* s, int len, int font)> measure;
};

// How a kind is drawn.
struct ExamKindStyle {
  int font;        // 0 normal, 1 bold, 2 italic, 3 underline
  int indent;      // in indent units
  bool clickable;  // the mark can be pressed (regardless of the status)
};
ExamKindStyle ExamStyleOf(int kind);
bool IsBreakChar(unsigned char c);

class ExamLineTable {
 public:
  static constexpr int kFirstCapacity = 1000;
  static constexpr int kGrowth = 1000;
  static constexpr int kMaxLines = 19998;

  // Lays out result lines first..last of `list`. A page over kMaxLines
  // display lines keeps what fits and ends with a cut line (Cut() is then
  // true); a line that cannot be broken (a character wider than its room)
  // empties the table and returns -1.
  int Rebuild(const CDicLineList& list, int first, int last, const ExamMetrics& m);
  int LayoutLine(const CDicLineList& list, int line, const ExamMetrics& m);
  void Clear() { items_.clear(); cut_ = false; }
  int Count() const { return static_cast<int>(items_.size()); }
  bool Cut() const { return cut_; }
  // Display line n from 1.
  const ExamLineItem& Item(int n) const { return items_[static_cast<std::size_t>(n - 1)]; }
  int Capacity() const { return capacity_; }

 private:
  int Append(const ExamLineItem& item);
  std::vector<ExamLineItem> items_;
  int capacity_ = 0;
  bool cut_ = false;
};

// What the viewer asks of its dialog.
class CExamViewOwner {
 public:
  virtual ~CExamViewOwner() = default;
  // The mark of an English example was clicked: put the pair in the document.
  virtual void InsertExample(const char* japanese, const char* english) = 0;
  // Commands the viewer forwards (1126, 1127, 32969, 32835) and 1139 (search
  // the user dictionary again after a deletion).
  virtual void OnViewCommand(unsigned id) = 0;
  virtual bool AskYesNoText(const char* text) = 0;
  virtual void MessageBoxWarningText(const char* text) = 0;
};

struct ExamPoint {
  int line = 0;   // display line, 0: none
  int column = 1; // byte column from 1
  int dbl = 0;    // the character there is double-byte
};

class CExamView {
 public:
  CExamView();
  ~CExamView();
  CExamView(const CExamView&) = delete;
  CExamView& operator=(const CExamView&) = delete;

  // Creates the child window (id 103 in the dialog) at rc of parent.
  bool Create(HWND parent, const RECT& rc, int id = 103);
  void Init(CExamViewOwner* owner, CDicLookup* lookup, const LOGFONTA& font);
  void SetViewFont(const LOGFONTA& font);
  int Relayout(bool rebuild);
  void Refresh();
  void ResetSelection(bool repaint);
  // The selected text, pieces joined without separators (at most 1024
  // bytes); empty without a selection or without result lines.
  std::string GetSelectedText() const;
  // Whether the user made the selection (drag, double-click, select-all, a
  // mark press): a click's one-character caret does not count.
  bool HasUserSelection() const { return userSelection_ && sel_[0].line > 0; }
  void Copy();
  void SelectAll();
  // Selects the word at (display line, column); false when there is none.
  bool SelectWord(int line, int column);
  void ScrollBy(int n);
  void Paint(int top);
  // The context menu (163) at a screen point: copy greyed without lines or
  // selected text, search always greyed, select-all without lines, the page
  // commands without such a page. The chosen command is carried out.
  void OnContextMenu(int x, int y);
  // The cursor over a client point: 171 (a hand) over link text and over a
  // clickable mark from the second display line on, 189 (a cross) over the
  // mark of a user example, else 0 (the arrow).
  int CursorAt(int x, int y) const;
  // The enabled state the context menu gives a command.
  bool MenuItemEnabled(unsigned id) const;

  HWND hwnd() const { return hwnd_; }
  const ExamLineTable& Lines() const { return table_; }
  int TopLine() const { return top_; }
  int VisibleLines() const { return visible_; }
  int LineHeight() const { return lineHeight_; }
  int MarkWidth() const { return markWidth_; }
  int TextLeft(int kind) const { return markWidth_ + 2 + indentUnit_ * ExamStyleOf(kind).indent; }
  // Selection start and end (start earlier), the end column including the
  // double-byte flag; line 0 when there is none.
  void Selection(ExamPoint* start, int* endLine, int* endColumn) const;
  // The text the copy command puts on the clipboard (pieces joined by CR LF).
  std::string CopyText() const;
  // Which result list the view shows.
  const CDicLineList* List() const;

  LRESULT WindowProc(HWND h, unsigned msg, WPARAM wp, LPARAM lp);
  static constexpr std::uintptr_t kScrollTimer = 1;

 private:
  ExamMetrics Metrics(HDC dc) const;
  void UpdateMetrics();
  int TextWidth(HDC dc, const char* s, int len, int font) const;
  const char* PieceText(const ExamLineItem& it) const;
  void PaintLine(HDC dc, int windowLine);
  void PaintAll(HDC dc);
  void PaintBlank(HDC dc);
  void DrawMark(HDC dc, const ExamLineItem& it, int y, bool pressed);
  void Repaint();
  int LineFromY(int y) const;
  ExamPoint ColumnFromX(int line, int x) const;
  void SelectEntry(int line);
  bool MarkClickable(int kind) const;
  void OnButtonDown(int x, int y);
  void OnMouseMove(int x, int y);
  void OnButtonUp(int x, int y);
  void OnDoubleClick(int x, int y);
  void OnKeyDown(unsigned vk);
  void OnVScroll(int code, int pos);
  void OnSize(int cx, int cy);
  void DragTo(int x, int y);
  void UpdateScrollBar();
  std::string EnglishOfLine(int line) const;
  std::string JapaneseOfLine(int line) const;
  int SelectionStartIndex() const;

  HWND hwnd_ = 0;
  CExamViewOwner* owner_ = nullptr;
  CDicLookup* lookup_ = nullptr;
  ExamLineTable table_;
  ExamPoint sel_[2];
  bool userSelection_ = false;
  HFONT fonts_[4] = {};
  COLORREF colors_[16] = {};
  std::uintptr_t timer_ = 0;
  bool timerFired_ = false;
  ExamPoint anchor_;
  int pressedKind_ = 0;
  int pressedState_ = -1;
  ExamPoint drag_;
  bool linkMode_ = false;
  int lastX_ = 0, lastY_ = 0;
  int clientW_ = -1, clientH_ = -1;
  int markWidth_ = 0;
  int top_ = 1;
  int visible_ = 1;
  int lineHeight_ = -1;
  int boldOverhang_ = 0, italicOverhang_ = 0, italicExtra_ = 0;
  int textWidth_ = 0;
  int indentUnit_ = 0;
  bool focus_ = false;
  bool inRelayout_ = false;
  bool layoutFailed_ = false;
};

}  // namespace dict
