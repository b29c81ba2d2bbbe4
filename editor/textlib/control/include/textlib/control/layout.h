// DisplayLayout: what the editor control shows, as display rows.
//
// The client area is divided into a lock column, a number column and one or
// two text columns; every sentence is wrapped into sub-lines that fit them.
// Only the visible rows (plus row 0 just above and row rows + 1 just below)
// are laid out; the wrap table of one sentence at a time is cached. The
// layout never paints and never measures: widths come from the measurer the
// control gives it (its normal font). It also holds the caret, the selection
// and the word-correspondence display.
//
// Caret places: character position p (1-based, the caret before character
// p) is (place + 1) / 2; an even place 2p is at the start of the row that
// holds p, an odd place 2p - 1 at the end of the row of p - 1.
#pragma once
#include <cstdint>
#include <vector>

#include "textlib/linestring.h"
#include "textlib/sentencestore.h"

namespace textlib {

// Style bits of the control that the layout obeys.
enum LayoutStyle : std::uint16_t {
  kStyleBorder = 0x01,
  kStyleWordWrap = 0x02,
  kStyleTabSwitchesSides = 0x04,
  kStyleEmptyTranslation = 0x08,
  kStyleNumbers = 0x10,
  kStyleLocks = 0x20,
  kStyleTwoColumns = 0x40,
  kStyleBlankRow = 0x80,
};

// Widths of characters in the control's normal font (pixels).
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual int CharWidth(CharCode code) = 0;
};

// One display row: the sentence (0 none), its sub-line (-1 none) and the
// last character of the sub-line on each side (-1 no text on this row).
struct LayoutRow {
  std::uint32_t sentence = 0;
  std::int16_t subline = -1;
  std::int16_t sourceEnd = -1;
  std::int16_t translationEnd = -1;
  bool operator==(const LayoutRow&) const = default;
};

struct CaretRecord {
  std::uint32_t sentence = 1;
  std::uint16_t place = 1;
  std::int16_t side = 0;
  bool operator==(const CaretRecord&) const = default;
};

// One correspondence span in characters: first position and extent.
struct CharSpan {
  std::int16_t start = 0;
  std::int16_t extent = 0;
};

constexpr int kMaxCorrespondenceSpans = 10;
// Display bits the layout adds to an attribute word.
constexpr std::uint16_t kAttrSwapColours = 0x100;
constexpr std::uint16_t kAttrSelected = 0x200;
constexpr CharCode kTabCode = 0x0900;   // the single-byte tab

struct LayoutMetrics {
  int charWidth = 8;
  int lineHeight = 16;
  int spacing = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  int margin = 3;
  int tabWidth = 8;
};

class DisplayLayout {
 public:
  DisplayLayout(SentenceStore* store, TextMeasurer* measurer, std::uint16_t style, const LayoutMetrics& m);

  // Geometry. 0 when nothing changed, 1 when the rows were refilled.
  int SetClientSize(int width, int height);
  int SetMetrics(int charWidth, int lineHeight, int spacing);
  std::uint16_t Style() const { return style_; }
  const LayoutMetrics& Metrics() const { return m_; }
  int Pitch() const { return m_.lineHeight + (m_.spacing < 0 ? 0 : m_.spacing); }
  int LockWidth() const { return lockWidth_; }
  int NumberWidth() const { return numberWidth_; }
  int SourceWidth() const { return sourceWidth_; }
  int TranslationWidth() const { return translationWidth_; }
  int VisibleRows() const { return rows_; }
  bool WordWrap() const { return (style_ & kStyleWordWrap) != 0; }
  bool TwoColumns() const { return (style_ & kStyleTwoColumns) != 0; }

  // Rows, index clamped to 0..rows + 1.
  const LayoutRow& Row(int r) const;
  std::uint32_t GetRowSentence(int r) const { return Row(r).sentence; }
  int GetRowSubline(int r) const { return Row(r).subline; }
  int GetRowSourceEnd(int r) const { return Row(r).sourceEnd; }
  int GetRowTranslationEnd(int r) const { return TwoColumns() ? Row(r).translationEnd : -1; }
  // The last visible row that shows a sentence, and its index (0 and -1 none).
  std::uint32_t GetLastRow(int* index) const;

