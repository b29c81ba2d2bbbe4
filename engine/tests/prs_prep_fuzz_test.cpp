// Random phrase chains, function-word lists and marks: preparation stays
// inside its tables and ends with 0, -1 or the fatal code.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "engine/err.h"
#include "engine/prs_prep.h"
#include "engine/trn.h"
#include "prs_prep_test_support.h"

namespace {

// Feeds random phrase chains and range marks to prsPreparePhrases and checks that it returns an
// accepted code and keeps its last position and alternative inside the tables. Each round resets
// the pools, sets the modes in gPrep, builds a chain and runs the preparation under errRecover.
// The first test stresses function-word lists and marks outside the text; the second adds
// dictionary words, longer rows of alternatives and ready analyses. Seeds are fixed, so a failing
// round comes back when the same build runs again.
TEST(PrepFuzz, RandomChainsAndMarks) {
  std::mt19937 rng(12345);
  const int classes[] = {16, 17, 33, 34, 36, 48, 224};
  const int codes[] = {0x101, 0x102, 0x106, 0x109, 0x201, 0x202, 0x303, 0x30C, 0x319, 0x502, 0x523, 0x607,
                       0x611, 0x614, 0x707, 0x902, 0xA04, 0xB01, 0xB02, 0xC01, 0xC04, 0xC06, 0xC08, 0x1001,
                       0x2001, 0x2002, 0x2003, 0x2004, 0x2006, 0x3001, 0x4004, 0x7001, 0x7003, 0x7004, 0xE001,
                       0xE039, 0xE042, 0xE04A, 0x8001, 0};
  setSource("ａｂｃ・アイ「」（）。、ー12345");
  for (int round = 0; round < 300; ++round) {
    trnFreeWork();
    // The modes are global, so each round sets them anew rather than inherit those of the round
    // before.
    gPrep.partsMode = rng() % 4 == 0;
    gPrep.templateMode = rng() % 3 == 0;
    gPrep.leadingBracket = 0;
    prsSetChoices(nullptr, 0);
    ChainBuilder c;
    int n = 1 + static_cast<int>(rng() % 40);
    int pos = 0;
    for (int i = 0; i < n; ++i) {
      int cls = classes[rng() % 7];
      // Forty phrases of up to 6 can reach offset 240, far past the end of the source text.
      int len = 1 + static_cast<int>(rng() % 6);
      PhraseNode* p = c.add(cls, pos, pos + len, {}, rng() % 5 == 0 ? PF_LOCT : 0u,
                            cls == 224 ? static_cast<int>(rng() % 24) : static_cast<int>(rng() % 0x40));
      int words = static_cast<int>(rng() % 12);
      for (int k = 0; k < words && k < kPhraseFuncMax; ++k) {
        p->funcCodes[k] = static_cast<uint16_t>(codes[rng() % (sizeof codes / sizeof codes[0])]);
        // Positions go up by one whatever the phrase's length, so a long list runs past the
        // phrase's end.
        p->funcPos[k] = static_cast<int16_t>(pos + k);
      }
      p->funcCount = static_cast<int16_t>(words > kPhraseFuncMax ? kPhraseFuncMax : words);
      if (rng() % 6 == 0) {
        // Pointers to earlier phrases are kept while the container grows, so it must not move its
        // elements.
        PhraseNode& a = c.phrases.emplace_back(*p);
        a.cls = 33;
        a.left = nullptr;
        p->left = &a;
        a.right = nullptr;
      }
      pos += len;
    }
    // Fix the alternatives' right links to the next position.
    for (PhraseNode* p = c.first; p; p = p->right)
      if (p->left) p->left->right = p->right;
    common::RangeMarks m;
    m.count = static_cast<int>(rng() % 6);
    for (int i = 0; i < m.count; ++i) {
      // Starts run from -2 to pos + 1 and ends from s - 2 to s + 9, so a mark may begin before the
      // text, end behind it, or end before it starts.
      int s = static_cast<int>(rng() % (pos + 4)) - 2;
      m.marks[i] = common::RangeMark{static_cast<int16_t>(rng() % 16), static_cast<int16_t>(s),
                                     static_cast<int16_t>(s + static_cast<int>(rng() % 12) - 2)};
    }
    // A fatal error comes back as a code (-4000) instead of leaving the test, so the table limits
    // are checked after it too.
    int rc = errRecover([&] { return prsPreparePhrases(c.first, &m); });
    EXPECT_TRUE(rc == 0 || rc == -1 || rc == -4000) << rc;
    EXPECT_LE(gPrep.lastPos, kPrsPosMax - 1);
    EXPECT_LE(gPrep.lastAlt, kPrsAltMax - 1);
  }
  trnFreeWork();
}

// Chains whose phrases carry dictionary words of the special codes the
// rewriting passes read, several alternatives, and now and then an analysis
// in the part object (an embedded part or a bracket group).
TEST(PrepFuzz, RandomWordsAlternativesAndAnalyses) {
  std::mt19937 rng(777);
  const int classes[] = {16, 17, 33, 34, 48, 224};
  const int specs[] = {0, 0x7002, 0x7006, 0x7008, 0x7009, 0x700A, 0x700F, 0x7010, 0x7011, 0x201, 0x304, 0x307, 0x308, 0x102};
  const short cats[] = {142, 66, 157, 163, 62, 104, 165};
  const int codes[] = {0x101, 0x102, 0x106, 0x158, 0x201, 0x202, 0x205, 0x303, 0x521, 0x92B, 0xC01, 0x4004, 0xE002, 0};
  const uint32_t flags[] = {0, PF_LOCT, PF_UNKNOWN, PF_SAHEN | PF_GOKAN, PF_KEIDOU, PF_CAN, PF_NI_MARK};
  setSource("できる人が三人来た「本」（注）。");
  for (int round = 0; round < 400; ++round) {
    trnFreeWork();
    gPrep.partsMode = rng() % 5 == 0;
    gPrep.templateMode = rng() % 3 == 0;
    gPrep.leadingBracket = 0;
    prsSetChoices(nullptr, 0);
    // Deques, because phrases, words and senses hold plain pointers into them: appending to a
    // deque leaves its existing elements where they are.
    std::deque<std::vector<WordSense>> senses;
    std::deque<WordNode> words;
    std::deque<std::vector<short>> lists;
    auto makeWord = [&]() -> WordNode* {
      int n = 1 + static_cast<int>(rng() % 3);
      std::vector<WordSense>& block = senses.emplace_back(static_cast<size_t>(n));
      for (WordSense& s : block) {
        s.special = specs[rng() % (sizeof specs / sizeof specs[0])];
        std::vector<short>& f = lists.emplace_back();
        for (int k = static_cast<int>(rng() % 3); k > 0; --k) f.push_back(cats[rng() % 7]);
        s.featureCount = static_cast<short>(f.size());
        // Taken only after the last push_back, which could have moved the vector's storage.
        s.features = f.data();
        std::vector<short>& r = lists.emplace_back();
        if (rng() % 3 == 0) r.push_back(static_cast<short>(10 + rng() % 6));
        s.restrictionCount = static_cast<short>(r.size());
        s.restrictions = r.data();
      }
      WordNode& w = words.emplace_back();
      w = WordNode{};
      w.head = "";
      w.senseCount = static_cast<short>(n);
      w.senses = block.data();
      // The new word is the last element and the index stops short of it, so next leads only to
      // earlier words and no chain can loop. The size check also avoids a remainder by zero.
      if (rng() % 4 == 0 && words.size() > 1) w.next = &words[rng() % (words.size() - 1)];
      return &w;
    };
    ChainBuilder c;
    int n = 1 + static_cast<int>(rng() % 30);
    int pos = 0;
    std::vector<PhraseNode*> heads;
    for (int i = 0; i < n; ++i) {
      int cls = classes[rng() % 6];
      int len = 1 + static_cast<int>(rng() % 6);
      PhraseNode* p = c.add(cls, pos, pos + len, {}, flags[rng() % 7],
                            cls == 224 ? static_cast<int>(rng() % 24) : static_cast<int>(rng() % 0x40));
      p->word = makeWord();
      int k = static_cast<int>(rng() % 4);
      for (int j = 0; j < k; ++j) {
        p->funcCodes[j] = static_cast<uint16_t>(codes[rng() % (sizeof codes / sizeof codes[0])]);
        // Spreads the words over the phrase: length 6 with two words gives pos + 2 and pos + 4;
        // length 1 puts them all at pos.
        p->funcPos[j] = static_cast<int16_t>(pos + (j + 1) * len / (k + 1));
      }
      p->funcCount = static_cast<int16_t>(k);
      if (rng() % 8 == 0) {
        PrsNode* root = poolNewNode();
        root->state = PRS_ROOT;
        PrsNode* t = poolNewNode();
        // Copied before partObject is set below, so the inner phrase does not point back to its
        // own analysis; its chain links are cut as well.
        t->phrase = *p;
        t->phrase.left = t->phrase.right = nullptr;
        t->nodeFlags = rng() % 2 ? 8 : 0;
        prsAttach(t, root);
        if (rng() % 2) prsAttach(poolNewNode(), t);
        p->partObject = root;
      }
      PhraseNode* last = p;
      for (int a = static_cast<int>(rng() % 4); a > 0; --a) {
        PhraseNode& alt = c.phrases.emplace_back(*p);
        alt.cls = static_cast<int16_t>(classes[rng() % 5]);
        alt.flags = flags[rng() % 7];
        alt.word = makeWord();
        alt.partObject = nullptr;
        // From the second round on, the copy of p carries p's link to the first alternative; left
        // in place, it would close the row into a loop.
        alt.left = nullptr;
        last->left = &alt;
        last = &alt;
      }
      heads.push_back(p);
      pos += len;
    }
    for (PhraseNode* h : heads)
      for (PhraseNode* a = h->left; a; a = a->left) a->right = rng() % 2 ? h->right : nullptr;
    // Half of the alternatives get no right neighbour, so the preparation also meets rows whose
    // members disagree on what follows.
    common::RangeMarks m;
    m.count = static_cast<int>(rng() % 4);
    for (int i = 0; i < m.count; ++i) {
      // Unlike in the first test, these marks never start below 0 or end before their start,
      // though they may still run past the text.
      int s = static_cast<int>(rng() % (pos + 2));
      m.marks[i] = common::RangeMark{5, static_cast<int16_t>(s), static_cast<int16_t>(s + static_cast<int>(rng() % 8))};
    }
    int rc = errRecover([&] { return prsPreparePhrases(c.first, &m); });
    EXPECT_TRUE(rc == 0 || rc == -1 || rc == -4000) << rc;
    EXPECT_LE(gPrep.lastPos, kPrsPosMax - 1);
    EXPECT_LE(gPrep.lastAlt, kPrsAltMax - 1);
  }
  trnFreeWork();
}

}  // namespace
