// The structure builders over real sentences: which head each rule gives a
// phrase, the slot it puts the phrase in, and the marks it leaves.
#include "prs_search_test_support.h"

using namespace searchtest;

namespace {

// Words the base vocabulary does not hold, with the reading codes and
// restrictions the rules key on (test dictionary only).
const char kExtraWords[] =
    "\n"
    "# test words of the builder tests\n"
    "二人 ふたり 名詞 : feat=NUM,HUM = two/E_N\n"
    "二冊 にさつ 名詞 : feat=NUM,ART = two/E_N\n"
    "一人 ひとり 名詞 : jspec=28682 rinfo=R_MO feat=NUM,HUM = one/E_N\n"
    "一度 いちど 名詞 : jspec=28682 rinfo=R_DEMO = once/E_D\n"
    "微塵 みじん 名詞 : rinfo=R_MO = bit/E_N\n"
    // a second, unmarked reading of a time word, as another dictionary
    // would give it
    "明日 あした 名詞 : feat=TIM = tomorrow/E_N\n"
    // a joining word that pairs the phrases on both sides of it
    "ならびに - 接続詞 : jspec=257 = and/英無品詞\n"
    // one that pairs nouns only (reading code 265)
    "ないし - 接続詞 : jspec=265 = or/英無品詞\n"
    // a second verbal noun beside 削除する
    "変更する へんこうする 動詞/サ変１ : @が:名詞 @を:名詞 = $1 change/E_V $2\n";

class Builders : public SearchFixture {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/prs-builders-test-XXXXXX";
    root_ = mkdtemp(tmpl);
    std::optional<std::string> base = plat::readFile(sourceDir() + "/data/base.src");
    ASSERT_TRUE(base.has_value());
    ASSERT_TRUE(plat::makeDirs(root_ + "/sys"));
    compileSource(*base + plat::toUtf8(kExtraWords), root_ + "/sys/viruz2");
    compileSource("", root_ + "/sys/jesys");
    std::string idx(16, '\0');
    idx.replace(4, 4, "~~~~");
    ASSERT_TRUE(plat::writeFileAtomic(root_ + "/sys/gendic.idx", idx));
    ASSERT_TRUE(plat::writeFileAtomic(root_ + "/sys/gendic.dic", std::string(1024, '\0')));
    ready_ = !::testing::Test::HasFailure();
  }

  static const PrsNode* headOf(const Parsed& p, const Placed* n) {
    return n && n->head >= 0 ? p.nodes[static_cast<size_t>(n->head)].node : nullptr;
  }
};

struct HeadRow {
  const char* text;
  const char* heads;  // "phrase>head" items; "phrase>" for the top
};

void expectHeads(const HeadRow* rows, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    Parsed& p = parse(rows[i].text);
    ASSERT_NE(p.root, nullptr) << plat::toUtf8(rows[i].text);
    EXPECT_EQ(plat::toUtf8(heads(p)), plat::toUtf8(rows[i].heads)) << plat::toUtf8(rows[i].text);
  }
}

}  // namespace

