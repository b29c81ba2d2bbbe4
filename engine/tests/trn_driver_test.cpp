// The translate-range driver: forced boundaries, protected text, parts, the
// template, the interim pipeline, and fatal conditions at every stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/err.h"
#include "engine/gen.h"
#include "engine/mem.h"
#include "engine/prs.h"
#include "engine/tpl.h"
#include "frame_test_support.h"

using namespace frametest;

namespace {

// Prepares a text, translates a range of it and checks the result together with what the driver
// leaves in gTrnDriver, the arena and working memory. Each test calls prepare before translate,
// and sets any template before prepare. Hand-built phrase chains exercise the merging pass alone,
// and replaceable stage functions raise a fatal condition at a chosen point. The boundaries last
// forced are read from a list that ends at -1 or at its capacity.
std::vector<int> marked() {
  std::vector<int> v;
  for (int i = 0; i < kTrnBoundaryMax && gTrnDriver.lastMarked[i] != -1; ++i) v.push_back(gTrnDriver.lastMarked[i]);
  return v;
}

class DriverTest : public FrameFixture {
 protected:
  // Boundaries the driver forces for a text and its marks.
  std::vector<int> boundariesFor(const std::string& text, const common::RangeMarks* marks = nullptr) {
    EXPECT_EQ(prepare(text, marks), 0);
    int before = gTrnDriver.markCalls;
    TrnResult* r = nullptr;
    EXPECT_EQ(translate(&r), 0);
    // An unchanged call count means nothing was marked for this text, and lastMarked would then
    // still describe an earlier one.
    if (gTrnDriver.markCalls == before) return {};
    return marked();
  }
};

TEST_F(DriverTest, PlainRangeForcesNothingAndTranslatesThroughTheInterimStage) {
  ASSERT_EQ(prepare("彼の本"), 0);
  int before = gTrnDriver.markCalls;
  TrnResult* r = nullptr;
  ASSERT_EQ(translate(&r), 0);
  EXPECT_EQ(gTrnDriver.markCalls, before);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->rangeStart, 0);
  EXPECT_EQ(r->rangeLength, 6);
  EXPECT_EQ(r->templateFlag, 0);
  EXPECT_EQ(words(r), (std::vector<std::string>{"he", "book"}));
  // The list is empty again after a translation, with -1 in its first place, so boundaries do not
  // carry over to the next range.
  EXPECT_EQ(gTrnDriver.boundaries[0], -1);
  EXPECT_EQ(gMemArena.onExhausted, nullptr);
}

struct BoundaryCase {
  const char* name;
  const char* text;
  std::vector<common::RangeMark> marks;
  std::vector<int> expected;
};

TEST_F(DriverTest, ForcedBoundaries) {
  // Positions are byte offsets and a mark's end is inclusive, so a mark forces its start and its
  // end + 1: {0, 5} and {4, 9} give 0, 6, 4 and 10, listed in ascending order. In "(山田)" the
  // one-byte brackets and two-byte characters give 1 after the opener, then 5 and 6 around the
  // closer.
  const BoundaryCase cases[] = {
      {"two overlapping marks", "今日は彼の本です", {{1, 0, 5}, {1, 4, 9}}, {0, 4, 6, 10}},
      {"protected mark", "今日は彼の本", {{12, 6, 7}}, {6, 8}},
      {"after an opening bracket only", "「山田」という", {}, {2}},
      {"double brackets", "『山田』という", {}, {2}},
      {"が before たくさん", "彼がたくさん", {}, {4}},
      {"が not directly before たくさん", "彼が「たくさん」", {}, {6}},
      {"ASCII brackets around Japanese", "(山田)", {}, {1, 5, 6}},
      {"wide opener, ASCII closer", "（山田)", {}, {6, 7}},
      {"ASCII opener, wide closer", "(山田）", {}, {1}},
      {"wide brackets", "（山田）", {}, {}},
      {"brackets around ASCII", "(abc)彼", {}, {}},
      {"unclosed bracket ends the step", "(山田", {}, {}},
      {"time rule", "時間に彼", {}, {4}},
  };
  for (const BoundaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    common::RangeMarks m = marksOf(c.marks);
    // A case without marks passes null, not an empty list.
    EXPECT_EQ(boundariesFor(c.text, c.marks.empty() ? nullptr : &m), c.expected);
  }
}

