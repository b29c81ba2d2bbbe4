// The editor's text model at its limit: 9999 sentences of 40 characters a
// side. Inserting them all, a keystroke in sentence 5000 and the commit when
// the caret moves to sentence 1, a split and a join there, deleting every
// sentence and undoing it; the memory against the code, attribute and user
// words themselves, and the work file after three retranslations.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "textlib/sentencestore.h"
#include "textlib/workstore.h"

namespace {
using namespace textlib;

constexpr int kChars = 40;

std::string Source(int n) {
  std::string s;
  for (int i = 0; i < kChars; ++i) s += static_cast<char>(0x88), s += static_cast<char>(0x9F + (n + i) % 90);
  return s;
}

std::string Translation(int n) {
  std::string s;
  for (int i = 0; i < kChars; ++i) s += static_cast<char>('a' + (n + i) % 26);
  return s;
}

struct Model {
  std::string dir;
  WorkStore* work = nullptr;
  std::unique_ptr<SentenceStore> store = std::make_unique<SentenceStore>();
  int refused = 0;

  Model() {
    char name[] = "/tmp/textmodel-bench-XXXXXX";
    dir = mkdtemp(name);
    std::filesystem::create_directories(dir + "/work");
    WorkStoreSetFolder(dir.c_str());
    work = WorkStoreOpen(1, true);
    store->SetWorkStore(work);
  }
  ~Model() {
    WorkStoreClose(work);
    std::filesystem::remove_all(dir);
  }
  void Fill() {
    // Lines with attribute and user words, as the edit line writes them.
    LineString s(kChars * 2, kLineFlags), t(kChars * 2, kLineFlags);
    for (int n = 0; n < kMaxSentences; ++n) {
      s.SetText(Source(n).c_str());
      t.SetText(Translation(n).c_str());
      store->InsertPair(n, &s, &t, nullptr, 0, 0);
    }
    refused = store->InsertPair(kMaxSentences, &s, &t, nullptr, 0, 0);
  }
};

void BM_InsertAll(benchmark::State& state) {
  int refused = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<Model>();
    state.ResumeTiming();
    m->Fill();
    refused = m->refused;
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.counters["10000th"] = refused;  // -101
}
BENCHMARK(BM_InsertAll)->Unit(benchmark::kMillisecond)->Iterations(5);

Model& Filled() {
  static Model* m = [] {
    auto* model = new Model;
    model->Fill();
    return model;
  }();
  return *m;
}

void BM_KeystrokeIn5000(benchmark::State& state) {
  SentenceStore& s = *Filled().store;
  const CharCell cell{0, 0x6100, 0, 0};
  s.LoadLine(5000, 0);
  bool insert = true;
  for (auto _ : state) {
    // Typing and backspace by turns keep the line at its length.
    benchmark::DoNotOptimize(insert ? s.InsertCharCell(5000, 20, cell, 0) : s.DeleteChar(5000, 21, 0));
    insert = !insert;
  }
  s.CommitLine();
}
BENCHMARK(BM_KeystrokeIn5000)->Unit(benchmark::kNanosecond);

void BM_CommitMovingToSentence1(benchmark::State& state) {
  SentenceStore& s = *Filled().store;
  const CharCell cell{0, 0x6100, 0, 0};
  bool insert = true;
  for (auto _ : state) {
    state.PauseTiming();
    insert ? s.InsertCharCell(5000, 20, cell, 0) : s.DeleteChar(5000, 21, 0);
    insert = !insert;
    state.ResumeTiming();
    benchmark::DoNotOptimize(s.LoadLine(1, 0));
  }
  s.CommitLine();
}
BENCHMARK(BM_CommitMovingToSentence1)->Unit(benchmark::kMicrosecond);

// A split needs room for one more sentence.
struct RoomForOne {
  SentenceStore& s;
  explicit RoomForOne(SentenceStore& store) : s(store) { s.DeleteSentence(s.GetCount()); }
  ~RoomForOne() { s.InsertSentence(s.GetCount(), nullptr, 0, nullptr, 0, 0, 0); }
};

void BM_SplitIn5000(benchmark::State& state) {
  SentenceStore& s = *Filled().store;
  RoomForOne room(s);
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.SplitSentence(5000, 20, 0));
    state.PauseTiming();
    s.JoinSentence(5001, 0, 1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SplitIn5000)->Unit(benchmark::kMicrosecond);

void BM_JoinIn5000(benchmark::State& state) {
  SentenceStore& s = *Filled().store;
  RoomForOne room(s);
  for (auto _ : state) {
    state.PauseTiming();
    s.SplitSentence(5000, 20, 0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(s.JoinSentence(5001, 0, 1));
  }
}
BENCHMARK(BM_JoinIn5000)->Unit(benchmark::kMicrosecond);

SelectionRecord All(const SentenceStore& s) {
  return SelectionRecord{kSelSentences | kSelSource | kSelTranslation,
                         {1, 1, 0},
                         {static_cast<std::uint32_t>(s.GetCount()), 1, 1}};
}

void BM_DeleteAll(benchmark::State& state) {
  SentenceStore& s = *Filled().store;
  for (auto _ : state) {
    SelectionRecord rec = All(s);
    SelectionPoint at;
    benchmark::DoNotOptimize(s.DeleteSelection(&rec, &at));
    state.PauseTiming();
    s.Undo(&rec);
    state.ResumeTiming();
  }
  state.counters["sentences"] = s.GetCount();
}
BENCHMARK(BM_DeleteAll)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UndoDeleteAll(benchmark::State& state) {
  SentenceStore& s = *Filled().store;
  for (auto _ : state) {
    state.PauseTiming();
    SelectionRecord rec = All(s);
    SelectionPoint at;
    s.DeleteSelection(&rec, &at);
    state.ResumeTiming();
    benchmark::DoNotOptimize(s.Undo(&rec));
  }
  state.counters["sentences"] = s.GetCount();
}
BENCHMARK(BM_UndoDeleteAll)->Unit(benchmark::kMillisecond)->Iterations(5);

// Memory of the filled store against its words (code, attribute and user
// word per character and head).
void BM_Memory(benchmark::State& state) {
  Model m;
  m.Fill();
  for (auto _ : state) benchmark::DoNotOptimize(m.store->MemoryBytes());
  const double words = 2.0 * kMaxSentences * (kChars + 1) * 3 * 2;
  state.counters["store_bytes"] = static_cast<double>(m.store->MemoryBytes());
  state.counters["word_bytes"] = words;
  state.counters["ratio"] = static_cast<double>(m.store->MemoryBytes()) / words;
}
BENCHMARK(BM_Memory)->Iterations(1);

// Three retranslations of every sentence: information blocks of varying
// size and phrase data rewritten; the file stays within twice its live data.
void BM_WorkFileAfterThreeRetranslations(benchmark::State& state) {
  Model m;
  m.Fill();
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round)
      for (int n = 1; n <= kMaxSentences; ++n) {
        const std::string info(static_cast<std::size_t>(60 + (n * 7 + round * 31) % 90), 'i');
        const std::string phrases(static_cast<std::size_t>(18 + (n + round) % 3 * 12), 'p');
        m.store->WorkUpdate(n, info.data(), static_cast<std::uint32_t>(info.size()), phrases.data(),
                            static_cast<std::uint32_t>(phrases.size()));
      }
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(m.work->path));
  state.counters["live_bytes"] = static_cast<double>(WorkStoreLiveBytes(m.work));
  state.counters["compactions"] = m.work->compactions;
}
BENCHMARK(BM_WorkFileAfterThreeRetranslations)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
