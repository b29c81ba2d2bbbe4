// Prefix look-ups through the dictionary set: dicLookupLongest at every
// character position of the Japanese evaluation corpus, over two system
// dictionaries and a user dictionary whose words are drawn from the corpus
// itself, as the lattice runs it. Items per second = positions per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/dic.h"
#include "engine/jdc.h"
#include "engine/rec.h"
#include "engine/val.h"
#include "platform/fs.h"
#include "platform/sjis.h"

namespace {

// The fixture turns the corpus into Shift-JIS lines, cuts words from them, spreads these over
// three dictionaries in a temporary folder and opens the result as one set. The benchmark then
// walks one line per iteration and draws matches at each character until none is left. The fixture
// is built on first use and aborts the process if a required step fails, so the loop can rely on
// open dictionaries. Characters take one or two bytes, and each walk over text steps by this
// lead-byte test.
bool isLead(unsigned char c) { return plat::isSjisLeadOrHigh(c); }

std::string corpusPath() {
  // A path from the environment is taken without checking that it exists; the relative ones depend
  // on the working directory. An empty result makes the fixture abort.
  if (const char* p = std::getenv("WELM_JA_CORPUS")) return p;
  for (const char* p : {"../shared/eval/ja-corpus.txt", "../../shared/eval/ja-corpus.txt",
                        "/work/shared/eval/ja-corpus.txt"})
    if (std::filesystem::exists(p)) return p;
  return "";
}

struct Fixture {
  std::string dir;
  std::vector<std::string> lines;  // Shift-JIS
  long positions = 0;
  Fixture() {
    std::string path = corpusPath();
    auto text = path.empty() ? std::nullopt : plat::readFile(path);
    if (!text) {
      std::fprintf(stderr, "dicset_bench: no corpus (set WELM_JA_CORPUS)\n");
      std::abort();
    }
    size_t at = 0;
    while (at < text->size()) {
      size_t end = text->find('\n', at);
      // A last line without a newline ends at the end of the text; at then passes the size and the
      // loop stops.
      if (end == std::string::npos) end = text->size();
      std::string sjis;
      plat::utf8ToSjis(text->substr(at, end - at), sjis);
      if (!sjis.empty() && sjis.back() == '\r') sjis.pop_back();
      if (!sjis.empty()) lines.push_back(sjis);
      at = end + 1;
    }
    // Words: the 1- to 3-character strings at every 3rd position.
    std::set<std::string> words[3];
    // Counts characters across all lines, so the every-third pattern does not restart with each
    // line.
    long n = 0;
    for (const std::string& l : lines) {
      for (size_t i = 0; i < l.size(); i += isLead(static_cast<unsigned char>(l[i])) ? 2 : 1, ++n) {
        ++positions;
        if (n % 3) continue;
        size_t e = i;
        for (int c = 1; c <= 3 && e < l.size(); ++c) {
          // The bound check makes a lead byte at the very end of a line count as one byte, so e
          // never passes the end.
          e += isLead(static_cast<unsigned char>(l[e])) && e + 1 < l.size() ? 2 : 1;
          // Rotates lengths over the dictionaries: at n = 0 the lengths 1, 2, 3 go to sets 1, 2,
          // 0, and at n = 3 to sets 2, 0, 1. A set drops its own duplicates and yields its words
          // in byte order, but the same word can be in more than one set.
          words[(n / 3 + c) % 3].insert(l.substr(i, e - i));
        }
      }
    }
    std::string tmpl = (std::filesystem::temp_directory_path() / "dicset-bench-XXXXXX").string();
    // mkdtemp writes into its argument, hence the writable copy with a terminating zero.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) std::abort();
    dir = buf.data();
    plat::makeDirs(dir + "/sys");
    const char* names[3] = {"sys/jesys", "sys/viruz2", "user"};
    for (int d = 0; d < 3; ++d) {
      DicContext c;
      std::string base = dir + "/" + names[d];
      if (!jdcOpen(&c, base.c_str(), "w", -1, d < 2 ? JDC_KIND_SYSTEM : JDC_KIND_USER, 0)) std::abort();
      std::vector<unsigned char> rec(512);
      for (const std::string& w : words[d]) {
        RecSpec spec;
        spec.head = w;
        spec.items = {{VAL_TAG_VALUE, 1222, ""}, {VAL_TAG_STRING, 0, "x"}, {VAL_TAG_VALUE, 1223, ""}};
        int len = recBuild(&c, spec, rec.data(), static_cast<int>(rec.size()));
        // A word whose record cannot be built is left out, and the run goes on.
        if (len > 0) jdcAppend(&c, rec.data(), len);
      }
      // Each dictionary is closed after writing, before the set opens it below.
      jdcClose(&c);
    }
    // The word-form dictionary start-up wants: one index record, one block.
    std::string idx(16, '\0');
    idx.replace(4, 4, "~~~~");
    plat::writeFileAtomic(dir + "/sys/gendic.idx", idx);
    plat::writeFileAtomic(dir + "/sys/gendic.dic", std::string(1024, '\0'));
    if (dicOpenSystem(dir.c_str()) != 1) std::abort();
    if (dicApplySpec("W" + dir + "/user\tS") < 0) std::abort();
  }
  ~Fixture() {
    // The dictionaries are closed before their files are deleted.
    dicCloseAll();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_DicLookupLongestEveryPosition(benchmark::State& state) {
  Fixture& f = fixture();
  size_t line = 0;
  long hits = 0, positions = 0;
  for (auto _ : state) {
    const std::string& l = f.lines[line];
    // Lines are taken in turn and wrap round at the end. They differ in length, so positions per
    // second compares better between runs than time per iteration.
    line = (line + 1) % f.lines.size();
    const unsigned char* text = reinterpret_cast<const unsigned char*>(l.data());
    int length = static_cast<int>(l.size());
    for (int i = 0; i < length; i += isLead(text[i]) && i + 1 < length ? 2 : 1) {
      // Zeroed for each position and then passed to each call there, so the look-up can go on from
      // one match to the next; a null handle ends the position.
      DicPrefixScan scan{};
      while (RecHandle* h = dicLookupLongest(text + i, length - i, &scan)) {
        ++hits;
        recSetCursor(h->bytes);
        // The loop owns each returned record and must free it before asking for the next.
        recFree(h);
      }
      ++positions;
    }
  }
  state.SetItemsProcessed(positions);
  state.counters["hits_per_position"] = positions ? static_cast<double>(hits) / static_cast<double>(positions) : 0;
}
BENCHMARK(BM_DicLookupLongestEveryPosition)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
