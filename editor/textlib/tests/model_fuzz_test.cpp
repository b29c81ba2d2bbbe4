// Bounded random input for the text model's readers of outside data: the
// phrase data of documents and work files, and tagged sentences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "store_util.h"

using namespace textlib;
using namespace textlib_test;

namespace {

// The fixed default makes runs repeatable; setting the variable tries another sequence. The value
// is read as decimal, so text that does not start with a number gives 0.
unsigned Seed() {
  const char* s = std::getenv("TEXTLIB_FUZZ_SEED");
  return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 20261227u;
}

// Stores the low byte first: 300 (0x012C) becomes 2C 01, and -1 becomes FF FF.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// Valid phrase data of n spans over lines of length len, with a tag list.
std::vector<std::uint8_t> ValidData(std::mt19937& rng, int n, int len) {
  std::vector<std::uint8_t> d(kPhraseDataHead + kPhraseSpanBytes * n);
  // The span count goes at offset 2. Offset 0 is for the total size, which is not known until the
  // tag list has been added.
  Put16(d, 2, n);
  Put16(d, 4, 1);
  for (int k = 0; k < n; ++k) {
    // Gives 1 <= a <= b <= len. The + 1 keeps the divisor above zero: with a = len = 16 it is 1,
    // so b = 16.
    const int a = 1 + static_cast<int>(rng() % len), b = a + static_cast<int>(rng() % (len - a + 1));
    const int words[6] = {static_cast<int>(rng() % 8), static_cast<int>(rng() % 32), a, b, -1, -1};
    for (int w = 0; w < 6; ++w) Put16(d, kPhraseDataHead + kPhraseSpanBytes * k + 2 * w, words[w]);
  }
  const int tags = 1 + static_cast<int>(rng() % 4);
  // The tag record starts with the number of tags and one length per tag; the strings follow.
  // Appending them does not move the offsets of the length fields.
  std::vector<std::uint8_t> rec(2 + 2 * tags);
  Put16(rec, 0, tags);
  for (int t = 0; t < tags; ++t) {
    std::string s = " <A HREF=\"" + std::to_string(t) + "\">\t</A>";
    // The length counts the NUL. For t = 0 the string has 18 characters, so 19 is stored.
    Put16(rec, 2 + 2 * t, static_cast<int>(s.size() + 1));
    rec.insert(rec.end(), s.begin(), s.end());
    rec.push_back(0);
  }
  d.insert(d.end(), rec.begin(), rec.end());
  Put16(d, 0, static_cast<int>(d.size()));
  return d;
}

}  // namespace

TEST(ModelFuzz, PhraseDataDecoder) {
  std::mt19937 rng(Seed());
  StoreFixture f;
  // Sixteen characters, matching the len of 16 passed to ValidData below, so undamaged spans lie
  // inside the line.
  f.Add("abcdefghijklmnop", "qrstuvwxyzabcdef", 1);
  std::vector<std::uint8_t> out(16384);
  for (int iter = 0; iter < 20000; ++iter) {
    std::vector<std::uint8_t> d = ValidData(rng, static_cast<int>(rng() % 32), 16);
    // Flip bytes, cut or extend, or lie about the length.
    const int damage = static_cast<int>(rng() % 4);
    // Overwrites up to three bytes. The empty check guards the modulo.
    for (int k = 0; k < damage && !d.empty(); ++k) d[rng() % d.size()] = static_cast<std::uint8_t>(rng());
    if (rng() % 5 == 0) d.resize(rng() % (d.size() + 8));
    std::uint32_t length = static_cast<std::uint32_t>(d.size());
    if (rng() % 7 == 0) length = static_cast<std::uint32_t>(rng() % 600);
    // The stated length may disagree with the data's own header, but the buffer must really hold
    // that many bytes, or the test itself would send the decoder past the end.
    if (length > d.size()) d.resize(length);
    const int r = f.phrases.DecodePhraseData(1, length, d.data());
    // Damaged data may be refused with -1 or run out of memory; any other result must be a valid
    // number of phrases.
    ASSERT_TRUE(r == -1 || r == kErrNoMemory || (r >= 0 && r <= kMaxPhrases)) << r;
    if (r > 0) {
      // What was taken applies and encodes back to data that decode again.
      ASSERT_EQ(f.phrases.ApplyPhrases(1), 0);
      std::uint32_t n = 0;
      ASSERT_EQ(f.phrases.EncodePhraseData(1, &n, out.data(), static_cast<std::uint32_t>(out.size())), 0);
      // Encoding and decoding again must keep the same number of phrases.
      ASSERT_EQ(f.phrases.DecodePhraseData(1, n, out.data()), r);
    }
    // Keeps the pool from growing across the 20000 rounds.
    if (f.phrases.PoolBytes() > 200000) f.phrases.Reset();
  }
}

TEST(ModelFuzz, TaggedSentences) {
  // A different seed from the decoder test, so the two do not share a sequence.
  std::mt19937 rng(Seed() + 1);
  // The pieces include tags that may stay unclosed, single delimiters, escaped brackets and a lone
  // lead byte that can end up before any other piece.
  static const char* const kPieces[] = {"<A HREF=\"x\">", "</A>", "<a href=y>", "</a>", "<IMG SRC=z>", "<b>", "</b>",
                                        "<", ">", "\"", " ", "漢字", "かな", "\x82", "\xB1", "text", "\\[", "\\]"};
  StoreFixture f;
  LineString line(kScratchCapacity, kLineFlags), back(kScratchCapacity, kLineFlags);
  for (int iter = 0; iter < 3000; ++iter) {
    std::string s;
    const int pieces = static_cast<int>(rng() % 24);
    for (int k = 0; k < pieces; ++k) s += kPieces[rng() % std::size(kPieces)];
    const int list = f.phrases.ParseTaggedText(s.c_str(), &line);
    ASSERT_GE(list, -1);
    // Lines over the store's byte limit are not inserted.
    if (line.ByteLengthFrom(1) > kMaxLineBytes) continue;
    // Goes in after position 0 and so becomes sentence 1, which is read back and deleted below;
    // every round starts from the same store. A list of -1 is passed on as 0.
    f.store.InsertSentence(0, &line, 0, nullptr, 0, static_cast<std::int16_t>(std::max(list, 0)), 0);
    f.store.GetLine(1, &back, 0);
    ASSERT_GE(f.phrases.RestoreTags(1, &back, 0), -999);
    f.store.DeleteSentence(1);
    if (f.phrases.PoolBytes() > 200000) f.phrases.Reset();
  }
}
