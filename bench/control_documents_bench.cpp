// Documents through the view's editor control, headless: a document of
// 9999 sentences with information blocks and phrase marks saved, and opened
// into the emptied control; a text of 9999 sentences inserted through the
// segmenter.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "textlib/control/bilingual_edit.h"
#include "textlib/workstore.h"
#include "ui_bridge.h"

namespace {

using namespace textlib;

// Each benchmark works on a Fixture, which pairs an owner window with an editor control and can
// fill it with sentences. Saving writes one filled control again and again; opening first saves a
// document from one fixture, then reads it into another that is emptied before each pass;
// inserting passes plain text to the control. The fixtures share one temporary folder, set as the
// work store's folder before the first control is created and kept until the process exits.
class BenchApp : public CWinApp {};
BenchApp theBenchApp;

struct Client : EditServer {
  long GetClientId() override { return 42; }
};
struct View : BilingualOwner {
  int RunState() const override { return 0; }
  void SendCommand(unsigned) override {}
  EditServer* Server() override { return &client; }
  Client client;
};

// A folder of its own for the work file and the documents, removed at exit.
struct BenchFolder {
  BenchFolder() {
    char tmpl[] = "/tmp/control_bench.XXXXXX";
    // mkdtemp fills in the template in place. If it fails, path stays empty and the destructor
    // removes nothing.
    if (mkdtemp(tmpl)) path = tmpl;
    ::mkdir((path + "/work").c_str(), 0700);
    WorkStoreSetFolder(path.c_str());
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

const std::string& Folder() {
  // The first call creates the folder and points the work store at it; later calls only return the
  // path.
  static const BenchFolder folder;
  return folder.path;
}

struct Fixture {
  Fixture() {
    bridge::Headless();
    // Called for its side effect, so that the work folder is set before the control is created.
    Folder();
    RECT rc{0, 0, 1280, 1024};
    owner.CreateEx(0, "BenchOwner", "", WS_POPUP, rc, nullptr, 0, nullptr);
    edit.Create(&owner, kEditorStyle, 0, 0, 0, 0);
  }
  ~Fixture() {
    // The control goes before the window that owns it.
    edit.DestroyWindow();
    owner.DestroyWindow();
  }
  // 9999 translated sentences, each with an information block of the
  // server's size and two phrases marked on both sides.
  void Fill() {
    SentenceStore& st = edit.Store();
    // Sentence 1 is removed before the loop numbers its own pairs: pass s inserts at position s -
    // 1 and then addresses the new pair as s, so the first pass inserts at 0 and marks sentence 1.
    st.DeleteSentence(1);
    LineString src("今日は良い天気なので、公園まで歩いて行きました。そこで古い友人に会いました。");
    LineString trn("The weather was good today, so I walked to the park, where I met an old friend.");
    std::vector<std::uint8_t> info(120);
    for (std::size_t i = 0; i < info.size(); ++i) info[i] = static_cast<std::uint8_t>(i);
    std::uint8_t sent[200] = {2, 0, 2, 0, 0, 0, 3, 0, 3, 0, 6, 0, 9, 0, 3, 0};
    std::uint8_t back[200] = {2, 0, 2, 0, 4, 0, 10, 0, 3, 0, 12, 0, 15, 0};
    for (int s = 1; s <= 9999; ++s) {
      SentenceItem item{0, 0x4};
      st.InsertPair(s - 1, &src, &trn, &item, 1, 0);
      st.SetPhraseMark(s, 1, 2, 0, 1);
      st.SetPhraseMark(s, 4, 3, 0, 1);
      edit.Phrases().Reset();
      edit.StoreSentenceInfo(static_cast<std::uint32_t>(s), static_cast<long>(info.size()), info.data(), sent, back);
    }
  }
  CWnd owner;
  View view;
  // Declared after view, whose address it takes, so it is destroyed first and that pointer stays
  // valid for its whole life.
  CBilingualEdit edit{&view};
};

void BM_ControlSaveDocument9999(benchmark::State& state) {
  Fixture f;
  f.Fill();
  const std::string path = Folder() + "/save.jdp";
  // Each pass writes the same path, so the size read afterwards is that of one document, not a
  // sum.
  for (auto _ : state) benchmark::DoNotOptimize(f.edit.SaveDocument(path.c_str(), 0, 9999));
  struct stat st{};
  ::stat(path.c_str(), &st);
  state.counters["bytes"] = static_cast<double>(st.st_size);
}
BENCHMARK(BM_ControlSaveDocument9999)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ControlOpenDocument9999(benchmark::State& state) {
  const std::string path = Folder() + "/open.jdp";
  {
    // The inner scope destroys the filled control before the measured one is built; only the file
    // carries over.
    Fixture f;
    f.Fill();
    f.edit.SaveDocument(path.c_str(), 0, 9999);
  }
  Fixture f;
  for (auto _ : state) {
    state.PauseTiming();
    // Emptied with the clock stopped, so each pass starts from the same state and the time covers
    // reading alone.
    f.edit.ResetContents(0);
    state.ResumeTiming();
    if (f.edit.ReadTranslationFile(path.c_str(), 0, 0) != 9999) state.SkipWithError("not every sentence read");
  }
}
BENCHMARK(BM_ControlOpenDocument9999)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ControlInsertText9999(benchmark::State& state) {
  std::string text;
  // A blank line follows each sentence, and the check below expects one stored sentence for each:
  // 9999 in, 9999 out.
  for (int i = 0; i < 9999; ++i) text += "今日は良い天気なので、公園まで歩いて行きました。\n\n";
  Fixture f;
  for (auto _ : state) {
    state.PauseTiming();
    f.edit.ResetContents(0);
    state.ResumeTiming();
    if (f.edit.InsertText(static_cast<int>(text.size()), text.c_str(), 0, 0) != 9999)
      state.SkipWithError("not every sentence inserted");
  }
}
BENCHMARK(BM_ControlInsertText9999)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