namespace {

// A quantity with も before a noun with が or を counts that noun when
// both are persons or neither is; otherwise it stays with the predicate.
TEST_F(Builders, QuantityGoesWithTheNounItCounts) {
  const HeadRow rows[] = {
      {"二人も学生が来た。", "二人も>学生が 学生が>来た 来た>"},
      {"二冊も本を買った。", "二冊も>本を 本を>買った 買った>"},
      {"二人も本を買った。", "二人も>買った 本を>買った 買った>"},  // a person counter, a thing
      {"二冊も学生が来た。", "二冊も>来た 学生が>来た 来た>"},     // a thing counter, a person
      {"学生が二人も来た。", "学生が>来た 二人も>来た 来た>"},     // after its noun
  };
  expectHeads(rows, sizeof rows / sizeof rows[0]);
}

// A degree noun whose reading asks for も (or でも) has no head without it
// before the relaxed attempts, which put it under the root; with it, it
// depends on the predicate and carries the degree mark.
TEST_F(Builders, DegreeNounNeedsTheParticleItsReadingAsksFor) {
  const HeadRow rows[] = {
      {"一人も来なかった。", "一人も>来なかった 来なかった>"},
      {"一人が来た。", "一人が> 来た>"},
      {"一度でも行った。", "一度でも>行った 行った>"},
      {"一度も行った。", "一度も> 行った>"},  // its reading asks for でも, not も
      // not a degree noun, but a reading that asks for も
      {"微塵も疑わない。", "微塵も>疑わない 疑わない>"},
      {"微塵を見る。", "微塵を> 見る>"},
  };
  expectHeads(rows, sizeof rows / sizeof rows[0]);

  Parsed& p = parse("一人も来なかった。");
  const Placed* n = placedAt(p, "一人も");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->node->relationFlags & 0x80000, 0x80000) << "the も degree mark";
  Parsed& q = parse("一度でも行った。");
  n = placedAt(q, "一度でも");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->node->relationFlags & 0x200000, 0x200000) << "the でも degree mark";
}

// A relative clause before coordinated nouns modifies the whole
// coordination (its last member); an adjective or an の phrase binds closer
// and stays with the first noun.
TEST_F(Builders, ClauseBeforeCoordinatedNounsModifiesTheCoordination) {
  const HeadRow rows[] = {
      {"私が買った服と靴を見る。", "私が>買った 買った>靴を 服と>靴を 靴を>見る 見る>"},
      {"赤い服と靴を見る。", "赤い>服と 服と>靴を 靴を>見る 見る>"},
      // an の phrase binds like an adjective (XのAとYのB)
      {"彼の服と靴を見る。", "彼の>服と 服と>靴を 靴を>見る 見る>"},
  };
  expectHeads(rows, sizeof rows / sizeof rows[0]);
}

// The slot a relative clause or an attributive word fills with the noun it
// modifies holds a copy of that noun (state 2), not the noun itself.
TEST_F(Builders, ModifierSlotHoldsACopyOfTheModifiedNoun) {
  struct Row {
    const char* text;
    const char* modifier;
    const char* noun;
    bool coarse;  // a link of cost 0, 2 or 4 (attributive stem), else a fitted slot
  } rows[] = {
      {"静か部屋を見る。", "静か", "部屋を", true},
      {"大きい家を見る。", "大きい", "家を", false},
      {"私が買った靴を見る。", "買った", "靴を", false},
  };
  for (const Row& r : rows) {
    Parsed& p = parse(r.text);
    const Placed* m = placedAt(p, r.modifier);
    ASSERT_NE(m, nullptr) << plat::toUtf8(r.text);
    const PrsNode* h = headOf(p, m);
    ASSERT_NE(h, nullptr) << plat::toUtf8(r.text);
    EXPECT_EQ(spanText(h), r.noun) << plat::toUtf8(r.text);
    const PrsFrame* f = m->node->currentFrame;
    ASSERT_NE(f, nullptr) << plat::toUtf8(r.text);
    EXPECT_EQ(f->relativeValue, 1) << plat::toUtf8(r.text);
    const PrsSlot* held = nullptr;
    for (int i = 0; i < f->slotCount; ++i)
      if (f->slots[i].filler && f->slots[i].filler->state == 2) held = &f->slots[i];
    ASSERT_NE(held, nullptr) << plat::toUtf8(r.text);
    EXPECT_NE(held->filler, h) << "a copy, not the noun itself";
    EXPECT_EQ(spanText(held->filler), r.noun) << plat::toUtf8(r.text);
    if (r.coarse) {
      EXPECT_EQ(held, &f->slots[0]);
      EXPECT_TRUE(held->currentCost == 0 || held->currentCost == 2 || held->currentCost == 4) << held->currentCost;
    }
  }
}

}  // namespace

