// Import throughput: a Japanese text file and an HTML page through the
// segmenter, the HTML block reader and the shaper, in 4000-byte chunks as
// the editor reads them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "textlib/htmlblock.h"
#include "textlib/segment.h"
#include "textlib/sentence.h"

namespace {
using namespace textlib;

std::string MakeText() {
  std::string s;
  // The size is tested before each round of appends, so the text ends slightly above 1 MiB and on
  // a whole paragraph.
  while (s.size() < 1 << 20) {
    s += "　これは日本語の文章で、行の途中で折り返されています。次の文です。\r\n";
    s += "続きの行には English words と数字 123 が入ります。\r\n\r\n";
  }
  return s;
}

std::string MakeHtml() {
  std::string s = "<html><head><title>Page</title></head><body>\n";
  while (s.size() < 1 << 20)
    s += "<p>段落の文です。<a href=\"link.html\">リンク</a>と<b>太字</b>と &amp; 記号。</p>\n";
  return s + "</body></html>\n";
}

std::size_t Import(const std::string& data, bool html) {
  SegmentOptions opt;
  SegmentOptionsInit(&opt);
  opt.detect = 1;
  Segmenter* seg = SegmenterNew(&opt);
  Paragraph* p = ParagraphNew(seg);
  HtmlReaderSetOptions(seg, kHtmlOutsideText | kHtmlProtectEach, nullptr);
  std::string work(65536, '\0');
  std::size_t sentences = 0;
  // Takes out every paragraph that is ready; html picks the reader, and the steps after it are the
  // same for both kinds of input.
  auto drain = [&] {
    while (html ? HtmlReadBlock(seg, p) : SegmentNextParagraph(seg, p)) {
      // One of the 65536 bytes stays free for the terminating zero; a longer paragraph is cut to
      // 65535 bytes.
      std::size_t n = std::min<std::size_t>(p->text.length, 65535);
      std::memcpy(work.data(), p->text.data ? p->text.data : "", n);
      work[n] = 0;
      long len = 0;
      // Shaping rewrites work in place and may change its length, so the paragraph is cleared and
      // refilled up to the new terminator before it is split into sentences.
      ShapeTranslatedText(work.data(), 65536, &len);
      TextBufClear(&p->text);
      TextBufAppend(&p->text, work.c_str(), static_cast<std::uint32_t>(std::strlen(work.c_str())));
      char sentence[kSentenceBuf];
      SentenceInfo info;
      while (SegmentNextSentence(p, sentence, kSentenceBuf, &info)) ++sentences;
    }
  };
  // Fixed steps ignore character and tag boundaries, so either may be split across two feeds; the
  // last chunk is whatever remains.
  for (std::size_t i = 0; i < data.size(); i += 4000) {
    if (SegmentFeed(seg, data.data() + i, static_cast<std::uint32_t>(std::min<std::size_t>(4000, data.size() - i))))
      drain();
  }
  // The empty feed marks the end of the input; the drain after it runs whatever the feed returns,
  // to collect text held back until then.
  SegmentFeed(seg, nullptr, 0);
  drain();
  ParagraphFree(p);
  SegmenterFree(seg);
  return sentences;
}

void BM_ImportText(benchmark::State& state) {
  const std::string data = MakeText();
  // The text is built once outside the loop, while each Import makes and frees its own segmenter
  // and paragraph.
  for (auto _ : state) benchmark::DoNotOptimize(Import(data, false));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ImportText)->Unit(benchmark::kMillisecond);

void BM_ImportHtml(benchmark::State& state) {
  const std::string data = MakeHtml();
  for (auto _ : state) benchmark::DoNotOptimize(Import(data, true));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ImportHtml)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
