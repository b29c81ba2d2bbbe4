/*
 * Cuts a range of sentences into pages of measured lines and draws those pages on a device
 * context. PrintJob::Begin makes the fonts, works out the text column and calls Paginate, which
 * stores byte counts per line, not text. DrawPage loads the text again and walks it by those
 * counts, so the text must not change between Begin and DrawPage. The functions at the top give
 * the range dialog its starting values and correct its numbers.
 */
#include "editor_app/print_layout.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "textlib/sjis.h"

namespace editor {

// ---- the range dialog --------------------------------------------------------------

PrintRange InitPrintRange(unsigned selectionState, unsigned selFirst, unsigned selLast, unsigned sentenceCount) {
  PrintRange r;
  // Only the low byte counts. State 1 gives the source, 2 the translation, and 3 or 4 both, since
  // the two bits are then equal.
  unsigned state = selectionState & 0xFF;
  if (state == 0 || state == 0x20) {
    r.content = kPrintBoth;
    r.range = 0;
    r.first = 1;
    r.last = sentenceCount;
    return r;
  }
  r.range = 1;
  r.first = selFirst;
  r.last = selLast;
  bool source = state & 0x1, translation = state & 0x2;
  // Whole sentences chosen in the number column (state 4) hold both sides.
  if (source == translation) r.content = kPrintBoth;
  else r.content = source ? kPrintSource : kPrintTranslation;
  return r;
}

// Reads leading digits and stops at the first other character or after kPrintNumberChars: "12a"
// gives 12. An empty field gives 0, which the clamps raise to 1.
unsigned ParsePrintNumber(const char* text) {
  unsigned v = 0;
  for (int i = 0; i < kPrintNumberChars && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    v = v * 10 + static_cast<unsigned>(text[i] - '0');
  return v;
}

unsigned ClampFirstNumber(unsigned value, unsigned sentenceCount, unsigned lastNumber) {
  if (value > sentenceCount) value = sentenceCount;
  if (value == 0) value = 1;
  // This test comes last, so the other end of the range wins over the value: 8 with a last number
  // of 5 becomes 5.
  if (value > lastNumber) value = lastNumber;
  return value;
}

unsigned ClampLastNumber(unsigned value, unsigned sentenceCount, unsigned firstNumber) {
  if (value > sentenceCount) value = sentenceCount;
  if (value == 0) value = 1;
  if (value < firstNumber) value = firstNumber;
  return value;
}

// ---- lines -----------------------------------------------------------------------

namespace {

int unitBytes(const unsigned char* s, int pos) {
  // The byte after the lead is tested for zero first, so a lead byte at the very end counts as one
  // byte and the scan cannot step over the terminator.
  if (textlib::IsSjisLeadByte(s[pos]) && s[pos + 1] && textlib::IsSjisTrailByte(s[pos + 1])) return 2;
  return 1;
}

int extent(HDC dc, const char* s, int len) {
  SIZE sz;
  GetTextExtentPoint32A(dc, s, len, &sz);
  return sz.cx;
}

// A byte that belongs to an English word: single, not blank, not a break.
bool wordByte(unsigned char b) { return b > ' '; }

}  // namespace

// Returns how many bytes of text belong to the next line, with its line break included. For
// non-empty text the result is at least one byte, even when the first unit is too wide, so callers
// that loop until the text ends do finish. Empty text gives 0.
int PrintLineBytes(HDC dc, const char* text, int width) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  int pos = 0, total = 0, wordStart = 0;
  while (s[pos]) {
    int lb = textlib::LineBreakLength(text, pos);
    if (lb) return pos + lb;
    int n = unitBytes(s, pos);
    int w = extent(dc, text + pos, n);
    if (total + w >= width && pos > 0) {
      // The line ends before this unit: inside an English word, the word
      // moves to the next line when it fits there by itself.
      if (n == 1 && wordByte(s[pos]) && wordStart > 0 && wordStart < pos) {
        int end = pos;
        while (s[end] && unitBytes(s, end) == 1 && wordByte(s[end])) ++end;
        // With 10 units per letter and a width of 100, "hello world" overflows at the "l" of
        // "world". The word starts at byte 6 and measures 50, so the line ends there and the word
        // moves down whole. A word too wide for a line of its own is cut at pos instead.
        if (extent(dc, text + wordStart, end - wordStart) < width) return wordStart;
      }
      return pos;
    }
    total += w;
    pos += n;
    // A double-byte character, a blank or a control byte ends a word, so the next word can start
    // only after it. While wordStart is still 0 the word opens the line, and moving it would gain
    // nothing.
    if (n == 2 || !wordByte(s[pos - 1])) wordStart = pos;
  }
  return pos;
}

// ---- pages -----------------------------------------------------------------------

namespace {

// Appends lines to the last page and opens a new one when that is full. The page list must already
// hold a page, because add and used both read its back. The geometry is held by reference and must
// outlive the pager.
class Pager {
 public:
  Pager(const PrintGeometry& g, std::vector<PrintPage>* pages) : g_(g), pages_(pages) {}