TEST_F(DriverTest, BoundaryListStopsAtItsCapacity) {
  ASSERT_EQ(prepare("彼"), 0);
  TrnResult* r = nullptr;
  ASSERT_EQ(translate(&r), 0);  // leaves the list empty
  // The counter runs on across translations, so only its difference counts.
  int dropped = gTrnDriver.boundariesDropped;
  // Adds the 400 even positions from 800 down to 2, so each new one belongs in front of those
  // already held. One place is kept for the closing -1, which leaves kTrnBoundaryMax - 1 usable.
  for (int p = 800; p > 0; p -= 2) trnAddBoundary(p);
  EXPECT_EQ(gTrnDriver.boundariesDropped - dropped, 400 - (kTrnBoundaryMax - 1));
  EXPECT_EQ(gTrnDriver.boundaries[kTrnBoundaryMax - 1], -1);
  for (int i = 1; i < kTrnBoundaryMax - 1; ++i) ASSERT_LT(gTrnDriver.boundaries[i - 1], gTrnDriver.boundaries[i]);
  EXPECT_EQ(trnAddBoundary(gTrnDriver.boundaries[3]), 0);  // a duplicate is no insertion
}

TEST_F(DriverTest, ProtectedTextPassesThroughUntranslated) {
  // The inclusive end 5 covers three two-byte letters, so six bytes are masked and boundaries are
  // forced at 0 and 6. The output gets its text back from the source, not from the mask.
  common::RangeMarks m = marksOf({{12, 0, 5}});
  ASSERT_EQ(prepare("ＡＢＣの本", &m), 0);
  EXPECT_EQ(working().substr(0, 6), "zzzzzz");
  TrnResult* r = nullptr;
  ASSERT_EQ(translate(&r), 0);
  std::vector<std::string> w = words(r);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.front(), "ＡＢＣ");
  EXPECT_EQ(w.back(), "book");
  EXPECT_EQ(marked(), (std::vector<int>{0, 6}));
}

TEST_F(DriverTest, RestoredTextNeverReachesPastTheProtectedStretch) {
  // The protected phrase's equivalent is longer than the stretch.
  dic_.install({{"zzzz", 16, 0, "a much longer equivalent"}, {"本", 16, 0, "book"}});
  // Bytes 0 to 3 become "zzzz", which matches the dictionary entry installed above. The restored
  // text is still the four source bytes, however long that entry's equivalent is.
  common::RangeMarks m = marksOf({{12, 0, 3}});
  ASSERT_EQ(prepare("ＡＢの本", &m), 0);
  TrnResult* r = nullptr;
  ASSERT_EQ(translate(&r), 0);
  ASSERT_FALSE(words(r).empty());
  EXPECT_EQ(words(r).front(), "ＡＢ");
}

TEST_F(DriverTest, MarkOutsideTheTextIsNeitherTrimmedNorProtected) {
  // The text has 6 bytes, so each of these marks reaches outside it. Boundaries 4 and 21 come from
  // the first mark, 2 and 10 from the third; the one starting at -2 adds no further position.
  common::RangeMarks m = marksOf({{12, 4, 20}, {12, -2, 3}, {3, 2, 9}});
  ASSERT_EQ(prepare("ＡＢＣ", &m), 0);
  EXPECT_EQ(gTrnInput.protectedCount, 0);
  EXPECT_EQ(working(), "ＡＢＣ");
  TrnResult* r = nullptr;
  ASSERT_EQ(translate(&r), 0);
  // Boundaries still come from every mark within 0..32766.
  EXPECT_EQ(marked(), (std::vector<int>{2, 4, 10, 21}));
}

