// Noun phrases and prepositional phrases. Japanese modifiers all stand before
// the noun; the English phrase puts articles, determiners, quantities,
// adjectives and noun modifiers before the head and prepositional phrases and
// relative clauses after it.
#include <cctype>
#include <cstring>

#include "engine/cf_particle.h"
#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/gen_determiners.h"
#include "engine/gen_np.h"
#include "engine/gen_verb.h"
#include "engine/hdl.h"
#include "engine/mem.h"
#include "engine/mor_lattice.h"
#include "engine/prs_prep.h"
#include "engine/prs.h"
#include "engine/sem.h"
#include "engine/wordnode.h"
#include "gen_clause_internal.h"

namespace {


GenNode* nextSibling(GenNode* n) {
  GenNode* x = n ? n->next : nullptr;
  return x && x->kind >= 0 ? x : nullptr;
}

int onlyDependent(const PrsNode* node, const PrsNode* dep) {
  return prsFirstDependent(node) == dep && genNpLastDependent(node) == dep;
}

int popCount(unsigned v) {
  int n = 0;
  for (; v; v &= v - 1) ++n;
  return n;
}

int frameCategoryCompatible(const PrsNode* node, int category) {
  PrsFrame* f = genChosenFrame(node);
  if (!f) return 0;
  for (int i = 0; i < f->categoryCount && i < kPrsCategoryMax; ++i)
    if (semMatch(category, f->categories[i]) > 3) return 1;
  return 0;
}

int isProperNoun(const PrsNode* node) {
  const WordSense* s = genNpSense(node);
  return s && genIsNounClass(node) && s->attrA == 1;
}

// The row of a relative construction asked by the role and the preposition pair.
int relativeRow(const PrsNode* node, const PrsNode* l, int role, const short* pair) {
  if (l->relationType == 5) return 9;
  if (node->relation == 16) return 6;
  if (role == GEN_ROLE_COMPLEMENT || (l->builderFlags & 0x200)) return 2;
  if (role == GEN_ROLE_FILLER_137) return 15;
  if (role == GEN_ROLE_FILLER_135) {
    PrsNode* before = genNpPreviousDependent(l);
    if (before && (before->relationFlags & 0x2000)) return 15;
    if (node->nodeFlags & 0x20000000) return 16;
    return 14;
  }
  if (role == GEN_ROLE_FILLER_136) return 11;
  if (role == GEN_ROLE_PREP_OBJECT && pair) {
    const WordTranslation* t = genChosenEquiv(l);
    int nominalFirst = t && t->wordCount > 0 && t->words && !t->words[0].info;
    switch (nominalFirst ? pair[0] : pair[1]) {
      case 1: return 2;
      case 2: return 5;
      case 3: return 6;
      case 4: return 7;
      case 6: return 1;
      case 7: return 9;
      case 17: return 4;
      default: return 3;
    }
  }
  return 3;
}

// An adjective predicate whose chosen frame fills a slot before the omitted
// filler that stands for the head noun keeps its own clause.
int adjectiveKeepsClause(const PrsNode* l) {
  if (genNodeClass(l) != 34 || l->state == 3 || l->state == 5 || l->state == 6) return 0;
  PrsFrame* f = genChosenFrame(l);
  if (!f) return 0;
  for (int i = 0; i < f->slotCount && i < kPrsSlotMax; ++i) {
    PrsNode* filler = f->slots[i].filler;
    if (!filler) continue;
    if (filler->state == 2) return 0;
    return 1;
  }
  return 0;
}

// Whether the predicate's chosen equivalent gives the clause its own subject:
// 1 yes, -1 through a slot whose filler is omitted, 0 no.
int equivSubjectKind(const PrsNode* node) {
  if (node->partText || (node->builderFlags & 0xC)) return 1;
  const WordTranslation* t = genChosenEquiv(node);
  if (!t || !t->words || t->wordCount < 2) return 0;
  int verb = 0;
  for (int i = 1; i < t->wordCount; ++i)
    if (genNpLetter(&t->words[i]) == 'G') verb = 1;
  if (!verb) return 0;
  const WordEnglish& first = t->words[0];
  if (first.info) {
    int c = genNpLetter(&first);
    return (c >= 'A' && c <= 'E') || c == 96 ? 1 : 0;
  }
  PrsFrame* f = genChosenFrame(node);
  if (!f || first.caseNo < 1 || first.caseNo > f->slotCount || first.caseNo > kPrsSlotMax) return 0;
  PrsNode* filler = f->slots[first.caseNo - 1].filler;
  if (!filler) return 0;
  return filler->state == 2 ? -1 : 1;
}

// The case particle of the slot that the head noun stands for in its
// relative clause: the first slot whose filler is omitted.
int gapParticle(const PrsNode* clause) {
  PrsFrame* f = genChosenFrame(clause);
  for (int i = 0; f && i < f->slotCount && i < kPrsSlotMax; ++i) {
    const PrsSlot& slot = f->slots[i];
    if (slot.filler && slot.filler->state == 2)
      return slot.particleCount > 0 && slot.particles[0] > 0 ? slot.particles[0] : 0;
  }
  return 0;
}

// A predicate that counts its subject ("many", "numerous", "few") makes it
// plural: ファイルが多い "files are many". Only the filler of a が slot counts.
int countedByPredicate(const PrsNode* node) {
  static const char* const kCounting[] = {"many", "numerous", "few", "several", "multiple", "various", "countless"};
  const PrsNode* H = node ? node->head : nullptr;
  if (!H || !genIsPredicateClass(H)) return 0;
  // The counting word may close a longer text: "too numerous", "so many".
  const WordTranslation* equiv = genChosenEquiv(H);
  int counting = 0;
  for (int i = 0; equiv && equiv->words && i < equiv->wordCount && !counting; ++i) {
    const EnglishWordInfo* info = equiv->words[i].info;
    const char* text = info ? info->text : nullptr;
    if (!text) continue;
    const char* last = std::strrchr(text, ' ');
    last = last ? last + 1 : text;
    for (const char* t : kCounting)
      if (std::strcmp(last, t) == 0) counting = 1;
  }
  if (!counting) return 0;
  // A comparison with より says which is more, not that there are many.
  for (PrsNode* d = prsFirstDependent(H); d; d = prsNextDependent(d))
    if (d->caseParticle == 264 || d->caseParticle == 276) return 0;
  PrsFrame* f = genChosenFrame(H);
  for (int i = 0; f && i < f->slotCount && i < kPrsSlotMax; ++i) {
    const PrsSlot& slot = f->slots[i];
    if (slot.filler != node) continue;
    for (int k = 0; k < slot.particleCount && k < kPrsParticleMax; ++k)
      if (slot.particles[k] == 257) return 1;
  }
  return 0;
}

// A number named as a noun takes no "a": "is zero", "more than one".
int isCardinalWord(const char* text) {
  static const char* const kCardinal[] = {"zero", "one", "two", "three", "four", "five", "six",
                                          "seven", "eight", "nine", "ten", "eleven", "twelve"};
  if (!text) return 0;
  for (const char* c : kCardinal)
    if (std::strcmp(text, c) == 0) return 1;
  return 0;
}

// The word that a week counted from now (来週 "next week", 先週, 今週) gives a
// day of that week before it: 来週の月曜日 "next Monday", not "Monday of next
// week". NULL for any other pair.
const char* weekOfDay(const PrsNode* H, const GenNode* head) {
  static constexpr const char* kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                          "Friday", "Saturday", "Sunday"};
  static constexpr const char* kWeeks[][2] = {{"next week", "next"}, {"last week", "last"}, {"this week", "this"}};
  if (!head || head->kind != GEN_WORD_NOUN || !head->text || !genIsNounClass(H) || H->partText ||
      genNpValid(genNpLastDependent(H)))
    return nullptr;
  const bool day = genc::isOneOf(head->text, kDays);
  const WordTranslation* t = genChosenEquiv(H);
  if (!day || !t || !t->words || t->wordCount != 1 || !t->words[0].info || !t->words[0].info->text) return nullptr;
  for (const auto& w : kWeeks)
    if (std::strcmp(t->words[0].info->text, w[0]) == 0) return w[1];
  return nullptr;
}

struct NpState {
  PrsNode* node;
  GenNode* phrase;
  GenNode* head;       // the head word
  GenNode* p;          // insertion point of post-modifiers
  GenNode* w;
  GenNode* D;
  GenNode* E;
  GenNode* F;
  int role;
  int v;
  int h;
  int adverbial;       // the adverbial particle of a quantity dependent
  GenNode* relativeWord;
  int possessor;       // a の phrase follows the head: "the name of the file"
  int compounded;      // a bare noun stands before the head or after its "of"
  GenNode* listed;     // the noun phrase after "of" of a compound before 一覧, 数
};

GenNode* marker() {
  GenNode* m = genNewNode();
  m->kind = GEN_EMPTY;
  return m;
}

void markersToFront(NpState& s) {
  GenNode* ms[4] = {s.w, s.D, s.E, s.F};
  for (GenNode* m : ms) genUnlink(m);
  GenNode* at = s.phrase->head;
  for (GenNode* m : ms) at = genInsertAfter(at, m);
}

// An adnominal (この, その, ある ...) whose English is a single determiner
// word stands where the article would: that determiner, else NULL.
const GenDeterminer* demonstrative(const PrsNode* H) {
  if (genNodeClass(H) != 65) return nullptr;
  const WordTranslation* t = genChosenEquiv(H);
  if (!t || !t->words || t->wordCount != 1 || !t->words[0].info || !t->words[0].info->text) return nullptr;
  return genFindDeterminer(t->words[0].info->text);
}

// A noun with の whose whole English is a determiner (これら "these",
// それら "those") and that has no dependents of its own: its determiner, else
// NULL.
const GenDeterminer* determinerNoun(const PrsNode* H) {
  if (!genIsNounClass(H) || genNpValid(genNpLastDependent(H)) || H->partText) return nullptr;
  const WordTranslation* t = genChosenEquiv(H);
  if (!t || !t->words || t->wordCount != 1 || !t->words[0].info) return nullptr;
  // A quantity noun (一部 "some", 複数 "multiple") counts the noun after it.
  if (const GenDeterminer* q = genFindQuantifier(t->words[0].info->text)) return q;
  return genFindDeterminer(t->words[0].info->text);
}

// A noun that counts or gathers the things after its "of", or a noun phrase
// word ending in one ("maximum number"): "number", "list".
bool countingNoun(const char* text) {
  if (!text) return false;
  static const char* const kCounting[] = {"number", "list"};
  std::size_t n = std::strlen(text);
  for (const char* c : kCounting) {
    std::size_t k = std::strlen(c);
    if (std::strcmp(text, c) == 0 || (n > k && text[n - k - 1] == ' ' && std::strcmp(text + n - k, c) == 0))
      return true;
  }
  return false;
}

// A counted or listed noun after "of" is plural; a relative clause whose
// subject it is agrees: "the list of packages that were installed".
void countedPlural(GenNode* np) {
  genPropagatePlural(np, 2);
  for (GenNode* c = genNpFirstChild(np); c; c = nextSibling(c)) {
    GenNode* x = c->kind == GEN_RELATIVE ? genNpFirstChild(c) : nullptr;
    if (!x || x->kind != GEN_WORD_RELATIVE) continue;
    x->number = 2;
    GenNode* clause = x->caseRole == GEN_ROLE_SUBJECT ? nextSibling(x) : nullptr;
    GenNode* subj = clause ? genNpFirstChild(clause) : nullptr;
    if (subj && subj->kind == GEN_SUBJECT) subj->number = 2;
  }
}

