// The view's print and preview commands over the print framework.
#include "editor_app/view_printer.h"

#include "editor_app/messages.h"
#include "editor_app/profile.h"

namespace editor {

// ChoosePrintRange gets the same state that holds skipDialog, so the flag is copied before that
// call. A false result ends the command before anything is printed.
void ViewPrinter::PrintCommand(CView* view, const PrintText& text, const PrintRange& initial) {
  // Asked for by the preview's print button: the range and the printer were
  // chosen for the preview, so the job prints at once.
  const bool atOnce = state.skipDialog;
  if (!ChoosePrintRange(state, static_cast<unsigned>(text.SentenceCount()), initial, false, view)) return;
  if (atOnce) view->OnFilePrintDirect();
  else view->OnFilePrint();
}

void ViewPrinter::PreviewCommand(CView* view, const PrintText& text, const PrintRange& initial) {
  if (!ChoosePrintRange(state, static_cast<unsigned>(text.SentenceCount()), initial, true, view)) return;
  view->OnFilePrintPreview();
}

void ViewPrinter::PreviewPrint(CView* view) {
  // Set before the base call, which closes the preview and issues the print command that ends up
  // in PrintCommand. The call names CView explicitly so that it does not go back into a view's own
  // override.
  state.skipDialog = true;
  view->CView::OnPreviewPrint();
}

void ViewPrinter::BeginPrinting(CDC* dc, CPrintInfo* info, const PrintText& text, const LOGFONTA& bodyFont,
                                const std::string& systemFace) {
  PrintSettings s;
  s.layout = state.layout;
  s.first = state.first;
  s.last = state.last;
  s.bodyFont = bodyFont;
  s.systemFace = systemFace;
  // Only the preview supplies a page size, taken from its drawing rectangle; for a real job the
  // fields keep their defaults.
  if (info->m_bPreview) {
    s.pageWidth = info->m_rectDraw.Width();
    s.pageHeight = info->m_rectDraw.Height();
  }
  s.marginPercent = static_cast<int>(Profile::GetInt("PRINT", "MARGIN", 5));
  const char* keys[4] = {"LEFT", "TOP", "RIGHT", "BOTTOM"};
  // A key missing from the profile gives 0xFFFFFFFF, which becomes -1 as an int and so differs
  // from a margin set to 0.
  for (int i = 0; i < 4; ++i) s.margins[i] = static_cast<int>(Profile::GetInt("PRINT", keys[i], 0xFFFFFFFFu));
  if (int id = job_.Begin(dc->m_hDC, text, s)) {
    MessageBoxWarning(static_cast<unsigned>(id));
    info->SetMaxPage(0);   // no pages
    info->m_bContinuePrinting = FALSE;
    return;
  }
  info->SetMinPage(1);
  info->SetMaxPage(static_cast<UINT>(job_.PageCount()));
}

void ViewPrinter::PrepareDC(CDC* dc, CPrintInfo* info) const {
  if (!dc->IsPrinting() || info->m_bPreview) return;
  // Ends the framework's page loop: with three pages, page 4 turns the flag off. A job that is not
  // ready stops at its first page.
  info->m_bContinuePrinting = job_.ready() && static_cast<int>(info->m_nCurPage) <= job_.PageCount();
}

void ViewPrinter::Print(CDC* dc, CPrintInfo* info, const PrintText& text) const {
  job_.DrawPage(dc->m_hDC, text, static_cast<int>(info->m_nCurPage));
}

void ViewPrinter::EndPrinting() {
  if (job_.ready()) job_.End();
}

}  // namespace editor
