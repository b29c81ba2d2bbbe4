// The relative word of a relative clause: by the head's semantic category and
// its role in the clause, or the row the user forced.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gen_np.h"
#include "engine/prs.h"
#include "engine/sem.h"
#include "engine/wordnode.h"

namespace {

// A head node whose current sense has the given categories.
struct Head {
  explicit Head(std::vector<short> categories) : features(std::move(categories)) {
    std::memset(static_cast<void*>(&node), 0, sizeof node);
    sense.featureCount = static_cast<short>(features.size());
    sense.features = features.data();
    word.senseCount = 1;
    word.senses = &sense;
    node.phrase.word = &word;
    node.state = PRS_IN_USE;
  }
  std::string pick(int role, int particle) const {
    const RelativeWordRow* r = genRelativeWord(&node, role, particle);
    return r && r->text ? r->text : "<none>";
  }
  std::vector<short> features;
  WordSense sense{};
  WordNode word{};
  PrsNode node;
};

TEST(RelativeWordTest, TableRowsInOrder) {
  const char* texts[] = {"that", "why", "how", "where", "when", "who", "whose",
                         "whom", "which", "whose", "which", "that", "that", "that"};
  for (int i = 0; i < kRelativeWordRows; ++i) EXPECT_STREQ(kRelativeWordTable[i].text, texts[i]) << i;
  EXPECT_EQ(kRelativeWordTable[kRelativeWordRows].text, nullptr);
  EXPECT_EQ(genRelativeDefault(), &kRelativeWordTable[0]);
  EXPECT_EQ(kRelativeWordTable[5].letter, 'C');
  EXPECT_EQ(kRelativeWordTable[3].letter, 'W');
}

TEST(RelativeWordTest, ByCategoryRoleAndParticle) {
  struct {
    std::vector<short> categories;
    int role;
    int particle;
    const char* expected;
  } cases[] = {
      {{SEM_HUM}, 129, 257, "who"},
      {{SEM_HUM}, 130, 265, "whose"},
      {{SEM_HUM}, 131, 258, "whom"},
      {{SEM_CON}, 129, 257, "which"},
      {{SEM_CON}, 131, 258, "which"},
      {{SEM_LOC}, 131, 259, "where"},  // not が or を: the adverb rows come first
      {{SEM_LOC}, 0, 257, "where"},    // role 0 tries them whatever the particle
      {{SEM_TIM}, 129, 260, "when"},
      {{SEM_TIM}, 129, 257, "that"},   // subject of the clause: no "when"
      {{SEM_ABS}, 131, 258, "that"},
      {{}, 129, 257, "that"},          // no category: the default
  };
  for (auto& c : cases) {
    Head h(c.categories);
    EXPECT_EQ(h.pick(c.role, c.particle), c.expected) << c.role << " " << c.particle;
  }
}

TEST(RelativeWordTest, CategoryFitsThroughTheMatrix) {
  Head h({SEM_HUM});
  EXPECT_EQ(genRelativeCategoryFits(&h.node, SEM_HUM), 1);
  EXPECT_EQ(genRelativeCategoryFits(&h.node, SEM_LOC), 0);
  EXPECT_EQ(genRelativeCategoryFits(nullptr, SEM_HUM), 0);
  Head none({});
  EXPECT_EQ(genRelativeCategoryFits(&none.node, SEM_CON), 0);
}

TEST(RelativeWordTest, ForcedRowsAndOutOfRangeNumbers) {
  Head h({SEM_HUM});
  struct {
    int forced;
    const char* expected;
  } cases[] = {{0, "who"}, {1, "why"}, {4, "when"}, {13, "that"}, {14, "that"}, {15, "that"}, {16, "that"},
               {255, "that"}};
  for (auto& c : cases) {
    h.node.readingMarkBytes[0] = static_cast<char>(c.forced);
    EXPECT_EQ(h.pick(129, 257), c.expected) << c.forced;
  }
}

TEST(RelativeWordTest, NoHeadGivesTheDefault) {
  EXPECT_EQ(genRelativeWord(nullptr, 129, 257), genRelativeDefault());
}

}  // namespace
