// The view's word correspondence through the real server on the installed
// dictionaries ($WELM_INSTALL, else build/install), on a translated
// sentence of 40 characters in a real editor control (headless):
// - BM_CorrespondenceAfterClick: the caret put on a word as a click puts it,
//   the correspondence asked for and both sides repainted; with the
//   sentence the server holds (0), and with another one, whose stored
//   information goes back with SetInfo first (1). Goal: under 20 ms.
// - BM_ChooserOpened: the equivalent change up to the chooser's first
//   painted picture (correspondence, GetWord, layout, window), then closed.
//   Goal: under 30 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_corpus.h"
#include "dict/chooser.h"
#include "editor_app/quillsrv.h"
#include "editor_app/view_tools.h"
#include "platform/ui/winuser.h"
#include "quiet_messages.h"

namespace {

// 40 characters.
constexpr const char kSentence[] = "昨日は駅の近くの新しい店で友達と一緒に昼ご飯を食べてから映画を見に行った。";

// Stands in for the view with a single sentence record kept in memory. The sentence number passed
// to load and store is ignored, so whichever sentence is asked for gets the same block.
struct Host : editor::ViewToolsHost {
  CWnd* view = nullptr;
  textlib::WEdit* edit = nullptr;
  editor::Quillsrv* server = nullptr;
  // The block stays empty until Env fills it from GetInfo; the marks have their full fixed size
  // from the start.
  std::vector<std::uint8_t> info, marks = std::vector<std::uint8_t>(editor::kMarksBytes);
  CWnd* ViewWindow() override { return view; }
  textlib::WEdit* Editor() override { return edit; }
  editor::Quillsrv* Server() override { return server; }
  void SendViewCommand(unsigned) override {}
  void PostViewCommand(unsigned) override {}
  // Copies the whole block with no size passed in, so the caller's buffer must hold at least
  // info.size() bytes. The same marks serve as both the in and the out set.
  int LoadSentenceInfo(std::uint32_t, std::int16_t* kind, long* length, std::uint8_t* block, std::uint8_t* in,
                       std::uint8_t* out) override {
    *kind = 0;
    *length = static_cast<long>(info.size());
    std::memcpy(block, info.data(), info.size());
    std::memcpy(in, marks.data(), marks.size());
    std::memcpy(out, marks.data(), marks.size());
    return 0;
  }
  // A negative length is stored as an empty block. The marks handed over are dropped, so later
  // loads still return those GetInfo gave.
  int StoreSentenceInfo(std::uint32_t, long length, const std::uint8_t* block, const std::uint8_t*,
                        const std::uint8_t*) override {
    info.assign(block, block + std::max(length, 0L));
    return 0;
  }
};

// Sets up everything both benchmarks share. A step that fails returns early and leaves ok false,
// which makes the benchmarks skip with an error instead of timing a half-built view.
struct Env {
  Env() {
    char tmpl[] = "/tmp/view-corr-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    root = tmpl;
    benchdata::useFolders(root);
    unsetenv("DISPLAY");
    AfxSetDriven(TRUE);
    q = std::make_unique<editor::Quillsrv>();
    if (!q->IsConnected() || q->Init(benchdata::installFolder().c_str(), 600000) != 0) return;
    view.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 400), nullptr, 0);
    if (!edit.Create(&view, 0x12FE, 0, 0, 0, 0)) return;
    edit.MoveWindow(0, 0, 1000, 400);
    edit.RecalcLayout();
    host.view = &view;
    host.edit = &edit;
    host.server = q.get();
    corr = std::make_unique<editor::ViewCorrespondence>(&host);
    edit.SetText(1, kSentence, 0);
    char out[1024] = {};
    editor::LONG len = sizeof out;
    if (q->TranslateSimple(0, kSentence, &len, out, nullptr, 0) != 0) return;
    edit.SetText(1, out, 1);
    english = out;
    // Offered at full size, then cut to the length GetInfo reports, so that LoadSentenceInfo later
    // hands out just those bytes.
    host.info.resize(editor::kInfoBytes);
    editor::LONG infoLen = static_cast<editor::LONG>(host.info.size());
    if (q->GetInfo(&infoLen, host.info.data(), host.marks.data()) < 0) return;
    host.info.resize(static_cast<std::size_t>(infoLen));
    corr->SetActiveSentence(1);
    // A word of the English with alternatives: the chooser's benchmark needs one.
    for (int p = 1; p <= static_cast<int>(english.size()) && !choicePos; ++p) {
      if (p > 1 && english[p - 2] != ' ') continue;
      click(p, 1);
      char list[10240];
      editor::LONG count = 0, n = sizeof list;
      // A negative m_corrWord means the click found no word, and GetWord is then not asked. The
      // first word with a result of 2 or more ends the search.
      if (corr->m_corrWord >= 0 && q->GetWord(corr->m_corrWord, &count, &n, list) >= 2) choicePos = p;
    }
    ok = choicePos > 0;
  }
  ~Env() {
    corr.reset();
    edit.DestroyWindow();
    view.DestroyWindow();
    q.reset();
    std::string cmd = "rm -rf '" + root + "'";
    if (std::system(cmd.c_str()) != 0) {}
  }
  // The old correspondence and selection go first, so what is shown afterwards comes from this
  // click alone. Side 0 is the Japanese text, side 1 the English.
  void click(int pos, int side) {
    edit.Layout()->ClearCorrespondence();
    edit.Layout()->ClearSelection();
    edit.MoveCaret(1, pos, side);
    corr->OnWordCorrespondence();
  }
  std::string root, english;
  bool ok = false;
  int choicePos = 0;
  std::unique_ptr<editor::Quillsrv> q;
  CWnd view;
  textlib::WEdit edit;
  Host host;
  std::unique_ptr<editor::ViewCorrespondence> corr;
};

