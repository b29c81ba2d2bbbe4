// Equal choices left out of the search: readings of a node that the search
// would take up alike (the same frame and slots, English apart) and equal
// alternatives of a position. The search ends with the same best structure
// and cost, in fewer evaluations.
#include "prs_search_test_support.h"

#include "engine/prs_prep.h"

using namespace searchtest;

namespace {

// The base vocabulary with three more records of 本: the same word again, the
// same with other English, and one of another category (the source is UTF-8).
const char* kMoreBooks = reinterpret_cast<const char*>(
    u8"本 ほん 名詞 +ほん : feat=CON,INT = book/E_N/C\n"
    u8"本 ほん 名詞 +ほん : feat=CON,INT = volume/E_N/C\n"
    u8"本 ほん 名詞 +ほん : feat=LOC = base/E_N/C\n");

class MergeTest : public SearchFixture {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/prs-merge-test-XXXXXX";
    root_ = mkdtemp(tmpl);
    makeInstall(root_);
    std::optional<std::string> base = plat::readFile(sourceDir() + "/data/base.src");
    ASSERT_TRUE(base.has_value());
    compileSource(*base + kMoreBooks, root_ + "/sys/viruz2");
    ready_ = !::testing::Test::HasFailure();
  }
  void TearDown() override {
    prsSetMergeEqualChoices(true);
    SearchFixture::TearDown();
  }
};

// The grid node of the search whose phrase starts with `span`.
const PrsNode* gridNode(const std::string& span) {
  for (int a = 0; a <= gPrep.lastAlt; ++a)
    for (const PrsNode* n = gPrep.alts[a].first; n; n = n->nextInAlternative)
      if (spanText(n).rfind(span, 0) == 0) return n;
  return nullptr;
}

struct Outcome {
  std::string heads;
  int cost;
  int evaluations;
  std::string english;  // of the node 本を
};

Outcome run(const std::string& text, bool merge) {
  prsSetMergeEqualChoices(merge);
  Parsed& p = parse(text);
  Outcome o{heads(p), p.cost, p.evaluations, ""};
  if (const Placed* book = placedAt(p, "本を"))
    if (PrsFrame* f = book->node->currentFrame)
      if (const EnglishWordInfo* e = prsChosenEnglish(f->sense)) o.english = e->text;
  return o;
}

TEST_F(MergeTest, ReadingsTheSearchTakesUpAlikeAreTriedOnce) {
  const std::string text = "私は駅で友達と本を読んだ。";
  Outcome all = run(text, false);
  Outcome merged = run(text, true);
  ASSERT_FALSE(all.heads.empty());
  EXPECT_EQ(merged.heads, all.heads);
  EXPECT_EQ(merged.cost, all.cost);
  EXPECT_EQ(merged.english, "book");
  EXPECT_EQ(all.english, "book");
  EXPECT_LT(merged.evaluations, all.evaluations);
  // The readings of 本を: book, book again and volume are taken up alike,
  // but the first one is the builders' (they may start it at another head):
  // the second covers the third. Base has another category.
  const PrsNode* book = gridNode("本");
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->readingCount, 4);
  std::vector<int> marks;
  for (int i = 0; i < book->readingCount; ++i) marks.push_back(book->readings[i].equalsEarlier);
  EXPECT_EQ(marks, (std::vector<int>{0, 0, 1, 0}));
}

TEST_F(MergeTest, WithoutMergingEveryReadingStaysAChoice) {
  run("私は駅で友達と本を読んだ。", false);
  const PrsNode* book = gridNode("本");
  ASSERT_NE(book, nullptr);
  for (int i = 0; i < book->readingCount; ++i) EXPECT_EQ(book->readings[i].equalsEarlier, 0) << i;
}

}  // namespace