// The noun of a の phrase names a known thing: "the name of the file", where
// a singular countable noun would take "a". The "the" is marked as one that
// the の phrase brought in, so a headline drops it again. After "number" a
// countable noun is plural and bare: "the number of files", "the maximum
// number of files".
void definiteOfObject(GenNode* pp, const GenNode* head) {
  GenNode* prep = genNpFirstChild(pp);
  if (!prep || prep->kind != GEN_WORD_PREP || !prep->text || std::strcmp(prep->text, "of") != 0) return;
  GenNode* np = nextSibling(prep);
  if (!np || np->kind != GEN_NOUN_PHRASE) return;
  bool counted = head && countingNoun(head->text) && np->countability != 2;
  for (GenNode* w = genNpFirstChild(np); w && w->kind != GEN_WORD_NOUN; w = nextSibling(w)) {
    if (w->kind != GEN_WORD_A && w->kind != GEN_WORD_THE) continue;
    if (counted) {
      genUnlink(w);
      np->articleClass = 3;
      countedPlural(np);
      return;
    }
    if (w->kind == GEN_WORD_THE) return;
    w->kind = w->letter = GEN_WORD_THE;
    w->text = "the";
    w->marker = GENM_POSSESSOR_THE;
    return;
  }
}

// The printed word that an article before `n` meets: the first word with
// text at or after n, looking into groups.
GenNode* wordAfter(GenNode* n) {
  for (int guard = 0; n && guard < 64; ++guard) {
    if (n->kind < GEN_WORD_NOUN) {
      GenNode* c = genNpFirstChild(n);
      n = c ? c : nextSibling(n);
    } else if (!n->text || !n->text[0]) {
      n = nextSibling(n);
    } else {
      return n;
    }
  }
  return nullptr;
}

// An "a" of the phrase becomes "the" where word output would print it: not
// before a plural, a determiner or an indefinite pronoun, nor in a list.
void definiteAtHand(GenNode* phrase, GenNode* head) {
  // Coordinated members keep the articles they were given alike.
  for (GenNode* c = genNpFirstChild(phrase); c; c = nextSibling(c))
    if (c->kind == GEN_COORDINATED || c->kind == GEN_APPOSITION) return;
  for (GenNode* c = genNpFirstChild(phrase); c && c != head; c = nextSibling(c)) {
    if (c->kind != GEN_WORD_A) continue;
    GenNode* w = wordAfter(nextSibling(c));
    if (!w || w->number >= 2 || (w->flags & 0x40000) || genTakesNoArticle(w->text)) return;
    c->kind = c->letter = GEN_WORD_THE;
    c->text = "the";
    phrase->articleClass = 5;
    return;
  }
}

// The phrase counts as plural ("files and information are"); an uncountable
// head word keeps its mark, so it is never given a plural ending.
void makePlural(NpState& s) {
  s.phrase->number = 2;
  s.phrase->countability = 1;
  if (s.head) s.head->number = 2;
}

int massHead(const NpState& s) { return s.head && s.head->kind == GEN_WORD_NOUN && s.head->countability == 2; }

// Before an uncountable noun a counting word takes its mass form: "this
// information", "much water", "little time".
void toMassWord(GenNode* c) {
  static const char* const kMass[][2] = {
      {"these", "this"}, {"those", "that"}, {"many", "much"}, {"few", "little"}, {"a few", "a little"}, {"several", "some"},
  };
  for (const auto& m : kMass)
    if (c->text && std::strcmp(c->text, m[0]) == 0) c->text = m[1];
  if (c->number == 2) c->number = 1;
}

// The words of an adjective or determiner group (and of the groups inside it).
void toMassForms(GenNode* g, int depth = 0) {
  for (GenNode* c = genNpFirstChild(g); c && depth < 8; c = nextSibling(c)) {
    if (c->kind >= GEN_TAIL && c->kind <= GEN_WORD_GROUP) toMassForms(c, depth + 1);
    else if (c->kind == GEN_WORD_ADJECTIVE || c->kind == GEN_WORD_DETERMINER || c->kind == GEN_WORD_LITERAL_L ||
             c->kind == 96)
      toMassWord(c);
  }
  if (g->number == 2) g->number = 1;
}

// The number a determiner in the article's place gives its noun: "these
// books", "both files"; an uncountable noun stays singular ("all water",
// "this information").
void determinerNumber(NpState& s, const GenDeterminer* d) {
  if (d && d->plural && !massHead(s)) makePlural(s);
}

// The number an adjective or determiner group gives its noun: "many files";
// before an uncountable noun the group's words take their mass forms instead.
void numberFromGroup(NpState& s, GenNode* g, bool quantity = false) {
  if (s.phrase->number == 2) return;
  const GenDeterminer* d = genGroupDeterminer(g);
  // A quantity word counts the noun: いくつかのファイル "some files",
  // ほとんどのファイル "most files".
  if (quantity) {
    GenNode* w = genNpFirstChild(g);
    while (w && (w->kind == GEN_ADJECTIVE_GROUP || w->kind == GEN_PRONOUN_GROUP)) w = genNpFirstChild(w);
    if (const GenDeterminer* q = w ? genFindQuantifier(w->text) : nullptr) d = q;
  }
  int plural = genGroupIsPlural(g) == 2;
  if (!plural && !(d && d->plural)) return;
  if (massHead(s)) {
    toMassForms(g);
    return;
  }
  if (plural) makePlural(s);
  else determinerNumber(s, d);
}

void relativeClause(NpState& s, PrsNode* H, int c, int topLevel) {
  const WordEnglish* hi = genNpHeadItem(H);
  constexpr int kTypeNoAdjective = 20;  // inflection type of an adjective of the の type
  const bool quantity = genNodeClass(H) == 34 && H->phrase.word && H->phrase.word->type == kTypeNoAdjective;
  PrsFrame* frame = genChosenFrame(H);
  if (c == 'S' || (c == 'K' && hi && hi->info && hi->info->countability == 1)) {
    GenNode* tail = nullptr;
    GenNode* g = genAdjectiveGroup(H, &tail);
    if (tail) genInsertAfter(s.p, tail);
    if (g->marker == GENM_POST) genInsertAfter(s.p, g);
    else if (c == 'S') genInsertBefore(s.D, g);
    else genInsertAfter(s.E, g);
    numberFromGroup(s, g, quantity);
    return;
  }
  if (frame && frame->prepositionalMark) {
    genInsertAfter(s.p, genPrepObjectGroup(H, nullptr));
    return;
  }
  if (genIsPredicateClass(H)) {
    int saved = gGen.subjectMode;
    if (H->state != 3 && H->state != 5 && H->state != 6) gGen.subjectMode = 2;
    int row;
    if (H->adnominalConjunctiveWord) {
      row = 0;
    } else if (s.node->readingCode == 513 || s.node->readingCode == 515 || H->functionWordCount > 0) {
      row = 17;
    } else {
      int b = equivSubjectKind(H);
      row = (b == 0 || (b < 0 && frameCategoryCompatible(s.node, SEM_ABS))) ? 4 : 17;
    }
    GenNode* P = genSentence(H, row);
    gGen.subjectMode = saved;
    GenNode* X = genNpFirstChild(P);
    int cls = X ? X->connectiveClass : 0;
    if (s.head && s.head->kind == GEN_WORD_NOUN && (cls == 6 || row == 4)) {
      GenNode* tail = nullptr;
      GenNode* k = genReduceRelative(P, topLevel, row, &tail);
      if (k) {
        if (k->marker == GENM_POST) genInsertAfter(s.p, k);
        else genInsertAfter(s.E, k);
        if (tail) genInsertAfter(s.p, tail);
        // 全部のファイル "all files", 多くのファイル "many files".
        numberFromGroup(s, k, quantity);
        return;
      }
    }
    if (cls == 6 && X) {
      P->kind = GEN_RELATIVE;
      X->kind = GEN_WORD_RELATIVE;
      X->letter = 'T';
      if (s.node->readingCode == 516) {
        X->text = "";
        X->letter = 96;
      } else {
        int role = 0, value = 0;
        PrsFrame* hf = genChosenFrame(H);
        if (!(hf && hf->relativeValue > 1)) {
          value = gapParticle(H);
          GenNode* clause = nextSibling(X);
          GenNode* subj = clause ? genNpFirstChild(clause) : nullptr;
          GenNode* first = subj && subj->kind == GEN_SUBJECT ? genNpFirstChild(subj) : nullptr;
          if (first && (first->kind == GEN_EMPTY || first->marker == GENM_OMITTED_SUBJECT)) {
            role = GEN_ROLE_SUBJECT;
            subj->person = s.phrase->person;
            subj->number = s.phrase->number;
          } else {
            role = GEN_ROLE_OBJECT;
          }
        }
        const RelativeWordRow* r = genRelativeWord(s.node, role, value);
        X->text = r->text;
        X->caseRole = static_cast<short>(role);
      }
      X->person = s.phrase->person;
      X->number = s.phrase->number;
      s.relativeWord = X;
    }
    genInsertAfter(s.p, P);
    return;
  }
  if (!genIsNounClass(H)) {
    GenNode* g = genPhraseWords(H);
    if (const GenDeterminer* d = demonstrative(H)) {
      // この本 "this book": the determiner takes the article's place.
      genInsertAfter(s.D, g);
      s.v = 3;
      if (d->plural && massHead(s)) toMassForms(g);
      else determinerNumber(s, d);
      return;
    }
    genInsertAfter(s.E, g);
    return;
  }
  GenNode* pp = genPrepPhrase(H, nullptr, nullptr, 0);
  genInsertAfter(s.p, pp);
  if (pp->number == 2 || (H->adnominalWord == 2346 && H->readingMarks[0] == 0)) makePlural(s);
}

// Cardinal numbers as English words, by their value.
const char* const kCardinalWords[] = {"zero", "one", "two", "three", "four", "five", "six",
                                      "seven", "eight", "nine", "ten", "eleven", "twelve"};

// The value of a cardinal number written as English ("two", "12"), or -1.
int cardinalValue(const char* text) {
  if (!text || !text[0]) return -1;
  for (int i = 0; i < static_cast<int>(sizeof kCardinalWords / sizeof *kCardinalWords); ++i)
    if (std::strcmp(text, kCardinalWords[i]) == 0) return i;
  int v = 0, n = 0;
  for (const char* t = text; *t; ++t, ++n) {
    if (*t < '0' || *t > '9' || n >= 9) return -1;
    v = v * 10 + (*t - '0');
  }
  return v;
}

// A numeral before the noun (二つのファイル, 3個のファイル) counts it: the
// English item that names its number, or NULL. Dictionary numerals and
// numeric expressions whose English is a bare number qualify (a number with
// its unit, "3 kg", does not; nor does zero, which counts nothing: "the log of
// zero"), and so does a noun whose sense also gives the bare number (一個:
// "piece", "one").
const WordEnglish* numeralItem(const PrsNode* H) {
  if (!genIsNounClass(H) || H->partText || H->attributeClass == 24) return nullptr;
  if (genNpValid(genNpLastDependent(H))) return nullptr;
  const WordEnglish* hi = genNpHeadItem(H);
  if (genNodeClass(H) == 24 || (H->phrase.flags & PF_LOCT))
    return hi && hi->info && cardinalValue(hi->info->text) >= 1 ? hi : nullptr;
  const WordSense* sense = genNpSense(H);
  if (H->readingMarks[0] != 0 || H->caseParticle != 265 || !sense || !sense->translations) return nullptr;
  for (int i = 0; i < sense->translationCount; ++i) {
    const WordTranslation& t = sense->translations[i];
    if (t.wordCount == 1 && t.words && t.words[0].info && cardinalValue(t.words[0].info->text) >= 1)
      return &t.words[0];
  }
  return nullptr;
}

