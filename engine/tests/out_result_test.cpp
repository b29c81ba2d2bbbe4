// The result block: the comma rules, quote decoration, segments of the
// analysis and the words linked to them, and the fixed capacities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gen.h"
#include "engine/mem.h"
#include "engine/out.h"
#include "engine/prs.h"

namespace {

// One word of a test tree. The defaults make a bare {"word"} a noun without flags, so a case
// spells out a kind or flags only where they matter.
struct W {
  const char* text;
  short kind = GEN_WORD_NOUN;
  uint32_t flags = 0;
};

// Keeps each non-null block that build() returns in blocks_, so a test can build several and leave
// the freeing to TearDown.
class ResultTest : public ::testing::Test {
 protected:
  // The getter and allocator hooks outlive a test, so they are reset here; otherwise the next test
  // would build with this one's analysis or failing allocator. Blocks hold pointers to nodes, so
  // they go before the work memory.
  void TearDown() override {
    for (TrnResult* r : blocks_) outFreeResult(r);
    outSetAnalysisGetter(nullptr);
    outSetBlockAllocator(nullptr);
    memWorkFree();
  }
  // Makes a flat tree: the words become direct children of one root, in the given order. Only the
  // text pointer is stored, so the caller's string must stay alive until the build is done.
  GenNode* tree(const std::vector<W>& ws) {
    GenNode* root = genNewNode();
    root->kind = GEN_ROOT;
    for (const W& w : ws) {
      GenNode* n = genNewNode();
      n->kind = w.kind;
      n->text = w.text;
      n->flags = w.flags;
      genAppendChild(n, root);
    }
    return root;
  }
  // A null result is passed on but not recorded; a test that may get one must check before reading
  // it.
  TrnResult* build(GenNode* t) {
    TrnResult* r = outBuildResult(t, 0);
    if (r) blocks_.push_back(r);
    return r;
  }
  static std::vector<std::string> texts(const TrnResult* r) {
    std::vector<std::string> v;
    for (int i = 0; i < r->wordCount; ++i) v.push_back(r->words[i].text);
    return v;
  }
  std::vector<TrnResult*> blocks_;
};

constexpr short L = GEN_WORD_LITERAL;

struct CommaCase {
  const char* name;
  std::vector<W> words;
  std::vector<std::string> expected;
};

TEST_F(ResultTest, CommaRules) {
  // Dropped and blanked differ in the word count. A dropped comma leaves no entry, so ", word"
  // gives one word; a blanked one keeps its entry with empty text, so "word , )" still gives
  // three.
  const CommaCase cases[] = {
      {"leading comma dropped", {{",", L}, {"word"}}, {"word"}},
      {"comma after ( dropped", {{"("}, {",", L}, {"word"}}, {"(", "word"}},
      {"comma before ) blanked", {{"word"}, {",", L}, {")"}}, {"word", "", ")"}},
      {"comma before end punctuation blanked", {{"word"}, {",", L}, {".", GEN_WORD_END_PUNCT}}, {"word", "", "."}},
      {"comma at the end blanked", {{"word"}, {",", L}}, {"word", ""}},
      {"second comma dropped", {{"a"}, {",", L}, {",", L}, {"b"}}, {"a", ",", "b"}},
      {"inner comma kept", {{"a"}, {",", L}, {"b"}}, {"a", ",", "b"}},
      {"empty word leaves the state", {{"a"}, {",", L}, {""}, {")"}}, {"a", "", "", ")"}},
  };
  for (const CommaCase& c : cases) {
    SCOPED_TRACE(c.name);
    TrnResult* r = build(tree(c.words));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(texts(r), c.expected);
    // Each case stores at least one non-empty word, so a zero here shows that no word's text
    // starts at the first pool byte.
    EXPECT_EQ(r->pool[0], 0);
  }
}

TEST_F(ResultTest, QuoteDecoration) {
  // The stop or exclamation mark goes inside the closing quote, as in yes!". A word with empty
  // text that must carry a closing quote comes out with "@+" in front of the mark.
  TrnResult* r = build(tree({{"hello", GEN_WORD_NOUN, GENF_OPEN_QUOTE | GENF_CLOSE_QUOTE},
                             {"", GEN_WORD_NOUN, GENF_CLOSE_QUOTE | GENF_STOP_IN_QUOTE},
                             {"yes", GEN_WORD_NOUN, GENF_CLOSE_QUOTE | GENF_BANG_IN_QUOTE}}));
  EXPECT_EQ(texts(r), (std::vector<std::string>{"\"hello\"", "@+.\"", "yes!\""}));
  std::string longText(300, 'x');
  r = build(tree({{longText.c_str(), GEN_WORD_NOUN, GENF_OPEN_QUOTE | GENF_CLOSE_QUOTE | GENF_STOP_IN_QUOTE}}));
  // The text is cut, not the decoration: 1 opening quote, 125 letters, the stop and the closing
  // quote make 128 characters.
  EXPECT_EQ(texts(r)[0], "\"" + std::string(125, 'x') + ".\"");
}

TEST_F(ResultTest, WordsCarryTheirNodeAndAnAbsentTextIsEmpty) {
  GenNode* t = tree({{nullptr}, {"x"}});
  // The list of children begins with a head node that is no word, so head->next is the first word
  // and head->next->next the second.
  GenNode* second = t->head->next->next;
  second->letter = 71;
  second->resultFlag = 3;
  TrnResult* r = build(t);
  EXPECT_EQ(texts(r), (std::vector<std::string>{"", "x"}));
  EXPECT_EQ(r->words[1].letter, 71);
  EXPECT_EQ(r->words[1].resultFlag, 3);
  EXPECT_EQ(r->words[1].englishNode, second);
  EXPECT_EQ(r->words, r->wordArray);
  EXPECT_EQ(r->stringPool, r->pool);
}

// The getter is a plain function without captured state, so the root is passed to it through this
// global. A test that installs rootOf sets gRoot first.
PrsNode* gRoot = nullptr;
PrsNode* rootOf(int n) { return n == 0 ? gRoot : nullptr; }

TEST_F(ResultTest, SegmentsComeInPreOrderAndWordsLinkByParticle) {
  // 彼に本を: node a "彼" with function word に at 2; node b "本" with を at 6
  // below it; the root above both.
  gRoot = poolNewNode();
  gRoot->state = PRS_ROOT;
  PrsNode* a = poolNewNode();
  a->phrase.start = 0;
  // Positions count two per character here: the phrase covers 0 to 4, and the function word at 2
  // splits it into the stretches 0-2 and 2-4.
  a->phrase.end = 4;
  a->phrase.funcCount = 1;
  a->phrase.funcPos[0] = 2;
  a->phrase.funcCodes[0] = 259;
  PrsNode* b = poolNewNode();
  b->phrase.start = 4;
  b->phrase.end = 8;
  b->phrase.funcCount = 1;
  b->phrase.funcPos[0] = 6;
  b->phrase.funcCodes[0] = 258;
  // The parent a hangs under the root and b under a, so pre-order puts both stretches of a before
  // those of b.
  prsAttach(a, gRoot);
  prsAttach(b, a);
  outSetAnalysisGetter(rootOf);

  GenNode* t = tree({{"to"}, {"him"}, {"the"}, {"book"}});
  GenNode* to = t->head->next;
  to->source = a;
  to->sourceCode = 269;  // read as に
  to->next->source = a;
  to->next->next->next->source = b;
  TrnResult* r = build(t);
  ASSERT_EQ(r->segmentCount, 4);
  EXPECT_EQ(r->analysis, gRoot);
  struct Seg { int start, length, code; PrsNode* node; };
  const Seg expected[] = {{0, 2, 0, a}, {2, 2, 259, a}, {4, 2, 0, b}, {6, 2, 258, b}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r->segments[i].sourceStart, expected[i].start);
    EXPECT_EQ(r->segments[i].sourceLength, expected[i].length);
    EXPECT_EQ(r->segments[i].particleCode, expected[i].code);
    EXPECT_EQ(r->segments[i].analysisNode, expected[i].node);
  }
  EXPECT_EQ(r->words[0].segment, &r->segments[1]);  // "to" renders に
  // "him" has the same source as "to" but no sourceCode, so it links to the stretch before the
  // particle instead of the particle's own.
  EXPECT_EQ(r->words[1].segment, &r->segments[0]);
  EXPECT_EQ(r->words[2].segment, nullptr);          // no source
  EXPECT_EQ(r->words[3].segment, &r->segments[2]);
  // The link also runs back: the particle's segment names the first word that was linked to it.
  EXPECT_EQ(r->segments[1].firstWord, &r->words[0]);
}

