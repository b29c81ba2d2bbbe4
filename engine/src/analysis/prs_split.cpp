// Node split rules: causative, benefactive and desire auxiliaries, the copula
// after a noun, the nominalising の, べき + は and purpose or reason ため each
// become a node of their own with a synthetic dictionary word.
#include <cstddef>
#include <cstring>

#include "engine/mem.h"
#include "engine/prs_prep.h"
#include "engine/sem.h"

namespace {

// The memory comes back zeroed, so builders such as synthWord set only the fields they need and
// the rest read as zero or null.
template <class T>
T* work(int n) {
  auto* p = static_cast<T*>(memWorkAlloc(static_cast<int>(sizeof(T)) * n));
  std::memset(static_cast<void*>(p), 0, sizeof(T) * static_cast<size_t>(n));
  return p;
}

// One element more than the list is allocated, so the array ends in a zero and an empty list still
// gets storage.
short* shorts(std::initializer_list<short> v) {
  short* s = work<short>(static_cast<int>(v.size()) + 1);
  int i = 0;
  for (short x : v) s[i++] = x;
  return s;
}

// One English translation for synthWord: form is stored as the word's pos and code as its single
// generation code.
struct Tr {
  const char* text;
  short form;
  short code;
};

// A synthetic word with one sense and the given case slots and translations.
WordNode* synthWord(const char* head, int pos, int type, int special, std::initializer_list<short> cats,
                    int slotCount, const Tr* trs, int trCount) {
  auto* w = work<WordNode>(1);
  // Head and translation texts are stored as pointers, not copied, so they must outlive the word.
  // The callers pass string literals, which is why their Tr arrays may be locals.
  w->head = head ? head : "";
  w->pos = static_cast<short>(pos);
  w->type = static_cast<short>(type);
  w->senseCount = 1;
  w->senses = work<WordSense>(1);
  WordSense& s = w->senses[0];
  s.special = special;
  s.featureCount = static_cast<short>(cats.size());
  s.features = shorts(cats);
  s.caseSlotCount = static_cast<short>(slotCount);
  s.caseSlots = slotCount ? work<WordCaseSlot>(slotCount) : nullptr;
  s.translationCount = static_cast<short>(trCount);
  s.translations = work<WordTranslation>(trCount);
  for (int i = 0; i < trCount; ++i) {
    WordTranslation& t = s.translations[i];
    t.wordCount = 1;
    t.words = work<WordEnglish>(1);
    t.words[0].info = work<EnglishWordInfo>(1);
    t.words[0].info->text = trs[i].text;
    t.words[0].info->pos = trs[i].form;
    t.words[0].info->forms = "";
    t.words[0].generationCount = 1;
    t.words[0].generation = shorts({trs[i].code});
  }
  return w;
}

// A zero particle leaves the slot with no particle list, and empty cats leave features null with a
// count of 0.
void setSlot(WordCaseSlot& slot, int cls, std::initializer_list<short> cats, int particle) {
  slot.fillerPos = static_cast<short>(cls);
  slot.featureCount = static_cast<short>(cats.size());
  slot.features = cats.size() ? shorts(cats) : nullptr;
  slot.particleCount = particle ? 1 : 0;
  slot.particles = particle ? shorts({static_cast<short>(particle)}) : nullptr;
}

// Clamps the stored count to 0..kPhraseFuncMax so that loops over the func arrays stay in bounds.
int wordCount(const PhraseNode& p) {
  return p.funcCount < 0 ? 0 : (p.funcCount > kPhraseFuncMax ? kPhraseFuncMax : p.funcCount);
}

// The high nibble of cls must be 2, so 33 (0x21) and 34 (0x22) pass while 16 (0x10) fails. Class
// 36, attribute classes 0x40 to 0x4F and nodes with relation flag 8 are excluded.
bool isPredicate(const PrsNode* n) {
  int c = n->phrase.cls;
  return (c & 0xF0) == 0x20 && c != 36 && !(n->attributeClass >= 0x40 && n->attributeClass <= 0x4F) &&
         !(n->relationFlags & 8);
}

// The copied block runs from relation through savedSlotCosts in declaration order, so moving a
// PrsNode field across either end changes what a split copies and clears. The phrase must stay
// outside it, because cutAt fills m's phrase before clearFields runs.
constexpr size_t kCopyFrom = offsetof(PrsNode, relation);
constexpr size_t kCopyTo = offsetof(PrsNode, savedSlotCosts) + sizeof(PrsNode::savedSlotCosts);

void copyFields(PrsNode* to, const PrsNode* from) {
  std::memcpy(reinterpret_cast<char*>(to) + kCopyFrom, reinterpret_cast<const char*>(from) + kCopyFrom, kCopyTo - kCopyFrom);
}
void clearFields(PrsNode* n) { std::memset(reinterpret_cast<char*>(n) + kCopyFrom, 0, kCopyTo - kCopyFrom); }

// Cuts n at word i: n keeps the words before it, the new node the words from
// `keepFrom` on.
PrsNode* cutAt(PrsNode* n, int i, int keepFrom, bool clear) {
  // The new node starts as a full copy of n, taken before n is trimmed, so m's phrase keeps the
  // old end position.
  PrsNode* m = prsNewNode(n);
  copyFields(m, n);
  m->phrase = n->phrase;
  m->phrase.flags &= ~PF_UNKNOWN;
  m->sourcePhrase = n->sourcePhrase;
  PhraseNode& np = n->phrase;
  PhraseNode& mp = m->phrase;
  // The old count is read before n's funcCount is overwritten, since the shift loop below still
  // needs it.
  int count = wordCount(np);
  int cutPos = i < count ? np.funcPos[i] : np.end;
  np.funcCount = static_cast<int16_t>(i);
  np.end = static_cast<int16_t>(cutPos);
  np.flags &= ~PF_SLOT_END;
  mp.start = static_cast<int16_t>(cutPos);
  // Words from i up to keepFrom end up in neither node, though m's text span still begins at word
  // i. With three words, i = 0 and keepFrom = 2, n keeps none and m gets old word 2 at index 0.
  // Copying forward within the same arrays works because k never passes j.
  int k = 0;
  for (int j = keepFrom; j < count; ++j, ++k) {
    mp.funcCodes[k] = mp.funcCodes[j];
    mp.funcWords[k] = mp.funcWords[j];
    mp.funcPos[k] = mp.funcPos[j];
  }
  mp.funcCount = static_cast<int16_t>(k);
  // A cleared node starts without n's particle and relation fields. Flag 0x800 and the two level
  // masks are put back because prsSplitMasks reads them next.
  if (clear) {
    clearFields(m);
    m->nodeFlags = n->nodeFlags & 0x800;
    m->closingLevelMask = n->closingLevelMask;
    m->enclosingLevelMask = n->enclosingLevelMask;
  }
  prsSplitMasks(n, m);
  return m;
}

// Replaces m's word and builds its frames afresh, then links the first reading to the node that
// was cut off. A markSlot of 0 or more marks the slot which that partner fills as taken; -1 is for
// words without slots.
void makeReading(PrsNode* m, WordNode* w, PrsNode* partner, int markSlot) {
  m->phrase.word = w;
  m->readings = nullptr;
  m->readingCount = 0;
  prsMakeFrames(m, w);
  if (m->readings && m->readingCount > 0) {
    m->readings[0].partner = partner;
    if (markSlot >= 0 && markSlot < m->readings[0].slotCount) m->readings[0].slots[markSlot].taken = 1;
  }
}

}  // namespace

