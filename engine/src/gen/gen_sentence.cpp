// Generation driver, sentences and their connectives, end punctuation with
// question inversion, bracketed insertions and the passes over the finished
// tree.
#include <cstring>

#include "engine/cnj.h"
#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/gen_determiners.h"
#include "engine/gen_np.h"
#include "engine/gen_verb.h"
#include "engine/hdl.h"
#include "engine/opt.h"
#include "engine/prs.h"
#include "engine/prs_prep.h"
#include "engine/trn.h"
#include "engine/wordnode.h"
#include "gen_clause_internal.h"

using namespace genc;

GenContext gGen;

namespace {

constexpr int kGeneratedState = -5;
// The leading code of a need ("need to"), given to ある in 〜必要がある.
constexpr unsigned short kNeedCode = 57366;

const ConnectiveRow* rowOf(const GenNode* connective) {
  return connective ? static_cast<const ConnectiveRow*>(connective->connective) : nullptr;
}

int symbolKind(const PrsNode* n) { return n ? prsSymbolKind(&n->phrase) : -1; }
bool isSymbol(const PrsNode* n) { return nodeClass(n) == 224; }
bool isEndMark(const PrsNode* n) {
  int k = symbolKind(n);
  return isSymbol(n) && k >= 1 && k <= 6;
}
bool opensBracket(const PrsNode* n) { return (n->nodeFlags & 0x8) && !(n->nodeFlags & 0x1); }
bool closesBracket(const PrsNode* n) { return (n->nodeFlags & 0x10) && !(n->nodeFlags & 0x1); }

// 。．？！ (or a colon or semicolon that ends a piece) with words after it
// (the last of a run of marks): the analysis gives each sentence of a text
// pieces of their own. Symbols alone after it, such as a bracket group,
// stay with its sentence.
bool endsEarlierSentence(const PrsNode* n) {
  if (!isSymbol(n) || !prsEndsPiece(&n->phrase)) return false;
  const PrsNode* after = prsNextDependent(n);
  if (!after || isEndMark(after)) return false;
  for (; after; after = prsNextDependent(after))
    if (!isSymbol(after)) return true;
  return false;
}

GenNode* bracketWord(bool open, int level) {
  return word(GEN_WORD_LITERAL, open ? (level == 9 ? "(" : "[") : (level == 9 ? ")" : "]"));
}

GenNode* emptyBase() { return genEmptyBaseWord(); }

// The last child of a group that is a sentence or a clause.
GenNode* lastSentenceOrClause(GenNode* group) {
  for (GenNode* c = last(group); c; c = prev(c))
    if (c->kind == GEN_SENTENCE || c->kind == GEN_CLAUSE || c->kind == GEN_RELATIVE) return c;
  return nullptr;
}

GenNode* clauseOf(GenNode* n) {
  if (!n) return nullptr;
  if (n->kind == GEN_CLAUSE) return n;
  for (GenNode* c = first(n); c; c = next(c))
    if (c->kind == GEN_CLAUSE) return c;
  return nullptr;
}

bool isFiniteWord(const GenNode* w) {
  return w && (w->kind == GEN_WORD_MODAL || w->kind == GEN_WORD_VERB || w->kind == GEN_WORD_BE ||
               w->kind == GEN_WORD_DO || w->kind == 74);
}

// The clause's first subject group and the verb group after it (NULL when
// either is missing).
GenNode* subjectAndVerbGroup(GenNode* c, GenNode** subject) {
  for (GenNode* x = first(c); x; x = next(x)) {
    if (x->kind == GEN_SUBJECT && !*subject) *subject = x;
    else if (x->kind == GEN_VERB_GROUP && *subject) return x;
  }
  return nullptr;
}

// Whether a subject group holds no subject the English shows: none at all,
// the omitted subject's mark, or a pronoun emptied because a clause joined
// before it shows the subject ("read a book and want to write", never "and
// do want to write").
bool omittedSubject(GenNode* subject) {
  GenNode* o = first(subject);
  GenNode* w = o;
  while (w && !isWord(w) && w->kind != GEN_EMPTY) w = first(w);
  if (w && isWord(w) && next(w) == nullptr && w->marker == GENM_SUPPLIED_SUBJECT && (!w->text || !w->text[0]))
    return true;
  return !o || (w && w->marker == GENM_OMITTED_SUBJECT) || o->marker == GENM_OMITTED_SUBJECT;
}

// Question inversion in the clause of the last sentence. A question without
// a subject to show keeps the imperative's order ("Quit without saving?"):
// a "do" in front of no subject is no English question; a request's modal
// ("would you", "may") still leads.
void invert(GenNode* group) {
  GenNode* c = clauseOf(lastSentenceOrClause(group));
  if (!c) return;
  GenNode* subject = nullptr;
  GenNode* vg = subjectAndVerbGroup(c, &subject);
  if (!vg || !(vg->flags2 & GENV_QUESTION) || !first(subject)) return;
  if (omittedSubject(subject) && !(vg->flags2 & GENV_QUESTION_MODAL)) return;
  GenNode* finite = nullptr;
  for (GenNode* w = first(vg); w; w = next(w))
    if (isFiniteWord(w)) {
      finite = w;
      break;
    }
  if (!finite) return;
  GenNode* front = make(GEN_VERB_GROUP);
  front->source = vg->source;
  genInsertBefore(subject, front);
  // An auxiliary leads the group: it moves; a plain verb gets "do".
  bool auxiliary = finite != last(vg) || ((vg->flags2 | finite->flags | finite->flags2) & GENV_AUX_IN_FRONT);
  if ((finite->kind == GEN_WORD_BE && (finite == first(vg) || !auxiliary)) || (auxiliary && finite->kind != GEN_WORD_VERB)) {
    genUnlink(finite);
    append(front, finite);
  } else {
    GenNode* lead;
    if (vg->flags2 & GENV_QUESTION_MODAL) {
      const char* text;
      if (vg->flags2 & GENV_QUESTION_MAY) text = "may";
      else if (vg->flags2 & 0x400) text = (vg->flags2 & 0x4000) ? "would you" : "will you";
      else text = (vg->flags2 & 0x4000) ? "would" : "will";
      lead = word(GEN_WORD_MODAL, text);
    } else {
      lead = word(GEN_WORD_DO, "do");
    }
    lead->verbForm = finite->verbForm;
    lead->flags2 = finite->flags2 & 0x400;
    finite->verbForm = 9;
    append(front, lead);
  }
  // A "not" leading the old group follows a new "do" or "be", where word
  // output contracts the two ("didn't you read"); uncontracted it stays
  // after the subject ("did you not read", never "did not you read").
  GenNode* head = first(vg);
  GenNode* lead = first(front);
  if (head && textIs(head, "not") && optGetContraction() && lead &&
      (lead->kind == GEN_WORD_DO || lead->kind == GEN_WORD_BE)) {
    genUnlink(head);
    genInsertAfter(first(front), head);
  }
  front->verbForm = vg->verbForm;
  front->requestType = vg->requestType;
  vg->verbForm = 9;
}

// A predicate that ends its sentence with かどうか, not with か.
bool endsWithWhether(const PrsNode* p) {
  if (!p) return false;
  int n = p->phrase.funcCount;
  if (n > kPhraseFuncMax) n = kPhraseFuncMax;
  for (int i = 0; i < n; ++i) {
    int c = p->phrase.funcCodes[i];
    if (c == 1557) return true;
  }
  return false;
}

// A choice of what can be done to a thing (メッセージを表示できるかどうか)
// tells of the thing: "whether a message can be shown", its object the
// subject of a passive after the modal. False when the verb group is more
// than the modal and a plain verb, or the complement does not start with its
// object.
bool passiveAfterModal(GenNode* subject, GenNode* vg, GenNode* modal) {
  GenNode* verb = next(modal);
  if (!verb || verb->kind != GEN_WORD_VERB || next(verb) || (verb->flags2 & kGenWordNegated)) return false;
  GenNode* k = next(vg);
  GenNode* object = k && k->kind == GEN_COMPLEMENT ? first(k) : nullptr;
  if (!object || object->kind != GEN_NOUN_PHRASE || object->caseRole != GEN_ROLE_OBJECT) return false;
  // A supplied "it" before a noun phrase stands for no object of its own.
  GenNode* pronoun = first(object);
  if (pronoun && pronoun->marker == GENM_SUPPLIED_OBJECT && next(object) && next(object)->kind == GEN_NOUN_PHRASE)
    return false;
  genUnlink(object);
  appendSubject(subject, object);
  GenNode* be = word(GEN_WORD_BE, "be");
  be->source = verb->source;
  be->verbForm = GEN_FORM_BASE;
  genInsertAfter(modal, be);
  verb->verbForm = GEN_FORM_PP;
  return true;
}

// A statement that ends in かどうか names a yes-or-no choice, as setting
// descriptions do (ビープ音を鳴らすかどうか): English says "whether" and
// keeps the word order, "whether to" with the subject left out, instead of
// asking a question.
bool whetherHeadline(GenNode* c) {
  GenNode* subject = nullptr;
  GenNode* vg = subjectAndVerbGroup(c, &subject);
  if (!vg || !(vg->flags2 & GENV_QUESTION) || !endsWithWhether(vg->source)) return false;
  vg->flags2 &= ~(GENV_QUESTION | GENV_QUESTION_MODAL | GENV_QUESTION_MAY);
  GenNode* lead = first(vg);
  while (lead && !isWord(lead)) lead = next(lead);
  if (omittedSubject(subject) && lead) {
    GenNode* after = next(lead);
    if (lead->kind == GEN_WORD_BE && !(vg->flags2 & GENV_AUX_IN_FRONT) && !(lead->flags2 & kGenWordNegated) &&
        !after && next(vg) && first(next(vg))) {
      // A state is the thing's, not a choice to make: "whether it is
      // active", not "whether to be active".
      GenNode* it = genItPronoun("it");
      appendSubject(subject, it);
      if (!lead->text || !lead->text[0]) lead->text = "be";
      lead->marker = 0;
    } else if ((lead->kind == GEN_WORD_VERB || lead->kind == GEN_WORD_BE) && !(vg->flags2 & GENV_AUX_IN_FRONT) &&
               !(lead->flags2 & kGenWordNegated)) {
      if (lead->text && !lead->text[0]) lead->text = "be";  // a hidden headline "be"
      lead->marker = 0;
      lead->verbForm = GEN_FORM_BASE;
      genPrependTo(lead);
    } else if (lead->kind == GEN_WORD_DO && after && textIs(after, "not")) {
      // "whether not to show", not "whether don't show"
      lead->kind = GEN_WORD_LITERAL;
      lead->text = "not to";
      lead->verbForm = 0;
      genUnlink(after);
    } else if (lead->kind == GEN_WORD_MODAL) {
      // The modal's sense goes into "whether to": "whether to be able to".
      const bool can = textIs(lead, "can");
      const bool cannot = textIs(lead, "cannot") || textIs(lead, "can't");
      if (!((can || cannot) && passiveAfterModal(subject, vg, lead))) {
        lead->kind = GEN_WORD_LITERAL;
        lead->text = can ? "to be able to" : cannot ? "not to be able to" : "to";
        lead->verbForm = 0;
      }
    }
    vg->verbForm = GEN_FORM_BASE;
  }
  // What stands before the subject (a conditional clause and its comma)
  // follows the choice: "whether to beep if a key is rejected".
  GenNode* x = first(c);
  while (x && x != subject) {
    GenNode* n = next(x);
    genUnlink(x);
    if (!(x->kind == GEN_WORD_LITERAL && textIs(x, ","))) append(c, x);
    x = n;
  }
  GenNode* whether = word(GEN_WORD_LITERAL, "whether");
  whether->source = vg->source;
  genInsertBefore(subject, whether);
  return true;
}

// ---- Passes ----

void resolveTemplates(GenNode* n) {
  for (GenNode* c = first(n); c; c = next(c)) {
    if (c->templateText) {
      while (GenNode* k = first(c)) genUnlink(k);
      c->kind = GEN_TEMPLATE_SLOT;
      continue;
    }
    resolveTemplates(c);
  }
}

bool hasCommaForm(const EnglishWordInfo* info) {
  if (!info || !info->forms) return false;
  for (const char* p = info->forms; *p; ++p)
    if ((p[0] == ',' && p[1] == ' ') || p[0] == '-') return true;
  return false;
}

void definiteObjects(GenNode* n) {
  for (GenNode* c = first(n); c; c = next(c)) {
    if (c->kind == GEN_VERB_GROUP) {
      GenNode* lw = last(c);
      if (lw && lw->kind == GEN_WORD_BE) {
        GenNode* nx = next(c);
        if (nx && (nx->kind == GEN_WORD_GROUP || nx->kind == 76)) nx = next(nx);
        if (nx && (nx->kind == GEN_COMPLEMENT || nx->kind == GEN_ADJECTIVE_GROUP)) {
          GenNode* g = first(nx);
          if (g && (g->kind == GEN_TAIL || g->kind == GEN_ADJECTIVE_GROUP)) {
            bool need = false, stop = false;
            for (GenNode* x = first(g); x && !stop; x = next(x)) {
              if (x->kind == GEN_WORD_THE) {
                need = false;
                stop = true;
                break;
              }
              if (x->kind == GEN_WORD_GROUP && x->degree == 0x82) need = true;
              if (x->kind == GEN_WORD_ADJECTIVE) {
                if (x->englishWord && x->englishWord->definite == 3 && !hasCommaForm(x->englishWord)) need = true;
                break;
              }
            }
            if (need && !stop) genPrependChild(word(GEN_WORD_THE, "the"), g);
          }
        }
      }
    }
    definiteObjects(c);
  }
}

struct SplitState {
  GenNode* single;   // waiting "x|y" word
  const char* singleSecond;
  GenNode* dbl;      // waiting "x||y" word
  const char* doubleSecond;
};

void splitWalk(GenNode* n, SplitState& st, GenNode* subjectGroup) {
  for (GenNode* c = first(n); c; c = next(c)) {
    GenNode* sg = c->kind == GEN_SUBJECT ? c : subjectGroup;
    if ((c->kind == GEN_WORD_ADJECTIVE || c->kind == GEN_WORD_DETERMINER || c->kind == GEN_WORD_NONE) && c->text) {
      const char* bar = std::strchr(c->text, '|');
      if (bar) {
        bool dbl = bar[1] == '|';
        char part[256];
        size_t len = static_cast<size_t>(bar - c->text);
        if (len > 255) len = 255;
        std::memcpy(part, c->text, len);
        part[len] = 0;
        const char* second = bar + (dbl ? 2 : 1);
        const char* firstPart = genSaveText(part);
        c->text = firstPart ? firstPart : "";
        if (dbl) {
          st.dbl = c;
          st.doubleSecond = second;
        } else {
          st.single = c;
          st.singleSecond = second;
          if (c->kind == GEN_WORD_NONE) {
            // A phrase word: its noun phrase and subject group count as mass.
            c->countability = 2;
            if (GenNode* o = genOwnerOf(c)) o->countability = 2;
            if (sg) sg->countability = 2;
          }
        }
      }
    } else if (c->kind == GEN_WORD_NOUN) {
      if (st.single) {
        if (c->countability != 2) st.single->text = st.singleSecond;
        st.single = nullptr;
      }
      if (st.dbl) {
        if (c->number == 2) st.dbl->text = st.doubleSecond;
        st.dbl = nullptr;
      }
    }
    splitWalk(c, st, sg);
  }
}

void somethingAnything(GenNode* n) {
  for (GenNode* c = first(n); c; c = next(c)) {
    if (c->kind == GEN_NOUN_PHRASE) {
      GenNode* g = first(c);
      if (g && g->kind == GEN_PRONOUN_GROUP) {
        GenNode* d = first(g);
        GenNode* thing = next(g);
        if (d && !next(d) && d->kind == GEN_WORD_DETERMINER && (textIs(d, "some") || textIs(d, "any")) && thing &&
            thing->kind == GEN_WORD_NOUN && textIs(thing, "thing")) {
          thing->text = textIs(d, "some") ? "something" : "anything";
          d->text = "";
        }
      }
    }
    somethingAnything(c);
  }
}

struct LinkState {
  GenNode* firstOf[11];
  GenNode* lastOf[11];
  GenNode* lastWord;
  GenNode* endWord;
  int stopInside[11];  // flags 3 bits 0x2 / 0x4 of the level's source nodes
  bool quoted[11];     // the level is a quote of the source (」 closes it)
};

int innermostLevel(int mask) {
  for (int level = 10; level >= 1; --level)
    if (mask & (1 << level)) return level;
  return 0;
}

void linkWalk(GenNode* n, LinkState& st) {
  for (GenNode* c = first(n); c; c = next(c)) {
    linkWalk(c, st);
    // Only words carry the marks' decorations.
    if (!isWord(c) || c->kind == GEN_WORD_PREPOSITION || c->kind == 79 || c->kind == GEN_WORD_CONNECTIVE) continue;
    PrsNode* src = c->source;
    if (!src || src->state < 1) continue;
    int level = innermostLevel(src->enclosingLevelMask);
    if (level < 1) continue;
    if (!st.firstOf[level]) {
      GenNode* lead = prev(c);
      st.firstOf[level] = (lead && lead->kind == GEN_WORD_A && !lead->source) ? lead : c;
    }
    st.stopInside[level] |= src->flags3 & 0x6;
    if (src->nodeFlags & 0x800) st.quoted[level] = true;
    // The end word stands in for the last word of a caller's mark; the
    // sentence's stop goes inside a closing quote of the source only when the
    // source had its own stop inside it (。」), else it follows the quote.
    bool endInside = !st.quoted[level] || st.stopInside[level];
    st.lastOf[level] = (c == st.lastWord && st.endWord && endInside) ? st.endWord : c;
  }
}

// Generation's used marks (the attached field) of every node below n.
void clearUsed(PrsNode* n, int depth) {
  if (!n || depth > 64) return;
  int guard = 0;
  for (PrsNode* p = n->continuation; p && guard < 64; p = p->continuation, ++guard) {
    p->attached = 0;
    clearUsed(p, depth + 1);
  }
  for (PrsNode* d = prsFirstDependent(n); d; d = prsNextDependent(d)) {
    d->attached = 0;
    clearUsed(d, depth + 1);
  }
}

void resetBrackets(PrsNode* n, int depth) {
  if (!n || depth > 64) return;
  int guard = 0;
  for (PrsNode* p = n->continuation; p && guard < 64; p = p->continuation, ++guard) {
    if (p->state == kGeneratedState) p->state = PRS_IN_USE;
    resetBrackets(p, depth + 1);
  }
  for (PrsNode* d = prsFirstDependent(n); d; d = prsNextDependent(d)) {
    if (d->state == kGeneratedState) d->state = PRS_IN_USE;
    resetBrackets(d, depth + 1);
  }
}

// Generates one node of a bracketed run.
GenNode* bracketPiece(PrsNode* r) {
  if (genIsPredicateClass(r)) {
    GenNode* s = genSentence(r, 0);
    genSuppressBeSubject(s);
    return s;
  }
  int cls = nodeClass(r);
  if (cls == 26 || cls == 48) return genPhraseWords(r);
  if (genIsNounClass(r) && r->functionWordCount > 0 && r->principalFunctionWord && r->caseParticle != 257 &&
      r->caseParticle != 265 && r->caseParticle > 0)
    return genPrepPhrase(r, nullptr, nullptr, 0);
  if (isSymbol(r) && symbolKind(r) == 30) return emptyBase();
  return genNounPhrase(r, nullptr, 0, 0, 0, nullptr, 0, 0, nullptr, 0, 0);
}

}  // namespace