// The numeral stands where the article would and gives the noun its number:
// "two files", "one file". The numeral word itself never takes a plural.
void numeralGroup(NpState& s, PrsNode* H, const WordEnglish* item) {
  int value = cardinalValue(item->info->text);
  GenNode* g = genQuantityGroup(H, item);
  if (GenNode* w = genNpFirstChild(g)) {
    w->number = 1;
    w->marker = GENM_NUMERAL;
  }
  g->number = static_cast<short>(value == 1 ? 1 : 2);
  genInsertAfter(s.D, g);
  if (value != 1 && !massHead(s)) makePlural(s);
}

// The source text of a node's content (its particles left out), or "".
const char* contentSource(const PrsNode* H) {
  int len = prsContentLength(&H->phrase);
  const char* t = len > 0 ? hdlSourceText(H->phrase.start, len) : nullptr;
  return t ? t : "";
}

// The length of the number that opens a source text: digits (ASCII or full
// width) or kanji numerals, or 数 ("several"); 0 when there is none.
int sourceNumberLength(const char* t) {
  static const char* const kKanji[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "百", "千", "万", "数"};
  int i = 0;
  for (;;) {
    const auto b = static_cast<unsigned char>(t[i]);
    if (b >= '0' && b <= '9') {
      ++i;
      continue;
    }
    if (b == 0x82 && static_cast<unsigned char>(t[i + 1]) >= 0x4F && static_cast<unsigned char>(t[i + 1]) <= 0x58) {
      i += 2;
      continue;
    }
    bool kanji = false;
    for (const char* k : kKanji)
      if (std::strncmp(t + i, k, 2) == 0) kanji = true;
    if (!kanji) return i;
    i += 2;
  }
}

// Counters that only count what the noun after them names, so the English
// says the number before that noun: 3件のエラー "three errors", 5台のサーバ
// "five servers"; 回 counts events (3回の試行 "three attempts"). A counter
// of people (人, 名) counts only a noun that names people: 3人の名前 stays
// "the name of the three people". Counters that measure (行, 文字, バイト,
// 秒 ...) keep their unit.
enum CounterKind { kNoCounter, kCountsThings, kCountsPeople };
CounterKind counterOf(const char* text) {
  static const char* const kThings[] = {"件", "個", "台", "枚", "本", "匹", "頭", "羽", "冊", "つ", "通", "回", "ヶ所", "箇所", "か所"};
  static const char* const kPeople[] = {"人", "名"};
  for (const char* c : kThings)
    if (std::strcmp(text, c) == 0) return kCountsThings;
  for (const char* c : kPeople)
    if (std::strcmp(text, c) == 0) return kCountsPeople;
  return kNoCounter;
}

// The English number word of a counted quantity: its first word when that
// is a cardinal ("3 cases", "three people") spelled out up to ten, or
// "several" (数件). NULL when there is none.
const char* countedNumber(const char* english) {
  if (!english) return nullptr;
  // 約3件 "about 3 cases": "about three".
  if (std::strncmp(english, "about ", 6) == 0) {
    const char* number = countedNumber(english + 6);
    if (!number || std::strcmp(number, "several") == 0) return nullptr;
    auto* text = static_cast<char*>(memWorkAlloc(static_cast<int>(std::strlen(number) + 7)));
    std::strcpy(text, "about ");
    std::strcat(text, number);
    return text;
  }
  std::size_t n = std::strcspn(english, " ");
  if (n == 0 || n >= 16) return nullptr;
  char first[16];
  std::memcpy(first, english, n);
  first[n] = 0;
  if (std::strcmp(first, "several") == 0) return "several";
  int v = cardinalValue(first);
  if (v < 1) return nullptr;
  if (v <= 10) return kCardinalWords[v];
  return genSaveText(first);
}

