// The clause builder: subject, verb and complements from the items of the
// predicate's chosen equivalent, then the free dependents (prepositional
// phrases, time and place phrases, adverbials, subordinate clauses) by fixed
// rules, the passive, and the verb group's request.
#include <cstring>

#include "engine/cnj.h"
#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/gen_determiners.h"
#include "engine/gen_np.h"
#include "engine/gen_verb.h"
#include "engine/hdl.h"
#include "engine/mem.h"
#include "engine/opt.h"
#include "engine/prs.h"
#include "engine/prs_prep.h"
#include "engine/sem.h"
#include "engine/wordnode.h"
#include "gen_clause_internal.h"

using namespace genc;

// ---- Analysis accessors ----

int genNodeClass(const PrsNode* node) { return node ? node->phrase.cls : 0; }

int genIsPredicateClass(const PrsNode* node) {
  int c = genNodeClass(node);
  return c >= 0x20 && c <= 0x2F && c != 36 ? 1 : 0;
}

int genIsNounClass(const PrsNode* node) {
  int c = genNodeClass(node);
  return (c >= 0x10 && c <= 0x1F) || c == 36 ? 1 : 0;
}

int genOmittedFiller(const PrsNode* node) {
  return node && node->state == 2 && (!node->phrase.word || (node->nodeFlags & 0x10000000)) ? 1 : 0;
}

PrsFrame* genChosenFrame(const PrsNode* node) {
  if (!node) return nullptr;
  if (node->currentFrame) return node->currentFrame;
  if (node->readings && node->currentReading >= 0 && node->currentReading < node->readingCount)
    return &node->readings[node->currentReading];
  return nullptr;
}

const WordTranslation* genChosenEquiv(const PrsNode* node) {
  PrsFrame* f = genChosenFrame(node);
  const WordSense* s = f ? f->sense : nullptr;
  if (!s && node && node->phrase.word && node->phrase.word->senseCount > 0) s = node->phrase.word->senses;
  if (!s || s->translationCount <= 0 || !s->translations) return nullptr;
  // The place right after the sense's own translations is valid once a
  // learned translation has been recalled into it.
  int t = node->readingMarks[0];
  bool learned = t == s->translationCount && node->readingMarkBytes[2];
  if (t < 0 || (t >= s->translationCount && !learned)) t = 0;
  return &s->translations[t];
}

int genItemLetter(const WordEnglish* item) { return item && item->info ? item->info->pos : 0; }

int genItemHasCode(const WordEnglish* item, int code) {
  if (!item || !item->generation) return 0;
  for (int i = 0; i < item->generationCount; ++i)
    if (item->generation[i] == code) return 1;
  return 0;
}

int genItemFirstCode(const WordEnglish* item) {
  return item && item->generation && item->generationCount > 0 ? item->generation[0] : 0;
}

namespace genc {

GenNode* itemWord(PrsNode* node, const WordEnglish* item) {
  if (!item || !item->info) return nullptr;
  const EnglishWordInfo* info = item->info;
  int letter = info->pos ? info->pos : 96;
  GenNode* w = make(static_cast<short>(letter | 0x40));
  w->letter = static_cast<short>(letter);
  w->source = node;
  w->englishWord = const_cast<EnglishWordInfo*>(info);
  w->text = genNpWordText(node, info);
  if (!w->text) w->text = "";
  if (letter == 'K' || letter == 'S') w->marker = info->adjectivePosition;
  if (letter == 96) {
    w->countability = info->countability;
    if (info->adjectivePosition == 2) w->marker = GENM_POST;
  }
  w->number = static_cast<short>(info->number == 2 || genItemHasCode(item, 23) ? 2 : 1);
  w->articleClass = static_cast<short>(genArticleClass(info->indefinite, info->definite));
  w->takesAn = info->takesAn;
  if (genItemHasCode(item, 33)) w->flags |= 0x40000;
  return w;
}

void prependTo(GenNode* verb) {
  if (verb && verb->prev) genPrependTo(verb);
}

}  // namespace genc

