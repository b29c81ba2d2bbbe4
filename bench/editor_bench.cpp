// The editor's translation run against the server's own rate, same run:
// 1,000 corpus lines opened with /FILE_TEXT /AS by vexa1je3, headless and
// in a window on a private Xvfb (the progress shown in the status pane,
// read on its standard output), beside the same sentences through Quillsrv
// as the run calls them (asynchronous TranslateSimple, GetTranData,
// GetInfo). The time is the run's, from its first progress text to its
// final status; "with_start_s" adds the start of editor, server and engine;
// "editor_cpu_s" is the editor's own CPU time in the run.
// Goals: the editor at 80% (headless) and 60% (Xvfb) of the server's rate.
// Also: start-up to the first idle (the main window findable) with the
// server up, and the editor's peak memory (VmHWM) after 1,000 and after
// 9,999 sentences.
//
// Dictionaries: $WELM_INSTALL, else build/install; corpus:
// $WELM_EVAL_CORPUS, else ../shared/eval/ja-corpus.txt.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_corpus.h"
#include "editor_process.h"
#include "editor_app/quillsrv.h"
#include "platform/fs.h"
#include "platform/ipc/runtime.h"
#include "platform/ipc/sock.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/ui/window.h"
#include "quiet_messages.h"
#include "xvfb.h"


namespace {

constexpr int kLines = 1000;
constexpr int kManyLines = 9999;
constexpr editor::LONG kCompletion = 32788;

struct Setup {
  Setup() {
    install = benchproc::privateInstall("wq-editorbench-", &root);
    const std::vector<std::string> many = benchdata::readCorpus(kManyLines, 1000);
    sentences.assign(many.begin(), many.begin() + std::min<std::size_t>(many.size(), kLines));
    file = writeText("corpus.txt", sentences);
    if (many.size() == static_cast<std::size_t>(kManyLines)) manyFile = writeText("many.txt", many);
    const std::string dir = plat::selfExePath().substr(0, plat::selfExePath().rfind('/'));
    editor = dir + "/vexa1je3";
  }
  ~Setup() {
    std::string cmd = "rm -rf '" + root + "'";
    if (std::system(cmd.c_str()) != 0) {}
  }
  // A blank line after each: every corpus line is a paragraph of its own,
  // as the server benchmark sends it.
  std::string writeText(const char* name, const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& l : lines) text += l + "\n\n";
    const std::string path = root + "/" + name;
    plat::writeFileAtomic(path, text, 0644);
    return path;
  }
  std::string root, install, file, manyFile, editor;
  std::vector<std::string> sentences;
};

Setup& setup() {
  static Setup s;
  return s;
}