// A number with a counting word before the noun (3件のエラー, 三人の学生):
// its English number, or NULL.
const char* counterNumeral(const NpState& s, const PrsNode* H) {
  if (!genIsNounClass(H) || H->partText || genNpValid(genNpLastDependent(H))) return nullptr;
  if (!s.head || s.head->kind != GEN_WORD_NOUN) return nullptr;
  const char* src = contentSource(H);
  if (std::strncmp(src, "約", 2) == 0) src += 2;
  int n = sourceNumberLength(src);
  if (n == 0) return nullptr;
  CounterKind kind = counterOf(src + n);
  if (kind == kNoCounter || (kind == kCountsPeople && !frameCategoryCompatible(s.node, SEM_HUM))) return nullptr;
  const WordEnglish* hi = genNpHeadItem(H);
  if (const char* number = countedNumber(hi && hi->info ? hi->info->text : nullptr)) return number;
  // A dictionary word may name the count otherwise (二人 "pair"): the
  // number is the source's.
  static const char* const kDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static const char* const kKanji[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
  if (n == 1 && src[0] >= '1' && src[0] <= '9') return countedNumber(kDigits[src[0] - '1']);
  for (int i = 0; i < 9 && n == 2; ++i)
    if (std::strncmp(src, kKanji[i], 2) == 0) return countedNumber(kDigits[i]);
  return nullptr;
}

// The counted number stands where the article would; the noun is plural
// unless it counts one.
void countedGroup(NpState& s, PrsNode* H, const char* number) {
  GenNode* g = genNewNode();
  g->kind = GEN_PRONOUN_GROUP;
  g->source = H;
  bool several = std::strcmp(number, "several") == 0;
  GenNode* w = genNpWord(several ? static_cast<short>(GEN_WORD_DETERMINER) : static_cast<short>(GEN_WORD_NOUN), number);
  w->source = H;
  w->number = 1;
  if (!several) {
    w->letter = 'A';
    w->marker = GENM_NUMERAL;
  }
  genAppendChild(w, g);
  bool one = std::strcmp(number, "one") == 0;
  g->number = static_cast<short>(one ? 1 : 2);
  g->articleClass = 3;
  genInsertAfter(s.D, g);
  s.v = 3;
  if (!one && !massHead(s)) makePlural(s);
}

// A bound on a number before the noun (1つ以上のファイル, 3人以下の学生):
// "one or more files", "three or fewer students". The number is the bound
// noun's only dependent; the noun is plural whatever the number.
bool boundedNumber(NpState& s, PrsNode* H) {
  if (!genIsNounClass(H) || H->partText || !s.head || s.head->kind != GEN_WORD_NOUN) return false;
  const char* src = contentSource(H);
  const char* bound = std::strcmp(src, "以上") == 0 ? "or more" : std::strcmp(src, "以下") == 0 ? "or fewer" : nullptr;
  PrsNode* O = genNpLastDependent(H);
  if (!bound || !genNpValid(O) || !onlyDependent(H, O) || O->attached) return false;
  const char* number = nullptr;
  // A numeral keeps the English the number passes gave it ("10", "three").
  if (const WordEnglish* item = numeralItem(O)) number = item->info->text;
  else number = counterNumeral(s, O);
  if (!number || std::strcmp(number, "several") == 0) return false;
  std::size_t n = std::strlen(number) + std::strlen(bound) + 2;
  auto* text = static_cast<char*>(memWorkAlloc(static_cast<int>(n)));
  std::strcpy(text, number);
  std::strcat(text, " ");
  std::strcat(text, bound);
  countedGroup(s, H, text);
  makePlural(s);
  O->attached = 1;
  return true;
}

// A measure before a mass noun (100バイトのデータ, 3リットルの水) says how much
// of it there is: "100 bytes of data", not "data of 100 bytes". The measure
// is a number and a one-word unit (node flag 0x4000000).
bool measureOfMass(NpState& s, PrsNode* H) {
  if (!genIsNounClass(H) || H->partText || !(H->phrase.flags & PF_LOCT) || !(H->nodeFlags & 0x4000000)) return false;
  if (genNpValid(genNpLastDependent(H)) || !massHead(s)) return false;
  const WordEnglish* hi = genNpHeadItem(H);
  const char* text = hi && hi->info ? hi->info->text : nullptr;
  if (!text || !std::strchr(text, ' ') || !countedNumber(text)) return false;
  genInsertAfter(s.D, genQuantityGroup(H, nullptr));
  s.v = 3;
  return true;
}

// The ordinal a noun names ("second", "the third", "5th"), without its
// "the", or NULL.
const char* ordinalText(const char* text) {
  static const char* const kOrdinals[] = {"first", "second", "third", "fourth", "fifth", "sixth", "seventh",
                                          "eighth", "ninth", "tenth", "eleventh", "twelfth", "last"};
  if (!text) return nullptr;
  if (std::strncmp(text, "the ", 4) == 0) text += 4;
  for (const char* o : kOrdinals)
    if (std::strcmp(text, o) == 0) return text;
  std::size_t digits = std::strspn(text, "0123456789");
  if (digits == 0 || digits > 9) return nullptr;
  static const char* const kSuffixes[] = {"st", "nd", "rd", "th"};
  for (const char* x : kSuffixes)
    if (std::strcmp(text + digits, x) == 0) return text;
  return nullptr;
}

// An ordinal before the noun (二番目の色, 3つ目のファイル) picks out one of
// them: "the second color", not "the color of the second".
bool ordinalDependent(NpState& s, PrsNode* H) {
  if (!genIsNounClass(H) || H->partText || genNpValid(genNpLastDependent(H))) return false;
  if (!s.head || s.head->kind != GEN_WORD_NOUN) return false;
  const WordEnglish* hi = genNpHeadItem(H);
  const char* ordinal = ordinalText(hi && hi->info ? hi->info->text : nullptr);
  if (!ordinal) return false;
  GenNode* g = genNewNode();
  g->kind = GEN_ADJECTIVE_GROUP;
  g->source = H;
  GenNode* w = genNpWord(GEN_WORD_ADJECTIVE, ordinal);
  w->source = H;
  genAppendChild(w, g);
  genInsertAfter(s.E, g);
  s.v = 5;
  return true;
}

// The first translation of the node's sense whose head word is a
// quantifier, or -1.
int quantifierTranslation(const PrsNode* H) {
  const WordSense* sense = genNpSense(H);
  for (int i = 0; sense && sense->translations && i < sense->translationCount; ++i) {
    const WordTranslation& t = sense->translations[i];
    if (!t.words || t.wordCount <= 0) continue;
    const EnglishWordInfo* info = t.words[t.head >= 0 && t.head < t.wordCount ? t.head : 0].info;
    if (info && genIsQuantifier(info->text)) return i;
  }
  return -1;
}

// A quantity word before a noun says how many of it are meant, so it takes
// the quantifier among its translations over a first one that cannot stand
// before a noun: 全てのファイル "all files" (not "everything"), 複数のファイル
// "multiple files" (not "plural"). Only a noun with の and an adjective of
// the の type (a noun that modifies like an adjective) are such words, and
// only while their first translation is the chosen one.
void preferQuantifier(PrsNode* H) {
  constexpr int kTypeNoAdjective = 20;  // inflection type of an adjective of the の type
  if (H->readingMarks[0] != 0 || H->partText || genNpValid(genNpLastDependent(H))) return;
  const WordEnglish* hi = genNpHeadItem(H);
  const char* text = hi && hi->info ? hi->info->text : nullptr;
  if (!text || genIsQuantifier(text)) return;
  if (genIsNounClass(H)) {
    // Only a first translation that names nothing countable or able to own
    // what the noun names: "everything", "plural" (not "everyone").
    std::size_t n = std::strlen(text);
    bool counted = genIsIndefinitePronoun(text) ? n > 5 && std::strcmp(text + n - 5, "thing") == 0
                                                 : hi->info->countability == 2;
    if (H->caseParticle != 265 || !counted) return;
  } else if (genNodeClass(H) == 34) {
    const WordNode* w = H->phrase.word;
    // A first translation that already counts keeps its place: "few".
    static const char* const kCounting[] = {"few", "little", "much", "numerous", "various", "countless"};
    if (!w || w->type != kTypeNoAdjective) return;
    for (const char* k : kCounting)
      if (std::strcmp(text, k) == 0) return;
  } else {
    return;
  }
  int q = quantifierTranslation(H);
  if (q > 0) H->readingMarks[0] = static_cast<short>(q);
}

// The quantifier a word group of one word is, or NULL.
const GenDeterminer* wordGroupQuantifier(GenNode* g) {
  if (!g || g->kind != GEN_WORD_GROUP) return nullptr;
  GenNode* only = genNpFirstChild(g);
  return only && !nextSibling(only) ? genFindQuantifier(only->text) : nullptr;
}

// Takes the quantifiers out of a phrase's front (a quantifier word, a word
// group of one, or a determiner or adjective group that is one); whether
// there was one.
int dropQuantifiers(GenNode* phrase) {
  int dropped = 0;
  for (GenNode* c = genNpFirstChild(phrase); c;) {
    GenNode* n = nextSibling(c);
    bool word = (c->kind == GEN_WORD_DETERMINER && genIsQuantifier(c->text)) || wordGroupQuantifier(c);
    const GenDeterminer* d =
        c->kind == GEN_ADJECTIVE_GROUP || c->kind == GEN_PRONOUN_GROUP ? genGroupDeterminer(c) : nullptr;
    if (word || (d && genIsQuantifier(d->text))) {
      genUnlink(c);
      dropped = 1;
    }
    c = n;
  }
  return dropped;
}

int placedBefore(const PrsNode* H) {
  if (genIsPredicateClass(H) || genNodeClass(H) == 36) return 0;
  if ((H->attributeClass & 0xF0) == 0x40 || (H->relationFlags & 0x8)) return 0;
  if (H->functionWordCount == 0) return 1;
  return H->functionWordCount == 1 && !H->principalFunctionWord && H->punctuationCode == 3073;
}

// The bare word compounded right before a bound word H that H stands in
// for together with it: H's only dependent, or, in a compound before a noun
// (準備済みトランザクション), that noun's dependent before H when H has none
// and the word is no part of a longer compound. Null when there is none.
PrsNode* compoundPartBefore(PrsNode* H, bool inCompound) {
  PrsNode* d = prsFirstDependent(H);
  if (d && prsNextDependent(d)) return nullptr;
  if (!d && inCompound) {
    d = genNpPreviousDependent(H);
    const PrsNode* e = d ? genNpPreviousDependent(d) : nullptr;
    if (e && e->functionWordCount == 0 && e->phrase.end == d->phrase.start) return nullptr;
  }
  if (!d || d->functionWordCount != 0 || d->phrase.end != H->phrase.start) return nullptr;
  // A word that opens with a bracket or another mark ([DW_AT_frame_base 無し,
  // <無し>) is no compound: its marks would be moved.
  const auto first = static_cast<unsigned char>(contentSource(d)[0]);
  if (first < 0x80 && std::ispunct(first)) return nullptr;
  return d;
}

// The prepositional phrase of a noun whose thing is known: "from the server".
GenNode* definitePrepPhrase(PrsNode* d) {
  GenNode* pp = genPrepPhrase(d, nullptr, nullptr, 0);
  GenNode* np = genNpLastChild(pp);
  if (np && np->kind == GEN_NOUN_PHRASE) genMakeDefinite(np);
  d->attached = 1;
  return pp;
}

// A noun whose function words are the suffix 中 (read as the case word or
// the adnominal "in", or as the suffix) and at most a present copula after
// it: 補完中, 起動中です.
bool goingOn(const PrsNode* H) {
  const int n = H->phrase.funcCount < kPhraseFuncMax ? H->phrase.funcCount : kPhraseFuncMax;
  if (n == 0) return false;
  const int c = H->phrase.funcCodes[0];
  if (c != 0xE014 && c != 0x135 && c != 0x14F && c != 0x920) return false;
  const int end = n > 1 ? H->phrase.funcPos[1] : H->phrase.end;
  if (end != H->phrase.funcPos[0] + 2 || std::strncmp(hdlSourceText(H->phrase.funcPos[0], 2), "中", 2) != 0)
    return false;
  for (int i = 1; i < n; ++i)
    if (H->phrase.funcCodes[i] != 0x7002 && H->phrase.funcCodes[i] != 0x7001) return false;
  return true;
}

// The first equivalent of a サ変 verb's first sense when its head item is an
// English verb; null otherwise.
const WordTranslation* verbEquivalent(const WordNode* verb) {
  const WordSense* sense = verb && verb->senseCount > 0 ? &verb->senses[0] : nullptr;
  const WordTranslation* t = sense && sense->translationCount > 0 ? &sense->translations[0] : nullptr;
  const WordEnglish* item = t && t->words && t->head >= 0 && t->head < t->wordCount ? &t->words[t->head] : nullptr;
  return item && item->info && item->info->pos == GEN_WORD_VERB ? t : nullptr;
}

// The past participle of the verb a node stands for: a completion suffix
// after a verbal noun (インストール済み "installed"), the verbal noun left
// out, or a verbal noun after the prefix 未 (未実装 "not implemented"), the
// prefix left out and *negated set. Null when the node has other dependents
// or the verb's English is no verb.
GenNode* participle(PrsNode* H, bool* negated) {
  *negated = (H->phrase.flags & PF_NOT_DONE) != 0;
  if (!(H->phrase.flags & (PF_DONE_PARTICIPLE | PF_NOT_DONE))) return nullptr;
  const WordTranslation* t = verbEquivalent(prsDoneVerb(H->phrase.start));
  if (!t) return nullptr;
  const WordEnglish* item = &t->words[t->head];
  // The participle replaces the verbal noun before the suffix, or the prefix
  // before the verbal noun.
  PrsNode* d = compoundPartBefore(H, !*negated);
  if (!d) return nullptr;
  if (*negated ? genNodeClass(d) != LC_PREFIX : !genIsNounClass(d) || !(d->phrase.flags & PF_SAHEN)) return nullptr;
  d->attached = 1;
  GenNode* w = genNpWordFromItem(H, item);
  w->verbForm = GEN_FORM_PP;
  return w;
}

// The participle of a node before the noun it modifies: "installed",
// "un-" joined to the participle of a negated one ("unsupported"). False when
// the node stands for no participle.
bool participleBefore(NpState& s, PrsNode* H) {
  bool negated = false;
  GenNode* w = participle(H, &negated);
  if (!w) return false;
  genInsertAfter(s.E, w);
  if (negated) genInsertAfter(s.E, genWordNode("un+@"));
  return true;
}

// The bound nouns that give the bare noun compounded before them a
// preposition after the noun they modify (引数付きのオプション "option with
// argument", 署名無しシンボル "symbol without signature"), and the word before
// that noun on its own ("with argument", [フラグなし] "no flag").
// 用 and 専用 say what the thing is for and take the whole compound before
// them (プログラムヘッダ用の空間 "space for program header", シンボル %s 用の
// メモリ "memory for symbol %s"), a name with no article.
struct BoundPreposition {
  const char* text;
  const char* preposition;
  const char* alone;
  int aloneArticle;    // article request of the noun on its own
  bool wholeCompound;  // takes every bare noun written before it, no article
};
constexpr BoundPreposition kBoundPrepositions[] = {
    {"付き", "with", "with", 0, false},
    {"付", "with", "with", 0, false},
    {"無し", "without", "no", 3, false},
    {"なし", "without", "no", 3, false},
    {"用", "for", "for", 3, true},
    {"専用", "only for", "only for", 3, true},
};

constexpr int kCompoundRunMax = 8;

// Whether the last character of a text (blanks after it aside) is hiragana.
bool endsInHiragana(const char* t) {
  uint16_t last = 0;
  for (size_t i = 0; t[i];) {
    const auto b = static_cast<unsigned char>(t[i]);
    if (sjisIsLead(b) && t[i + 1]) {
      last = static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(t[i + 1]));
      i += 2;
    } else {
      if (b > ' ') last = b;
      ++i;
    }
  }
  return sjisIsHiragana(last);
}

// Whether a part's text opens with a bracket or a quote that it does not
// close itself ([DW_AT_frame_base before 無し): moving it would split the
// pair. `%s' and (%s) are whole.
bool opensAMark(const char* t) {
  static const char kPairs[][2] = {{'(', ')'}, {'[', ']'}, {'{', '}'}, {'<', '>'},
                                   {'"', '"'}, {'\'', '\''}, {'`', '\''}};
  for (const auto& p : kPairs) {
    if (t[0] != p[0]) continue;
    size_t n = std::strlen(t);
    while (n > 1 && static_cast<unsigned char>(t[n - 1]) <= ' ') --n;
    return n < 2 || t[n - 1] != p[1];
  }
  return false;
}

// The bare nouns written right before H in one compound with it, nearest
// first (at most kCompoundRunMax): its own dependents, or in a compound the
// parts before it. 0 when a dependent of its own is no such noun, the run is
// longer, or no part of it is more than a blank.
int compoundRunBefore(PrsNode* H, bool inCompound, PrsNode** run) {
  PrsNode* e = genNpLastDependent(H);
  const bool own = e != nullptr;
  if (!own) e = inCompound ? genNpPreviousDependent(H) : nullptr;
  int n = 0, words = 0;
  bool action = false;
  for (PrsNode* after = H; e; after = e, e = genNpPreviousDependent(e)) {
    const char* t = contentSource(e);
    // A bare adjective stem farther out (外部シンボル用) modifies the nouns
    // after it. A name (`%s', %s) before the noun of a verb (読み取り,
    // 書き込み: it ends in kana) is what the action is done to, and the words
    // before the name go with it (ファイル `%s' 読み取り用 is reading that
    // file): the compound ends at the name.
    const bool name = t[0] == '%' || t[0] == '`' || t[0] == '\'' || t[0] == '"';
    const bool part = e->functionWordCount == 0 && !e->attached && e->phrase.end == after->phrase.start &&
                      (genIsNounClass(e) || (n > 0 && genNodeClass(e) == 34 && (e->phrase.flags & PF_GOKAN))) &&
                      !opensAMark(t) && !(name && action);
    if (!part && own) return 0;
    if (!part) break;
    if (n == kCompoundRunMax) return 0;
    if (t[0] && t[0] != ' ') ++words;
    if (n == 0) action = endsInHiragana(t);
    run[n++] = e;
  }
  return words > 0 ? n : 0;
}

