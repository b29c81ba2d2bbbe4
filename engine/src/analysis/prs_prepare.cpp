// The phrase preparation driver: mark-level steps, the level stack, and the
// positions and alternatives of analysis nodes made from the phrase chain.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/cf_particle.h"
#include "engine/err.h"
#include "engine/hdl.h"
#include "engine/mem.h"
#include "engine/prs_prep.h"
#include "engine/trn.h"
#include "engine/wordnode.h"

// The template marks are the driver's: same bits, same meaning.
static_assert(uint32_t{PF_FITTED} == uint32_t{PF_BLANK_TRIMMED} && uint32_t{PF_SLOT_END} == uint32_t{PF_TEMPLATE_SLOT} &&
              uint32_t{PF_TEMPLATE} == uint32_t{PF_TEMPLATE_CHAIN});

// Runs a phrase chain through a fixed series of rewriting passes, then turns what remains into a
// grid of positions, each with one or more alternative node chains. Alongside it keeps a stack of
// mark and quote levels, from which filled nodes get their closing and enclosing bit masks.
// Phrases that already carry an analysis enter as copies of its last top-level node. The grid, the
// choices and the last node made live in this shared state, so choices must be set before
// prsPreparePhrases runs, and each run resets the positions of the one before.
PrsPrepState gPrep;

namespace {
PrsPassHook gPassHook = nullptr;
}  // namespace

void prsSetPassHook(PrsPassHook hook) { gPassHook = hook; }

namespace {
struct ChoicesInit {
  // Puts the closing entry into the choice table at static initialisation, for runs where no
  // caller sets choices. A table of zeros would read as choices at position 0 and refuse a phrase
  // that starts there with a nonzero class.
  ChoicesInit() { prsSetChoices(nullptr, 0); }
} gChoicesInit;
}  // namespace

