// Phrase candidates over the lattice, the best path through them, and the
// chain of phrase nodes cut from it.
#include <cstdio>
#include <cstring>

#include "engine/inf.h"
#include "engine/mem.h"
#include "engine/mor.h"
#include "engine/mor_dic.h"
#include "engine/rec.h"
#include "engine/util.h"

namespace {

struct MorState {
  const char* text = nullptr;
  int textLength = 0;
  int spanStart = 0;
  int spanLength = 0;
  int preferred = 0;
  int forced = 0;
  int preloaded = 0;
  long steps = 0;  // phrase extensions in this run
  uint32_t scoreRun = 0;  // scorings of a lattice so far, for the shared entry lists
};
MorState gMor;

// Function words that may be read several ways multiply the candidates of a
// long run of them; past this many extensions in one run, or when the arena
// runs low, no further function word is attached and the rest of the text is
// read as new phrases, so the run ends within the arena.
constexpr long kStepBudget = 20000;
constexpr int kArenaReserve = 262144;

// What a phrase being extended holds so far.
struct Ctx {
  LatticeCell* first;
  int cells;
  int unknownDegree;
  LatticeNode* content;
  LatticeNode* funcs[kPhraseFuncMax];
  int funcCount;
  int skipped;
  int latinGap;      // of the skipped blanks, those between a Latin content word and its first function word
  PhraseCand* cand;  // the candidate of the current state, once linked
};

// Whether a blank at this point of the phrase only separates a word of Latin
// letters, digits or ASCII symbols from the Japanese particles after it
// ("KEY の値", "URI です"): mixed text spaces such words off, and the particle
// still belongs to the word. Anywhere else a blank ends what may attach.
bool blankAfterLatin(const Ctx& ctx, const LatticeCell* blank) {
  if (ctx.funcCount != 0 || ctx.skipped != ctx.latinGap) return false;
  const LatticeCell* before = blank - 1;
  if (!before->inText || (before->flags & (CF_BOS | CF_EOS))) return false;
  if (before->flags & CF_BLANK) return ctx.latinGap > 0;  // a second blank of the same gap
  return before->byteLength == 1;
}

bool isFunc(const LatticeNode* n) {
  return (n->cls == LC_FUNC || n->cls == LC_FUNC_INFL) && !(n->flags & LN_STEP);
}
bool isOneCellVerb(const LatticeNode* n) { return n->cls == LC_VERB && n->length == 1; }
bool isDictWord(const LatticeNode* n) { return n->word && !(n->flags & LN_NOT_DICT); }
bool isFallback(const LatticeNode* n) { return n->unknownDegree == 2; }

// The cell n->length cells on, or the EOS cell (the lattice's last, the only
// one out of the text) when the node would reach past it.
LatticeCell* cellAfter(LatticeCell* cell, const LatticeNode* n) {
  LatticeCell* eos = gMorLattice->cells + gMorLattice->cellCount - 1;
  return n->length < eos - cell ? cell + n->length : eos;
}

int candUnknownDegree(const LatticeNode* n) {
  int d = 0;
  if (n->cls == LC_UNKNOWN || (n->flags & LN_NOT_DICT)) d = 1;
  else if (n->cls == LC_SYMBOL && n->startCell && n->startCell->ch == 0x8176) d = 2;  // 」
  if (n->flags & LN_NO_UNKNOWN_PENALTY) d += 1;
  return d;
}

// The candidate of the current state, made with its first link. Candidates
// and links are written whole, so they are taken from the arena without
// clearing (the function words past funcCount are never read).
[[gnu::noinline]] PhraseCand* newCand(Ctx& ctx) {
  auto* c = static_cast<PhraseCand*>(memAllocKeep(sizeof(PhraseCand)));
  if (c) {
    c->unknownDegree = ctx.unknownDegree;
    c->sentenceFinal = 0;
    c->firstLink = c->lastLink = c->best = c->entries = nullptr;
    c->bestScore = 0;
    c->scored = 0;
    c->splitPoint = 0;
    c->cells = ctx.cells;
    c->content = ctx.content;
    c->cls = ctx.content->cls;
    c->start = ctx.first->position < 0 ? 0 : ctx.first->position;
    const LatticeCell* last = ctx.first + ctx.cells - 1;
    c->byteLength = ctx.cells > 0 && last->position >= 0
                        ? last->position + static_cast<int>(last->byteLength) - c->start
                        : 0;
    c->funcCount = ctx.funcCount;
    for (int i = 0; i < ctx.funcCount; ++i) c->funcs[i] = ctx.funcs[i];
    if (ctx.funcCount > 0) {
      const LatticeNode* f = ctx.funcs[ctx.funcCount - 1];
      int k = 0;
      while (k < f->length && k < ctx.cells && ((ctx.first + ctx.cells - 1 - k)->flags & CF_KANJI)) ++k;
      c->splitPoint = k > 0 ? ctx.cells - k : 0;
    }
    PhraseCand** at = &ctx.content->cands;
    while (*at && (*at)->cells >= c->cells) at = &(*at)->next;
    c->next = *at;
    *at = c;
  }
  return c;
}

inline void addCandLink(Ctx& ctx, LatticeNode* node, uint32_t bits) {
  if (!ctx.cand && !(ctx.cand = newCand(ctx))) return;
  auto* l = static_cast<CandLink*>(memAllocKeep(sizeof(CandLink)));
  if (!l) return;
  l->next = nullptr;
  l->node = node;
  l->cand = nullptr;
  l->bits = bits;
  if (ctx.cand->lastLink) ctx.cand->lastLink->next = l;
  else ctx.cand->firstLink = l;
  ctx.cand->lastLink = l;
}

int phraseCands(LatticeCell* cell, LatticeNode* node);

int extendPhrase(Ctx& ctx, LatticeNode* prev, LatticeCell* cell, uint32_t carried) {
  // Cells are mostly expanded already: the call only when there is work left.
  if (!cell->expanded || !cell->numbersDone) morExpandCell(cell, 1);
  int result = 0;
  // What each node at the cell is connected to: prev, or past a transparent
  // function word the word before it.
  const LatticeNode* p = prev;
  if (prev->leftClass == kConnTransparent) {
    p = ctx.content;
    for (int i = ctx.funcCount - 2; i >= 0; --i)
      if (ctx.funcs[i]->leftClass != kConnTransparent) {
        p = ctx.funcs[i];
        break;
      }
    if (ctx.funcCount == 0 || ctx.funcs[ctx.funcCount - 1] != prev) p = ctx.content;
  }
  const MorConnRow row = morConnRow(p);
  LatticeNode* head = &cell->head;
  LatticeNode* q = head->next;
  for (;;) {
    const bool isHead = q == head;
    LatticeNode* node = q;
    q = q->next;
    if (node->cls == LC_IGNORE && !(cell->flags & CF_BOUNDARY)) {
      PhraseCand* saved = ctx.cand;
      ctx.cand = nullptr;
      const int gap = blankAfterLatin(ctx, cell) ? 1 : 0;
      ++ctx.skipped;
      ctx.latinGap += gap;
      ctx.cells += node->length;
      result |= extendPhrase(ctx, prev, cellAfter(cell, node), carried);
      ctx.cells -= node->length;
      ctx.latinGap -= gap;
      --ctx.skipped;
      ctx.cand = saved;
    } else {
      uint32_t bits = 0;
      int value = row.connects(node, &bits);
      const bool ok = value > 0 || node == cell->stepNode;
      if (!bits) bits = carried;
      if (ok) {
        if (cell->flags & CF_EOS) {
          if (!isOneCellVerb(prev)) {
            addCandLink(ctx, nullptr, bits);
            result |= 2;
          }
        } else if (isFunc(node)) {
          if (ctx.skipped == ctx.latinGap && ctx.funcCount < kPhraseFuncMax && ++gMor.steps < kStepBudget &&
              memAvail() > kArenaReserve) {
            PhraseCand* saved = ctx.cand;
            ctx.cand = nullptr;
            ctx.funcs[ctx.funcCount++] = node;
            ctx.cells += node->length;
            result |= extendPhrase(ctx, node, cellAfter(cell, node), bits);
            ctx.cells -= node->length;
            --ctx.funcCount;
            ctx.cand = saved;
          }
        } else {
          bool stop = false;
          if (isHead && node->cls == LC_UNKNOWN) {
            const LatticeCell* before = cell - 1;
            if (!(cell->flags & CF_BOUNDARY) &&
                (((cell->flags & CF_KANJI) && (before->flags & CF_KANJI)) ||
                 ((cell->flags & CF_KATAKANA) && (before->flags & CF_KATAKANA))))
              break;
            if (LatticeNode* u = morUnknownRuleNodes(cell)) {
              for (; u; u = u->next) {
                int r = phraseCands(cell, u);
                if (r) {
                  addCandLink(ctx, u, bits);
                  result |= r;
                }
              }
              break;
            }
            if (result == 2) stop = true;
          }
          if (stop) break;
          if (!isOneCellVerb(prev)) {
            int r = node->candsBuilt ? node->candsResult : phraseCands(cell, node);
            if (r) {
              addCandLink(ctx, node, bits);
              result |= r;
            }
          }
        }
      }
    }
    if (isHead || node == cell->stepNode) break;
  }
  return result;
}

int phraseCands(LatticeCell* cell, LatticeNode* node) {
  if (cell->flags & CF_EOS) return 1;
  if (node->candsBuilt) return node->candsResult;
  node->candsBuilt = 1;
  Ctx ctx;  // the function words are written as they are attached
  ctx.first = cell;
  ctx.cells = node->length;
  ctx.unknownDegree = candUnknownDegree(node);
  ctx.content = node;
  ctx.funcCount = 0;
  ctx.skipped = 0;
  ctx.latinGap = 0;
  ctx.cand = nullptr;
  int r = extendPhrase(ctx, node, cellAfter(cell, node), 0);
  node->candsResult = static_cast<uint16_t>(r);
  return r;
}

// Entries of a candidate: one per candidate of every linked content node,
// most cells first.
// Returns the number of entries made, negative when the arena cut them short.
int sortSuccessors(PhraseCand* c) {
  int count = 0;
  for (CandLink* l = c->firstLink; l; l = l->next) {
    if (!l->node) {
      if (c->entries) continue;
      auto* e = static_cast<CandLink*>(memAllocKeep(sizeof(CandLink)));
      if (!e) return -1;
      ++count;
      *e = *l;
      e->next = nullptr;
      e->cand = nullptr;
      c->entries = e;
      continue;
    }
    for (PhraseCand* x = l->node->cands; x; x = x->next) {
      if (c->entries && memAvail() < kArenaReserve / 4) return -1;  // keep what fits
      auto* e = static_cast<CandLink*>(memAllocKeep(sizeof(CandLink)));
      if (!e) return -1;
      ++count;
      *e = *l;
      e->cand = x;
      e->next = nullptr;
      CandLink** at = &c->entries;
      for (; *at; at = &(*at)->next) {
        const PhraseCand* y = (*at)->cand;
        const int ycells = y ? y->cells : 0;
        if (ycells < x->cells) break;
        if (ycells > x->cells || !y) continue;
        if ((y->content->flags & LN_FORMED_CAN) && !(x->content->flags & LN_FORMED_CAN)) break;
        if (y->cls == LC_NOUN && y->funcCount == 0 && x->funcCount == 0 && (x->content->formBits & INF_RENYO)) break;
        if (isDictWord(y->content) && isDictWord(x->content) && x->content->dicSlot >= 0 &&
            x->content->dicSlot < y->content->dicSlot)
          break;
      }
      e->next = *at;
      *at = e;
    }
  }
  return count;
}

// Of two readings that tie, x with function words on its first phrase and y
// that stops before them: y wins when its next phrase is a dictionary
// conjunction reaching as far as x's next phrase, i.e. x's particles only
// cut the start off the conjunction (A も + しく は against A + もしくは).
bool conjunctionTakesParticles(const PhraseCand* x, const PhraseCand* y) {
  constexpr int kConjunction = 0x60;
  if (x->funcCount == 0 || y->cells >= x->cells || !y->best || !y->best->cand) return false;
  const PhraseCand* conj = y->best->cand;
  if (conj->cls != kConjunction || conj->funcCount != 0 || !isDictWord(conj->content)) return false;
  const int xReach = x->cells + (x->best && x->best->cand ? x->best->cand->cells : 0);
  return y->cells + conj->cells >= xReach;
}

int bestScore(PhraseCand* c);

// Most successors are scored already: the look-up is done in line.
inline int scoreOf(PhraseCand* c) {
  if (!c) return kMorEosScore;
  return c->scored ? c->bestScore : bestScore(c);
}

// What a candidate takes off each successor's score, the same for all of them.
struct ScoreTerms {
  int penalty;
  bool mayEnd;       // a successor that ends the sentence makes it sentence-final
  int notPreferred;  // taken off a sentence-final reading not of the preferred class
  int packed() const { return penalty << 2 | (mayEnd ? 2 : 0) | notPreferred; }
};
ScoreTerms termsOf(const PhraseCand* c) {
  const LatticeNode* content = c->content;
  return {(!(content->flags & LN_NO_UNKNOWN_PENALTY) ? 2 * c->unknownDegree : 0) + (content->unknownDegree == 2 ? 10 : 0),
          c->cls != LC_SYMBOL && c->cls != LC_QUES_MARK,
          gMor.preferred && !(content->flags & LN_STEP) && c->cls != gMor.preferred ? 1 : 0};
}

// The entry c goes on with, and its score in *bestOut.
CandLink* chooseBest(PhraseCand* c, CandLink* entries, const ScoreTerms& t, int* bestOut) {
  int best = 0;
  CandLink* bestEntry = nullptr;
  for (CandLink* e = entries; e; e = e->next) {
    int n = scoreOf(e->cand) - t.penalty;
    if ((n >> 16) == 1 && t.mayEnd) {
      c->sentenceFinal = 1;
      n = (n & 0xFFFF) - t.notPreferred;
    }
    bool take = !bestEntry || (n & 0xFFFF) > (best & 0xFFFF);
    if (!take && bestEntry && (n & 0xFFFF) == (best & 0xFFFF)) {
      const PhraseCand* x = bestEntry->cand;
      const PhraseCand* y = e->cand;
      if (x && y && x->splitPoint && !y->splitPoint && y->cells == x->splitPoint && y->best && y->best->cand &&
          x->cells < y->cells + y->best->cand->cells)
        take = true;
      if (!take && x && y && conjunctionTakesParticles(x, y)) take = true;
    }
    if (take) {
      best = n;
      bestEntry = e;
    }
  }
  *bestOut = best;
  return bestEntry;
}

// Candidates whose links reach the same nodes in the same order have the
// same entries: those of a later one are the list sorted for an earlier one
// (a template), and when both take the same off every successor, so is its
// choice. Only the chosen entry is the later candidate's own (its link's
// form bits). It still takes as much of the arena as a list of its own
// would, so that the arena runs low where it did with one list each.
struct EntryTemplate {
  uint32_t run;  // the scoring the template belongs to
  int count;     // entries in its list
  int terms;     // ScoreTerms::packed
  PhraseCand* cand;
};
constexpr int kTemplateSlots = 1024;
EntryTemplate gTemplates[kTemplateSlots];

EntryTemplate& templateSlot(const PhraseCand* c) {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (const CandLink* l = c->firstLink; l; l = l->next) h = (h ^ reinterpret_cast<uintptr_t>(l->node)) * 0x100000001B3ull;
  return gTemplates[(h ^ h >> 29) & (kTemplateSlots - 1)];
}

bool sameLinks(const PhraseCand* a, const PhraseCand* b) {
  const CandLink* x = a->firstLink;
  const CandLink* y = b->firstLink;
  for (; x && y; x = x->next, y = y->next)
    if (x->node != y->node) return false;
  return !x && !y;
}

// Scores c with the template's list; false (nothing taken) when c's own
// list would have been cut short by the arena, or when c links the chosen
// node twice (which of the two links the entry stands for is not known).
bool scoreShared(PhraseCand* c, const EntryTemplate& tpl, const ScoreTerms& terms) {
  const int each = static_cast<int>(memRoundUp(sizeof(CandLink)));
  // The second and later entries of a list are made only while this much is left.
  if (tpl.count <= 0 || memAvail() - (tpl.count - 1) * each < kArenaReserve / 4) return false;
  const PhraseCand* t = tpl.cand;
  const bool sameTerms = terms.packed() == tpl.terms;
  int best = t->bestScore;
  // Any sentence-final mark this sets, c's own list would set too.
  CandLink* bestEntry = sameTerms ? t->best : chooseBest(c, t->entries, terms, &best);
  const CandLink* link = nullptr;
  if (bestEntry) {
    for (const CandLink* l = c->firstLink; l; l = l->next)
      if (l->node == bestEntry->node) {
        if (link) return false;
        link = l;
      }
  }
  auto* own = static_cast<CandLink*>(memAllocKeep(static_cast<unsigned>(tpl.count * each)));
  if (!own) return false;
  if (sameTerms) c->sentenceFinal = t->sentenceFinal;
  c->entries = t->entries;
  if (bestEntry) {
    *own = *bestEntry;
    own->bits = link->bits;
    bestEntry = own;
  }
  c->best = bestEntry;
  c->bestScore = best;
  return true;
}

int bestScore(PhraseCand* c) {
  if (!c) return kMorEosScore;
  if (c->scored) return c->bestScore;
  c->scored = 1;
  const ScoreTerms terms = termsOf(c);
  EntryTemplate& slot = templateSlot(c);
  if (slot.run == gMor.scoreRun && sameLinks(slot.cand, c) && scoreShared(c, slot, terms)) return c->bestScore;
  const int count = sortSuccessors(c);
  int best = 0;
  c->best = chooseBest(c, c->entries, terms, &best);
  c->bestScore = best;
  if (count > 0) slot = EntryTemplate{gMor.scoreRun, count, terms.packed(), c};
  return best;
}

WordNode* unknownWordByClass(int cls, const PhraseNode* p, int trim, int infType, const NumValue* num) {
  const MorDicHooks& h = morDicHooks();
  if (cls != LC_NOUN && cls != LC_VERB && cls != LC_ADJ && cls != LC_ADVERB) return nullptr;
  if (!h.unknownWord || !gMor.text) return nullptr;
  const char* t = gMor.text + p->start;
  int len = p->end - p->start;
  if (p->funcCount > 0) len = p->funcPos[0] - p->start;
  return h.unknownWord(cls, t, len, trim, infType, num);
}

WordNode* defaultNoun(const PhraseNode* p) {
  const MorDicHooks& h = morDicHooks();
  if (!h.defaultNoun) return nullptr;
  const char* t = gMor.text ? gMor.text + p->start : "";
  return h.defaultNoun(t, gMor.text ? p->end - p->start : 0);
}

uint16_t connFormOf(uint32_t bits) {
  uint16_t f = 0;
  if (bits & 0xF) f |= 1;
  if (bits & 0x40) f |= 2;
  if (bits & 0x80) f |= 4;
  if (bits & 0x100) f |= 8;
  if (bits & 0x200) f |= 0x10;
  if (bits & 0x400) f |= 0x20;
  return f;
}

PhraseNode* makePhraseNode(PhraseCand* c, uint32_t bits) {
  auto* p = static_cast<PhraseNode*>(memAlloc(sizeof(PhraseNode)));
  if (!p) return nullptr;
  p->start = static_cast<int16_t>(c->start + gMor.spanStart);
  p->end = static_cast<int16_t>(p->start + c->byteLength);
  LatticeNode* head = c->content;
  int cls = c->cls;
  int firstAttached = 0;
  bool headChange = false;
  for (int i = c->funcCount - 1; i >= 0; --i) {
    const unsigned code = c->funcs[i]->attr & 0xFFFF;
    int to = code == 0xD01 ? LC_NOUN : code == 0xD02 ? LC_ADVERB : code == 0xE04B ? LC_VERB : code == 0xE04C ? LC_ADJ : 0;
    if (to) {
      head = c->funcs[i];
      cls = to;
      firstAttached = i + 1;
      headChange = true;
      break;
    }
  }
  uint32_t lastBits = 0;
  for (int i = firstAttached; i < c->funcCount; ++i) {
    const LatticeNode* f = c->funcs[i];
    const int k = p->funcCount++;
    p->funcCodes[k] = static_cast<uint16_t>(f->attr & 0xFFFF);
    p->funcWords[k] = f->word;
    p->funcPos[k] = static_cast<int16_t>(f->startCell->position + gMor.spanStart);
    if (f->formBits) lastBits = f->formBits;
  }
  if (!bits) bits = lastBits;
  p->headForm = static_cast<uint16_t>(head->formBits & 0xFFFF);
  p->connForm = connFormOf(bits);
  if (head->flags & LN_FORMED_CAN) p->flags |= PF_CAN;
  if (head->infType == 14) p->flags |= PF_SAHEN;
  if (head->flags & LN_NUMERIC) p->flags |= PF_LOCT;
  if (head->formBits == INF_STEM) p->flags |= PF_GOKAN;
  if (head->infType == 19 || head->infType == 20) {
    p->flags |= PF_KEIDOU;
    if (bits & INF_KEIDOU_DE) p->flags |= PF_KEIDOU_DE;
  }
  if ((head->flags & LN_NOT_DICT) || headChange) p->flags |= PF_UNKNOWN;
  if (head->flags & LN_STEP) {
    p->cls = static_cast<int16_t>(head->cls);
    p->partObject = head->partObject;
    return p;
  }
  const bool fallback = isFallback(c->content);
  if (cls < 240) {
    if (!fallback || headChange) p->cls = static_cast<int16_t>(cls);
    if (!fallback) {
      if (head->numValue) p->word = unknownWordByClass(LC_NOUN, p, 0, 0, head->numValue);
      else if (head->word && !headChange) p->word = head->word;
      else p->word = unknownWordByClass(cls, p, static_cast<int>(head->trim), head->infType, nullptr);
    }
  } else if (cls == LC_BOS) {
  } else if (cls == LC_SYMBOL || cls == LC_QUES_MARK) {
    p->cls = 224;
    p->connForm = static_cast<uint16_t>(morSymbolCode(gMor.text ? gMor.text + p->start : "", p->end - p->start));
    p->word = defaultNoun(p);
  } else {
    p->cls = LC_NOUN;
    p->word = defaultNoun(p);
  }
  return p;
}

bool altClass(int cls) { return cls == LC_NOUN || cls == LC_VERB || cls == LC_ADJ || cls == LC_ADVERB; }

void addAlternatives(PhraseCand* s, PhraseNode* r, CandLink* entries) {
  const bool dictS = isDictWord(s->content);
  if (!dictS && !altClass(s->cls)) return;
  const bool finalPref = s->sentenceFinal && gMor.preferred && gMor.preferred == s->cls;
  const LatticeNode* used[4] = {};
  auto slotOf = [](int cls) { return cls == LC_NOUN ? 0 : cls == LC_VERB ? 1 : cls == LC_ADJ ? 2 : 3; };
  if (!dictS) used[slotOf(s->cls)] = s->content;
  const LatticeNode* target = s->best && s->best->cand ? s->best->cand->content : nullptr;
  PhraseNode** tail = &r->left;
  while (*tail) tail = &(*tail)->left;
  for (CandLink* e = entries; e; e = e->next) {
    PhraseCand* x = e->cand;
    if (!x || x == s || x->start != s->start || x->byteLength != s->byteLength) continue;
    if (finalPref && x->cls != s->cls) continue;
    if (!isDictWord(x->content)) {
      if (dictS || !altClass(x->cls)) continue;
      const LatticeNode*& u = used[slotOf(x->cls)];
      if (u && u != x->content) continue;
      u = x->content;
    }
    // The successor is looked for among x's links (what its entries are made
    // of), so that nothing is cached on x above the arena mark.
    CandLink* via = nullptr;
    for (CandLink* l = x->firstLink; l && !via; l = l->next) {
      if (!s->best) via = l;
      else if (l->node == target) via = l;
    }
    if (!via) continue;
    PhraseNode* alt = makePhraseNode(x, via->bits);
    if (!alt) continue;
    *tail = alt;
    tail = &alt->left;
  }
}

PhraseNode* buildPhrases(PhraseCand* c) {
  PhraseNode* r = nullptr;
  if (c->best && c->best->cand) {
    PhraseCand* s = c->best->cand;
    r = buildPhrases(s);
    if (r && isFallback(s->content)) {
      if (isFallback(c->content) && c->funcCount == 0) {
        r->start = static_cast<int16_t>(c->start + gMor.spanStart);
        return r;
      }
      if (!r->cls) r->cls = LC_NOUN;
      if (!r->word) r->word = unknownWordByClass(r->cls, r, 0, 0, nullptr);
    }
    if (r) addAlternatives(s, r, c->entries);
  }
  if (c->sentenceFinal && gMor.preferred == LC_ADVERB && c->cls == LC_NOUN) c->cls = LC_ADVERB;
  PhraseNode* p = makePhraseNode(c, c->best ? c->best->bits : 0);
  if (p) p->right = r;
  return p ? p : r;
}

PhraseNode* defaultPhrase() {
  auto* p = static_cast<PhraseNode*>(memAlloc(sizeof(PhraseNode)));
  if (!p) {
    static PhraseNode empty;
    empty = PhraseNode{};
    empty.cls = LC_NOUN;
    return &empty;
  }
  p->cls = LC_NOUN;
  p->start = p->end = static_cast<int16_t>(gMor.spanStart);
  p->word = defaultNoun(p);
  return p;
}

void sentenceEnd(PhraseCand* bos, MorphEndInfo* info) {
  if (!info) return;
  *info = MorphEndInfo{LC_NOUN, 0, 3, 3, 0};
  if (!bos || !bos->best || !bos->best->cand) return;
  PhraseCand* first = bos->best->cand;
  PhraseCand* last = first;
  while (last->best && last->best->cand) last = last->best->cand;
  info->cls = static_cast<int16_t>(last->content->cls);
  const LatticeNode* w = last->content;
  for (int i = last->funcCount - 1; i >= 0; --i)
    if (last->funcs[i]->leftClass != kConnTransparent) {
      w = last->funcs[i];
      break;
    }
  info->infType = w->infType;
  info->leftClass = static_cast<int16_t>(w->leftClass);
  info->formBits = w->formBits;
  info->rightClass = static_cast<int16_t>(first->content->rightClass);
}

}  // namespace

