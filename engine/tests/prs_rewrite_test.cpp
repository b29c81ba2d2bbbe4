// The chain rewriting passes: each row a chain before and after one pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <string>

#include "engine/prs_prep.h"
#include "engine/sem.h"
#include "engine/trn.h"
#include "prs_prep_test_support.h"

namespace {

// Words with one sense of a given JSPEC and categories.
struct Words {
  std::deque<WordNode> nodes;
  std::deque<WordSense> senses;
  std::deque<std::vector<short>> cats;
  WordNode* make(int jspec, std::vector<short> categories = {}) {
    cats.push_back(categories);
    WordSense& s = senses.emplace_back();
    s = WordSense{};
    s.special = jspec;
    s.featureCount = static_cast<short>(cats.back().size());
    s.features = cats.back().data();
    WordNode& w = nodes.emplace_back();
    w = WordNode{};
    w.head = "";
    w.senseCount = 1;
    w.senses = &s;
    return &w;
  }
};

// A chain as text: positions separated by " / ", alternatives by " | ",
// each phrase as class[codes] with "+flags" when asked.
std::string render(const PhraseNode* chain, uint32_t showFlags = 0) {
  std::string out;
  for (const PhraseNode* pos = chain; pos; pos = pos->right) {
    if (!out.empty()) out += " / ";
    for (const PhraseNode* a = pos; a; a = a->left) {
      if (a != pos) out += " | ";
      char b[32];
      std::snprintf(b, sizeof b, "%d[", a->cls);
      out += b;
      for (int i = 0; i < a->funcCount; ++i) {
        std::snprintf(b, sizeof b, "%s%X", i ? "," : "", a->funcCodes[i]);
        out += b;
      }
      out += "]";
      if (a->flags & showFlags) {
        std::snprintf(b, sizeof b, "+%X", a->flags & showFlags);
        out += b;
      }
    }
  }
  return out;
}

class RewriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trnFreeWork();
    gPrep.partsMode = gPrep.templateMode = false;
    setSource("");
  }
  void TearDown() override { trnFreeWork(); }
};

struct PassRow {
  const char* pass;
  std::function<PhraseNode*(ChainBuilder&, Words&)> before;
  std::function<PhraseNode*(PhraseNode*)> run;
  std::string after;
  uint32_t showFlags;
};

PhraseNode* alt(ChainBuilder& c, PhraseNode* at, int cls, std::initializer_list<std::pair<int, int>> words, uint32_t flags = 0) {
  PhraseNode& p = c.phrases.emplace_back();
  p = *at;
  p.left = at->left;
  p.cls = static_cast<int16_t>(cls);
  p.flags = flags;
  p.funcCount = 0;
  for (auto [code, pos] : words) {
    p.funcCodes[p.funcCount] = static_cast<uint16_t>(code);
    p.funcPos[p.funcCount++] = static_cast<int16_t>(pos);
  }
  at->left = &p;
  return &p;
}