namespace {

constexpr short kStepEnd = 0x7FFF;
constexpr int kChainWalkMax = 4096;  // phrases or alternatives followed from one link

// Passed by reference through the recursion: all depths share one cursor, so a mark is consumed
// once, and one counter, so levels are numbered in the order their marks are entered.
struct StepBuilder {
  const common::RangeMarks* marks;
  int cursor;
  PrsMarkStep* out;
  int count;
  int room;
  int nextMark;
};

void emitStep(StepBuilder& b, int position, int level, int kind) {
  // When the table is full the step is dropped; the end entry is written later without a check and
  // relies on this spare place.
  if (b.count >= b.room - 1) return;  // keep room for the end entry
  b.out[b.count++] = PrsMarkStep{static_cast<short>(position), static_cast<short>(level), static_cast<short>(kind)};
}

// Writes a step wherever the level changes within a..e, recursing into each mark found there. One
// mark 4..9 in the outer range gives the steps (0, level 0), (4, level 1) and (10, level 0).
void markStepsRange(StepBuilder& b, int a, int e, int kind, int level) {
  while (a <= e) {
    if (b.cursor >= b.marks->count) {
      emitStep(b, a, level, kind);
      return;
    }
    const common::RangeMark& m = b.marks->marks[b.cursor];
    // A mark that starts before the current place overlaps text already covered; it is skipped and
    // takes no level number.
    if (m.start < a) {
      ++b.cursor;
      continue;
    }
    emitStep(b, a, level, kind);
    // The mark lies beyond this range, so the cursor stays on it for the enclosing call to handle.
    if (m.start > e) return;
    ++b.cursor;
    // The number comes from the counter, not from the nesting depth: two marks side by side get
    // levels 1 and 2, though both lie directly in level 0.
    int n = ++b.nextMark;
    gPrep.markCount = n;
    markStepsRange(b, m.start, m.end, m.kind, n);
    a = m.end + 1;
  }
}

bool isSymbol(const PhraseNode* p) { return p->cls == 224; }
int symbolKind(const PhraseNode* p) { return prsSymbolKind(p); }
bool isNoun(int cls) { return (cls & 0xF0) == 0x10; }

// For a symbol, connForm holds its kind or character code, which means nothing under the new
// class, so it is cleared. From here on prsSymbolKind gives -1 for this phrase.
void makeNoun(PhraseNode* p) {
  p->cls = 16;
  p->connForm = 0;
}

void checkNewPosition() {
  if (gPrep.lastAlt + 1 >= kPrsAltMax || gPrep.lastPos + 1 >= kPrsPosMax) errFatal(-2001);
}

// The level stack of one call.
struct Levels {
  int stack[kPrsLevelStackMax];
  int top;
  // On a full stack the top entry is overwritten instead of a new one being added.
  void push(int level) {
    if (top < kPrsLevelStackMax - 1) ++top;
    stack[top] = level;
  }
  // Entry 0 is never popped, so stack[top] can be read at any time.
  void pop() {
    if (top > 0) --top;
  }
};

// The defaults of 1 are the bit of level 0. They are what an end mark at the very start of a chain
// gets, since updateLevels is not run for end marks.
struct Masks {
  int closing = 1;
  int enclosing = 1;
  int markKind = 0;
  int nextSegment = 0;
  int innermostClosed = 0;
};

// The level is taken modulo 32 to keep the shift defined, so level 33 gives the same bit as level
// 1.
int levelBit(int level) { return static_cast<int>(1u << (static_cast<unsigned>(level) & 31u)); }

struct Call {
  PrsMarkStep* steps;
  int stepCursor;
  int choiceCursor;
  int quoteCounter;
  Levels levels;
  int previousLevel;
  int bracketDepth;
  PhraseNode* deferred;
  Masks masks;
  int quoteValue;  // closing mask of closing-quote nodes, computed once per phrase (-1: not yet)
};

// Marks take the numbers 1 to markCount and quotes are numbered on from there, so a comparison
// tells the two apart on the shared stack.
bool isQuoteLevel(int level) { return level > gPrep.markCount; }

// Moves the step cursor and level stack to this phrase and works out its masks. With a mark 4..9,
// a phrase at 4 followed by one at 7 gets closing 2 and enclosing 3. If the next phrase starts at
// 10 the mark ends here: closing becomes 3, the bits of levels 1 and 0, and nextSegment 10.
void updateLevels(Call& c, const PhraseNode* phrase, const PhraseNode* following) {
  c.masks = Masks{};
  c.masks.innermostClosed = -1;
  int s = phrase->start;
  Levels& L = c.levels;
  if (c.steps) {
    int p = c.previousLevel;
    while (c.steps[c.stepCursor].position < kStepEnd) {
      int l = c.steps[c.stepCursor].level;
      if (p < l) L.push(l);
      // Leaving a mark first drops what was opened inside it, quotes included, then the mark
      // itself. The second loop stops at a quote level, so a quote opened outside the mark stays:
      // 0, 5, 1 with quote 5 becomes 0, 5.
      if (p > l) {
        while (L.top > 0 && L.stack[L.top] > p) L.pop();
        while (L.top > 0) {
          if (isQuoteLevel(L.stack[L.top])) break;
          if (L.stack[L.top - 1] < l) {
            L.stack[L.top] = l;
            break;
          }
          L.pop();
        }
        if (L.top == 0) L.stack[0] = 0;
      }
      p = l;
      // Steps at or before the phrase's start are walked through one by one, so each level change
      // on the way reaches the stack, even when two steps share a position.
      if (s < c.steps[c.stepCursor + 1].position) break;
      ++c.stepCursor;
    }
    c.previousLevel = p;

    int w = kStepEnd;
    if (following) {
      const PhraseNode* f = following;
      // A following phrase that carries an analysis is looked past: the start of the phrase after
      // it decides whether the mark ends here.
      if (f->partObject && f->right) f = f->right;
      w = f->start;
    }
    const PrsMarkStep& cur = c.steps[c.stepCursor];
    const PrsMarkStep& next = c.steps[c.stepCursor + 1];
    // The phrase is the last one in its mark when the next step lies no later than the following
    // phrase and goes down in level. With nothing following, w is kStepEnd, so the end entry
    // qualifies too.
    if (cur.position < kStepEnd && next.position <= w && next.level < cur.level) {
      int closing = 0;
      int i = L.top;
      int last = -1;
      while (i >= 0 && L.stack[i] >= cur.level) {
        closing |= levelBit(L.stack[i]);
        last = i--;
      }
      // Goes on down to and including the level that resumes after the mark, but stops at a quote
      // that is still open.
      while (i >= 0 && L.stack[i] >= next.level && !isQuoteLevel(L.stack[i])) {
        closing |= levelBit(L.stack[i]);
        last = i--;
      }
      c.masks.closing = closing;
      if (last >= 0) c.masks.innermostClosed = L.stack[last];
      c.masks.markKind = cur.kind;
      c.masks.nextSegment = next.position;
    } else {
      c.masks.closing = 0;
    }
  } else {
    c.masks.closing = 0;
  }
  if (c.masks.innermostClosed < 0) c.masks.innermostClosed = L.stack[L.top];
  c.masks.closing |= levelBit(L.stack[L.top]);
  int enclosing = 0;
  for (int i = L.top; i >= 0; --i) enclosing |= levelBit(L.stack[i]);
  c.masks.enclosing = enclosing;
  c.quoteValue = -1;
}

bool endsMarks(const Call& c, const PhraseNode* phrase) {
  return c.masks.nextSegment > 0 && phrase && true;
}

// Popping the stack is a side effect, so the result is kept for the phrase: a second alternative
// would otherwise pop a further level. With no marks and one open quote, closing is 2, the quote
// level 1 is popped and level 0 is added, giving 3.
int closingQuoteValue(Call& c) {
  if (c.quoteValue >= 0) return c.quoteValue;
  Levels& L = c.levels;
  int value = c.masks.closing;
  while (L.top > 0 && L.stack[L.top] != c.masks.innermostClosed) L.pop();
  if (L.top > 0 && isQuoteLevel(L.stack[L.top])) {
    L.pop();
    value |= levelBit(L.stack[L.top]);
  }
  c.quoteValue = value;
  return value;
}

// Marks every first node of the alternatives at the position of the last node
// made with the punctuation code, when it has no function words.
void markPosition(int code, bool skipNouns) {
  PrsNode* last = gPrep.lastMade;
  if (!last || last->positionIndex < 0 || last->positionIndex > gPrep.lastPos) return;
  const PrsPosition& pos = gPrep.positions[last->positionIndex];
  for (int a = pos.firstAlt; a <= pos.lastAlt && a >= 0 && a < kPrsAltMax; ++a) {
    PrsNode* n = gPrep.alts[a].first;
    if (!n || n->functionWordCount != 0) continue;
    if (skipNouns && isNoun(n->phrase.cls)) continue;
    n->punctuationCode = static_cast<short>(code);
    // The nonzero count also makes the test above skip this node for a later mark, so the first
    // code stays.
    n->functionWordCount = 1;
  }
}

using SplitRule = PrsNode* (*)(PrsNode*);
// Each rule gets the node returned by the one before, so the order matters. The copula rule stands
// twice and so also sees what the rules between return.
const SplitRule kSplitRules[] = {prsSplitCausative, prsSplitCopula, prsSplitNo,    prsSplitBeki,
                                 prsSplitCopula,    prsSplitPurpose, prsSplitReason};

PrsNode* fillNode(Call& c, PrsNode* node, PhraseNode* alt, const PhraseNode* phrase) {
  node->sourcePhrase = alt;
  // The node gets its own copy of the phrase, so the change to a noun below leaves the chain
  // untouched.
  node->phrase = *alt;
  if (alt != phrase && isSymbol(alt) && !(symbolKind(phrase) == 7 || symbolKind(phrase) == 8)) makeNoun(&node->phrase);
  prsNodeFuncWords(node);
  prsNodeFeatures(node);
  prsPrepareNode(node);
  prsCopyReadingCode(node);
  if (node->nodeFlags & 0x800) node->closingLevelMask = closingQuoteValue(c);
  else node->closingLevelMask = c.masks.closing;
  node->enclosingLevelMask = c.masks.enclosing;
  if (c.masks.markKind >= 0) node->markKind = static_cast<short>(c.masks.markKind);
  if (c.masks.nextSegment > 0) node->nextSegmentStart = static_cast<short>(c.masks.nextSegment);
  PrsNode* last = node;
  for (SplitRule rule : kSplitRules) last = rule(last);
  return last;
}

// Follows the left links, which lead from one alternative to the next, and gives the first that
// agrees with the choices.
int nextAgreeing(const PhraseNode* from, int cursor, PhraseNode** out) {
  int walked = 0;
  for (const PhraseNode* a = from; a && walked < kChainWalkMax; a = a->left, ++walked) {
    if (prsMatchesChoices(a, cursor)) {
      *out = const_cast<PhraseNode*>(a);
      return 1;
    }
  }
  return 0;
}

// ---- Phrases that carry an analysis: a bracket group or an embedded part ----

PrsNode* analysisRoot(const PhraseNode* p) {
  if (!p || !p->partObject) return nullptr;
  auto* root = static_cast<PrsNode*>(p->partObject);
  return root->state == PRS_ROOT ? root : nullptr;
}

PrsNode* lastTopLevel(const PrsNode* root) {
  if (!root->back) return nullptr;
  PrsNode* n = root->back->previous;
  return n && n->state != PRS_SENTINEL ? n : nullptr;
}

bool isBracketGroup(const PrsNode* root) {
  const PrsNode* t = lastTopLevel(root);
  return t && (t->nodeFlags & 0x18);
}

// Appends x after the last entry in use of owner's continuation chain; true
// when that chain was not empty. A node already on the chain (or whose own
// chain leads back to the owner) is not linked again.
bool appendContinuation(PrsNode* owner, PrsNode* x) {
  int walked = 0;
  for (PrsNode* y = x; y && walked < kChainWalkMax; y = y->continuation, ++walked)
    if (y == owner) return owner->continuation != nullptr;
  PrsNode* p = owner;
  bool nonEmpty = false;
  walked = 0;
  while (p->continuation && p->continuation->state != PRS_FREE && walked++ < kChainWalkMax) {
    // x may already be here through a chain shared with another alternative; linking it again
    // would close a loop.
    if (p->continuation == x) return true;
    p = p->continuation;
    nonEmpty = true;
  }
  p->continuation = x;
  return nonEmpty;
}

// The first nodes of the alternatives at the last position, or the root node
// of the call when there is no position yet; f returns false to stop.
template <class F>
void eachLastFirst(F&& f) {
  if (gPrep.lastPos < 0) {
    f(gPrep.root);
    return;
  }
  const PrsPosition& pos = gPrep.positions[gPrep.lastPos];
  for (int a = pos.firstAlt; a <= pos.lastAlt && a >= 0 && a < kPrsAltMax; ++a)
    if (gPrep.alts[a].first && !f(gPrep.alts[a].first)) return;
}

// Copies by byte offset, so what is copied depends on the declaration order of PrsNode's fields. A
// field added or moved between the named bounds changes what an analysis node inherits.
void copyFields(PrsNode* to, const PrsNode* from, size_t begin, size_t end) {
  std::memcpy(reinterpret_cast<char*>(to) + begin, reinterpret_cast<const char*>(from) + begin, end - begin);
}

void convertSpecialWords(PrsNode* node) {
  PhraseNode& p = node->phrase;
  int n = p.funcCount < 0 ? 0 : (p.funcCount > kPhraseFuncMax ? kPhraseFuncMax : p.funcCount);
  for (int i = 0; i < n; ++i)
    if ((p.funcCodes[i] == 511 || p.funcCodes[i] == 2559) && p.funcWords[i])
      p.funcWords[i] = cfSpecialWord(p.funcWords[i], p.funcCodes[i]);
}

// The node that stands for an analysed stretch in this call's grid.
void makeAnalysisNode(Call& c, PhraseNode* phrase, PrsNode* root) {
  if (root->continuation) eachLastFirst([&](PrsNode* f) {
      appendContinuation(f, root->continuation);
      return true;
    });
  PrsNode* t = lastTopLevel(root);
  if (!t || t->state == PRS_FREE) return;
  bool group = (t->nodeFlags & 0x18) != 0;
  PrsNode* node;
  // An embedded part takes a grid position of its own. A bracket group takes none: it hangs on the
  // continuation chains of the alternatives before it, or of the root at the start.
  if (!group) {
    node = prsNewNode(nullptr);
    gPrep.lastMade = node;
  } else {
    node = poolNewNode();
    // Stops at the first alternative whose chain was not empty. Once a first group has been hung
    // on every alternative they share that chain, so a second group added through one is reached
    // from the others.
    eachLastFirst([&](PrsNode* f) { return !appendContinuation(f, node); });
  }
  node->phrase = t->phrase;
  node->sourcePhrase = phrase;
  copyFields(node, t, offsetof(PrsNode, relation), offsetof(PrsNode, savedSlotCosts) + sizeof node->savedSlotCosts);
  copyFields(node, t, offsetof(PrsNode, currentReading), offsetof(PrsNode, sourcePhrase));
  node->continuation = group ? nullptr : t->continuation;
  // Keeps the end of the analysed stretch itself, as phrase.end moves when particles are appended
  // below.
  node->prepData1[0] = t->phrase.end;
  node->nodeFlags = (node->nodeFlags | 1) & ~2;
  if (group) node->nodeFlags |= 0x38;
  // The frames of t stay t's: the node gets copies of its own.
  node->savedFrame = nullptr;
  PrsFrame* reading = nullptr;
  if (t->readings && t->readingCount > 0) {
    int cr = t->currentReading >= 0 && t->currentReading < t->readingCount ? t->currentReading : 0;
    reading = static_cast<PrsFrame*>(memWorkAlloc(static_cast<int>(sizeof(PrsFrame))));
    *reading = t->readings[cr];
    reading->freeLink = 0;
    reading->nextFree = nullptr;
    int slots = reading->slotCount < 0 ? 0 : (reading->slotCount > kPrsSlotMax ? kPrsSlotMax : reading->slotCount);
    for (int i = 0; i < slots; ++i) reading->slots[i].taken = 2;
    node->readings = reading;
    node->readingCount = 1;
    node->currentReading = 0;
  }
  // poolFreeNode also frees a node's current frame, so sharing t's frame would put it on the free
  // list while t still uses it.
  if (node->currentFrame) {
    PrsFrame* own = poolNewFrame(1);
    *own = reading ? *reading : *t->currentFrame;
    // A nonzero link word copied from the source would make poolFreeFrame take this frame for one
    // already freed.
    own->freeLink = 0;
    own->nextFree = nullptr;
    node->currentFrame = own;
  }
  if (!root->partText) {
    PrsNode* deps[kPrsPosMax];
    int n = 0;
    for (PrsNode* d = prsFirstDependent(t); d && n < kPrsPosMax; d = prsNextDependent(d)) deps[n++] = d;
    // prsAttach inserts at the front of the list, so the dependents are attached from last to
    // first to keep their order. They are gathered beforehand, and d itself stays in t's list.
    for (int i = n - 1; i >= 0; --i) {
      PrsNode* d = deps[i];
      PrsNode* copy = poolNewNode();
      *copy = *d;  // keeps d's own dependents
      copy->nodeFlags = (copy->nodeFlags & ~1) | 2;
      prsAttach(copy, node);
      // The node's reading and its current frame (a copy of it taken
      // above) both name the copy as the filler, or the copy would be
      // generated once as the filler and once more as a free dependent.
      for (PrsFrame* frame : {reading, node->currentFrame}) {
        if (!frame) continue;
        int slots = frame->slotCount < 0 ? 0 : (frame->slotCount > kPrsSlotMax ? kPrsSlotMax : frame->slotCount);
        for (int k = 0; k < slots; ++k)
          if (frame->slots[k].filler == d) {
            frame->slots[k].filler = copy;
            break;
          }
      }
    }
    PrsNode* first = prsFirstDependent(node);
    PrsNode* last = nullptr;
    for (PrsNode* d = first; d; d = prsNextDependent(d)) last = d;
    node->presetFirst = first && first->state != PRS_FREE ? first : nullptr;
    node->presetLast = last && last->state != PRS_FREE ? last : nullptr;
  } else {
    // The dependents are not copied in this case, so the reading must not keep slots whose fillers
    // belong to t.
    if (reading) reading->slotCount = 0;
    node->nodeFlags &= ~0x18;
  }
  if (phrase->funcCount > 0) {
    prsAppendFuncWords(&node->phrase, phrase);
    node->phrase.end = phrase->end;
    // Cleared so that the flag tested below reflects the particles just added and not those of the
    // analysed node.
    node->nodeFlags &= ~0x800;
    prsNodeFeatures(node);
    convertSpecialWords(node);
    if (node->nodeFlags & 0x800) {
      Levels& L = c.levels;
      while (L.top > 0 && L.stack[L.top] != c.masks.innermostClosed) L.pop();
      if (L.top > 0 && isQuoteLevel(L.stack[L.top])) L.pop();
      node->closingLevelMask = c.masks.closing | levelBit(L.stack[L.top]);
      node->enclosingLevelMask = c.masks.enclosing;
    }
    PrsNode* last = node;
    for (SplitRule rule : kSplitRules) last = rule(last);
    // Holds only for a node in the grid; after a bracket group lastMade stays on the grid node
    // before it.
    if (gPrep.lastMade == node) gPrep.lastMade = last;
  }
  if (root->partText) node->partText = root->partText;
}

int makeNodes(Call& c, PhraseNode* phrase) {
  // A bracket group that follows takes this phrase's place in the grid: its
  // particles come to this phrase.
  PrsNode* following = analysisRoot(phrase->right);
  if (following && isBracketGroup(following)) {
    // Saved first, because appending the particles moves phrase->end to the end of the group.
    prsEndBeforeAttach(phrase) = phrase->end;
    prsAppendFuncWordsAll(phrase, phrase->right);
    // The particles now belong to this phrase; with the count at zero makeAnalysisNode does not
    // add them to the group as well.
    phrase->right->funcCount = 0;
  }
  if (PrsNode* root = analysisRoot(phrase)) {
    makeAnalysisNode(c, phrase, root);
    return 0;
  }
  PhraseNode* chosen = nullptr;
  // No alternative agrees with the choices: the -1 makes prsPreparePhrases give up the whole
  // chain.
  if (!nextAgreeing(phrase, c.choiceCursor, &chosen)) return -1;
  const PhraseNode* nextPosition = phrase->right;
  bool firstAlt = true;
  for (PhraseNode* alt = chosen; alt;) {
    // The first alternative opens a position and later ones join it through the position index of
    // the last node made.
    PrsNode* node = firstAlt ? prsNewNode(nullptr) : prsNewAlternative(gPrep.lastMade);
    firstAlt = false;
    PhraseNode* ph = alt;
    int walked = 0;
    for (;;) {
      gPrep.lastMade = fillNode(c, node, ph, phrase);
      PhraseNode* more = ph->right;
      // An alternative can be a run of several phrases that rejoins the chain at nextPosition.
      // With A, B and then nextPosition, A and B become two linked nodes in one position.
      if (ph == phrase || !more || more == nextPosition || ++walked >= kChainWalkMax) break;
      ph = more;
      node = prsNewNode(gPrep.lastMade);
    }
    PhraseNode* following = nullptr;
    if (!alt->left || !nextAgreeing(alt->left, c.choiceCursor, &following)) break;
    alt = following;
  }
  return 0;
}

bool followedByOpening(const PhraseNode* p) {
  const PhraseNode* n = p->right;
  return n && (prsSymbolKind(n) == 9 || prsSymbolKind(n) == 13);
}

// Nothing but end marks (。．？！：；) after p.
bool onlyEndMarksAfter(const PhraseNode* p) {
  int walked = 0;
  for (const PhraseNode* n = p->right; n && walked < kChainWalkMax; n = n->right, ++walked) {
    int kind = prsSymbolKind(n);
    if (kind < 1 || kind > 6) return false;
  }
  return true;
}

bool isAsciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

bool oneLetter(const PhraseNode* p) {
  if (!p) return false;
  int len = p->end - p->start;
  if (len < 1 || len > 2) return false;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(hdlSourceText(p->start, len));
  if (len == 1) return isAsciiLetter(t[0]);
  return t[0] == 0x82 && t[1] >= 0x60 && t[1] <= 0x9A;
}

bool katakanaOrBar(const unsigned char* t, bool allowBar) {
  if (t[0] == 0x83 && t[1] >= 0x40 && t[1] <= 0x96) return true;
  return allowBar && t[0] == 0x81 && t[1] == 0x5B;  // ー
}

}  // namespace