int morSetText(const char* text, int length) {
  if (!gMor.preloaded) {
    gMor.preloaded = 1;
    if (!gMemArena.base) memInit(nullptr, 0);
    morLoadTemplates();
  }
  gMor.text = text;
  gMor.textLength = text ? (length > 0 ? length : static_cast<int>(std::strlen(text))) : 0;
  return 0;
}

void morResetPreload() { gMor.preloaded = 0; }

int morPreferredClass() { return gMor.preferred; }

namespace {

// The single-byte character of cell i, or 0.
int asciiAt(int i, int n) {
  const LatticeCell* c = i <= n ? morCell(i) : nullptr;
  return c && c->byteLength == 1 ? c->ch : 0;
}
bool isDigitChar(int c) { return c >= '0' && c <= '9'; }

// Cells taken by a format placeholder that begins at cell i ('%'): an
// argument index (1$), flags, a width, a precision, a length modifier and
// the conversion letter (%s, %d, %5.2f, %1$s, %-*.*s, %lld); 0 for none.
int placeholderCells(int i, int n) {
  int k = i + 1;
  int c = asciiAt(k, n);
  int digits = k;
  while (isDigitChar(asciiAt(digits, n))) ++digits;
  if (digits > k && asciiAt(digits, n) == '$') k = digits + 1;
  while (std::strchr("-+ #0'", c = asciiAt(k, n)) && c) ++k;
  if (asciiAt(k, n) == '*') ++k;
  else while (isDigitChar(asciiAt(k, n))) ++k;
  if (asciiAt(k, n) == '.') {
    ++k;
    if (asciiAt(k, n) == '*') ++k;
    else while (isDigitChar(asciiAt(k, n))) ++k;
  }
  while ((c = asciiAt(k, n)) && std::strchr("hlLqjzt", c)) ++k;
  c = asciiAt(k, n);
  // B: the file name conversion of the object-file tools' messages.
  if (!c || !std::strchr("diouxXeEfFgGaAcspmB", c)) return 0;
  return k - i + 1;
}

// ASCII that a program's output glues to a placeholder: "0x%lx", "%s.%s",
// "--%s", "%A+0x%lx", "%d%%".
bool gluesToPlaceholder(int c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c && std::strchr("_-+./%", c));
}