namespace {

// A relative clause whose slot could not hold the copy of its noun is
// tried again at the same noun as a plain modifier (value 2); the builder
// keeps that value instead of deciding anew, so the retry does not come
// back to itself and the search ends far within its budget.
TEST_F(Builders, RetriedRelativeClauseKeepsItsValue) {
  const char* texts[] = {"大きい家の窓を開けた。", "私が読んだ本は面白い。", "適切な本を読んで下さい。"};
  for (const char* t : texts) {
    Parsed& p = parse(t);
    ASSERT_NE(p.root, nullptr) << plat::toUtf8(t);
    EXPECT_LT(p.evaluations, p.limit / 10) << plat::toUtf8(t);
  }
}

}  // namespace

namespace {

// A place with で is the scene of the nearest predicate: it takes that
// predicate at once, as an adjunct (its particle becomes the scene で),
// while で after another kind of noun is fitted into the slots as usual.
TEST_F(Builders, PlaceWithDeIsTheSceneOfTheNearestPredicate) {
  struct Row {
    const char* text;
    const char* dependent;
    const char* head;
    int particle;
  } rows[] = {
      {"駅で本を読む。", "駅で", "読む", 270},
      {"彼は東京で働いている。", "東京で", "働いている", 270},
      {"電車で会社へ行く。", "電車で", "行く", 260},  // a vehicle, no place
  };
  for (const Row& r : rows) {
    Parsed& p = parse(r.text);
    const Placed* d = placedAt(p, r.dependent);
    ASSERT_NE(d, nullptr) << plat::toUtf8(r.text);
    const PrsNode* h = headOf(p, d);
    ASSERT_NE(h, nullptr) << plat::toUtf8(r.text);
    EXPECT_EQ(spanText(h), r.head) << plat::toUtf8(r.text);
    EXPECT_EQ(d->node->caseParticle, r.particle) << plat::toUtf8(r.text);
  }
}

}  // namespace

namespace {

// A clause ending in the "or" か goes with the next predicate, so the
// sentence keeps an analysis.
TEST_F(Builders, OrClauseGoesWithTheNextPredicate) {
  const HeadRow rows[] = {
      {"窓を開けるようにするか、戸を閉めてください。",
       "窓を>開けるようにするか、 開けるようにするか、>閉めてください 戸を>閉めてください 閉めてください>"},
      {"値がNULLであるか設定されていません",
       "値が>であるか NULL>であるか であるか>設定されていません 設定されていません>"},
      {"部屋が静かであるか分からない", "部屋が>静かであるか 静かであるか>分からない 分からない>"},
      {"彼が来るか分からない", "彼が>来るか 来るか>分からない 分からない>"},
  };
  expectHeads(rows, sizeof rows / sizeof rows[0]);
}

// A noun read as an adverbial (a time word such as 昨日 or 毎日) before
// "、" qualifies the predicate instead of coordinating with the next noun;
// other nouns before "、" still coordinate.
TEST_F(Builders, AdverbialNounBeforeCommaQualifiesThePredicate) {
  const HeadRow rows[] = {
      {"昨日、友達と東京へ行きました。", "昨日、>行きました 友達と>行きました 東京へ>行きました 行きました>"},
      {"毎日、学生が本を読む。", "毎日、>読む 学生が>読む 本を>読む 読む>"},
      // a word with an unmarked reading beside the marked one
      {"明日、先生と会う。", "明日、>会う 先生と>会う 会う>"},
      {"学生、先生が来た。", "学生、>先生が 先生が>来た 来た>"},
  };
  expectHeads(rows, sizeof rows / sizeof rows[0]);
}

}  // namespace

