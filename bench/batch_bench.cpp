// The editor's batch translation through the real server: 20 files of 50
// corpus lines chosen in the batch dialog of vexa1je3 on a private X server
// (names typed through XTest), until the batch's final status; beside it
// the same 1,000 lines as one document (/FILE_TEXT /AS) in the same kind
// of editor, timed from its run's first sentence (the batch from its OK).
// Goal: the batch within 10% of the single document's sentences per
// second. Also the open and the save time of each file, from
// the status lines: the file's status to its run's first sentence, and the
// run's end to the next file's status.
//
// Dictionaries: $WELM_INSTALL, else build/install; corpus:
// $WELM_EVAL_CORPUS, else ../shared/eval/ja-corpus.txt.
#include <benchmark/benchmark.h>

#include <time.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_corpus.h"
#include "editor_process.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/sjis.h"
#include "platform/ui/window.h"
#include "x_input.h"
#include "xvfb.h"

namespace {

constexpr int kFiles = 20, kPerFile = 50;
constexpr unsigned kIdBatch = 32782;

struct Setup {
  Setup() {
    install = benchproc::privateInstall("wq-batchbench-", &root);
    sentences = benchdata::readCorpus(kFiles * kPerFile, 1000);
    in = root + "/in";
    plat::makeDirs(in);
    plat::regSetString(plat::RegRoot::CurrentUser, "Software\\Welm\\VexaJE\\DIR", "BACKGROUNDDIR", in);
    std::string all;
    for (int f = 0; f < kFiles; ++f) {
      std::string text;
      for (int i = 0; i < kPerFile && f * kPerFile + i < static_cast<int>(sentences.size()); ++i)
        text += sentences[f * kPerFile + i] + "\n\n";
      // Letters only: the names are typed on the X server's keyboard.
      char name[16];
      std::snprintf(name, sizeof name, "f%c.txt", 'a' + f);
      plat::writeFileAtomic(in + "/" + name, text, 0644);
      names += std::string("\"") + name + "\" ";
      all += text;
    }
    single = root + "/all.txt";
    plat::writeFileAtomic(single, all, 0644);
    const std::string dir = plat::selfExePath().substr(0, plat::selfExePath().rfind('/'));
    editor = dir + "/vexa1je3";
  }
  ~Setup() {
    std::string cmd = "rm -rf '" + root + "'";
    if (std::system(cmd.c_str()) != 0) {}
  }
  std::string root, install, in, single, editor, names;
  std::vector<std::string> sentences;
};

Setup& setup() {
  static Setup s;
  return s;
}

uitest::Xvfb& xserver() {
  static uitest::Xvfb x;
  static bool started = [] {
    std::string why;
    return x.start(&why);
  }();
  (void)started;
  return x;
}

double nowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

HWND waitMain(int timeoutMs) {
  for (int i = 0; i < timeoutMs / 20; ++i) {
    if (HWND h = FindWindow("Vexa1JeV3Class", nullptr)) return h;
    usleep(20000);
  }
  return 0;
}

// The corpus read and the X server up, else the benchmark skipped.
bool ready(benchmark::State& state) {
  if (static_cast<int>(setup().sentences.size()) < kFiles * kPerFile) {
    state.SkipWithError("no corpus (set WELM_EVAL_CORPUS)");
    return false;
  }
  if (xserver().display().empty()) {
    state.SkipWithError("no Xvfb");
    return false;
  }
  return true;
}

void BM_BatchOf20Files(benchmark::State& state) {
  Setup& s = setup();
  if (!ready(state)) return;
  const std::string fileStatus = "status: ﾌｧｲﾙ", runStart = "status: 現在 1 文目";
  const std::string runEnd = "status: 1 文目から ", done = "status: 連続ファイル翻訳は終了しました。";
  const std::string title = plat::toUtf8("連続ﾌｧｲﾙ翻訳");   // X names are UTF-8
  double openMs = 0, saveMs = 0;
  int opens = 0, saves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    benchproc::Editor e(s.editor, {});
    HWND main = waitMain(30000);
    if (!main || !PostMessage(main, WM_COMMAND, kIdBatch, 0) || !xtest::WaitWindowNamed(title, 20000)) {
      state.SkipWithError("no batch dialog");
      return;
    }
    usleep(300000);
    xtest::ClickInWindow(title, 10, 10);   // the dialog takes the keyboard; its name field has the focus
    xtest::TypeText(s.names);
    state.ResumeTiming();
    xtest::PressKey("Return");
    std::string line;
    double fileAt = 0, endAt = 0;
    while (e.readLine(line)) {
      const double t = nowMs();
      if (line.rfind(fileStatus, 0) == 0) {
        if (endAt > 0) saveMs += t - endAt, ++saves;
        fileAt = t, endAt = 0;
      } else if (line.rfind(runStart, 0) == 0 && fileAt > 0) {
        openMs += t - fileAt, ++opens;
        fileAt = 0;
      } else if (line.rfind(runEnd, 0) == 0) {
        endAt = t;
      } else if (line == done) {
        if (endAt > 0) saveMs += t - endAt, ++saves;
        break;
      }
    }
    state.PauseTiming();
    PostMessage(main, WM_COMMAND, 57665, 0);
    state.ResumeTiming();
  }
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(kFiles * kPerFile) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
  state.counters["open_ms/file"] = opens ? openMs / opens : 0;
  state.counters["save_ms/file"] = saves ? saveMs / saves : 0;
}

// The same 1,000 lines as one document in the same kind of editor.
void BM_OneDocumentOf1000Lines(benchmark::State& state) {
  Setup& s = setup();
  if (!ready(state)) return;
  for (auto _ : state) {
    // Timed from the run's first sentence: start-up and the open are not the run.
    benchproc::Editor e(s.editor, {"/FILE_TEXT", "/AS", s.single});
    if (!e.waitLine("status: 現在 1 文目")) {
      state.SkipWithError("the run did not start");
      return;
    }
    const double start = nowMs();
    if (!e.waitLine("status: 1 文目から ")) {
      state.SkipWithError("the run did not finish");
      return;
    }
    state.SetIterationTime((nowMs() - start) / 1000.0);
  }
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(kFiles * kPerFile) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}

BENCHMARK(BM_OneDocumentOf1000Lines)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(BM_BatchOf20Files)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
