// Word placing in the verb group and the small node tests of the verb group.
#include <cstdint>
#include <cstring>

#include "engine/cf_particle.h"
#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/gen_verb.h"
#include "engine/prs.h"
#include "engine/wordnode.h"
#include "gen_verb_internal.h"

namespace genv {

// Makes words for the verb group and links them beside a given word, next to small tests that
// search a parse node's dependents and codes. The genPrepend functions return the leftmost word
// they added, so a caller can pass that result to the next call and grow the group leftwards. An
// auxiliary dictates the form of the word to its right, so a past form has to be noticed before it
// is overwritten. With a null neighbour the new word comes back unlinked, for the caller to place.
// Past forms also set the shared gTenseGiven in genPrependLiteralForm and genApplySlot.
GenNode* word(short kind, const char* text) {
  GenNode* n = genNewNode();
  n->kind = kind;
  n->letter = kind;
  n->text = text;
  return n;
}

}  // namespace genv

using genv::word;

// The first dependent in use with a nonzero attribute code decides; later ones are not consulted.
int genAspectClass(const PrsNode* node) {
  if (!node) return 0;
  for (PrsNode* d = prsFirstDependent(node); d; d = prsNextDependent(d)) {
    if (d->state < PRS_IN_USE) continue;
    PrsFrame* f = genChosenFrame(d);
    if (f && f->attributeCode) return f->attributeCode;
  }
  return 0;
}

bool genGoingOnBeforeNi(const PrsNode* node) {
  const int n = node->phrase.funcCount < kPhraseFuncMax ? node->phrase.funcCount : kPhraseFuncMax;
  // Starts at 1 because the match looks at the code before it. The first 0x602 found settles the
  // answer, even if a later one follows 0xE014.
  for (int i = 1; i < n; ++i)
    if (node->phrase.funcCodes[i] == 0x602) return node->phrase.funcCodes[i - 1] == 0xE014;
  return false;
}

bool genHasSinceDependent(const PrsNode* node) {
  if (!node) return false;
  for (PrsNode* d = prsFirstDependent(node); d; d = prsNextDependent(d)) {
    if (d->state < PRS_IN_USE || d->caseParticle != 263) continue;
    const CfChoice* c = cfChoosePreposition(d, nullptr, 0);
    if (c && c->text && std::strcmp(c->text, "since") == 0) return true;
  }
  return false;
}

// Both bounds are inclusive, so a single code is tested with lo equal to hi. The node must not be
// null.
bool genHasFunctionCode(const PrsNode* node, int lo, int hi) {
  int n = node->phrase.funcCount < kPhraseFuncMax ? node->phrase.funcCount : kPhraseFuncMax;
  for (int i = 0; i < n; ++i)
    if (node->phrase.funcCodes[i] >= lo && node->phrase.funcCodes[i] <= hi) return true;
  return false;
}

int genEquivHasCode(const PrsNode* node, int code) {
  const WordTranslation* t = genChosenEquiv(node);
  if (!t || !t->restrictions) return 0;
  for (int i = 0; i < t->restrictionCount; ++i)
    if (t->restrictions[i] == code) return 1;
  return 0;
}

GenNode* genPrependLiteral(GenNode* x, const char* text) {
  GenNode* w = word(GEN_WORD_LITERAL, text);
  if (x) genInsertBefore(x, w);
  return w;
}

GenNode* genAppendLiteral(GenNode* x, const char* text) {
  GenNode* w = word(GEN_WORD_LITERAL, text);
  if (x) genInsertAfter(x, w);
  return w;
}

GenNode* genPrependLiteralForm(GenNode* x, const char* text, int form) {
  if (x) {
    x->verbForm = static_cast<short>(form);
    if (form == GEN_FORM_PAST) genv::gTenseGiven = 1;
  }
  return genPrependLiteral(x, text);
}