// ---- Text pool and small nodes ----

void genTextReset() { gGen.poolUsed = 0; }

const char* genSaveText(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  if (gGen.poolUsed < 0 || gGen.poolUsed > kGenTextPoolSize ||
      n + 1 > static_cast<size_t>(kGenTextPoolSize - gGen.poolUsed)) {
    gGen.cut = 1;
    return nullptr;
  }
  char* at = gGen.pool + gGen.poolUsed;
  std::memcpy(at, text, n + 1);
  gGen.poolUsed += static_cast<int>(n + 1);
  return at;
}

GenNode* genWordNode(const char* text) {
  GenNode* wrapper = make(GEN_LITERAL_WRAPPER);
  GenNode* w = make(GEN_WORD_LITERAL);
  const char* copy = genSaveText(text ? text : "");
  w->text = copy ? copy : "";
  append(wrapper, w);
  return wrapper;
}

GenNode* genTemplateWord(const char* partText) {
  GenNode* n = make(GEN_TEMPLATE_SLOT);
  n->templateText = partText;
  return n;
}

int genSubjectMode() { return gGen.subjectMode ? gGen.subjectMode : optGetSubjectMode(); }

int genOutputCut() { return gGen.cut; }

int genIsWhWord(const char* text) {
  static const char* const kWords[] = {"who", "whom", "whose", "what", "where", "when", "which", "how"};
  if (!text) return 0;
  for (const char* w : kWords) {
    size_t n = std::strlen(w);
    if (std::strncmp(text, w, n) == 0 && (text[n] == 0 || text[n] == ' ')) return 1;
  }
  return 0;
}

