// The view's printing without the print framework: the range dialog's
// numbers, line breaking, the page layout and the page table, and the
// drawing of one page, all over a device context's text measuring. The
// print command and the framework's printing virtuals call these; the
// document's text comes through PrintText, which the view implements over
// its editor control.
//
// Line records and page entries count Shift-JIS bytes. In the two-column
// layout a record's bytes are those of its sentence's source and
// translation; in the one-side layouts they are bytes of a paragraph (the
// paragraph's sentences of that side joined), and a record's sentence is the
// paragraph's first sentence.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/gdi.h"

namespace editor {

// Layouts: the source alone, the translation alone, both side by side.
enum PrintLayoutKind { kPrintSource = 0, kPrintTranslation = 1, kPrintBoth = 2 };

// Paragraph flags of the text library: headings and list items.
constexpr int kParagraphHeading1 = 0x10;
constexpr int kParagraphHeading2 = 0x20;
constexpr int kParagraphListItem = 0x40;

constexpr int kPrintBadPrinter = 40700;   // printable area too small
constexpr int kPrintNoMemory = 40701;

// ---- the range dialog --------------------------------------------------------------

struct PrintRange {
  int content = kPrintBoth;   // radio group 1082 / 1077 / 1079
  int range = 0;              // 0 every sentence, 1 the numbers below
  unsigned first = 1;
  unsigned last = 1;
};

// The dialog's first values from the editor's selection state (0: nothing;
// bit 0x20 alone: only a correspondence highlight) and selected sentences.
PrintRange InitPrintRange(unsigned selectionState, unsigned selFirst, unsigned selLast, unsigned sentenceCount);

// An edit's text as the dialog reads it: its leading digits, 0 without any.
unsigned ParsePrintNumber(const char* text);
// The corrections made when a number edit loses the focus.
unsigned ClampFirstNumber(unsigned value, unsigned sentenceCount, unsigned lastNumber);
unsigned ClampLastNumber(unsigned value, unsigned sentenceCount, unsigned firstNumber);
// The edits take at most this many characters.
constexpr int kPrintNumberChars = 4;

// ---- the text --------------------------------------------------------------------

class PrintText {
 public:
  virtual ~PrintText() = default;
  virtual int SentenceCount() const = 0;
  // Side 0 (source) or 1 (translation) of sentence n (from 1): at most 1023 bytes.
  virtual std::string Sentence(int n, int side) const = 0;
  // Appends the paragraph of `side` that starts at *sentence (up to `last`)
  // to *text, moves *sentence past it and returns its flags.
  virtual int Paragraph(int side, int* sentence, int last, std::string* text) const = 0;
  // The header's title.
  virtual std::string Title() const { return std::string(); }
};

// ---- lines and pages -------------------------------------------------------------

// Bytes of the line that starts text (NUL-terminated) in `width` units with
// the DC's font: up to and with a line break, else before the character that
// reaches the width; an English word cut there moves whole to the next line
// when it fits on one line by itself. A line holds at least one character.
int PrintLineBytes(HDC dc, const char* text, int width);

struct PrintLine {
  int sentence = 0;   // the sentence (or paragraph) it starts, -1 a continuation, 0 no text
  int sourceBytes = 0;
  int translationBytes = 0;
  bool indented = false;   // a list item's line in the one-side layouts
};

struct PrintPage {
  int sentence = 0;   // where the page starts, and what of it earlier pages printed
  int sourceDone = 0;
  int translationDone = 0;
  std::vector<PrintLine> lines;
};

struct PrintGeometry {
  int layout = kPrintBoth;
  int first = 1, last = 0;
  int columnWidth = 0;   // the column rectangle's width
  int linesPerPage = 1;
};

// The page table of sentences first..last with the DC's (body) font: 0, or
// kPrintNoMemory. There is always at least one page.
int Paginate(HDC dc, const PrintText& text, const PrintGeometry& geometry, std::vector<PrintPage>* pages);

// ---- the job ---------------------------------------------------------------------

struct PrintSettings {
  int layout = kPrintBoth;
  int first = 1, last = 0;
  LOGFONTA bodyFont;          // the editor control's font in screen pixels
  std::string systemFace;     // the face of the header font
  int screenDpiX = 96, screenDpiY = 96;
  int margins[4] = {-1, -1, -1, -1};   // left, top, right, bottom; -1: the default
  int marginPercent = 5;               // PRINT MARGIN
  // The page in the DC's units; 0: the DC's resolution. The preview draws on
  // a screen DC, whose resolution is the screen's, so it gives its sheet.
  int pageWidth = 0, pageHeight = 0;
};

// The PRINT margin of one side: the profile's value, else percent of the
// page width (the division done first).
int DefaultPrintMargin(int marginPercent, int pageWidth);

class PrintJob {
 public:
  PrintJob() = default;
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Fonts, column rectangle and the page table on the printer DC: 0, else
  // the message id (kPrintBadPrinter, kPrintNoMemory) and no pages.
  int Begin(HDC dc, const PrintText& text, const PrintSettings& settings);
  // Page 1 .. PageCount(): header, footer, rules and the page's rows.
  void DrawPage(HDC dc, const PrintText& text, int page) const;
  void End();

  int PageCount() const { return static_cast<int>(pages_.size()); }
  const std::vector<PrintPage>& pages() const { return pages_; }
  const RECT& column() const { return column_; }
  int lineHeight() const { return lineHeight_; }
  int headerHeight() const { return headerHeight_; }
  int numberWidth() const { return numberWidth_; }
  int linesPerPage() const { return linesPerPage_; }
  bool ready() const { return ready_; }

 private:
  void drawHeader(HDC dc, int page) const;
  int layout_ = kPrintBoth;
  int last_ = 0;
  bool ready_ = false;
  HFONT headerFont_ = nullptr, bodyFont_ = nullptr;
  RECT page_, column_;
  int margins_[4] = {};
  int lineHeight_ = 0, headerHeight_ = 0, numberWidth_ = 0, linesPerPage_ = 0, listIndent_ = 0;
  std::string title_;
  std::vector<PrintPage> pages_;
};

}  // namespace editor