namespace {

// ---- Alternatives compared on a grid made by hand ----

// A dictionary word with one sense: a category, and one translation whose
// head English word is `english` (kept alive by the test).
struct Word {
  short feature[1];
  EnglishWordInfo info{};
  WordEnglish english{};
  WordTranslation translation{};
  WordSense sense{};
  WordNode node{};
  Word(const char* text, short category) {
    feature[0] = category;
    info.text = text;
    english.info = &info;
    translation.wordCount = 1;
    translation.words = &english;
    sense.featureCount = 1;
    sense.features = feature;
    sense.translationCount = 1;
    sense.translations = &translation;
    node.head = "";
    node.pos = 16;
    node.senseCount = 1;
    node.senses = &sense;
  }
};

struct Choice {
  const char* english;
  short category;
  short preference;
  short cls;
  const char* particleEnglish;  // a function word after the noun, or NULL
};

PrsNode* gridAlternative(PrsNode* like, Word& w, Word* particle, const Choice& c) {
  PrsNode* n = like ? prsNewAlternative(like) : prsNewNode(nullptr);
  n->phrase.cls = c.cls;
  n->phrase.start = 0;
  n->phrase.end = 4;
  n->phrase.word = &w.node;
  if (particle) {
    n->phrase.funcCount = 1;
    n->phrase.funcCodes[0] = 258;
    n->phrase.funcWords[0] = &particle->node;
  }
  n->readings = poolNewFrame(2);
  n->readingCount = 1;
  PrsFrame& f = n->readings[0];
  f.sense = &w.sense;
  f.categories[0] = c.category;
  f.categoryCount = 1;
  f.preference = f.baseCost = c.preference;
  return n;
}

// After the builders' first alternative (a word of its own), two more.
struct AlternativeRow {
  const char* what;
  Choice first, second;
  int alternativesLeft;
};

class MergeGridTest : public SearchFixture {};

TEST_F(MergeGridTest, AnAlternativeGoesOnlyWhenTheEarlierOneCoversIt) {
  const AlternativeRow rows[] = {
      {"the same word decoded twice", {"book", 60, 230, 16, nullptr}, {"book", 60, 230, 16, nullptr}, 2},
      {"other English of the content word", {"book", 60, 230, 16, nullptr}, {"volume", 60, 230, 16, nullptr}, 2},
      {"another category", {"book", 60, 230, 16, nullptr}, {"book", 61, 230, 16, nullptr}, 3},
      {"the later one prefers less", {"book", 60, 224, 16, nullptr}, {"book", 60, 230, 16, nullptr}, 2},
      {"the later one prefers more", {"book", 60, 230, 16, nullptr}, {"book", 60, 224, 16, nullptr}, 3},
      {"another class", {"book", 60, 230, 16, nullptr}, {"book", 60, 230, 33, nullptr}, 3},
      {"the same function word", {"book", 60, 230, 16, "of"}, {"book", 60, 230, 16, "of"}, 2},
      {"a function word with other English", {"book", 60, 230, 16, "of"}, {"book", 60, 230, 16, "for"}, 3},
  };
  const Choice builders = {"book", 60, 230, 16, nullptr};
  for (const AlternativeRow& r : rows) {
    prsResetPositions();
    prsNewHead();
    Word w0(builders.english, builders.category);
    Word a(r.first.english, r.first.category), b(r.second.english, r.second.category);
    Word pa(r.first.particleEnglish ? r.first.particleEnglish : "", 0);
    Word pb(r.second.particleEnglish ? r.second.particleEnglish : "", 0);
    PrsNode* first = gridAlternative(nullptr, w0, nullptr, builders);
    PrsNode* second = gridAlternative(first, a, r.first.particleEnglish ? &pa : nullptr, r.first);
    gridAlternative(first, b, r.second.particleEnglish ? &pb : nullptr, r.second);
    ASSERT_EQ(gPrep.positions[0].lastAlt - gPrep.positions[0].firstAlt, 2) << r.what;
    prsSetMergeEqualChoices(true);
    int merged = prsMergeEqualAlternatives();
    const PrsPosition& pos = gPrep.positions[0];
    EXPECT_EQ(pos.lastAlt - pos.firstAlt + 1, r.alternativesLeft) << r.what;
    EXPECT_EQ(merged, 3 - r.alternativesLeft) << r.what;
    EXPECT_EQ(gPrep.alts[pos.firstAlt].first, first) << r.what;
    EXPECT_EQ(gPrep.alts[pos.firstAlt + 1].first, second) << r.what;
  }
}

TEST_F(MergeGridTest, TheBuildersAlternativeCoversNone) {
  // The builders may start their alternative at another head than the walk
  // starts an equal later one: both stay.
  prsResetPositions();
  prsNewHead();
  const Choice c = {"book", 60, 230, 16, nullptr};
  Word a(c.english, c.category), b(c.english, c.category);
  PrsNode* first = gridAlternative(nullptr, a, nullptr, c);
  gridAlternative(first, b, nullptr, c);
  prsSetMergeEqualChoices(true);
  EXPECT_EQ(prsMergeEqualAlternatives(), 0);
  EXPECT_EQ(gPrep.positions[0].lastAlt - gPrep.positions[0].firstAlt, 1);
}

}  // namespace