namespace {

// A "や" phrase coordinates with the next noun of its class (the partner
// ends the search once it is bound loosely enough) and carries the "や"
// mark; a clause before "、" pairs with the next clause that also ends in
// "、" or closes the sentence, passing over a relative clause on the way.
TEST_F(Builders, CoordinationPartners) {
  struct Row {
    const char* text;
    const char* heads;
    const char* marked;  // the node whose marks are checked
    int mark;
  } rows[] = {
      {"本やノートを買った。", "本や>ノートを ノートを>買った 買った>", "本や", 0x80},
      {"犬や猫の餌を買った。", "犬や>猫の 猫の>餌を 餌を>買った 買った>", "犬や", 0x80},
      {"本を読み、手紙を書いた。", "本を>読み、 読み、>書いた 手紙を>書いた 書いた>", "読み、", 0x80},
  };
  for (const Row& r : rows) {
    Parsed& p = parse(r.text);
    ASSERT_NE(p.root, nullptr) << plat::toUtf8(r.text);
    EXPECT_EQ(plat::toUtf8(heads(p)), plat::toUtf8(r.heads)) << plat::toUtf8(r.text);
    const Placed* n = placedAt(p, r.marked);
    ASSERT_NE(n, nullptr) << plat::toUtf8(r.text);
    EXPECT_EQ(n->node->relationFlags & r.mark, r.mark) << plat::toUtf8(r.text);
    const PrsNode* h = headOf(p, n);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(n->node->relationFlags & 0x2000, 0x2000) << "coordination mark on " << plat::toUtf8(r.text) << " "
                                                       << std::hex << n->node->relationFlags;
    EXPECT_EQ(h->relationFlags & 0x1000, 0x1000) << "coordination mark on the head in " << plat::toUtf8(r.text);
  }
}

}  // namespace

namespace {

// A joining word (reading code 257) becomes a conjunction under the later
// member of the pair, with the phrase before it as its dependent.
TEST_F(Builders, JoiningWordPairsThePhrasesAroundIt) {
  Parsed& p = parse("本ならびにノートを買った。");
  ASSERT_NE(p.root, nullptr);
  EXPECT_EQ(plat::toUtf8(heads(p)), plat::toUtf8("本>ならびに ならびに>ノートを ノートを>買った 買った>"));
  const Placed* j = placedAt(p, "ならびに");
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->node->phrase.cls, 81);
  const PrsNode* h = headOf(p, j);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->relationFlags & 0x1000, 0x1000);

  // Nouns only: after a verb the word is read as an adverb of the predicate.
  Parsed& q = parse("本ないしノートを買った。");
  ASSERT_NE(q.root, nullptr);
  EXPECT_EQ(plat::toUtf8(heads(q)), plat::toUtf8("本>ないし ないし>ノートを ノートを>買った 買った>"));
  j = placedAt(q, "ないし");
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->node->phrase.cls, 84);
  Parsed& r = parse("走るないし歩く。");
  ASSERT_NE(r.root, nullptr);
  j = placedAt(r, "ないし");
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->node->phrase.cls, 48);
  EXPECT_EQ(spanText(headOf(r, j)), "歩く");
}

// A bare verb stem before a joining word pairs with the later verb, and the
// phrases before the stem go to that verb when it has their slot (they
// belong to both); a stem with an object of its own keeps it. After a
// clause with its own connective the word stands alone under the next verb.
TEST_F(Builders, JoiningWordBetweenVerbs) {
  const HeadRow rows[] = {
      {"手紙を削除または変更した。", "手紙を>変更した 削除>または または>変更した 変更した>"},
      {"彼が手紙を削除または変更した。", "彼が>変更した 手紙を>変更した 削除>または または>変更した 変更した>"},
      {"手紙を削除または本を変更した。", "手紙を>削除 削除>または または>変更した 本を>変更した 変更した>"},
      {"本を読むか、または手紙を書く。", "本を>読むか、 読むか、>書く または>書く 手紙を>書く 書く>"},
  };
  expectHeads(rows, sizeof rows / sizeof rows[0]);
}

}  // namespace

namespace {

// Clauses ending in "し" go with the next predicate that takes them.
TEST_F(Builders, ShiClauseGoesWithTheNextPredicate) {
  const HeadRow rows[] = {
      {"雨も降るし、風も強い。", "雨も>降るし、 降るし、>強い 風も>強い 強い>"},
  };
  expectHeads(rows, sizeof rows / sizeof rows[0]);
}

}  // namespace
