/*
 * Checks how phrase marks kept on the characters of a stored sentence become a list of spans,
 * byte-range marks for the engine and one packed block of data, and how these are read back. The
 * table holds the spans of its last collect, decode or parse, and the mapping, encoding and
 * applying calls work on that list, so a test has to fill it first. Phrase positions count
 * characters from 1, while range marks count bytes from 0. Tag strings sit in a separate pool, and
 * a sentence reaches its list there through a tagList number that starts at 1.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "store_util.h"

using namespace textlib;
using namespace textlib_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Marks positions from..to of a side with a phrase of the level.
void Phrase(StoreFixture& f, int n, int side, int from, int to, int kind, int level, int number = 0) {
  for (int p = from; p <= to; ++p) {
    f.store.SetPhraseMark(n, p, kind, side, level);
    std::uint16_t u = f.store.GetCharUserWord(n, p, side);
    // Level 1 keeps its number in bits 3 to 7 of the user word and level 2 in bits 11 to 15. The
    // masks clear just that field, so a level-2 phrase marked inside a level-1 phrase leaves the
    // outer number alone. Number 3 adds 0x18 at level 1 and would add 0x1800 at level 2; a number
    // above 31 would not fit.
    u = level == 1 ? static_cast<std::uint16_t>((u & ~0xF8u) | number << 3) : static_cast<std::uint16_t>((u & 0x7FFu) | number << 11);
    f.store.SetCharUserWord(n, p, u, side);
  }
  f.store.CommitLine();
}

std::vector<PhraseSpan> Spans(const PhraseTable& t) {
  std::vector<PhraseSpan> out;
  for (int i = 0; i < t.SpanCount(); ++i) out.push_back(t.Span(i));
  return out;
}

// Packs the spans the table holds at the moment, so the caller must collect or decode first.
// Cutting the buffer to the reported length lets two results be compared byte for byte.
Bytes Encode(PhraseTable& t, int n) {
  Bytes out(16384);
  std::uint32_t len = 0;
  EXPECT_EQ(t.EncodePhraseData(n, &len, out.data(), static_cast<std::uint32_t>(out.size())), 0);
  out.resize(len);
  return out;
}

// Stores the low 16 bits, low byte first, over bytes that must already exist. A negative value
// comes out in two's complement, so -2 becomes FE FF; the malformed cases depend on this.
void Put16(Bytes& b, std::size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// A TagList record of the strings.
Bytes TagRecord(const std::vector<std::string>& strings) {
  // The count and one length word per string come first, then the strings in the same order. A
  // length includes the closing NUL, so the single string " t" gives 01 00, 03 00, the blank, the
  // t and 00, seven bytes in total.
  Bytes rec(2 + 2 * strings.size());
  Put16(rec, 0, static_cast<int>(strings.size()));
  for (std::size_t k = 0; k < strings.size(); ++k) {
    Put16(rec, 2 + 2 * k, static_cast<int>(strings[k].size() + 1));
    rec.insert(rec.end(), strings[k].begin(), strings[k].end());
    rec.push_back(0);
  }
  return rec;
}

int AddTags(StoreFixture& f, const std::vector<std::string>& strings) {
  const Bytes rec = TagRecord(strings);
  return f.phrases.AddTagList(rec.data(), static_cast<std::uint32_t>(rec.size()));
}

}  // namespace

TEST(PhraseTable, CollectsLevelsAndSpans) {
  struct Case {
    const char* name;
    void (*mark)(StoreFixture&);
    std::vector<PhraseSpan> spans;
  };
  // A span reads kind, number, start, end, then the translation's start and end, which are -1
  // until the spans are mapped. A level-1 span comes before the level-2 span inside it, even when
  // both start at the same character.
  const Case cases[] = {
      {"one level-1 phrase over the whole source", [](StoreFixture& f) { Phrase(f, 1, 0, 1, 6, 2, 1, 3); },
       {{2, 3, 1, 6, -1, -1}}},
      {"a level-2 phrase at the start of its level-1 phrase",
       [](StoreFixture& f) {
         Phrase(f, 1, 0, 1, 4, 3, 1);
         Phrase(f, 1, 0, 1, 2, 1, 2);
       },
       {{3, 0, 1, 4, -1, -1}, {1, 0, 1, 2, -1, -1}}},
      {"two adjacent level-2 phrases give one span",
       [](StoreFixture& f) {
         Phrase(f, 1, 0, 1, 6, 0, 1);
         // Nothing separates two phrases of one level that touch, even when their kinds differ:
         // 2-3 of kind 2 and 4-5 of kind 4 come back as one span 2-5 with the first kind.
         Phrase(f, 1, 0, 2, 3, 2, 2);
         Phrase(f, 1, 0, 4, 5, 4, 2);
       },
       {{0, 0, 1, 6, -1, -1}, {2, 0, 2, 5, -1, -1}}},
      {"two separate level-1 phrases",
       [](StoreFixture& f) {
         Phrase(f, 1, 0, 1, 2, 5, 1);
         Phrase(f, 1, 0, 5, 6, 4, 1);
       },
       {{5, 0, 1, 2, -1, -1}, {4, 0, 5, 6, -1, -1}}},
      {"no marks", [](StoreFixture&) {}, {}},
  };
  for (const Case& c : cases) {
    StoreFixture f;
    f.Add("abcdef", "uvwxyz", 1);
    c.mark(f);
    EXPECT_EQ(f.phrases.CollectPhrases(1), static_cast<int>(c.spans.size())) << c.name;
    EXPECT_EQ(Spans(f.phrases), c.spans) << c.name;
  }
  StoreFixture f;
  f.Add("", "", 1);
  EXPECT_EQ(f.phrases.CollectPhrases(1), 0);
  EXPECT_EQ(f.phrases.MapToTranslation(2), -1);
  EXPECT_EQ(f.phrases.GetSpanNumber(1, 1), 0);
}

TEST(PhraseTable, ThirtyTwoPhrases) {
  StoreFixture f;
  std::string text;
  for (int i = 0; i < 32; ++i) text += "ab";
  f.Add(text.c_str(), "", 1);
  // Marking just the odd positions leaves a bare character between phrases. Without it the
  // neighbours would merge into one span and the limit of 31 would never be passed.
  for (int i = 0; i < 32; ++i) Phrase(f, 1, 0, 2 * i + 1, 2 * i + 1, 2, 1);
  common::RangeMarks marks;
  // The leftover count shows that the failing call clears the marks instead of leaving old ones
  // for the caller to use.
  marks.count = 5;
  EXPECT_EQ(f.phrases.BuildPhraseSpec(1, &marks), kErrTooManyTags);
  EXPECT_EQ(marks.count, 0);
  Bytes out(16384);
  std::uint32_t len = 0;
  // Packing reports the overflow too, yet still writes 31 spans and a length that matches them.
  EXPECT_EQ(f.phrases.CollectPhraseData(1, &len, out.data(), static_cast<std::uint32_t>(out.size())), kErrTooManyTags);
  EXPECT_EQ(len, kPhraseDataHead + 31 * kPhraseSpanBytes);
  EXPECT_EQ(out[2], 31);
}

TEST(PhraseTable, TranslationRangesAndRangeMarks) {
  StoreFixture f;
  f.Add("a\x82\xA0" "bxc", "xy\x83\x41z", 1);  // source bytes: a 0, double 1-2, b 3, x 4, c 5
  Phrase(f, 1, 0, 2, 3, 2, 1);                    // the double-byte character and b
  Phrase(f, 1, 0, 5, 5, 1, 1, 1);                 // c, not to translate, numbered
  f.store.SetCharUserWord(1, 3, 1 << 3, 1);      // span 1 went to the double-byte 'A'
  f.store.SetCharUserWord(1, 4, 1 << 3, 1);
  f.store.CommitLine();
  f.store.Entry(1)->tagList = static_cast<std::int16_t>(AddTags(f, {" t"}));
  ASSERT_EQ(f.phrases.CollectPhrases(1), 2);
  ASSERT_EQ(f.phrases.MapToTranslation(1), 2);
  // The number in a translation's user word is a place in the span list, counted from 1, so 1 << 3
  // on characters 3 and 4 ties both to the first span.
  EXPECT_EQ(f.phrases.Span(0).transStart, 3);
  EXPECT_EQ(f.phrases.Span(0).transEnd, 4);
  EXPECT_EQ(f.phrases.Span(1).transStart, 0);  // number 2 is nowhere
  common::RangeMarks src, trn;
  ASSERT_EQ(f.phrases.BuildRangeMarks(1, &src, &trn), 0);
  ASSERT_EQ(src.count, 2);
  // Characters 2 and 3 cover bytes 1 to 3, because the double-byte character takes bytes 1 and 2.
  // In the translation, characters 3 and 4 begin at bytes 2 and 4, which gives 2 to 4. The span
  // without a translation gets -1 at both ends.
  EXPECT_EQ(src.marks[0], (common::RangeMark{8, 1, 3}));
  EXPECT_EQ(src.marks[1], (common::RangeMark{12, 5, 5}));
  EXPECT_EQ(trn.marks[0], (common::RangeMark{8, 2, 4}));
  EXPECT_EQ(trn.marks[1], (common::RangeMark{12, -1, -1}));
  // The server's marks on the translation come back as character ranges.
  common::RangeMarks back;
  back.add({8, 0, 1});
  // Bytes 2 and 3 are the two halves of one character, so they come back as the single character
  // 3.
  back.add({12, 2, 3});
  ASSERT_EQ(f.phrases.ReadTranslationMarks(1, back), 2);
  EXPECT_EQ(f.phrases.Span(0).transStart, 1);
  EXPECT_EQ(f.phrases.Span(0).transEnd, 2);
  EXPECT_EQ(f.phrases.Span(1).transStart, 3);
  EXPECT_EQ(f.phrases.Span(1).transEnd, 3);
  // One mark against two held spans is refused, since marks are matched to spans by their place.
  back.count = 1;
  EXPECT_EQ(f.phrases.ReadTranslationMarks(1, back), -1);
  struct Code { int kind; bool numbered; int code; };
  for (Code c : {Code{0, false, 0}, {0, true, 15}, {1, false, 12}, {2, false, 8}, {3, false, 9}, {4, false, 11},
                 {5, false, 10}, {6, false, 0}, {7, true, 0}})
    EXPECT_EQ(PhraseKindToEngineCode(c.kind, c.numbered), c.code) << c.kind;
}

TEST(PhraseTable, ApplyWritesBothSides) {
  StoreFixture f;
  f.Add("abcd", "wxyz", 1);
  AddTags(f, {" t"});
  Bytes data(kPhraseDataHead + 2 * kPhraseSpanBytes);
  Put16(data, 0, static_cast<int>(data.size()));
  Put16(data, 2, 2);
  // Each row is kind, number, start, end, translation start and translation end. The second phrase
  // lies inside the first and has no translation.
  const int spans[2][6] = {{1, 0, 1, 3, 2, 4}, {2, 5, 2, 2, -1, -1}};
  for (int k = 0; k < 2; ++k)
    for (int w = 0; w < 6; ++w) Put16(data, kPhraseDataHead + kPhraseSpanBytes * k + 2 * w, spans[k][w]);
  ASSERT_EQ(f.phrases.DecodeAndApply(1, static_cast<std::uint32_t>(data.size()), data.data()), 2);
  EXPECT_EQ(f.store.GetCharAttr(1, 1, 0), kDefaultAttr | 0x1400);
  EXPECT_EQ(f.store.GetCharUserWord(1, 1, 0), 1);
  // Level 2 inside level 1, numbered.
  EXPECT_EQ(f.store.GetCharAttr(1, 2, 0), kDefaultAttr | 0x1400 | 0x8800);
  // Both levels store number * 8 + kind, level 2 one byte higher. Number 5 and kind 2 give 42, or
  // 0x2A, and level 1 contributes 0 * 8 + 1, so the word is 0x2A01.
  EXPECT_EQ(f.store.GetCharUserWord(1, 2, 0), 1 | (5 * 8 + 2) << 8);
  EXPECT_EQ(f.store.GetCharAttr(1, 4, 0), kDefaultAttr);
  // The translation carries the span's place (1) as its number.
  EXPECT_EQ(f.store.GetCharUserWord(1, 2, 1), 1 * 8 + 1);
  EXPECT_EQ(f.store.GetCharAttr(1, 1, 1), kDefaultAttr);
  EXPECT_EQ(f.phrases.ApplyPhrases(2), -1);
}

TEST(PhraseTable, PhraseDataRoundTrips) {
  StoreFixture f;
  f.Add("abcdefgh", "stuvwxyz", 1);
  // Sentence 2 needs texts as long as those of sentence 1, because decoding checks the ranges
  // against the sentence it is given.
  f.Add("abcdefgh", "stuvwxyz", 2);
  Phrase(f, 1, 0, 1, 4, 2, 1, 1);
  Phrase(f, 1, 0, 2, 3, 1, 2, 2);
  Phrase(f, 1, 0, 6, 8, 5, 1);
  f.store.SetCharUserWord(1, 7, 1 << 3, 1);
  f.store.CommitLine();
  const int list = AddTags(f, {" <A x>\t</A>", "*<I>"});
  f.store.Entry(1)->tagList = static_cast<std::int16_t>(list);
  Bytes out(512);
  std::uint32_t len = 0;
  ASSERT_EQ(f.phrases.CollectPhraseData(1, &len, out.data(), 512), 0);
  out.resize(len);
  EXPECT_EQ(len, kPhraseDataHead + 3 * kPhraseSpanBytes + TagRecord({" <A x>\t</A>", "*<I>"}).size());
  const auto spans = Spans(f.phrases);
  // Decoded onto sentence 2 and applied, then collected again: the same.
  ASSERT_EQ(f.phrases.DecodeAndApply(2, len, out.data()), 3);
  // Decoding appends the tag strings as a new list instead of sharing the one of sentence 1.
  EXPECT_EQ(f.store.Entry(2)->tagList, list + 1);
  ASSERT_EQ(f.phrases.CollectPhraseData(2, &len, out.data(), 512), 0);
  EXPECT_EQ(Spans(f.phrases), spans);
  EXPECT_STREQ(f.phrases.GetTagText(2, 2), "*<I>");
  EXPECT_EQ(Encode(f.phrases, 2), Bytes(out.begin(), out.begin() + len));
  // The encoder refuses a buffer too small.
  EXPECT_EQ(f.phrases.EncodePhraseData(2, &len, out.data(), 10), -1);
  // Nothing to store: empty data.
  f.Add("plain", "", 3);
  EXPECT_EQ(f.phrases.CollectPhraseData(3, &len, out.data(), 512), 0);
  EXPECT_EQ(len, 0u);
}

TEST(PhraseTable, MalformedPhraseDataIsRefusedWholesale) {
  StoreFixture f;
  f.Add("abcd", "wx", 1);
  Phrase(f, 1, 0, 1, 2, 2, 1, 1);
  f.store.Entry(1)->tagList = static_cast<std::int16_t>(AddTags(f, {" <b>"}));
  f.phrases.CollectPhrases(1);
  f.phrases.MapToTranslation(1);
  const Bytes good = Encode(f.phrases, 1);
  ASSERT_EQ(good.size(), kPhraseDataHead + kPhraseSpanBytes + 9);
  const std::size_t span = kPhraseDataHead, rec = kPhraseDataHead + kPhraseSpanBytes;
  struct Case { const char* name; std::size_t at; int value; };
  // The fields of a span are two bytes each: kind at 0, number at 2, start at 4, end at 6,
  // translation start at 8 and end at 10. The source has four characters and the translation two,
  // so an end of 5 and a translation end of 3 are one too far. The intact string length is 5; with
  // 4, the last byte counted is the closing bracket of the tag and not the NUL.
  const Case cases[] = {
      {"length word", 0, 99},           {"count above 31", 2, 32},      {"negative count", 2, -1},
      {"count past the data", 2, 3},    {"negative tag list", 4, -2},   {"kind 8", span, 8},
      {"number 32", span + 2, 32},      {"start 0", span + 4, 0},       {"end past the line", span + 6, 5},
      {"start after end", span + 4, 3}, {"translation past", span + 10, 3}, {"translation reversed", span + 8, 3},
      {"tag count 32", rec, 32},        {"string length 0", rec + 2, 0}, {"string past the record", rec + 2, 6},
      {"no NUL inside the length", rec + 2, 4},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    Put16(bad, c.at, c.value);
    if (std::string(c.name) == "translation past") Put16(bad, span + 8, 1);
    // A refusal must leave no trace, neither a new tag list in the pool nor a changed span.
    const int lists = f.phrases.TagListCount();
    const auto held = Spans(f.phrases);
    EXPECT_EQ(f.phrases.DecodePhraseData(1, static_cast<std::uint32_t>(bad.size()), bad.data()), -1) << c.name;
    EXPECT_EQ(f.phrases.TagListCount(), lists) << c.name;
    EXPECT_EQ(Spans(f.phrases), held) << c.name;
  }
  // A cut record, another sentence out of range.
  EXPECT_EQ(f.phrases.DecodePhraseData(1, static_cast<std::uint32_t>(good.size() - 1), good.data()), -1);
  EXPECT_EQ(f.phrases.DecodePhraseData(7, static_cast<std::uint32_t>(good.size()), good.data()), -1);
  // Five bytes, or none, count as no phrase data: the result is 0 spans and not an error.
  EXPECT_EQ(f.phrases.DecodePhraseData(1, 5, good.data()), 0);
  EXPECT_EQ(f.phrases.DecodePhraseData(1, 0, nullptr), 0);
  EXPECT_EQ(f.phrases.DecodePhraseData(1, static_cast<std::uint32_t>(good.size()), good.data()), 1);
}

TEST(PhraseTable, TagsThroughTheScannerAndBack) {
  struct Case { const char* html; const char* plain; int tags; };
  // A link vanishes from the plain text and its wording becomes the span. An image has no wording,
  // so a bare IMG placeholder stays behind to carry its span.
  const Case cases[] = {
      {"<A HREF=\"x.htm\">link</A> and more", "link and more", 1},
      {"see <IMG SRC=\"p.gif\"> here", "see <IMG> here", 1},
      {"<A HREF=\"a\">one</A> <A HREF=\"b\">two</A>", "one two", 2},
      {"no tags", "no tags", 0},
  };
  for (const Case& c : cases) {
    StoreFixture f;
    LineString line(kScratchCapacity, kLineFlags);
    const int list = f.phrases.ParseTaggedText(c.html, &line);
    EXPECT_EQ(std::string(line.ToSjis()), c.plain) << c.html;
    EXPECT_EQ(f.phrases.SpanCount(), c.tags) << c.html;
    ASSERT_EQ(list > 0, c.tags > 0);
    f.store.InsertSentence(0, &line, 0, nullptr, 1, static_cast<std::int16_t>(list), 0);
    if (list > 0) {
      EXPECT_EQ(f.store.GetPhraseNumber(1, 1, 0, 1) > 0 || f.store.GetCharAttr(1, 1, 0) == kDefaultAttr, true);
      Bytes data(1024);
      std::uint32_t len = 0;
      EXPECT_EQ(f.phrases.ReencodePhrases(1, &len, data.data(), 1024), 0);
      EXPECT_GT(len, kPhraseDataHead);
    }
    LineString back(kScratchCapacity, kLineFlags);
    f.store.GetLine(1, &back, 0);
    ASSERT_EQ(f.phrases.RestoreTags(1, &back, 0), 0) << c.html;
    EXPECT_EQ(std::string(back.ToSjis()), list > 0 ? c.html : c.plain);
  }
  StoreFixture f;
  LineString line(kScratchCapacity, kLineFlags);
  EXPECT_EQ(f.phrases.ParseTaggedText("", &line), 0);
}

TEST(PhraseTable, TagEntries) {
  StoreFixture f;
  f.Add("abc", "", 1);
  std::string longTag = " <A HREF=\"" + std::string(200, 'x') + "\">";
  // The first character of a string is a flag and not part of the tag: GetTagEntry returns 1 for
  // the starred string and 0 for those that begin with a blank. A tab divides the opening tag from
  // the part that goes to rest.
  std::vector<std::string> strings = {" <A HREF=\"x\">\t</A>", "*<IMG SRC=\"y\">", longTag};
  Bytes rec(2 + 2 * strings.size());
  Put16(rec, 0, static_cast<int>(strings.size()));
  for (std::size_t k = 0; k < strings.size(); ++k) {
    Put16(rec, 2 + 2 * k, static_cast<int>(strings[k].size() + 1));
    rec.insert(rec.end(), strings[k].begin(), strings[k].end());
    rec.push_back(0);
  }
  char tag[129], rest[64];
  EXPECT_EQ(f.phrases.GetTagEntry(1, 1, tag, sizeof tag, rest, sizeof rest), 0);  // no pool yet
  f.store.Entry(1)->tagList = static_cast<std::int16_t>(f.phrases.AddTagList(rec.data(), static_cast<std::uint32_t>(rec.size())));
  EXPECT_EQ(f.phrases.GetTagEntry(1, 1, tag, sizeof tag, rest, sizeof rest), 0);
  EXPECT_STREQ(tag, "<A HREF=\"x\">");
  EXPECT_STREQ(rest, "</A>");
  EXPECT_EQ(f.phrases.GetTagEntry(1, 2, tag, sizeof tag, rest, sizeof rest), 1);
  EXPECT_STREQ(tag, "<IMG SRC=\"y\">");
  EXPECT_STREQ(rest, "");
  EXPECT_EQ(f.phrases.GetTagEntry(1, 3, tag, sizeof tag, rest, sizeof rest), 0);
  // The long tag has 211 characters after its flag, and tag has room for 128 and the NUL.
  // GetTagText returns the string uncut, flag included.
  EXPECT_EQ(std::strlen(tag), 128u);
  EXPECT_STREQ(f.phrases.GetTagText(1, 9), longTag.c_str());  // past the count: the last
  f.store.Entry(1)->tagList = 9;  // outside the pool: no list
  EXPECT_EQ(f.phrases.GetTagText(1, 1), nullptr);
  f.phrases.Reset();
  EXPECT_EQ(f.phrases.TagListCount(), 0);
}

TEST(PhraseTable, PoolFailureAppendsNothing) {
  StoreFixture f;
  // The explicit length is needed because the record contains NUL bytes, at which a plain C string
  // would stop.
  const std::string tags("\x01\x00\x03\x00 a\0", 7);
  {
    FailAllocation fail(1);
    EXPECT_EQ(f.phrases.AddTagList(reinterpret_cast<const std::uint8_t*>(tags.data()), 7), kErrNoMemory);
  }
  EXPECT_EQ(f.phrases.TagListCount(), 0);
  // A pool beyond 32,767 bytes keeps working: counts are 32-bit in memory.
  std::string big(3000, 'x');
  Bytes rec(4);
  Put16(rec, 0, 1);
  Put16(rec, 2, static_cast<int>(big.size() + 1));
  rec.insert(rec.end(), big.begin(), big.end());
  rec.push_back(0);
  // Each record is 3,005 bytes, so twenty come to 60,100 and the last starts beyond the reach of a
  // signed 16-bit offset. Reading list 20 back whole shows that lookup copes with it as well.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(f.phrases.AddTagList(rec.data(), static_cast<std::uint32_t>(rec.size())), i + 1);
  EXPECT_GT(f.phrases.PoolBytes(), 32767u);
  f.Add("a", "", 1);
  f.store.Entry(1)->tagList = 20;
  EXPECT_EQ(std::string(f.phrases.GetTagText(1, 1)), big);
}