// A connForm up to 0xFF is the kind itself; a larger one packs a two-byte character, so 0x815B is
// looked up as the bytes 0x81 and 0x5B. An unknown character gives 0, a phrase that is no symbol
// -1.
int prsSymbolKind(const PhraseNode* p) {
  if (p->cls != 224) return -1;
  if (p->connForm <= 0xFF) return p->connForm;
  const char ch[3] = {static_cast<char>(p->connForm >> 8), static_cast<char>(p->connForm & 0xFF), 0};
  int kind = symFullWidthCode(ch);
  return kind < 0 ? 0 : kind;
}

// The caller owns the table and releases it with free. Null means no marks or no memory, and
// updateLevels then works with quote levels alone.
PrsMarkStep* prsBuildMarkSteps(const common::RangeMarks* marks) {
  gPrep.markCount = 0;
  if (!marks || marks->count <= 0) return nullptr;
  int count = marks->count > common::kRangeMarksMax ? common::kRangeMarksMax : marks->count;
  common::RangeMarks bounded = *marks;
  bounded.count = count;
  // One opening step, at most two per mark and the end entry: three marks need up to 8 entries and
  // get 9.
  int room = 2 * count + 3;
  auto* steps = static_cast<PrsMarkStep*>(std::malloc(sizeof(PrsMarkStep) * static_cast<size_t>(room)));
  if (!steps) return nullptr;
  StepBuilder b{&bounded, 0, steps, 0, room, 0};
  markStepsRange(b, 0, 1023, 0, 0);
  steps[b.count++] = PrsMarkStep{kStepEnd, 0, 0};
  return steps;
}