// The absorbed phrase's stretch belongs to the node it came from.
TEST_F(ResultTest, OwnEndEndsTheNodesStretch) {
  gRoot = poolNewNode();
  gRoot->state = PRS_ROOT;
  PrsNode* a = poolNewNode();
  a->phrase.start = 0;
  a->phrase.end = 8;
  a->ownEnd = 4;  // the node absorbed the phrase at 4
  prsAttach(a, gRoot);
  outSetAnalysisGetter(rootOf);
  // The length comes from ownEnd and not from phrase.end: 4 - 0 = 4, although the phrase reaches
  // to 8.
  TrnResult* r = build(tree({{"x"}}));
  ASSERT_EQ(r->segmentCount, 1);
  EXPECT_EQ(r->segments[0].sourceLength, 4);
}

TEST_F(ResultTest, PoolRoomDecidesWhetherAWordFits) {
  // Fill the pool so that exactly 5 bytes of room are left.
  std::string big(kTrnPoolRoom - 6, 'a');
  // A word costs its length plus a terminating zero. The first takes kTrnPoolRoom - 5 and leaves
  // 5, "bcde" takes exactly these 5, and nothing is left for "fghij", which would need 6.
  TrnResult* r = build(tree({{big.c_str()}, {"bcde"}, {"fghij"}}));
  EXPECT_EQ(texts(r)[1], "bcde");
  EXPECT_EQ(texts(r)[2], "");  // room 0 after the 4-byte word
  r = build(tree({{big.c_str()}, {"fghij"}}));
  EXPECT_EQ(texts(r)[1], "");  // a 5-byte word does not fit in room 5
}

