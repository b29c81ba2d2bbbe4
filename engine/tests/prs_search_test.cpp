// Heads chosen by the search over real sentences, and the case slots the
// dependents are fitted into with their prepositions.
#include "prs_search_test_support.h"

using namespace searchtest;

namespace {

class SearchHeads : public SearchFixture {};

struct HeadRow {
  const char* text;
  const char* heads;  // "phrase>head" items; "phrase>" for the top
};

// What a Japanese reader takes as the head of every phrase.
const HeadRow kHeadRows[] = {
    // simple clauses, topic and subject
    {"私が本を読む。", "私が>読む 本を>読む 読む>"},
    {"象は鼻が長い。", "象は>長い 鼻が>長い 長い>"},
    {"私は犬が好きだ。", "私は>好きだ 犬が>好きだ 好きだ>"},
    {"彼は日本語が上手だ。", "彼は>上手だ 日本語が>上手だ 上手だ>"},
    {"母は私に手紙を書いた。", "母は>書いた 私に>書いた 手紙を>書いた 書いた>"},
    {"彼女は大学で英語を勉強した。", "彼女は>勉強した 大学で>勉強した 英語を>勉強した 勉強した>"},
    {"私は毎日電車で会社へ行く。", "私は>行く 毎日>行く 電車で>行く 会社へ>行く 行く>"},
    {"子供が公園で遊んでいる。", "子供が>遊んでいる 公園で>遊んでいる 遊んでいる>"},
    {"私の家は駅から遠い。", "私の>家は 家は>遠い 駅から>遠い 遠い>"},
    {"彼はゆっくり歩いた。", "彼は>歩いた ゆっくり>歩いた 歩いた>"},
    {"先生は学生に日本語を教えた。", "先生は>教えた 学生に>教えた 日本語を>教えた 教えた>"},
    {"私の兄は銀行で働いている。", "私の>兄は 兄は>働いている 銀行で>働いている 働いている>"},
    {"彼女は静かな部屋で本を読む。", "彼女は>読む 静かな>部屋で 部屋で>読む 本を>読む 読む>"},
    // relative clauses
    {"私が読んだ本は面白い。", "私が>読んだ 読んだ>本は 本は>面白い 面白い>"},
    {"彼が書いた手紙を母が読んだ。", "彼が>書いた 書いた>手紙を 手紙を>読んだ 母が>読んだ 読んだ>"},
    {"昨日買った本を友達に貸した。", "昨日>買った 買った>本を 本を>貸した 友達に>貸した 貸した>"},
    {"母が作った料理はとても美しい。", "母が>作った 作った>料理は 料理は>美しい とても>美しい 美しい>"},
    {"彼が言った言葉を私は信じる。", "彼が>言った 言った>言葉を 言葉を>信じる 私は>信じる 信じる>"},
    {"犬や猫が好きな子供がいる。", "犬や>猫が 猫が>好きな 好きな>子供が 子供が>いる いる>"},
    {"毎日学校で日本語を勉強する学生が多い。",
     "毎日>勉強する 学校で>勉強する 日本語を>勉強する 勉強する>学生が 学生が>多い 多い>"},
    // long noun phrases
    {"日本の大学の先生が書いた本を読んだ。", "日本の>大学の 大学の>先生が 先生が>書いた 書いた>本を 本を>読んだ 読んだ>"},
    {"大きい家の窓を開けた。", "大きい>家の 家の>窓を 窓を>開けた 開けた>"},
    {"私は父の車で空港へ行った。", "私は>行った 父の>車で 車で>行った 空港へ>行った 行った>"},
    // coordination, and と with a partner of another kind
    {"子供は犬と公園で遊んだ。", "子供は>遊んだ 犬と>遊んだ 公園で>遊んだ 遊んだ>"},
    {"父と母は東京へ行った。", "父と>母は 母は>行った 東京へ>行った 行った>"},
    {"東京と大阪と京都へ行った。", "東京と>大阪と 大阪と>京都へ 京都へ>行った 行った>"},
    {"彼女は赤い服と白い靴を買った。", "彼女は>買った 赤い>服と 服と>靴を 白い>靴を 靴を>買った 買った>"},
    // quotation and complement clauses
    {"彼は「明日行く」と言った。", "彼は>言った 明日>行く」と 行く」と>言った 言った>"},
    {"私は彼が来ると思う。", "私は>思う 彼が>来ると 来ると>思う 思う>"},
    // coordinate clauses, each with its own topic
    {"彼は本を読み、私は手紙を書く。", "彼は>読み、 本を>読み、 読み、>書く 私は>書く 手紙を>書く 書く>"},
    // subordinate clauses
    {"雨が降ったから、家にいた。", "雨が>降ったから、 降ったから、>いた 家に>いた いた>"},
    {"雨が降ったので、私は家にいた。", "雨が>降ったので、 降ったので、>いた 私は>いた 家に>いた いた>"},
    {"彼が来なかったので、会議は始まらなかった。",
     "彼が>来なかったので、 来なかったので、>始まらなかった 会議は>始まらなかった 始まらなかった>"},
    {"駅に着いたら、電話する。", "駅に>着いたら、 着いたら、>電話する 電話する>"},
    {"電車が遅かったら、バスで行く。", "電車が>遅かったら、 遅かったら、>行く バスで>行く 行く>"},
    {"雨が降れば、家にいる。", "雨が>降れば、 降れば、>いる 家に>いる いる>"},
    {"私は本を読んだが、よく分からなかった。",
     "私は>分からなかった 本を>読んだが、 読んだが、>分からなかった よく>分からなかった 分からなかった>"},
    {"雨が降っても、学校へ行く。", "雨が>降っても、 降っても、>行く 学校へ>行く 行く>"},
    {"今日は天気が良いから、公園へ行く。", "今日は>行く 天気が>良いから、 良いから、>行く 公園へ>行く 行く>"},
    {"私は朝ご飯を食べて、学校へ行った。", "私は>行った 朝ご飯を>食べて、 食べて、>行った 学校へ>行った 行った>"},
    {"私は新聞を読みながら、コーヒーを飲んだ。",
     "私は>飲んだ 新聞を>読みながら、 読みながら、>飲んだ コーヒーを>飲んだ 飲んだ>"},
    {"私は友達と映画を見て、家に帰った。", "私は>帰った 友達と>見て、 映画を>見て、 見て、>帰った 家に>帰った 帰った>"},
    {"私が昨日駅で会った人は医者だった。",
     "私が>会った 昨日>会った 駅で>会った 会った>人は 人は>だった 医者>だった だった>"},
    // Xの before a noun modifies that noun even when a verb follows; the
    // subject の stays inside a relative clause.
    {"先生の名前を書く。", "先生の>名前を 名前を>書く 書く>"},
    {"母の料理を食べる。", "母の>料理を 料理を>食べる 食べる>"},
    {"姉の書いた本を読む。", "姉の>書いた 書いた>本を 本を>読む 読む>"},
    // A bare noun right before a noun is the first part of a compound, even
    // when that noun names a place; it is not the verb's subject.
    {"大学図書館の本を読む。", "大学>図書館の 図書館の>本を 本を>読む 読む>"},
    {"大学図書館を見る。", "大学>図書館を 図書館を>見る 見る>"},
    // A time word before "、" qualifies the predicate; it does not
    // coordinate with the noun after the comma.
    {"今日、兄と公園で遊んだ。", "今日、>遊んだ 兄と>遊んだ 公園で>遊んだ 遊んだ>"},
};

TEST_F(SearchHeads, EveryPhraseGetsTheHeadAReaderChooses) {
  int failing = 0;
  for (const HeadRow& row : kHeadRows) {
    Parsed& p = parse(row.text);
    ASSERT_NE(p.root, nullptr) << row.text;
    std::string got = heads(p);
    EXPECT_EQ(plat::toUtf8(got), plat::toUtf8(row.heads)) << plat::toUtf8(row.text);
    if (got != row.heads) ++failing;
  }
  EXPECT_EQ(failing, 0);
}

// ---- Case slots ----

struct SlotRow {
  const char* text;
  const char* dependent;  // the dependent phrase
  const char* head;       // the predicate
  int particle;           // first particle of the slot it fills, 0: no slot (an adjunct)
};

// The slot a dependent fills in its head's chosen reading, or -1.
int slotOf(const Parsed& p, const Placed& dep) {
  if (dep.head < 0) return -1;
  const PrsNode* h = p.nodes[static_cast<size_t>(dep.head)].node;
  const PrsFrame* f = h->currentFrame;
  for (int i = 0; f && i < f->slotCount; ++i)
    if (f->slots[i].filler == dep.node) return i;
  return -1;
}

class SearchSlots : public SearchFixture {};

TEST_F(SearchSlots, DependentsFillTheirFramesSlots) {
  const SlotRow rows[] = {
      {"私が本を読む。", "私が", "読む", 257},
      {"私が本を読む。", "本を", "読む", 258},
      {"彼に手紙を書く。", "手紙を", "書く", 258},
      {"彼に手紙を書く。", "彼に", "書く", 0},  // 書く has no に slot in the base vocabulary
      {"東京へ行く。", "東京へ", "行く", 261},
      {"友達と話す。", "友達と", "話す", 262},
      {"三時に会う。", "三時に", "会う", 259},
      {"駅で待つ。", "駅で", "待つ", 0},  // で is an adjunct of 待つ
      {"私は本を読む。", "私は", "読む", 257},  // a topic goes to the が slot
      // A copula: the topic is its subject, the noun before です its complement.
      {"私は学生です。", "私は", "です", 257},
      {"私は学生です。", "学生", "です", 256},
      // The topic of a coordinate clause fills that clause's が slot.
      {"彼は本を読み、私は手紙を書く。", "彼は", "読み、", 257},
      {"彼は本を読み、私は手紙を書く。", "私は", "書く", 257},
      // A quoted clause is the object of a verb without a と slot.
      {"私は彼が来ると思う。", "来ると", "思う", 258},
  };
  for (const SlotRow& r : rows) {
    Parsed& p = parse(r.text);
    ASSERT_NE(p.root, nullptr) << r.text;
    const Placed* dep = placedAt(p, r.dependent);
    ASSERT_NE(dep, nullptr) << r.text << " " << r.dependent;
    ASSERT_GE(dep->head, 0) << r.text;
    EXPECT_EQ(p.nodes[static_cast<size_t>(dep->head)].span, r.head) << r.text;
    int s = slotOf(p, *dep);
    if (r.particle == 0) {
      EXPECT_EQ(s, -1) << r.text << " " << r.dependent;
      continue;
    }
    ASSERT_GE(s, 0) << r.text << " " << r.dependent;
    const PrsSlot& slot = p.nodes[static_cast<size_t>(dep->head)].node->currentFrame->slots[s];
    EXPECT_EQ(slot.particles[0], r.particle) << r.text;
    EXPECT_LT(slot.currentCost, 1000);
  }
}

struct PrepRow {
  const char* text;
  const char* dependent;
  const char* preposition;  // what the particle tables give for the dependent's category
};

TEST_F(SearchSlots, FillersTakeThePrepositionOfTheirCategory) {
  // Categories in the base vocabulary: 東京 PLN (a place), 友達 and 彼 HUM,
  // 駅 POI (a point place); 三時 gets TAT (a clock time) from the numeric grammar.
  const PrepRow rows[] = {
      {"東京へ行く。", "東京へ", "to"},
      {"友達と話す。", "友達と", "with"},
      {"彼に手紙を書く。", "彼に", "to"},
      {"三時に会う。", "三時に", "at"},  // a clock time (category TAT): "at"
      {"駅で待つ。", "駅で", "at"},
  };
  for (const PrepRow& r : rows) {
    Parsed& p = parse(r.text);
    ASSERT_NE(p.root, nullptr) << r.text;
    const Placed* dep = placedAt(p, r.dependent);
    ASSERT_NE(dep, nullptr) << r.text;
    int s = slotOf(p, *dep);
    const PrsSlot* slot = s >= 0 ? &p.nodes[static_cast<size_t>(dep->head)].node->currentFrame->slots[s] : nullptr;
    const CfChoice* c = cfChoosePreposition(dep->node, slot, 0);
    ASSERT_NE(c->text, nullptr) << r.text;
    EXPECT_STREQ(c->text, r.preposition) << r.text;
  }
}

TEST_F(SearchSlots, DirectObjectTakesNoPreposition) {
  Parsed& p = parse("私は本を読む。");
  ASSERT_NE(p.root, nullptr);
  ASSERT_GE(p.nodes.size(), 3u);
  const Placed& dep = p.nodes[1];
  ASSERT_EQ(dep.span, "本を");
  int s = slotOf(p, dep);
  ASSERT_GE(s, 0);
  const CfChoice* c = cfChoosePreposition(dep.node, &p.nodes[static_cast<size_t>(dep.head)].node->currentFrame->slots[s], 0);
  EXPECT_EQ(c->text, nullptr);
}

// The function words of the chosen readings say what the clause is.
class SearchReadings : public SearchFixture {
 protected:
  const PrsNode* node(const char* text, const char* span) {
    Parsed& p = parse(text);
    if (!p.root) return nullptr;
    const Placed* n = placedAt(p, span);
    return n ? n->node : nullptr;
  }
};

TEST_F(SearchReadings, SentenceFinalNaiIsTheNegative) {
  const PrsNode* n = node("彼は本を読まない。", "読まない");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->builderFlags & 0x8000, 0) << "no request";
  EXPECT_EQ(n->builderFlags & 0x1, 0x1) << "negative";
  EXPECT_EQ(n->flags3 & 0x10, 0);
}