void prsSetChoices(const PrsChoice* pairs, int count) {
  if (count < 0 || !pairs) count = 0;
  if (count > kPrsChoiceMax) count = kPrsChoiceMax;
  for (int i = 0; i < count; ++i) gPrep.choices[i] = pairs[i];
  gPrep.choices[count] = PrsChoice{0, kStepEnd};
}

// A choice is an entry for the phrase's start and class followed by one per function word. Entries
// (6, class 16), (8, code 511) accept a phrase at 6 of class 16 whose single function word is 511
// at 8. Where no entry has the phrase's start, anything agrees; entries left over after the
// phrase's own words are not checked.
int prsMatchesChoices(const PhraseNode* phrase, int cursor) {
  if (cursor < 0 || cursor > kPrsChoiceMax) return 1;
  const PrsChoice* ch = gPrep.choices;
  if (ch[cursor].position != phrase->start) return 1;
  int i = cursor;
  while (i < kPrsChoiceMax && ch[i].position == phrase->start && ch[i].code != phrase->cls) ++i;
  if (i >= kPrsChoiceMax || ch[i].position != phrase->start) return 0;
  ++i;
  int n = phrase->funcCount < 0 ? 0 : (phrase->funcCount > kPhraseFuncMax ? kPhraseFuncMax : phrase->funcCount);
  for (int k = 0; k < n; ++k, ++i) {
    if (i >= kPrsChoiceMax) return 0;
    if (ch[i].position != phrase->funcPos[k] || static_cast<uint16_t>(ch[i].code) != phrase->funcCodes[k]) return 0;
  }
  return 1;
}

