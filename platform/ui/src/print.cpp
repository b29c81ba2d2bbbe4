// The PDF printer over cairo's PDF surface: page size A4, 600 dots per inch,
// drawing in dots scaled to PDF points.
#include <cairo-pdf.h>
#include <cstdio>
#include <unistd.h>

#include "gdi_internal.h"
#include "platform/ui/print.h"
#include "platform/sjis.h"

using namespace ui::detail;

namespace {

// At 600 dots per inch a dot is 0.12 points.
constexpr double kPointsPerDot = 72.0 / kPrintDpi;
// Millimetres to inches to points: about 595.28 wide and, below, 841.89 high.
constexpr double kA4WidthPt = 210 / 25.4 * 72;
constexpr double kA4HeightPt = 297 / 25.4 * 72;

struct Job {
  std::string output;   // CreateDCA's default file
  // Drawing goes to tmp; path appears only when EndDoc succeeds.
  std::string path, tmp;
  cairo_surface_t* pdf = nullptr;
  bool started = false;   // a document is open
  bool inPage = false;
};

// Null for any DC that is not a printer's, which makes the calls below return 0.
Job* jobOf(HDC hdc) { return hdc && hdc->kind == DcKind::Printer ? static_cast<Job*>(hdc->printJob) : nullptr; }

void closeSurface(HDC hdc, Job& j) {
  // The DC must let go of the surface before it is destroyed.
  retarget(hdc, nullptr, nullptr);
  if (j.pdf) {
    cairo_surface_finish(j.pdf);
    cairo_surface_destroy(j.pdf);
    j.pdf = nullptr;
  }
}

}  // namespace

HDC CreateDCA(const char*, const char*, const char* output, const void*) {
  // There is no surface yet; StartPage attaches the one that StartDocA creates.
  HDC dc = makeDc(DcKind::Printer, nullptr, POINT{}, nullptr, 0);
  dc->dpi = kPrintDpi;
  dc->pageW = kA4WidthDots;
  dc->pageH = kA4HeightDots;
  dc->scale = kPointsPerDot;
  auto* j = new Job;
  if (output) j->output = output;
  dc->printJob = j;
  return dc;
}

int StartDocA(HDC hdc, const DOCINFOA* di) {
  Job* j = jobOf(hdc);
  if (!j || j->started) return 0;
  // The output names a file in Shift-JIS, as every name inside the system.
  std::string path = plat::toUtf8(di && di->lpszOutput ? di->lpszOutput : j->output);
  // Neither the document nor the DC named a file, so there is nowhere to write.
  if (path.empty()) return 0;
  j->path = path;
  j->tmp = path + ".tmp" + std::to_string(getpid());
  j->pdf = cairo_pdf_surface_create(j->tmp.c_str(), kA4WidthPt, kA4HeightPt);
  // Cairo reports failure through the surface's status, not a null pointer.
  if (cairo_surface_status(j->pdf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(j->pdf);
    j->pdf = nullptr;
    ::unlink(j->tmp.c_str());
    return 0;
  }
  if (di && di->lpszDocName)
    cairo_pdf_surface_set_metadata(j->pdf, CAIRO_PDF_METADATA_TITLE, plat::toUtf8(di->lpszDocName).c_str());
  j->started = true;
  return 1;
}

int StartPage(HDC hdc) {
  Job* j = jobOf(hdc);
  if (!j || !j->started || j->inPage) return 0;
  retarget(hdc, j->pdf, nullptr);
  j->inPage = true;
  return 1;
}

int EndPage(HDC hdc) {
  Job* j = jobOf(hdc);
  if (!j || !j->inPage) return 0;
  // Emits the page; the surface stays open for the next one.
  cairo_show_page(hdc->cr);
  j->inPage = false;
  return cairo_surface_status(j->pdf) == CAIRO_STATUS_SUCCESS ? 1 : 0;
}

int EndDoc(HDC hdc) {
  Job* j = jobOf(hdc);
  if (!j || !j->started) return 0;
  if (j->inPage) EndPage(hdc);
  // Read before closeSurface, which destroys the surface and clears the pointer.
  bool ok = cairo_surface_status(j->pdf) == CAIRO_STATUS_SUCCESS;
  closeSurface(hdc, *j);
  j->started = false;
  // Renamed only after the surface is finished, so a reader never finds a half-written file under
  // the final name.
  if (!ok || std::rename(j->tmp.c_str(), j->path.c_str()) != 0) {
    ::unlink(j->tmp.c_str());
    return 0;
  }
  return 1;
}

int AbortDoc(HDC hdc) {
  Job* j = jobOf(hdc);
  if (!j) return 0;
  // Does nothing harmful without an open document, so releasePrinter can call it in any state.
  if (j->started) {
    closeSurface(hdc, *j);
    ::unlink(j->tmp.c_str());
  }
  j->started = j->inPage = false;
  return 1;
}

namespace ui::detail {

void releasePrinter(HDC hdc) {
  Job* j = jobOf(hdc);
  if (!j) return;
  // An open document is dropped with its temporary file, not completed.
  AbortDoc(hdc);
  delete j;
  hdc->printJob = nullptr;
}

}  // namespace ui::detail