// The end (one past the last cell) of a run of placeholders and the ASCII
// glued to them that starts at cell i, i itself beginning a placeholder of
// the given cells ("%s:%d" inside the run). A full stop or colon that ends
// the run is the sentence's own.
int gluedRunEnd(int i, int cells, int n) {
  int k = i + cells;
  for (;;) {
    const int c = asciiAt(k, n);
    int more = c == '%' ? placeholderCells(k, n) : 0;
    if (more == 0 && c == '%' && asciiAt(k + 1, n) == '%') more = 2;
    if (more == 0 && c != '%' && (c == ':' || gluesToPlaceholder(c))) more = 1;
    if (more == 0) break;
    k += more;
  }
  while (k > i + cells && (asciiAt(k - 1, n) == '.' || asciiAt(k - 1, n) == ':')) --k;
  return k;
}

// Every format placeholder of the lattice (%s, %d, %5.2f, %1$s, `%s'),
// together with the ASCII glued to it ("0x%x", "%s.%s"), is one noun-like
// word: a program fills it in, and read as symbols and letters it would
// multiply the readings of its sentence and be spaced apart in the English.
void forcePlaceholders() {
  const int n = morCellCount() - 2;
  int forcedEnd = 1;  // cells before it are already in a forced span
  for (int i = 1; i <= n; ++i) {
    const int mark = asciiAt(i, n);
    if (mark != '%' && mark != '`') continue;
    const bool quoted = mark == '`';
    int cells = placeholderCells(quoted ? i + 1 : i, n);
    if (cells == 0) continue;
    int from = i, to;
    if (quoted) {
      to = gluedRunEnd(i + 1, cells, n);
      if (asciiAt(to, n) != '\'') continue;
      ++to;
    } else {
      while (from > forcedEnd && asciiAt(from - 1, n) != '%' && gluesToPlaceholder(asciiAt(from - 1, n))) --from;
      while (from < i && asciiAt(from, n) == '.') ++from;
      to = gluedRunEnd(i, cells, n);
    }
    const LatticeCell* first = morCell(from);
    const LatticeCell* last = morCell(to - 1);
    const int start = first->position;
    const int end = last->position + static_cast<int>(last->byteLength);
    morForceSpan(start, end - start, LC_NOUN);
    forcedEnd = to;
    i = to - 1;
  }
}

}  // namespace