void prsResetPositions() {
  gPrep.lastAlt = -1;
  gPrep.lastPos = -1;
  gPrep.lastMade = nullptr;
}

PrsNode* prsNewHead() {
  gPrep.root = poolNewNode();
  gPrep.root->state = PRS_ROOT;
  return gPrep.root;
}

// Without a predecessor this opens a new position with a single alternative. With one it links the
// node in behind it, in the same alternative and position.
PrsNode* prsNewNode(PrsNode* after) {
  if (!after) {
    checkNewPosition();
    PrsNode* n = poolNewNode();
    int a = ++gPrep.lastAlt;
    int p = ++gPrep.lastPos;
    gPrep.alts[a] = PrsAlternative{n, n};
    gPrep.positions[p] = PrsPosition{static_cast<short>(a), static_cast<short>(a), static_cast<short>(a)};
    n->positionIndex = p;
    return n;
  }
  if (gPrep.lastPos + 1 >= kPrsPosMax) errFatal(-2001);
  PrsNode* n = poolNewNode();
  n->positionIndex = after->positionIndex;
  n->previousInAlternative = after;
  n->nextInAlternative = after->nextInAlternative;
  if (after->nextInAlternative) after->nextInAlternative->previousInAlternative = n;
  after->nextInAlternative = n;
  // When the node is added at the working end of the newest alternative, that end moves along with
  // it.
  if (gPrep.lastAlt >= 0 && gPrep.alts[gPrep.lastAlt].current == after) gPrep.alts[gPrep.lastAlt].current = n;
  return n;
}

