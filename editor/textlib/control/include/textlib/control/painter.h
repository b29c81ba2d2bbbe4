// EditPainter: draws the editor control's rows on a device context of the
// platform UI: lock cells with padlocks, sentence numbers, both text sides
// in runs of equal display attribute, the selection, the correspondence
// spans and the column separators.
//
// Brushes and pens live for one call; the font is the caller's and must
// outlive the painter's use of it. The header carries no
// GDI types so that window code on the class library can hold a painter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "textlib/control/layout.h"

struct HDC__;
struct HFONT__;

namespace textlib {

// The control's colour table (0xBBGGRR values).
enum ColourEntry {
  kColBlack = 0,
  kColRed = 1,
  kColWindowText = 2,
  kColHighlightText = 3,
  kColLightGrey = 4,
  kColPhrase1 = 5,   // "F1": background of level-1 phrases
  kColStay = 6,      // text of phrases with attribute bits 0x3000
  kColHtml = 7,      // text of phrases with attribute bits 0xC000
  kColPhrase2 = 10,  // "F2": background of level-2 phrases
  kColGrey = 11,
  kColHighlight = 12,
  kColWindow = 13,
  kColWhite = 15,
  kColourCount = 16,
};

// Widths from a font on a memory device context, cached per character.
class FontMeasurer : public TextMeasurer {
 public:
  FontMeasurer();
  ~FontMeasurer() override;
  FontMeasurer(const FontMeasurer&) = delete;
  FontMeasurer& operator=(const FontMeasurer&) = delete;
  // Selects the font (not owned; null: the device context's default).
  void SetFont(HFONT__* font);
  int CharWidth(CharCode code) override;
  int LineHeight();
  int AverageWidth();

 private:
  HDC__* dc_;
  std::vector<std::int16_t> widths_;   // per code; -1 not measured yet
};

class EditPainter {
 public:
  EditPainter(SentenceStore* store, DisplayLayout* layout, TextMeasurer* measurer, std::uint16_t style);
  ~EditPainter();
  EditPainter(const EditPainter&) = delete;
  EditPainter& operator=(const EditPainter&) = delete;

  void SetFont(HFONT__* font) {
    font_ = font;
    Forget();
  }
  std::uint32_t Colour(int entry) const { return colours_[entry & 0xF]; }
  void SetColour(int entry, std::uint32_t colour);
  void SetActiveSentence(std::uint32_t s) { active_ = s; }

  // Rows from firstRow to the last visible one, then the separators.
  void Redraw(HDC__* dc, int firstRow);
  void PaintRow(HDC__* dc, int row);
  void PaintBackground(HDC__* dc);
  void PaintSeparators(HDC__* dc);
  // Lock cells (highlighted on the rows of sentence) and number cells
  // (highlighted on the rows of first .. first + count - 1).
  void PaintLockMarks(HDC__* dc, std::uint32_t sentence, int highlight);
  void PaintSentences(HDC__* dc, std::uint32_t first, int count, int highlight);
  // Both text sides of the rows of first .. first + count - 1 highlighted as
  // a whole (or not); the other rows as they are, with highlight 1, and the
  // later sentences' rows, with 0.
  void PaintSentenceMarks(HDC__* dc, std::uint32_t first, int count, int highlight);

  // ---- repainting only what changed ----
  // The painter remembers the picture it last drew whole, one key per row
  // (what the row shows, wherever it stands) and one for what every row
  // depends on (geometry, font, colours, selection, correspondence). A
  // repaint then paints only the rows whose key changed, after moving the
  // rows that only moved (a scroll) by a copy. Any other painting, and a
  // window painted over, forget the picture: the next repaint is whole.
  struct RepaintPlan {
    bool whole = true;        // background, every row, separators
    int shift = 0;            // > 0: the picture moves up by that many rows first; < 0: down
    std::vector<int> rows;    // the rows to paint, ascending (when not whole)
    std::uint64_t frame = 0;  // the keys the picture will have
    std::vector<std::uint64_t> keys;   // [row], 1..visible rows
  };
  RepaintPlan PlanRepaint();
  // Carries a plan out on a DC that may be limited to RepaintBands.
  void Repaint(HDC__* dc, const RepaintPlan& plan);
  // The client y ranges [top, bottom) the plan changes.
  std::vector<std::pair<int, int>> RepaintBands(const RepaintPlan& plan) const;
  void Remember(RepaintPlan&& plan);
  void Forget() { picture_.clear(); }
  // Rows the last Repaint painted (tests).
  int RowsRepainted() const { return rowsRepainted_; }

 private:
  std::uint64_t FrameKey() const;
  std::uint64_t RowKey(int row);
  std::uint64_t pictureFrame_ = 0;
  std::vector<std::uint64_t> picture_;   // [row]; empty: nothing remembered
  int rowsRepainted_ = 0;

  struct Cell {
    int top, bottom;   // the row's part of the columns, extended at the window's edges
  };
  Cell RowCell(int row) const;
  int RowTop(int row) const { return (row - 1) * layout_->Pitch() + layout_->Metrics().margin; }
  void PaintLockCell(HDC__* dc, int row, std::uint32_t number, bool highlight);
  void PaintNumberCell(HDC__* dc, int row, std::uint32_t number, bool highlight);
  void PaintTextRow(HDC__* dc, int row, std::uint32_t s, int side, int start, int end, bool highlight);
  void SetTextColours(HDC__* dc, std::uint16_t attr, bool highlight);
  void Fill(HDC__* dc, int l, int t, int r, int b, int entry);
  int SublineStart(std::uint32_t s, int subline, int side);
  bool InSentenceRange(std::uint32_t s) const;

  SentenceStore* store_;
  DisplayLayout* layout_;
  TextMeasurer* measurer_;
  std::uint16_t style_;
  HFONT__* font_ = nullptr;
  std::uint32_t active_ = 0;
  std::uint32_t colours_[kColourCount];
  LineString line_;
  std::string text_;   // the run being collected, Shift-JIS
};

}  // namespace textlib
