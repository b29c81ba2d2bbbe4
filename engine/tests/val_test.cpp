/*
 * Checks the vocabulary table and what works with its ids: look-up by name or number, the text
 * dump of the schema, the byte encoding of values, strings and numbers, record handles and
 * inflection patterns. In the streams a value id is replaced by a context's local number and
 * turned back when read, so writer and reader must share one context. The name mode, the output
 * buffer and the record pools are shared by the whole process. Tests therefore put the mode back,
 * call valSetOutput before encoding into a stream buffer, and reset the pools before taking
 * handles.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/pat.h"
#include "engine/rec.h"
#include "engine/val.h"
#include "test_support.h"

namespace {

TEST(VocabularyTableTest, CountsAndKindRanges) {
  int total = 0;
  for (int k = 0; k < kValueKindCount; ++k) {
    const ValueKind& kind = kValueKinds[k];
    EXPECT_EQ(kind.id, k);
    // Each kind owns the ids from first to first + count - 1. A value names just one kind, so
    // passing this check means that no two ranges overlap, and the total below then shows that
    // they leave out a single value.
    for (int v = kind.first; v < kind.first + kind.count; ++v) EXPECT_EQ(kValueDefs[v].kind, k) << v;
    total += kind.count;
  }
  EXPECT_EQ(total, kValueCount - 1);  // every value but NO_SPEC
  for (int v = 0; v < kValueCount; ++v) {
    EXPECT_EQ(kValueDefs[v].id, v);
    // Exactly the values without a Japanese name have it restricted.
    EXPECT_EQ(kValueDefs[v].jRestricted != 0, kValueDefs[v].jname[0] == 0) << v;
  }
  EXPECT_EQ(kValueKinds[19].count, 891);
  EXPECT_EQ(kValueKinds[11].first, 174);
  EXPECT_EQ(kValueKinds[11].count, 0);
}

TEST(VocabularyTableTest, SampleValues) {
  struct Case {
    int id;
    const char* jname;
    const char* cname;
    // A code of 0 is a real code when hasCode is 1, as for ids 20 and 1234, so the flag must be
    // read before the code.
    int hasCode, code, kind;
  } cases[] = {
      {0, "NO_SPEC", "NO_SPEC", 0, 0, 0},  {1, "", "JWORD", 0, 0, 1},      {4, "名詞", "N", 1, 16, 4},
      {19, "文", "S", 1, 127, 4},           {20, "無活用", "OO", 1, 0, 5},   {49, "ある型", "RR", 1, 21, 5},
      {57, "動作", "DYN", 0, 0, 7},         {62, "具体物", "CON", 0, 0, 9},  {171, "話者の判断", "MOD", 0, 0, 9},
      {197, "の", "", 1, 265, 19},          {199, "が", "", 1, 257, 19},     {1087, "厚く", "", 1, 786, 19},
      {1088, "", "ING", 1, 2, 20},          {1135, "任意格", "NINIKAKU", 1, 1, 22},
      {1160, "ＡＮをとる", "AN", 0, 0, 29}, {1222, "", "pattern_begin", 0, 0, 38},
      {1234, "CAT_未知語", "CAT_UNKNOWN", 1, 0, 42}, {1255, "", "EUNIT", 0, 0, 47},
  };
  for (const Case& c : cases) {
    const ValueDef& v = kValueDefs[c.id];
    EXPECT_STREQ(v.jname, c.jname) << c.id;
    EXPECT_STREQ(v.cname, c.cname) << c.id;
    EXPECT_EQ(v.hasCode, c.hasCode) << c.id;
    EXPECT_EQ(v.code, c.code) << c.id;
    EXPECT_EQ(v.kind, c.kind) << c.id;
  }
  EXPECT_EQ(kValueDefs[62].hasCode, 0);  // semantic features carry no code
}

TEST(VocabularyTest, FindByNameAliasAndMode) {
  struct Case {
    const char* name;
    // Mode 0 hides some names, such as JWORD, that mode 1 finds. AX is an alias of id 20, whose
    // own short name is OO. An empty name finds nothing, although several values have an empty
    // name in one of the two languages.
    int normal, internal;  // value id, -1 = not found
  } cases[] = {
      {"JWORD", -1, 1},      {"名詞", 4, 4},         {"N", 4, 4},         {"AX", 20, 20},
      {"INDEFINITE", 1154, 1154}, {"BUNTAIL", 1175, 1175}, {"が", 199, 199}, {"に", 202, 202},
      {"ING", 1088, 1088},     {"pattern_begin", -1, 1222}, {"KYOKI", -1, 1134}, {"NO_SPEC", 0, 0},
      {"", -1, -1},          {"nothing-like-this", -1, -1}, {"UKEMI", -1, 1129},
  };
  for (const Case& c : cases) {
    for (int mode : {0, 1}) {
      int previous = valSetMode(mode);
      const ValuePair* p = valFind(c.name);
      // Put back before the checks, because a failing ASSERT leaves the test at once and would
      // carry the mode into the tests after it.
      valSetMode(previous);
      int expect = mode ? c.internal : c.normal;
      if (expect < 0) {
        EXPECT_EQ(p, nullptr) << c.name << " mode " << mode;
      } else {
        ASSERT_NE(p, nullptr) << c.name << " mode " << mode;
        EXPECT_EQ(p->def->id, expect) << c.name;
        EXPECT_EQ(p->kind->id, p->def->kind);
      }
    }
  }
}

TEST(VocabularyTest, AccessorsRejectOutOfRange) {
  // Id 0 is in the table, but valGet and valName refuse it, so they accept 1 to 1255. For kinds
  // the range is 1 to 47.
  EXPECT_EQ(valGet(0), nullptr);
  EXPECT_EQ(valGet(1256), nullptr);
  ASSERT_NE(valGet(1255), nullptr);
  EXPECT_EQ(valGet(1255)->kind->id, 47);
  EXPECT_EQ(valName(0), nullptr);
  EXPECT_STREQ(valName(4), "N");
  // Gives the value's code if it has one, 16 for id 4, and otherwise the number passed in, even
  // one outside the table.
  EXPECT_EQ(valCanonical(4), 16);
  EXPECT_EQ(valCanonical(57), 57);
  EXPECT_EQ(valCanonical(5000), 5000);
  EXPECT_EQ(valGetKind(0), nullptr);
  EXPECT_EQ(valGetKind(48), nullptr);
  EXPECT_STREQ(valGetKind(19)->cname, "CASE");
  EXPECT_EQ(valSetMode(1), 0);
  EXPECT_EQ(valSetMode(0), 1);
}

std::vector<std::string> dumpLines() {
  std::vector<char> buf(static_cast<size_t>(valSchemaSize()));
  // The buffer has exactly the size that valSchemaSize reports, and used must come out equal to
  // it. Text after the last newline would not be collected, which the check on start catches.
  int used = -1;
  EXPECT_EQ(valDumpSchema(buf.data(), static_cast<int>(buf.size()), &used), 0);
  EXPECT_EQ(used, static_cast<int>(buf.size()));
  std::vector<std::string> lines;
  std::string text(buf.data(), static_cast<size_t>(used));
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  EXPECT_EQ(start, text.size());  // every line newline-terminated
  return lines;
}

TEST(SchemaDumpTest, CountsAndEveryLine) {
  std::vector<std::string> lines = dumpLines();
  // The dump has an NS line, the value count and 1256 values, the kind count and 48 kinds, the
  // alias count and 18 aliases, and an empty line, 1327 in all. Value v is thus at 2 + v, kind k
  // at 1259 + k, and the first alias at 1308.
  ASSERT_EQ(lines.size(), 1u + 1 + 1256 + 1 + 48 + 1 + 18 + 1);
  EXPECT_EQ(lines[0], "NS14395");
  EXPECT_EQ(lines[1], "NV1256");
  for (int v = 0; v < kValueCount; ++v) {
    const ValueDef& d = kValueDefs[v];
    std::ostringstream expect;
    expect << 'V' << d.jname << ' ' << d.cname << ' ' << v << ' ' << d.hasCode << ' ' << d.code << ' ' << d.kind
           << ' ' << d.jRestricted << ' ' << d.cRestricted;
    ASSERT_EQ(lines[2 + v], expect.str());
  }
  EXPECT_EQ(lines[2], "VNO_SPEC NO_SPEC 0 0 0 0 0 0");
  EXPECT_EQ(lines[3], "V JWORD 1 0 0 1 1 1");
  EXPECT_EQ(lines[2 + 4], "V名詞 N 4 1 16 4 0 0");
  // A missing name keeps its separator, hence the two spaces here and the space right after the V
  // for JWORD.
  EXPECT_EQ(lines[2 + 199], "Vが  199 1 257 19 0 1");
  EXPECT_EQ(lines[2 + 1135], "V任意格 NINIKAKU 1135 1 1 22 0 1");
  EXPECT_EQ(lines[1258], "NK48");
  EXPECT_EQ(lines[1259], "K  0 0 0");
  EXPECT_EQ(lines[1259 + 4], "K品詞 POS 4 4 16");
  EXPECT_EQ(lines[1259 + 11], "K単位 UNIT 11 174 0");
  EXPECT_EQ(lines[1259 + 47], "KEUNIT EUNIT 47 1255 1");
  EXPECT_EQ(lines[1307], "NA18");
  EXPECT_EQ(lines[1308], "AAX 20");
  EXPECT_EQ(lines[1325], "ABUNTAIL 1175");
  EXPECT_EQ(lines[1326], "");
}

TEST(SchemaDumpTest, TooSmallBufferFails) {
  int size = valSchemaSize();
  std::vector<char> buf(static_cast<size_t>(size));
  int used = 0;
  EXPECT_EQ(valDumpSchema(buf.data(), size - 1, &used), -1);
  EXPECT_EQ(valDumpSchema(buf.data(), 3, &used), -1);
}

// ---- value-stream codec ----

std::vector<unsigned char> enc(unsigned n, int tag) {
  unsigned char out[8];
  unsigned char* end = valEncode(n, tag, out);
  return std::vector<unsigned char>(out, end);
}

TEST(CodecTest, EncodingTable) {
  using B = std::vector<unsigned char>;
  // A number is split into groups of six bits, lowest first. Earlier bytes have their top two bits
  // clear and the last one carries the tag there, which marks the end of the item. For 100 = 1 *
  // 64 + 36 the bytes are 0x24 and 0xC0 + 1. Thus 32 bits need at most six bytes.
  struct Case {
    unsigned n;
    int tag;
    B bytes;
  } cases[] = {
      {5, VAL_TAG_VALUE, {0x45}},
      {0, VAL_TAG_VALUE, {0x40}},
      {63, VAL_TAG_VALUE, {0x7F}},
      {64, VAL_TAG_VALUE, {0x00, 0x41}},
      {100, VAL_TAG_NUMBER, {0x24, 0xC1}},
      {3, VAL_TAG_STRING, {0x83}},
      {4095, VAL_TAG_NUMBER, {0x3F, 0xFF}},
      {4096, VAL_TAG_NUMBER, {0x00, 0x00, 0xC1}},
      {0xFFFFFFFFu, VAL_TAG_NUMBER, {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xC3}},
  };
  for (const Case& c : cases) EXPECT_EQ(enc(c.n, c.tag), c.bytes) << c.n << " tag " << c.tag;
}

// A context with a local numbering but no files, for decoding streams.
class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(recInitPools(), 0);
    recResetAll();
    ctx = newContext();
    // Local number 0 stands for no value, so the first interned value must get 1.
    ctx->localCount = 1;
  }
  // A record whose value stream is `stream`.
  RecHandle* handleFor(const std::vector<unsigned char>& stream) {
    // Builds a 16-byte header followed by the stream. Byte 4 is set to the header length, bytes 2
    // and 3 to the whole length, low byte first: 304 stream bytes make 320, stored as 0x40 and
    // 0x01. Each call refills rec, so finish with one handle before asking for the next.
    rec.assign(16, 0);
    rec[4] = 16;
    rec.insert(rec.end(), stream.begin(), stream.end());
    rec[2] = static_cast<unsigned char>(rec.size() & 0xFF);
    rec[3] = static_cast<unsigned char>(rec.size() >> 8);
    return recMakeHandle(ctx.get(), 0, rec.data());
  }
  std::unique_ptr<DicContext> ctx;
  std::vector<unsigned char> rec;
};

TEST_F(StreamTest, DecodesEachItemKind) {
  int local = dicInternValue(ctx.get(), 199);  // が
  ASSERT_EQ(local, 1);
  EXPECT_EQ(dicInternValue(ctx.get(), 199), 1);
  EXPECT_EQ(dicInternValue(ctx.get(), 0), 0);
  // Holds local value 1, a string of 3 bytes, the number 100 and local value 63. Values come back
  // as table ids, so 0x41 yields 199 and not 1. Number 63 was never interned and yields 0 without
  // ending the stream.
  RecHandle* h = handleFor({0x41, 0x83, 'a', 'b', 'c', 0x24, 0xC1, 0x7F});
  ASSERT_NE(h, nullptr);
  int out = 0;
  char text[256];
  EXPECT_EQ(recNextValue(h, &out, text), REC_VALUE);
  EXPECT_EQ(out, 199);
  EXPECT_EQ(recNextValue(h, &out, text), REC_STRING);
  EXPECT_EQ(out, 3);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(recNextValue(h, &out, text), REC_NUMBER);
  EXPECT_EQ(out, 100);
  EXPECT_EQ(recNextValue(h, &out, text), REC_VALUE);
  EXPECT_EQ(out, 0);  // local 63 has no value
  EXPECT_EQ(recNextValue(h, &out, text), REC_END);
  EXPECT_EQ(recNextValue(h, &out, text), REC_END);
}

TEST_F(StreamTest, LongStringIsCutButSkippedWhole) {
  std::vector<unsigned char> s = enc(300, VAL_TAG_STRING);
  for (int i = 0; i < 300; ++i) s.push_back(static_cast<unsigned char>('a' + i % 26));
  std::vector<unsigned char> tail = enc(77, VAL_TAG_NUMBER);
  s.insert(s.end(), tail.begin(), tail.end());
  // The short buffer takes 255 characters and a terminator. The 77 behind the string is read
  // correctly only if the reader moves on by all 300 bytes, not by the 255 it copied.
  RecHandle* h = handleFor(s);
  int out = 0;
  char text[256];
  EXPECT_EQ(recNextValue(h, &out, text), REC_STRING);
  EXPECT_EQ(out, 255);
  EXPECT_EQ(std::strlen(text), 255u);
  EXPECT_EQ(recNextValue(h, &out, text), REC_NUMBER);
  EXPECT_EQ(out, 77);
  recFree(h);
  h = handleFor(s);
  char longText[2048];
  EXPECT_EQ(recNextValueLong(h, &out, longText), REC_STRING);
  EXPECT_EQ(out, 300);
}

TEST_F(StreamTest, StreamEndingMidItemIsDamaged) {
  struct Case {
    std::vector<unsigned char> stream;
  } cases[] = {
      {{0x05}},                         // groups without a tag byte
      {{0x05, 0x3F}},                   //
      {{0x8A, 'a', 'b'}},               // a 10-byte string with 2 bytes left
      {{0x00, 0x00, 0x01, 0x88, 'x'}},  // string length 8 << 18, far past the end
  };
  for (const Case& c : cases) {
    RecHandle* h = handleFor(c.stream);
    int out = 0;
    char text[256];
    EXPECT_EQ(recNextValue(h, &out, text), REC_DAMAGED);
    // Damage is reported once and ends the stream, so a loop that reads until REC_END still stops.
    EXPECT_EQ(recNextValue(h, &out, text), REC_END);
    recFree(h);
  }
}

TEST_F(StreamTest, RandomStreamsRoundTrip) {
  std::mt19937 rng(12345);
  std::vector<unsigned char> buf(8192);
  for (int round = 0; round < 300; ++round) {
    std::vector<RecItem> items;
    int n = static_cast<int>(rng() % 40);
    valSetOutput(buf.data(), static_cast<int>(buf.size()));
    for (int i = 0; i < n; ++i) {
      RecItem it;
      switch (rng() % 3) {
        case 0:
          it.tag = VAL_TAG_VALUE;
          it.number = 1 + rng() % 1255;
          // Interns the id in ctx, which lives through all the rounds. The local numbers therefore
          // keep growing and take one byte up to 63 and two from 64 on.
          ASSERT_GT(valEncodeId(ctx.get(), static_cast<int>(it.number)), 0);
          break;
        case 1: {
          it.tag = VAL_TAG_STRING;
          // A quarter of the strings may have up to 1999 bytes, too many for recNextValue, hence
          // recNextValueLong and its 2048-byte buffer below.
          size_t len = rng() % 4 == 0 ? rng() % 2000 : rng() % 20;
          for (size_t k = 0; k < len; ++k) it.text.push_back(static_cast<char>(1 + rng() % 255));
          valEncodeString(it.text.data(), static_cast<int>(it.text.size()));
          break;
        }
        default:
          it.tag = VAL_TAG_NUMBER;
          // The random shift varies the size of the numbers, so encodings from one to six bytes
          // can turn up. valEncodeEnd is the call that writes a number item.
          it.number = rng() >> (rng() % 32);
          valEncodeEnd(it.number);
      }
      items.push_back(it);
    }
    // A round whose items did not fit has an incomplete stream and cannot be compared.
    if (valOutputOverflow()) continue;
    std::vector<unsigned char> stream(buf.begin(), buf.begin() + valOutputUsed());
    recResetAll();
    RecHandle* h = handleFor(stream);
    ASSERT_NE(h, nullptr);
    char text[2048];
    for (const RecItem& it : items) {
      int out = 0;
      int r = recNextValueLong(h, &out, text);
      if (it.tag == VAL_TAG_VALUE) {
        ASSERT_EQ(r, REC_VALUE);
        ASSERT_EQ(out, static_cast<int>(it.number));
      } else if (it.tag == VAL_TAG_STRING) {
        ASSERT_EQ(r, REC_STRING);
        ASSERT_EQ(std::string(text, static_cast<size_t>(out)), it.text);
      } else {
        ASSERT_EQ(r, REC_NUMBER);
        ASSERT_EQ(static_cast<unsigned>(out), it.number);
      }
    }
    int out = 0;
    ASSERT_EQ(recNextValueLong(h, &out, text), REC_END);
  }
}

TEST_F(StreamTest, BoundedEncoderRefusesOverflow) {
  unsigned char small[4];
  valSetOutput(small, sizeof small);
  // Needs a length byte and six characters, seven bytes in a buffer of four. The item is refused
  // whole: the used size stays 0 and no cut string counts as output.
  valEncodeString("abcdef", 6);
  EXPECT_TRUE(valOutputOverflow());
  EXPECT_EQ(valOutputUsed(), 0);
}

TEST(RecordPoolTest, HandlesRunOut) {
  ASSERT_EQ(recInitPools(), 0);
  recResetAll();
  std::vector<RecHandle*> taken;
  while (RecHandle* h = recNewHandle()) taken.push_back(h);
  EXPECT_EQ(taken.size(), static_cast<size_t>(kRecHandleCount));
  recFree(taken.back());
  EXPECT_NE(recNewHandle(), nullptr);
  recResetAll();
  EXPECT_NE(recNewHandle(), nullptr);
}

// After a reset the handles come in pool order; a handle given back comes
// next (the last given back first), and none is ever handed out twice.
TEST(RecordPoolTest, HandlesComeInOrderAndGivenBackOnesFirst) {
  ASSERT_EQ(recInitPools(), 0);
  recResetAll();
  RecHandle* a = recNewHandle();
  RecHandle* b = recNewHandle();
  RecHandle* c = recNewHandle();
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a, gRecPools.handles);
  EXPECT_EQ(b, gRecPools.handles + 1);
  EXPECT_EQ(c, gRecPools.handles + 2);
  recFree(a);
  recFree(b);
  EXPECT_EQ(recNewHandle(), b);
  EXPECT_EQ(recNewHandle(), a);
  EXPECT_EQ(recNewHandle(), gRecPools.handles + 3);
  // A reset makes every handle free again, in order, whatever was given back.
  recFree(c);
  recResetAll();
  // c was given back just before the reset. If its place among the returned handles survived, it
  // would be handed out twice, which the set and the final NULL rule out.
  std::set<RecHandle*> seen;
  for (int i = 0; i < kRecHandleCount; ++i) {
    RecHandle* h = recNewHandle();
    ASSERT_EQ(h, gRecPools.handles + i);
    EXPECT_TRUE(seen.insert(h).second);
  }
  EXPECT_EQ(recNewHandle(), nullptr);
  recResetAll();
}

// ---- inflection patterns ----

struct Match {
  int pos, type, ending;
  bool operator==(const Match&) const = default;
};

std::vector<Match> matchesOf(const char* key, int typeFilter = -1) {
  // Collects the matches in the order they are delivered; the matcher keeps its place between
  // calls. After the last one row is null, and a further call must return 0 instead of starting
  // over. A type filter of 0 is passed on, so -1 is what stands for no filter.
  PatternMatcher m;
  patInit(&m);
  if (typeFilter >= 0) patSetType(&m, typeFilter);
  std::vector<Match> out;
  while (patMatch(key, static_cast<int>(std::strlen(key)), &m)) out.push_back({m.pos, m.type, patGetEnding(&m)});
  EXPECT_EQ(m.row, nullptr);
  EXPECT_EQ(patMatch(key, static_cast<int>(std::strlen(key)), &m), 0);
  return out;
}

TEST(PatternTest, DictionaryFormsAndTheirEndings) {
  const int V = 5, A = 6, N = 4, D = 8, JSKAK = 9, JSTAI = 10;
  const int OO = 20, UL = 21, R5 = 29, K3 = 33, S1 = 34;
  std::vector<Match> particles = {{N, OO, 0}, {A, OO, 0}, {D, OO, 0}, {JSKAK, OO, 0}, {JSTAI, OO, 0}};
  // Equal results are not merged: the same verb reading appears twice for this key. The five
  // uninflected readings come last.
  std::vector<Match> taberu = {{V, UL, 1}, {V, R5, 1}, {V, UL, 1}};
  taberu.insert(taberu.end(), particles.begin(), particles.end());
  EXPECT_EQ(matchesOf("食べる"), taberu);
  std::vector<Match> kuru = {{V, K3, 2}, {V, R5, 1}, {V, UL, 1}};
  kuru.insert(kuru.end(), particles.begin(), particles.end());
  EXPECT_EQ(matchesOf("くる"), kuru);
  EXPECT_EQ(matchesOf("勉強する", S1), (std::vector<Match>{{V, S1, 2}}));
  // These five carry type 20, so a filter of 0 is not compared with the type as it stands.
  EXPECT_EQ(matchesOf("くる", 0).size(), 5u);  // type 0 stands for no inflection
}

TEST(PatternTest, KeyShorterThanPatternNeverMatches) {
  PatternMatcher m;
  patInit(&m);
  patSetEnding(&m, 2);
  EXPECT_EQ(patMatch("る", 2, &m), 0);  // "くる", "？する" ... need two characters
  patInit(&m);
  EXPECT_EQ(patMatch("", 0, &m), 0);
}

}  // namespace