PrsNode* prsNewAlternative(PrsNode* like) {
  if (gPrep.lastAlt + 1 >= kPrsAltMax) errFatal(-2001);
  int p = like ? like->positionIndex : gPrep.lastPos;
  if (p < 0 || p > gPrep.lastPos) return prsNewNode(nullptr);
  PrsNode* n = poolNewNode();
  int a = ++gPrep.lastAlt;
  gPrep.alts[a] = PrsAlternative{n, n};
  // A position's alternatives are the unbroken range firstAlt to lastAlt, so they must be added
  // before a later position takes entries.
  gPrep.positions[p].lastAlt = static_cast<short>(a);
  n->positionIndex = p;
  return n;
}

void prsAppendFuncWords(PhraseNode* phrase, const PhraseNode* other) {
  int n = phrase->funcCount < 0 ? 0 : phrase->funcCount;
  if (n >= kPhraseFuncMax) return;
  // A single word marked replaceable gives way to the new words, which then start at index 0.
  if (n == 1 && (phrase->flags & PF_SINGLE_REPLACEABLE)) {
    n = 0;
    phrase->flags &= ~PF_SINGLE_REPLACEABLE;
  }
  int m = other->funcCount < 0 ? 0 : (other->funcCount > kPhraseFuncMax ? kPhraseFuncMax : other->funcCount);
  if (n + m > kPhraseFuncMax) m = kPhraseFuncMax - n;
  for (int i = 0; i < m; ++i) {
    phrase->funcCodes[n + i] = other->funcCodes[i];
    phrase->funcWords[n + i] = other->funcWords[i];
    phrase->funcPos[n + i] = other->funcPos[i];
  }
  phrase->funcCount = static_cast<int16_t>(n + m);
  phrase->end = other->end;
}