int start(int spanStart, int spanLength, int type) {
  gMorLattice = nullptr;
  if (!gMor.text || spanStart < 0 || spanStart > gMor.textLength) return -1;
  if (gRecPools.ready) recResetAll();
  if (spanLength <= 0 || spanStart + spanLength > gMor.textLength) spanLength = gMor.textLength - spanStart;
  // Phrase nodes keep 16-bit byte offsets: a span that ends past them is refused.
  if (spanStart + spanLength > 0x7FFF) return -1;
  gMor.spanStart = spanStart;
  gMor.spanLength = spanLength;
  gMor.forced = 0;
  gMor.preferred = 0;
  int forceClass = 0;
  switch (type) {
    case 8: gMor.preferred = LC_NOUN; break;
    case 9: gMor.preferred = LC_VERB; break;
    case 10: gMor.preferred = LC_ADJ; break;
    case 11: gMor.preferred = LC_ADVERB; break;
    case 12: forceClass = LC_NOUN; break;
    case 13: forceClass = LC_ADVERB; break;
    default: break;
  }
  if (spanLength == 0) {
    // An empty span: a lattice of BOS and EOS only.
    if (morBuildLattice("", 0, 0, nullptr, 0) != 0) return -1;
  } else if (morBuildLattice(gMor.text + spanStart, spanLength, gMor.textLength - spanStart, nullptr, 0) != 0) {
    return -1;
  }
  if (!forceClass) forcePlaceholders();
  if (forceClass) {
    gMor.forced = 1;
    gMor.preferred = forceClass;
    // The forced word covers the span's cells: bytes that make no cell (a
    // CR LF, a lone lead byte) at either end do not make it fail.
    const int n = morCellCount() - 2;
    const LatticeCell* first = morCell(1);
    const LatticeCell* last = morCell(n);
    const int from = n > 0 ? first->position : 0;
    const int to = n > 0 ? last->position + static_cast<int>(last->byteLength) : 0;
    if (n <= 0 || morForceSpan(from, to - from, forceClass) != 0) {
      gMorLattice = nullptr;
      return -1;
    }
  }
  return 0;
}