// The row of the bound noun a node is, or null.
const BoundPreposition* boundPrepositionOf(const PrsNode* H) {
  if (!genIsNounClass(H)) return nullptr;
  const char* t = contentSource(H);
  for (const BoundPreposition& b : kBoundPrepositions)
    if (std::strcmp(t, b.text) == 0) return &b;
  return nullptr;
}

// 用 with a particle of its own (書き込み用に開く, %s 用としては) says its
// preposition in the particle's place: "open for writing".
bool saysItsOwnPreposition(const PrsNode* H) {
  const BoundPreposition* bound = H->functionWordCount != 0 ? boundPrepositionOf(H) : nullptr;
  return bound && bound->wholeCompound;
}

// The group of such a bound noun: the preposition (or the word of the noun
// alone) and the noun phrase of the noun before it; null when the node is no
// such noun or has other dependents. inCompound as for compoundPartBefore.
GenNode* boundPrepositionPhrase(PrsNode* H, short kind, bool inCompound) {
  const BoundPreposition* bound = boundPrepositionOf(H);
  if (!bound) return nullptr;
  const bool alone = kind != GEN_PREP_PHRASE;
  // As a noun phrase a 用 with a particle of its own would get the particle's
  // preposition besides its "for"; genPrepPhrase gives it its own instead.
  if (bound->wholeCompound && alone && H->functionWordCount != 0) return nullptr;
  PrsNode* run[kCompoundRunMax];
  int parts = 0;
  if (bound->wholeCompound) {
    parts = compoundRunBefore(H, inCompound, run);
  } else if ((run[0] = compoundPartBefore(H, inCompound)) != nullptr) {
    parts = 1;
  }
  if (parts == 0 || !genIsNounClass(run[0])) return nullptr;
  GenNode* group = genNewNode();
  group->kind = kind;
  group->source = H;
  genAppendChild(genNpWord(GEN_WORD_PREP, alone ? bound->alone : bound->preposition), group);
  // The farther parts modify the nearest one, as nouns do in a compound.
  for (int i = parts - 1; i > 0; --i) {
    run[i]->attached = 1;
    GenNode* m = genNounPhrase(run[i], nullptr, 0, 128, 0, nullptr, 0, 0, nullptr, 0, 0);
    m->countability = 0;
    m->articleClass = 0;
    genAppendChild(m, group);
  }
  run[0]->attached = 1;
  const int article = alone || bound->wholeCompound ? bound->aloneArticle : 0;
  genAppendChild(genNounPhrase(run[0], nullptr, GEN_ROLE_PREP_OBJECT, article, 0, nullptr, 0, 0, nullptr, 0, 1), group);
  return group;
}

// A bare noun compounded before the node, with nothing of its own in between.
bool compoundNoun(const PrsNode* H) {
  if (H->functionWordCount != 0 || H->splitFlag != 0 || H->punctuationCode || H->parallelParticle) return false;
  if (!genIsNounClass(H) || (H->relation & 0x8) || H->attributeClass == 24 || H->partText) return false;
  // An option or another word opening with a mark (-b, --verbose) is none.
  const auto first = static_cast<unsigned char>(contentSource(H)[0]);
  return !(first < 0x80 && std::ispunct(first));
}

// A compound before 一覧 or 数 names what is listed or counted: 関数一覧
// "list of functions", アクセスメソッド一覧 "list of access methods",
// ピクセル数 "number of pixels": the compound's last noun is plural and bare
// after "of", ahead of the head's other post-modifiers. A compound that
// modifies another noun stays one (一覧ファイル "list file"). False when H is
// no such noun.
bool listedNoun(NpState& s, PrsNode* H) {
  if (s.compounded || !s.head || s.head->kind != GEN_WORD_NOUN || !countingNoun(s.head->text)) return false;
  const char* src = contentSource(s.node);
  if (std::strcmp(src, "一覧") != 0 && std::strcmp(src, "数") != 0) return false;
  if (!compoundNoun(H)) return false;
  const PrsNode* up = s.node->head;
  if (s.node->functionWordCount == 0 && up && genIsNounClass(up) && up->phrase.start >= s.node->phrase.end)
    return false;
  GenNode* np = genNounPhrase(H, nullptr, GEN_ROLE_PREP_OBJECT, 3, 0, nullptr, 0, 0, nullptr, 0, 0);
  if (np->countability != 2) countedPlural(np);
  // The nouns before it in the same compound modify it: "access method".
  PrsNode* parts[8];
  int count = 0;
  for (PrsNode* d = genNpPreviousDependent(H), *after = H; d && count < 8; after = d, d = genNpPreviousDependent(d)) {
    if (!genNpValid(d) || d->attached || !compoundNoun(d) || d->phrase.end != after->phrase.start) break;
    parts[count++] = d;
    // A participle (インストール済み) stands for the verbal noun before it.
    if (d->phrase.flags & (PF_DONE_PARTICIPLE | PF_NOT_DONE)) break;
  }
  GenNode* at = np->head;
  while (count > 0) {
    PrsNode* d = parts[--count];
    d->attached = 1;
    NpState before{};
    before.E = at;
    GenNode* rest = nextSibling(at);
    if (participleBefore(before, d)) {
      while (nextSibling(at) != rest) at = nextSibling(at);
      continue;
    }
    at = genInsertAfter(at, genNounPhrase(d, nullptr, 0, 128, 0, nullptr, 0, 0, nullptr, 0, 0));
  }
  GenNode* pp = genNewNode();
  pp->kind = GEN_PREP_PHRASE;
  pp->source = H;
  genAppendChild(genNpWord(GEN_WORD_PREP, "of"), pp);
  genAppendChild(np, pp);
  s.p = genInsertAfter(s.p, pp);
  s.compounded = 1;
  s.possessor = 1;
  s.listed = np;
  return true;
}

void dependent(NpState& s, PrsNode* H, int topLevel) {
  PrsNode* node = s.node;
  // A listed or coordinated participle is placed as an item of its list,
  // which gives it through the noun phrase of the item.
  if (!H->parallelParticle && !H->punctuationCode) {
    // Before a list the participle tells of what it lists: インストール済みの
    // 拡張一覧 "list of installed extensions".
    NpState listed{};
    listed.E = s.listed ? s.listed->head : nullptr;
    if (participleBefore(s.listed ? listed : s, H)) return;
  }
  // "with N", "without N" follow the noun they modify.
  if (!H->parallelParticle && !H->punctuationCode)
    if (GenNode* pp = boundPrepositionPhrase(H, GEN_PREP_PHRASE, true)) {
      genInsertAfter(s.p, pp);
      return;
    }
  if (listedNoun(s, H)) return;
  preferQuantifier(H);
  int c = genNpHeadLetter(H);
  int bare = H->functionWordCount == 0 && H->splitFlag == 0;
  if ((H->relation & 0xE) || (bare && genIsNounClass(H))) {
    if (H->relation & 8) {
      s.p = genInsertAfter(s.p, genNounPhrase(H, nullptr, 0, 3, 0, nullptr, 0, 0, nullptr, 0, 0));
      return;
    }
    if (H->attributeClass == 24 && H->punctuationCode != 3075) {
      genInsertAfter(s.D, genQuantityGroup(H, nullptr));
      return;
    }
    if (H->punctuationCode == 3075) genInsertAfter(s.F, genWordNode("/"));
    GenNode* m = genNounPhrase(H, s.p, 0, 128, 0, nullptr, 0, 0, nullptr, 0, 0);
    if (bare && genIsNounClass(H)) s.compounded = 1;
    int cls = m->articleClass;
    m->countability = 0;
    m->articleClass = 0;
    genInsertAfter(s.E, m);
    if (isProperNoun(H) || ((cls & 1) && frameCategoryCompatible(H, SEM_LOC))) s.v |= 1;
    return;
  }
  if (H->caseParticle == 265 || H->adnominalWord == 2306) {
    if (const WordEnglish* item = numeralItem(H)) {
      numeralGroup(s, H, item);
      return;
    }
    if (const char* number = H->caseParticle == 265 ? counterNumeral(s, H) : nullptr) {
      countedGroup(s, H, number);
      return;
    }
    if (H->caseParticle == 265 && (boundedNumber(s, H) || measureOfMass(s, H))) return;
    if (ordinalDependent(s, H)) return;
  }
  if (H->caseParticle == 265) {
    if (const char* which = weekOfDay(H, s.head)) {
      GenNode* w = genNpWord(GEN_WORD_DETERMINER, which);
      w->source = H;
      genInsertAfter(s.D, w);
      s.v = 3;
      return;
    }
    // これらの関数 "these functions": the determiner takes the article's place.
    if (const GenDeterminer* d = s.head && s.head->kind == GEN_WORD_NOUN ? determinerNoun(H) : nullptr) {
      GenNode* w = genNpWord(GEN_WORD_DETERMINER, d->text);
      w->source = H;
      genInsertAfter(s.D, w);
      s.v = 3;
      if (d->plural && massHead(s)) toMassWord(w);
      else determinerNumber(s, d);
      return;
    }
    if (c == 'C' && s.head && s.head->kind == GEN_WORD_NOUN) {
      PrsNode* O = genNpLastDependent(H);
      if (genNpValid(O)) {
        if (!prsFirstDependent(O) && (H->relationFlags & 0x1000) && genNpHeadLetter(O) == 'C') {
          GenNode* g = genPronounGroup(H, genNpHeadItem(H));
          GenNode* pron = genNpFirstChild(g);
          genInsertBefore(pron, genCoordItem(O, GEN_ROLE_POSSESSIVE));
          O->attached = 1;
          genInsertAfter(s.w, g);
        } else {
          genInsertAfter(s.p, genPrepPhrase(H, nullptr, nullptr, 0));
          s.possessor = 1;
        }
      } else {
        genInsertAfter(s.w, genPronounGroup(H, genNpHeadItem(H)));
      }
      return;
    }
    PrsNode* last = genNpLastDependent(H);
    if (H->attributeClass != 24 || (genNpValid(last) && (last->relation & 0xE))) {
      if (!genIsPredicateClass(H)) {
        GenNode* pp = genPrepPhrase(H, nullptr, nullptr, 0);
        genInsertAfter(s.p, pp);
        if (H->attributeClass != 24 && !(H->nodeFlags & 0x2000)) {  // not a quantity
          s.possessor = 1;
          // After a compounded noun the の phrase names the owner, not what
          // is counted: "the column list of the query".
          definiteOfObject(pp, s.compounded ? nullptr : s.head);
        }
      } else {
        relativeClause(s, H, c, topLevel);
      }
      return;
    }
    genInsertAfter(s.D, genQuantityGroup(H, nullptr));
    return;
  }
  if (H->adnominalWord == 2306) {
    PrsNode* last = genNpLastDependent(H);
    if (H->attributeClass == 24 && H->caseParticle <= 256 && !(genNpValid(last) && (last->relation & 0xE))) {
      genInsertAfter(s.D, genQuantityGroup(H, nullptr));
    } else if (!genIsPredicateClass(H)) {
      GenNode* pp = genPrepPhrase(H, nullptr, nullptr, 0);
      genInsertAfter(s.p, pp);
      if (pp->number == 2) makePlural(s);
    } else {
      relativeClause(s, H, c, topLevel);
    }
    return;
  }
  int rel = H->relationFlags;
  int cls = genNodeClass(H);
  if ((node->relationFlags & 0x200) && (rel & (0x200 | 0x8000))) {
    markersToFront(s);
    genInsertAfter(s.F, genBothItem(H, s.role));
    H->relationFlags = (rel | 0x200) & ~0x8000;
    return;
  }
  int listed = !H->principalFunctionWord && (H->punctuationCode == 3073 || H->punctuationCode == 3075);
  if (genIsNounClass(H) && (H->parallelParticle || (rel & 0xD80) || listed)) {
    markersToFront(s);
    genInsertAfter(s.F, genCoordItem(H, s.role));
    if ((rel & 0x180) || H->parallelParticle == 1026 ||
        (!H->principalFunctionWord && (H->punctuationCode == 0 || H->punctuationCode == 3073)))
      makePlural(s);
    return;
  }
  if (H->attributeClass == 24 && !H->adnominalWord) {
    genInsertAfter(s.D, genQuantityGroup(H, nullptr));
    s.adverbial = H->adverbialParticle;
    return;
  }
  if ((cls & 0xF0) == 0x50) {
    markersToFront(s);
    GenNode* item = genInsertAfter(s.F, genApposition(H, s.role, 0));
    if (cls == 81) {
      // Both members of an "and" pair are counted: "files and folders".
      makePlural(s);
      for (GenNode* m = genNpFirstChild(item); m; m = nextSibling(m))
        if (m->kind == GEN_NOUN_PHRASE) genPropagatePlural(m, 2);
    }
    return;
  }
  if (cls == 26 || cls == 48) {
    GenNode* g = genPhraseWords(H);
    if (!(H->nodeFlags & 0x80) && genAdverbPlacement(H) == 2) {
      genInsertAfter(s.p, g);
    } else {
      GenNode* at = genInsertAfter(s.E, g);
      if (H->nodeFlags & 0x80) genInsertAfter(at, genWordNode(","));
    }
    return;
  }
  if (placedBefore(H)) {
    GenNode* x = genIsNounClass(H) ? genNounPhrase(H, nullptr, 0, 0, 0, nullptr, 0, 0, nullptr, 0, 0)
                                   : genPhraseWords(H);
    GenNode* at = genInsertAfter(s.E, x);
    if (H->nodeFlags & 0x80) genInsertAfter(at, genWordNode(","));
    // A prefix that is no determiner ("new", "non-") leaves the noun its
    // article: "a new version".
    const GenNode* first = genNpFirstChild(x);
    if (genNodeClass(H) != LC_PREFIX || !first || genOpensWithDeterminer(first->text)) s.v = 3;
    // A quantity prefix gives the noun its number: 両ファイル "both files".
    if (const GenDeterminer* q = wordGroupQuantifier(x)) determinerNumber(s, q);
    return;
  }
  relativeClause(s, H, c, topLevel);
}

}  // namespace