void prsAppendFuncWordsAll(PhraseNode* phrase, const PhraseNode* other) {
  prsAppendFuncWords(phrase, other);
  const PhraseNode* next = phrase->right;
  int walked = 0;
  // An alternative may be a run of phrases, so the words go to its last phrase, the one just
  // before the chain's next position.
  for (PhraseNode* a = phrase->left; a && walked < kChainWalkMax; a = a->left, ++walked) {
    PhraseNode* last = a;
    int steps = 0;
    while (last->right && last->right != next && steps++ < kChainWalkMax) last = last->right;
    prsAppendFuncWords(last, other);
  }
}

void prsCopyReadingCode(PrsNode* node) {
  if (node->readings && node->readingCount > 0) node->readingCode = node->readings[0].readingCode;
}

// Both sides must qualify, by the two bytes next to the dot or by a phrase of a single letter. The
// bar is accepted before the dot but not after it.
int prsDotJoins(const PhraseNode* previous, const PhraseNode* dot, const PhraseNode* next) {
  bool before = false;
  if (dot->start >= 2) before = katakanaOrBar(reinterpret_cast<const unsigned char*>(hdlSourceText(dot->start - 2, 2)), true);
  if (!before) before = oneLetter(previous);
  if (!before) return 0;
  bool after = katakanaOrBar(reinterpret_cast<const unsigned char*>(hdlSourceText(dot->end, 2)), false);
  if (!after) after = oneLetter(next);
  return after ? 1 : 0;
}