int prsHighestBit(int mask) {
  // Without this test a zero mask would keep the loop below running for ever, as b would shift
  // down to 0. For other values, 0x2C gives 0x20.
  if (mask == 0) return 0;
  unsigned u = static_cast<unsigned>(mask);
  unsigned b = 1u << 31;
  while (!(u & b)) b >>= 1;
  return static_cast<int>(b);
}

// Both ends are inclusive, and a `to` past the last word is clamped. With five words, dropping 1
// to 2 moves words 3 and 4 to places 1 and 2 and leaves a count of 3. The phrase's start and end
// stay as they were.
void prsDropFuncWords(PrsNode* node, int from, int to) {
  PhraseNode& p = node->phrase;
  int n = wordCount(p);
  if (from < 0 || from >= n) return;
  if (to >= n) to = n - 1;
  if (to < from) return;
  int gone = to - from + 1;
  for (int k = from; k + gone < n; ++k) {
    p.funcCodes[k] = p.funcCodes[k + gone];
    p.funcWords[k] = p.funcWords[k + gone];
    p.funcPos[k] = p.funcPos[k + gone];
  }
  p.funcCount = static_cast<int16_t>(n - gone);
}

// Shares the level masks between the halves of a cut. It compares m's start with a stored
// position, so m->phrase.start must be set, and m must already hold n's closing mask for the 0x800
// case.
void prsSplitMasks(PrsNode* n, PrsNode* m) {
  if (n && (n->nodeFlags & 0x800)) {
    m->enclosingLevelMask = n->enclosingLevelMask;
    // When m starts before the stored position, n keeps just its highest closing bit: 0b110
    // becomes 0b100 while m stays 0b110. Otherwise m gives up that bit and becomes 0b010. The
    // 0x800 flag stays with one half only.
    if (m->phrase.start < n->prepData1[1]) {
      n->closingLevelMask = prsHighestBit(n->closingLevelMask);
      n->nodeFlags &= ~0x800;
    } else {
      int hb = prsHighestBit(m->closingLevelMask);
      m->closingLevelMask &= ~hb;
      m->enclosingLevelMask &= ~hb;
      m->nodeFlags &= ~0x800;
    }
  }
  // This runs second and copies both masks from n again, so it overrides what the block above left
  // in m. The segment boundary and its markKind go to m if m starts before the boundary, and
  // otherwise stay with n.
  if (n && n->nextSegmentStart) {
    m->closingLevelMask = n->closingLevelMask;
    m->enclosingLevelMask = n->enclosingLevelMask;
    if (m->phrase.start < n->nextSegmentStart) {
      n->closingLevelMask = prsHighestBit(n->closingLevelMask);
      m->markKind = n->markKind;
      m->nextSegmentStart = n->nextSegmentStart;
      n->markKind = 0;
      n->nextSegmentStart = 0;
    } else {
      int hb = prsHighestBit(n->closingLevelMask);
      m->closingLevelMask &= ~hb;
      m->enclosingLevelMask &= ~hb;
      m->markKind = 0;
      m->nextSegmentStart = 0;
    }
  }
}