  // Adds a line; a full page first opens the next one, starting where the
  // line starts.
  void add(const PrintLine& line, int sentence, int sourceDone, int translationDone) {
    if (static_cast<int>(pages_->back().lines.size()) >= g_.linesPerPage) {
      // The offsets are those before the new line is consumed, so DrawPage can resume in the
      // middle of a sentence that runs over from the page before.
      PrintPage next;
      next.sentence = sentence;
      next.sourceDone = sourceDone;
      next.translationDone = translationDone;
      next.lines.reserve(static_cast<std::size_t>(g_.linesPerPage));
      pages_->push_back(std::move(next));
    }
    pages_->back().lines.push_back(line);
  }
  int used() const { return static_cast<int>(pages_->back().lines.size()); }

 private:
  const PrintGeometry& g_;
  std::vector<PrintPage>* pages_;
};

// Sets each sentence in rows, source on the left and translation on the right, each cut to half
// the column. The longer side decides the number of rows; the finished side adds 0 bytes. The
// firstRow test gives a sentence with two empty sides one row, so its number is still printed.
void paginateBoth(HDC dc, const PrintText& text, const PrintGeometry& g, Pager& pager) {
  int half = g.columnWidth / 2;
  for (int n = g.first; n <= g.last; ++n) {
    std::string src = text.Sentence(n, 0), trn = text.Sentence(n, 1);
    int s = 0, t = 0;
    bool firstRow = true;
    while (firstRow || src[s] || trn[t]) {
      PrintLine line;
      line.sentence = firstRow ? n : -1;
      line.sourceBytes = src[s] ? PrintLineBytes(dc, src.c_str() + s, half) : 0;
      line.translationBytes = trn[t] ? PrintLineBytes(dc, trn.c_str() + t, half) : 0;
      pager.add(line, n, s, t);
      s += line.sourceBytes;
      t += line.translationBytes;
      firstRow = false;
    }
  }
}

void paginateOneSide(HDC dc, const PrintText& text, const PrintGeometry& g, Pager& pager) {
  int side = g.layout == kPrintTranslation ? 1 : 0;
  int indent = extent(dc, "    ", 4);
  // The indent is dropped when it would take more than a third of the column: an indent of 40
  // needs a column of at least 120.
  bool canIndent = g.columnWidth >= 3 * indent;
  int n = g.first;
  std::string para;
  while (n <= g.last) {
    int start = n;
    para.clear();
    int flags = text.Paragraph(side, &n, g.last, &para);
    if (n <= start) n = start + 1;   // a paragraph is at least its sentence
    // A heading gets a blank line above it, not at the top of a page and
    // not as a page's last line.
    if ((flags & (kParagraphHeading1 | kParagraphHeading2)) && pager.used() > 0 &&
        pager.used() + 1 < g.linesPerPage)
      pager.add(PrintLine{}, start, 0, 0);
    bool indented = (flags & kParagraphListItem) && canIndent;
    int width = indented ? g.columnWidth - indent : g.columnWidth;
    int done = 0;
    bool firstRow = true;
    while (firstRow || para[done]) {
      PrintLine line;
      // Only the first row carries the sentence number. The -1 on later rows tells DrawPage to go
      // on in the text it has loaded.
      line.sentence = firstRow ? start : -1;
      line.indented = indented;
      int bytes = para[done] ? PrintLineBytes(dc, para.c_str() + done, width) : 0;
      (side == 0 ? line.sourceBytes : line.translationBytes) = bytes;
      pager.add(line, start, side == 0 ? done : 0, side == 1 ? done : 0);
      done += bytes;
      firstRow = false;
    }
  }
}

}  // namespace

// Works on a corrected copy of the geometry, so the caller's stays as it was. Returns 0, or
// kPrintNoMemory with an empty page list. When the first sentence lies beyond the last, the result
// is one page without lines.
int Paginate(HDC dc, const PrintText& text, const PrintGeometry& geometry, std::vector<PrintPage>* pages) {
  PrintGeometry g = geometry;
  if (g.linesPerPage < 1) g.linesPerPage = 1;
  if (g.last > text.SentenceCount()) g.last = text.SentenceCount();
  if (g.first < 1) g.first = 1;
  try {
    // The first page must exist before the pager adds anything.
    pages->assign(1, PrintPage{g.first, 0, 0, {}});
    Pager pager(g, pages);
    if (g.layout == kPrintBoth) paginateBoth(dc, text, g, pager);
    else paginateOneSide(dc, text, g, pager);
  } catch (const std::bad_alloc&) {
    pages->clear();
    return kPrintNoMemory;
  }
  return 0;
}

// The division comes first and drops the remainder: 5 percent of 4961 is 5 * 49 = 245, and a width
// below 100 gives 0.
int DefaultPrintMargin(int marginPercent, int pageWidth) { return marginPercent * (pageWidth / 100); }

// ---- the job ---------------------------------------------------------------------

PrintJob::~PrintJob() { End(); }

// Runs from the destructor and at the start of Begin. Clearing the handles makes a second call
// harmless, as DeleteObject then has nothing to delete.
void PrintJob::End() {
  if (headerFont_) DeleteObject(headerFont_);
  if (bodyFont_) DeleteObject(bodyFont_);
  headerFont_ = bodyFont_ = nullptr;
  pages_.clear();
  ready_ = false;
}

// Prepares a job from scratch: whatever an earlier Begin left is released first. Returns 0 and
// sets ready_, or returns an error code with no pages, in which case DrawPage does nothing.
int PrintJob::Begin(HDC dc, const PrintText& text, const PrintSettings& settings) {
  End();
  layout_ = settings.layout;
  SetRect(&page_, 0, 0, settings.pageWidth > 0 ? settings.pageWidth : GetDeviceCaps(dc, HORZRES),
          settings.pageHeight > 0 ? settings.pageHeight : GetDeviceCaps(dc, VERTRES));
  // The order is left, top, right, bottom. A negative margin means the default, which is taken
  // from the page width for all four sides.
  for (int i = 0; i < 4; ++i)
    margins_[i] = settings.margins[i] >= 0 ? settings.margins[i]
                                           : DefaultPrintMargin(settings.marginPercent, page_.right);
  column_ = RECT{page_.left + margins_[0], page_.top + margins_[1], page_.right - margins_[2],
                 page_.bottom - margins_[3]};

  // Fonts scaled from the screen to the printer.
  int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  LOGFONTA header;
  // Multiplying before dividing keeps the precision: at 600 dpi against a 96 dpi screen, 13
  // becomes 7800 / 96 = 81.
  header.lfHeight = 13 * dpiY / settings.screenDpiY;
  header.lfCharSet = SHIFTJIS_CHARSET;
  std::snprintf(header.lfFaceName, sizeof header.lfFaceName, "%s", settings.systemFace.c_str());
  headerFont_ = CreateFontIndirectA(&header);
  // When the body face is the system face, the header's font is used for the body too, and the
  // size in the settings has no effect.
  if (std::strcmp(settings.bodyFont.lfFaceName, settings.systemFace.c_str()) == 0) {
    bodyFont_ = CreateFontIndirectA(&header);
  } else {
    LOGFONTA body = settings.bodyFont;
    body.lfHeight = body.lfHeight * dpiY / settings.screenDpiY;
    body.lfWidth = body.lfWidth * dpiX / settings.screenDpiX;
    bodyFont_ = CreateFontIndirectA(&body);
  }

  // Text metrics and extents depend on the selected font, so the header is measured first, then
  // the body. The body font stays selected through Paginate, whose line cuts must match what
  // DrawPage prints with the same font.
  HGDIOBJ old = SelectObject(dc, headerFont_);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  headerHeight_ = tm.tmHeight;
  SelectObject(dc, bodyFont_);
  GetTextMetricsA(dc, &tm);
  lineHeight_ = tm.tmHeight + tm.tmExternalLeading;
  if (lineHeight_ < 1) lineHeight_ = 1;
  numberWidth_ = layout_ == kPrintBoth ? extent(dc, "9999", 4) + tm.tmAveCharWidth / 2 : 0;
  listIndent_ = extent(dc, "    ", 4);

  // Two header heights are kept free at the top and bottom for the title, the page number and the
  // rules. The column that remains must be at least 40 by 40 device units, or the job ends with
  // kPrintBadPrinter.
  column_.top += 2 * headerHeight_;
  column_.bottom -= 2 * headerHeight_;
  column_.left += headerHeight_ / 2 + numberWidth_;
  column_.right -= headerHeight_;
  int rc = 0;
  if (column_.right - column_.left < 40 || column_.bottom - column_.top < 40) {
    rc = kPrintBadPrinter;
  } else {
    linesPerPage_ = (column_.bottom - column_.top) / lineHeight_;
    // Kept as a member because DrawPage passes it to Paragraph again; another end could give a
    // paragraph different text from the one measured.
    last_ = settings.last < text.SentenceCount() ? settings.last : text.SentenceCount();
    PrintGeometry g{layout_, settings.first, last_, column_.right - column_.left, linesPerPage_};
    rc = Paginate(dc, text, g, &pages_);
  }
  // The former font goes back on success and failure alike, so End can delete the job's fonts
  // while none of them is selected in dc.
  SelectObject(dc, old);
  if (rc != 0) {
    pages_.clear();
    return rc;
  }
  title_ = text.Title();
  ready_ = true;
  return 0;
}

// Draws all but the body: title, page number, time and rules. It leaves the header font selected,
// so DrawPage selects the body font after this call.
void PrintJob::drawHeader(HDC dc, int page) const {
  SelectObject(dc, headerFont_);
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, page_.left + margins_[0], margins_[1], title_.c_str(), static_cast<int>(title_.size()));
  // This equals column_.bottom, since Begin took the same margin and two header heights off the
  // page.
  int footY = page_.bottom - margins_[3] - 2 * headerHeight_;
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "Page: %d/%d", page, PageCount());
  TextOutA(dc, page_.left + margins_[0], footY, buf, n);

  char stamp[64];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int m = static_cast<int>(std::strftime(stamp, sizeof stamp, "%x  %X", &local));
  int pageWidth = extent(dc, buf, n), stampWidth = extent(dc, stamp, m);
  int right = page_.right - margins_[2];
  // The time shares the line with the page number and is left out when the two would meet. The
  // alignment returns to left because the body text is placed by its left edge.
  if (pageWidth + stampWidth < right - (page_.left + margins_[0])) {
    SetTextAlign(dc, TA_RIGHT);
    TextOutA(dc, right, footY, stamp, m);
    SetTextAlign(dc, TA_LEFT);
  }

  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  int topRule = margins_[1] + headerHeight_;
  MoveToEx(dc, page_.left + margins_[0], topRule, nullptr);
  LineTo(dc, page_.right - margins_[2], topRule);
  MoveToEx(dc, page_.left + margins_[0], footY, nullptr);
  LineTo(dc, page_.right - margins_[2], footY);
  if (layout_ == kPrintBoth) {
    int numberRule = column_.left - headerHeight_ / 4;
    // The translation starts 18 units after the middle of the column, and this rule runs halfway
    // through that gap.
    int middle = column_.left + (column_.right - column_.left) / 2 + 9;
    for (int x : {numberRule, middle}) {
      MoveToEx(dc, x, topRule, nullptr);
      LineTo(dc, x, footY);
    }
  }
  // The pen has to be out of the device context before it is deleted.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// Draws one page, counted from 1, without measuring anything again. A page out of range or a job