int prsPreparePhrases(PhraseNode* chain, const common::RangeMarks* marks) {
  Call c{};
  // Freed on every way out, a fatal error's unwinding included.
  std::unique_ptr<PrsMarkStep, void (*)(void*)> stepsOwner(prsBuildMarkSteps(marks), std::free);
  c.steps = stepsOwner.get();
  // Quote levels are counted on from the last mark level, so the mark steps must be built before
  // this line.
  c.quoteCounter = gPrep.markCount;
  c.levels.top = 0;
  c.levels.stack[0] = 0;
  c.quoteValue = -1;

  // The rewriting passes, in their fixed order.
  auto seen = [&](const char* pass) {
    // The chain is captured by reference, so the hook sees the current first phrase even after a
    // pass has returned a new one.
    if (gPassHook) gPassHook(pass, chain);
  };
  prsContentLengths(chain);
  seen("prsContentLengths");
  prsMergeUserSenses(chain);
  seen("prsMergeUserSenses");
  prsMergeNumericReadings(chain);
  seen("prsMergeNumericReadings");
  prsPairQuotes(chain);
  seen("prsPairQuotes");
  prsPropagateClassFlags(chain);
  seen("prsPropagateClassFlags");
  prsFloatQuantifier(chain, c.steps);
  seen("prsFloatQuantifier");
  prsTomo(chain);
  seen("prsTomo");
  prsDropAfterSpecial(chain);
  seen("prsDropAfterSpecial");
  prsNegatedPotential(chain);
  seen("prsNegatedPotential");
  prsTimeNounNi(chain);
  seen("prsTimeNounNi");
  // Passes that return a chain may change its first phrase; continuing from the old pointer would
  // miss that.
  chain = prsHaWord(chain);
  seen("prsHaWord");
  prsCompoundParticleVerb(chain);
  seen("prsCompoundParticleVerb");
  prsYouniSuru(chain);
  seen("prsYouniSuru");
  chain = prsSentenceFinal(chain, c.steps);
  seen("prsSentenceFinal");
  prsBakariWord(chain);
  seen("prsBakariWord");
  prsBekiHa(chain);
  seen("prsBekiHa");
  chain = prsShikaWord(chain);
  seen("prsShikaWord");
  chain = prsDropUnknown(chain);
  seen("prsDropUnknown");
  chain = prsDropSpecial7008(chain);
  seen("prsDropSpecial7008");
  chain = prsCleanAlternatives(chain);
  seen("prsCleanAlternatives");

  prsResetPositions();
  // The root must exist before any node is made, as continuations at the start of the chain are
  // hung on it.
  prsNewHead();
  gPrep.nodeCount = 0;
  gPrep.readingCount = 0;

  PhraseNode* previous = nullptr;
  bool first = true;
  int walked = 0;
  for (PhraseNode* phrase = chain; phrase && walked < kChainWalkMax; phrase = phrase->right, ++walked) {
    while (c.choiceCursor < kPrsChoiceMax && gPrep.choices[c.choiceCursor].position < phrase->start) ++c.choiceCursor;
    int kind = symbolKind(phrase);
    // An end mark keeps the masks of the phrase before it, so it closes the same levels.
    if (!(kind >= 1 && kind <= 6)) updateLevels(c, phrase, phrase->right);
    PhraseNode* target = phrase;
    bool make = true;
    if (isSymbol(phrase)) {
      if (kind == 9 || kind == 13) {
        if (first) {
          gPrep.leadingBracket = kind;
          make = false;
        } else {
          ++c.bracketDepth;
          if (gPrep.partsMode) {
            makeNoun(phrase);
            phrase->flags |= PF_BRACKET_NOUN;
          } else {
            make = false;
          }
        }
      } else if (kind == 10 || kind == 14) {
        if (gPrep.partsMode) {
          if (c.bracketDepth == 0) make = false;
          else {
            --c.bracketDepth;
            makeNoun(phrase);
            phrase->flags |= PF_BRACKET_NOUN;
          }
        } else if (c.bracketDepth > 0) {
          if (--c.bracketDepth > 0) make = false;
        } else if (gPrep.leadingBracket > 0) {
          c.bracketDepth = 1;
          make = false;
        } else if (c.deferred) {
          prsAppendFuncWordsAll(c.deferred, phrase);
          target = c.deferred;
          c.deferred = nullptr;
        } else {
          makeNoun(phrase);
          phrase->flags |= PF_BRACKET_NOUN;
        }
      } else if (kind == 19 || kind == 21) {
        // The phrases after the quote sign see the new level, while the sign itself makes no node.
        // With no marks the first quote is level 1, and a phrase inside gets enclosing mask 3.
        ++c.quoteCounter;
        c.levels.push(c.quoteCounter);
        make = false;
      } else if (kind >= 1 && kind <= 6) {
        if ((phrase->flags & PF_SLOT_END) && previous && (previous->flags & PF_FITTED)) previous->flags |= PF_SLOT_END;
        // Must come before makeNodes below, while lastMade is still the node in front of the mark.
        markPosition(0xC02, false);
      } else if (kind == 18) {
        bool joins = prsDotJoins(previous, phrase, phrase->right) != 0;
        // A dot that joins two words leaves noun alternatives unmarked, so they are not cut off
        // from what follows.
        markPosition(0xC03, joins);
        make = false;
      } else if ((kind == 28 || kind == 29) && c.bracketDepth == 0 && gPrep.leadingBracket == 0 &&
                 onlyEndMarksAfter(phrase)) {
        // An ellipsis that trails off the sentence ends it as 。 does; inside
        // brackets it stands for more of the same ("[ファイル…]").
        markPosition(0xC02, false);
      } else {
        makeNoun(phrase);
      }
    } else if (!gPrep.partsMode && followedByOpening(phrase)) {
      c.deferred = phrase;
      make = false;
    }
    // Outside parts mode, phrases within an open bracket get no nodes of their own.
    if (make && !gPrep.partsMode && c.bracketDepth > 0) make = false;
    if (make && endsMarks(c, target) && (target->flags & PF_FITTED)) target->flags |= PF_SLOT_END;
    if (make && makeNodes(c, target) < 0) return -1;
    previous = phrase;
    first = false;
  }
  prsFinishNodes();
  return 0;
}