namespace {

const ConnectiveRow* rowOf(const GenNode* connective) {
  return connective ? static_cast<const ConnectiveRow*>(connective->connective) : nullptr;
}

bool isClauseCode(int s) {
  switch (s) {
    case 1: case 2: case 3: case 4: case 6: case 17: case 18: case 41: case 42: case 43: case 44: return true;
    default: return false;
  }
}

int clauseRowFor(int s) {
  switch (s) {
    case 1: return 2;
    case 2: return 5;
    case 3: return 6;
    case 4: return 7;
    case 6: return 1;
    case 17: return 4;
    case 18: return 3;
    case 41: return 22;
    case 42: return 23;
    case 43: return 24;
    case 44: return 25;
    default: return 0;
  }
}

bool omitted(const PrsNode* n) { return genOmittedFiller(n) != 0; }

bool hasParticle(const PrsSlot* p, int code) {
  if (!p) return false;
  for (int i = 0; i < p->particleCount && i < kPrsParticleMax; ++i)
    if (p->particles[i] == code) return true;
  return false;
}

// An equivalent that starts with its verb and names none of the frame's
// slots (the synthetic words of the node splits carry only their English
// word) would lose every filler: it is read as slot 1, its words, then the
// other slots in order.
const WordEnglish* completeItems(const WordTranslation* t, const PrsFrame* f, int* count) {
  *count = t ? t->wordCount : 0;
  if (!t || !t->words || t->wordCount <= 0) return t ? t->words : nullptr;
  if (!f || f->slotCount <= 0) return t->words;
  int lead = genItemLetter(&t->words[0]);
  if (t->words[0].caseNo != 0 || (lead != 'G' && lead != 'F')) return t->words;
  for (int i = 0; i < t->wordCount; ++i)
    if (t->words[i].caseNo > 0) return t->words;
  int n = t->wordCount + f->slotCount;
  auto* items = static_cast<WordEnglish*>(memWorkAlloc(static_cast<int>(sizeof(WordEnglish)) * n));
  std::memset(static_cast<void*>(items), 0, sizeof(WordEnglish) * static_cast<size_t>(n));
  int k = 0;
  items[k++].caseNo = 1;
  for (int i = 0; i < t->wordCount; ++i) items[k++] = t->words[i];
  for (int s = 2; s <= f->slotCount; ++s) items[k++].caseNo = static_cast<short>(s);
  *count = k;
  return items;
}

struct ClauseBuild {
  PrsNode* node;
  GenNode* X;
  GenNode* C;
  GenNode* VG;
  GenNode* K;
  GenNode* subject;
  GenNode* setAside;
  GenNode* verb;
  GenNode* cursor;           // insertion point in K
  GenNode* head;             // complement head (first tail group)
  GenNode* firstComplement;
  GenNode* lastComplement;
  GenNode* directObject;
  GenNode* suppliedObject;
  GenNode* suppliedComplement;
  GenNode* agent;            // agent candidate
  GenNode* passiveCandidate;
  GenNode* slotSubject[10];
  GenNode* slotPrep[10];
  PrsFrame* F;
  const WordEnglish* items;
  int n;
  int state;
  int u;
  int topic;
  bool supplyObjects;
  bool request17;
  bool itFlag;
  bool topicObject;          // the は-topic is the object: passive
  PrsNode* permitObject;     // the こと object of "allow X to V"
  PrsNode* permitParty;      // its X, or null: "allow V-ing"
};

void appendK(ClauseBuild& b, GenNode* x) {
  if (!x) return;
  genInsertAfter(b.cursor, x);
  b.cursor = x;
  b.lastComplement = x;
}

void noteComplement(ClauseBuild& b, GenNode* x) {
  if (x && !b.firstComplement) b.firstComplement = x;
}

GenNode* nounPhraseOf(ClauseBuild& b, PrsNode* r, short role, const WordEnglish* item, int numberRequest = 0) {
  return genNounPhrase(r, nullptr, role, 0, numberRequest, nullptr, b.topic, item ? item->generationCount : 0,
                       item ? item->generation : nullptr, 0, 0);
}

// Possessor of slot code - 8 for an item with a code 9 to 13.
GenNode* possessorFor(ClauseBuild& b, const WordEnglish* item) {
  for (int i = 0; item && i < item->generationCount; ++i) {
    int c = item->generation[i];
    if (c < 9 || c > 13) continue;
    int k = c - 8;
    PrsSlot* slot = slotOf(b.F, k);
    bool alone = true;
    for (int j = 0; j < b.n; ++j)
      if (&b.items[j] != item && b.items[j].caseNo == k) alone = false;
    return genPossessive(k < 10 ? b.slotSubject[k] : nullptr, slot ? slot->filler : nullptr, alone ? 1 : 0);
  }
  return nullptr;
}

void placeWithPossessor(ClauseBuild& b, GenNode* x, GenNode* poss) {
  if (!poss) {
    appendK(b, x);
    return;
  }
  if (genAttachPossessor(poss)) {
    appendK(b, x);
    appendK(b, poss);
  } else {
    appendK(b, poss);
    appendK(b, x);
  }
}

// A preposition before a run of slot references ("go to $2 $3": に or へ)
// belongs to whichever of them is filled: an empty slot leaves it to the next
// reference when that one is a filled noun slot without a preposition of its
// own and is neither the subject nor the direct object.
bool nextSlotTakesPreposition(const ClauseBuild& b, const WordEnglish* item) {
  if (!item || !b.items) return false;
  long i = item - b.items;
  if (i < 0 || i + 1 >= b.n) return false;
  const WordEnglish* next = &b.items[i + 1];
  int k = next->caseNo;
  if (k <= 0 || k >= 10 || next->info || b.slotPrep[k]) return false;
  const PrsSlot* P = slotOf(b.F, k);
  if (!P || !P->filler || omitted(P->filler) || !genIsNounClass(P->filler)) return false;
  if (hasParticle(P, 257) || hasParticle(P, 258)) return false;
  return genItemFirstCode(next) == 0;
}

// The quotative と (also ものと) closing a clause.
constexpr int kQuoteTo = 0x611;

bool quotedClause(const PrsNode* R) {
  return R && (R->conjunctiveWord == kQuoteTo || R->secondConjunctiveWord == kQuoteTo);
}

// The formal noun こと (事) whose only dependent is a clause: the clause is
// the content ("confirm that it is installed"), not a relative clause on
// "thing".
bool nominalisedClause(const PrsNode* R) {
  const WordNode* w = R ? R->phrase.word : nullptr;
  if (!w || !w->head) return false;
  if (std::strcmp(w->head, "こと") != 0 && std::strcmp(w->head, "事") != 0) return false;
  PrsNode* d = prsFirstDependent(const_cast<PrsNode*>(R));
  if (!d || prsNextDependent(d) || !finitePredicate(d)) return false;
  return true;
}

// The sentence of a clause that is the content of the nominaliser noun: a
// slot of the clause that the noun (or the stand-in for it that a relative
// clause puts in its gap) fills is empty in the content reading.
GenNode* contentClause(PrsNode* clause, PrsNode* noun, int row) {
  PrsFrame* f = noun ? genChosenFrame(clause) : nullptr;
  PrsNode* saved[kPrsSlotMax] = {};
  for (int k = 0; f && k < f->slotCount && k < kPrsSlotMax; ++k) {
    PrsNode* filler = f->slots[k].filler;
    if (filler && (filler == noun || filler->copiedFrom == noun ||
                   (omitted(filler) && filler->phrase.word && filler->phrase.word == noun->phrase.word))) {
      saved[k] = filler;
      f->slots[k].filler = nullptr;
    }
  }
  GenNode* m = genSentence(clause, row);
  for (int k = 0; f && k < f->slotCount && k < kPrsSlotMax; ++k)
    if (saved[k]) f->slots[k].filler = saved[k];
  return m;
}

// A free clause quoted with と, without a comma after it, under a predicate
// whose を slot is left empty: what is said or thought ("I think that ..."),
// not the conditional "when" that と has before a comma.
bool quotedContent(const ClauseBuild& b, const PrsNode* d) {
  if (!quotedClause(d) || !finitePredicate(d) || d->punctuationCode == 3073 || !b.F) return false;
  for (int k = 0; k < b.F->slotCount && k < kPrsSlotMax; ++k) {
    const PrsSlot& slot = b.F->slots[k];
    if (hasParticle(&slot, 258) && !hasParticle(&slot, 257)) return !slot.filler;
  }
  return false;
}

// A request is addressed to the hearer: a subject filler that is no person
// ("エラーは無視してください") is what the request is about and takes the
// place of the object that the Japanese left out: "please ignore the error".
void requestTopicAsObject(ClauseBuild& b) {
  if (!(b.node->builderFlags & 0x8000) || !b.suppliedObject || !b.subject || !b.items || b.n <= 0) return;
  if (gGen.depth != 1) return;
  PrsSlot* P = slotOf(b.F, b.items[0].caseNo);
  PrsNode* R = P ? P->filler : nullptr;
  if (!R || omitted(R) || !genIsNounClass(R) || !hasParticle(P, 257)) return;
  PrsFrame* rf = genChosenFrame(R);
  if (!rf || rf->categoryCount <= 0) return;
  for (int i = 0; i < rf->categoryCount; ++i)
    if (rf->categories[i] > 0 && semCompatible(SEM_HUM, rf->categories[i])) return;
  GenNode* np = first(b.subject);
  if (!np || np->kind != GEN_NOUN_PHRASE || np->marker || next(np)) return;
  genUnlink(np);
  genInsertAfter(b.suppliedObject, np);
  genUnlink(b.suppliedObject);
  if (b.cursor == b.suppliedObject) b.cursor = np;
  if (b.lastComplement == b.suppliedObject) b.lastComplement = np;
  if (b.firstComplement == b.suppliedObject) b.firstComplement = np;
  b.suppliedObject = nullptr;
  b.directObject = np;
  genSetObjectRole(np);
  GenNode* omittedSubject = genOmittedSubject(genSubjectMode());
  appendSubject(b.subject, omittedSubject);
  b.subject->flags |= 0x80;
  b.C->flags |= 0x80;
}

// The に that makes an adjectival noun an adverb (明示的に).
constexpr int kAdverbialNi = 0x601;

// A clause of nothing but a left-out subject and "be", with at most one
// adjective as its complement: 1 when nothing follows "be", 2 with the
// adjective (its word in *adjective), else 0.
int bareBeClause(const GenNode* clause, GenNode** adjective) {
  *adjective = nullptr;
  if (!clause || clause->kind != GEN_CLAUSE) return 0;
  GenNode* subject = first(clause);
  GenNode* vg = subject ? next(subject) : nullptr;
  GenNode* k = vg ? next(vg) : nullptr;
  if (!subject || subject->kind != GEN_SUBJECT || !vg || vg->kind != GEN_VERB_GROUP) return 0;
  if (k && (k->kind != GEN_COMPLEMENT || next(k))) return 0;
  for (GenNode* c = first(subject); c; c = next(c)) {
    GenNode* w = c;
    while (w && !isWord(w)) w = first(w);
    bool empty = c->kind == GEN_EMPTY || (w && (!w->text || !w->text[0]));
    if (!empty && !(c->marker >= GENM_SUPPLIED_SUBJECT && c->marker <= GENM_PLACEHOLDER_OBJECT)) return 0;
  }
  GenNode* be = first(vg);
  if (be && be->kind == GEN_WORD_LITERAL && textIs(be, "to")) be = next(be);  // "to be explicit"
  if (!be || be->kind != GEN_WORD_BE || next(be)) return 0;
  GenNode* tail = k ? first(k) : nullptr;
  if (!tail) return 1;
  if (next(tail) || tail->kind != GEN_TAIL) return 0;
  GenNode* a = first(tail);
  if (!a || a->kind != GEN_WORD_ADJECTIVE || next(a) || !a->text || !a->text[0] || a->degree) return 0;
  *adjective = a;
  return 2;
}

// "make", for する with an adjective of the resulting state.
EnglishWordInfo gMake = {"make", 'G', 1, "made,made,making,makes", 0, 0, nullptr, nullptr, 1, 0, 0, 0};

// The adverb of an adjective: "locally", "automatically", "easily",
// "simply", "fully", "well"; NULL for a text that is not a plain lower-case
// word.
const char* adverbOf(const char* adjective) {
  char buf[128];
  size_t n = std::strlen(adjective);
  if (n < 2 || n + 5 >= sizeof buf) return nullptr;
  for (size_t i = 0; i < n; ++i)
    if (!(adjective[i] >= 'a' && adjective[i] <= 'z')) return nullptr;
  // Adjectives whose adverb has another form, or the same one.
  static const char* const kOwn[][2] = {{"good", "well"}, {"long", "long"},   {"fast", "fast"},
                                        {"hard", "hard"}, {"early", "early"}, {"late", "late"},
                                        {"high", "high"}, {"low", "low"},     {"near", "near"},
                                        {"far", "far"},   {"much", "much"},   {"little", "little"},
                                        {"deep", "deep"}, {"straight", "straight"}};
  for (const auto& own : kOwn)
    if (std::strcmp(adjective, own[0]) == 0) return own[1];
  std::memcpy(buf, adjective, n + 1);
  auto vowel = [](char c) { return std::strchr("aeiou", c) != nullptr; };
  if (std::strcmp(buf + n - 2, "ly") == 0) return nullptr;  // "friendly": no adverb of its own
  if (std::strcmp(buf + n - 2, "ic") == 0) std::strcpy(buf + n, "ally");
  else if (n >= 3 && std::strcmp(buf + n - 2, "le") == 0 && !vowel(buf[n - 3])) buf[n - 1] = 'y';
  else if (buf[n - 1] == 'y' && !vowel(buf[n - 2])) std::strcpy(buf + n - 1, "ily");
  else if (std::strcmp(buf + n - 2, "ll") == 0) std::strcpy(buf + n, "y");
  else std::strcpy(buf + n, "ly");
  return genSaveText(buf);
}

// A coordinate "be ADJ" clause in front of a verb is the adjective's
// adverbial form (小さくする, 局所的にバインドする): with する ("do") the
// resulting state, "make the size small"; with another verb an adverb at the
// end of its complements, "bind it locally". 1 when the clause was taken in.
int adverbialAdjective(ClauseBuild& b, GenNode* adjective) {
  if (!b.verb || b.verb->kind == GEN_WORD_BE || !adjective) return 0;
  if (b.verb->kind == GEN_WORD_VERB && textIs(b.verb, "do")) {
    if (!b.directObject) return 0;
    b.verb->text = gMake.text;
    b.verb->englishWord = &gMake;
    GenNode* g = make(GEN_TAIL);
    genUnlink(adjective);
    append(g, adjective);
    genInsertAfter(b.directObject, g);
    if (b.lastComplement == b.directObject) b.lastComplement = g;
    return 1;
  }
  const char* adverb = adverbOf(adjective->text);
  if (!adverb) return 0;
  GenNode* g = genLiteralGroup(adverb, 'L', 0);
  if (GenNode* w = first(g)) w->source = adjective->source;
  append(b.K, g);
  return 1;
}

// XをYにする "make X Y": a bare noun with に beside the object of する names
// what the object is made (有効にする "make it valid"), not a place "in Y".
// 1 when the phrase was placed.
int resultativeNi(ClauseBuild& b, PrsNode* d) {
  if (!b.verb || b.verb->kind != GEN_WORD_VERB || !textIs(b.verb, "do") || !b.directObject) return 0;
  if (d->caseParticle != 259 || d->functionWordCount != 1 || d->bindingParticle || prsFirstDependent(d)) return 0;
  for (int k = 0; b.F && k < b.F->slotCount; ++k)
    if (b.F->slots[k].filler == d) return 0;
  GenNode* w = genPhraseWords(d);
  if (!w || !first(w)) return 0;
  b.verb->text = gMake.text;
  b.verb->englishWord = &gMake;
  GenNode* g = make(GEN_TAIL);
  append(g, w);
  genInsertAfter(b.directObject, g);
  if (b.lastComplement == b.directObject) b.lastComplement = g;
  return 1;
}

// A verbal noun with に under 失敗する or 成功する names what failed or
// succeeded: English says it with the noun's verb, "failed to get the
// property", "succeeded in loading the module", not "failed in the
// acquisition of the property". The group to place, or NULL.
GenNode* verbalNounComplement(const ClauseBuild& b, PrsNode* d) {
  if (!b.verb || b.verb->kind != GEN_WORD_VERB) return nullptr;
  const bool fail = textIs(b.verb, "fail");
  if (!fail && !textIs(b.verb, "succeed")) return nullptr;
  if (d->caseParticle != 259 || d->functionWordCount != 1 || d->bindingParticle || d->parallelParticle) return nullptr;
  // A clause under こと says what failed the same way: 取り除くことに失敗しました
  // "failed to remove", not "failed in a thing to remove".
  if (fail && nominalisedClause(d)) {
    PrsNode* clause = prsFirstDependent(d);
    clause->attached = 1;
    GenNode* g = make(GEN_TAIL);
    g->source = d;
    append(g, contentClause(clause, d, 4));
    return g;
  }
  GenNode* g = genVerbalNounPhrase(d, fail ? GEN_FORM_BASE : GEN_FORM_ING);
  if (g) genInsertBefore(first(g), word(GEN_WORD_LITERAL, fail ? "to" : "in"));
  return g;
}

// VN中に, a verbal noun with 中に (or 中) beside a predicate, is when it happens:
// "while": 作成中にエラーが発生しました "an error occurred while creating …",
// not "in the creation of …". The group to place, or NULL.
GenNode* whileVerbalNoun(PrsNode* d) {
  if (d->functionWordCount != 1 || (d->caseParticle != 0x135 && d->caseParticle != 0x14F)) return nullptr;
  if (d->phrase.funcCount != 1) return nullptr;
  const int at = d->phrase.funcPos[0];
  const int length = d->phrase.end - at;
  const char* text = hdlSourceText(at, length);
  if (!text) return nullptr;
  const bool naka = length == 2 && std::strncmp(text, "中", 2) == 0;
  if (!naka && !(length == 4 && std::strncmp(text, "中に", 4) == 0)) return nullptr;
  GenNode* g = genVerbalNounPhrase(d, GEN_FORM_ING);
  if (g) genInsertBefore(first(g), word(GEN_WORD_LITERAL, "while"));
  return g;
}

// VN を行う, a verbal noun as the object of 行う, is the noun's verb: "restore
// only data", not "perform the restoration only of data". The verb word of
// the clause takes the noun's verb and the group returned holds what follows
// it (the noun's object and phrases); NULL when the noun has no verb.
GenNode* performedVerbalNoun(const ClauseBuild& b, PrsNode* R) {
  static const char* const kPerform[] = {"perform", "do", "conduct"};
  if (!b.verb || b.verb->kind != GEN_WORD_VERB || !textIsOneOf(b.verb, kPerform)) return nullptr;
  const char* head = hdlSourceText(b.node->phrase.start, 6);
  if (!head || (std::strncmp(head, "行", 2) != 0 && std::strncmp(head, "おこな", 6) != 0)) return nullptr;
  // Only a plain を: a focus word on the noun (リンクのみ行う) stays with
  // the noun phrase.
  if (R->caseParticle != 258 || R->functionWordCount != 1 || R->bindingParticle || R->parallelParticle)
    return nullptr;
  GenNode* g = genVerbalNounPhrase(R, GEN_FORM_BASE);
  GenNode* vg = first(g);
  GenNode* w = first(vg);
  if (!w) return nullptr;
  b.verb->text = w->text;
  b.verb->englishWord = w->englishWord;
  genUnlink(vg);
  return g;
}

// A verb that English uses without an object where Japanese names none
// (応答しません "does not reply", 接続できません "cannot connect", 警告する
// "warn"): no "it" is supplied for its empty を slot. A verb of changing a
// thing's form or place goes without one too when the clause says from what
// or into what (から, に, へ): "cannot convert from an associative array".
bool standsWithoutObject(const ClauseBuild& b) {
  static const char* const kIntransitive[] = {"reply",    "respond", "answer", "connect", "disconnect",
                                              "reconnect", "wait",    "fail",   "succeed", "proceed",
                                              "agree",    "communicate", "log in", "log out", "login",
                                              "logout",   "function", "react",  "warn",    "inquire",
                                              "continue"};
  static const char* const kConverting[] = {"convert", "change", "switch", "transform", "migrate", "upgrade",
                                            "downgrade", "revert", "link", "move"};
  if (textIsOneOf(b.verb, kIntransitive)) return true;
  if (!textIsOneOf(b.verb, kConverting)) return false;
  for (PrsNode* d = prsFirstDependent(b.node); d; d = prsNextDependent(d))
    if (genIsNounClass(d) && !omitted(d) && (d->caseParticle == 259 || d->caseParticle == 261 || d->caseParticle == 263))
      return true;
  return false;
}

// A thing named with が and no を phrase beside it is what the verb tells
// about (処理が完了した, エラーが発生した): the English verb goes without an
// object, not "the processing completed it". A person with が keeps the
// supplied object (彼が書いた "he wrote it"), and so does a request.
bool thingSubjectWithGa(const ClauseBuild& b, const PrsSlot* objectSlot) {
  if (!b.F || !b.items || b.n <= 0 || (b.node->builderFlags & 0x8000)) return false;
  if (objectSlot->categoryCount > 0 && semCompatible(SEM_HUM, objectSlot->categories[0])) return false;
  PrsSlot* P = slotOf(b.F, b.items[0].caseNo);
  if (!P || P == objectSlot || !hasParticle(P, 257)) return false;
  PrsNode* R = P->filler;
  if (!R || omitted(R) || !genIsNounClass(R) || R->caseParticle != 257) return false;
  return !genRelativeCategoryFits(R, SEM_HUM) && !genRelativeCategoryFits(R, SEM_ORG);
}

// A thing named with は in the subject slot of a verb that can take an
// object, and no を phrase: the topic is what is acted on (TGA 画像はサポートしていません,
// この設定は変更できません). English says it with the passive and the topic
// as subject ("TGA images are not supported"), not "the image doesn't
// support it". A person or an organisation with は stays the agent.
bool thingTopicIsObject(const ClauseBuild& b, const PrsSlot* objectSlot) {
  if (!b.F || !b.items || b.n <= 0 || (b.node->builderFlags & (0x8000 | 0x4 | 0x8))) return false;
  if (b.state >= 1 && b.state <= 10) return false;  // finite clauses only
  if (objectSlot->categoryCount > 0 && semCompatible(SEM_HUM, objectSlot->categories[0])) return false;
  PrsSlot* P = slotOf(b.F, b.items[0].caseNo);
  if (!P || P == objectSlot || !hasParticle(P, 257)) return false;
  if (P->categoryCount > 0 && !semCompatible(SEM_HUM, P->categories[0]) && !semCompatible(SEM_ORG, P->categories[0]))
    return false;  // the verb takes things as subjects
  PrsNode* R = P->filler;
  if (!R || omitted(R) || !genIsNounClass(R) || R->caseParticle == 257 || R->bindingParticle != 513) return false;
  return !genRelativeCategoryFits(R, SEM_HUM) && !genRelativeCategoryFits(R, SEM_ORG);
}

// A potential made to happen (表示できるようにする, ロックできないようにする)
// says what is allowed or prevented, not what can be done: "allow the
// message to be shown", "prevent the screen from being locked", and with the
// clause's own subject as who is allowed, "allow the user to select a file";
// without an object, "allow logging in". Only a present "can" or "cannot"
// with a plain verb is recast.
void madePossible(ClauseBuild& b) {
  // The mark is on the potential, or on できる with a clause merged into it
  // (変更することができないようにする).
  const auto* merged =
      (b.node->relationFlags & 0x8) ? static_cast<const PrsNode*>(b.node->builderPointer) : nullptr;
  if (!((b.node->phrase.flags | (merged ? merged->phrase.flags : 0)) & PF_MADE_POSSIBLE)) return;
  // A question (ようにしますか) asks whether to do it, not what is allowed;
  // a かどうか (1557) choice names it. か is 1031 and 1556, ますか 8200.
  const bool whether = genHasFunctionCode(b.node, 1557, 1557);
  if (!b.VG || !b.K || ((b.VG->flags2 & GENV_QUESTION) && !whether) || genHasFunctionCode(b.node, 1031, 1031) ||
      genHasFunctionCode(b.node, 1556, 1556) || genHasFunctionCode(b.node, 8200, 8200))
    return;
  GenNode* modal = first(b.VG);
  GenNode* verb = next(modal);
  if (!modal || modal->kind != GEN_WORD_MODAL || !verb || verb->kind != GEN_WORD_VERB || next(verb)) return;
  const bool can = textIs(modal, "can");
  if (!can && !textIs(modal, "cannot") && !textIs(modal, "can't")) return;
  GenNode* party = b.subject ? first(b.subject) : nullptr;
  GenNode* partyWord = party ? first(party) : nullptr;
  if (!party || party->kind != GEN_NOUN_PHRASE || !partyWord || partyWord->marker >= GENM_SUPPLIED_SUBJECT)
    party = nullptr;
  GenNode* object = first(b.K);
  if (!object || object->kind != GEN_NOUN_PHRASE || object->caseRole != GEN_ROLE_OBJECT) object = nullptr;
  modal->kind = modal->letter = GEN_WORD_VERB;
  modal->text = can ? "allow" : "prevent";
  modal->englishWord = nullptr;
  b.VG->flags2 &= ~GENV_AUX_IN_FRONT;
  modal->flags2 &= ~GENV_AUX_IN_FRONT;
  // The verb keeps a group of its own, which word output gives its form.
  genUnlink(verb);
  GenNode* group = make(GEN_VERB_GROUP);
  group->source = b.node;
  append(group, verb);
  GenNode* at = b.K->head;
  const char* link = "";
  if (party) {
    // Who is allowed leaves the subject: "allow" has the omitted one's.
    genUnlink(party);
    genSetObjectRole(party);
    at = genInsertAfter(at, party);
    b.subject->person = b.C->person = 0;
    b.subject->number = b.C->number = 2;
    link = can ? "to" : "from";
    verb->verbForm = can ? GEN_FORM_BASE : GEN_FORM_ING;
  } else if (object) {
    at = object;
    link = can ? "to be" : "from being";
    verb->verbForm = GEN_FORM_PP;
  } else {
    verb->verbForm = GEN_FORM_ING;
  }
  if (link[0]) at = genInsertAfter(at, word(GEN_WORD_LITERAL, link));
  group->verbForm = verb->verbForm;
  genInsertAfter(at, group);
}

// AがBすることを許可する "allow A to B": a verb that allows with a clause
// nominalised by こと as its を object. The party allowed is the clause's own
// が subject or, where the analysis gave that noun to the allowing verb, the
// が noun before the clause; then the allowing verb's subject slot is given
// back in subjectSlot, to be left empty.
struct Permission {
  PrsNode* object;
  PrsNode* party;
  PrsSlot* subjectSlot;
};

// A predicate in the passive (れる, られる).
bool passive(const PrsNode* node) {
  const int lead = static_cast<unsigned short>(node->builderData[0]);
  return (lead >= 4097 && lead <= 4101) || genHasFunctionCode(node, 4097, 4101);
}

Permission permission(const ClauseBuild& b) {
  Permission p{};
  const WordEnglish* verb = nullptr;
  for (int i = 0; i < b.n && !verb; ++i)
    if (b.items[i].caseNo == 0 && genItemLetter(&b.items[i]) == 'G') verb = &b.items[i];
  if (!verb || !verb->info || !verb->info->text) return p;
  if (std::strcmp(verb->info->text, "permit") != 0 && std::strcmp(verb->info->text, "allow") != 0) return p;
  // Passive (許可されている): what is allowed is the subject.
  if (passive(b.node)) return p;
  PrsSlot* object = nullptr;
  PrsSlot* subject = nullptr;
  for (int k = 0; b.F && k < b.F->slotCount && k < kPrsSlotMax; ++k) {
    PrsSlot& slot = b.F->slots[k];
    if (!slot.filler || omitted(slot.filler)) continue;
    if (!object && hasParticle(&slot, 258) && nominalisedClause(slot.filler)) object = &slot;
    else if (!subject && hasParticle(&slot, 257)) subject = &slot;
  }
  if (!object) return p;
  PrsNode* noun = object->filler;
  PrsNode* clause = lastDependent(noun);
  if (!clause) return p;
  PrsFrame* f = genChosenFrame(clause);
  for (int k = 0; f && k < f->slotCount && k < kPrsSlotMax; ++k) {
    PrsNode* filler = f->slots[k].filler;
    if (filler && !omitted(filler) && filler != noun && filler->copiedFrom != noun && filler->head == clause &&
        hasParticle(&f->slots[k], 257)) {
      p.party = filler;
      break;
    }
  }
  p.object = noun;
  if (p.party || !subject || subject->filler->phrase.end > clause->phrase.start) return p;
  for (PrsNode* d = prsFirstDependent(clause); d; d = prsNextDependent(d))
    if (d->phrase.start < subject->filler->phrase.end) return p;
  p.party = subject->filler;
  p.subjectSlot = subject;
  return p;
}

// "X to V" of a permission: the party as a plural bare noun (what is allowed
// is allowed to any of them), then the clause as a to-infinitive; without a
// party the clause's gerund ("allow connecting a device").
void permittedClause(ClauseBuild& b, PrsNode* clause) {
  if (!b.permitParty) {
    GenNode* m = contentClause(clause, b.permitObject, 3);
    appendK(b, m);
    noteComplement(b, m);
    return;
  }
  b.permitParty->attached = 1;
  GenNode* party = genNounPhrase(b.permitParty, nullptr, GEN_ROLE_OBJECT, 3, 2, nullptr, 0, 0, nullptr, 0, 0);
  appendK(b, party);
  noteComplement(b, party);
  appendK(b, contentClause(clause, b.permitObject, 4));
}

// One pure slot reference of the equivalent.
void slotReference(ClauseBuild& b, const WordEnglish* item, GenNode* poss) {
  int k = item->caseNo;
  PrsSlot* P = slotOf(b.F, k);
  if (!P) return;
  PrsNode* R = P->filler;
  bool objectSlot = hasParticle(P, 258);
  int S = genItemFirstCode(item);
  if (genItemHasCode(item, 14)) poss = genPossessiveOf(k < 10 ? b.slotSubject[k] : nullptr, R);
  GenNode* prep = k < 10 ? b.slotPrep[k] : nullptr;
  bool prepText = prep && prep->text && prep->text[0];
  PrsNode* nominaliser = nullptr;
  // Before a comma と is the conditional "when", not a quote: the clause is
  // given back to be placed as a free adverbial clause and the slot is empty.
  if (R && !omitted(R) && genIsPredicateClass(R) && quotedClause(R) && R->punctuationCode == 3073) {
    R->attached = 0;
    R = nullptr;
  }
  if (R) {
    if (hasParticle(P, 259)) b.node->relationFlags |= 0x2000000;
    R->attached = 1;
    if (!omitted(R)) {
      if (genIsNounClass(R) && ((R->relationFlags & 0x10) || nominalisedClause(R))) {
        nominaliser = R;
        R = lastDependent(R);
        if (!R) return;
        if (nominaliser == b.permitObject) {
          permittedClause(b, R);
          return;
        }
        if (S == 0) S = 1;
      } else if (genIsNounClass(R) && (R->relationFlags & 0x2) &&
                 (R->caseParticle == 260 || R->caseParticle == 263 || R->caseParticle == 267)) {
        R->attached = 0;
        R->relationFlags |= 0x400000;
        return;
      }
      if (isClauseCode(S)) {
        if (S == 1 || S == 3 || S == 4 || S == 17) b.itFlag = true;
        if (S == 44) b.K->flags |= 0x80000;
        if (prepText) appendK(b, prep);
        int row = R->relationType == 5 ? 9 : clauseRowFor(S);
        GenNode* m = contentClause(R, nominaliser, row);
        appendK(b, m);
        noteComplement(b, m);
        return;
      }
      if (S == 7) {
        GenNode* m = genSentence(R, 9);
        appendK(b, m);
        noteComplement(b, m);
        return;
      }
      if (genIsNounClass(R)) {
        GenNode* phrase = nullptr;
        if (prepText) {
          genPrepLead(R, b.cursor);
          appendK(b, prep);
          phrase = poss ? poss : nounPhraseOf(b, R, GEN_ROLE_OBJECT, item);
          appendK(b, phrase);
          noteComplement(b, phrase);
        } else if (S != 21) {
          genPrepLead(R, b.cursor);
          if (R->relation == 16) {
            if (R->caseParticle <= 256) {
              phrase = nounPhraseOf(b, R, GEN_ROLE_COMPLEMENT, item, b.subject && b.subject->number == 2 ? 2 : 0);
              genMarkAgentWord(phrase);
            } else {
              phrase = genPrepPhrase(R, P, nullptr, 0);
            }
          } else if (!poss && objectSlot && genSharedTopic(b.node, nullptr) == R) {
            phrase = genObjectPronoun(nullptr);
          } else if (!(objectSlot && !poss && (phrase = performedVerbalNoun(b, R)))) {
            phrase = poss ? poss : nounPhraseOf(b, R, GEN_ROLE_COMPLEMENT, item);
          }
          if (phrase && b.cursor && b.cursor->kind == 77 && genIsLonePronoun(phrase)) {
            genInsertBefore(b.cursor, phrase);
            b.lastComplement = b.cursor;
          } else {
            appendK(b, phrase);
          }
          if (objectSlot && !b.directObject) b.directObject = phrase;
          else noteComplement(b, phrase);
        } else {
          phrase = genPrepPhrase(R, P, poss, 0);
          appendK(b, phrase);
        }
        b.agent = genAgentFlags(b.agent, phrase, R, P);
        return;
      }
      if (genIsPredicateClass(R)) {
        // A clause quoted with と that fills a slot is what is said or
        // thought: a that-clause, which no preposition stands before.
        if (quotedClause(R)) {
          GenNode* m = genSentence(R, 2);
          appendK(b, m);
          noteComplement(b, m);
          return;
        }
        if (prepText) appendK(b, prep);
        int v = 0;
        int second = (R->state >> 8) & 0xFF;
        if ((second == 2 || second == 3) && b.subject) v = (b.subject->flags & 0x400) ? 2 : (b.subject->flags & 0x100) ? 8 : 0;
        GenNode* m = genSentence(R, v);
        appendK(b, m);
        noteComplement(b, m);
        return;
      }
      int cls = nodeClass(R);
      if (cls == 26 || cls == 48) appendK(b, genPhraseWords(R));
      return;
    }
    // An omitted noun filler keeps a placeholder.
    GenNode* holder = poss ? poss : genOmittedGroup253();
    if (prepText) {
      appendK(b, prep);
      appendK(b, holder);
      noteComplement(b, holder);
    } else {
      appendK(b, holder);
      if (objectSlot && !b.directObject) b.directObject = holder;
    }
    b.agent = genAgentFlags(b.agent, holder, R, P);
    return;
  }
  // No filler.
  int f = b.node->builderFlags;
  bool optional = P->optionalCode != 0;
  bool clauseS = S == 1 || S == 2 || S == 3 || S == 4 || S == 6 || S == 7 || S == 17 || S == 18 || S == 21;
  // A copula's missing complement stays empty: "X is it" says nothing.
  const bool copula = b.verb && b.verb->kind == GEN_WORD_BE;
  if (!optional && b.supplyObjects && !prep && !clauseS && !(f & 0x4) && !(f & 0x8) && !copula &&
      !(objectSlot && (thingSubjectWithGa(b, P) || standsWithoutObject(b)))) {
    if (objectSlot && thingTopicIsObject(b, P)) {
      b.topicObject = true;
      return;
    }
    int c = P->categoryCount > 0 ? P->categories[0] : 0;
    const char* text = nullptr;
    if (c == SEM_HUM) text = ((f & 0x8000) || (b.node->nodeFlags & 0x40000) || b.state == 10) ? "me" : "you";
    GenNode* phrase = poss ? poss : genObjectPronoun(text);
    if (b.cursor && b.cursor->kind == 77 && genIsLonePronoun(phrase)) {
      genInsertBefore(b.cursor, phrase);
    } else {
      appendK(b, phrase);
    }
    if (objectSlot && !b.suppliedObject) b.suppliedObject = phrase;
    else if (!b.suppliedComplement) b.suppliedComplement = phrase;
    return;
  }
  // The preposition of an empty slot passes to the filled slot after it.
  if (prepText && nextSlotTakesPreposition(b, item)) {
    b.slotPrep[item[1].caseNo] = prep;
    prep = nullptr;
  }
  if (b.cursor && b.cursor->kind == GEN_WORD_PREPOSITION) {
    GenNode* before = genUnlink(b.cursor);
    b.cursor = before;
  } else if (b.cursor && b.cursor->kind == GEN_WORD_NONE && textIs(b.cursor, "that")) {
    GenNode* before = genUnlink(b.cursor);
    b.cursor = before;
  }
  if (!b.passiveCandidate && ((f & 0x4) || (f & 0x8)) && (hasParticle(P, 257))) {
    int c = P->categoryCount > 0 ? P->categories[0] : 0;
    b.passiveCandidate = c == SEM_HUM ? genSubjectPronoun(nullptr, 0) : genSubjectPronoun("it", 1);
  }
}

// The time or place list a free phrase belongs to: 1 time, 2 place, 0 none.
int timeOrPlace(PrsNode* d) {
  PrsFrame* f = genChosenFrame(d);
  if (d && !genIsNounClass(d) && f && f->prepositionalMark) {
    for (PrsNode* e = prsFirstDependent(d); e; e = prsNextDependent(e))
      if (genIsNounClass(e)) {
        f = genChosenFrame(e);
        break;
      }
  }
  if (!f) return 0;
  for (int i = 0; i < f->categoryCount; ++i)
    if (f->categories[i] > 0 && semCompatible(SEM_TIM, f->categories[i])) return 1;
  for (int i = 0; i < f->categoryCount; ++i)
    if (f->categories[i] > 0 && semCompatible(SEM_LOC, f->categories[i])) return 2;
  return 0;
}

GenNode* comma() { return word(GEN_WORD_LITERAL, ","); }

// A clause of time or condition that the Japanese gives no subject, under a
// main clause that has none either, reads as a participle: "when installing
// a directory, ...", "create it if not existing". A pronoun supplied for it
// ("when it installs") would name something the Japanese does not. Only a
// plain verb (with do-support for "not") turns; "be", auxiliaries and
// modals keep the finite clause.
void participleClause(ClauseBuild& b, GenNode* mx, GenNode* mclause) {
  if (!mx || !mx->text || !mclause || mclause->kind != GEN_CLAUSE || !b.subject) return;
  GenNode* mainFirst = first(b.subject);
  GenNode* mw = mainFirst;
  while (mw && !isWord(mw) && mw->kind != GEN_EMPTY) mw = first(mw);
  const bool mainOmitted = (b.subject->flags & 0x80) || (mainFirst && mainFirst->marker == GENM_OMITTED_SUBJECT) ||
                           (mw && mw->marker == GENM_OMITTED_SUBJECT);
  if (!mainOmitted) return;
  static const char* const kWords[] = {"when", "whenever", "while", "before", "after", "if"};
  if (!textIsOneOf(mx, kWords)) return;
  GenNode* subject = first(mclause);
  GenNode* vg = subject ? next(subject) : nullptr;
  if (!subject || subject->kind != GEN_SUBJECT || !vg || vg->kind != GEN_VERB_GROUP) return;
  GenNode* np = first(subject);
  if (!np || next(np)) return;
  GenNode* pronoun = np;
  while (pronoun && !isWord(pronoun)) pronoun = first(pronoun);
  if (!pronoun || (pronoun->marker != GENM_SUPPLIED_SUBJECT && !(pronoun->marker == GENM_IT && !pronoun->englishWord))) return;
  if (vg->flags2 & (GENV_REQUEST | GENV_QUESTION)) return;
  GenNode* w1 = first(vg);
  GenNode* w2 = w1 ? next(w1) : nullptr;
  GenNode* w3 = w2 ? next(w2) : nullptr;
  GenNode* verb = nullptr;
  if (w1 && w1->kind == GEN_WORD_VERB && !w2 && !(vg->flags2 & GENV_AUX_IN_FRONT)) {
    verb = w1;
  } else if (w1 && w1->kind == GEN_WORD_DO && w2 && textIs(w2, "not") && w3 && w3->kind == GEN_WORD_VERB && !next(w3)) {
    genUnlink(w1);  // "not existing"
    verb = w3;
  } else if (w1 && w1->kind == GEN_WORD_BE && w1->verbForm != GEN_FORM_PAST && w2 && w2->kind == GEN_WORD_VERB &&
             w2->verbForm == GEN_FORM_ING && !w3) {
    genUnlink(w1);  // a progressive: "when reading"
    verb = w2;
  }
  if (!verb || !verb->text || !verb->text[0]) return;
  verb->verbForm = GEN_FORM_ING;
  vg->verbForm = GEN_FORM_ING;
  pronoun->text = "";
}

// A purpose with "so that" tells what is made possible: English puts "can"
// before a verb group that has no auxiliary of its own ("so that he can
// read it", not "so that he reads it"), "could" under a past main clause.
void soThatCan(ClauseBuild& b, int requestType) {
  if (requestType != 0 || !b.X || !textIs(b.X, "so that") || !b.VG) return;
  if (b.VG->flags2 & (GENV_AUX_IN_FRONT | GENV_NEGATED | GENV_REQUEST | GENV_QUESTION)) return;
  GenNode* v = first(b.VG);
  while (v && !isWord(v)) v = next(v);
  if (!v || !(v->kind == GEN_WORD_VERB || v->kind == GEN_WORD_BE) || !v->text || !v->text[0]) return;
  const PrsNode* gov = b.node->head;
  const bool past = gov && toldInThePast(gov);
  v->verbForm = GEN_FORM_BASE;  // the modal carries the tense
  GenNode* modal = genPrependModal(v, past ? "could" : "can");
  modal->source = b.node;
  b.VG->flags2 |= GENV_AUX_IN_FRONT;
  b.VG->verbForm = GEN_FORM_PRESENT;
}

// The direct object of a passive clause that may stand as its subject: a
// noun phrase of a filled object slot still in the complement. Placeholders
// (the gap of a relative clause, an omitted filler) stay where they are.
// Takes the supplied object out of the clause.
void dropSuppliedObject(ClauseBuild& b) {
  if (!b.suppliedObject) return;
  GenNode* before = genUnlink(b.suppliedObject);
  if (b.cursor == b.suppliedObject) b.cursor = before;
  if (b.lastComplement == b.suppliedObject) b.lastComplement = before;
  if (b.firstComplement == b.suppliedObject) b.firstComplement = nullptr;
  b.suppliedObject = nullptr;
}

GenNode* promotableObject(const ClauseBuild& b) {
  GenNode* o = b.directObject;
  if (!o || o->kind != GEN_NOUN_PHRASE || !genOwnerOf(o) || !o->source) return nullptr;
  if (o->marker == GENM_PLACEHOLDER_OBJECT || o->marker == GENM_SUPPLIED_OBJECT) return nullptr;
  for (GenNode* w = o; w; w = first(w)) {
    if (w->marker == GENM_PLACEHOLDER_OBJECT || w->marker == GENM_SUPPLIED_OBJECT || w->kind == GEN_EMPTY) return nullptr;
    if (isWord(w)) return (w->text && w->text[0]) ? o : nullptr;
  }
  return nullptr;
}

GenNode* firstWord(GenNode* n) {
  while (n && !isWord(n)) n = first(n);
  return n;
}

// After a verb of liking or disliking a countable noun with "a" names its
// kind, and English says the kind in the plural: "I like cats", "she hates
// big dogs", not "I like a cat".
void genericObjectOfLiking(ClauseBuild& b) {
  static const char* const kVerbs[] = {"like", "dislike", "love", "hate", "prefer"};
  const bool liking = textIsOneOf(b.verb, kVerbs);
  // The liked thing may be the verb's を object or its second が phrase.
  GenNode* np = b.directObject ? b.directObject : b.firstComplement;
  if (!liking || !np || np->kind != GEN_NOUN_PHRASE) return;
  GenNode* a = nullptr;
  GenNode* noun = nullptr;
  for (GenNode* c = first(np); c; c = next(c)) {
    if (c->kind == GEN_WORD_A) a = c;
    else if (c->kind == GEN_WORD_NOUN) noun = c;
  }
  if (!a || !noun || noun->number == 2 || noun->countability == 2 || (noun->flags & 0x2000)) return;
  genUnlink(a);
  noun->number = 2;
  np->number = 2;
}

// The adjective that heads the complement group ("incorrect" of "is
// incorrect", "too large"), itself or in its first group, after degree
// words; a phrase word without part of speech ("too long") stands for one.
// None when the complement is a noun or a place ("is in the file").
GenNode* complementAdjective(GenNode* group, int depth = 0) {
  for (GenNode* c = group ? first(group) : nullptr; c; c = next(c)) {
    if (c->kind == GEN_WORD_GROUP || c->kind == GEN_WORD_LITERAL_L) continue;
    if (c->kind == GEN_WORD_ADJECTIVE || (c->kind == GEN_WORD_NONE && c->text && c->text[0])) return c;
    if (depth == 0 && (c->kind == GEN_TAIL || c->kind == GEN_ADJECTIVE_GROUP)) return complementAdjective(c, 1);
    return nullptr;
  }
  return nullptr;
}

// A statement about a thing named with が reports on the one in question:
// its state, a failure, what became of it ("The password is incorrect",
// "The file was not found", "the screen closes"). A predicate that brings
// its subject in (existence, appearance, a need, what was made or found)
// keeps "a": "A new version is available", "An error occurred". A person
// takes "the" only where the statement describes or negates.
void definiteReportedSubject(const ClauseBuild& b, const ConnectiveRow* R) {
  if (gGen.headline || !b.subject || !b.verb) return;
  // A condition or a reason reports on the thing too ("if the file is not
  // found", "because the value is invalid"); other nested clauses do not.
  static const char* const kAdverbial[] = {"when", "if", "because", "since", "unless", "although", "while",
                                           "once", "until", "after", "before"};
  const bool adverbial = gGen.depth == 2 && (attrRowHas211(R) || textIsOneOf(b.X, kAdverbial));
  if (gGen.depth != 1 && !adverbial) return;
  GenNode* np = first(b.subject);
  if (!np || np->kind != GEN_NOUN_PHRASE || next(np) || !np->source || np->source->caseParticle != 257) return;
  static const char* const kBringingIn[] = {"occur", "happen", "appear", "arise", "emerge", "exist", "come",
                                            "remain", "create", "generate", "make", "produce", "add", "find",
                                            "detect", "discover", "receive", "get", "require", "need",
                                            "display", "show", "include", "contain", "expect",
                                            "specify", "send", "give"};
  static const char* const kBroughtIn[] = {"required", "necessary", "needed", "available", "possible",
                                           "present", "found", "missing", "included", "contained",
                                           "displayed", "shown", "created", "generated", "added",
                                           "detected", "received", "produced", "expected", "specified",
                                           "sent", "given"};
  const bool negated = (b.VG->flags2 & GENV_NEGATED) != 0;
  const bool isBe = b.verb->kind == GEN_WORD_BE;
  GenNode* adjective = isBe ? complementAdjective(b.K) : nullptr;
  // Where it is, and how much of it there is, bring it in after "there":
  // "there is no file", "there is not enough memory". What it is not is
  // said of the one in question: "the type is not a class".
  GenNode* complement = isBe ? first(b.K) : nullptr;
  const bool notWhat = negated && complement && complement->kind == GEN_NOUN_PHRASE && !next(complement);
  if (isBe && !notWhat && (!adjective || textIs(adjective, "sufficient") || textIs(adjective, "enough"))) return;
  if (!negated) {
    if (textIsOneOf(b.verb, kBringingIn) || textIsOneOf(adjective, kBroughtIn)) return;
  }
  const bool person = genRelativeCategoryFits(np->source, SEM_HUM) || genRelativeCategoryFits(np->source, SEM_ORG);
  if (person && !negated && !adjective) return;
  genMakeDefinite(np);
}

// The weather of a time told with the time as topic (今日は暑いです,
// 昨日は寒かった) is "it": "it is hot today", the time after the
// complement. Only adjectives of weather and temperature: a busy day is
// someone's.
void weatherOfATime(ClauseBuild& b) {
  static const char* const kWeather[] = {"hot", "cold", "warm", "cool", "chilly", "humid", "muggy",
                                         "sunny", "cloudy", "rainy", "windy", "snowy"};
  if (gGen.headline || !b.subject || !b.verb || b.verb->kind != GEN_WORD_BE || !b.K) return;
  GenNode* np = first(b.subject);
  if (!np || np->kind != GEN_NOUN_PHRASE || next(np) || !np->source || np->source->bindingParticle == 0) return;
  // A time counted from now takes no preposition (today, yesterday); a
  // season would need one ("in summer").
  static const char* const kFromNow[] = {"today", "yesterday", "tomorrow", "tonight"};
  GenNode* time = genNpFirstChild(np);
  if (!time || time->kind != GEN_WORD_NOUN || next(time) || !time->text) return;
  if (!textIsOneOf(time, kFromNow) && !genIsRelativeTime(time->text) && std::strncmp(time->text, "this ", 5) != 0)
    return;
  if (!genRelativeCategoryFits(np->source, SEM_TIM)) return;
  if (!textIsOneOf(complementAdjective(b.K), kWeather)) return;
  genUnlink(np);
  np->caseRole = 0;
  append(b.K, np);
  GenNode* it = genItPronoun("it");
  appendSubject(b.subject, it);
  b.subject->countability = it->countability;
}

// A request, or a report of a completed action that shows no subject (a
// message: "Saved the file."), acts on what reader and program have at
// hand: its objects are definite. So does the reader acting in a condition
// ("when you change the setting"). A verb of coming upon something
// introduces it instead ("Detected an error", "Received a message").
bool objectsAtHand(const ClauseBuild& b, const ConnectiveRow* R) {
  if (!b.subject || !b.verb) return false;
  static const char* const kFinding[] = {"detect", "find", "discover", "encounter", "receive", "get",
                                         "suppose", "expect", "meet", "see"};
  if (textIsOneOf(b.verb, kFinding)) return false;
  const int f = b.node->builderFlags;
  if (gGen.depth == 1) return (b.subject->flags & 0x80) && (f & (0x400 | 0x8000));
  const int mode = genSubjectMode();
  GenNode* sw = firstWord(b.subject);
  return mode >= 3 && mode <= 6 && attrRowHas211(R) && sw && sw->marker == GENM_SUPPLIED_SUBJECT && textIs(sw, "you");
}

// The verb group says "cannot" (できない): a negation, though its verb is not
// marked negated.
bool cannotIn(GenNode* vg) {
  for (GenNode* c = first(vg); c; c = next(c))
    if (textIs(c, "cannot") || textIs(c, "can't") || ((c->flags2 & kGenWordNegated) && c->kind == GEN_WORD_MODAL))
      return true;
  return false;
}

// An adverb of how often (always, never, often ...) alone in its group: with
// no position of its own from the dictionary it stands before the verb, as
// English puts it ("always use the old files"), not at the clause's end.
bool frequencyAdverb(GenNode* group) {
  static const char* const kHowOften[] = {"always", "never",      "often",     "usually", "sometimes",
                                          "seldom", "rarely",     "frequently", "generally", "normally",
                                          "already"};
  GenNode* w = firstWord(group);
  if (!w || w == group || next(w)) return false;
  return textIsOneOf(w, kHowOften);
}

// A verb that English never gives an object (exist, occur ...) whose を
// slot the は-topic took (X は既に存在します), with no subject of its own:
// the topic is its subject ("X already exists", not "already exist X").
void topicOfIntransitive(ClauseBuild& b) {
  static const char* const kNoObject[] = {"exist", "occur", "happen", "appear", "arise", "emerge"};
  const bool intransitive = textIsOneOf(b.verb, kNoObject);
  GenNode* o = b.directObject;
  GenNode* sf = first(b.subject);
  if (!intransitive || !o || o->kind != GEN_NOUN_PHRASE || !o->source || o->source->bindingParticle != 513 || !sf ||
      next(sf) || sf->kind != GEN_EMPTY || sf->marker != GENM_OMITTED_SUBJECT)
    return;
  genUnlink(o);
  if (b.lastComplement == o) b.lastComplement = nullptr;
  if (b.firstComplement == o) b.firstComplement = nullptr;
  b.directObject = nullptr;
  genUnlink(sf);
  append(b.subject, o);
  genSetSubjectRole(b.subject);
  b.subject->person = o->person ? o->person : 3;
  b.subject->number = o->number;
  b.subject->countability = o->countability;
}

// The verb group's auxiliaries, tense and request form.
void genClauseRequest(GenNode* vg, PrsNode* node, int subjectOmitted, int requestType, int verbKind,
                      int passiveTransfer) {
  genRequest(vg, node, subjectOmitted, requestType, verbKind, passiveTransfer);
}

// The verb item of a bare verb stem: its only English word, the rest being
// references to its slots.
const WordEnglish* stemVerbItem(PrsNode* stem) {
  int n = 0;
  const WordEnglish* items = completeItems(genChosenEquiv(stem), genChosenFrame(stem), &n);
  const WordEnglish* verb = nullptr;
  for (int i = 0; items && i < n; ++i) {
    if (!items[i].info) continue;
    if (verb || items[i].caseNo != 0 || genItemLetter(&items[i]) != 'G') return nullptr;
    verb = &items[i];
  }
  return verb && verb->info->text && !std::strchr(verb->info->text, ' ') ? verb : nullptr;
}

// A conjunction whose only dependent is a bare verb stem with no dependents
// of its own (削除または変更する): the stem is a second verb of the clause.
bool joinedStem(PrsNode* conjunction) {
  PrsNode* stem = prsFirstDependent(conjunction);
  if (!stem || prsNextDependent(stem) || prsFirstDependent(stem) || stem->partText) return false;
  if (stem->phrase.cls != 33 || (stem->phrase.flags & 0xA) != 0xA || stem->phrase.funcCount != 0 ||
      stem->phrase.connForm != 0 || stem->principalFunctionWord)
    return false;
  return stemVerbItem(stem) != nullptr;
}

GenNode* joinedVerbWord(PrsNode* stem) {
  GenNode* v = itemWord(stem, stemVerbItem(stem));
  v->kind = GEN_WORD_VERB;
  v->marker = GENM_COORD_VERB;
  return v;
}

}  // namespace