TEST_F(DriverTest, PartsOutsideTheRangeAreSkippedAndARefusedPartFails) {
  ASSERT_EQ(prepare("今日は彼の本"), 0);
  TrnResult* first = nullptr;
  ASSERT_EQ(translate(&first, 0, 4), 0);
  TrnResult* before[] = {first};
  TrnResult* r = nullptr;
  EXPECT_EQ(translate(&r, 6, 6, 0, before, 1), 0);  // the part starts before the range
  TrnResult bad{};
  // It starts at 8, past the range's start, so it is not skipped like the part above but handed on
  // and refused.
  bad.rangeStart = 8;
  bad.rangeLength = 0;  // refused by the morphology
  TrnResult* refused[] = {&bad};
  EXPECT_EQ(translate(&r, 6, 6, 0, refused, 1), -4001);
  // On failure the caller's pointer is null, not the previous result.
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(gMemArena.onExhausted, nullptr);
}

TEST_F(DriverTest, ModeWithLowBits14SetsTheTemplateFlag) {
  ASSERT_EQ(prepare("彼の本"), 0);
  TrnResult* r = nullptr;
  // 30 is 16 + 14, so a higher bit does not prevent the match, and the result keeps the full mode
  // value.
  ASSERT_EQ(translate(&r, 0, -1, 30), 0);
  EXPECT_EQ(r->templateFlag, 1);
  EXPECT_EQ(r->mode, 30);
  ASSERT_EQ(translate(&r, 0, -1, 13), 0);
  EXPECT_EQ(r->templateFlag, 0);
}

TEST_F(DriverTest, TemplateSlotsAreMergedIntoTheChain) {
  // Set before prepare, because the sentence's slots are matched against the template there.
  trnSetTemplate("Dear <$name=Sir>, thanks.");
  ASSERT_EQ(prepare("<$name=山田>"), 0);
  TrnResult* r = nullptr;
  ASSERT_EQ(translate(&r), 0);
  EXPECT_EQ(r->templateFlag, 1);
  PhraseNode* last = nullptr;
  PhraseNode* slotPhrase = nullptr;
  // Walks the whole chain, since the template phrase is expected at its very end, behind the
  // phrases of the sentence.
  for (PhraseNode* p = gTrnDriver.lastChain; p; p = p->right) {
    last = p;
    if (p->flags & PF_TEMPLATE_SLOT) slotPhrase = p;
  }
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->flags & PF_TEMPLATE_CHAIN);
  ASSERT_NE(slotPhrase, nullptr);
  // "<$name=" is 7 bytes and the value 4, so the phrase ends at 11, the end recorded for the slot.
  EXPECT_EQ(slotPhrase->end, 11);
  EXPECT_EQ(slotPhrase->reserved2, 0);
  // The value's end and the blank runs force boundaries.
  EXPECT_EQ(marked(), (std::vector<int>{7, 11}));
}

// Phrases built by hand for the chain passes.
struct Chain {
  std::vector<PhraseNode> nodes;
  // All nodes are allocated before any is linked, because right points into the vector: growing it
  // would leave the links dangling, and a copied Chain would still link to the nodes of the first.
  explicit Chain(std::vector<std::pair<int, int>> spans) : nodes(spans.size()) {
    for (size_t i = 0; i < spans.size(); ++i) {
      nodes[i].start = static_cast<int16_t>(spans[i].first);
      nodes[i].end = static_cast<int16_t>(spans[i].second);
      if (i + 1 < spans.size()) nodes[i].right = &nodes[i + 1];
    }
  }
};