// ---- Connectives ----

int genConnectiveContext(PrsNode* node) {
  PrsNode* gov = node ? node->head : nullptr;
  if (!finitePredicate(gov) || (gov->builderFlags & 0xC0) || (gov->builderFlags & 0x808100)) return 0;
  if (nodeClass(gov) == 34 || (gov->builderFlags & 0x400) || (gov->builderFlags & 0x10)) return 1;
  PrsFrame* f = genChosenFrame(gov);
  if (f && f->readingCode == 771) return 2;
  return 0;
}

namespace {
// Whether the chosen equivalent gives the clause its own subject: 1 when a
// word or a filled slot stands before a later verb item, -1 when that slot's
// filler is omitted, 0 otherwise.
int equivSubjectKind(const PrsNode* node) {
  if (node->partText || (node->builderFlags & 0xC)) return 1;
  const WordTranslation* t = genChosenEquiv(node);
  if (!t || !t->words || t->wordCount < 2) return 0;
  bool verbLater = false;
  for (int i = 1; i < t->wordCount; ++i)
    if (genItemLetter(&t->words[i]) == 'G') verbLater = true;
  if (!verbLater) return 0;
  const WordEnglish& w0 = t->words[0];
  int letter = genItemLetter(&w0);
  if (w0.info) return (letter >= 'A' && letter <= 'E') || letter == 96 ? 1 : 0;
  PrsSlot* slot = slotOf(genChosenFrame(node), w0.caseNo);
  if (slot && slot->filler) return genOmittedFiller(slot->filler) ? -1 : 1;
  return 0;
}
}  // namespace

