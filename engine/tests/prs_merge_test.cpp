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
  // The readings of 本を: book, book again and volume are taken up alike;
  // base has another category and stays a choice of its own.
  const PrsNode* book = gridNode("本");
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->readingCount, 4);
  std::vector<int> marks;
  for (int i = 0; i < book->readingCount; ++i) marks.push_back(book->readings[i].equalsEarlier);
  EXPECT_EQ(marks, (std::vector<int>{0, 1, 1, 0}));
}

TEST_F(MergeTest, WithoutMergingEveryReadingStaysAChoice) {
  run("私は駅で友達と本を読んだ。", false);
  const PrsNode* book = gridNode("本");
  ASSERT_NE(book, nullptr);
  for (int i = 0; i < book->readingCount; ++i) EXPECT_EQ(book->readings[i].equalsEarlier, 0) << i;
}

}  // namespace