TEST_F(DriverTest, MergeDropsAllBlankPhrasesAndAppendsTheTemplate) {
  trnSetTemplate("Hello <$a>!");
  // The value starts at 4 and ends at 8; two blanks, the '>' and two more blanks take the text to
  // 13.
  ASSERT_EQ(prepare("<$a=山田  >  "), 0);  // working text: blanks, 山田, blanks
  ASSERT_EQ(gTrnInput.slotCount, 1);
  EXPECT_EQ(gTrnInput.slotEnds[0], 8);
  // The first and last phrases hold only blanks and are dropped. The middle one shrinks from 10 to
  // 8, which equals the slot's end and so earns it the slot flag.
  Chain c({{0, 4}, {4, 10}, {10, 13}});
  PhraseNode alternative{};
  alternative.start = 4;
  alternative.end = 12;
  // Alternatives hang on left and are trimmed too, here from 12 to 8.
  c.nodes[1].left = &alternative;
  PhraseNode templ{};
  PhraseNode* head = trnMergeTemplate(&c.nodes[0], &templ);
  EXPECT_EQ(head, &c.nodes[1]);
  EXPECT_EQ(c.nodes[1].end, 8);
  EXPECT_TRUE(c.nodes[1].flags & PF_TEMPLATE_SLOT);
  EXPECT_EQ(c.nodes[1].right, &templ);
  EXPECT_EQ(alternative.end, 8);
  EXPECT_TRUE(alternative.flags & PF_BLANK_TRIMMED);
  EXPECT_TRUE(templ.flags & PF_TEMPLATE_CHAIN);
  // No chain, or only an empty node: the template alone.
  EXPECT_EQ(trnMergeTemplate(nullptr, &templ), &templ);
  // A node whose start and end are both 0 counts as no phrase, so the template becomes the head.
  PhraseNode empty{};
  EXPECT_EQ(trnMergeTemplate(&empty, &templ), &templ);
}

TEST_F(DriverTest, TrimBlanks) {
  // The full-width blank takes bytes 2 and 3, an ASCII blank byte 4 and c byte 5. Trimming from 5
  // therefore gives 2, and trimming from 8 stops at 6, just after c.
  const char* t = "ab　 c  ";
  EXPECT_EQ(trnTrimBlanks(t, 0, 2), 2);
  EXPECT_EQ(trnTrimBlanks(t, 0, 5), 2);  // full-width and ASCII blanks
  EXPECT_EQ(trnTrimBlanks(t, 0, 8), 6);
  EXPECT_EQ(trnTrimBlanks(t, 6, 8), 6);  // only blanks: the start
  // 0xE0 and above begin a two-byte character here, 0xFD-0xFF too: the blank
  // after one is its second byte. 0x80, 0xA0 and 0xDF stand alone.
  struct Case {
    const char* text;
    int end;
  } cases[] = {{"a\xFD ", 3}, {"a\xFF ", 3}, {"a\xE0 ", 3}, {"a\x80 ", 2}, {"a\xA0 ", 2}, {"a\xDF ", 2}};
  for (const Case& c : cases) EXPECT_EQ(trnTrimBlanks(c.text, 0, 3), c.end) << c.text + 1;
}

// ---- Fatal conditions at every stage ----

int gFailCode = 0;
// Root built by the latest simpleAnalysis, kept so that storedAnalysis can hand it to the output
// stage.
PrsNode* gStoredAnalysis = nullptr;