namespace {

// Nested noun phrases follow the analysis downwards; an analysis whose slot
// fillers lead back up would never end, so nesting beyond this depth gives
// empty phrases (and marks the output as cut).
constexpr int kNounPhraseDepthMax = 64;
int gNounPhraseDepth = 0;

GenNode* nounPhrase(PrsNode* node, GenNode* headWord, int role, int articleRequest, int numberRequest,
                    const short* prepPair, int topic, int codeCount, const short* codes, int topLevel, int noFocus);

}  // namespace

GenNode* genNounPhrase(PrsNode* node, GenNode* headWord, int role, int articleRequest, int numberRequest,
                       const short* prepPair, int topic, int codeCount, const short* codes, int topLevel,
                       int noFocus) {
  if (!node || gNounPhraseDepth >= kNounPhraseDepthMax) {
    if (node) gGen.cut = 1;
    GenNode* e = genNewNode();
    e->kind = GEN_NOUN_PHRASE;
    e->source = node;
    return e;
  }
  // The count also unwinds when a fatal error leaves generation.
  struct Level {
    Level() { ++gNounPhraseDepth; }
    ~Level() { --gNounPhraseDepth; }
  } level;
  // A verbal noun with 中 that stands alone as a label or a predicate
  // (ファイル名の補完中..., %s の起動中です) is an action going on: "completing
  // the file name", "starting %s".
  if (topLevel)
    if (GenNode* g = genGoingOnPhrase(node)) return g;
  return nounPhrase(node, headWord, role, articleRequest, numberRequest, prepPair, topic, codeCount, codes,
                    topLevel, noFocus);
}

