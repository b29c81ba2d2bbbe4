// Small tree and analysis helpers shared by the clause, sentence and subject
// builders (not part of the engine's interface).
#pragma once
#include <cstring>

#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/prs.h"
#include "engine/wordnode.h"

namespace genc {

inline bool isEnd(const GenNode* n) { return !n || n->kind < 0; }
inline GenNode* first(const GenNode* n) {
  if (!n || !n->head) return nullptr;
  GenNode* c = n->head->next;
  return isEnd(c) ? nullptr : c;
}
inline GenNode* last(const GenNode* n) {
  if (!n || !n->tail) return nullptr;
  GenNode* c = n->tail->prev;
  return isEnd(c) ? nullptr : c;
}
inline GenNode* next(const GenNode* n) {
  if (!n) return nullptr;
  GenNode* c = n->next;
  return isEnd(c) ? nullptr : c;
}
inline GenNode* prev(const GenNode* n) {
  if (!n) return nullptr;
  GenNode* c = n->prev;
  return isEnd(c) ? nullptr : c;
}
inline GenNode* make(short kind) {
  GenNode* n = genNewNode();
  n->kind = kind;
  if (kind >= 65) n->letter = kind;
  return n;
}
// A word of a fixed (constant) text.
inline GenNode* word(short kind, const char* text) {
  GenNode* n = make(kind);
  n->text = text;
  return n;
}
inline GenNode* append(GenNode* parent, GenNode* child) {
  if (parent && child) genAppendChild(child, parent);
  return child;
}
// Puts np in the subject group, which then agrees with it.
inline void appendSubject(GenNode* subject, GenNode* np) {
  append(subject, np);
  subject->person = np->person;
  subject->number = np->number;
}
inline bool textIs(const GenNode* n, const char* t) { return n && n->text && std::strcmp(n->text, t) == 0; }
// Whether a text is one of the texts (a word list of a rule).
template <size_t N>
inline bool isOneOf(const char* text, const char* const (&texts)[N]) {
  for (const char* t : texts)
    if (text && std::strcmp(text, t) == 0) return true;
  return false;
}
// Whether the node's text is one of the texts.
template <size_t N>
inline bool textIsOneOf(const GenNode* n, const char* const (&texts)[N]) {
  return n && isOneOf(n->text, texts);
}
inline bool isWord(const GenNode* n) { return n && (n->kind & 0x40); }

// Whether the predicate is told in the past (its own past, or the past of
// the clause chain it ends).
inline bool toldInThePast(const PrsNode* node) { return (node->builderFlags & 0x400) || node->conjunctionMarker == 2; }

// Analysis node helpers.
inline PrsNode* lastDependent(const PrsNode* node) {
  if (!node || !node->back) return nullptr;
  PrsNode* n = node->back->previous;
  return n && n->state != PRS_SENTINEL ? n : nullptr;
}
inline int nodeClass(const PrsNode* n) { return n ? n->phrase.cls : 0; }
inline bool attr4x(const PrsNode* n) { return n && n->attributeClass >= 0x40 && n->attributeClass <= 0x4F; }
// A predicate clause: class 0x2x other than 36, attribute class not 0x4x,
// relation flags without 0x8.
inline bool finitePredicate(const PrsNode* n) {
  return n && genIsPredicateClass(n) && !attr4x(n) && !(n->relationFlags & 0x8);
}
inline PrsSlot* slotOf(PrsFrame* f, int number) {
  if (!f || number < 1 || number > f->slotCount) return nullptr;
  return &f->slots[number - 1];
}

// The は-topic that a predicate shares with an adverbial clause standing
// between the topic and the predicate (この本は面白かったので、三回読みました):
// the topic fills the object slot of a predicate in the active voice, the
// clause (a reason, a condition, a time, a concession) tells of a state (no
// object slot) and has an empty subject slot the topic fits.
// The topic is then told of in the clause ("because this book was
// interesting") and the predicate's object is a pronoun ("read it"). NULL
// when there is none; *clause gets the clause.
PrsNode* genSharedTopic(PrsNode* predicate, PrsNode** clause);

// A word node made from an item of the node's chosen equivalent (kind = its
// letter), or NULL for an item without a word.
GenNode* itemWord(PrsNode* node, const WordEnglish* item);
// Puts "to" in front of a verb word (a past verb becomes "have" + participle).
void prependTo(GenNode* verb);

}  // namespace genc