// that is not ready draws nothing.
void PrintJob::DrawPage(HDC dc, const PrintText& text, int page) const {
  if (!ready_ || page < 1 || page > PageCount()) return;
  HGDIOBJ old = SelectObject(dc, headerFont_);
  drawHeader(dc, page);
  SelectObject(dc, bodyFont_);

  const PrintPage& p = pages_[static_cast<std::size_t>(page - 1)];
  int width = column_.right - column_.left;
  int srcX = column_.left;
  int trnX = layout_ == kPrintBoth ? column_.left + width / 2 + 18 : column_.left;
  int side = layout_ == kPrintTranslation ? 1 : 0;

  // The page's first sentence (or paragraph) at the recorded offsets.
  std::string src, trn;
  int s = p.sourceDone, t = p.translationDone;
  auto load = [&](int n) {
    if (layout_ == kPrintBoth) {
      src = text.Sentence(n, 0);
      trn = text.Sentence(n, 1);
    } else {
      // Paragraph moves the number it is given, so it gets a copy.
      int at = n;
      std::string para;
      text.Paragraph(side, &at, last_, &para);
      (side == 0 ? src : trn) = para;
      (side == 0 ? trn : src).clear();
    }
  };
  // Needed for a page that opens in the middle of a sentence, as its first line carries no number.
  // If the first line does start a sentence, the loop loads it again and resets both offsets to 0.
  if (p.sentence > 0) load(p.sentence);

  int y = column_.top - headerHeight_ / 2;
  for (const PrintLine& line : p.lines) {
    if (line.sentence > 0) {
      load(line.sentence);
      s = t = 0;
      if (layout_ == kPrintBoth) {
        char num[16];
        int n = std::snprintf(num, sizeof num, "%4ld", static_cast<long>(line.sentence));
        TextOutA(dc, margins_[0], y, num, n);
      }
    }
    int indent = line.indented ? listIndent_ : 0;
    auto put = [&](const std::string& str, int at, int bytes, int x) {
      // A count that reaches past the loaded text is not drawn, which keeps the read inside the
      // string.
      if (bytes <= 0 || at + bytes > static_cast<int>(str.size())) return;
      int len = bytes;
      while (len > 0 && (str[at + len - 1] == '\r' || str[at + len - 1] == '\n')) --len;
      TextOutA(dc, x + indent, y, str.c_str() + at, len);
    };
    put(src, s, line.sourceBytes, srcX);
    put(trn, t, line.translationBytes, trnX);
    // The offsets move by the full count, line breaks included, although put leaves the breaks
    // undrawn. Otherwise the next line would start on the break.
    s += line.sourceBytes;
    t += line.translationBytes;
    y += lineHeight_;
  }
  SelectObject(dc, old);
}

}  // namespace editor