TEST_F(SearchReadings, TaraIsAConditional) {
  const PrsNode* n = node("雨が降ったら、家に帰る。", "降ったら、");
  ASSERT_NE(n, nullptr);
  EXPECT_NE(n->conjunctiveWord, 0);
  EXPECT_EQ(n->nodeFlags & 0x200, 0) << "not the plural ら";
}

TEST_F(SearchReadings, NounsWithParticlesAreNoCountersOrAdnominals) {
  const PrsNode* n = node("彼は本を読まない。", "本を");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->phrase.cls, 16);
  n = node("彼は本を読み、私は手紙を書く。", "彼は");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->phrase.cls, 16);
}

TEST_F(SearchSlots, TopicDisplacingASubjectReassignsBoth) {
  // は and が before one predicate: the topic leaves the が slot to the
  // subject.
  Parsed& p = parse("私は彼が来ると思う。");
  ASSERT_NE(p.root, nullptr);
  ASSERT_EQ(p.nodes.size(), 5u);
  EXPECT_EQ(slotOf(p, p.nodes[1]), 0) << "彼が fills the が slot of 来る";
}

// Kept pool blocks are not cleared as a whole after a reset: every node and
// frame must still come out cleared, whatever the sentence before left there.
TEST(SearchPool, NodesAndFramesFromKeptBlocksComeOutCleared) {
  const int nodes = kPoolNodesPerBlock + 40;   // into a second block
  const int frames = kPoolFramesPerBlock + 20;
  auto dirty = [&] {
    for (int i = 0; i < nodes; ++i) {
      PrsNode* n = poolNewNode();
      PrsSentinel* f = n->front;
      PrsSentinel* b = n->back;
      std::memset(static_cast<void*>(n), 0x5A, sizeof(PrsNode));
      n->front = f;
      n->back = b;
      f->previous = b->next = n;
    }
    for (int i = 0; i < frames; ++i) std::memset(static_cast<void*>(poolNewFrame(1)), 0x5A, sizeof(PrsFrame));
  };
  poolReset();
  dirty();
  poolReset();
  for (int i = 0; i < nodes; ++i) {
    PrsNode* n = poolNewNode();
    ASSERT_EQ(n->state, PRS_IN_USE);
    EXPECT_EQ(n->ownEnd, -1);
    EXPECT_EQ(prsFirstDependent(n), nullptr);
    EXPECT_EQ(n->front->previous, nullptr);
    EXPECT_EQ(n->back->next, nullptr);
    PrsNode copy;
    std::memcpy(static_cast<void*>(&copy), n, sizeof(PrsNode));
    copy.state = 0;
    copy.ownEnd = 0;
    copy.front = nullptr;
    copy.back = nullptr;
    PrsNode zero;
    std::memset(static_cast<void*>(&zero), 0, sizeof(PrsNode));
    ASSERT_EQ(std::memcmp(&copy, &zero, sizeof(PrsNode)), 0) << "node " << i;
  }
  PrsFrame zeroFrame;
  std::memset(static_cast<void*>(&zeroFrame), 0, sizeof(PrsFrame));
  for (int i = 0; i < frames; ++i)
    ASSERT_EQ(std::memcmp(poolNewFrame(1), &zeroFrame, sizeof(PrsFrame)), 0) << "frame " << i;
  poolReset();
}

}  // namespace
