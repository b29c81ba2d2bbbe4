// Function-word features of a node: every code's flags, the particle fields
// and the rewrites of the word list.
#include <gtest/gtest.h>

#include <vector>

#include "engine/prs_prep.h"
#include "engine/trn.h"
#include "prs_prep_test_support.h"

namespace {

// Builds phrase nodes by hand from a class and a list of function-word codes, runs one preparation
// step on them and checks the fields it leaves. The tests of flags and particle fields go through
// prsNodeFeatures, while the word-list rewrites are checked on prsNodeFuncWords, prsCompoundAux,
// prsMergeFuncWords and prsRemoveFuncWord directly. These steps change the node in place, so a
// test reads its results from the node it passed in. No test releases its nodes; the only cleanup
// is trnFreeWork, run before and after each test.
class FeaturesTest : public ::testing::Test {
 protected:
  void SetUp() override { trnFreeWork(); }
  void TearDown() override { trnFreeWork(); }
  // The codes get positions 4, 6, 8 and so on, and the phrase ends where the next one would start:
  // two codes sit at 4 and 6 and give end 8. Codes are appended at funcCount, so the helper relies
  // on a new node starting with a count of 0, and it does not check the list's capacity.
  PrsNode* node(int cls, std::vector<int> codes, int connForm = 1) {
    PrsNode* n = poolNewNode();
    n->phrase.cls = static_cast<int16_t>(cls);
    n->phrase.start = 0;
    n->phrase.connForm = static_cast<uint16_t>(connForm);
    int pos = 4;
    for (int c : codes) {
      n->phrase.funcCodes[n->phrase.funcCount] = static_cast<uint16_t>(c);
      n->phrase.funcPos[n->phrase.funcCount++] = static_cast<int16_t>(pos);
      pos += 2;
    }
    n->phrase.end = static_cast<int16_t>(pos);
    return n;
  }
  // Copies just the first funcCount entries, so a removed word disappears from the result while a
  // slot that was zeroed but is still counted shows up as 0.
  std::vector<int> codes(const PrsNode* n) {
    return std::vector<int>(n->phrase.funcCodes, n->phrase.funcCodes + n->phrase.funcCount);
  }
};

// The three values are masks, not full expected values. A 0 checks nothing, and extra bits set by
// a code do not fail the row.
struct FlagRow {
  int cls;
  std::vector<int> words;
  int a, b, c;  // bits that must be set in builder flags, node flags, flags 3
};

TEST_F(FeaturesTest, EveryNamedCodeGivesItsFlags) {
  const int N = 16, V = 33;
  const FlagRow rows[] = {
      {V, {0x1001}, 0x4, 0, 0},
      {V, {0x1005}, 0xC, 0, 0},
      {V, {0x2003}, 0x40, 0, 0},
      {V, {0x2004}, 0x80, 0, 0},
      {V, {0x2005}, 0x100, 0, 0},
      {V, {0x2006}, 0x80080, 0, 0},
      {V, {0x2007}, 0x80100, 0, 0},
      {V, {0x2001}, 0x20, 0, 0},
      {V, {0x3001}, 0x400, 0, 0},
      {V, {0x5001}, 0x1, 0, 0},
      {N, {0x7001}, 0x800, 0, 0},
      {N, {0x7003}, 0x800, 0x40000000, 0},
      {N, {0x7004}, 0x800, static_cast<int>(0x80000000u), 0},
      {N, {0x101, 0x7001}, 0x800, 0, 0},
      {V, {0x4003}, 0x800000, 0, 0},
      {V, {0x4004}, 0, 0x40000, 0},
      {N, {0x4005}, 0x800, 0, 0},
      {N, {0x4008}, 0x800, 0, 0},
      {N, {0xB001}, 0x800, 0, 0},
      {N, {0xE006}, 0x800, 0, 0},
      {N, {0xE009}, 0x800, 0, 0},
      {N, {0xE00A}, 0x800, 0, 0},
      {N, {0xE001}, 0x800, 0x40000, 0},
      {V, {0xE001}, 0, 0x40000, 0},
      {V, {0x6001}, 0, 0, 0x10},
      {V, {0x6002}, 0, 0, 0x10},
      {V, {0x9002}, 0, 0, 0x10},
      {V, {0xE005}, 0, 0, 0x10},
      {V, {0xE008}, 0, 0, 0x10},
      {V, {0xE019}, 0, 0, 0x10},
      {V, {0xE040}, 0, 0, 0x10},
      {V, {0xE002}, 0, 0x40000, 0},
      {V, {0xE004}, 0, 0x40000, 0},
      {V, {0xE037}, 0, 0x40000, 0},
      {V, {0xE003}, 0, 0x40000, 0x10},
      {V, {0xE017}, 0, 0x40000, 0x10},
      {V, {0xE007}, 0x200, 0, 0},
      {V, {0xE00D}, 0x200, 0, 0},
      {V, {0xE00E}, 0x200, 0, 0},
      {V, {0xE013}, 0x10, 0, 0},
      {V, {0xE015}, 0x4000, 0, 0x10},
      {V, {0xE01B}, 0x8000, 0, 0},
      {V, {0xE01C}, 0x8000, 0, 0},
      {V, {0xE044}, 0x8000, 0, 0},
      {V, {0xE045}, 0x8000, 0, 0},
      {V, {0xE030}, 0x400000, 0, 0},
      {V, {0xE031}, 0x400000, 0, 0},
      {V, {0xE039}, 0, 0x10000, 0},
      {V, {0xE03A}, 0x10000, 0, 0},
      {V, {0xE042}, 0x80000, 0x40000, 0},
      {V, {0xE043}, 0x100000, 0x40000, 0},
      {V, {0xE048}, 0x8000, 0, 0x10},
      {V, {0xE049}, 0x8000, 0, 0x10},
      {V, {0xE04A}, 0x200000, 0, 0},
      {N, {0x303}, 0, 0x200000, 0},
      {N, {0x30C}, 0, 0x8200, 0},
      {N, {0x310}, 0, 0x200, 0},
      {N, {0x313}, 0x8000, 0, 0},
      {N, {0x502}, 0x800, 0, 0},
      {V, {0x523, 0x7001}, 0x1000, 0, 0},
      {V, {0x607, 0x7001}, 0x2000, 0, 0},
      {N, {0x614}, 0x800, 0x20000, 0},
      {N, {0x7001, 0x202}, 0x800, 0x100000, 0},
  };
  for (const FlagRow& r : rows) {
    // std::hex applies to the class too, so class 33 appears as 21 and class 16 as 10. Rows that
    // share class and first word, such as 0x7001 alone and 0x7001 with 0x202, print the same
    // trace.
    SCOPED_TRACE(::testing::Message() << std::hex << "class " << r.cls << " first word 0x" << r.words[0]);
    PrsNode* n = node(r.cls, r.words);
    prsNodeFeatures(n);
    EXPECT_EQ(n->builderFlags & r.a, r.a);
    EXPECT_EQ(n->nodeFlags & r.b, r.b);
    EXPECT_EQ(n->flags3 & r.c, r.c);
  }
}

// 0x101 before 0x7001 keeps the flag 0x800 in the table above, but the binding particle 0x201 in
// the same place prevents it, and so does class 33 even with 0x7001 first.
TEST_F(FeaturesTest, CopulaCountsFirstOrAfterACaseParticleOnly) {
  PrsNode* a = node(16, {0x7001});
  prsNodeFeatures(a);
  EXPECT_TRUE(a->builderFlags & 0x800);
  PrsNode* b = node(16, {0x201, 0x7001});
  prsNodeFeatures(b);
  EXPECT_FALSE(b->builderFlags & 0x800);
  PrsNode* v = node(33, {0x7001});
  prsNodeFeatures(v);
  EXPECT_FALSE(v->builderFlags & 0x800);
}

TEST_F(FeaturesTest, ToHaGivesTheExpressionCodeAndCaseBeatsBinding) {
  PrsNode* n = node(16, {0x106, 0x201});
  prsNodeFeatures(n);
  // 0xE01 is 3585 in decimal, the expression code that the slot fitting tests give to a と phrase
  // followed by は.
  EXPECT_EQ(n->expressionCode, 0xE01);
  EXPECT_EQ(n->principalFunctionWord, 0x106);
  EXPECT_EQ(n->caseParticle, 0x106);
  EXPECT_EQ(n->functionWordCount, 2);
}

TEST_F(FeaturesTest, BindingPrincipalMakesTheCaseParticle256) {
  PrsNode* n = node(16, {0x201});
  prsNodeFeatures(n);
  EXPECT_EQ(n->bindingParticle, 0x201);
  EXPECT_EQ(n->principalFunctionWord, 0x201);
  // 256 is 0x100, just below the case particle code 0x101, and stands for a phrase with a binding
  // particle but no case particle.
  EXPECT_EQ(n->caseParticle, 256);
}

TEST_F(FeaturesTest, PunctuationIsStrippedAndOnlyAFinalCommaCounts) {
  PrsNode* a = node(16, {0xC01});
  prsNodeFeatures(a);
  EXPECT_EQ(a->punctuationCode, 0xC01);
  // The count still includes the comma although the phrase's own list is already empty, so the two
  // counts can differ after this call.
  EXPECT_EQ(a->functionWordCount, 1);
  EXPECT_EQ(a->phrase.funcCount, 0);
  EXPECT_EQ(a->splitFlag, 1);
  PrsNode* b = node(16, {0xC01, 0x201});
  prsNodeFeatures(b);
  EXPECT_EQ(b->punctuationCode, 0);
  PrsNode* q = node(16, {0x101, 0xC06});
  prsNodeFeatures(q);
  EXPECT_TRUE(q->nodeFlags & 0x800);
  EXPECT_TRUE(q->flags3 & 0x2);
  // The value equals the low byte of 0xC06.
  EXPECT_EQ(q->prepData1[1], 6);
}

TEST_F(FeaturesTest, PairRewrites) {
  struct Row {
    int cls;
    // A pair that becomes one word leaves 0 in the second place and the count at 2, so later
    // readers of the list must expect zero entries.
    std::vector<int> in, out;
  } rows[] = {
      {33, {0x30C, 0xB01}, {0x707, 0}},        // など + の in a verb: という
      {33, {0x7001, 0x607}, {0x7001, 0x523}},  // だ + ため: ために
      {33, {0xB01, 0x101}, {0xA04, 0x101}},    // nominalising の
      {16, {0xB01}, {0x109}},                  // a noun's last の: case particle
      {33, {0x3001, 0xB01}, {0x3001, 0x902}},
      {33, {0xB02, 0x601}, {0x522, 0}},
  };
  for (const Row& r : rows) {
    PrsNode* n = node(r.cls, r.in, 2);
    prsNodeFuncWords(n);
    EXPECT_EQ(codes(n), r.out);
  }
}

TEST_F(FeaturesTest, QuotativeMarker) {
  PrsNode* a = node(33, {0x611});
  prsNodeFuncWords(a);
  EXPECT_EQ(a->prepData2, 0x504);
  PrsNode* b = node(33, {0x101});
  prsNodeFuncWords(b);
  // -1 means that no marker was found.
  EXPECT_EQ(b->prepData2, -1);
}

// Unlike the pair rewrites, these shorten the list. The word after a pair can decide the result:
// 0x2002 with 0x2003 gives 0x4001 at the end of the list, 0xE04D before 0x1001, and 0x2006 when
// 0x8001 follows and is absorbed.
TEST_F(FeaturesTest, CompoundCausatives) {
  struct Row {
    std::vector<int> in, out;
  } rows[] = {
      {{0x2002, 0x2003, 0x8001}, {0x2006}},
      {{0x2002, 0x2003}, {0x4001}},
      {{0x2002, 0x2003, 0x1001}, {0xE04D, 0x1001}},
      {{0x2001, 0x2004}, {0x2006}},
      {{0x2001, 0xE042}, {0xE04A, 0xE042}},
      {{0x312, 0xE044}, {0xE045}},
      {{0x319, 0x101}, {0x101}},
      {{0x317}, {0xE042}},
  };
  for (const Row& r : rows) {
    PrsNode* n = node(33, r.in);
    prsCompoundAux(n);
    EXPECT_EQ(codes(n), r.out);
  }
}

TEST_F(FeaturesTest, VerbStemUsedAsNoun) {
  // Passes connForm 2 instead of the helper's default 1. The class is overwritten in the phrase
  // itself, so code that runs after prsNodeFeatures sees 36, not 33.
  PrsNode* n = node(33, {0x101}, 2);
  prsNodeFeatures(n);
  EXPECT_EQ(n->phrase.cls, 36);
}

TEST_F(FeaturesTest, MergeAndRemoveStayInsideTheList) {
  PrsNode* n = node(33, {0x101, 0x201});
  // Index 1 is the last of two words and has no successor to merge with, so the call returns 0 and
  // changes nothing, as it does for a negative index.
  EXPECT_EQ(prsMergeFuncWords(&n->phrase, 1, 5), 0);
  EXPECT_EQ(prsMergeFuncWords(&n->phrase, -1, 5), 0);
  prsRemoveFuncWord(n, 7);
  EXPECT_EQ(n->phrase.funcCount, 2);
  // With -1 as the last argument the first word keeps its code, which is also the return value,
  // and the second word drops out of the list.
  EXPECT_EQ(prsMergeFuncWords(&n->phrase, 0, -1), 0x101);
  EXPECT_EQ(codes(n), std::vector<int>{0x101});
}

}  // namespace
