// Bounded random input for every reader: no crash, no read or write outside
// a buffer (the AddressSanitizer build checks the latter).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "fuzz_util.h"
#include "test_util.h"
#include "textlib/encoding.h"
#include "textlib/htmlblock.h"
#include "textlib/htmltags.h"
#include "textlib/mime.h"
#include "textlib/segment.h"
#include "textlib/sentence.h"
#include "textlib/server_sentence.h"

using namespace textlib;

namespace {
using textlib_test::RandomText;
using textlib_test::Seed;

// GoogleTest builds a new fixture for each test, so every test starts its random sequence from the
// seed again and a failure can be repeated on its own.
class Fuzz : public ::testing::Test {
 protected:
  std::mt19937 rng{Seed()};
  static constexpr int kRounds = 1500;
};
}  // namespace

TEST_F(Fuzz, EncodingRoutines) {
  for (int i = 0; i < kRounds; ++i) {
    std::string s = RandomText(rng, 2000);
    DetectJapaneseEncoding(s.data(), static_cast<std::uint32_t>(s.size()));
    IsTextBuffer(s.data(), static_cast<std::uint32_t>(s.size()));
    // The random bytes may include zeros. Routines that take a length get all of them; those that
    // read up to a terminator get this copy, cut at the first zero.
    std::string z(s.c_str());
    IsHtmlText(z.c_str());
    for (int enc : {kEncSjis, kEncEuc, kEncUndecided}) {
      std::string buf = z;
      // Odd rounds start as if an earlier chunk had ended in JIS kanji mode.
      std::uint8_t kanji = static_cast<std::uint8_t>(i & 1);
      int n = ConvertJapaneseEncoding(kanji, buf.data(), enc, buf.data(), kEncSjis);
      // Conversion to Shift-JIS in place must not grow, or it would write beyond the text.
      ASSERT_LE(static_cast<std::size_t>(n), z.size());
    }
    std::int16_t len = 0;
    LeadingMarkupLength(z.c_str(), &len);
    ASSERT_LE(static_cast<std::size_t>(len), z.size());
  }
}

TEST_F(Fuzz, SegmenterAndHtmlReader) {
  for (int i = 0; i < kRounds; ++i) {
    std::string s = RandomText(rng, 6000);
    SegmentOptions opt;
    SegmentOptionsInit(&opt);
    opt.detect = 1;
    opt.widenAscii = static_cast<std::uint8_t>(i & 1);
    Segmenter* seg = SegmenterNew(&opt);
    Paragraph* p = ParagraphNew(seg);
    // The low three bits of the round number go through all eight combinations of those options.
    HtmlReaderSetOptions(seg, i & 7, nullptr);
    std::uniform_int_distribution<std::size_t> chunkLen(1, 5000);
    auto drain = [&] {
      // The guard ends the loop even if the reader keeps reporting blocks without getting further.
      for (int guard = 0; HtmlReadBlock(seg, p) && guard < 100000; ++guard) {
        std::string text(p->text.data ? p->text.data : "");
        // Shaping works in place and may lengthen the text, so it gets twice the size and 4,096
        // bytes more.
        text.resize(text.size() * 2 + 4096);
        long len = 0;
        ASSERT_GE(ShapeTranslatedText(text.data(), static_cast<long>(text.size()), &len), 0);
        // The shaped text replaces the paragraph's own, so the sentence splitter below works on
        // what shaping produced.
        TextBufClear(&p->text);
        TextBufAppend(&p->text, text.c_str(), static_cast<std::uint32_t>(std::strlen(text.c_str())));
        char sentence[kSentenceBuf];
        SentenceInfo info;
        for (int g = 0; SegmentNextSentence(p, sentence, kSentenceBuf, &info) && g < 100000; ++g) {
          ASSERT_LT(std::strlen(sentence), static_cast<std::size_t>(kSentenceBuf));
          SentenceTagTable t;
          char plain[kSentenceBuf], trailing[kSentenceBuf], restored[kSentenceBuf * 2];
          HtmlScanTag(sentence, plain, sizeof plain, &t, trailing, sizeof trailing);
          RestoreTags(plain, restored, sizeof restored, &t, trailing);
        }
      }
    };
    for (std::size_t at = 0; at < s.size();) {
      // Random lengths cut tags, escapes and double-byte characters anywhere, and draining after
      // each piece exercises the state kept between feeds.
      std::size_t n = std::min(chunkLen(rng), s.size() - at);
      SegmentFeed(seg, s.data() + at, static_cast<std::uint32_t>(n));
      drain();
      at += n;
    }
    // An empty feed marks the end of the input, so that text held back for more data comes out in
    // the last drain.
    SegmentFeed(seg, nullptr, 0);
    drain();
    ParagraphFree(p);
    SegmenterFree(seg);
  }
}

TEST_F(Fuzz, ShapingInSmallRooms) {
  for (int i = 0; i < kRounds; ++i) {
    std::string s = "0" + RandomText(rng, 3000);
    std::uniform_int_distribution<long> room(1, 5000);
    long size = room(rng);
    std::string buf = s;
    buf.resize(std::max<std::size_t>(static_cast<std::size_t>(size), s.size() + 1));
    // The terminator goes on the last byte of the stated room. With size 100 and 3,000 bytes of
    // text, byte 99 becomes zero and 99 bytes are left to shape.
    buf[static_cast<std::size_t>(size) - 1] = 0;
    long len = 0;
    ShapeState st = NewServerShapeState();
    int r = SeparateSentence(st, buf.data(), size, &len);
    ASSERT_GE(r, 0);
    ASSERT_LE(len, size);
    // The first call has rewritten buf, so the second starts from the untouched text.
    std::string b2 = s;
    b2.resize(buf.size());
    b2[static_cast<std::size_t>(size) - 1] = 0;
    ASSERT_GE(ShapeTranslatedText(b2.data(), size, &len), 0);
    ASSERT_LE(len, size);
  }
}

TEST_F(Fuzz, FileReaders) {
  textlib_test::TempDir dir;
  // Fewer rounds, 500 in place of 1,500, because each one writes and reads files.
  for (int i = 0; i < kRounds / 3; ++i) {
    std::string s = RandomText(rng, 8000);
    std::string in = dir.File("f.in", s);
    std::string out = dir.Path("f.out");
    EXPECT_EQ(MimeMessageToText(in.c_str(), out.c_str()), 1);
    char* list = nullptr;
    CollectTagAttributeValues(in.c_str(), 0x1F0 | 3, &list);
    // The list is allocated for the caller, who frees it; it starts as null, which free accepts.
    std::free(list);
    WriteTagAttributeValues(in.c_str(), 0x1F0 | 3, out.c_str(),
                            [](const char* v, char* r, std::size_t n) { std::snprintf(r, n, "%s%s", v, v); });
  }
}
