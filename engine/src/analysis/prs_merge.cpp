// Choices the search can leave out before it starts. Two analyses of one
// stretch that reach the same nodes by different lattice paths (each path
// has word nodes of its own), or two readings of a node
// that differ only in what the search never reads (their English), give
// every structure the same cost twice; one that only prefers less costs
// every structure more. The later choice can never replace the earlier one
// (an equal cost keeps the stored analysis), so the search spends its budget
// on choices that differ.
#include <cstddef>
#include <cstring>

#include "engine/prs_prep.h"
#include "engine/prs_search.h"
#include "engine/wordnode.h"

namespace {

bool gMergeAllowed = true;

constexpr int kAlternativeNodesMax = 64;
constexpr int kWordChainMax = 64;

// ---- Dictionary words by content ----
// Each path through the lattice has its own node of a dictionary word
// (its senses may be shared with other paths' or decoded apart), so equal
// words are compared by what they hold; equal addresses short-cut it.

bool sameText(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

bool sameCodes(const short* a, int an, const short* b, int bn) {
  if (an != bn) return false;
  if (an <= 0 || a == b) return true;
  return a && b && std::memcmp(a, b, sizeof(short) * static_cast<size_t>(an)) == 0;
}

bool sameEnglish(const EnglishWordInfo* a, const EnglishWordInfo* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return sameText(a->text, b->text) && a->pos == b->pos && a->inflects == b->inflects && sameText(a->forms, b->forms) &&
         a->countability == b->countability && a->adjectivePosition == b->adjectivePosition &&
         sameText(a->withDe, b->withDe) && sameText(a->withNi, b->withNi) && a->number == b->number &&
         a->definite == b->definite && a->indefinite == b->indefinite && a->takesAn == b->takesAn;
}

bool sameTranslation(const WordTranslation& a, const WordTranslation& b) {
  if (a.head != b.head || !sameCodes(a.restrictions, a.restrictionCount, b.restrictions, b.restrictionCount) ||
      a.wordCount != b.wordCount)
    return false;
  for (int i = 0; i < a.wordCount; ++i) {
    if (!a.words || !b.words) return a.words == b.words;
    const WordEnglish& x = a.words[i];
    const WordEnglish& y = b.words[i];
    if (x.caseNo != y.caseNo || !sameEnglish(x.info, y.info) ||
        !sameCodes(x.generation, x.generationCount, y.generation, y.generationCount))
      return false;
  }
  return true;
}

bool sameCaseSlot(const WordCaseSlot* a, const WordCaseSlot* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return a->fillerPos == b->fillerPos && a->optional == b->optional &&
         sameCodes(a->features, a->featureCount, b->features, b->featureCount) &&
         sameCodes(a->particles, a->particleCount, b->particles, b->particleCount) &&
         sameCodes(a->restrictions, a->restrictionCount, b->restrictions, b->restrictionCount);
}

const EnglishWordInfo* headInfo(const WordTranslation& t) {
  if (t.wordCount <= 0 || !t.words) return nullptr;
  int h = t.head >= 0 && t.head < t.wordCount ? t.head : 0;
  return t.words[h].info;
}

// What the search reads of a translation: the prepositions its head word
// takes after に and で (cfChoosePreposition).
bool samePrepositions(const EnglishWordInfo* x, const EnglishWordInfo* y) {
  if (!x || !y) return x == y;
  return sameText(x->withNi, y->withNi) && sameText(x->withDe, y->withDe);
}

bool samePrepositions(const WordTranslation& a, const WordTranslation& b) {
  return samePrepositions(headInfo(a), headInfo(b));
}

// The head English word of the translation a node in force takes from a
// sense, as cfCurrentEnglish picks it (the node's translation mark, the
// first translation when the mark names none).
const EnglishWordInfo* translationInForce(const PrsNode* node, const WordSense* sense) {
  if (!sense || sense->translationCount <= 0 || !sense->translations) return nullptr;
  int t = node->readingMarks[0];
  bool learned = t == sense->translationCount && node->readingMarkBytes[2];
  if (t < 0 || (t >= sense->translationCount && !learned)) t = 0;
  return headInfo(sense->translations[t]);
}

// english: the translations compared whole, else only as far as the search
// reads them (a reading's English is generated only when it wins).
// node: the node whose readings the senses are: only the translation in
// force for it is read then (the search does not change the node's mark).
bool sameSense(const WordSense* a, const WordSense* b, bool english = true, const PrsNode* node = nullptr) {
  if (a == b) return true;
  if (!a || !b) return false;
  if (!english && node)
    return sameCodes(a->features, a->featureCount, b->features, b->featureCount) && a->attrA == b->attrA &&
           a->attrB == b->attrB && samePrepositions(translationInForce(node, a), translationInForce(node, b));
  if (!sameCodes(a->features, a->featureCount, b->features, b->featureCount) || a->attrA != b->attrA ||
      a->attrB != b->attrB || a->attrC != b->attrC || a->special != b->special || a->source != b->source ||
      !sameCodes(a->restrictions, a->restrictionCount, b->restrictions, b->restrictionCount) ||
      a->caseSlotCount != b->caseSlotCount || a->translationCount != b->translationCount)
    return false;
  for (int i = 0; i < a->caseSlotCount; ++i) {
    if (!a->caseSlots || !b->caseSlots) return a->caseSlots == b->caseSlots;
    if (!sameCaseSlot(&a->caseSlots[i], &b->caseSlots[i])) return false;
  }
  for (int i = 0; i < a->translationCount; ++i) {
    if (!a->translations || !b->translations) return a->translations == b->translations;
    const WordTranslation& x = a->translations[i];
    const WordTranslation& y = b->translations[i];
    if (english ? !sameTranslation(x, y) : !samePrepositions(x, y)) return false;
  }
  return true;
}

// One word and the words chained after it (its homographs); the record it
// was decoded from is not read by the search. english: as for sameSense.
bool sameWord(const WordNode* a, const WordNode* b, bool english = true, int depth = 0) {
  for (int walked = 0; walked < kWordChainMax; ++walked, a = a->next, b = b->next) {
    if (a == b) return true;
    if (!a || !b || depth > 4) return false;
    if (!sameText(a->head, b->head) || a->pos != b->pos || a->type != b->type ||
        (english && !sameText(a->english, b->english)) || a->senseCount != b->senseCount ||
        !sameWord(a->categoryLink, b->categoryLink, english, depth + 1))
      return false;
    for (int i = 0; i < a->senseCount; ++i) {
      if (!a->senses || !b->senses) return a->senses == b->senses;
      if (!sameSense(&a->senses[i], &b->senses[i], english)) return false;
    }
  }
  return false;
}

// A node's fields as the search and the costs read them: the links that tie
// it to other nodes, its place in the grid, its readings (compared one by
// one) and the memo's fields are left out; so are the fields the search sets
// (both nodes are fresh from preparation).
PrsNode comparable(const PrsNode* n) {
  PrsNode c;
  std::memcpy(static_cast<void*>(&c), n, sizeof c);
  c.head = c.previousSibling = c.nextSibling = nullptr;
  c.previousInAlternative = c.nextInAlternative = nullptr;
  c.front = nullptr;
  c.back = nullptr;
  c.copiedFrom = c.freeLink = nullptr;
  c.positionIndex = 0;
  c.readings = nullptr;
  c.sourcePhrase = nullptr;
  c.phrase.left = c.phrase.right = nullptr;
  c.phrase.word = nullptr;
  for (WordNode*& w : c.phrase.funcWords) w = nullptr;
  std::memset(reinterpret_cast<char*>(&c) + offsetof(PrsNode, costValid), 0, sizeof c - offsetof(PrsNode, costValid));
  return c;
}

PrsFrame comparableFrame(const PrsFrame& f) {
  PrsFrame c;
  std::memcpy(static_cast<void*>(&c), &f, sizeof c);
  c.freeLink = 0;
  c.nextFree = nullptr;
  c.evaluationScratch = 0;
  c.sense = nullptr;
  c.equalsEarlier = 0;
  for (PrsSlot& slot : c.slots) slot.caseSlot = nullptr;
  return c;
}

// The same for a reading the search takes up afresh (prsResetReading): what
// the take-up sets again (the base cost from the preference, the slots'
// fillers and costs unless preset) and the marks the search leaves on it
// are left out too.
PrsFrame takenUpFrame(const PrsFrame& f) {
  PrsFrame c = comparableFrame(f);
  c.baseCost = 0;
  c.preference = 0;
  c.bonusCache = 0;
  c.relativeValue = 0;
  c.matchedCategory = 0;
  for (PrsSlot& slot : c.slots) {
    if (slot.taken == 2) continue;
    slot.filler = nullptr;
    slot.fillerAux = 0;
    slot.currentCost = 0;
  }
  return c;
}

// The words behind two frames of equal fields (slot counts included). A
// quantity prefix's English decides where it attaches (各 "each"): its
// translations are compared whole (english).
bool sameFrameWords(const PrsNode* node, const PrsFrame& a, const PrsFrame& b, bool english) {
  if (!sameSense(a.sense, b.sense, english, node)) return false;
  if (!english) return true;  // the slots' dictionary records are read only in generation
  int slots = a.slotCount < kPrsSlotMax ? a.slotCount : kPrsSlotMax;
  for (int k = 0; k < slots; ++k)
    if (!sameCaseSlot(a.slots[k].caseSlot, b.slots[k].caseSlot)) return false;
  return true;
}

// Two readings of one node that the search takes up in the same way, the
// second one preferring no less (its structures cost as much or more).
bool dominatedTakenUp(const PrsNode* n, const PrsFrame& a, const PrsFrame& b) {
  if (a.partner || b.partner || b.preference < a.preference) return false;
  PrsFrame ca = takenUpFrame(a), cb = takenUpFrame(b);
  for (int k = 0; k < kPrsSlotMax; ++k)
    if (ca.slots[k].filler || cb.slots[k].filler) return false;
  return std::memcmp(&ca, &cb, sizeof ca) == 0 && sameFrameWords(n, a, b, n->phrase.cls == LC_PREFIX);
}

// Every reading of b is that of a, preferring no less.
bool readingsCovered(const PrsNode* a, const PrsNode* b) {
  if (a->readingCount != b->readingCount) return false;
  if (a->readingCount <= 0) return true;
  if (!a->readings || !b->readings) return a->readings == b->readings;
  for (int i = 0; i < a->readingCount; ++i) {
    // A frame tied to another node (a split's partner, a slot's preset
    // filler) ties the alternative to its own nodes: never merged.
    const PrsFrame& fa = a->readings[i];
    const PrsFrame& fb = b->readings[i];
    if (fa.partner || fb.partner) return false;
    for (int k = 0; k < kPrsSlotMax; ++k)
      if (fa.slots[k].filler || fb.slots[k].filler) return false;
    // The preference only adds to the cost of the node (through the base
    // cost the take-up derives from it): a later reading that prefers no
    // less costs every structure at least as much.
    if (fb.preference < fa.preference || fb.baseCost - fb.preference != fa.baseCost - fa.preference) return false;
    PrsFrame ca = comparableFrame(fa), cb = comparableFrame(fb);
    ca.preference = cb.preference = 0;
    ca.baseCost = cb.baseCost = 0;
    if (std::memcmp(&ca, &cb, sizeof ca) != 0 || !sameFrameWords(a, fa, fb, a->phrase.cls == LC_PREFIX)) return false;
  }
  return true;
}

// Nodes that point at other nodes (preset dependents, a sub-analysis, a
// continuation, search state) are never taken as equal.
bool standsAlone(const PrsNode* n) {
  return n->state == PRS_IN_USE && !n->presetFirst && !n->presetLast && !n->continuation && !n->subAnalysis &&
         !n->currentFrame && !n->savedFrame && !n->builderPointer && !n->alternativeHead && !n->slotOwnerFrame &&
         !n->verbItem && !n->head;
}

// Node b as node a, its readings preferring no less.
bool nodeCovered(const PrsNode* a, const PrsNode* b) {
  if (!standsAlone(a) || !standsAlone(b)) return false;
  PrsNode ca = comparable(a), cb = comparable(b);
  // The content word's English is the readings' (compared below); the
  // function words' give the prepositions: those are compared whole.
  bool english = a->phrase.cls == LC_PREFIX;
  if (std::memcmp(&ca, &cb, sizeof ca) != 0 || !sameWord(a->phrase.word, b->phrase.word, english)) return false;
  int words = a->phrase.funcCount < kPhraseFuncMax ? a->phrase.funcCount : kPhraseFuncMax;
  for (int i = 0; i < words; ++i)
    if (!sameWord(a->phrase.funcWords[i], b->phrase.funcWords[i])) return false;
  return readingsCovered(a, b);
}

// Alternative y as alternative x, node by node.
bool alternativeCovered(int x, int y) {
  const PrsNode* a = gPrep.alts[x].first;
  const PrsNode* b = gPrep.alts[y].first;
  int walked = 0;
  for (; a && b && walked < kAlternativeNodesMax; a = a->nextInAlternative, b = b->nextInAlternative, ++walked)
    if (!nodeCovered(a, b)) return false;
  return !a && !b;
}

}  // namespace

void prsSetMergeEqualChoices(bool allowed) { gMergeAllowed = allowed; }

int prsMergeEqualAlternatives() {
  if (!gMergeAllowed || gPrep.lastPos < 0) return 0;
  int merged = 0;
  int kept = 0;
  for (int p = 0; p <= gPrep.lastPos; ++p) {
    PrsPosition& pos = gPrep.positions[p];
    int first = kept;
    for (int a = pos.firstAlt; a <= pos.lastAlt; ++a) {
      bool equal = false;
      // The first alternative is taken by the builders, the later ones by the
      // next-choice walk, which may start them at another head: only a later
      // alternative covers another.
      for (int k = first + 1; k < kept && !equal; ++k) equal = alternativeCovered(k, a);
      if (equal) {
        ++merged;
        continue;
      }
      gPrep.alts[kept++] = gPrep.alts[a];
    }
    pos.firstAlt = static_cast<short>(first);
    pos.lastAlt = static_cast<short>(kept - 1);
    pos.currentAlt = pos.firstAlt;
  }
  gPrep.lastAlt = kept - 1;
  return merged;
}

int prsMarkEqualReadings() {
  int marked = 0;
  for (int a = 0; a <= gPrep.lastAlt; ++a) {
    int walked = 0;
    for (PrsNode* n = gPrep.alts[a].first; n && walked < kAlternativeNodesMax; n = n->nextInAlternative, ++walked) {
      if (!n->readings) continue;
      // A reading that an earlier one (not itself passed over) covers: the
      // same in all the search reads, preferring no less. The first reading
      // is taken by the builders, the later ones by the next-choice walk,
      // which may start them at another head: only a later reading covers.
      for (int k = 0; k < n->readingCount; ++k) {
        PrsFrame& f = n->readings[k];
        f.equalsEarlier = 0;
        // Readings past the search width are never taken.
        bool compare = gMergeAllowed && k < gSearch.widthUsed;
        for (int i = 1; compare && i < k && !f.equalsEarlier; ++i)
          if (!n->readings[i].equalsEarlier && dominatedTakenUp(n, n->readings[i], f)) f.equalsEarlier = 1;
        marked += f.equalsEarlier;
      }
    }
  }
  return marked;
}