// A negative form leaves x's form alone. The letter is a modal's whatever kind is passed,
// replacing the one word() copied from kind.
GenNode* genPrependAux(GenNode* x, const char* text, int form, int kind) {
  if (x && form >= 0) x->verbForm = static_cast<short>(form);
  GenNode* w = word(static_cast<short>(kind), text);
  w->letter = GEN_WORD_MODAL;
  if (x) genInsertBefore(x, w);
  return w;
}

GenNode* genPrependHave(GenNode* x) {
  if (x) x->verbForm = GEN_FORM_PP;
  GenNode* w = word(GEN_WORD_HAVE, "have");
  if (x) genInsertBefore(x, w);
  return w;
}

GenNode* genPrependBe(GenNode* x, int form) {
  if (x && form != -1) x->verbForm = static_cast<short>(form);
  GenNode* w = word(GEN_WORD_BE, "be");
  if (x) genInsertBefore(x, w);
  return w;
}

GenNode* genPrependDo(GenNode* x) {
  if (x) x->verbForm = GEN_FORM_BASE;
  GenNode* w = word(GEN_WORD_DO, "do");
  if (x) genInsertBefore(x, w);
  return w;
}

GenNode* genPrependModal(GenNode* x, const char* text) {
  // A past under a modal becomes a perfect: "must have gone".
  if (x && x->verbForm == GEN_FORM_PAST) x = genPrependHave(x);
  // After a past, x is now "have": it takes the base form while the verb keeps its participle.
  if (x) x->verbForm = GEN_FORM_BASE;
  GenNode* w = word(GEN_WORD_MODAL, text);
  if (x) genInsertBefore(x, w);
  return w;
}

GenNode* genPrependVerb(GenNode* x, const char* text) {
  GenNode* w = word(GEN_WORD_VERB, text);
  if (x) genInsertBefore(x, w);
  return w;
}

GenNode* genPrependVerbForm(GenNode* x, const char* text, int form) {
  if (x) x->verbForm = static_cast<short>(form);
  return genPrependVerb(x, text);
}

GenNode* genPrependTo(GenNode* x) {
  if (!x) return genPrependLiteral(nullptr, "to");
  // Read from x now, because left may become a new "have" that does not carry the flag.
  bool negated = (x->flags2 & kGenWordNegated) != 0;
  GenNode* left = x;
  // A past "have" gets no second one: "had gone" gives "to have gone".
  if (x->verbForm == GEN_FORM_PAST && x->kind != GEN_WORD_HAVE) left = genPrependHave(x);
  left->verbForm = GEN_FORM_BASE;
  GenNode* to = genPrependLiteral(left, "to");
  if (negated) {
    // The negation now stands before "to" and is no longer the verb's own.
    x->flags2 &= ~kGenWordNegated;
    return genPrependLiteral(to, "not");
  }
  return to;
}

GenNode* genPrependFor(GenNode* x) {
  if (!x) return genPrependLiteral(nullptr, "for");
  bool negated = (x->flags2 & kGenWordNegated) != 0;
  GenNode* left = x;
  if (x->verbForm == GEN_FORM_PAST) left = genPrependHave(x);
  left->verbForm = GEN_FORM_ING;
  if (negated) {
    x->flags2 &= ~kGenWordNegated;
    // Here "not" goes in before "for" does, so it lands between them: a negated "went" gives "for
    // not having gone". genPrependTo puts it outside, "not to have gone".
    left = genPrependLiteral(left, "not");
  }
  return genPrependLiteral(left, "for");
}

// Slots count from 1, and a number out of range changes nothing. One slot can set both past and
// negation.
void genApplySlot(GenNode* x, int slot) {
  if (!x || slot < 1 || slot > kGenSlotCount) return;
  uint8_t s = genv::gSlots[slot];
  if (s & GEN_SLOT_PAST) {
    x->verbForm = GEN_FORM_PAST;
    genv::gTenseGiven = 1;
  }
  if (s & GEN_SLOT_NEGATED) x->flags2 |= kGenWordNegated;
}
