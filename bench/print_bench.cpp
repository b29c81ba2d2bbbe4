// The view's printing: a 1,000-sentence two-column document paginated, and
// paginated and written to a PDF file on the PDF printer (goal: under 2 s);
// a page change in the print preview of that document (goal: under 50 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "editor_app/print_layout.h"
#include "editor_app/view_printer.h"
#include "platform/ui/print.h"

namespace {
using namespace editor;

// Feeds the paginator from memory: 1,000 sentence pairs, Japanese first and English second, the
// English ones made distinct by their number.
class Document : public PrintText {
 public:
  Document() {
    for (int n = 1; n <= 1000; ++n)
      s_.push_back({"今日は良い天気ですので、公園まで散歩に出かけることにしました。",
                    "Since the weather is fine today, I decided to go for a walk to the park number " +
                        std::to_string(n) + "."});
  }
  int SentenceCount() const override { return static_cast<int>(s_.size()); }
  // Sentences count from 1, so n = 1 reads s_[0]; n must lie in 1 to SentenceCount(), as nothing
  // here checks it. Side 0 gives the Japanese, any other side the English.
  std::string Sentence(int n, int side) const override {
    const auto& p = s_[static_cast<std::size_t>(n - 1)];
    return side ? p.second : p.first;
  }
  // Appends one sentence to the caller's text without clearing it, and moves the caller's sentence
  // number on by one, so repeated calls walk through the document.
  int Paragraph(int side, int* sentence, int, std::string* text) const override {
    *text += Sentence((*sentence)++, side);
    return 0;
  }

 private:
  std::vector<std::pair<std::string, std::string>> s_;
};

PrintSettings settings() {
  PrintSettings s;
  s.layout = kPrintBoth;
  s.first = 1;
  s.last = 1000;
  // A negative height asks GDI for the character height rather than the cell height.
  s.bodyFont.lfHeight = -16;
  std::snprintf(s.bodyFont.lfFaceName, sizeof s.bodyFont.lfFaceName, "%s", "ＭＳ 明朝");
  s.systemFace = "System";
  return s;
}

void BM_Paginate1000(benchmark::State& state) {
  Document doc;
  HDC dc = CreateDCA(nullptr, "PDF", nullptr, nullptr);
  PrintJob job;
  for (auto _ : state) {
    // The device context is made outside the loop, so the time covers pagination alone.
    job.Begin(dc, doc, settings());
    benchmark::DoNotOptimize(job.PageCount());
  }
  state.counters["pages"] = job.PageCount();
  DeleteDC(dc);
}
BENCHMARK(BM_Paginate1000)->Unit(benchmark::kMillisecond);

void BM_PrintToPdf1000(benchmark::State& state) {
  Document doc;
  char dir[] = "/tmp/print_bench.XXXXXX";
  if (!::mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::string out = std::string(dir) + "/doc.pdf";
  int pages = 0;
  for (auto _ : state) {
    // Everything from the context to the closed document is timed, and each round writes the same
    // path again.
    HDC dc = CreateDCA(nullptr, "PDF", nullptr, nullptr);
    PrintJob job;
    job.Begin(dc, doc, settings());
    DOCINFOA di;
    di.lpszDocName = "doc";
    di.lpszOutput = out.c_str();
    StartDocA(dc, &di);
    for (int p = 1; p <= job.PageCount(); ++p) {
      StartPage(dc);
      job.DrawPage(dc, doc, p);
      EndPage(dc);
    }
    EndDoc(dc);
    DeleteDC(dc);
    // The job ends with its iteration, so the count is kept for the counter.
    pages = job.PageCount();
  }
  state.counters["pages"] = pages;
  // rmdir removes only an empty folder, so the file goes first.
  std::remove(out.c_str());
  ::rmdir(dir);
}
BENCHMARK(BM_PrintToPdf1000)->Unit(benchmark::kMillisecond);

CWinApp theApp("PrintBench");

// The view's printing virtuals as the editor's view has them.
class CDocumentView : public CView {
 public:
  Document doc;
  ViewPrinter printer;
  BOOL OnPreparePrinting(CPrintInfo* info) override { return DoPreparePrinting(info); }
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override {
    // Only the font comes from settings(); layout and range are set on printer.state.
    printer.BeginPrinting(dc, info, doc, settings().bodyFont, "System");
  }
  void OnPrepareDC(CDC* dc, CPrintInfo* info) override { printer.PrepareDC(dc, info); }
  void OnPrint(CDC* dc, CPrintInfo* info) override { printer.Print(dc, info, doc); }
  void OnEndPrinting(CDC*, CPrintInfo*) override { printer.EndPrinting(); }
};

// One page change: the next page drawn on the preview's sheet (headless).
void BM_PreviewPageChange(benchmark::State& state) {
  ::unsetenv("DISPLAY");
  CDocumentView view;
  // Set before the preview opens, since opening it runs the printing virtuals above.
  view.printer.state.layout = kPrintBoth;
  view.printer.state.first = 1;
  view.printer.state.last = 1000;
  view.OnFilePrintPreview();
  CPreviewWnd* preview = AfxGetPreview();
  if (!preview) {
    state.SkipWithError("no preview");
    return;
  }
  const int pages = view.printer.job().PageCount();
  for (auto _ : state) {
    // From the last page it returns to page 1, so a long run never steps past the end.
    if (static_cast<int>(preview->currentPage()) >= pages) preview->showPage(1);
    else preview->OnNext();
  }
  state.counters["pages"] = pages;
  // Closed while the view, a local of this function, still exists.
  preview->OnClosePreview();
}
BENCHMARK(BM_PreviewPageChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