namespace {

bool hasParticle(const PrsSlot& s, int code) {
  for (int i = 0; i < s.particleCount && i < kPrsParticleMax; ++i)
    if (s.particles[i] == code) return true;
  return false;
}
// Only the first two particles are looked at, so a 257 further down the list does not count.
bool gaSlot(const PrsSlot& s) {
  return (s.particleCount >= 1 && s.particles[0] == 257) || (s.particleCount >= 2 && s.particles[1] == 257);
}
// Replaces the whole list; particles beyond kPrsParticleMax are dropped.
void setParticles(PrsSlot& s, std::initializer_list<short> list) {
  s.particleCount = 0;
  for (short p : list)
    if (s.particleCount < kPrsParticleMax) s.particles[s.particleCount++] = p;
}
int slotCountOf(const PrsFrame& f) { return f.slotCount < 0 ? 0 : (f.slotCount > kPrsSlotMax ? kPrsSlotMax : f.slotCount); }

}  // namespace

// Rewrites the slots of each reading for the passive. For slots {257}, {258}, {259} the first
// becomes {267, 263}, the second {258, 257} with role 3, and the third gets role 4 if its
// optionalCode is 0.
void prsPassiveSlots(PrsNode* n) {
  for (int r = 0; r < n->readingCount && n->readings; ++r) {
    PrsFrame& f = n->readings[r];
    int agent = -1;
    bool hasNi = false, hasKara = false;
    for (int i = 0; i < slotCountOf(f); ++i) {
      PrsSlot& s = f.slots[i];
      // The tests are exclusive, so a slot that passes gaSlot does not set hasNi or hasKara even
      // if it also lists 259 or 263. If several slots pass, the last one is the agent.
      if (gaSlot(s)) {
        agent = i;
      } else if (hasParticle(s, 258)) {
        s.role = 3;
        if (s.particleCount < kPrsParticleMax) s.particles[s.particleCount++] = 257;
      } else if (hasParticle(s, 259)) {
        if (s.optionalCode == 0) s.role = 4;
        hasNi = true;
      } else if (hasParticle(s, 263)) {
        hasKara = true;
      }
    }
    // The agent is rewritten after the loop because its new particles depend on the whole frame:
    // 259 and 263 are added only if no other slot already claims them.
    if (agent >= 0) {
      PrsSlot& a = f.slots[agent];
      a.particleCount = 0;
      a.particles[a.particleCount++] = 267;
      if (!hasNi && !(n->builderFlags & 0x8)) a.particles[a.particleCount++] = 259;
      if (!hasKara) a.particles[a.particleCount++] = 263;
      a.role = 1;
      a.extraKind = 1;
      if (n->phrase.flags & PF_FINAL_ADDED) a.slotCost = static_cast<short>(a.slotCost + 4);
      else ++a.optionalCode;
    }
    f.passiveMark = 1;
  }
}

