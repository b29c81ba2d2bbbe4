// The search's budgets and widths, the abort poll, the store's tie rule, the
// analysis state, and the driver's edge cases (empty chain, punctuation only).
#include "prs_search_test_support.h"

using namespace searchtest;

namespace {

struct LevelRow {
  int level;
  int evalBudget, hardBudget, w1, w2, w3;
};

TEST(PrsSetLevel, BudgetsAndWidthsFollowTheParserLevel) {
  const LevelRow rows[] = {
      {50, 500000, 700000, 9, 7, 5},
      {10, 100000, 500000, 8, 6, 4},
      {0, 300000, 500000, 8, 6, 4},
      {-3, 300000, 500000, 8, 6, 4},
      {120, 1200000, 1400000, 10, 8, 6},
  };
  for (const LevelRow& r : rows) {
    EXPECT_EQ(prsSetLevel(r.level), 0);
    EXPECT_EQ(gPrsParams.evalBudget, r.evalBudget) << r.level;
    EXPECT_EQ(gPrsParams.hardBudget, r.hardBudget) << r.level;
    EXPECT_EQ(gPrsParams.width1, r.w1) << r.level;
    EXPECT_EQ(gPrsParams.width2, r.w2) << r.level;
    EXPECT_EQ(gPrsParams.width3, r.w3) << r.level;
    EXPECT_EQ(gPrsParams.stallBudget, r.evalBudget / 2) << r.level;
  }
  prsSetParserLevel(0);
  EXPECT_EQ(gPrsParams.evalBudget, 300000);
}

// A sentence of 80 phrases: clauses joined by "て、", each with a subject, an
// object and a place.
std::string longSentence() {
  std::string s;
  const char* clause[] = {"私は", "駅で", "友達と", "本を", "読んで、"};
  for (int i = 0; i < 16; ++i)
    for (const char* c : clause) s += c;
  s += "家に帰った。";
  return s;
}

int gPolls = 0;
int gAnswer = 0;
int countingPoll() {
  ++gPolls;
  return gAnswer;
}

class BudgetTest : public SearchFixture {};

TEST_F(BudgetTest, LongSentenceEndsWithinItsBudgetWithTheBestStructureSoFar) {
  prsSetLevel(5);  // evaluation budget 50000
  gAnswer = 0;
  gPolls = 0;
  prsSetAbortPoll(countingPoll);
  Parsed& p = parse(longSentence());
  ASSERT_NE(p.root, nullptr);
  EXPECT_GE(p.nodes.size(), 80u);
  EXPECT_LE(p.evaluations, gPrsParams.hardBudget + 1);
  EXPECT_LE(p.evaluations, p.limit + 1);
  EXPECT_GT(p.cost, 0);
  // The poll is asked every 2000 evaluations and 2000 builds.
  EXPECT_GE(gPolls, p.evaluations / 2000);
  // Every phrase has a head that follows it, and the last content phrase is
  // the top.
  int tops = 0;
  for (size_t i = 0; i < p.nodes.size(); ++i) {
    const Placed& n = p.nodes[i];
    if (n.head < 0) ++tops;
    else EXPECT_GT(n.head, static_cast<int>(i)) << n.span;
  }
  EXPECT_GE(tops, 1);
  EXPECT_EQ(p.nodes[p.nodes.size() - 2].span, "帰った");
  EXPECT_LT(p.nodes[p.nodes.size() - 2].head, 0);
}

// A search that finds nothing better for half its budget ends there with
// what it stored; without that bound the same search runs into the budget.
TEST_F(BudgetTest, SearchEndsWhenItStallsForHalfItsBudget) {
  prsSetLevel(5);  // evaluation budget 50000, stall budget 25000
  Parsed& p = parse(longSentence());
  ASSERT_NE(p.root, nullptr);
  EXPECT_EQ(gSearch.stalled, 1);
  EXPECT_LT(p.evaluations, gPrsParams.evalBudget);
  EXPECT_GE(p.evaluations - gSearch.improvedAt, gPrsParams.stallBudget);
  int stalledCost = p.cost;

  gPrsParams.stallBudget = gPrsParams.hardBudget + 1;
  Parsed& full = parse(longSentence());
  EXPECT_EQ(gSearch.stalled, 0);
  EXPECT_GE(full.evaluations, gPrsParams.evalBudget);
  EXPECT_EQ(full.cost, stalledCost) << "nothing better came after the stall";
  prsSetLevel(0);
}

TEST_F(BudgetTest, AbortPollStopsTheSearchWithItsCode) {
  struct Row {
    int answer;
    int rc;
  };
  for (Row r : {Row{2, -3001}, Row{1, -3000}}) {
    gAnswer = r.answer;
    gPolls = 0;
    prsSetAbortPoll(countingPoll);
    Parsed& p = parse(longSentence());
    EXPECT_EQ(p.rc, r.rc) << r.answer;
    EXPECT_EQ(gPolls, 1) << "the first poll ends the translation";
    prsSetAbortPoll(nullptr);
    // The engine is usable again afterwards.
    EXPECT_EQ(heads(parse("私が本を読む。")), "私が>読む 本を>読む 読む>");
  }
}

TEST_F(BudgetTest, ExhaustedBudgetEndsTheSearchAtItsNextCheck) {
  // Without a poll the search would run to the end; exhausting the budget
  // from the poll (as the working-memory accounting does) stops it.
  prsSetAbortPoll([]() {
    prsExhaustBudget();
    return 0;
  });
  Parsed& p = parse(longSentence());
  EXPECT_LE(p.evaluations, gPrsParams.hardBudget + 2);
  prsSetAbortPoll(nullptr);
}

TEST_F(BudgetTest, WidthIsChosenBySentenceSize) {
  parse("私が本を読む。");
  EXPECT_EQ(gSearch.lastWidth, 100);
  parse(longSentence());
  EXPECT_EQ(gSearch.lastWidth, gPrsParams.width3);
}

TEST_F(BudgetTest, SavedStateRestoredReproducesTheAnalysis) {
  const char* text = "私が昨日買った本を友達に貸した。";
  std::string before = heads(parse(text));
  int cost = parse(text).cost;
  int structuresFree = gSearch.structures;
  PrsChoice pairs[kPrsStatePairMax];
  AnalysisState st{0, 0, kPrsStatePairMax, pairs};
  int mode = prsSaveState(&st);
  EXPECT_EQ(st.bestCost, cost);
  EXPECT_EQ(st.width, 100);
  ASSERT_GT(st.count, 0);
  // The pairs: class and start of each phrase, then its function words.
  EXPECT_EQ(pairs[0].code, 16);
  EXPECT_EQ(pairs[0].position, 0);
  EXPECT_EQ(pairs[1].code, 257);  // が
  EXPECT_EQ(pairs[1].position, 2);

  prsRestoreState(&st, mode);
  EXPECT_EQ(gSearch.cutOff, cost);
  Parsed& again = parse(text);
  EXPECT_EQ(heads(again), before);
  EXPECT_EQ(again.cost, cost);
  EXPECT_LE(gSearch.structures, structuresFree) << "the cut-off stops at the first structure as cheap";
  // Consumed by that analysis.
  EXPECT_EQ(gSearch.cutOff, 0);
  EXPECT_EQ(gSearch.width, 0);

  // A count of 0 clears what was restored.
  prsRestoreState(&st, mode);
  AnalysisState none{0, 0, 0, pairs};
  prsRestoreState(&none, mode);
  EXPECT_EQ(gSearch.cutOff, 0);
  EXPECT_EQ(gSearch.width, 0);
}

// A text of two sentences is searched sentence by sentence; its saved state
// (choices, the whole text's cost, the last search's width) gives the same
// analysis again.
TEST_F(BudgetTest, SavedStateOfTwoSentencesReproducesTheAnalysis) {
  const char* text = "私が昨日買った本を友達に貸した。彼は手紙を書いた。";
  std::string before = heads(parse(text));
  int cost = parse(text).cost;
  PrsChoice pairs[kPrsStatePairMax];
  AnalysisState st{0, 0, kPrsStatePairMax, pairs};
  int mode = prsSaveState(&st);
  EXPECT_EQ(st.bestCost, gSearch.lastBestCost);
  ASSERT_GT(st.count, 0);
  EXPECT_EQ(pairs[st.count - 1].position > 30, true) << "the choices reach into the second sentence";
  prsRestoreState(&st, mode);
  Parsed& again = parse(text);
  EXPECT_EQ(heads(again), before);
  EXPECT_EQ(again.cost, cost);
  EXPECT_EQ(gSearch.cutOff, 0);
}

TEST_F(BudgetTest, SavingStopsAtTheCapacityAndRestoringUsesAtMost256) {
  parse("私は本を読んで、友達と話した。");
  PrsChoice pairs[kPrsStatePairMax + 8];
  for (PrsChoice& c : pairs) c = PrsChoice{-7, -7};
  AnalysisState st{0, 0, 3, pairs};
  prsSaveState(&st);
  EXPECT_EQ(st.count, 3);
  EXPECT_EQ(pairs[3].code, -7) << "nothing written past the capacity";
  // A capacity above the block's 256 is held to 256.
  std::vector<PrsChoice> big(400, PrsChoice{1, 1});
  AnalysisState many{10, 3, 300, big.data()};
  prsRestoreState(&many, 0);
  EXPECT_EQ(gSearch.width, 3);
  EXPECT_EQ(gPrep.choices[kPrsStatePairMax].position, 0x7FFF);
  prsRestoreState(nullptr, 0);
}

TEST_F(BudgetTest, StoredAnalysisIsHandedOutOnceCompleted) {
  Parsed& p = parse("私が本を読む。");
  ASSERT_NE(p.root, nullptr);
  EXPECT_EQ(prsGetAnalysis(0), p.root);
  EXPECT_EQ(prsGetAnalysis(1), nullptr);
  EXPECT_EQ(prsGetAnalysis(-1), nullptr);
  EXPECT_EQ(prsBestCost(1), 0);
  EXPECT_EQ(prsBestCost(0), p.cost);
  // The subject pass marked the が filler.
  EXPECT_TRUE(p.nodes[0].node->relationFlags & 0x10000);
  // Every reading of the verb holds the fillers of the chosen frame: the
  // dependents of the stored analysis, never nodes of the search (見る has
  // two senses, both with が and を).
  Parsed& q = parse("私が映画を見る。");
  ASSERT_NE(q.root, nullptr);
  ASSERT_EQ(q.nodes.size(), 4u);
  PrsNode* verb = q.nodes[2].node;
  ASSERT_GT(verb->readingCount, 1);
  for (int r = 0; r < verb->readingCount; ++r) {
    int filled = 0;
    for (int k = 0; k < verb->readings[r].slotCount; ++k) {
      PrsNode* f = verb->readings[r].slots[k].filler;
      if (!f) continue;
      ++filled;
      EXPECT_TRUE(f == q.nodes[0].node || f == q.nodes[1].node) << "reading " << r << " slot " << k;
    }
    EXPECT_EQ(filled, 2) << "reading " << r;
  }
}

TEST_F(BudgetTest, PunctuationOnlyAndEmptyChains) {
  Parsed& p = parse("。");
  ASSERT_NE(p.root, nullptr);
  PrsNode* only = prsFirstDependent(p.root);
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(only->phrase.cls, 224);
  EXPECT_EQ(prsKind(only), 1);
  EXPECT_EQ(prsNextDependent(only), nullptr);

  gSearch.partsMode = false;
  gSearch.templateMode = false;
  PrsNode* root = prsSearch(nullptr, 0, nullptr);
  ASSERT_NE(root, nullptr);
  PrsNode* empty = prsFirstDependent(root);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->phrase.cls, 224);
  EXPECT_EQ(empty->phrase.connForm, 30);
}

TEST_F(BudgetTest, EqualCostsKeepTheFirstStructure) {
  // Evaluate one structure twice: the second, equally cheap, replaces nothing.
  parse("本を読む。");
  int improvements = gSearch.improvements;
  PrsNode* best = gSearch.best;
  gSearch.limit = gPrsParams.hardBudget;
  gSearch.evaluations = 0;
  gSearch.root = best;
  prsEvaluate();
  EXPECT_EQ(gSearch.best, best);
  EXPECT_EQ(gSearch.improvements, improvements);
}

}  // namespace