// Built on the first call and shared by later runs, so server start and translation stay outside
// the timed loops.
Env& env() {
  static Env* e = new Env;
  return *e;
}

void BM_CorrespondenceAfterClick(benchmark::State& state) {
  Env& e = env();
  if (!e.ok) {
    state.SkipWithError("the real server or a word with alternatives is missing");
    return;
  }
  const bool restored = state.range(0) != 0;
  int shown = 0;
  for (auto _ : state) {
    // With no sentence active, the click on sentence 1 has to restore its information; otherwise
    // only the first pass could need it.
    if (restored) e.corr->SetActiveSentence(0);
    e.click(1, 0);   // 昨日
    shown += (editor::EditorSelectionState(e.edit) & textlib::kSelCorrespondence) ? 1 : 0;
  }
  // One pass without a correspondence is enough to turn the result into an error: 499 shown in 500
  // passes fails.
  if (shown != state.iterations()) state.SkipWithError("a correspondence was not shown");
  state.counters["spans"] = e.edit.Layout()->CorrespondenceCount(0) + e.edit.Layout()->CorrespondenceCount(1);
}
BENCHMARK(BM_CorrespondenceAfterClick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChooserOpened(benchmark::State& state) {
  Env& e = env();
  if (!e.ok) {
    state.SkipWithError("the real server or a word with alternatives is missing");
    return;
  }
  int rows = 0;
  // Replaces the chooser's modal run: the dialog is created, painted at once, its rows counted and
  // closed again. IDCANCEL reports that nothing was chosen.
  e.corr->runChooser = [&rows](dict::CEquivDlg& d) {
    if (d.Create(dict::kEquivDialogId, d.GetParent())) {
      d.paintNow();
      rows = static_cast<int>(d.layout().rows.size());
      d.DestroyWindow();
    }
    return IDCANCEL;
  };
  for (auto _ : state) {
    // Cleared on each pass, so a chooser that fails to open cannot pass the check below with the
    // previous count.
    rows = 0;
    e.edit.Layout()->ClearSelection();
    e.edit.MoveCaret(1, e.choicePos, 1);
    e.corr->OnChangeTranslation();
    if (rows < 2) {
      state.SkipWithError("the chooser did not open");
      break;
    }
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ChooserOpened)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