namespace {
// A noun dependent marked with が that the analysis kept (not omitted).
bool hasGaSubject(PrsNode* node) {
  for (PrsNode* d = prsFirstDependent(node); d; d = prsNextDependent(d))
    if (genIsNounClass(d) && d->caseParticle == 257 && !genOmittedFiller(d)) return true;
  return false;
}
}  // namespace

const ConnectiveRow* genChooseConnective(PrsNode* node) {
  if (!node) return genGetConnective(0);
  int k = node->relationType;
  const ConnectiveRecord* L1 = attrRecordOf(node->conjunctiveAttributes);
  const ConnectiveRecord* L2 = attrRecordOf(node->secondConjunctiveAttributes);
  const ConnectiveRecord* L3 = attrRecordOf(node->adnominalConjunctiveAttributes);
  int b = equivSubjectKind(node);
  int t = genConnectiveContext(node);
  const ConnectiveRow* fallback = genGetConnective((node->relationFlags & 0x80) || (node->relationFlags & 0x400) ? 18 : 21);
  switch (k) {
    case 1:
      if (L2) {
        const ConnectiveRow* picked = nullptr;
        if (node->prepData2 == 1284) picked = attrFind(L2, nodeClass(node) == 33 ? 105 : 101);
        if (!picked) picked = attrFindPlain(L2);
        if (picked) return picked;
      }
      return genGetConnective(2);
    case 10:
      if (!L2) return genGetConnective(8);
      break;
    case 12:
      if (!L2) return genGetConnective(b != 0 ? 12 : 4);
      break;
    case 17:
      if (!L2 && !L3) return genGetConnective(17);
      if (!L2) L2 = L3;
      break;
    case 18: {
      PrsFrame* f = genChosenFrame(node);
      if (f && f->relativeValue == 1) return genGetConnective(b < 0 ? 4 : 17);
      return genGetConnective(2);
    }
    case 19:
      // The clause under a causative is its bare infinitive ("let him
      // read"). A second conjunctive word that the causative itself carries
      // was left on this clause by the split and is the causative's: its
      // purpose には must not turn this clause into "so that".
      if (!L2 || (node->head && node->head->secondConjunctiveWord == node->secondConjunctiveWord))
        return genGetConnective(22);
      break;
    default:
      break;
  }
  if (node->conjunctiveWord == 1283 && L1) {
    const ConnectiveRow* r = attrFind(L1, 102);
    PrsNode* gov = node->head;
    if (r && (node->builderFlags & 0x400) && finitePredicate(gov) && (gov->builderFlags & 0x400)) return r;
  } else if (node->conjunctiveWord == 1294 && L1) {
    const ConnectiveRow* r = attrFind(L1, 103);
    if (r && t != 0) {
      if (t == 2) {
        node->conjunctionMarker = 2;
        node->builderFlags |= 0x400;
      }
      return r;
    }
    node->conjunctionMarker = 2;
  }
  // に after the suffix 中 of an action going on says when it goes on, as
  // つつ does: 読み込み中にエラーが発生しました "an error occurred while reading",
  // not "if it was reading".
  if (node->secondConjunctiveWord == 1538 && genGoingOnBeforeNi(node)) {
    const ConnectiveRecord* whileList = genConnectiveEntry(1540);
    const ConnectiveRow* picked = b != 0 ? attrFind(whileList, 104) : attrFindPlain(whileList);
    if (picked) return picked;
  }
  // ため after a past, a negation or an adjective gives the reason, not a
  // purpose: 来たため "because he came", 空でないため "because it is not
  // empty". Only a clause that can still be brought about has a purpose,
  // and its doer is the main clause's: with a subject of its own marked by
  // が the clause is the reason too (雨が降るため "because it rains").
  if (node->secondConjunctiveWord == 1543 &&
      ((node->builderFlags & 0x400) || (node->builderFlags & 0x1) || (node->flags3 & 0x8) || nodeClass(node) == 34 ||
       hasGaSubject(node)))
    return genGetConnective(8);
  // ために read as the reason after a plain present verb that has no subject
  // of its own shares the main clause's subject: that is a purpose
  // (本を読むために行った "went to read a book"). A clause with its own
  // subject stays a reason (エラーが発生するため "because an error occurs").
  if (node->conjunctiveWord == 1315 && b == 0 && nodeClass(node) == 33 &&
      !(node->builderFlags & (0x400 | 0x200 | 0x1 | 0x4 | 0x8)) && !(node->flags3 & 0x8))
    return genGetConnective(4);
  const ConnectiveRecord* list = L2 ? L2 : L1;
  if (!list) return fallback;
  const ConnectiveRow* picked = b != 0 ? attrFind(list, 104) : nullptr;
  if (!picked) picked = attrFindPlain(list);
  return picked ? picked : fallback;
}

GenNode* genConnectiveNode(PrsNode* node, int row) {
  GenNode* x = make(GEN_WORD_CONNECTIVE);
  const ConnectiveRow* r = nullptr;
  if (row > 0) {
    r = genGetConnective(row);
  } else {
    r = genChooseConnective(node);
    if (node && node->principalFunctionWord > 0x500 &&
        ((node->principalFunctionWord & 0xF00) == 0x500 || (node->principalFunctionWord & 0xF00) == 0x600 ||
         (node->principalFunctionWord & 0xF00) == 0x700)) {
      x->source = node;
      x->sourceCode = node->principalFunctionWord;
    }
  }
  if (!r) r = genGetConnective(0);
  x->connective = const_cast<ConnectiveRow*>(r);
  x->connectiveClass = static_cast<short>(attrConnectiveClass(r));
  x->text = r->text ? r->text : "";
  return x;
}

// ---- Sentences ----

namespace {
// The phrase's text up to its first function word is `stem` (with
// `prefix`, only starts with it).
bool stemIs(const PrsNode* n, const char* stem, bool prefix = false) {
  const int len = static_cast<int>(std::strlen(stem));
  const int end = n->phrase.funcCount > 0 ? n->phrase.funcPos[0] : n->phrase.end;
  if (prefix ? end - n->phrase.start < len : end - n->phrase.start != len) return false;
  return std::strncmp(hdlSourceText(n->phrase.start, len), stem, static_cast<size_t>(len)) == 0;
}

// 〜する必要がある: the predicate under 必要 is what has to be done, and
// English says "need to" do it ("need to specify a name"), not "there is a
// requirement to specify a name". Only the plain shape is taken: ある with
// 必要 as its only dependent, and 必要 with one predicate before it, so
// that no word of the Japanese is left out. The clause under 必要 is then
// generated in ある's place with ある's endings (ありません: "do not need
// to", あるかもしれません: "may need to") and the need code before them.
PrsNode* needClause(PrsNode* node) {
  if (!node || nodeClass(node) != 33) return nullptr;
  static const char* const kAru[] = {"ある", "あり", "あっ", "あれ", "あろ", "あら", "有る", "有り", "有っ", "有れ"};
  bool aru = false;
  for (const char* stem : kAru) aru = aru || stemIs(node, stem, true);
  if (!aru) return nullptr;
  const auto lead = static_cast<unsigned short>(node->builderData[0]);
  if (lead != 0 && lead != kNeedCode) return nullptr;
  PrsNode* need = prsFirstDependent(node);
  if (!need || prsNextDependent(need) || !genIsNounClass(need) || !stemIs(need, "必要")) return nullptr;
  if (need->caseParticle != 257 && need->bindingParticle != 513) return nullptr;
  PrsNode* s = prsFirstDependent(need);
  if (!s || prsNextDependent(s) || s->state < 1) return nullptr;
  if (!(finitePredicate(s) || (s->builderPointer == node && genIsPredicateClass(s)))) return nullptr;
  return s;
}
}  // namespace

