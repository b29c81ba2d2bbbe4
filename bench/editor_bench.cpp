// The editor's translation run against the server's own rate, same run:
// 1,000 corpus lines opened with /FILE_TEXT /AS by vexa1je3 (headless, the
// progress shown in the status pane, read on its standard output) until
// its final status, beside the same sentences through Quillsrv as the run
// calls them (asynchronous TranslateSimple, GetTranData, GetInfo). Goal:
// the editor at 80% or more of the server's rate. Also: start-up to the
// first idle (the main window findable) with the server up, and the
// editor's peak memory after the run (VmHWM).
//
// Dictionaries: $WELM_INSTALL, else build/install; corpus:
// $WELM_EVAL_CORPUS, else ../shared/eval/ja-corpus.txt.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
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

extern char** environ;

namespace {

constexpr int kLines = 1000;
constexpr editor::LONG kCompletion = 32788;

struct Setup {
  Setup() {
    install = benchproc::privateInstall("wq-editorbench-", &root);
    sentences = benchdata::readCorpus(kLines, 1000);
    std::string text;
    // A blank line after each: every corpus line is a paragraph of its own,
    // as the server benchmark sends it.
    for (const std::string& s : sentences) text += s + "\n\n";
    file = root + "/corpus.txt";
    plat::writeFileAtomic(file, text, 0644);
    const std::string dir = plat::selfExePath().substr(0, plat::selfExePath().rfind('/'));
    editor = dir + "/vexa1je3";
  }
  ~Setup() {
    std::string cmd = "rm -rf '" + root + "'";
    if (std::system(cmd.c_str()) != 0) {}
  }
  std::string root, install, file, editor;
  std::vector<std::string> sentences;
};

Setup& setup() {
  static Setup s;
  return s;
}

// A started editor with its standard output on a pipe.
struct Editor : benchproc::Editor {
  explicit Editor(const std::vector<std::string>& args) : benchproc::Editor(setup().editor, args) {}
};

void BM_EditorRunHeadless(benchmark::State& state) {
  Setup& s = setup();
  if (s.sentences.empty()) {
    state.SkipWithError("no corpus (set WELM_EVAL_CORPUS)");
    return;
  }
  long peak = 0;
  for (auto _ : state) {
    Editor e({"/FILE_TEXT", "/AS", s.file});
    if (!e.waitLine("status: 1 文目から ")) {
      state.SkipWithError("the run did not finish");
      return;
    }
    state.PauseTiming();
    peak = e.peakKb();
    state.ResumeTiming();
  }
  state.counters["sentences/s"] =
      benchmark::Counter(static_cast<double>(s.sentences.size()) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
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

BENCHMARK(BM_EditorRunHeadless)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ServerSameCalls)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_StartupToIdle)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
