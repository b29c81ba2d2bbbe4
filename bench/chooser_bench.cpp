// The equivalent chooser opened: DoModal up to the first painted picture of
// the popup (layout, the window, every visible row in the editor's font),
// then closed; with the few alternatives of a common word and with a long
// list that scrolls. Headless. Goal: under 30 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "dict/chooser.h"
#include "platform/ui/winuser.h"

namespace {

class OpenOnce : public dict::CEquivDlg {
 public:
  using CEquivDlg::CEquivDlg;
  BOOL OnInitDialog() override {
    BOOL r = CEquivDlg::OnInitDialog();
    paintNow();
    PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return r;
  }
};

bool setUp() {
  static bool ok = [] {
    char tmpl[] = "/tmp/chooser-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    std::string root = tmpl;
    setenv("WELM_HOME", (root + "/home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    unsetenv("DISPLAY");
    AfxSetDriven(TRUE);
    return true;
  }();
  return ok;
}

void BM_ChooserOpened(benchmark::State& state) {
  if (!setUp()) {
    state.SkipWithError("no runtime folder");
    return;
  }
  std::string items;
  for (int i = 0; i < state.range(0); ++i) items += "equivalent " + std::to_string(i) + std::string(1, '\0');
  HFONT font = CreateFontA(-16, 0, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
  CWnd parent;
  parent.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0);
  for (auto _ : state) {
    OpenOnce d(&parent);
    d.m_pszCaption = "写真";
    d.m_pszItems = items.data();
    d.m_nItemsBytes = items.size();
    d.m_nCount = static_cast<short>(state.range(0));
    d.m_wFlags = dict::kEquivPosKnown | dict::kEquivLearnAvail;
    d.m_pFont = font;
    d.m_ptPopup = POINT{200, 100};
    if (d.DoModal() != IDCANCEL) state.SkipWithError("the chooser did not open");
  }
  parent.DestroyWindow();
  DeleteObject(font);
  state.counters["alternatives"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ChooserOpened)->Arg(3)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