// No return value is needed, as errFatal does not come back; the condition surfaces as translate's
// return code.
PrsNode* failingAnalysis(PhraseNode*, int, int, int, TrnMarks*) {
  errFatal(gFailCode);
}
PrsNode* exhaustingAnalysis(PhraseNode*, int, int, int, TrnMarks*) {
  for (;;) memAlloc(1 << 20);  // the arena runs out: fatal through the handler
}
// One analysis node per phrase under a root.
PrsNode* simpleAnalysis(PhraseNode* chain, int, int, int, TrnMarks*) {
  PrsNode* root = poolNewNode();
  root->state = PRS_ROOT;
  PrsNode* last = nullptr;
  // prsAttach puts a node at the front, so using it for each phrase would turn A, B, C into C, B,
  // A and reverse the output words. Only the first is attached; the others go in behind their
  // predecessor.
  for (PhraseNode* p = chain; p; p = p->right) {
    PrsNode* n = poolNewNode();
    n->phrase = *p;
    n->sourcePhrase = p;
    // Dependents go in after the front sentinel: insert behind the last.
    if (last) prsInsertAfter(n, last);
    else prsAttach(n, root);
    last = n;
  }
  gStoredAnalysis = root;
  return root;
}
// Only index 0 has an analysis; null for any other tells the caller there is no more.
PrsNode* storedAnalysis(int n) { return n == 0 ? gStoredAnalysis : nullptr; }
GenNode* wordsOfAnalysis(PrsNode* analysis) {
  GenNode* root = genNewNode();
  root->kind = GEN_ROOT;
  for (PrsNode* n = prsFirstDependent(analysis); n; n = prsNextDependent(n)) {
    GenNode* w = genNewNode();
    w->kind = GEN_WORD_NOUN;
    // Takes the first word of the first translation and needs its info to be set, which a template
    // slot's word does not have. A phrase without a word or senses gives an empty text.
    w->text = n->phrase.word && n->phrase.word->senses ? n->phrase.word->senses[0].translations[0].words[0].info->text : "";
    // The link back to the analysis node is what lets the output tie an English word to its source
    // segment.
    w->source = n;
    genAppendChild(w, root);
  }
  return root;
}
GenNode* failingGeneration(PrsNode*) { errFatal(gFailCode); }
void failingWalker(GenNode*) { errFatal(gFailCode); }

class FatalTest : public FrameFixture {
 protected:
  // These hooks are set outside the fixture and would otherwise stay in force for the following
  // tests, so they are cleared before the base class tears down.
  void TearDown() override {
    outSetWalker(nullptr);
    outSetAnalysisGetter(nullptr);
    dic_.failWith = 0;
    FrameFixture::TearDown();
  }
};

TEST_F(FatalTest, FatalConditionAtEveryStageReturnsItsCodeAndTheNextTranslationWorks) {
  struct Stage {
    const char* name;
    int internal;
    int expected;
    // Installs the failure for one stage. The lambdas capture nothing, so they convert to plain
    // function pointers and take the code from gFailCode.
    void (*arm)(FrameDictionary&);
  };
  // The arena case has internal code 0 because its function never reads gFailCode: running out of
  // memory itself produces -1000, the same result as ERR_NO_MEMORY.
  const Stage stages[] = {
      {"morphology", ERR_NO_MEMORY, -1000, [](FrameDictionary& d) { d.failWith = gFailCode; }},
      {"morphology stopped", ERR_STOPPED, -3001, [](FrameDictionary& d) { d.failWith = gFailCode; }},
      {"analysis", ERR_TIMEOUT, -3000, [](FrameDictionary&) { trnSetStages({failingAnalysis, nullptr}); }},
      {"analysis arena", 0, -1000, [](FrameDictionary&) { trnSetStages({exhaustingAnalysis, nullptr}); }},
      {"generation", ERR_TABLE_FULL, -4000, [](FrameDictionary&) { trnSetStages({simpleAnalysis, failingGeneration}); }},
      {"word output", ERR_WORDFORM_DIC, -4017, [](FrameDictionary&) { outSetWalker(failingWalker); }},
      {"structure", ERR_STRUCTURE, -1003, [](FrameDictionary&) { trnSetStages({failingAnalysis, nullptr}); }},
      {"reserved", ERR_RESERVED_FATAL, -9999, [](FrameDictionary&) { trnSetStages({failingAnalysis, nullptr}); }},
  };
  for (const Stage& s : stages) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ(prepare("今日は彼の本"), 0);
    trnSetStages({simpleAnalysis, wordsOfAnalysis});
    outSetAnalysisGetter(storedAnalysis);
    TrnResult* earlier = nullptr;
    // A good block is made first, so that the failure below has links into working memory to cut.
    ASSERT_EQ(translate(&earlier, 0, 6), 0);
    ASSERT_TRUE(outHasAnalysis(earlier));
    ASSERT_NE(earlier->analysis, nullptr);

    // Set before arm, since the morphology cases copy it into the dictionary at that moment.
    gFailCode = s.internal;
    s.arm(dic_);
    TrnResult* r = nullptr;
    EXPECT_EQ(translate(&r, 6, 12), s.expected);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(gWorkMemory.newest, nullptr);  // working memory released
    EXPECT_EQ(gMemArena.onExhausted, nullptr);
    // The earlier block stays readable and no longer points into freed memory.
    EXPECT_FALSE(outHasAnalysis(earlier));
    EXPECT_EQ(earlier->analysis, nullptr);
    EXPECT_EQ(earlier->englishTree, nullptr);
    for (int i = 0; i < earlier->segmentCount; ++i) EXPECT_EQ(earlier->segments[i].analysisNode, nullptr);
    for (int i = 0; i < earlier->wordCount; ++i) EXPECT_EQ(earlier->words[i].englishNode, nullptr);
    EXPECT_EQ(words(earlier), (std::vector<std::string>{"today"}));

    dic_.failWith = 0;
    outSetWalker(nullptr);
    // The failing hooks are removed but prepare is not repeated: the prepared input has to survive
    // the fatal condition for the same range to translate now.
    trnSetStages({simpleAnalysis, wordsOfAnalysis});
    ASSERT_EQ(translate(&r, 6, 12), 0);
    EXPECT_EQ(words(r), (std::vector<std::string>{"he", "book"}));
    EXPECT_TRUE(outHasAnalysis(r));
  }
}