int set_part(int partStart, int length, void* part, const MorphEndInfo* info) {
  if (gMor.forced || !gMorLattice) return -1;
  if (partStart < gMor.spanStart || length <= 0 || partStart + length > gMor.spanStart + gMor.spanLength) return -1;
  return morSetStep(partStart - gMor.spanStart, length, part, info);
}

PhraseNode* morBuildTree(MorphEndInfo* end) {
  PhraseCand* bos = nullptr;
  if (gMorLattice) {
    memRelease(gMorLattice->arenaMark);
    ++gMorLattice->runCount;
    gMor.steps = 0;
    LatticeCell* cell0 = &gMorLattice->cells[0];
    phraseCands(cell0, &cell0->head);
    gMorLattice->arenaMark = memMark();
    bos = cell0->head.cands;
  }
  PhraseNode* chain = nullptr;
  if (bos) {
    if (!bos->scored && ++gMor.scoreRun == 0) {
      // A new scoring: the templates of the last one are stale.
      for (EntryTemplate& t : gTemplates) t = EntryTemplate{};
      gMor.scoreRun = 1;
    }
    bestScore(bos);
    // The scores' successor entries are kept with the candidates: a second
    // build reuses both and releases only its phrase nodes.
    gMorLattice->arenaMark = memMark();
    PhraseNode* p = buildPhrases(bos);
    chain = p ? p->right : nullptr;
  }
  sentenceEnd(bos, end);
  if (!chain) {
    if (end) *end = MorphEndInfo{LC_NOUN, 0, 3, 3, 0};
    chain = defaultPhrase();
  }
  return chain;
}

