// Random auxiliary chains, node flags and request types: the verb group is
// always finished, its word list stays well formed and keeps the main verb,
// and word output prints it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/gen_verb.h"
#include "engine/mem.h"
#include "engine/opt.h"
#include "engine/out.h"
#include "engine/out_words.h"
#include "engine/prs.h"
#include "engine/wordnode.h"

namespace {

// Every code the scan knows, and a few it does not.
const int kCodes[] = {
    1031,  1556,  1557,  57410, 57411, 4097,  4098,  4100,  4101,  4099,  8193,  8194,  12289, 12290, 16387,
    16385, 16386, 57370, 57398, 16390, 16391, 16389, 57355, 16388, 16392, 36865, 40961, 45057, 45058, 45059,
    45060, 20481, 20482, 32769, 32770, 36866, 57345, 57346, 57360, 57347, 57348, 57349, 57350, 57351, 57357,
    57358, 57352, 57353, 57354, 57356, 57359, 57361, 57373, 57362, 57364, 57363, 57365, 57366, 57367, 57368,
    57369, 57371, 57372, 57374, 57375, 57376, 57377, 57378, 57379, 57380, 57381, 57396, 57382, 57383, 57384,
    57385, 57386, 57387, 57388, 57389, 57390, 57391, 57392, 57393, 57394, 57395, 57399, 57403, 57404, 57405,
    57406, 57407, 57408, 24577, 24578, 57412, 57413, 57414, 57415, 57416, 57417, 0,     1,     65535, 28673,
};
const int kBuilderBits[] = {0x1, 0x2, 0x200, 0x400, 0x8000, 0x20000, 0x40000, 0x80000, 0x100000, 0x200000};
// Ten codes. The draw in the test uses below(10), so a change of length here needs the same change
// there.
const short kItemCodes[] = {5, 38, 41, 42, 47, 48, 49, 50, 51, 52};

// A xorshift generator with a fixed seed: the same rounds come up on each run, so a round number
// is enough to find a failing case again. The state must not be zero, because shifts and
// exclusive-ors of zero stay zero.
struct Rng {
  uint32_t s = 0x2545F491u;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // Gives 0 to n - 1, so n has to be positive; a zero would be a division by zero.
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

GenNode* node(short kind, const char* text = nullptr) {
  GenNode* n = genNewNode();
  n->kind = kind;
  n->letter = kind;
  n->text = text;
  return n;
}

// Walks the group's list both ways; -1 when it is broken.
// A "be" that changes state is replaced by "become".
int wellFormedCount(GenNode* group, GenNode* verb, bool* verbSeen) {
  int n = 0;
  *verbSeen = false;
  GenNode* prev = group->head;
  for (GenNode* c = group->head->next; c != group->tail; c = c->next) {
    // A list is broken when a null comes before the tail, when a back link does not name the node
    // just left, or when there are more than 200 words. The limit also ends a walk caught in a
    // ring.
    if (!c || c->prev != prev || ++n > 200) return -1;
    if (c == verb) *verbSeen = true;
    if (verb->kind == GEN_WORD_BE && c->text && std::strcmp(c->text, "become") == 0) *verbSeen = true;
    prev = c;
  }
  // The tail has to point back at the last word too. An empty list passes with a count of 0, which
  // the caller's ASSERT_GT then rejects.
  return group->tail->prev == prev ? n : -1;
}

// Each round draws a random predicate, lets genRequest finish a group around one main word, checks
// the links of the list and then prints it. The walker and the aspect mode are global settings, so
// their old values are kept and put back at the end.
TEST(VerbGroupFuzz, RandomChainsFinishTheGroup) {
  OutWalker old = outSetWalker(outWalkWords);
  int savedMode = optGetAspectMode();
  Rng rng;
  // These are declared outside the loop because nodes keep pointers to them, and nodes of up to 64
  // rounds exist before poolReset.
  short itemCodes[4];
  WordEnglish item{};
  item.generation = itemCodes;
  PrsFrame depFrame{};
  PrsFrame frame{};
  for (int round = 0; round < 4000; ++round) {
    optSetAspectMode(1 + rng.below(3));
    PrsNode* p = poolNewNode();
    p->state = PRS_IN_USE;
    for (int b : kBuilderBits)
      if (rng.below(4) == 0) p->builderFlags |= b;
    if (rng.below(4) == 0) p->relationFlags |= 0x8;
    if (rng.below(8) == 0) p->relationFlags |= 0x2000000;
    if (rng.below(8) == 0) p->flags3 |= 0x8;
    p->conjunctionMarker = static_cast<short>(rng.below(3));
    p->readingCode = rng.below(4) == 0 ? 770 : 0;
    p->builderData[0] = static_cast<short>(rng.below(3) == 0 ? kCodes[rng.below(sizeof kCodes / sizeof *kCodes)] : 0);
    // The count runs from 0 to kPhraseFuncMax inclusive, so an empty and a completely full code
    // array can both come up.
    int n = rng.below(kPhraseFuncMax + 1);
    p->phrase.funcCount = static_cast<int16_t>(n);
    for (int i = 0; i < n; ++i)
      p->phrase.funcCodes[i] = static_cast<uint16_t>(kCodes[rng.below(sizeof kCodes / sizeof *kCodes)]);
    if (rng.below(3) == 0) {
      item.generationCount = static_cast<short>(1 + rng.below(4));
      for (int i = 0; i < item.generationCount; ++i) itemCodes[i] = kItemCodes[rng.below(10)];
      p->verbItem = &item;
    }
    if (rng.below(4) == 0) {
      frame.readingCode = static_cast<short>(rng.below(2) ? 776 : 28675);
      p->currentFrame = &frame;
    }
    if (rng.below(3) == 0) {
      PrsNode* d = poolNewNode();
      d->state = PRS_IN_USE;
      depFrame.attributeCode = static_cast<char>(rng.below(8));
      d->currentFrame = &depFrame;
      prsAttach(d, p);
    }
    if (rng.below(4) == 0) {
      // A merged predicate, sometimes linking back.
      PrsNode* h = poolNewNode();
      h->state = PRS_IN_USE;
      h->phrase.funcCount = 1;
      h->phrase.funcCodes[0] = static_cast<uint16_t>(kCodes[rng.below(sizeof kCodes / sizeof *kCodes)]);
      p->relationFlags |= 0x8;
      p->builderPointer = h;
      // In about half of these cases h links back to p, which makes a ring that the scan has to
      // leave by itself.
      if (rng.below(2)) {
        h->relationFlags |= 0x8;
        h->builderPointer = p;
      }
    }

    static const short kKinds[] = {GEN_WORD_VERB, GEN_WORD_BE, 75};
    short kind = kKinds[rng.below(3)];
    GenNode* clause = node(GEN_CLAUSE);
    if (rng.below(2)) {
      GenNode* s = node(GEN_SUBJECT);
      genAppendChild(node('C', "he"), s);
      s->person = 3;
      s->number = 1;
      genAppendChild(s, clause);
    }
    GenNode* group = node(GEN_VERB_GROUP);
    GenNode* verb = node(kind, kind == GEN_WORD_BE ? "be" : "eat");
    verb->source = p;
    genAppendChild(verb, group);
    genAppendChild(group, clause);
    // 0 asks for a finite group, 1 for the to-infinitive, 2 for the gerund, 3 for the base form
    // and 4 for the past participle.
    int requestType = rng.below(5);
    ASSERT_EQ(genRequest(group, p, rng.below(2), requestType, kind, rng.below(3) == 0 ? 4 : 0), group) << round;
    bool verbSeen = false;
    int words = wellFormedCount(group, verb, &verbSeen);
    ASSERT_GT(words, 0) << round;
    ASSERT_TRUE(verbSeen) << round;
    EXPECT_EQ(group->requestType, requestType);

    GenNode* root = node(GEN_ROOT);
    GenNode* sentence = node(GEN_SENTENCE);
    genAppendChild(clause, sentence);
    genAppendChild(sentence, root);
    TrnResult* r = outBuildResult(root, 0);
    ASSERT_NE(r, nullptr) << round;
    // A main word other than a verb or "be" is printed by its clause, not here.
    if (kind != 75) {
      EXPECT_GT(r->wordCount, 0) << round;
    }
    outFreeResult(r);
    // Frees the nodes after rounds 63, 127 and so on, which bounds the memory in use. The last 32
    // of the 4000 rounds are left to the same two calls after the loop.
    if (round % 64 == 63) {
      poolReset();
      memWorkFree();
    }
  }
  poolReset();
  memWorkFree();
  optSetAspectMode(savedMode);
  outSetWalker(old);
}

}  // namespace