GenNode* genMainClause(PrsNode* node, GenNode* X) {
  ClauseBuild b;
  std::memset(static_cast<void*>(&b), 0, sizeof b);
  b.node = node;
  b.X = X;
  int f = node->builderFlags;
  int s = node->nodeFlags;
  const ConnectiveRow* R = rowOf(X);

  // Form and state.
  b.u = X ? X->connectiveClass : 0;
  b.supplyObjects = !(b.u == 2 || b.u == 12 || b.u == 13);
  b.state = b.u == 2 ? 1 : b.u;
  b.topic = (f & 0x400) ? 2 : 0;

  // Clause and verb group.
  b.C = make(GEN_CLAUSE);
  b.C->source = node;
  b.VG = make(GEN_VERB_GROUP);
  b.VG->templateText = node->partText;
  b.VG->source = node;
  append(b.C, b.VG);
  for (PrsNode* d = prsFirstDependent(node); d; d = prsNextDependent(d)) d->attached = 0;
  genPolarityFlags(node);
  f = node->builderFlags;

  // Frame fillers are taken by the items.
  b.F = genChosenFrame(node);
  if (b.F)
    for (int k = 0; k < b.F->slotCount; ++k)
      if (b.F->slots[k].filler) b.F->slots[k].filler->attached = 1;

  // Subject mode for this clause.
  int savedMode = gGen.subjectMode;
  PrsNode* savedNounNode = gGen.nounPhraseNode;
  int inForce = genSubjectMode();
  // Mode 2 (a relative clause) shapes this clause's own missing subject
  // only: the clauses nested in it go back to the option's mode.
  const bool passiveGap = savedMode == 2;
  if (savedMode == 2) gGen.subjectMode = 0;
  if (!(inForce >= 3 && inForce <= 6) && node->markKind == 15) gGen.subjectMode = 3;

  // Items of the equivalent.
  if (!node->partText) b.items = completeItems(genChosenEquiv(node), b.F, &b.n);
  int from = 0;
  const Permission permit = permission(b);
  b.permitObject = permit.object;
  b.permitParty = permit.party;
  PrsNode* const permitSubject = permit.subjectSlot ? permit.subjectSlot->filler : nullptr;
  if (permit.subjectSlot) permit.subjectSlot->filler = nullptr;

  // Subject.
  if (b.n > 0) {
    if (b.state == 4 || b.state == 7) {
      b.subject = genSubjectGroup(0, nullptr, node, 0, b.F, X, b.topic, 0);
      b.C->flags |= 0x80;
    }
    int i = 1;
    while (i < b.n && genItemLetter(&b.items[i]) != 'G') ++i;
    if (i < b.n) {
      if (!b.subject) {
        int beFlag = 0, complementCode = 0;
        if ((b.items[i].info && b.items[i].info->text &&
                                    std::strcmp(b.items[i].info->text, "be") == 0 && i + 1 < b.n)) {
          beFlag = 1;
          const WordEnglish& after = b.items[i + 1];
          if (genItemLetter(&after) == 'K' && after.generationCount > 0) complementCode = after.generation[0];
        }
        if (passiveGap) gGen.subjectMode = 2;
        b.subject = genSubjectGroup(i, b.items, node, beFlag, b.F, X, b.topic, complementCode);
        if (passiveGap) gGen.subjectMode = 0;
        if (b.subject->flags & 0x80) {
          b.C->flags |= 0x80;
          int gov = node->head ? node->head->relationFlags : 0;
          if ((b.u == 1 || b.u == 2 || b.u == 12) && !((gov & 0x8000000) && (gov & 0x20))) {
            b.state = 4;
            b.request17 = true;
            if (X) X->text = "";
          }
        }
        if (b.subject->flags & 0x200) {
          b.setAside = b.subject;
          b.subject = genDummySubjectGroup("it");
        }
      }
      from = i;
      int k0 = b.items[0].caseNo;
      if (k0 >= 1 && k0 <= 9) b.slotSubject[k0] = b.subject;
    } else {
      from = 0;
      if (!b.subject) {
        b.subject = genSubjectGroup(0, nullptr, node, 0, b.F, X, b.topic, 0);
        b.C->flags |= 0x80;
        b.state = 7;
      }
    }
    if (gGen.depth >= 0 && gGen.depth < kGenDepthEntries && !gGen.depthSubject[gGen.depth])
      gGen.depthSubject[gGen.depth] = b.subject;
    genInsertBefore(b.VG, b.subject);
  }

  // The verb word.
  const WordEnglish* verbItem = nullptr;
  if (from < b.n && b.items[from].caseNo == 0 &&
      (genItemLetter(&b.items[from]) == 'G' || genItemLetter(&b.items[from]) == 'F')) {
    verbItem = &b.items[from];
    b.verb = itemWord(node, verbItem);
    node->verbItem = const_cast<WordEnglish*>(verbItem);
    if (genItemHasCode(verbItem, 54)) b.C->flags |= 0x100000;
    ++from;
  }
  if (!b.verb) b.verb = genEmptyBaseWord();
  // A label that permits (インストールを許可する) says "allow", as does a
  // permission of an action.
  const bool label = b.subject && (b.subject->flags & 0x80) && !passive(node);
  if ((b.permitObject || label) && textIs(b.verb, "permit")) {
    b.verb->text = "allow";
    b.verb->englishWord = nullptr;
  }
  GenNode* beRest = nullptr;
  if (verbItem && genItemLetter(verbItem) == 'G' && b.verb->text && std::strncmp(b.verb->text, "be ", 3) == 0 &&
      b.verb->text[3]) {
    // A verb written "be able", "be made": "be" takes tense, negation and
    // agreement, the rest follows it as it is.
    const char* rest = b.verb->text + 3;
    // "be able" needs an agent: a thing or an action as subject ("the
    // transfer", "the initialization") is possible, not able.
    if (std::strcmp(rest, "able") == 0 && b.n > 0 && b.subject) {
      PrsSlot* subjectSlot = slotOf(b.F, b.items[0].caseNo);
      PrsNode* who = subjectSlot ? subjectSlot->filler : nullptr;
      bool alone = true;  // "I can do English": a person in another slot is the agent
      for (int k = 0; who && k < b.F->slotCount; ++k)
        if (b.F->slots[k].filler && b.F->slots[k].filler != who) alone = false;
      for (PrsNode* d = prsFirstDependent(node); who && d; d = prsNextDependent(d))
        if (d != who && genIsNounClass(d)) alone = false;
      if (who && alone && genIsNounClass(who) && !genRelativeCategoryFits(who, SEM_HUM) &&
          !genRelativeCategoryFits(who, SEM_ORG))
        rest = "possible";
    }
    beRest = word(GEN_WORD_LITERAL, rest);
    beRest->source = node;
    b.verb->text = "be";
    b.verb->englishWord = nullptr;
  }
  if (textIs(b.verb, "be")) {
    b.verb->kind = GEN_WORD_BE;
    if (from < b.n && genItemHasCode(&b.items[from], 54)) b.C->flags |= 0x100000;
  } else if (verbItem && genItemLetter(verbItem) == 'F') {
    b.verb->kind = GEN_WORD_MODAL;
  } else if (verbItem) {
    b.verb->kind = GEN_WORD_VERB;
  }
  append(b.VG, b.verb);
  if (beRest) append(b.VG, beRest);
  bool haveVerb = verbItem != nullptr;
  bool isBe = b.verb->kind == GEN_WORD_BE;
  if (objectsAtHand(b, R)) b.topic = 3;

  // Complement group.
  b.K = make(GEN_COMPLEMENT);
  genInsertAfter(b.VG, b.K);
  b.cursor = b.K->head;

  // The remaining items.
  for (int i = from; i < b.n; ++i) {
    const WordEnglish* item = &b.items[i];
    GenNode* poss = possessorFor(b, item);
    int k = item->caseNo;
    if (k > 0 && item->info) {
      int letter = genItemLetter(item);
      if (letter == 'N' || letter == 96) {
        GenNode* w = itemWord(node, item);
        w->kind = GEN_WORD_PREPOSITION;
        w->letter = 'N';
        if (k < 10 && !((s & 0x40000000) && !(b.setAside && (b.setAside->flags & 0x200)))) b.slotPrep[k] = w;
        continue;
      }
      if (letter == 'A') {
        PrsSlot* slot = slotOf(b.F, k);
        PrsNode* synthetic = prsMakeWordNode(item->info, item->generationCount, item->generation,
                                             node->phrase.start, nullptr);
        if (slot && slot->filler) slot->filler->attached = 1;
        gGen.nounPhraseNode = node;
        GenNode* np = nounPhraseOf(b, synthetic, GEN_ROLE_OBJECT, item);
        gGen.nounPhraseNode = savedNounNode;
        appendK(b, np);
        continue;
      }
      appendK(b, itemWord(node, item));
      continue;
    }
    if (k > 0) {
      slotReference(b, item, poss);
      continue;
    }
    GenNode* g = genGroupFromItem(item, node);
    if (!g) continue;
    placeWithPossessor(b, g, poss);
    if (g->kind == GEN_TAIL && !b.head) b.head = g;
  }

  requestTopicAsObject(b);

  // A free slot of role 2.
  if (b.F)
    for (int k = 0; k < b.F->slotCount; ++k) {
      PrsSlot& slot = b.F->slots[k];
      if (slot.role == 2 && slot.filler && !omitted(slot.filler)) {
        slot.filler->attached = 1;
        appendK(b, genPrepPhrase(slot.filler, &slot, nullptr, 0));
        break;
      }
    }

  // Free dependents.
  PrsNode* deferred[kGenDeferredMax];
  int deferredCount = 0;
  GenNode* times[kGenTimePlaceMax];
  GenNode* places[kGenTimePlaceMax];
  int timeCount = 0, placeCount = 0;
  GenNode* tailAnchor = nullptr;
  GenNode* afterLast = nullptr;  // the last complement before free phrases
  bool firstPosition = true;
  constexpr int kJoinedVerbMax = 4;
  PrsNode* joinedVerbs[kJoinedVerbMax];
  int joinedVerbCount = 0;
  for (PrsNode* d = prsFirstDependent(node); d; d = prsNextDependent(d)) {
    if (d->attached || omitted(d)) continue;
    GenNode* l = nullptr;
    int cls = nodeClass(d);
    PrsFrame* df = genChosenFrame(d);
    bool defer = false;
    if (quotedContent(b, d)) {
      // The quote stands where the object would: a supplied object goes.
      dropSuppliedObject(b);
      d->attached = 1;
      GenNode* m = genSentence(d, 2);
      genInsertAfter(b.lastComplement ? b.lastComplement : b.K->head, m);
      b.lastComplement = m;
      noteComplement(b, m);
      firstPosition = false;
      continue;
    }
    if (genIsPredicateClass(d) || (d->relationFlags & 0x400000)) {
      if (df && df->prepositionalMark && !(d->relationFlags & 0x400000)) {
        PrsNode* firstFiller = nullptr;
        l = genPrepObjectGroup(d, &firstFiller);
      } else {
        defer = true;
      }
    } else if (genIsNounClass(d)) {
      if ((d->relationFlags & 0x2) && (d->caseParticle == 260 || d->caseParticle == 263 || d->caseParticle == 267)) {
        d->relationFlags |= 0x400000;
        defer = true;
      } else if (resultativeNi(b, d)) {
        d->attached = 1;
        continue;
      } else if (!(l = verbalNounComplement(b, d)) && !(l = whileVerbalNoun(d))) {
        PrsSlot* slot = nullptr;
        for (int k = 0; b.F && k < b.F->slotCount; ++k)
          if (b.F->slots[k].filler == d) slot = &b.F->slots[k];
        l = genPrepPhrase(d, slot, nullptr, firstPosition ? 1 : 0);
        if ((d->caseParticle == 264 || d->caseParticle == 276) && b.head) {
          if (!b.head->degree) genSetGroupDegree(b.head, 1);
          // With a comparative the standard of comparison takes "than",
          // whatever the case frame gave より ("bigger than Osaka").
          GenNode* prep = l && l->kind == GEN_PREP_PHRASE ? first(l) : nullptr;
          if (prep && prep->kind == GEN_WORD_PREP && textIs(prep, "from")) prep->text = "than";
        }
      }
    } else if ((cls & 0xF0) == 0x50) {
      if (!prsFirstDependent(d)) {
        // The phrase it joined went straight to this clause (AするかまたはBする):
        // the connective of that phrase says it already.
        d->attached = 1;
        continue;
      }
      if (joinedVerbCount < kJoinedVerbMax && joinedStem(d) && b.verb && b.verb->kind == GEN_WORD_VERB) {
        joinedVerbs[joinedVerbCount++] = d;
        d->attached = 1;
        continue;
      }
      GenNode* a = genApposition(d, 0, 0);
      if (a && X) {
        genInsertBefore(X, a);
        GenNode* content = first(a);
        GenNode* cl = content && content->kind == GEN_SENTENCE ? last(content) : nullptr;
        GenNode* subj = cl && cl->kind == GEN_CLAUSE ? first(cl) : nullptr;
        if (subj && subj->kind == GEN_SUBJECT && X->text && !X->text[0] && b.subject)
          genReplaceSuppliedSubject(b.subject, subj->person, subj->number);
      }
      d->attached = 1;
      continue;
    } else if (cls == 26 || cls == 48) {
      defer = true;
    } else {
      continue;
    }
    d->attached = 1;
    if (defer) {
      if (deferredCount < kGenDeferredMax) deferred[deferredCount++] = d;
      else gGen.cut = 1;
      continue;
    }
    bool wasFirst = firstPosition;
    firstPosition = false;
    if (!l) continue;
    bool front = gGen.depth == 1 &&
                 (l->marker == GENM_FRONT_PREP ||
                  (d->punctuationCode == 3073 && wasFirst && deferredCount <= 1 &&
                   !(genIsNounClass(d) && (d->caseParticle == 264 || d->caseParticle == 276))));
    if (front && b.subject) {
      genInsertBefore(b.subject, comma());
      genInsertBefore(b.subject, l);
      genInsertBefore(b.subject, comma());
      // A leading phrase needs no comma before it.
      GenNode* lead = prev(l);
      if (lead && !prev(lead)) genUnlink(lead);
      continue;
    }
    int tp = timeOrPlace(d);
    if (tp == 1 || tp == 2) {
      GenNode** list = tp == 1 ? times : places;
      int& count = tp == 1 ? timeCount : placeCount;
      if (count < kGenTimePlaceMax) list[count++] = l;
      else gGen.cut = 1;
      continue;
    }
    GenNode* at = afterLast ? afterLast : (b.lastComplement ? b.lastComplement : b.K->head);
    if (!afterLast) afterLast = at;
    genInsertAfter(at, l);
    if (!tailAnchor) tailAnchor = l;
  }

  // Time and place phrases after the tail anchor.
  GenNode* anchor = tailAnchor ? tailAnchor : (b.lastComplement ? b.lastComplement : b.K->head);
  GenNode* agentPosition = nullptr;
  for (int i = 0; i < timeCount; ++i) {
    genInsertAfter(anchor, times[i]);
    if (!agentPosition) agentPosition = times[i];
  }
  for (int i = 0; i < placeCount; ++i) {
    genInsertAfter(anchor, places[i]);
    if (!agentPosition) agentPosition = places[i];
  }

  // Deferred dependents.
  GenNode* lastBeforeDeferred = last(b.C);
  GenNode* frontCursor = nullptr;  // front adverbials of this clause, in order
  GenNode* still = nullptr;        // "still" of まだ, which a negation makes "yet"
  GenNode* already = nullptr;      // "already" before the verb, which a negation makes "any longer"
  for (int i = 0; i < deferredCount; ++i) {
    PrsNode* d = deferred[i];
    int cls = nodeClass(d);
    if (cls == 26 || cls == 48) {
      GenNode* w = genPhraseWords(d);
      if (!w) continue;
      if (GenNode* sw = firstWord(w); sw && textIs(sw, "still")) still = sw;
      PrsFrame* df = genChosenFrame(d);
      int frameValue = df ? df->positionCode : 0;
      int place = genAdverbPlacement(d);
      if (place == 0 && frequencyAdverb(w)) {
        place = 1;
        if (textIs(firstWord(w), "already")) already = w;
      }
      if (place == 3) place = (haveVerb && genHasClauseObject(b.K)) ? 2 : 0;
      if (place == 2 && !(b.head && frameValue == 2) && !haveVerb) place = 0;
      switch (place) {
        case 1:
          if (isBe) {
            if (b.head) genPrependChild(w, b.head);
            else genInsertAfter(b.VG, w);
          } else {
            w->marker = GENM_ADVERB_BEFORE_VERB;
            genInsertBefore(b.VG, w);
          }
          break;
        case 2:
          if (b.head && frameValue == 2) genAppendChild(w, b.head);
          else genInsertAfter(b.VG, w);
          break;
        case 4:
          if (d->phrase.start > 2 || gGen.frontAdverbial) {
            if (frontCursor) genInsertAfter(frontCursor, w);
            else genPrependChild(w, b.C);
            frontCursor = w;
          } else {
            gGen.frontAdverbial = w;
          }
          break;
        case 5:
          if (lastBeforeDeferred) genInsertAfter(lastBeforeDeferred, w);
          else append(b.C, w);
          break;
        default:
          if (b.head && frameValue == 2) genPrependChild(w, b.head);
          else genInsertAfter(anchor, w);
          break;
      }
      continue;
    }
    // Subordinate clauses.
    GenNode* m;
    GenNode* focus = nullptr;
    if (d->relationFlags & 0x400000) {
      PrsNode* r2 = lastDependent(d);
      if (!r2) continue;
      r2->conjunctiveWord = 1305;
      const ConnectiveRecord* rec = genConnectiveEntry(1305);
      if (rec) r2->conjunctiveAttributes = const_cast<short*>(rec->codes);
      m = genSentence(r2, 0);
      focus = genFocusWord(d, 0, nullptr);
    } else {
      m = genSentence(d, 0);
    }
    if (!m) continue;
    GenNode* mx = first(m);
    const ConnectiveRow* mr = mx ? rowOf(mx) : nullptr;
    GenNode* mclause = last(m);
    int fixed = 0;
    if (attrRowHas211(mr) && mclause && mclause->kind == GEN_CLAUSE) fixed = genFixAgentSubject(mclause, b.subject);
    participleClause(b, mx, mclause);
    // An adjective joined straight to the verb by its adverbial form (no
    // comma, at most the adverbial に: 明示的に指定する) modifies the verb.
    if (nodeClass(d) == 34 && d->conjunctiveWord == 0 && d->punctuationCode != 3073 &&
        (d->secondConjunctiveWord == 0 || d->secondConjunctiveWord == kAdverbialNi)) {
      GenNode* adjective = nullptr;
      if (bareBeClause(mclause, &adjective) == 2 && adverbialAdjective(b, adjective)) continue;
    }
    bool leading = attrRowHas209(mr) ||
                   (attrRowHas213(mr) && !(b.C->flags & 0x100000) &&
                    ((d->nodeFlags & 0x2) || (!fixed && gGen.depth == 1 && i == 0)));
    if (leading) {
      genPrependChild(m, b.C);
      genInsertAfter(m, comma());
      if (focus) genInsertBefore(m, focus);
    } else if (attrRowHas206(mr)) {
      GenNode* adjective = nullptr;
      int bare = bareBeClause(mclause, &adjective);
      if (bare == 1) continue;  // "be" with nothing: the clause says nothing
      // Straight before the verb (no comma) it is the adjective's adverbial form.
      if (bare == 2 && d->punctuationCode != 3073 && adverbialAdjective(b, adjective)) continue;
      if (mx) mx->text = "";
      genPrependChild(m, b.C);
      GenNode* at = m;
      bool commaPlaced = false;
      if (attrRowHas205(mr)) {
        at = genInsertAfter(at, comma());
        commaPlaced = true;
      }
      if (mr && mr->text && mr->text[0]) at = genInsertAfter(at, genWordNode(mr->text));
      bool shared = false;
      if (mclause && mclause->kind == GEN_CLAUSE && b.subject) {
        GenNode* ms = first(mclause);
        if (ms && ms->kind == GEN_SUBJECT) shared = genReplaceSuppliedSubject(b.subject, ms->person, ms->number) != 0;
      }
      if (!shared && !commaPlaced) genInsertAfter(m, comma());
      if (focus) genInsertBefore(m, focus);
    } else {
      if (focus) append(b.C, focus);
      append(b.C, m);
    }
  }

  // "too".
  if (f & 0x10000) {
    if (b.head) genPrependChild(genLiteralGroup("too", 'L', 0), b.head);
    else if (haveVerb) genInsertAfter(b.VG, genLiteralGroup("too much", 'L', 0));
  }

  // Passive: the subject goes after the time and place phrases, the
  // agent candidate (or a supplied pronoun) becomes the subject.
  if (((f & 0x4) || (f & 0x8)) && !(f & 0x20) && b.subject && haveVerb) {
    GenNode* oldFirst = first(b.subject);
    bool pronounFirst = oldFirst && (oldFirst->marker >= GENM_SUPPLIED_SUBJECT && oldFirst->marker <= GENM_OMITTED_SUBJECT);
    GenNode* w0 = oldFirst;
    while (w0 && !isWord(w0) && w0->kind != GEN_EMPTY) w0 = first(w0);
    if (w0 && w0->marker >= GENM_SUPPLIED_SUBJECT && w0->marker <= GENM_PLACEHOLDER_SUBJECT) pronounFirst = true;
    genSetObjectRole(b.subject);
    GenNode* at = agentPosition ? agentPosition : (tailAnchor ? tailAnchor : (b.lastComplement ? b.lastComplement : b.K->head));
    GenNode* firstTaken = first(b.subject);
    GenNode* lastTaken = last(b.subject);
    if (firstTaken) {
      genUnlinkRange(firstTaken, lastTaken);
      if (!pronounFirst) genInsertRangeAfter(firstTaken, lastTaken, at);
    }
    GenNode* newSubject = nullptr;
    if (b.agent) {
      GenNode* a = b.agent;
      if (genOwnerOf(a)) genUnlink(a);
      newSubject = a;
    } else if (GenNode* o = promotableObject(b)) {
      // An English passive has no direct object: with no が-phrase to take
      // the subject, the を-object is what the passive speaks of
      // (財布を盗まれた: "the purse was stolen", not "it was stolen a purse").
      genUnlink(o);
      if (b.lastComplement == o) b.lastComplement = nullptr;
      b.directObject = nullptr;
      newSubject = o;
    } else if (gGen.headline || (b.subject->flags & 0x80)) {
      newSubject = genOmittedSubject(genSubjectMode());
    } else if (node->head && (node->head->relationFlags & 0x8000020) == 0x8000020 && node->head->state != 13) {
      newSubject = genOmittedSubject(genSubjectMode());
    } else if ((f & 0x400) || genSubjectMode() < 3 || genSubjectMode() > 6) {
      newSubject = b.passiveCandidate ? b.passiveCandidate : genSubjectPronoun("it", 1);
    } else {
      newSubject = genOmittedSubject(genSubjectMode());
    }
    appendSubject(b.subject, newSubject);
    genSetSubjectRole(b.subject);
    b.subject->marker = 0;
    b.subject->countability = newSubject->countability;
  }

  // The set-aside subject clause closes the clause.
  if (b.setAside) append(b.C, b.setAside);
  gGen.subjectMode = savedMode;

  // Verb forms and the request.
  if (b.state == 7 && b.head && b.head == first(b.K)) {
    if (isBe) {
      b.verb->kind = GEN_WORD_VERB;
      b.verb->text = "";
    }
  } else if (b.state == 5 || b.state == 8 || b.state == 9 || b.state == 10) {
    if (b.subject) genSetObjectRole(b.subject);
    genSetBaseForm(b.VG, b.state);
    GenNode* sf = first(b.subject);
    GenNode* sw = sf;
    while (sw && !isWord(sw) && sw->kind != GEN_EMPTY) sw = first(sw);
    if (b.state == 9 && !isBe && sf &&
        (sf->kind == GEN_EMPTY || (sw && (sw->marker == GENM_PLACEHOLDER_SUBJECT || sw->marker == GENM_SUPPLIED_SUBJECT)))) {
      GenNode* cand = b.directObject ? b.directObject
                      : b.suppliedObject ? b.suppliedObject
                      : b.firstComplement ? b.firstComplement
                                          : b.suppliedComplement;
      GenNode* ns;
      if (cand) {
        genUnlink(cand);
        ns = cand;
        genSetParticiple(b.VG);
      } else {
        ns = genInheritedSubject(nullptr);
      }
      genUnlink(sf);
      appendSubject(b.subject, ns);
      genSetSubjectRole(b.subject);
      b.subject->countability = ns->countability;
    }
  } else {
    bool participle = false, subjectOmitted = false;
    int passiveTransfer = 0;
    if (b.state == 1 || b.state == 3) {
      if (b.subject) genSetObjectRole(b.subject);
    } else if (b.suppliedObject && attrRowHas212(R)) {
      GenNode* w = first(b.suppliedObject);
      if (w) w->text = "";
      participle = true;
    } else if (b.subject && !isBe) {
      topicOfIntransitive(b);
      GenNode* sf = first(b.subject);
      if (sf && sf->kind == GEN_EMPTY) {
        if (sf->marker == GENM_OMITTED_SUBJECT) {
          subjectOmitted = true;
        } else if (sf->marker == GENM_PLACEHOLDER_SUBJECT) {
          GenNode* ns = nullptr;
          if (genSubjectMode() == 2 || passiveGap) {
            GenNode* cand = b.directObject ? b.directObject
                            : b.suppliedObject ? b.suppliedObject
                            : b.firstComplement ? b.firstComplement
                                                : b.suppliedComplement;
            if (cand) {
              genUnlink(cand);
              // The gap of a relative clause (its head) stays unprinted.
              GenNode* w = cand->marker == GENM_PLACEHOLDER_OBJECT ? nullptr : firstWord(cand);
              if (w && w->text && !w->text[0]) w->text = "it";
              ns = cand;
              passiveTransfer = 4;
            }
          }
          if (!ns) {
            if (b.itFlag) {
              ns = genItPronoun("it");
              passiveTransfer = 4;
            } else {
              ns = genInheritedSubject(nullptr);
            }
          }
          genUnlink(sf);
          appendSubject(b.subject, ns);
          genSetSubjectRole(b.subject);
        }
      }
    }
    if (b.topicObject && !passiveTransfer && b.subject && !isBe) passiveTransfer = 4;
    int requestType = 0;
    if (attrRowHasAim(R) || b.request17) requestType = 1;
    else if (attrRowHas212(R)) requestType = participle ? 4 : 2;
    else if (attrRowHas(R, 208)) requestType = 2;
    else if (attrRowHas202(R)) requestType = 3;
    b.VG->requestType = static_cast<short>(requestType);
    genClauseRequest(b.VG, node, subjectOmitted ? 1 : 0, requestType, b.verb->kind, passiveTransfer);
    // A state named by the participle has no object: "the quotes are not
    // closed", not "are not closed it".
    if (!passiveTransfer && (b.VG->flags2 & GENV_PASSIVE) && b.suppliedObject && genIsLonePronoun(b.suppliedObject))
      dropSuppliedObject(b);
    // What has not happened so far is "not ... yet": "has not come yet".
    if (still && (b.VG->flags2 & GENV_NEGATED)) still->text = "yet";
    // What is not so any more (もう…ない) is "not ... any longer", at the end;
    // a negated question keeps "already" ("isn't it already running?").
    if (already && !(b.VG->flags2 & GENV_QUESTION) && ((b.VG->flags2 & GENV_NEGATED) || cannotIn(b.VG))) {
      firstWord(already)->text = "any longer";
      genUnlink(already);
      already->marker = 0;
      genInsertAfter(b.K, already);
    }
    GenNode* before = prev(b.VG);
    if (before && before->marker == GENM_ADVERB_BEFORE_VERB) {
      genUnlink(before);
      genInsertBefore(b.verb, before);
    }
    if (b.VG->flags2 & 0x400) b.verb->flags2 |= 0x400;
    soThatCan(b, requestType);
  }
  // Verbs joined by a conjunction share the auxiliaries and the arguments of
  // the last one: "cannot delete or change the file". The words go right
  // before the main verb, in sentence order.
  for (int i = joinedVerbCount - 1; i >= 0; --i) {
    PrsNode* stem = prsFirstDependent(joinedVerbs[i]);
    GenNode* v = joinedVerbWord(stem);
    GenNode* before = b.verb;
    for (GenNode* c = first(b.VG); c; c = next(c))
      if (c->marker == GENM_COORD_VERB) {
        before = c;
        break;
      }
    genInsertBefore(before, v);
    GenNode* conj = word(GEN_WORD_LITERAL, genAppositionText(joinedVerbs[i]));
    conj->source = joinedVerbs[i];
    genInsertBefore(before, conj);
    stem->attached = 1;
  }

  genericObjectOfLiking(b);
  definiteReportedSubject(b, R);
  weatherOfATime(b);
  // too, either and both; the clause's agreement.
  genTooStart(b.C, b.K);
  genEitherNeither(b.C, b.VG->flags2, node);
  if (b.subject) {
    b.C->person = b.subject->person;
    b.C->number = b.subject->number;
  }
  gGen.subjectMode = savedMode;
  gGen.nounPhraseNode = savedNounNode;
  if (permit.subjectSlot) permit.subjectSlot->filler = permitSubject;
  madePossible(b);
  return b.C;
}
