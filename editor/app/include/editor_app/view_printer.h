// A view's printing: the print and preview commands with the range dialog,
// and what its printing virtuals do (the page table on the printer or the
// preview's DC, each page, the end of the job). The view hands over its text
// as a PrintText and its editor font; the margins come from the profile's
// PRINT section.
#pragma once
#include <string>

#include "editor_app/print_dialog.h"
#include "editor_app/print_layout.h"
#include "platform/afx/afxprint.h"

namespace editor {

class ViewPrinter {
 public:
  // The print command (57607) and the preview command (57609): the range
  // dialog with `initial` (not when the preview's print button asked), then
  // the framework's print or preview of `view`.
  void PrintCommand(CView* view, const PrintText& text, const PrintRange& initial);
  void PreviewCommand(CView* view, const PrintText& text, const PrintRange& initial);
  // The preview's print button: the print command that follows prints
  // without asking for the range again.
  void PreviewPrint(CView* view);

  // The printing virtuals.
  void BeginPrinting(CDC* dc, CPrintInfo* info, const PrintText& text, const LOGFONTA& bodyFont,
                     const std::string& systemFace);
  void PrepareDC(CDC* dc, CPrintInfo* info) const;
  void Print(CDC* dc, CPrintInfo* info, const PrintText& text) const;
  void EndPrinting();

  PrintState state;
  const PrintJob& job() const { return job_; }

 private:
  PrintJob job_;
};

}  // namespace editor
