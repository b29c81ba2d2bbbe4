// The view's printing: the print and preview commands and the printing
// virtuals, over the document's sentences in the editor control.
#include "editor_app/settings.h"
#include "editor_app/setup_sheet.h"
#include "textlib/sentencestore.h"
#include "vexa1je3.h"

namespace vexa {

namespace {

// The control's sentences as the print layout reads them. A paragraph is
// one sentence; a heading line carries the heading flag.
class EditPrintText : public editor::PrintText {
 public:
  // The view pointer is borrowed: the view holds this object in m_printText, and the control is
  // looked up again at each call.
  explicit EditPrintText(CBrindoView* view) : view_(view) {}
  int SentenceCount() const override { return view_->Edit() ? view_->Edit()->GetSentenceCount() : 0; }
  std::string Sentence(int n, int side) const override {
    // Zeroed so that without a control the result is an empty string and not stray bytes.
    char buf[2048] = {};
    if (view_->Edit()) view_->Edit()->GetText(static_cast<std::uint32_t>(n), buf, side);
    return buf;
  }
  // Takes one sentence, appends it to *text and moves *sentence on; last is inclusive. With
  // *sentence and last both 3, sentence 3 is appended and 4 is left behind, and the next call
  // returns 0 with *text untouched. An ordinary paragraph returns 0 too, so the end shows in
  // *sentence and not in the result.
  int Paragraph(int side, int* sentence, int last, std::string* text) const override {
    if (*sentence > last) return 0;
    const int n = *sentence;
    *text += Sentence(n, side);
    ++*sentence;
    const std::int16_t value = view_->Edit() ? view_->Edit()->GetSentenceValue(static_cast<std::uint32_t>(n)) : 0;
    return textlib::LineKindOf(value) == textlib::kLineKindHeading ? editor::kParagraphHeading1 : 0;
  }
  std::string Title() const override {
    CDocument* doc = view_->GetDocument();
    return doc ? std::string(doc->GetTitle().c_str()) : std::string();
  }

 private:
  CBrindoView* view_;
};

}  // namespace

// Starts from the whole document, 1 to count, and lets the layout's selection replace it.
editor::PrintRange CBrindoView::initialPrintRange() const {
  const unsigned count = m_pEdit ? static_cast<unsigned>(m_pEdit->GetSentenceCount()) : 0;
  unsigned state = 0, first = 1, last = count;
  if (m_pEdit && m_pEdit->Layout()) {
    const textlib::SelectionRecord& sel = m_pEdit->Layout()->Selection();
    state = sel.state;
    first = sel.start.sentence;
    last = sel.end.sentence;
    // A selection may run backwards: one from sentence 9 to sentence 4 gives the range 4 to 9.
    if (first > last) std::swap(first, last);
  }
  return editor::InitPrintRange(state, first, last, count);
}

void CBrindoView::OnPrintRange() {
  if (!m_pEdit) return;
  // Made once and kept; it reads through the view, so later edits show without a new object.
  if (!m_printText) m_printText = std::make_unique<EditPrintText>(this);
  m_printer.PrintCommand(this, *m_printText, initialPrintRange());
}

void CBrindoView::OnPrintPreviewRange() {
  if (!m_pEdit) return;
  if (!m_printText) m_printText = std::make_unique<EditPrintText>(this);
  m_printer.PreviewCommand(this, *m_printText, initialPrintRange());
}

void CBrindoView::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
  // Made here as well, so printing does not depend on either range command having run before.
  if (!m_printText) m_printText = std::make_unique<EditPrintText>(this);
  m_printer.BeginPrinting(dc, info, *m_printText, editor::ToPlatformFont(editor::theSettings.m_editorFont),
                          editor::theSettings.Links().SystemFont().lfFaceName);
}

void CBrindoView::OnPrepareDC(CDC* dc, CPrintInfo* info) { m_printer.PrepareDC(dc, info); }

void CBrindoView::OnPrint(CDC* dc, CPrintInfo* info) {
  if (m_printText) m_printer.Print(dc, info, *m_printText);
}

void CBrindoView::OnEndPrinting(CDC*, CPrintInfo*) { m_printer.EndPrinting(); }

void CBrindoView::OnPreviewPrint() { m_printer.PreviewPrint(this); }

}  // namespace vexa