GenNode* genSentence(PrsNode* node, int row) {
  GenNode* sentence = make(GEN_SENTENCE);
  sentence->source = node;
  GenNode* X = genConnectiveNode(node, row);
  append(sentence, X);
  // Merge a nominalised predicate into its head: 読むことができる gives "can read".
  PrsNode* gen = node;
  if (node->relationFlags & 0x8) {
    int lead = static_cast<unsigned short>(node->builderData[0]);
    if (!(lead >= 57375 && lead <= 57377)) node->relationFlags &= ~0x8;
  }
  PrsNode* r = prsFirstDependent(node);
  if (r && r->state >= 1 && (r->relationFlags & 0x1)) {
    PrsNode* s = prsFirstDependent(r);
    // (A predicate merged by an earlier generation keeps its link.)
    if (s && (finitePredicate(s) || (s->builderPointer == node && genIsPredicateClass(s)))) {
      s->builderPointer = node;
      s->relationFlags |= 0x8;
      gen = s;
    }
  }
  if (gen == node)
    if (PrsNode* s = needClause(node)) {
      node->builderData[0] = static_cast<short>(kNeedCode);
      s->builderPointer = node;
      s->relationFlags |= 0x8;
      prsFirstDependent(node)->attached = 1;
      gen = s;
    }
  int c = 1;
  if (gGen.depth != 0 && X->connectiveClass == 11) c = 0;
  gGen.depth += c;
  if (gGen.depth > gGen.greatestDepth) gGen.greatestDepth = gGen.depth;
  GenNode* clause = genMainClause(gen, X);
  append(sentence, clause);
  X->flags |= clause->flags & (0x80 | 0x200);
  sentence->flags |= clause->flags & 0x100000;
  genWhetherClause(clause, X);
  genBrackets(node, sentence);
  for (int d = gGen.depth; d > gGen.depth - c && d >= 0; --d)
    if (d < kGenDepthEntries) gGen.depthSubject[d] = nullptr;
  gGen.depth -= c;
  return sentence;
}

void genSuppressBeSubject(GenNode* sentence) {
  GenNode* c = clauseOf(sentence);
  if (!c) return;
  GenNode* subject = first(c);
  if (!subject || subject->kind != GEN_SUBJECT) return;
  GenNode* np = first(subject);
  GenNode* w = np;
  while (w && !isWord(w)) w = first(w);
  if (!w || w->marker != GENM_SUPPLIED_SUBJECT) return;
  GenNode* vg = next(subject);
  if (!vg || vg->kind != GEN_VERB_GROUP) return;
  GenNode* be = first(vg);
  if (!be || !textIs(be, "be")) return;
  w->text = "";
  be->text = "";
  be->marker = GENM_BE_HIDDEN;
}

// ---- whether ----

namespace {
bool interrogativeWord(GenNode* n) {
  GenNode* w = n;
  int guard = 0;
  while (w && !isWord(w) && guard++ < 16) {
    GenNode* f = first(w);
    if (f && f->kind == GEN_PRONOUN_GROUP && next(f)) f = next(f);
    w = f;
    if (w && w->kind == GEN_WORD_A) return false;
  }
  return w && genIsWhWord(w->text);
}

GenNode* findInterrogative(GenNode* group) {
  for (GenNode* c = first(group); c; c = next(c)) {
    GenNode* x = c;
    if (x->kind == GEN_PREP_PHRASE) {
      GenNode* inner = first(x);
      if (inner && inner->kind == GEN_WORD_PREPOSITION) inner = next(inner);
      if (inner && inner->kind == GEN_NOUN_PHRASE && interrogativeWord(inner)) return x;
      continue;
    }
    if (x->kind == GEN_NOUN_PHRASE && interrogativeWord(x)) return x;
    if (x->kind >= 89 && x->kind <= 91) return x;
    if ((x->kind == GEN_TAIL || x->kind == GEN_WORD_GROUP)) {
      GenNode* w = first(x);
      if (w && w->kind == GEN_WORD_GROUP) w = first(w);
      if (w && w->kind == 93) return x;
    }
  }
  return nullptr;
}
}  // namespace

void genWhetherClause(GenNode* clause, GenNode* X) {
  if (!X || !X->text || std::strncmp(X->text, "whether", 7) != 0) return;
  if (gGen.depth == 1) X->text = "";
  GenNode* insertion = nullptr;
  for (GenNode* c = first(clause); c; c = next(c))
    if (c->kind == GEN_SUBJECT || c->kind == GEN_VERB_GROUP) {
      insertion = c;
      break;
    }
  GenNode* found = nullptr;
  for (GenNode* c = first(clause); c && !found; c = next(c))
    if (c->kind == GEN_SUBJECT || c->kind == GEN_COMPLEMENT) found = findInterrogative(c);
  if (!found) return;
  genUnlink(found);
  if (insertion) genInsertBefore(insertion, found);
  else append(X, found);
  X->text = "";
}

// ---- Brackets ----

void genBrackets(PrsNode* node, GenNode* group) {
  if (!node || !group) return;
  // The chain stays in place (a rerun over the same analysis needs it); a
  // link already generated in this run is passed over.
  int guard = 0;
  for (PrsNode* p = node->continuation; p && guard < 64; p = p->continuation, ++guard) {
    if (p->state == kGeneratedState) continue;
    GenNode* box = append(group, make(GEN_BRACKETS));
    // Trailing end marks of the run are passed over.
    PrsNode* innerEnd = nullptr;
    PrsNode* q = p;
    int steps = 0;
    while (q && isEndMark(q) && steps++ < 64) {
      innerEnd = q;
      PrsNode* before = q->previousSibling && q->previousSibling->state != PRS_SENTINEL ? q->previousSibling : nullptr;
      q = before ? before : lastDependent(q);
    }
    if (q) {
      PrsNode* firstOfList = q;
      steps = 0;
      while (firstOfList->previousSibling && firstOfList->previousSibling->state != PRS_SENTINEL && steps++ < 256)
        firstOfList = firstOfList->previousSibling;
      steps = 0;
      for (PrsNode* r = firstOfList; r && steps++ < 256; r = prsNextDependent(r)) {
        if (r != innerEnd && !(isEndMark(r) && r->phrase.start > q->phrase.start)) {
          GenNode* piece = bracketPiece(r);
          if (piece) append(box, piece);
          r->state = kGeneratedState;
        }
        if (r == q) break;
      }
    }
    if (innerEnd) genEndPunctuation(box, innerEnd, 0);
    if (!p->partText) {
      genPrependChild(bracketWord(true, p->markLevel), box);
      append(box, bracketWord(false, p->markLevel));
    }
    p->state = kGeneratedState;
  }
}

// ---- End punctuation ----

namespace {
// A question asks itself: the "whether" of its か, which a clause inside
// brackets keeps, is not printed ("(is gnupg installed?)").
void dropWhether(GenNode* sentence) {
  for (GenNode* n : {sentence, clauseOf(sentence)}) {
    if (!n) continue;
    for (GenNode* x = first(n); x; x = next(x))
      if (x->text && std::strncmp(x->text, "whether", 7) == 0 && (x->text[7] == 0 || x->text[7] == ' ')) x->text = "";
  }
}
}  // namespace