// Keeps the node whole and appends an optional slot with role 2 to each frame, while slots that
// pass gaSlot get role 5. A frame that is already full is skipped entirely, roles included.
void prsCausativePassiveSlot(PrsNode* n) {
  for (int r = 0; r < n->readingCount && n->readings; ++r) {
    PrsFrame& f = n->readings[r];
    int count = slotCountOf(f);
    if (count >= kPrsSlotMax) continue;
    bool hasKara = false;
    for (int i = 0; i < count; ++i) {
      if (hasParticle(f.slots[i], 263)) hasKara = true;
      if (gaSlot(f.slots[i])) f.slots[i].role = 5;
    }
    PrsSlot& s = f.slots[count];
    s = PrsSlot{};
    s.role = 2;
    s.extraKind = 1;
    s.optionalCode = 1;
    // 263 is left out when another slot already takes it, so the two do not compete for the same
    // phrase.
    if (hasKara) setParticles(s, {267, 259});
    else setParticles(s, {267, 259, 263});
    s.categoryCount = 2;
    s.categories[0] = SEM_CON;
    s.categories[1] = SEM_ABS;
    f.slotCount = static_cast<short>(count + 1);
  }
}

// Gives the subject slot of the cut-off verb new particles, since its doer is now the causee. A
// frame with a 258 slot gets {259} alone; otherwise both are accepted, in an order that depends on
// whether a 259 slot exists.
void prsMarkSubjectSlots(PrsNode* n) {
  for (int r = 0; r < n->readingCount && n->readings; ++r) {
    PrsFrame& f = n->readings[r];
    int ga = -1, ni = -1;
    bool hasWo = false;
    for (int i = 0; i < slotCountOf(f); ++i) {
      const PrsSlot& s = f.slots[i];
      if (ga < 0 && (gaSlot(s) || (s.particleCount >= 1 && s.particles[0] == 513))) ga = i;
      if (ni < 0 && hasParticle(s, 259)) ni = i;
      if (hasParticle(s, 258)) hasWo = true;
    }
    if (ga < 0) continue;
    PrsSlot& g = f.slots[ga];
    if (hasWo) setParticles(g, {259});
    else if (ni >= 0) setParticles(g, {258, 259});
    else setParticles(g, {259, 258});
    g.causeeMark = 1;
    g.extraKind = 1;
    // The link is stored on the earlier of the two slots and holds the index of the later one.
    // With ga = 2 and ni = 0, slot 0 gets nextNiSlot 2.
    if (ni >= 0 && ni != ga) {
      int early = ga < ni ? ga : ni, late = ga < ni ? ni : ga;
      f.slots[early].nextNiSlot = static_cast<char>(late);
    }
  }
}