char* morSpanText(const PhraseNode* phrase, const char* text, char* buffer, int size, int contentOnly) {
  if (!buffer || size <= 0) return buffer;
  buffer[0] = 0;
  if (!phrase || !text) return buffer;
  int from = phrase->start, to = phrase->end;
  if (contentOnly && phrase->funcCount > 0) to = phrase->funcPos[0];
  if (from < 0 || to <= from) return buffer;
  const int limit = gMor.text == text ? gMor.textLength : static_cast<int>(std::strlen(text));
  if (to > limit) to = limit;
  if (from >= to) return buffer;
  int n = 0, lastKeep = 0;
  for (int i = from; i < to && n < size - 1;) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int w = sjisIsLead(b) && i + 1 < to ? 2 : 1;
    if (n + w > size - 1) break;
    const bool blank = w == 1 ? (b <= 0x20) : (b == 0x81 && static_cast<unsigned char>(text[i + 1]) == 0x40);
    for (int k = 0; k < w; ++k) buffer[n++] = text[i + k];
    if (!blank) lastKeep = n;
    i += w;
  }
  buffer[lastKeep] = 0;
  return buffer;
}

const char* morClassName(int cls) {
  switch (cls) {
    case 16: return "N";
    case 33: return "V";
    case 34: return "A";
    case 48: return "D";
    case 241: return "BOS";
    case 242: return "EOS";
    case 245: return "SYMBOL";
    case 246: return "QUES_MARK";
    case 247: return "IGNORE";
    case 248: return "STEP";
    case 255: return "UNKNOWN";
    default: break;
  }
  static char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(cls) & 0xFFFFu);
  return buffer;
}