void genEndPunctuation(GenNode* group, PrsNode* endMark, int mark) {
  if (!group) return;
  int a = endMark ? symbolKind(endMark) : mark;
  const char* text;
  switch (a) {
    case 3: text = "?"; break;
    case 4: text = "!"; break;
    case 5: text = ":"; break;
    case 6: text = ";"; break;
    case 7: case 8: text = ","; break;
    default: text = "."; break;
  }
  GenNode* c = clauseOf(lastSentenceOrClause(group));
  bool question = false;
  if (c) {
    GenNode* subject = nullptr;
    for (GenNode* x = first(c); x; x = next(x)) {
      if (x->kind == GEN_SUBJECT && !subject) subject = x;
      else if (x->kind == GEN_VERB_GROUP && subject) {
        question = (x->flags2 & GENV_QUESTION) != 0;
        break;
      }
    }
  }
  if (question && a != 3 && whetherHeadline(c)) question = false;
  if (question) {
    invert(group);
    dropWhether(lastSentenceOrClause(group));
    text = "?";
    a = 1;
  }
  if (a != 0) {
    GenNode* end = word(GEN_WORD_END_PUNCT, text);
    end->letter = '^';
    end->link1 = reinterpret_cast<GenNode*>(endMark);
    append(group, end);
  }
  if (endMark && closesBracket(endMark)) append(group, bracketWord(false, endMark->markLevel));
  // A bracket group after the end mark took the mark's place in the grid:
  // it follows the end word ("Quit without saving? (y/N)").
  if (endMark) genBrackets(endMark, group);
}

// ---- Passes ----

void genResolveTemplates(GenNode* node) { resolveTemplates(node); }
void genDefiniteObjects(GenNode* node) { definiteObjects(node); }

void genSplitAlternatives(GenNode* root) {
  SplitState st{};
  splitWalk(root, st, nullptr);
}

void genSomethingAnything(GenNode* node) { somethingAnything(node); }

void genLinkSegments(GenNode* root) {
  LinkState st{};
  // The last piece's last word before the end word, and the end word.
  GenNode* lastPiece = last(root);
  if (lastPiece && lastPiece->kind == GEN_WORD_END_PUNCT) {
    st.endWord = lastPiece;
    lastPiece = prev(lastPiece);
  }
  GenNode* w = lastPiece;
  while (w && !isWord(w)) w = last(w);
  st.lastWord = w;
  linkWalk(root, st);
  for (int level = 1; level <= 10; ++level) {
    if (st.firstOf[level]) st.firstOf[level]->flags |= 0x1;
    GenNode* l = st.lastOf[level];
    if (!l) continue;
    l->flags |= 0x2;
    // The stop written inside the quote (。」) is any of the level's nodes',
    // not only that of the node whose word comes last in English.
    if (l == st.lastWord && l != st.endWord && l->source) {
      if (st.stopInside[level] & 0x2) l->flags |= 0x4;
      else if (st.stopInside[level] & 0x4) l->flags |= 0x8;
    }
  }
}

void genResetBrackets(PrsNode* analysis) { resetBrackets(analysis, 0); }

// ---- The driver ----