namespace {

// A plain word for one of the family (兄, 母; not お母さん, which is
// someone else's) names the speaker's own when it stands alone in a clause
// of the sentence: "my elder brother is working at a bank". A possessor
// (父の本), a coordination or any modifier keeps the article.
void speakersKin(PrsNode* H, GenNode* phrase) {
  static constexpr const char* kKin[] = {"父", "母", "兄", "姉", "弟", "妹", "祖父", "祖母",
                                         "夫", "妻", "息子", "娘", "両親", "家内", "主人"};
  if (gGen.depth != 1 || !H->head || !genIsPredicateClass(H->head) || genNpValid(genNpLastDependent(H))) return;
  if (H->relationFlags & 0x22) return;
  GenNode* article = genNpFirstChild(phrase);
  GenNode* noun = article ? nextSibling(article) : nullptr;
  if (!noun || noun->kind != GEN_WORD_NOUN || nextSibling(noun) ||
      (article->kind != GEN_WORD_A && article->kind != GEN_WORD_THE))
    return;
  if (!genc::isOneOf(contentSource(H), kKin)) return;
  article->kind = article->letter = GEN_WORD_DETERMINER;
  article->text = "my";
  phrase->articleClass = 3;
}

GenNode* nounPhrase(PrsNode* node, GenNode* headWord, int role, int articleRequest, int numberRequest,
                    const short* prepPair, int topic, int codeCount, const short* codes, int topLevel,
                    int noFocus) {
  // 1, 2: a node that stands for its last dependent.
  if (node->nodeFlags & 0x40) {
    PrsNode* l = genNpLastDependent(node);
    if (genNpValid(l)) node = l;
  }
  int focusCode = 0;
  if (node->nodeFlags & 0x2000000) {
    PrsNode* l = genNpLastDependent(node);
    if (genNpValid(l)) {
      node = l;
      if (!role) role = GEN_ROLE_OBJECT;
      articleRequest = 5;
      focusCode = 785;
    }
  }
  // 3: article request and the codes of the caller's item.
  int b = articleRequest, v = 0;
  if (b >= 1 && b <= 127) {
    v = b;
  } else if (b > 127) {
    v = b & 0x7F;
    b = -1;
  }
  int h = 0, keep = 1, g = 0;
  uint32_t objectForm = 0;
  for (int i = 0; codes && i < codeCount; ++i) {
    switch (codes[i]) {
      case 23: if (!numberRequest) numberRequest = 2; break;
      case 24: h = 2; break;
      case 25: role = GEN_ROLE_SUBJECT; break;
      case 26:
        objectForm = 0x4000;
        if (!role) role = GEN_ROLE_OBJECT;
        g = (node->relationFlags & 0x1000) ? 1 : 2;
        break;
      case 28: v = 3; keep = 2; break;
      case 29: v += 1; break;
      case 30: v += 2; break;
      case 32: v = 5; break;
      default: break;
    }
  }
  if (node->nodeFlags & 0x200) numberRequest = 2;
  // A participle on its own or as a complement, with no article: "is
  // installed", "is not implemented".
  bool negated = false;
  if (GenNode* w = participle(node, &negated)) {
    GenNode* phrase = genNewNode();
    phrase->kind = GEN_NOUN_PHRASE;
    phrase->source = node;
    phrase->caseRole = static_cast<short>(role);
    phrase->person = 3;
    phrase->articleClass = 3;
    w->articleClass = 3;
    w->caseRole = static_cast<short>(role);
    if (negated) genAppendChild(genWordNode("not"), phrase);
    genAppendChild(w, phrase);
    return phrase;
  }

  // On its own or as a complement: "with N", "no N".
  if (GenNode* with = boundPrepositionPhrase(node, GEN_NOUN_PHRASE, false)) {
    with->caseRole = static_cast<short>(role);
    with->person = 3;
    with->articleClass = 3;
    return with;
  }

  NpState s{};
  s.node = node;
  GenNode* standIn = nullptr;
  // 4: relative and nominal constructions.
  PrsNode* l = genNpLastDependent(node);
  if (genNpValid(l) && !l->attached && (genNpIsPredicate(l) || (l->relationFlags & 0x8))) {
    GenNode* sentence = nullptr;
    uint32_t form = objectForm;
    if (node->relationFlags & 0x22) {
      sentence = genSentence(l, relativeRow(node, l, role, prepPair));
    } else if (!(node->relationFlags & 0x4) || !onlyDependent(node, l)) {
      if ((node->relationFlags & 0x40) && onlyDependent(node, l)) sentence = genSentence(l, 10);
    } else if (!adjectiveKeepsClause(l)) {
      sentence = genSentence(l, l->relationType == 5 ? 9 : 10);
      if (g == 2 && form) form = 0x8000;
    }
    if (sentence) {
      sentence->flags |= form;
      l->attached = 1;
      s.phrase = sentence;
      standIn = genNpLastChild(sentence);
    }
  }
  // 5: a nominal predicate.
  if (!s.phrase && genNodeClass(node) == 36) {
    GenNode* sentence = genSentence(node, 3);
    sentence->flags |= objectForm;
    genBrackets(node, sentence);
    return sentence;
  }
  // 6
  if (role == GEN_ROLE_COMPLEMENT || role == GEN_ROLE_PREP_OBJECT) role = GEN_ROLE_OBJECT;
  s.role = role;
  if (!s.phrase) {
    s.phrase = genNewNode();
    s.phrase->kind = GEN_NOUN_PHRASE;
  }
  GenNode* phrase = s.phrase;
  phrase->source = node;
  phrase->caseRole = static_cast<short>(role);
  for (PrsNode* d = prsFirstDependent(node); d; d = prsNextDependent(d))
    if (d->relationFlags & 0x20000) d->attached = 1;

  // 7: head words.
  const WordTranslation* equiv = genChosenEquiv(node);
  const WordSense* sense = genNpSense(node);
  int W = 0;
  GenNode* head = nullptr;
  GenNode* lastPlaced = nullptr;
  // Words of a synthesised noun are filled in the context of the clause's node.
  PrsNode* context = gGen.nounPhraseNode ? gGen.nounPhraseNode : node;
  if (standIn) {
    head = standIn;
  } else if (node->partText) {
    head = genTemplateWord(node->partText);
    head->kind = GEN_WORD_NOUN;
    head->letter = 'A';
    head->number = 0;
    head->countability = 2;
    head->caseRole = static_cast<short>(role);
    head->person = 3;
    head->articleClass = 3;
    head->source = node;
    genAppendChild(head, phrase);
    phrase->person = 3;
    phrase->articleClass = 3;
  } else {
    phrase->person = static_cast<short>(sense && sense->attrB >= 1 && sense->attrB <= 3 ? sense->attrB : 3);
    W = sense ? sense->attrA : 0;
    if (!genIsNounClass(node)) W = 0;
    PrsFrame* frame = genChosenFrame(node);
    const WordEnglish* linking[kPrsSlotMax + 1] = {};
    for (int i = 0; equiv && equiv->words && i < equiv->wordCount; ++i) {
      const WordEnglish* item = &equiv->words[i];
      int letter = genNpLetter(item);
      if (item->info) {
        if ((letter == 'N' || letter == 96) && item->caseNo > 0) {
          if (item->caseNo <= kPrsSlotMax) linking[item->caseNo] = item;
          continue;
        }
        if (role == GEN_ROLE_POSSESSIVE && letter == 'C') {
          GenNode* pg = genPronounGroup(node, item);
          genAppendChild(pg, phrase);
          lastPlaced = genNpFirstChild(pg);
          if (i == equiv->head) head = lastPlaced;
          continue;
        }
        GenNode* w = genNpWordFromItem(context, item);
        w->caseRole = static_cast<short>(role);
        if (objectForm) {
          uint32_t f = (letter == 'C' && g == 2) ? 0x8000 : 0x4000;
          w->flags |= f;
          phrase->flags |= f;
        }
        if (i == equiv->head) {
          const EnglishWordInfo* info = item->info;
          w->countability = static_cast<short>(info->countability == 2 ? 2 : keep);
          w->number = static_cast<short>(
              (w->countability == 2 || ((keep == 2 || numberRequest == 0) && info->number != 2)) ? 1 : 2);
          phrase->number = w->number;
          phrase->countability = w->countability;
          phrase->attribute = w->attribute;
          w->resultFlag = static_cast<short>(W ? W : ((node->phrase.flags & PF_UNKNOWN) ? 1 : 0));
          if (genNpItemHasCode(item, 24)) h = 2;
          if (info->number == 2) w->flags |= kGenNeverPlural;
          head = w;
        }
        genAppendChild(w, phrase);
        lastPlaced = w;
        continue;
      }
      // A slot reference: the filler's noun phrase.
      if (item->caseNo < 1 || !frame || item->caseNo > frame->slotCount || item->caseNo > kPrsSlotMax) continue;
      PrsNode* filler = frame->slots[item->caseNo - 1].filler;
      if (!genNpValid(filler)) continue;
      filler->attached = 1;
      const WordEnglish* link = item->caseNo <= kPrsSlotMax ? linking[item->caseNo] : nullptr;
      if (link && link->info->text && link->info->text[0]) {
        GenNode* lw = genNpWordFromItem(node, link);
        genAppendChild(lw, phrase);
      }
      int req = (genNpItemHasCode(item, 31) || genNpItemHasCode(item, 32) || genNpItemHasCode(item, 9999)) ? 0 : -1;
      GenNode* np = genNounPhrase(filler, (node->phrase.flags & 0x400) ? nullptr : headWord, 0, req, 0, nullptr, topic,
                                  item->generationCount, item->generation, 0, 0);
      genAppendChild(np, phrase);
      lastPlaced = np;
      if (np->flags & (0x4000 | 0x8000)) {
        if (np->countability == 2) phrase->countability = 2;
        genPickAlternative(phrase, (np->flags & 0x4000) ? 1 : 2);
      }
    }
    if (!head) head = lastPlaced;
    if (!equiv || equiv->wordCount <= 0) {
      head = genNpWord(GEN_WORD_NOUN, "");
      head->countability = 2;
      head->source = node;
      head->caseRole = static_cast<short>(role);
      genAppendChild(head, phrase);
      phrase->countability = 2;
      phrase->number = 1;
    }
  }
  s.head = head;
  s.v = v;
  s.h = h;

  // 8: insertion points.
  if (node->nodeFlags & 0x1) s.p = genNpLastChild(phrase);
  else if (headWord) s.p = headWord;
  else s.p = head;
  if (!s.p) s.p = genNpLastChild(phrase) ? genNpLastChild(phrase) : phrase->head;
  s.w = marker();
  s.D = marker();
  s.E = marker();
  s.F = marker();
  {
    GenNode* at = phrase->head;
    at = genInsertAfter(at, s.w);
    at = genInsertAfter(at, s.D);
    at = genInsertAfter(at, s.E);
    genInsertAfter(at, s.F);
  }

  // 9: dependents, nearest first.
  int sharedBefore = -1;
  for (PrsNode* H = genNpLastDependent(node); H; H = genNpPreviousDependent(H)) {
    if (!genNpValid(H) || H->attached) continue;
    int shared = popCount(static_cast<unsigned>(H->enclosingLevelMask & node->enclosingLevelMask));
    if (sharedBefore >= 0 && shared < sharedBefore) markersToFront(s);
    sharedBefore = shared;
    H->attached = 1;
    dependent(s, H, topLevel);
  }

  // 10: markers out; ごと and ずつ.
  genUnlink(s.w);
  genUnlink(s.D);
  genUnlink(s.E);
  genUnlink(s.F);
  if (node->adverbialParticle == 782) {
    // "every" counts by itself and takes a singular noun: 全ての列ごとに
    // "every column", not "every all columns".
    if (dropQuantifiers(phrase)) {
      phrase->number = 1;
      if (head && head->kind == GEN_WORD_NOUN) head->number = 1;
    }
    GenNode* e = genNpWord(GEN_WORD_DETERMINER, "every");
    e->source = node;
    e->sourceCode = 782;
    genPrependChild(e, phrase);
  } else if (node->adverbialParticle == 783) {
    GenNode* by = genNpWord(GEN_WORD_PREP, "by");
    by->source = node;
    by->sourceCode = 783;
    genPrependChild(by, phrase);
  }

  // 11: number.
  if (head && head->kind == GEN_WORD_NOUN && head->countability != 2 && !(head->flags & kGenNeverPlural) &&
      !genIsMeasureNoun(head->text) && countedByPredicate(node))
    makePlural(s);
  if (genPropagatePlural(phrase, s.h) == 2) makePlural(s);
  if (s.relativeWord) {
    // After a listed noun the clause tells of what is listed: "the list of
    // packages that were installed".
    const GenNode* agreed = s.listed ? s.listed : phrase;
    s.relativeWord->person = agreed->person;
    s.relativeWord->number = agreed->number;
    // The head is the clause's subject: its verb agrees with the final number
    // ("the messages that are sent").
    if (s.relativeWord->caseRole == GEN_ROLE_SUBJECT) {
      GenNode* clause = nextSibling(s.relativeWord);
      GenNode* subj = clause ? genNpFirstChild(clause) : nullptr;
      if (subj && subj->kind == GEN_SUBJECT) {
        subj->person = agreed->person;
        subj->number = agreed->number;
      }
    }
  }

  // 12: article.
  if (head && head->kind >= 65) {
    int hc = genHeadArticleClass(head, equiv, W);
    // A head that is itself a determiner or an indefinite pronoun ("some of
    // the files", "everything") takes no article.
    if (s.v == 3 || hc == 3 || (head->kind == GEN_WORD_NOUN && genTakesNoArticle(head->text))) {
      phrase->articleClass = 3;
    } else {
      if (b == 0 && !(s.v & 2) && node->principalFunctionWord == 513 && topic >= 2) s.v = 5;
      if (head->kind == GEN_WORD_NOUN && isCardinalWord(head->text)) s.v |= 1;
      // XのY: the の phrase picks out which Y, as a possessive would.
      // The marker tells what the article was without the の phrase: a
      // headline or "there is" goes back to it.
      int possessed = 0;
      if (b <= 0 && !(s.v & 2) && s.possessor && head->kind == GEN_WORD_NOUN) {
        int before = genMergeArticleClass(0, head, s.v);
        if (before != 5 && before != 3) {
          possessed = (before & 1) ? GENM_POSSESSOR_THE_BARE : GENM_POSSESSOR_THE;
          s.v = 5;
        }
      }
      genArticle(phrase, head, b, s.v);
      // The を object of a clause whose objects are at hand (topic value 3)
      // is the one meant: its "a" becomes "the".
      if (b == 0 && topic == 3 && node->caseParticle == 258) definiteAtHand(phrase, head);
      if (possessed)
        for (GenNode* c = genNpFirstChild(phrase); c && c != head; c = nextSibling(c))
          if (c->kind == GEN_WORD_THE && !c->marker) c->marker = static_cast<short>(possessed);
    }
  }

  // 13: focus words; "too" of a も phrase.
  GenNode* focus = nullptr;
  if (!noFocus) focus = genFocusWord(node, focusCode ? focusCode : s.adverbial, phrase);
  if (!focus && head && gGen.greatestDepth == 1 && (node->relationFlags & 0x10000) &&
      (node->relationFlags & 0x8000)) {
    GenNode* first = genNpFirstChild(phrase);
    GenNode* firstWord = first && first->kind < 65 ? genNpFirstChild(first) : first;
    if (!(firstWord && firstWord->text && std::strcmp(firstWord->text, "any") == 0)) {
      GenNode* too = genNpWord(GEN_WORD_LITERAL_L, "too");
      too->marker = GENM_TOO;
      too->sourceCode = 514;
      too->source = node;
      if (head->next) genInsertAfter(head, too);
      else genAppendChild(too, phrase);
    }
  }
  speakersKin(node, phrase);
  // 14
  genBrackets(node, phrase);
  return phrase;
}

}  // namespace

void genMakeDefinite(GenNode* phrase) {
  if (!phrase) return;
  // "another" stays: "the other" would pick out a known one.
  for (GenNode* c = genNpFirstChild(phrase); c; c = nextSibling(c))
    if (c->kind == GEN_WORD_A) {
      GenNode* w = wordAfter(nextSibling(c));
      if (w && w->text && std::strcmp(w->text, "other") == 0) return;
      break;
    }
  definiteAtHand(phrase, nullptr);
}

GenNode* genPreposition(PrsNode* node, PrsSlot* slot, int first) {
  GenNode* w = genNpWord(GEN_WORD_PREP, "");
  w->source = node;
  const CfChoice* c = cfChoosePreposition(node, slot, first);
  if (!c || !c->text) return w;
  const char* t = c->text;
  if (t[0] == '*') {
    ++t;
    w->flags |= kGenPrepFollows;
  }
  // A trailing " 1" is an annotation of the table, never printed.
  size_t n = std::strlen(t);
  if (n >= 2 && t[n - 2] == ' ' && t[n - 1] == '1') {
    char buf[128];
    if (n - 2 >= sizeof buf) n = sizeof buf + 1;
    std::memcpy(buf, t, n - 2);
    buf[n - 2] = 0;
    const char* saved = genSaveText(buf);
    t = saved ? saved : "";
  }
  w->text = t;
  w->marker = c->placement;
  w->articleClass = c->article;
  w->number = c->number;
  w->sourceCode = c->code;
  if (c->complement || c->verbForm) {
    short* pair = static_cast<short*>(memWorkAlloc(2 * static_cast<int>(sizeof(short))));
    pair[0] = c->complement;
    pair[1] = c->verbForm;
    w->extraCodes = pair;
  }
  return w;
}

GenNode* genPrepLead(PrsNode* node, GenNode* after) {
  PrsNode* d = prsFirstDependent(node);
  if (!d || !(d->relationFlags & 0x20000) || !after) return after;
  GenNode* prep = genPreposition(d, nullptr, 0);
  GenNode* np = genNounPhrase(d, nullptr, GEN_ROLE_OBJECT, prep->articleClass, prep->number, prep->extraCodes, 0, 0,
                              nullptr, 0, 0);
  d->attached = 1;
  GenNode* at = genInsertAfter(after, prep);
  return genInsertAfter(at, np);
}