// Returns the new auxiliary node, or n itself when nothing was cut. Even then n's slots may have
// changed, because plain passives and causative passives are handled here by adjusting frames.
PrsNode* prsSplitCausative(PrsNode* n) {
  if (!isPredicate(n) || (n->builderFlags & 0x200000) || wordCount(n->phrase) == 0) return n;
  int A = n->builderFlags;
  // The low four bits of b choose the auxiliary word and bit 16 chooses generation code 44 over
  // 43. Flags 0x80000 and 0x100 give 16 + 3 = 19, which is "would like" with code 44.
  int b;
  if (A & 0x20) {
    if (A & (0x4 | 0x8)) {
      prsCausativePassiveSlot(n);
      return n;
    }
    b = 0;
  } else if (A & 0x40) {
    b = 1;
  } else {
    b = (A & 0x80000) ? 16 : 0;
    if (A & 0x80) b += 2;
    else if (A & 0x100) b += 3;
    else {
      if (A & (0x4 | 0x8)) prsPassiveSlots(n);
      return n;
    }
  }
  int drop = n->phrase.funcCodes[0];
  // The auxiliary's own word is dropped because the synthetic word replaces it; a following 0xE01B
  // goes with it.
  int keepFrom = (wordCount(n->phrase) > 1 && n->phrase.funcCodes[1] == 0xE01B) ? 2 : 1;
  (void)drop;
  PrsNode* m = cutAt(n, 0, keepFrom, false);
  // n is reset only after the cut, because m was copied from it uncleared and has to inherit the
  // original flags and trailing function words.
  n->fixed = 1;
  n->conjunctionMarker = 1;
  n->state += 0x100;
  n->builderFlags = 0;
  n->relationType = 19;
  n->functionWordCount = 0;
  n->principalFunctionWord = 0;
  n->phrase.connForm = n->phrase.headForm;
  n->punctuationCode = 0;
  m->state = 4;
  m->phrase.cls = 33;
  m->readingCode = 0;
  if (wordCount(m->phrase) == 0 && (m->phrase.connForm & 0x20)) m->builderFlags |= 0x8000;
  WordNode* w;
  int code = (b & 16) ? 44 : 43;
  switch (b & 0xF) {
    case 0: {
      static const Tr t[] = {{"let", 71, 41}, {"make", 71, 41}, {"have", 71, 41}, {"have", 71, 42}};
      w = synthWord("させる", 0x2002, 1, 0xFFFF, {}, 2, t, 4);
      break;
    }
    case 1: {
      static const Tr t[] = {{"have", 71, 41}, {"have", 71, 42}};
      w = synthWord("もらう", 0x2003, 10, 0xFFFF, {}, 2, t, 2);
      break;
    }
    case 2: {
      Tr t[] = {{"want", 71, static_cast<short>(code)}};
      w = synthWord(nullptr, 33, 0, 0xFFFF, {}, 2, t, 1);
      break;
    }
    default: {
      Tr t[] = {{"would like", 71, static_cast<short>(code)}};
      w = synthWord(nullptr, 33, 0, 0xFFFF, {}, 2, t, 1);
      break;
    }
  }
  // Slot 0 is for the person who causes or wants, and slot 1 is the clause n, which makeReading
  // marks as taken.
  setSlot(w->senses[0].caseSlots[0], 16, {SEM_HUM, SEM_DIV}, 257);
  setSlot(w->senses[0].caseSlots[1], 127, {}, 0);
  makeReading(m, w, n, 1);
  prsMarkSubjectSlots(n);
  return m;
}

constexpr int kBecomePenalty = 100;