namespace {

bool usable(const PrsNode* n) { return n && n->state >= 1 && !genOmittedFiller(n); }

// A copula whose English is "be" with only one slot filled: either the one
// the analysis supplies for a text that ends in a noun (it has no text of its
// own), or a written one (です, だ) right after a noun without a particle.
// Such a text is a headline, not a statement: its English is the noun phrase
// of that filler, not "X is it" or "X is". Returns the filler, else NULL.
PrsNode* bareCopulaNoun(PrsNode* r) {
  if (!genIsPredicateClass(r)) return nullptr;
  const bool written = r->phrase.end > r->phrase.start;
  const WordEnglish* h = genNpHeadItem(r);
  if (!h || !h->info || !h->info->text || std::strcmp(h->info->text, "be") != 0) return nullptr;
  PrsFrame* f = genChosenFrame(r);
  if (!f) return nullptr;
  PrsNode* noun = nullptr;
  for (int k = 0; k < f->slotCount && k < kPrsSlotMax; ++k) {
    PrsNode* x = f->slots[k].filler;
    if (!usable(x)) continue;
    if (noun) return nullptr;
    noun = x;
  }
  if (!noun || !genIsNounClass(noun)) return nullptr;
  if (written && (noun->phrase.end != r->phrase.start || noun->caseParticle > 256 || noun->bindingParticle ||
                  r->phrase.funcCount > 1 || (r->builderFlags & 0x400)))
    return nullptr;
  for (PrsNode* d = prsFirstDependent(r); d; d = prsNextDependent(d))
    if (d != noun && usable(d) && (written || !genIsNounClass(d))) return nullptr;
  return noun;
}

// "the" that a の phrase after the noun brought in.
bool possessorThe(const GenNode* w) {
  return w->kind == GEN_WORD_THE && (w->marker == GENM_POSSESSOR_THE || w->marker == GENM_POSSESSOR_THE_BARE);
}

// Drops the indefinite articles of a headline: in front of its noun phrase
// and of the noun phrases inside it ("collision of host name"); a clause
// inside it keeps its own.
void headlineArticles(GenNode* group, int depth) {
  if (!group || depth > 32) return;
  GenNode* c = first(group);
  while (c) {
    GenNode* after = next(c);
    if (c->kind == GEN_WORD_A || possessorThe(c)) genUnlink(c);
    else if (!isWord(c) && c->kind != GEN_SENTENCE && c->kind != GEN_RELATIVE && c->kind != GEN_CLAUSE)
      headlineArticles(c, depth + 1);
    c = after;
  }
}

void headlineArticle(GenNode* piece) {
  if (!piece || (piece->kind != GEN_NOUN_PHRASE && piece->kind != GEN_PREP_PHRASE)) return;
  headlineArticles(piece, 0);
}

// The headline of a bare copula: the filler's noun phrase followed by the
// copula's other noun dependents as prepositional phrases ("of" for an
// object: 名前を設定。 is the setting of a name).
GenNode* bareCopulaHeadline(PrsNode* r, PrsNode* noun) {
  GenNode* np = genNounPhrase(noun, nullptr, 0, 0, 0, nullptr, 0, 0, nullptr, 1, 0);
  noun->attached = 1;
  for (PrsNode* d = prsFirstDependent(r); d; d = prsNextDependent(d)) {
    if (d == noun || !usable(d) || d->attached) continue;
    GenNode* pp = genPrepPhrase(d, nullptr, nullptr, 0);
    d->attached = 1;
    if (!pp) continue;
    GenNode* prep = pp->kind == GEN_PREP_PHRASE ? first(pp) : nullptr;
    if (prep && prep->kind == GEN_WORD_PREP && d->caseParticle == 258) prep->text = "of";
    if (np && np->kind == GEN_NOUN_PHRASE) append(np, pp);
  }
  r->attached = 1;
  return np;
}

// The topic of a top-level statement (は, or no particle at all) names
// something known, not one of many: "the" rather than "a" ("the book is on a
// desk"). A subject with が may bring in something new and keeps "a".
void definiteSubject(GenNode* piece) {
  GenNode* c = clauseOf(piece);
  GenNode* subject = c ? first(c) : nullptr;
  if (!subject || subject->kind != GEN_SUBJECT) return;
  GenNode* np = first(subject);
  if (!np || np->kind != GEN_NOUN_PHRASE) return;
  GenNode* a = first(np);
  if (!a || a->kind != GEN_WORD_A) return;
  const PrsNode* src = np->source;
  if (!src || !(src->bindingParticle == 513 || src->caseParticle <= 256)) return;
  a->kind = GEN_WORD_THE;
  a->letter = GEN_WORD_THE;
  a->text = "the";
}

// With the subject left out (subject mode 3) a top-level statement reads as
// a headline: a present "be" has nothing to agree with and is not printed
// ("not supported", not "be not supported"). Requests keep it ("be quiet").
void headlineBe(GenNode* piece) {
  GenNode* c = clauseOf(piece);
  GenNode* subject = c ? first(c) : nullptr;
  if (!subject || subject->kind != GEN_SUBJECT) return;
  GenNode* o = first(subject);
  if (!o || o->marker != GENM_OMITTED_SUBJECT || o->person != 0 || o->number != 2 || next(o)) return;
  GenNode* vg = next(subject);
  if (!vg || vg->kind != GEN_VERB_GROUP || (vg->flags2 & GENV_REQUEST)) return;
  GenNode* be = first(vg);
  if (!be || be->kind != GEN_WORD_BE || !textIs(be, "be") || be->verbForm != 0 || (be->flags2 & GENV_REQUEST)) return;
  be->text = "";
  be->marker = GENM_BE_HIDDEN;
}

// A complement that only says where: prepositions, noun phrases and
// prepositional phrases ("in a file").
bool placeOnly(const GenNode* complement) {
  bool preposition = false;
  for (GenNode* c = first(complement); c; c = next(c)) {
    if (c->kind == GEN_WORD_PREP || c->kind == GEN_PREP_PHRASE) preposition = true;
    else if (c->kind != GEN_NOUN_PHRASE) return false;
  }
  return preposition;
}

// "be" that renders a verb (ある, いる), not the copula (です, だ).
bool existenceVerb(const GenNode* be) {
  return be && be->source && be->source->phrase.cls == 33;
}

// The leaf words of a node, left to right, up to max; returns how many there
// are (more than max when they do not fit).
int leafWords(GenNode* n, GenNode** out, int max, int count = 0) {
  for (GenNode* c = first(n); c; c = next(c)) {
    if (first(c)) count = leafWords(c, out, max, count);
    else if (count++ < max) out[count - 1] = c;
    if (count > max) break;
  }
  return count;
}

// A noun whose dictionary word says it is not counted ("water"); a word
// that says nothing is counted.
bool massNoun(const GenNode* noun) {
  return noun && noun->kind == GEN_WORD_NOUN && noun->englishWord && noun->englishWord->countability == 2;
}

// A complement that only says how many of the subject there are: "many",
// "few", with the "too" of すぎる before it (多すぎる "too many"). Returns the
// English that goes before the noun: "much" and "little" for a noun its
// dictionary word calls uncountable. A measure noun's quantity becomes
// "large" or "small" in place, and nothing is returned.
const char* quantityOnly(GenNode* complement, const GenNode* noun) {
  GenNode* w[3] = {};
  int n = leafWords(complement, w, 3);
  bool too = n == 2 && textIs(w[0], "too");
  if (n != 1 && !too) return nullptr;
  GenNode* q = w[n - 1];
  bool many = textIs(q, "many");
  if (!many && !textIs(q, "few")) return nullptr;
  if (noun && noun->kind == GEN_WORD_NOUN && genIsMeasureNoun(noun->text)) {
    q->text = many ? "large" : "small";
    return nullptr;
  }
  bool mass = massNoun(noun);
  if (many) return too ? (mass ? "too much" : "too many") : (mass ? "much" : "many");
  return too ? (mass ? "too little" : "too few") : (mass ? "little" : "few");
}

// A statement that something exists: "be" alone (ある, いる) with a noun
// phrase as its subject and no complement. English brings the thing in after
// "there" ("there is a problem", not "a problem is"); output makes "be" agree
// with the noun phrase that follows it. A negation goes on the noun phrase:
// "there is no problem" rather than "there isn't a problem".
void existential(GenNode* piece) {
  GenNode* c = clauseOf(piece);
  GenNode* subject = c ? first(c) : nullptr;
  if (!subject || subject->kind != GEN_SUBJECT) return;
  GenNode* np = first(subject);
  if (!np || np->kind != GEN_NOUN_PHRASE || next(np) || np->marker != 0) return;
  GenNode* head = first(np);
  GenNode* possessive = head && possessorThe(head) ? head : nullptr;
  if (head && (head->kind == GEN_WORD_A || possessive)) head = next(head);
  GenNode* vg = next(subject);
  // How many of a thing there are is said before it, with no article:
  // 引数が多すぎる "there are too many arguments".
  GenNode* counted = nullptr;
  const char* quantity = nullptr;
  GenNode* noun = nullptr;
  for (GenNode* w = first(np); w; w = next(w))
    if (w->kind == GEN_WORD_NOUN) noun = w;
  for (GenNode* r = vg ? next(vg) : nullptr; r && !counted; r = next(r))
    if (r->kind == GEN_COMPLEMENT && first(r) && (quantity = quantityOnly(r, noun))) counted = r;
  if (counted && head && head->kind == GEN_WORD_THE && !possessive) {
    genUnlink(head);
    head = first(np);
  }
  // A pronoun keeps its place: 彼がいる is "he is (there)", not "there is he".
  // A quantity group holds a noun word and is brought in like an article:
  // "there are three files".
  if (!head || head->kind == GEN_WORD_PRONOUN || head->kind == GEN_WORD_THE) return;
  if (head->kind == GEN_PRONOUN_GROUP && !(first(head) && first(head)->kind == GEN_WORD_NOUN)) return;
  if (!vg || vg->kind != GEN_VERB_GROUP || (vg->flags2 & (GENV_REQUEST | GENV_QUESTION | GENV_PASSIVE))) return;
  GenNode* be = first(vg);
  if (!be || be->kind != GEN_WORD_BE || !textIs(be, "be") || be->marker != 0) return;
  GenNode* notWord = next(be);
  GenNode* rest = notWord;
  if (notWord && textIs(notWord, "not")) rest = next(notWord);
  else notWord = nullptr;
  // "be sufficient" (足りる) says how much of a thing there is: "there is not
  // enough memory", not "a memory is not sufficient".
  GenNode* enough = nullptr;
  if (rest && !next(rest) && rest->kind == GEN_WORD_LITERAL && (textIs(rest, "sufficient") || textIs(rest, "enough")))
    enough = rest;
  else if (rest)
    return;
  for (GenNode* r = next(vg); r; r = next(r)) {
    if (r->kind != GEN_COMPLEMENT || !first(r) || r == counted) continue;
    // A place it is in stays after it: "there is no section in the file";
    // a topic (は) is a known thing and keeps its place: "the book is on a
    // desk".
    if (!enough && placeOnly(r) && (counted || existenceVerb(be)) &&
        !(np->source && np->source->bindingParticle == 513))
      continue;
    // The adjective alone, however deep it sits in the complement.
    GenNode* w = first(r);
    while (w && !next(w) && first(w)) w = first(w);
    if (enough || !w || next(w) || first(w) || !(textIs(w, "sufficient") || textIs(w, "enough"))) return;
    enough = w;
  }
  // What "there is" brings in is indefinite: "there is a book of cooking".
  if (possessive) {
    if (possessive->marker == GENM_POSSESSOR_THE) {
      possessive->kind = possessive->letter = GEN_WORD_A;
      possessive->text = "a";
      possessive->marker = 0;
    } else {
      genUnlink(possessive);
    }
  }
  genUnlink(np);
  genInsertAfter(vg, np);
  GenNode* there = make(GEN_WORD_LITERAL);
  there->text = "there";
  append(subject, there);
  if (counted) {
    GenNode* a = first(np);
    if (a && a->kind == GEN_WORD_A) genUnlink(a);
    genUnlink(counted);
    // Counted things are several: "too many users".
    if (noun && noun->englishWord && !massNoun(noun)) noun->number = np->number = 2;
    GenNode* word = make(GEN_WORD_LITERAL);
    word->text = quantity;
    genPrependChild(word, np);
    return;
  }
  if (enough) {
    GenNode* a = first(np);
    if (a && a->kind == GEN_WORD_A) genUnlink(a);
    genUnlink(enough);
    GenNode* word = make(GEN_WORD_LITERAL);
    word->text = "enough";
    genPrependChild(word, np);
    return;
  }
  if (notWord) {
    GenNode* a = first(np);
    if (a && a->kind == GEN_WORD_A) {
      a->kind = a->letter = GEN_WORD_LITERAL;
      a->text = "no";
    } else {
      GenNode* no = make(GEN_WORD_LITERAL);
      no->text = "no";
      genPrependChild(no, np);
    }
    genUnlink(notWord);
  }
}

// An ellipsis (… ‥) with nothing but end marks after it ends the sentence.
bool trailingEllipsis(const PrsNode* r) {
  int k = symbolKind(r);
  if (!isSymbol(r) || (k != 28 && k != 29)) return false;
  for (const PrsNode* after = prsNextDependent(r); after; after = prsNextDependent(after))
    if (!isEndMark(after)) return false;
  return true;
}

// How many periods (. or ．) stand in a row, without blanks, up to r, given
// the count up to the dependent before it; an ellipsis counts as three, and
// an end mark right after dots keeps their count ("…。").
int dotsUpTo(const PrsNode* before, const PrsNode* r, int count) {
  if (trailingEllipsis(r)) return 3;
  if (!isEndMark(r)) return 0;
  const bool adjacent = count > 0 && before && before->phrase.end == r->phrase.start;
  if (symbolKind(r) != 2) return adjacent ? count : 0;
  return adjacent ? count + 1 : 1;
}

// A sentence that trails off with "..." or an ellipsis keeps it: "Checking
// for updates..."; two periods stay two.
void trailOff(GenNode* root, const PrsNode* endMark, int dots) {
  if (!endMark || dots < 2) return;
  for (GenNode* w = last(root); w; w = prev(w))
    if (w->kind == GEN_WORD_END_PUNCT && w->link1 == reinterpret_cast<const GenNode*>(endMark)) {
      if (textIs(w, ".")) w->text = dots == 2 ? ".." : "...";
      return;
    }
}

}  // namespace