  // Wrapping: the characters of one side that fit in width pixels (0 when
  // the first does not fit); the sentence's rows, its wrap table cached.
  int FitLine(int width, const CharCode* codes, int count);
  int CountSentenceRows(std::uint32_t sentence);
  // Sub-line k (1-based, clamped) of the cached sentence; false when empty.
  bool GetWrapEntry(int k, std::int16_t* sourceEnd, std::int16_t* translationEnd) const;
  int WrapCount() const { return static_cast<int>(wrap_.size()); }
  void ResetWrapTable() { wrapSentence_ = 0; wrap_.clear(); }

  // Scrolling: negative on failure, 0 nothing moved, positive rows changed.
  int FillRows(std::uint32_t sentence, int subline);
  int ShowAtBottom(std::uint32_t sentence, int subline);
  int ScrollRows(int n);
  int ScrollPage(int direction);
  int RefillFrom(std::uint32_t sentence);
  void FindTopForBottom(std::uint32_t sentence, int subline, std::uint32_t* outSentence, int* outSubline);

  // Caret.
  void SetCaret(std::uint32_t sentence, int place, int side);
  const CaretRecord& Caret() const { return caret_; }
  int CaretPosition() const { return (caret_.place + 1) / 2; }
  void ResetCaret() { caret_ = CaretRecord{}; }

  // Selection: 0 unchanged, 1 new, 2 replaced, -1 cleared.
  int SetSelection(const SelectionPoint& a, const SelectionPoint& b, int mode);
  int ClearSelection();
  const SelectionRecord& Selection() const { return sel_; }
  static std::uint16_t ClassifySelection(const SelectionPoint& a, const SelectionPoint& b);

  // Correspondence: pairs[0] = (source count, translation count), then
  // (byte offset, byte length) per span, source spans first.
  void SetCorrespondence(std::uint32_t sentence, const std::int16_t* pairs);
  void ClearCorrespondence();
  std::uint32_t CorrespondenceSentence() const { return corrSentence_; }
  int CorrespondenceCount(int side) const { return side == 0 ? corrSource_ : corrTranslation_; }
  CharSpan CorrespondenceSpan(int side, int i) const { return spans_[(side == 0 ? 0 : corrSource_) + i]; }

  std::uint16_t GetDisplayAttr(std::uint16_t attr, std::uint32_t sentence, int pos, int side) const;
  void ResetMarks();

  // Tabs: x after code c placed at x (pixels from the row's text start); a
  // tab reaches the next multiple of the tab width in average characters,
  // the same for wrapping, painting and hit tests.
  int Advance(int x, CharCode c);
  // Horizontal scrolling, only without word wrap: the text's pixel offset.
  static constexpr int kHorzRange = 20000;
  int HorzPosition() const { return WordWrap() ? 0 : hpos_; }
  // Clamped to 0..kHorzRange; 1 when it moved.
  int SetHorzPosition(int pos);

 private:
  void ComputeColumns();
  int CountRows() const;
  void Resize();
  // Columns and rows again for new metrics, keeping the first row's sub-line.
  void Relayout();
  // The row for sub-line k of sentence s (the wrap table of s computed).
  LayoutRow RowFor(std::uint32_t s, int k);
  LayoutRow NextRow(const LayoutRow& r);
  LayoutRow PrevRow(const LayoutRow& r);
  void AddWrapEntry(std::uint32_t sentence, std::int16_t sourceEnd, std::int16_t translationEnd);

  SentenceStore* store_;
  TextMeasurer* measurer_;
  std::uint16_t style_;
  LayoutMetrics m_;
  int lockWidth_ = 0, numberWidth_ = 0, sourceWidth_ = 0, translationWidth_ = 0;
  int rows_ = 0;
  std::vector<LayoutRow> row_;   // 0..rows + 1
  std::uint32_t wrapSentence_ = 0;
  struct WrapEntry {
    std::int16_t source, translation;
  };
  std::vector<WrapEntry> wrap_;
  LineString line_;
  CaretRecord caret_;
  SelectionRecord sel_;
  std::uint32_t corrSentence_ = 0;
  int corrSource_ = 0, corrTranslation_ = 0;
  CharSpan spans_[kMaxCorrespondenceSpans];
  int hpos_ = 0;
};

}  // namespace textlib