namespace {

// A state going on since a time so long ago (3年前から) lasts for that
// long: "for 3 years", not "since 3 years ago".
void sinceAgoToFor(GenNode* prep, GenNode* np) {
  if (!prep->text || std::strcmp(prep->text, "since") != 0 || !np || np->kind != GEN_NOUN_PHRASE) return;
  GenNode* w = genNpFirstChild(np);
  if (!w || nextSibling(w) || w->kind != GEN_WORD_NOUN || !w->text) return;
  static const char kAgo[] = " ago";
  const size_t n = std::strlen(w->text);
  if (n <= sizeof kAgo - 1 || n >= 128 || std::strcmp(w->text + n - (sizeof kAgo - 1), kAgo) != 0) return;
  char buf[128];
  std::memcpy(buf, w->text, n - (sizeof kAgo - 1));
  buf[n - (sizeof kAgo - 1)] = 0;
  const char* saved = genSaveText(buf);
  if (!saved) return;
  w->text = saved;
  prep->text = "for";
}

// A time counted from now ("last week", "next Monday") says when by itself:
// the preposition of time goes ("I went last week", not "in last week").
void relativeTimeWithoutPrep(GenNode* prep, GenNode* np) {
  static constexpr const char* kTimePreps[] = {"in", "on", "at"};
  if (!prep->text || !np || np->kind != GEN_NOUN_PHRASE) return;
  GenNode* w = genNpFirstChild(np);
  if (!genc::isOneOf(prep->text, kTimePreps) || !w || !w->text) return;
  GenNode* after = nextSibling(w);
  const bool relative = (w->kind == GEN_WORD_NOUN && !after && genIsRelativeTime(w->text)) ||
                        (w->kind == GEN_WORD_DETERMINER && w->source && after && after->kind == GEN_WORD_NOUN &&
                         !nextSibling(after) && weekOfDay(w->source, after));
  if (relative) prep->text = "";
}

// Whether the last word of a text (a compound noun "summer vacation") is word.
bool lastWordIs(const char* text, const char* word) {
  const size_t n = std::strlen(text), m = std::strlen(word);
  return n >= m && std::strcmp(text + n - m, word) == 0 && (n == m || text[n - m - 1] == ' ');
}

// A time with に takes the preposition its kind asks for: a clock time
// "at" (七時に "at seven o'clock"), a weekend "on the weekend", a holiday
// period "during the summer vacation".
void timeOfDayOrPeriodPrep(const PrsNode* node, GenNode* prep, GenNode* np) {
  if (node->caseParticle != 259 || !prep->text || std::strcmp(prep->text, "in") != 0) return;
  if (!np || np->kind != GEN_NOUN_PHRASE) return;
  GenNode* article = genNpFirstChild(np);
  GenNode* noun = article && (article->kind == GEN_WORD_A || article->kind == GEN_WORD_THE) ? nextSibling(article)
                                                                                            : article;
  if (noun == article) article = nullptr;
  if (!noun || noun->kind != GEN_WORD_NOUN || !noun->text || nextSibling(noun)) return;
  static constexpr const char* kPeriods[] = {"vacation", "holiday", "holidays", "break"};
  const char* t = noun->text;
  const char* wanted = nullptr;
  if (lastWordIs(t, "o'clock") || std::strcmp(t, "noon") == 0 || std::strcmp(t, "midnight") == 0) {
    prep->text = "at";
    return;
  }
  if (lastWordIs(t, "weekend")) wanted = "on";
  for (const char* period : kPeriods) wanted = !wanted && lastWordIs(t, period) ? "during" : wanted;
  // A period is a time word: 行末に is "in a line break", not a holiday.
  if (!wanted || !article || article->kind != GEN_WORD_A || !genRelativeCategoryFits(node, SEM_TIM)) return;
  prep->text = wanted;
  article->kind = article->letter = GEN_WORD_THE;
  article->text = "the";
  np->articleClass = 5;
}

// "here" and "there" (ここで, そこに, あそこへ) name a place by themselves:
// "take a picture here", "go there", not "in here"; a starting point keeps
// its "from", an end point (ここまで) its "to".
void placeWordWithoutPrep(const PrsNode* node, GenNode* prep, GenNode* np) {
  static constexpr const char* kPlacePreps[] = {"in", "at", "on", "to"};
  if (node->caseParticle < 259 || node->caseParticle > 261) return;
  if (!prep->text || !np || np->kind != GEN_NOUN_PHRASE) return;
  GenNode* w = genNpFirstChild(np);
  if (!genc::isOneOf(prep->text, kPlacePreps) || !w || !w->text || nextSibling(w)) return;
  if (std::strcmp(w->text, "here") == 0 || std::strcmp(w->text, "there") == 0) prep->text = "";
}

}  // namespace

GenNode* genPrepPhrase(PrsNode* node, PrsSlot* slot, GenNode* prepared, int first) {
  GenNode* pp = genNewNode();
  pp->kind = GEN_PREP_PHRASE;
  pp->source = node;
  if (!node) return pp;
  if (!prepared && saysItsOwnPreposition(node))
    if (GenNode* own = boundPrepositionPhrase(node, GEN_PREP_PHRASE, false)) {
      genBrackets(node, own);
      return own;
    }
  if (!(node->partText && !genCodeAfterHead(node, node->principalFunctionWord))) {
    if (genPrepLead(node, pp->head) != pp->head) pp->number = 2;
    GenNode* prep = genPreposition(node, slot, first);
    pp->marker = prep->marker;
    GenNode* focus = genFocusWord(node, 0, nullptr);
    if (focus) genAppendChild(focus, pp);
    GenNode* np = prepared ? prepared
                           : genNounPhrase(node, nullptr, GEN_ROLE_PREP_OBJECT, prep->articleClass, prep->number,
                                           prep->extraCodes, 0, 0, nullptr, 0, 1);
    if (prep->flags & kGenPrepFollows) {
      genAppendChild(np, pp);
      genAppendChild(prep, pp);
    } else {
      genAppendChild(prep, pp);
      genAppendChild(np, pp);
    }
    if (prep->number == 2) pp->number = 2;
    sinceAgoToFor(prep, np);
    relativeTimeWithoutPrep(prep, np);
    placeWordWithoutPrep(node, prep, np);
    timeOfDayOrPeriodPrep(node, prep, np);
  } else {
    GenNode* np = prepared ? prepared
                           : genNounPhrase(node, nullptr, GEN_ROLE_PREP_OBJECT, 0, 0, nullptr, 0, 0, nullptr, 0, 1);
    genAppendChild(np, pp);
  }
  genBrackets(node, pp);
  return pp;
}

GenNode* genVerbalNounPhrase(PrsNode* H, int verbForm) {
  if (!genIsNounClass(H) || H->partText || !(H->phrase.flags & PF_VERBAL_NOUN)) return nullptr;
  const WordNode* verb = prsVerbalNounVerb(H->phrase.start);
  const WordTranslation* t = verbEquivalent(verb);
  if (!t) return nullptr;
  const WordSense& sense = verb->senses[0];
  // The を slot, unless the English verb names what happens, never what is
  // done to a thing: the の phrase of such a noun is what acts (障害の発生 "an
  // obstacle occurring"), not the object.
  static const char* const kHappenings[] = {"occur", "happen", "arise", "exist", "appear", "disappear",
                                            "remain", "expire", "elapse", "die"};
  const char* english = t->words[t->head].info->text;
  const bool happening = genc::isOneOf(english, kHappenings);
  int objectSlot = 0;
  for (int k = 0; k < sense.caseSlotCount && !objectSlot && !happening; ++k)
    for (int i = 0; i < sense.caseSlots[k].particleCount; ++i)
      if (sense.caseSlots[k].particles[i] == 258) objectSlot = k + 1;
  // The noun's own phrases: what it acts on (Xを, Xの or a bare noun
  // compounded before it) is the verb's object, and phrases with another
  // case particle (からの, への) keep their preposition. Two of them, or any
  // other dependent (an adjective, a clause), keep the noun phrase: beside
  // an の phrase a compounded noun may as well say how (ユーザーのパスワード
  // 認証 "password authentication of the user").
  constexpr int kPhraseMax = 4;
  PrsNode* wo = nullptr;
  PrsNode* bare = nullptr;
  PrsNode* no = nullptr;
  PrsNode* phrases[kPhraseMax];
  int phraseCount = 0;
  for (PrsNode* d = prsFirstDependent(H); d; d = prsNextDependent(d)) {
    if (!genNpValid(d) || d->attached) continue;
    if (!genIsNounClass(d) || d->parallelParticle || d->bindingParticle) return nullptr;
    PrsNode** kind = nullptr;
    if (d->caseParticle == 258) kind = &wo;
    else if (d->functionWordCount == 0 && d->phrase.end == H->phrase.start) kind = &bare;
    else if (d->caseParticle == 265 ||
             (!d->caseParticle && d->principalFunctionWord == 0xB02 && d->functionWordCount == 1))
      kind = &no;
    if (kind) {
      if (*kind || !objectSlot) return nullptr;
      *kind = d;
    } else if (d->caseParticle && d->caseParticle != 257 && phraseCount < kPhraseMax) {
      phrases[phraseCount++] = d;
    } else {
      return nullptr;
    }
  }
  if ((wo != nullptr) + (bare != nullptr) + (no != nullptr) > 1) return nullptr;
  PrsNode* object = wo ? wo : bare ? bare : no;
  if (object) {
    bool named = false;
    for (int i = t->head; i < t->wordCount; ++i)
      named = named || (t->words[i].caseNo == objectSlot && !t->words[i].info);
    if (!named) return nullptr;  // the equivalent names no object
  }
  GenNode* group = genNewNode();
  group->kind = GEN_TAIL;
  group->source = H;
  // The verb's own words from its head on, the verb in a verb group of its
  // own so that it takes verbForm; a slot reference stands for the object
  // when it is the を slot, and a word tied to another slot goes, as does a
  // preposition with no object after it ("connecting", not "connecting to").
  // What the noun acted on is a known thing: "get the property".
  for (int i = t->head; i < t->wordCount; ++i) {
    const WordEnglish* item = &t->words[i];
    if (item->caseNo > 0 && (item->caseNo != objectSlot || !object)) continue;
    if (item->caseNo > 0 && !item->info) {
      GenNode* np = genNounPhrase(object, nullptr, GEN_ROLE_OBJECT, 0, 0, nullptr, 0, 0, nullptr, 0, 0);
      genMakeDefinite(np);
      genAppendChild(np, group);
      object->attached = 1;
      continue;
    }
    if (!item->info || (!object && item->info->pos == GEN_WORD_PREP)) continue;
    GenNode* w = genNpWordFromItem(H, item);
    if (i == t->head) {
      GenNode* vg = genNewNode();
      vg->kind = GEN_VERB_GROUP;
      vg->source = H;
      vg->verbForm = w->verbForm = static_cast<short>(verbForm);
      genAppendChild(w, vg);
      w = vg;
    }
    genAppendChild(w, group);
  }
  for (int i = 0; i < phraseCount; ++i) genAppendChild(definitePrepPhrase(phrases[i]), group);
  H->attached = 1;
  return group;
}

GenNode* genGoingOnPhrase(PrsNode* H) { return goingOn(H) ? genVerbalNounPhrase(H, GEN_FORM_ING) : nullptr; }