GenNode* genGenerate(PrsNode* analysis) {
  GenNode* root = make(GEN_ROOT);
  gGen.root = root;
  for (GenNode*& e : gGen.depthSubject) e = nullptr;
  gGen.frontAdverbial = nullptr;
  gGen.frontComma = 0;
  gGen.subjectMode = 0;
  gGen.nounPhraseNode = nullptr;
  gGen.coordCounter = 0;
  gGen.tooTarget = nullptr;
  gGen.depth = 0;
  gGen.greatestDepth = 0;
  gGen.cut = 0;
  genTextReset();
  if (!analysis) return root;
  // Used marks left by an earlier generation over the same analysis (the
  // edit services generate again after a word choice) would hide nodes.
  clearUsed(analysis, 0);
  gGen.headline = (analysis->nodeFlags & 0x80) ? 1 : 0;
  gGen.headline2 = 0;
  genBrackets(analysis, root);

  PrsNode* endMark = nullptr;
  int a = 0;
  int dots = 0;  // periods in a row up to r ("..." trails off)
  bool output = false;
  PrsNode* before = nullptr;
  for (PrsNode* r = prsFirstDependent(analysis); r; before = r, r = prsNextDependent(r)) {
    dots = dotsUpTo(before, r, dots);
    if (r->state == kGeneratedState) continue;
    GenNode* piece = nullptr;
    if (opensBracket(r)) append(root, bracketWord(true, r->markLevel));
    gGen.depth = 0;
    gGen.greatestDepth = 0;
    int cls = nodeClass(r);
    PrsNode* bare = bareCopulaNoun(r);
    if (bare) {
      gGen.depth = gGen.greatestDepth = 1;
      piece = bareCopulaHeadline(r, bare);
      headlineArticle(piece);
    } else if (genIsPredicateClass(r)) {
      piece = genSentence(r, 0);
      headlineBe(piece);
      existential(piece);
      definiteSubject(piece);
    } else if (genIsNounClass(r)) {
      gGen.depth = gGen.greatestDepth = 1;
      bool prep = !(r->phrase.flags & 0x800) && r->functionWordCount > 0 && r->principalFunctionWord != 0 &&
                  r->principalFunctionWord != 257 && r->principalFunctionWord != 258 &&
                  r->principalFunctionWord != 513 && !(r->functionWordCount == 1 && r->punctuationCode == 3074);
      if (!prep) {
        int article = (!prsFirstDependent(r) && r->markKind == 15) ? 1 : 0;
        piece = genNounPhrase(r, nullptr, 0, article, 0, nullptr, 0, 0, nullptr, 1, 0);
      } else if (!(piece = genGoingOnPhrase(r))) {
        piece = genPrepPhrase(r, nullptr, nullptr, 0);
      }
      headlineArticle(piece);
    } else if (cls == 26 || cls == 48) {
      piece = genPhraseWords(r);
    } else if (cls == 224 && isEndMark(r)) {
      endMark = r;
      if (endsEarlierSentence(r)) {
        // A sentence before the last one ends here with its own mark; the
        // next one starts afresh, with no separator before it.
        genEndPunctuation(root, r, 0);
        trailOff(root, r, dots);
        endMark = nullptr;
        output = false;
      }
    } else if (cls == 224 && trailingEllipsis(r)) {
      endMark = r;
    } else if (cls == 224 && symbolKind(r) == 30) {
      piece = emptyBase();
    } else {
      PrsFrame* f = genChosenFrame(r);
      if (f && f->readingCode == 28674) piece = genNounPhrase(r, nullptr, 0, 0, 0, nullptr, 0, 0, nullptr, 1, 0);
    }
    if (!piece) continue;
    a = r->punctuationCode == 3073 ? 8 : 0;
    if (output) append(root, genWordNode("||"));
    append(root, piece);
    output = true;
    if (closesBracket(r)) {
      if (opensBracket(r)) genSuppressBeSubject(piece);
      append(root, bracketWord(false, r->markLevel));
    }
    if (piece->kind == GEN_SENTENCE) {
      GenNode* X = first(piece);
      const ConnectiveRow* row = rowOf(X);
      if (X && X->kind == GEN_WORD_CONNECTIVE && attrRowHas206(row)) {
        X->text = "";
        if (attrRowHas205(row)) append(root, genWordNode(","));
        if (row->text && row->text[0]) append(root, genWordNode(row->text));
      }
    }
  }
  genEndPunctuation(root, endMark, a);
  trailOff(root, endMark, dots);
  genResolveTemplates(root);
  if (gGen.frontAdverbial) genPrependChild(gGen.frontAdverbial, root);
  genDefiniteObjects(root);
  genSplitAlternatives(root);
  genSomethingAnything(root);
  genLinkSegments(root);
  genResetBrackets(analysis);
  return root;
}