TEST_F(ResultTest, WordsPastTheThousandthAreDropped) {
  // Words over the limit are counted, not silently lost: 1200 given, 1000 kept, 200 reported in
  // wordsDropped.
  std::vector<W> ws(1200, W{"w"});
  TrnResult* r = build(tree(ws));
  EXPECT_EQ(r->wordCount, kTrnWordMax);
  EXPECT_EQ(r->wordsDropped, 200);
}

TEST_F(ResultTest, SegmentsPastTheThousandthAreDropped) {
  gRoot = poolNewNode();
  gRoot->state = PRS_ROOT;
  // Each node gives two segments, its stem and its function word, so 600 nodes ask for 1200 and
  // 200 are over the limit. The highest position is 2400, which fits an int16_t.
  for (int i = 0; i < 600; ++i) {
    PrsNode* n = poolNewNode();
    n->phrase.start = static_cast<int16_t>(4 * i);
    n->phrase.end = static_cast<int16_t>(4 * i + 4);
    n->phrase.funcCount = 1;
    n->phrase.funcPos[0] = static_cast<int16_t>(4 * i + 2);
    prsAttach(n, gRoot);
  }
  outSetAnalysisGetter(rootOf);
  TrnResult* r = build(tree({{"x"}}));
  EXPECT_EQ(r->segmentCount, kTrnSegmentMax);
  EXPECT_EQ(r->segmentsDropped, 200);
}

TEST_F(ResultTest, FailedAllocationGivesNoBlock) {
  // An allocator that returns null makes the build return null as well, and outFreeResult accepts
  // that null.
  outSetBlockAllocator([](int, int) -> void* { return nullptr; });
  EXPECT_EQ(outBuildResult(tree({{"x"}}), 0), nullptr);
  outFreeResult(nullptr);
}

TEST_F(ResultTest, DetachKeepsWordsAndDropsLinks) {
  // No getter is installed here, yet the fresh block counts as having an analysis until
  // outDetachAll is called.
  TrnResult* r = build(tree({{"kept"}}));
  EXPECT_TRUE(outHasAnalysis(r));
  outDetachAll();
  EXPECT_FALSE(outHasAnalysis(r));
  EXPECT_EQ(r->englishTree, nullptr);
  EXPECT_EQ(r->words[0].englishNode, nullptr);
  // The text survives because it is read from the block's own words, while the pointers into the
  // English tree were cleared.
  EXPECT_EQ(texts(r), (std::vector<std::string>{"kept"}));
}

}  // namespace