TEST_F(FatalTest, PipelineResultLinksWordsToSegments) {
  ASSERT_EQ(prepare("今日は彼の本"), 0);
  trnSetStages({simpleAnalysis, wordsOfAnalysis});
  outSetAnalysisGetter(storedAnalysis);
  TrnResult* r = nullptr;
  ASSERT_EQ(translate(&r), 0);
  EXPECT_EQ(r->analysis, gStoredAnalysis);
  ASSERT_GE(r->segmentCount, 3);
  // The first segment is the four bytes of the two characters for "today". Word and segment point
  // at each other, and both directions are checked.
  EXPECT_EQ(r->segments[0].sourceStart, 0);
  EXPECT_EQ(r->segments[0].sourceLength, 4);
  EXPECT_EQ(r->words[0].segment, &r->segments[0]);
  EXPECT_EQ(r->segments[0].firstWord, &r->words[0]);
}

TEST_F(FatalTest, NoAnalysisIsMinus1003WithoutReleasingWork) {
  ASSERT_EQ(prepare("彼の本"), 0);
  // Returning null is an ordinary failure, not a fatal condition, yet it gives the same -1003 as
  // ERR_STRUCTURE and must also remove the exhaustion handler.
  trnSetStages({[](PhraseNode*, int, int, int, TrnMarks*) -> PrsNode* { return nullptr; }, nullptr});
  TrnResult* r = nullptr;
  EXPECT_EQ(translate(&r), -1003);
  EXPECT_EQ(gMemArena.onExhausted, nullptr);
}

TEST_F(FatalTest, TemplateSurvivesAFatalErrorOfTheSameText) {
  trnSetTemplate("Dear <$name=Sir>, thanks.");
  ASSERT_EQ(prepare("<$name=山田>"), 0);
  gFailCode = ERR_TIMEOUT;
  dic_.failWith = gFailCode;
  TrnResult* r = nullptr;
  EXPECT_EQ(translate(&r), -3000);
  dic_.failWith = 0;
  // Translates again without a new prepare, so the template phrase has to be available a second
  // time after the first attempt was broken off.
  ASSERT_EQ(translate(&r), 0);
  EXPECT_EQ(r->templateFlag, 1);
  PhraseNode* last = gTrnDriver.lastChain;
  while (last && last->right) last = last->right;
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->flags & PF_TEMPLATE_CHAIN);
}

}  // namespace