namespace {
// Full-width symbols and their ASCII forms.
const char* const kNormSymbols[][2] = {
    {"　", " "}, {"，", ","}, {"．", "."}, {"：", ":"}, {"；", ";"}, {"？", "?"}, {"！", "!"},
    {"＾", "^"}, {"￣", "~"}, {"＿", "_"}, {"―", "-"}, {"‐", "-"}, {"／", "/"}, {"｜", "|"},
    {"‘", "`"}, {"’", "'"}, {"”", "\""}, {"（", "("}, {"）", ")"}, {"［", "["}, {"］", "]"},
    {"｛", "{"}, {"｝", "}"}, {"＋", "+"}, {"－", "-"}, {"＝", "="}, {"＜", "<"}, {"＞", ">"},
    {"￥", "\\"}, {"＄", "$"}, {"％", "%"}, {"＃", "#"}, {"＆", "&"}, {"＊", "*"}, {"＠", "@"},
};

// Lead bytes of the symbols above: characters under any other lead byte
// (kana, kanji) are not looked for in the table.
struct SymbolLeads {
  bool lead[256] = {};
  SymbolLeads() {
    for (const auto& s : kNormSymbols) lead[static_cast<unsigned char>(s[0][0])] = true;
  }
};
}  // namespace

const char* morNormalizeText(const char* text, int length) {
  static char buffer[1024];
  static const SymbolLeads leads;
  int n = 0;
  if (!text) {
    buffer[0] = 0;
    return buffer;
  }
  if (length < 0) length = static_cast<int>(std::strlen(text));
  for (int i = 0; i < length && text[i] && n < static_cast<int>(sizeof buffer) - 2;) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (sjisIsLead(b) && i + 1 < length && text[i + 1]) {
      const uint16_t c = static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(text[i + 1]));
      char one = 0;
      if (sjisIsFullDigit(c)) one = static_cast<char>('0' + (c - 0x824F));
      else if (c >= 0x8260 && c <= 0x8279) one = static_cast<char>('A' + (c - 0x8260));
      else if (c >= 0x8281 && c <= 0x829A) one = static_cast<char>('a' + (c - 0x8281));
      else if (leads.lead[b])
        for (const auto& s : kNormSymbols)
          if (static_cast<unsigned char>(s[0][0]) == b && s[0][1] == text[i + 1]) one = s[1][0];
      if (one) buffer[n++] = one;
      else {
        buffer[n++] = text[i];
        buffer[n++] = text[i + 1];
      }
      i += 2;
    } else {
      buffer[n++] = text[i++];
    }
  }
  buffer[n] = 0;
  return buffer;
}

int morSymbolCode(const char* text, int length) {
  if (!text || length <= 0) return -1;
  const auto b = static_cast<unsigned char>(text[0]);
  if (sjisIsLead(b) && length >= 2) return b << 8 | static_cast<unsigned char>(text[1]);
  if (b >= 0x21 && b <= 0x7E) {
    char one[2] = {static_cast<char>(b), 0};
    char full[8] = {};
    sjisToFullWidth(one, full);
    return static_cast<unsigned char>(full[0]) << 8 | static_cast<unsigned char>(full[1]);
  }
  return -1;
}