// Cuts a noun phrase so that the copula becomes a predicate m with the noun n in its second slot.
// Returns n unchanged if no word would be left for m.
PrsNode* prsSplitCopula(PrsNode* n) {
  if ((n->phrase.cls & 0xF0) != 0x10 || !(n->builderFlags & 0x800) || wordCount(n->phrase) == 0) return n;
  PhraseNode& np = n->phrase;
  int count = wordCount(np);
  // n keeps no word (m keeps them all) or its first one (which m drops).
  int cut = 0, keepFrom = 0;
  bool keepsWord = false;
  if (n->caseParticle <= 256) {
    // Codes 0x300 to 0x3FF stay with the noun when another word follows.
    if (count > 1 && np.funcCodes[0] < 0x1000 && (np.funcCodes[0] & 0xF00) == 0x300) {
      cut = 1;
      keepFrom = 1;
      keepsWord = true;
    }
  } else {
    cut = 1;
    keepFrom = 1;
    keepsWord = true;
  }
  if (cut >= count) return n;
  // Read before the cut because prsSplitMasks may change n's nodeFlags.
  int nodeFlags = n->nodeFlags;
  int adverbial = n->adverbialParticle;
  int caseParticle = n->caseParticle;
  PrsNode* m = cutAt(n, cut, keepFrom, false);
  n->relation = 16;
  n->fixed = 1;
  n->conjunctionMarker = 1;
  n->relationType = 0;
  n->builderFlags = 0;
  n->functionWordCount = 1;
  n->principalFunctionWord = 0;
  n->secondCaseWord = n->bindingParticle = n->parallelParticle = 0;
  n->conjunctiveWord = n->secondConjunctiveWord = n->adnominalConjunctiveWord = 0;
  n->adnominalWord = n->wordAxx = n->punctuationCode = n->expressionCode = 0;
  n->conjunctiveAttributes = n->secondConjunctiveAttributes = n->adnominalConjunctiveAttributes = nullptr;
  if (caseParticle <= 256) {
    // 256 is the particle of the copula's second slot, so the bare noun fits there. An adverbial
    // particle stays with whichever node holds its word.
    n->caseParticle = n->principalFunctionWord = 256;
    n->adverbialParticle = keepsWord ? static_cast<short>(adverbial) : 0;
    if (keepsWord) m->adverbialParticle = 0;
  } else {
    n->caseParticle = n->principalFunctionWord = static_cast<short>(caseParticle);
  }
  m->state = 3;
  m->phrase.cls = 34;
  m->readingCode = 0;
  m->relation = 0;
  m->fixed = 0;
  Tr t[2] = {{"be", 71, 0}, {nullptr, 0, 0}};
  // Only the first tc entries reach synthWord, so the null entry is not used unless one of the
  // flags fills it. "about" wins if both flags are set.
  int tc = 1;
  if (nodeFlags & 0x40000000) t[tc++] = Tr{"about", 78, 0};
  else if (nodeFlags & static_cast<int>(0x80000000u)) t[tc++] = Tr{"only", 76, 0};
  WordNode* w = synthWord(nullptr, 34, 0, 0xFFFF, {}, 2, t, tc);
  setSlot(w->senses[0].caseSlots[0], 16, {-1}, 257);
  setSlot(w->senses[0].caseSlots[1], 16, {-1}, 256);
  makeReading(m, w, n, 1);
  if (m->readings && m->readingCount > 0) {
    PrsFrame& f = m->readings[0];
    if (f.slotCount > 0) f.slots[0].copulaSubjectMark = 1;
    // Higher values rank the reading lower. A replaceable phrase with connForm bit 2, punctuation
    // other than 0xC01 and flag 0x20000 gets 20 + 20 + 10 = 50, or 150 when m's first word is
    // 0xE027.
    int fBase = (m->phrase.flags & PF_SINGLE_REPLACEABLE) ? 20 : 0;
    int g = !(m->phrase.connForm & 0x2) ? fBase : (m->punctuationCode == 0xC01 ? fBase + 6 : fBase + 20);
    if (nodeFlags & 0x20000) g += 10;
    // A noun + になる read as "become": a dictionary word that holds the
    // whole phrase (病気になる "fall ill") comes first.
    if (wordCount(m->phrase) > 0 && m->phrase.funcCodes[0] == 0xE027) g += kBecomePenalty;
    f.preference = static_cast<short>(g);
  }
  return m;
}

// Cuts at the first 0xA04 word, which neither node keeps; the synthetic noun "thing" stands in for
// it, with the words before it as its partner.
PrsNode* prsSplitNo(PrsNode* n) {
  PhraseNode& np = n->phrase;
  int count = wordCount(np);
  int i = 0, before = 0;
  while (i < count && np.funcCodes[i] != 0xA04) {
    if (np.funcCodes[i] != 0) ++before;
    ++i;
  }
  if (i >= count) return n;
  bool auxBefore = i > 0 && np.funcCodes[i - 1] >= 0x1000;
  n->fixed = 1;
  if ((np.cls & 0xF0) == 0x10) {
    n->functionWordCount = 1;
    n->caseParticle = n->principalFunctionWord = 265;
  } else {
    n->functionWordCount = static_cast<short>(before);
  }
  // This is set before the cut, so m's copied phrase carries connForm 8 as well.
  if (isPredicate(n) || auxBefore) np.connForm = 8;
  PrsNode* m = cutAt(n, i, i + 1, true);
  m->state = 7;
  m->phrase.cls = 16;
  m->readingCode = 515;
  static const Tr t[] = {{"thing", 65, 0}};
  WordNode* w = synthWord(nullptr, 16, 0, 515, {SEM_CON, SEM_ABS}, 0, t, 1);
  makeReading(m, w, n, -1);
  if (m->readings && m->readingCount > 0) {
    m->readings[0].preference = static_cast<short>(m->readings[0].preference + 6);
    m->readings[0].readingCode = 515;
  }
  // Each split that clears its new node ends with this call; the two that copy n's fields do not
  // make it.
  prsNodeFeatures(m);
  return m;
}

