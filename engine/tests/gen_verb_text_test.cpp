// The verb group of real sentences: the morphology and phrase preparation
// give the function-word codes of 食べる's auxiliaries, the clause builder
// places the verb, and the group comes out through word output.
#include <string>

#include "gen_test_support.h"
#include "test_support.h"

namespace {

using gentest::Nodes;

// Each case starts from a dictionary this fixture writes itself. eat() then builds the clause by
// hand around the verb node and returns the English sentence, so the cases vary only in the
// predicate and whether it has a subject.
class VerbTextTest : public gentest::GenFixture {
 protected:
  // The fixture's word forms with the irregular verbs the verb group adds.
  void SetUp() override {
    GenFixture::SetUp();
    // The table in use is closed before wfOpenGendic opens the one written below, which holds the
    // forms the expected sentences rely on, such as those of "begin" for "has begun".
    wfCloseGendic();
    ASSERT_TRUE(writeGendic(forms_.path(), buildGendic({
        {"I", 'C', 2, {1, 2, 3, 19}},
        {"do", 'G', 0, {33, 98, 1, 1}},
        {"have", 'G', 0, {24, 24, 20, 2}},
        {"he", 'C', 0, {9, 10, 9, 21}},
        {"eat", 'G', 2, {17, 100, 2, 1}},
        {"make", 'G', 0, {10, 10, 2, 2}},
        {"begin", 'G', 0, {13, 85, 2, 4}},
        {"will", 'F', 0, {101, 0, 0, 0}},
    })));
    ASSERT_EQ(wfOpenGendic((forms_.path() + "/").c_str()), 0);
  }
  // A member rather than a local of SetUp, so that the directory still exists while the test body
  // runs.
  TempDir forms_;

  // 彼は + the predicate (or the predicate alone) + 。, with 彼 as its subject.
  std::string eat(const char* predicate, bool subject = true) {
    std::string text = std::string(subject ? "彼は" : "") + predicate + "。";
    return translate(text, [=, this](Nodes& n) {
      // Found by its first characters, because the predicate's ending differs from case to case.
      // The subject goes into slot 0 of this node; without a subject the slot stays unfilled, as
      // in "let's eat it .".
      PrsNode* v = n.starting("食べ");
      if (subject) fill(v, 0, n("彼は"));
      return top({v, n("。")});
    });
  }
};

// No case gives an object, yet most expect "it", which generation supplies. 食べさせられた is the
// exception: "he was made to eat ." has none.
TEST_F(VerbTextTest, AuxiliaryChainsOfRealText) {
  struct Case {
    const char* predicate;
    bool subject;
    const char* expected;
  } cases[] = {
      {"食べる", true, "he eats it ."},
      {"食べた", true, "he ate it ."},
      {"食べなかった", true, "he did not eat it ."},
      {"食べませんでした", true, "he did not eat it ."},
      {"食べられる", true, "it is eaten by him ."},
      {"食べさせられた", true, "he was made to eat ."},
      {"食べている", true, "he is eating it ."},
      {"食べてしまった", true, "he has eaten it ."},
      {"食べなければならない", true, "he must eat it ."},
      {"食べてもいい", true, "he may eat it ."},
      {"食べたい", true, "he wants to eat it ."},
      {"食べたくなかった", true, "he did not want to eat it ."},
      {"食べるだろう", true, "he will eat it ."},
      {"食べましょう", false, "let's eat it ."},
      {"食べてください", false, "please eat it ."},
      {"食べないでください", false, "please do not eat it ."},
      {"食べなさい", false, "eat it ."},
      {"食べるかもしれない", true, "he may eat it ."},
      {"食べてみた", true, "he tried to eat it ."},
      {"食べはじめた", true, "he has begun to eat it ."},
  };
  for (const Case& c : cases) EXPECT_EQ(eat(c.predicate, c.subject), c.expected) << c.predicate;
}

TEST_F(VerbTextTest, AspectModeChoosesTheFormOfTeiru) {
  struct Case {
    int mode;
    const char* predicate;
    const char* expected;
  } cases[] = {
      {2, "食べている", "he is eating it ."},
      {2, "食べていた", "he was eating it ."},
      {2, "食べていない", "he is not eating it ."},
      {3, "食べている", "he has eaten it ."},
      {3, "食べていなかった", "he had not eaten it ."},
      {3, "食べていた", "he had eaten it ."},
  };
  for (const Case& c : cases) {
    // Set before every translation, since the table mixes modes: for 食べている, mode 2 expects "is
    // eating" and mode 3 "has eaten".
    optSetAspectMode(c.mode);
    EXPECT_EQ(eat(c.predicate), c.expected) << c.predicate << " mode " << c.mode;
  }
}

TEST_F(VerbTextTest, QuestionsInvertWithTheAuxiliary) {
  auto ask = [&](const char* predicate) {
    std::string text = std::string("彼は") + predicate + "？";
    return translate(text, [=, this](Nodes& n) {
      // The lookup takes the whole predicate and also asks for relationType 5, unlike eat(), which
      // goes by the leading 食べ alone.
      PrsNode* v = n.where(predicate, [](const PrsNode* x) { return x->relationType == 5; });
      if (v) fill(v, 0, n("彼は"));
      return top({v, n("？")});
    });
  };
  EXPECT_EQ(ask("食べますか"), "does he eat it ?");
  // Tense sits on the inverted auxiliary and the verb stays bare: 食べましたか gives "did he eat", not
  // "ate".
  EXPECT_EQ(ask("食べましたか"), "did he eat it ?");
  EXPECT_EQ(ask("食べたいですか"), "does he want to eat it ?");
}

}  // namespace