TEST_F(RewriteTest, EachPassBeforeAndAfter) {
  const PassRow rows[] = {
      {"prsContentLengths: connecting form 2 with function words",
       [](ChainBuilder& c, Words&) {
         c.add(16, 0, 6, {{0x101, 4}}, 0, 0);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsContentLengths(ch);
         EXPECT_EQ(prsContentLength(ch), 4);
         EXPECT_EQ(ch->connForm, 2);
         return ch;
       },
       "16[101]", 0},
      {"prsPairQuotes: 「…」 closes on the phrase before it",
       [](ChainBuilder& c, Words&) {
         c.symbol(19, 0, 2);
         c.add(16, 2, 6);
         c.symbol(20, 6, 8);
         setSource("「学生」");
         return c.first;
       },
       [](PhraseNode* ch) {
         prsPairQuotes(ch);
         return ch;
       },
       "224[] / 16[C04] / 224[]", 0},
      {"prsPairQuotes: an unmatched 」 becomes a noun",
       [](ChainBuilder& c, Words&) {
         c.add(16, 0, 4);
         c.symbol(20, 4, 6);
         setSource("学生」");
         return c.first;
       },
       [](PhraseNode* ch) {
         prsPairQuotes(ch);
         return ch;
       },
       "16[] / 16[]", 0},
      {"prsTomo: と + も becomes とも, with a copy kept",
       [](ChainBuilder& c, Words& w) {
         c.add(16, 0, 8, {{0x106, 4}, {0x202, 6}}, PF_LOCT)->word = w.make(0x7002, {SEM_NUM});
         return c.first;
       },
       [](PhraseNode* ch) {
         prsTomo(ch);
         return ch;
       },
       "16[311] | 16[106,202]", 0},
      {"prsPropagateClassFlags: SAHEN stem verb gives nouns SAHEN",
       [](ChainBuilder& c, Words&) {
         PhraseNode* p = c.add(16, 0, 4);
         alt(c, p, 33, {}, PF_SAHEN | PF_GOKAN);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsPropagateClassFlags(ch);
         return ch;
       },
       "16[]+2 | 33[]+2", PF_SAHEN},
      {"prsPropagateClassFlags: KEIDOU after a bare noun",
       [](ChainBuilder& c, Words&) {
         c.add(16, 0, 4);
         PhraseNode* p = c.add(16, 4, 8, {{0x101, 6}});
         alt(c, p, 34, {}, PF_KEIDOU);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsPropagateClassFlags(ch);
         return ch;
       },
       "16[] / 16[101]+10 | 34[]+8010", static_cast<uint32_t>(PF_KEIDOU) | PF_MOVED_PARTICLES},
      {"prsHaWord: bare form before a final は word takes ように",
       [](ChainBuilder& c, Words& w) {
         c.add(33, 0, 4, {}, 0, 8);
         c.add(16, 4, 6)->word = w.make(0x201);
         c.symbol(1, 6, 8);
         return c.first;
       },
       [](PhraseNode* ch) { return prsHaWord(ch); },
       "33[313] / 224[]", 0},
      {"prsHaWord: a verb before a は word with と gets a quotative copy",
       [](ChainBuilder& c, Words& w) {
         c.add(33, 0, 4);
         c.add(16, 4, 8, {{0x106, 6}})->word = w.make(0x201);
         c.add(33, 8, 12);
         return c.first;
       },
       [](PhraseNode* ch) { return prsHaWord(ch); },
       "33[611] | 33[] / 33[]", 0},
      {"prsBakariWord: と before a ばかり word with できる becomes だ + と",
       [](ChainBuilder& c, Words& w) {
         c.add(16, 0, 4, {{0x106, 2}});
         c.add(16, 4, 8, {{0xE007, 6}})->word = w.make(0x308);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsBakariWord(ch);
         return ch;
       },
       "16[7001,611] / 16[E007]", 0},
      {"prsDropAfterSpecial: LOCT alternatives after a 0x700A one go",
       [](ChainBuilder& c, Words& w) {
         PhraseNode* p = c.add(16, 0, 4);
         p->word = w.make(0);
         PhraseNode* b = alt(c, p, 16, {}, PF_LOCT);
         PhraseNode* s = alt(c, p, 17, {});
         s->word = w.make(0x700A);
         (void)b;
         return c.first;
       },
       [](PhraseNode* ch) {
         prsDropAfterSpecial(ch);
         return ch;
       },
       "16[] | 17[]", 0},
      {"prsTimeNounNi: a time noun gets に and a copy",
       [](ChainBuilder& c, Words& w) {
         c.add(16, 0, 4, {}, PF_LOCT)->word = w.make(0, {SEM_TIM});
         c.add(33, 4, 8);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsTimeNounNi(ch);
         return ch;
       },
       "16[103]+44 | 16[]+4 / 33[]", static_cast<uint32_t>(PF_NI_MARK) | PF_LOCT},
      {"prsTimeNounNi: a duration gets 271 and no copy",
       [](ChainBuilder& c, Words& w) {
         c.add(16, 0, 4, {}, PF_LOCT)->word = w.make(0, {163});
         c.add(33, 4, 8);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsTimeNounNi(ch);
         return ch;
       },
       "16[10F] / 33[]", 0},
      {"prsSentenceFinal: a bare final noun gets だ",
       [](ChainBuilder& c, Words&) {
         c.add(16, 0, 4, {{0x101, 2}});
         c.add(16, 4, 8);
         c.symbol(1, 8, 10);
         return c.first;
       },
       [](PhraseNode* ch) { return prsSentenceFinal(ch, nullptr); },
       "16[101] / 16[7001]+1800 / 224[]", PF_FINAL_NOUN | PF_SINGLE_REPLACEABLE},
      {"prsSentenceFinal: a final verb gets an alternative with 0x1004",
       [](ChainBuilder& c, Words&) {
         c.add(33, 0, 4, {}, 0, 2);
         return c.first;
       },
       [](PhraseNode* ch) { return prsSentenceFinal(ch, nullptr); },
       "33[]+3000 | 33[1004]+5000", PF_FINAL_NOUN | PF_FINAL_VERB | PF_FINAL_ADDED},
      {"prsBekiHa: べ followed by a は word",
       [](ChainBuilder& c, Words& w) {
         c.add(33, 0, 4, {{0x4004, 2}});
         c.add(16, 4, 8, {{0x201, 6}})->word = w.make(0x201);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsBekiHa(ch);
         return ch;
       },
       "33[4004]+10000 / 16[201]+20000", PF_BEKI | PF_BEKI_HA},
      {"prsDropUnknown: the first known alternative stands for the position",
       [](ChainBuilder& c, Words&) {
         PhraseNode* p = c.add(16, 0, 4, {}, PF_UNKNOWN);
         alt(c, p, 33, {});
         c.add(34, 4, 8);
         return c.first;
       },
       [](PhraseNode* ch) { return prsDropUnknown(ch); },
       "33[] / 34[]", 0},
      {"prsDropSpecial7008: a 0x7008 first alternative with words is replaced",
       [](ChainBuilder& c, Words& w) {
         PhraseNode* p = c.add(16, 0, 4, {{0x101, 2}});
         p->word = w.make(0x7008);
         alt(c, p, 33, {{0x101, 2}})->word = w.make(0);
         return c.first;
       },
       [](PhraseNode* ch) { return prsDropSpecial7008(ch); },
       "33[101]", 0},
  };
  for (const PassRow& r : rows) {
    SCOPED_TRACE(r.pass);
    trnFreeWork();
    ChainBuilder c;
    Words w;
    PhraseNode* chain = r.before(c, w);
    chain = r.run(chain);
    EXPECT_EQ(render(chain, r.showFlags), r.after);
  }
}

TEST_F(RewriteTest, SentenceFinalCopulaIsNotAddedInsideAMark) {
  ChainBuilder c;
  c.add(16, 0, 4);
  PrsMarkStep steps[] = {{0, 1, 5}, {4, 0, 0}, {0x7FFF, 0, 0}};
  prsSentenceFinal(c.first, steps);
  EXPECT_EQ(render(c.first), "16[]");
}

TEST_F(RewriteTest, ParticleKindAndPushFront) {
  ChainBuilder c;
  PhraseNode* p = c.add(16, 0, 4);
  EXPECT_EQ(prsParticleKind(p), 0);
  prsPushFuncWord(p, 0xC01);
  EXPECT_EQ(prsParticleKind(p), -1);
  prsPushFrontFuncWord(p, 0x101);
  EXPECT_EQ(prsParticleKind(p), 1);
  EXPECT_EQ(render(p), "16[101,C01]");
  for (int i = 0; i < 12; ++i) prsPushFuncWord(p, 0x201);
  EXPECT_EQ(p->funcCount, 10);
  prsPushFrontFuncWord(p, 0x102);
  EXPECT_EQ(p->funcCount, 10);
  EXPECT_EQ(p->funcCodes[0], 0x101);
}

}  // namespace
