// Printing to PDF: 100 pages of two columns (numbers, Japanese source and
// English translation, 60 rows a page, each column's text wrapped at its
// width) through the class library's print loop, at 600 dots per inch with
// the fonts embedded. Goal: the whole job under 2 s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/afx/afxprint.h"

namespace {

// The same hundred-page job runs three times through one view. In each pass OnPreparePrinting
// fixes the page range and output file, then AfxPrintView takes the view through OnBeginPrinting,
// OnPrint for each page and OnEndPrinting. The font is shared state that lasts from the begin call
// to the end call. The output path has to be set before the first pass, and the size counter is
// read after the loop, before the folder is removed.
CWinApp theApp("AfxPrintBench");

class CTwoColumnView : public CView {
 public:
  HFONT font = nullptr;
  std::string output;
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    info->SetMaxPage(100);
    info->m_pPD->m_strOutput = output.c_str();
    info->m_bDirect = TRUE;
    return DoPreparePrinting(info);
  }
  void OnBeginPrinting(CDC* dc, CPrintInfo*) override {
    // A negative height asks for the character height rather than the cell height. Ten points at
    // 600 dots per inch give -6000 / 72 = -83, truncated toward zero.
    font = CreateFontA(-10 * dc->GetDeviceCaps(LOGPIXELSY) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, 128, 0, 0, 0, 0,
                       "ＭＳ 明朝");
  }
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    static const char* const ja = "本日は晴天なり。翻訳ソフトで文書を訳します。";
    static const char* const en = "It is fine today. The software translates documents.";
    HGDIOBJ old = dc->SelectObject(font);
    const CRect& page = info->m_rectDraw;
    // Integer division leaves any remainder below the last row: a page 4800 wide and 6800 high has
    // a margin of 240 and rows of 6320 / 60 = 105, with 20 units over.
    int margin = page.Width() / 20, rowH = (page.Height() - 2 * margin) / 60;
    // Measured after SelectObject, since the width depends on the font in the device context.
    int number = dc->GetTextExtent("9999 ", 5).cx;
    int colW = (page.Width() - 2 * margin - number) / 2;
    dc->MoveTo(margin + number + colW, margin);
    dc->LineTo(margin + number + colW, page.Height() - margin);
    for (int row = 0; row < 60; ++row) {
      int y = margin + row * rowH;
      CString n;
      // Numbering runs on across pages: page 2 starts at 61 and page 100 ends at 6000, which still
      // fits the four digits measured above.
      n.Format("%4u", (info->m_nCurPage - 1) * 60 + static_cast<UINT>(row) + 1);
      dc->TextOut(margin, y, n);
      CRect left(margin + number, y, margin + number + colW - 20, y + rowH);
      CRect right(margin + number + colW + 20, y, page.Width() - margin, y + rowH);
      dc->DrawText(ja, &left, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
      dc->DrawText(en, &right, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The font must be out of the device context before OnEndPrinting deletes it.
    dc->SelectObject(old);
  }
  void OnEndPrinting(CDC*, CPrintInfo*) override {
    DeleteObject(font);
    font = nullptr;
  }
};

void BM_PrintTwoColumns100Pages(benchmark::State& state) {
  char tmpl[] = "/tmp/afx-print-bench-XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no folder");
    return;
  }
  std::string root = tmpl;
  setenv("WELM_HOME", (root + "/home").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  CTwoColumnView view;
  view.output = root + "/bench.pdf";
  for (auto _ : state) {
    CPrintInfo info;
    if (!view.OnPreparePrinting(&info) || !AfxPrintView(&view, &info)) {
      state.SkipWithError("the job failed");
      break;
    }
  }
  std::error_code ec;
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(view.output, ec)) / 1e6;
  std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_PrintTwoColumns100Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