// Looks for 0x201 directly after 0x4004, hence the start at 1. A following code above 0xFFF rules
// the place out. Unlike prsSplitNo, it passes i as keepFrom, so m keeps the 0x201 word.
PrsNode* prsSplitBeki(PrsNode* n) {
  PhraseNode& np = n->phrase;
  int count = wordCount(np);
  for (int i = 1; i < count; ++i) {
    if (np.funcCodes[i] != 0x201 || np.funcCodes[i - 1] != 0x4004) continue;
    if (i + 1 < count && np.funcCodes[i + 1] > 0xFFF) continue;
    n->flags3 |= 0x1;
    n->fixed = 1;
    np.connForm = 8;
    PrsNode* m = cutAt(n, i, i, true);
    m->state = 8;
    m->phrase.cls = 16;
    m->readingCode = 513;
    static const Tr t[] = {{"thing", 65, 0}};
    WordNode* w = synthWord(nullptr, 16, 0, 513, {SEM_ABS}, 0, t, 1);
    makeReading(m, w, n, -1);
    if (m->readings && m->readingCount > 0) {
      m->readings[0].preference = static_cast<short>(m->readings[0].preference + 6);
      m->readings[0].readingCode = 513;
    }
    prsNodeFeatures(m);
    return m;
  }
  return n;
}

namespace {

// Shared by purpose and reason: the trigger word is dropped and m becomes a "be" predicate with n
// as its second slot. If the trigger is absent, n is returned untouched.
PrsNode* splitTame(PrsNode* n, int trigger, int relationType, int stateAdd, int newState, int genCode, bool purpose) {
  PhraseNode& np = n->phrase;
  int count = wordCount(np);
  int i = 0;
  while (i < count && np.funcCodes[i] != trigger) ++i;
  if (i >= count) return n;
  PrsNode* m = cutAt(n, i, i + 1, true);
  n->fixed = 1;
  n->relationType = static_cast<short>(relationType);
  n->state += stateAdd;
  // Done after the cut, so m keeps the original connForm while n goes back to its head form.
  np.connForm = np.headForm;
  n->punctuationCode = 0;
  m->state = newState;
  m->phrase.cls = 34;
  Tr t[] = {{"be", 71, static_cast<short>(genCode)}};
  WordNode* w = synthWord(nullptr, 34, 0, 0xFFFF, {}, 2, t, 1);
  setSlot(w->senses[0].caseSlots[0], 16, {SEM_ABS}, 513);
  setSlot(w->senses[0].caseSlots[1], 127, {}, 0);
  makeReading(m, w, n, 1);
  if (m->readings && m->readingCount > 0 && m->readings[0].slotCount > 0) {
    if (purpose) m->readings[0].slots[0].purposeMark = 1;
    else m->readings[0].slots[0].reasonMark = 1;
  }
  prsNodeFeatures(m);
  return m;
}

}  // namespace

PrsNode* prsSplitPurpose(PrsNode* n) {
  if (!isPredicate(n) || !(n->builderFlags & 0x1000)) return n;
  return splitTame(n, 0x523, 10, 0x200, 5, 15, true);
}

PrsNode* prsSplitReason(PrsNode* n) {
  // isPredicate has already fixed the high nibble at 2, so the flag tested is 0x20 << 8 = 0x2000.
  if (!isPredicate(n) || !(n->builderFlags & ((n->phrase.cls & 0xF0) << 8))) return n;
  return splitTame(n, 0x607, 11, 0x300, 6, 16, false);
}
