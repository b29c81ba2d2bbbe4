// Documents and file translation. Goals: saving and opening a 9999-sentence
// document with the server's real information blocks each within 1 s; the
// file translator over the stub at 5000 sentences/s or more; the file
// translator through the real server beside plain TranslateSimple of the
// same sentences, in the same run.
//
// The real server runs over the installed dictionaries ($WELM_INSTALL, else
// build/install); sentences come from the evaluation corpus.
// Counters: file_bytes (the document's size), reader_bytes (what the reader
// holds besides the model: one record's buffers), sentences (per run).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_corpus.h"
#include "common/names.h"
#include "editor_app/document_links.h"
#include "editor_app/messages.h"
#include "editor_app/quillsrv.h"
#include "doc_util.h"
#include "filetrans_stub.h"
#include "quiet_messages.h"
#include "textlib/docfile.h"
#include "textlib/document.h"
#include "textlib/filetrans.h"
#include "textlib/phrasetable.h"
#include "textlib/sentencestore.h"
#include "textlib/workstore.h"

namespace {

constexpr int kDocumentSentences = 9999;

using Model = textlib_test::ModelHost<>;

// A private folder with its work folder, the real server, and sentences
// with their English and information blocks from it.
struct Env {
  Env() {
    char tmpl[] = "/tmp/wq-docbench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    root = tmpl;
    benchdata::useFolders(root);
    mkdir((root + "/work").c_str(), 0700);
    textlib::WorkStoreSetFolder((root + "/").c_str());
    editor::QuillsrvOptions o;
    o.serverProgram = common::kServerProgramJE;
    q = std::make_unique<editor::Quillsrv>(o);
    if (!q->IsConnected() || q->Init(benchdata::installFolder().c_str(), 600000) != 0) return;
    for (const std::string& s : benchdata::readCorpus(120, 300)) {
      char english[1024];
      editor::LONG len = sizeof english;
      if (q->TranslateSimple(0, s.c_str(), &len, english, nullptr, 0) != 0) continue;
      std::vector<std::uint8_t> info(10240);
      len = 10240;
      if (q->GetInfo(&len, info.data(), nullptr) != 0) continue;
      sentences.push_back({s, english, std::string(reinterpret_cast<char*>(info.data()), static_cast<std::size_t>(len))});
    }
    ok = sentences.size() >= 20;
  }
  ~Env() {
    q.reset();
    std::string cmd = "rm -rf '" + root + "'";
    if (std::system(cmd.c_str()) != 0) {}
  }
  struct Sentence {
    std::string source, english, info;
  };
  std::string root;
  bool ok = false;
  std::unique_ptr<editor::Quillsrv> q;
  std::vector<Sentence> sentences;
};

Env& env() {
  static Env* e = nullptr;
  if (!e) {
    e = new Env();
    if (!e->ok) {
      std::fprintf(stderr, "documents_bench: the real server does not translate the corpus\n");
      std::abort();
    }
  }
  return *e;
}

// The 9999-sentence document, built once and saved once.
const std::string& DocumentPath() {
  static std::string path;
  if (path.empty()) {
    Env& e = env();
    Model m(1);
    for (int n = 0; n < kDocumentSentences; ++n) {
      const Env::Sentence& s = e.sentences[static_cast<std::size_t>(n) % e.sentences.size()];
      textlib::LineString src(s.source.c_str()), trn(s.english.c_str());
      textlib::SentenceItem item{0, 0x4};
      m.store.InsertPair(n, &src, &trn, &item, 0, 0);
      m.store.WorkUpdate(n + 1, s.info.data(), static_cast<std::uint32_t>(s.info.size()), "", 0);
    }
    path = e.root + "/big.jdp";
    if (textlib::SaveDocument(m, path.c_str(), 0, kDocumentSentences) != 0) std::abort();
  }
  return path;
}

void BM_SaveDocument9999(benchmark::State& state) {
  Env& e = env();
  Model m(2);
  if (textlib::ReadTranslationFile(m, DocumentPath().c_str(), 0, 0) != kDocumentSentences)
    state.SkipWithError("open");
  const std::string out = e.root + "/saved.jdp";
  for (auto _ : state)
    if (textlib::SaveDocument(m, out.c_str(), 0, kDocumentSentences) != 0) state.SkipWithError("save");
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(out));
}

void BM_OpenDocument9999(benchmark::State& state) {
  const std::string& path = DocumentPath();
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<Model>(3);
    state.ResumeTiming();
    if (textlib::ReadTranslationFile(*m, path.c_str(), 0, 0) != kDocumentSentences) state.SkipWithError("open");
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
  state.counters["reader_bytes"] = 2.0 * textlib::kDocStringBuffer + 2.0 * textlib::kDocBlockBuffer;
}

// A text of paragraphs of corpus sentences.
std::string TextFile(std::size_t sentences) {
  Env& e = env();
  std::string text;
  for (std::size_t i = 0; i < sentences; ++i) {
    text += e.sentences[i % e.sentences.size()].source;
    text += i % 5 == 4 ? "\n\n" : "";
  }
  const std::string path = e.root + "/in-" + std::to_string(sentences) + ".txt";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

void BM_FileTranslateStub(benchmark::State& state) {
  const std::string in = TextFile(5000), out = env().root + "/out-stub.htm";
  textlib_test::StubTranslator stub;
  const textlib::FileTranslateSetup setup = stub.Setup();
  for (auto _ : state)
    if (textlib::TranslateFileToHtml(in.c_str(), out.c_str(), nullptr, nullptr, nullptr, nullptr, 0, setup) != 1)
      state.SkipWithError("translate");
  state.SetItemsProcessed(stub.calls);
  state.counters["sentences"] = static_cast<double>(stub.calls) / static_cast<double>(state.iterations());
}

// The sentences the file translator sends for a file (as the stub sees them).
std::vector<std::string> SentSentences(const std::string& in) {
  textlib_test::StubTranslator stub;
  stub.record = true;
  const std::string out = env().root + "/out-count.htm";
  textlib::TranslateFileToHtml(in.c_str(), out.c_str(), nullptr, nullptr, nullptr, nullptr, 0, stub.Setup());
  return stub.sent;
}

constexpr std::size_t kServerFileSentences = 60;

void BM_FileTranslateServer(benchmark::State& state) {
  Env& e = env();
  const std::string in = TextFile(kServerFileSentences), out = e.root + "/out-srv.htm";
  const std::size_t sent = SentSentences(in).size();
  const textlib::FileTranslateSetup setup = editor::ServerFileTranslateSetup(*e.q, 0, 0);
  for (auto _ : state)
    if (textlib::TranslateFileToHtml(in.c_str(), out.c_str(), nullptr, nullptr, nullptr, nullptr, 0, setup) != 1)
      state.SkipWithError("translate");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sent));
  state.counters["sentences"] = static_cast<double>(sent);
}

// The same sentences with plain synchronous TranslateSimple calls.
void BM_TranslateSimpleServer(benchmark::State& state) {
  Env& e = env();
  const std::vector<std::string> sent = SentSentences(TextFile(kServerFileSentences));
  char english[1024];
  for (auto _ : state)
    for (const std::string& s : sent) {
      editor::LONG len = sizeof english;
      e.q->TranslateSimple(0, s.c_str(), &len, english, nullptr, 0);
      benchmark::DoNotOptimize(english);
    }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sent.size()));
  state.counters["sentences"] = static_cast<double>(sent.size());
}

BENCHMARK(BM_SaveDocument9999)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenDocument9999)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileTranslateStub)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileTranslateServer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TranslateSimpleServer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