// A started editor with its standard output on a pipe; `display`, when
// given, is its DISPLAY.
struct Editor : benchproc::Editor {
  explicit Editor(const std::vector<std::string>& args, const std::string& display = "")
      : benchproc::Editor(setup().editor, args, display) {}
};

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One run of `file` in an editor per iteration, timed from its first
// progress text to its final status.
void runEditor(benchmark::State& state, const std::string& file, std::size_t lines, const std::string& display) {
  long peak = 0;
  double withStart = 0, cpu = 0;
  for (auto _ : state) {
    const double start = now();
    Editor e({"/FILE_TEXT", "/AS", file}, display);
    if (!e.waitLine("status: 現在 1 文目を翻訳中")) {
      state.SkipWithError("the run did not start");
      return;
    }
    const double first = now();
    const double cpuFirst = e.cpuSeconds();
    if (!e.waitLine("status: 1 文目から ")) {
      state.SkipWithError("the run did not finish");
      return;
    }
    const double end = now();
    state.SetIterationTime(end - first);
    withStart += end - start;
    cpu += e.cpuSeconds() - cpuFirst;
    peak = e.peakKb();
  }
  const double n = static_cast<double>(lines) * static_cast<double>(state.iterations());
  state.counters["sentences/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["with_start_s"] = withStart / static_cast<double>(state.iterations());
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["editor_cpu_s"] = cpu / static_cast<double>(state.iterations());
}

void BM_EditorRunHeadless(benchmark::State& state) {
  Setup& s = setup();
  if (s.sentences.empty()) {
    state.SkipWithError("no corpus (set WELM_EVAL_CORPUS)");
    return;
  }
  runEditor(state, s.file, s.sentences.size(), "");
}

void BM_EditorRunXvfb(benchmark::State& state) {
  Setup& s = setup();
  uitest::Xvfb x;
  std::string why;
  if (s.sentences.empty() || !x.start(&why)) {
    state.SkipWithError(s.sentences.empty() ? "no corpus (set WELM_EVAL_CORPUS)" : why.c_str());
    return;
  }
  const std::string display = x.display();
  ::unsetenv("DISPLAY");  // only the editor shows its window there
  runEditor(state, s.file, s.sentences.size(), display);
}

// Peak memory after a document of 9,999 sentences has been translated.
void BM_EditorRun9999(benchmark::State& state) {
  Setup& s = setup();
  if (s.manyFile.empty()) {
    state.SkipWithError("the corpus has fewer than 9,999 lines");
    return;
  }
  runEditor(state, s.manyFile, kManyLines, "");
}

// The server of an editor just ended goes with its last client: a new
// client waits for it to be gone rather than attach to it as it ends.
void waitServerGone() {
  const std::string path = ipc::objectPath("DalvSrv.Document.JE");
  for (int i = 0; i < 500 && plat::fileExists(path); ++i) usleep(10000);
}

std::vector<unsigned> g_commands;
LRESULT notifyProc(HWND, unsigned msg, WPARAM w, LPARAM) {
  if (msg == WM_COMMAND) g_commands.push_back(static_cast<unsigned>(w));
  return 0;
}

void BM_ServerSameCalls(benchmark::State& state) {
  Setup& s = setup();
  waitServerGone();
  editor::Quillsrv q;
  const editor::LONG init = q.IsConnected() ? q.Init(s.install.c_str(), 600000) : -1;
  if (init != 0) {
    state.SkipWithError(("no server: " + std::to_string(init) + " " + s.install).c_str());
    return;
  }
  WNDCLASS wc;
  wc.lpfnWndProc = notifyProc;
  wc.lpszClassName = "EditorBenchNotify";
  RegisterClass(&wc);
  HWND wnd = CreateWindow("EditorBenchNotify", "notify");
  q.SetClientWnd(static_cast<editor::LONG>(wnd), nullptr);
  std::vector<std::uint8_t> info(10240);
  for (auto _ : state) {
    for (const std::string& sentence : s.sentences) {
      char result[2048] = {};
      std::uint8_t marks[200] = {};
      editor::LONG len = 1024;
      if (q.TranslateSimple(0, sentence.c_str(), &len, result, marks, kCompletion) < 0) continue;
      g_commands.clear();
      while (g_commands.empty()) {
        MSG m;
        if (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
      }
      len = 1024;
      q.GetTranData(&len, result);
      editor::LONG infoLen = static_cast<editor::LONG>(info.size());
      q.GetInfo(&infoLen, info.data(), marks);
    }
  }
  state.counters["sentences/s"] =
      benchmark::Counter(static_cast<double>(s.sentences.size()) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// Start-up to the first idle, with a server already up (held by a client of
// this process): the main window can be found by its class.
void BM_StartupToIdle(benchmark::State& state) {
  Setup& s = setup();
  waitServerGone();
  editor::Quillsrv keep;
  const editor::LONG init = keep.IsConnected() ? keep.Init(s.install.c_str(), 600000) : -1;
  if (init != 0) {
    state.SkipWithError(("no server: " + std::to_string(init)).c_str());
    return;
  }
  for (auto _ : state) {
    Editor e({});
    while (!FindWindow("Vexa1JeV3Class", nullptr)) usleep(500);
    state.PauseTiming();
    kill(e.pid, SIGKILL);
    waitpid(e.pid, nullptr, 0);
    e.pid = -1;
    while (FindWindow("Vexa1JeV3Class", nullptr)) usleep(1000);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_EditorRunHeadless)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(BM_EditorRunXvfb)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(BM_ServerSameCalls)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_StartupToIdle)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_EditorRun9999)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
