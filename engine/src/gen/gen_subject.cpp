// Subject groups, supplied pronouns and placeholders for empty case slots,
// possessives, the role and verb-form passes over groups, negation carried by
// dependents, coordination words and "too".
#include <cstring>

#include "engine/cf_particle.h"
#include "engine/cnj.h"
#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/gen_np.h"
#include "engine/gen_verb.h"
#include "engine/opt.h"
#include "engine/prs.h"
#include "engine/sem.h"
#include "engine/wordnode.h"
#include "gen_clause_internal.h"

using namespace genc;

namespace {

const ConnectiveRow* rowOf(const GenNode* connective) {
  return connective ? static_cast<const ConnectiveRow*>(connective->connective) : nullptr;
}

// A question (か) put to the hearer.
bool asksHearer(const PrsNode* node) { return node->relationType == 5 && (node->nodeFlags & 0x40000); }

// Whether the node's own function words hold a code in [lo, hi].
bool hasFunctionWord(const PrsNode* node, int lo, int hi) {
  int lead = static_cast<unsigned short>(node->builderData[0]);
  return (lead >= lo && lead <= hi) || genHasFunctionCode(node, lo, hi);
}

// A predicate whose object is a second が phrase after its subject's (好き,
// 嫌い, 欲しい, 分かる, できる): the subject feels, knows or can.
bool takes(const PrsSlot& slot, int particle) {
  for (int i = 0; i < slot.particleCount && i < kPrsParticleMax; ++i)
    if (slot.particles[i] == particle) return true;
  return false;
}
bool takesGa(const PrsSlot& slot) { return takes(slot, 257); }
bool experiencerFrame(const PrsNode* node) {
  const PrsFrame* f = genChosenFrame(node);
  return f && f->slotCount >= 2 && takesGa(f->slots[0]) && takesGa(f->slots[1]);
}

// Negated by ない, or by the word itself.
bool negated(const PrsNode* node) { return (node->flags3 & 0x8) || hasFunctionWord(node, 20481, 20482); }

// A question asking leave (てもいいですか, てもかまいませんか): the speaker
// asks to be allowed; a negated one (なくてもいいですか) asks what need not
// be done.
bool asksLeave(const PrsNode* node) {
  return node->relationType == 5 && hasFunctionWord(node, 57346, 57346) && !negated(node);
}

// An embedded question (かどうか) names a choice; it asks nobody.
bool embeddedQuestion(const PrsNode* node) {
  return hasFunctionWord(node, 1557, 1557) || hasFunctionWord(node, 57410, 57411);
}

// Being able: a potential form, ことができる, or an equivalent that says
// "can" by itself (できる).
bool saysAbility(const PrsNode* node) {
  if ((node->builderFlags & 0x200) || hasFunctionWord(node, 57357, 57358) || hasFunctionWord(node, 57351, 57351))
    return true;
  const WordTranslation* t = genChosenEquiv(node);
  for (int i = 0; t && i < t->wordCount; ++i)
    for (int k = 0; k < t->words[i].generationCount; ++k)
      if (t->words[i].generation[k] == 47) return true;
  return false;
}

// Wanting (たい), unless the analysis set it aside.
bool saysDesire(const PrsNode* node) {
  return !(node->builderFlags & 0x80000) && hasFunctionWord(node, 32769, 32770);
}

// The connective a dependent clause takes, asked ahead of its own turn:
// the marks that choosing one can leave on the clause (でから) are put back.
const ConnectiveRow* peekConnective(PrsNode* d) {
  const short marker = d->conjunctionMarker;
  const int flags = d->builderFlags;
  const ConnectiveRow* r = genChooseConnective(d);
  d->conjunctionMarker = marker;
  d->builderFlags = flags;
  return r;
}

// Whether the chosen sense of a noun names a person.
bool sensePerson(const PrsNode* d) {
  const WordSense* sense = cfCurrentSense(d);
  for (int i = 0; sense && sense->features && i < sense->featureCount; ++i)
    if (semCompatible(sense->features[i], SEM_HUM)) return true;
  return false;
}

// How plainly a statement tells of a person's own doings, summed over its
// dependents: 2 for a day or time of day it is placed at without a particle
// (昨日, 毎朝) or a named place gone to (東京へ); 1 for what messages have
// too: a time with に (七時に, but "N秒後に"), a companion (友達と, but
// "サーバーと接続しました") or a clause giving the reason (疲れたので, but
// "…が不適切なので無視します").
int personalContext(PrsNode* node) {
  int sum = 0;
  for (PrsNode* d = prsFirstDependent(node); d && sum < 2; d = prsNextDependent(d)) {
    if (d->state < PRS_IN_USE || genOmittedFiller(d)) continue;
    if (genIsNounClass(d)) {
      const int p = d->caseParticle;
      if (p == 0 && d->bindingParticle == 0 && genRelativeCategoryFits(d, SEM_TIM)) sum += 2;
      else if (p == 261 && genRelativeCategoryFits(d, SEM_PLN)) sum += 2;
      else if (p == 262 && sensePerson(d)) sum += 1;
      else if (p == 259 && genRelativeCategoryFits(d, SEM_TIM)) sum += 1;
    } else if (genIsPredicateClass(d)) {
      const ConnectiveRow* r = peekConnective(d);
      if (r && r->text && std::strcmp(r->text, "because") == 0) sum += 1;
    }
  }
  return sum;
}

// A statement in the style of a diary or a letter: a person's doings told
// with their circumstances. Its subject is the writer, where a message would
// leave it out; what cannot be done stays a message's ("Cannot use ...").
// A past doing whose subject slot names a person needs the least context;
// one whose slot names no category, which the program's own doings have
// too, needs more; told in the present ("現在実行中です", "30秒間続けます",
// "…ので、本を読む") only a person's verb with plain context is a diary's.
bool narrativeStatement(PrsNode* node, int category) {
  if ((node->builderFlags & 0x8000) || asksHearer(node) || saysAbility(node)) return false;
  if (category > 0 && !semCompatible(category, SEM_HUM)) return false;
  const bool past = toldInThePast(node);
  if (!past && category == 0) return false;
  return personalContext(node) >= (past && category > 0 ? 1 : 2);
}

// Where subject modes 3 to 6 leave a top-level subject out, a text reads as a
// command, a message or a heading. Some statements cannot:
// - a question in the past ("Did you read it?": a bare past verb asks nothing);
// - a present question about the hearer's state rather than an action the
//   program offers to take: a prompt asks leave for an action in the plain
//   present (終了しますか "Quit?", 削除しますか); a question of feeling,
//   knowing, wanting, being able or of a lasting state (分かりますか,
//   好きですか, できますか, 持っていますか) asks about "you"; a かどうか
//   choice asks nobody;
// - a statement of feeling, knowing or wanting, which is the speaker's own
//   (好きです "I like", 欲しい, 分かります, 行きたい); a message saying what
//   the program cannot do, does not know (方法が分かりません) or needs has no
//   experiencer and stays subjectless;
// - a person's plan placed in the future by a time word ("I will go
//   tomorrow"), or a person's state going on since a time point ("I have
//   lived here since ..."): no message or command is dated so.
bool statementNeedsSubject(const PrsNode* node, int category) {
  if (node->builderFlags & 0x8000) return false;  // a request keeps the imperative
  const bool past = toldInThePast(node);
  const bool person = category > 0 && semCompatible(category, SEM_HUM);
  const bool feeling = person && (saysDesire(node) || (experiencerFrame(node) && !saysAbility(node)));
  if (asksLeave(node) && !embeddedQuestion(node)) return category == 0 || person;
  if (asksHearer(node)) {
    if (past) return true;
    if (embeddedQuestion(node)) return false;
    // Only someone wants: a slot that names no category is the hearer's too.
    if (saysDesire(node)) return category == 0 || person;
    // Whether one can (弾けますか) is asked of the hearer unless the slot
    // names a thing.
    return feeling || ((person || category == 0) && (saysAbility(node) || (node->builderFlags & 0x10)));
  }
  if (feeling && !negated(node)) return true;
  if (!person) return false;
  if (!past && genAspectClass(node) == 4) return true;
  return (node->builderFlags & 0x10) && genHasSinceDependent(node);
}

// Whether the predicate tells of an action in progress (つつある, 中): in a
// message that is the program's doing, not the reader's.
bool inProgress(const PrsNode* node) {
  return hasFunctionWord(node, 57362, 57362) || hasFunctionWord(node, 57364, 57364);
}

// Whether the subject of the enclosing clause is a thing, which cannot be
// the person an action of the nested clause needs.
bool enclosingSubjectIsThing() {
  int d = gGen.depth;
  if (d < 2 || d > 10) return false;
  GenNode* n = gGen.depthSubject[d - 1 < kGenDepthEntries ? d - 1 : kGenDepthEntries - 1];
  if (!n || n->kind != GEN_SUBJECT) return false;
  for (int guard = 0; n && !isWord(n) && guard < 32; ++guard) n = last(n);
  return n && n->kind == GEN_WORD_NOUN && n->source && !genRelativeCategoryFits(n->source, SEM_HUM) &&
         !genRelativeCategoryFits(n->source, SEM_ORG);
}

// A noun phrase holding one pronoun word.
GenNode* pronounPhrase(const char* text, short marker, short role) {
  if (!text) text = "";
  GenNode* w = word(GEN_WORD_PRONOUN, text);
  w->person = static_cast<short>(optPronounPerson(text));
  w->number = static_cast<short>(optPronounNumber(text));
  if (w->number == 2) w->countability = 1;
  w->marker = marker;
  w->caseRole = role;
  GenNode* np = make(GEN_NOUN_PHRASE);
  np->person = w->person;
  np->number = w->number;
  np->countability = w->countability;
  np->marker = marker;
  np->caseRole = role;
  append(np, w);
  return np;
}

bool isNounWord(const GenNode* n) { return n && n->kind >= 65 && n->kind <= 69; }

// Copies the nonzero person, number and countability of `from` to `to`.
void takeAgreement(GenNode* to, const GenNode* from) {
  if (!to || !from) return;
  if (from->person) to->person = from->person;
  if (from->number) to->number = from->number;
  if (from->countability) to->countability = from->countability;
}

// The group takes agreement from its last noun phrase or noun word (walking
// back from its last part), else from its first part.
void groupAgreement(GenNode* group) {
  for (GenNode* p = last(group); p; p = prev(p)) {
    if (p->kind == GEN_NOUN_PHRASE || isNounWord(p)) {
      takeAgreement(group, p);
      return;
    }
  }
  takeAgreement(group, first(group));
}


// Role passes do not enter nested sentences and clauses.
bool nested(const GenNode* n) { return n->kind == GEN_SENTENCE || n->kind == GEN_RELATIVE || n->kind == GEN_CLAUSE; }

void setRole(GenNode* n, short role, bool top) {
  if (!n) return;
  if (!top && nested(n)) return;
  bool takes = top || n->kind == GEN_NOUN_PHRASE || isNounWord(n) || n->kind == GEN_SUBJECT;
  if (takes && n->caseRole != GEN_ROLE_POSSESSIVE) n->caseRole = role;
  if (n->caseRole == GEN_ROLE_POSSESSIVE && !top) return;
  for (GenNode* c = first(n); c; c = next(c)) setRole(c, role, false);
}

void setForms(GenNode* n, short form, int state, bool top) {
  if (!n) return;
  if (!top && nested(n)) return;
  if (n->kind == GEN_VERB_GROUP) n->verbForm = form;
  for (GenNode* c = first(n); c; c = next(c)) {
    if (c->kind == GEN_WORD_VERB || c->kind == GEN_WORD_BE) {
      c->verbForm = form;
      if (state == 5 || state == 10) prependTo(c);
    } else if (!isWord(c)) {
      setForms(c, form, state, false);
    }
  }
}

// The verb group of a clause (its first kind-6 child).
GenNode* verbGroupOf(const GenNode* clause) {
  for (GenNode* c = first(clause); c; c = next(c))
    if (c->kind == GEN_VERB_GROUP) return c;
  return nullptr;
}

bool negatedGroup(const GenNode* vg) {
  if (!vg) return false;
  if (vg->flags2 & GENV_NEGATED) return true;
  for (GenNode* c = first(vg); c; c = next(c))
    if (textIs(c, "not")) return true;
  return false;
}

GenNode* firstWordOf(GenNode* n) {
  while (n && !isWord(n)) n = first(n);
  return n;
}

}  // namespace

PrsNode* genc::genSharedTopic(PrsNode* predicate, PrsNode** clause) {
  PrsFrame* f = genChosenFrame(predicate);
  if (!f || (predicate->builderFlags & (0x4 | 0x8))) return nullptr;
  PrsNode* topic = nullptr;
  for (int i = 0; i < f->slotCount && i < kPrsSlotMax; ++i) {
    PrsNode* r = f->slots[i].filler;
    if (r && takes(f->slots[i], 258) && !genOmittedFiller(r) && genIsNounClass(r) && r->bindingParticle == 513 &&
        r->caseParticle != 258)
      topic = r;
  }
  if (!topic || genRelativeCategoryFits(topic, SEM_HUM) || genRelativeCategoryFits(topic, SEM_ORG)) return nullptr;
  bool seen = false;
  for (PrsNode* d = prsFirstDependent(predicate); d; d = prsNextDependent(d)) {
    if (d == topic) {
      seen = true;
      continue;
    }
    if (!seen || d->state < PRS_IN_USE || !finitePredicate(d) || !attrRowHas213(peekConnective(d))) continue;
    PrsFrame* g = genChosenFrame(d);
    if (!g || g->slotCount < 1 || !takes(g->slots[0], 257) || g->slots[0].filler) return nullptr;
    for (int i = 1; i < g->slotCount && i < kPrsSlotMax; ++i)
      if (takes(g->slots[i], 258)) return nullptr;  // a doer's clause: its subject is no thing
    const int c = g->slots[0].categoryCount > 0 ? g->slots[0].categories[0] : 0;
    if (c > 0 && !genRelativeCategoryFits(topic, c)) return nullptr;
    if (clause) *clause = d;
    return topic;
  }
  return nullptr;
}

// ---- Pronouns and placeholders ----

GenNode* genSubjectPronoun(const char* text, int useGiven) {
  const char* t = (!text || (!useGiven && optSubjectIsExplicit() == 1)) ? optGetSubject() : text;
  return pronounPhrase(t, GENM_SUPPLIED_SUBJECT, GEN_ROLE_SUBJECT);
}

GenNode* genObjectPronoun(const char* text) {
  const char* t = (!text || optObjectIsExplicit() == 1) ? optGetObject() : text;
  return pronounPhrase(t, GENM_SUPPLIED_OBJECT, GEN_ROLE_OBJECT);
}

GenNode* genItPronoun(const char* text) { return pronounPhrase(text ? text : "it", GENM_IT, 0); }

GenNode* genDummySubjectGroup(const char* text) {
  GenNode* g = make(GEN_SUBJECT);
  GenNode* it = append(g, genItPronoun(text));
  takeAgreement(g, it);
  return g;
}

GenNode* genEmptyBaseWord() {
  GenNode* w = word(GEN_WORD_LITERAL, "");
  w->verbForm = 9;
  return w;
}

GenNode* genEmptyGroup() {
  GenNode* g = make(GEN_EMPTY);
  append(g, genEmptyBaseWord());
  return g;
}

GenNode* genOmittedSubject(int type) {
  GenNode* g = genEmptyGroup();
  g->marker = GENM_OMITTED_SUBJECT;
  static const short kPerson[] = {0, 1, 2, 3};
  switch (type) {
    case 3: g->person = 0; g->number = 2; break;
    case 4: g->person = kPerson[1]; g->number = 1; break;
    case 5: g->person = kPerson[2]; g->number = 2; break;
    case 6: g->person = kPerson[3]; g->number = 1; break;
    default: break;
  }
  return g;
}

GenNode* genOmittedGroup252() {
  GenNode* g = genEmptyGroup();
  g->marker = GENM_PLACEHOLDER_SUBJECT;
  return g;
}

GenNode* genOmittedGroup253() {
  GenNode* g = genEmptyGroup();
  g->marker = GENM_PLACEHOLDER_OBJECT;
  return g;
}

const char* genPersonalPronoun(int person, int number, int gender, const char* fallback) {
  if (person == 1) return number == 2 ? "we" : "I";
  if (person == 2) return "you";
  if (number == 2) return "they";
  if (gender == 1) return "he";
  if (gender == 2) return "she";
  return fallback;
}

GenNode* genPronounFromItem(const WordEnglish* item, PrsNode* node) {
  GenNode* w = itemWord(node, item);
  if (!w) return nullptr;
  w->marker = GENM_IT;
  w->person = static_cast<short>(optPronounPerson(w->text));
  if (!item->info || !item->info->number) w->number = static_cast<short>(optPronounNumber(w->text));
  return w;
}

GenNode* genGroupFromItem(const WordEnglish* item, PrsNode* node) {
  GenNode* w = itemWord(node, item);
  if (!w) return nullptr;
  short kind;
  switch (w->letter) {
    case 'A': kind = GEN_NOUN_PHRASE; break;
    case 'K': kind = GEN_TAIL; break;
    case 'L': kind = GEN_WORD_GROUP; break;
    case 'S': kind = GEN_PRONOUN_GROUP; break;
    default: return w;
  }
  GenNode* g = make(kind);
  g->marker = w->marker;
  g->number = w->number;
  g->articleClass = w->articleClass;
  g->source = node;
  append(g, w);
  return g;
}

GenNode* genLiteralGroup(const char* text, int letter, int marker) {
  GenNode* w = word(static_cast<short>(letter | 0x40), text);
  w->letter = static_cast<short>(letter);
  w->marker = static_cast<short>(marker);
  short kind = letter == 'K' ? GEN_TAIL : letter == 'L' ? GEN_WORD_GROUP : letter == 'S' ? GEN_PRONOUN_GROUP
                                                                                         : GEN_NOUN_PHRASE;
  GenNode* g = make(kind);
  g->marker = static_cast<short>(marker);
  append(g, w);
  return g;
}

int genReplaceSuppliedSubject(GenNode* group, int person, int number) {
  GenNode* chain[8];
  int depth = 0;
  for (GenNode* n = group; n && depth < 8; n = first(n)) {
    chain[depth++] = n;
    if (n->marker == GENM_SUPPLIED_SUBJECT && isWord(n)) {
      n->text = "";
      for (int i = 0; i < depth; ++i) {
        chain[i]->person = static_cast<short>(person);
        chain[i]->number = static_cast<short>(number);
      }
      return 1;
    }
  }
  return 0;
}

int genFixAgentSubject(GenNode* clause, GenNode* mainSubject) {
  GenNode* subject = first(clause);
  if (!subject || subject->kind != GEN_SUBJECT) return 0;
  GenNode* vg = next(subject);
  if (!vg || vg->kind != GEN_VERB_GROUP) return 0;
  GenNode* phrase = first(subject);
  GenNode* pronoun = firstWordOf(phrase);
  if (!pronoun || pronoun->marker != GENM_SUPPLIED_SUBJECT) return 0;
  GenNode* be = nullptr;
  for (GenNode* c = first(vg); c; c = next(c))
    if (c->kind == GEN_WORD_BE) be = c;
  if (!be) {
    if (pronoun->text) return 0;
    const char* t = optGetSubject();
    pronoun->text = t;
    pronoun->person = phrase->person = subject->person = static_cast<short>(optPronounPerson(t));
    pronoun->number = phrase->number = subject->number = static_cast<short>(optPronounNumber(t));
    return 1;
  }
  GenNode* complement = next(vg);
  if (!complement || complement->kind != GEN_COMPLEMENT) return 0;
  GenNode* head = first(complement);
  if (head && head->kind == GEN_NOUN_PHRASE) return 0;
  pronoun->text = "";
  be->text = "";
  be->marker = GENM_BE_HIDDEN;
  if (mainSubject) {
    pronoun->person = phrase->person = subject->person = mainSubject->person;
    pronoun->number = phrase->number = subject->number = mainSubject->number;
  }
  return 1;
}

// ---- Subject groups ----

GenNode* genSubjectGroup(int count, const WordEnglish* items, PrsNode* node, int beFlag, PrsFrame* frame,
                         GenNode* connective, int topic, int complementCode) {
  GenNode* g = make(GEN_SUBJECT);
  if (count <= 0 || !items) {
    append(g, genOmittedSubject(0));
    g->flags |= 0x80;
    groupAgreement(g);
    return g;
  }
  int u = connective ? connective->connectiveClass : 0;
  const ConnectiveRow* row = rowOf(connective);
  for (int i = 0; i < count; ++i) {
    const WordEnglish* item = &items[i];
    if (item->info) {
      append(g, genPronounFromItem(item, node));
      continue;
    }
    PrsSlot* slot = slotOf(frame, item->caseNo);
    if (!slot) continue;
    if (PrsNode* filler = slot->filler) {
      filler->attached = 1;
      if (genOmittedFiller(filler)) {
        append(g, genOmittedSubject(0));
        continue;
      }
      GenNode* part = genClauseFiller(filler, slot, item, connective, topic, complementCode);
      if (part) {
        g->flags |= part->flags & 0x600;
        append(g, part);
      }
      continue;
    }
    // The topic the enclosing clause shares with this one is told of here.
    PrsNode* shared = nullptr;
    if (gGen.depth >= 2 && slot == &frame->slots[0] && node->head) {
      PrsNode* clause = nullptr;
      shared = genSharedTopic(node->head, &clause);
      if (clause != node) shared = nullptr;
    }
    if (shared) {
      if (GenNode* part = genClauseFiller(shared, slot, item, connective, topic, complementCode)) append(g, part);
      continue;
    }
    int m = genSubjectMode();
    int o = slot->role;
    int c = slot->categoryCount > 0 ? slot->categories[0] : 0;
    const bool narrative = gGen.depth == 1 && m >= 3 && m <= 6 && o == 0 && !beFlag && narrativeStatement(node, c);
    const bool leavesOut = m >= 3 && m <= 6 && !narrative && !statementNeedsSubject(node, c);
    bool dropped = gGen.headline || u == 1 || u == 2 || u == 5 || u == 12 || attrRowHas208or212(row) ||
                   (u != 10 && attrRowHasAim(row)) ||
                   (gGen.depth == 1 && (((node->builderFlags & 0x808000) && !(node->builderFlags & 0x400)) ||
                                        leavesOut));
    if (dropped) {
      if (o == 0 || o == 5 || beFlag) {
        append(g, genOmittedSubject(m));
        g->flags |= 0x80;
      } else {
        append(g, genOmittedGroup252());
      }
      continue;
    }
    if (!beFlag && o != 5 && (o != 0 || m == 2)) {
      append(g, genOmittedGroup252());
      continue;
    }
    // A question asks the hearer, and a condition or time clause of a text
    // that addresses its reader (subject modes 3 to 6) tells what the reader
    // does (an action in progress aside): a subject slot that names no
    // category is then a person's.
    const bool readerAgent = gGen.depth >= 2 && m >= 3 && m <= 6 && attrRowHas211(row) && !inProgress(node);
    const bool addressed = asksHearer(node) || readerAgent;
    GenNode* part;
    if (u == 8 || u == 9 || u == 10) {
      bool first = node->head && (node->head->builderFlags & 0x808000);
      part = genSubjectPronoun(first ? "I" : "you", 1);
    } else if (slot->purposeMark || slot->reasonMark) {
      part = genItPronoun("the reason");
      g->flags |= 0x100;
    } else if (slot->copulaSubjectMark) {
      part = genItPronoun("it");
      g->flags |= c == SEM_HUM ? 0x1800 : 0x800;
    } else if (narrative) {
      part = genSubjectPronoun(nullptr, 0);
    } else if (asksLeave(node) && (c == 0 || semCompatible(c, SEM_HUM))) {
      part = genSubjectPronoun("I", 1);
    } else if ((node->builderFlags & 0x400000) || (c > 0 ? !semCompatible(c, SEM_HUM) : !addressed)) {
      part = genInheritedSubject("it");
    } else if (node->nodeFlags & 0x80000) {
      const char* s = optGetSubject();
      part = genSubjectPronoun(s && std::strcmp(s, "we") == 0 ? "we" : "I", 1);
    } else if (readerAgent && enclosingSubjectIsThing()) {
      part = genSubjectPronoun("you", 1);
    } else {
      part = genInheritedSubject((node->nodeFlags & 0x40000) || readerAgent ? "you" : nullptr);
    }
    append(g, part);
  }
  groupAgreement(g);
  return g;
}

GenNode* genClauseFiller(PrsNode* filler, PrsSlot* slot, const WordEnglish* item, GenNode* connective, int topic,
                         int complementCode) {
  if (!slot || !filler) return nullptr;
  int code = genItemFirstCode(item);
  int row = -1;
  switch (code) {
    case 1: row = 2; break;
    case 2: row = 5; break;
    case 3: row = 6; break;
    case 4: row = 7; break;
    case 6: row = filler->relationType == 5 ? 9 : 1; break;
    case 7: row = 9; break;
    case 17: row = 4; break;
    case 18: row = 3; break;
    default: break;
  }
  if (row >= 0) return genSentence(filler, row);
  if (genIsPredicateClass(filler)) return genSentence(filler, 0);
  int cls = nodeClass(filler);
  if (cls == 26 || cls == 48) return genPhraseWords(filler);
  if (!genIsNounClass(filler)) return nullptr;
  if (slot->role == 1 || slot->role == 2) return genPrepPhrase(filler, slot, nullptr, 0);
  const short* codes = item ? item->generation : nullptr;
  int codeCount = item ? item->generationCount : 0;
  if (filler->relationFlags & 0x22) {
    short role = (slot->purposeMark || slot->reasonMark) ? GEN_ROLE_FILLER_136
                 : complementCode == 1                   ? GEN_ROLE_FILLER_137
                                                         : GEN_ROLE_FILLER_135;
    GenNode* np = genNounPhrase(filler, nullptr, role, 0, 0, nullptr, topic, codeCount, codes, 0, 0);
    if (np) {
      if (role == GEN_ROLE_FILLER_136) np->flags |= 0x400;
      else if (!(np->flags & 0x80)) np->flags |= 0x200;
    }
    return np;
  }
  int u = connective ? connective->connectiveClass : 0;
  short role = (u >= 1 && u <= 3) ? GEN_ROLE_OBJECT : attrRowHas208or212(rowOf(connective)) ? GEN_ROLE_POSSESSIVE : 0;
  return genNounPhrase(filler, nullptr, role, 0, 0, nullptr, topic, codeCount, codes, 0, 0);
}

GenNode* genInheritedSubject(const char* text) {
  int d = gGen.depth;
  if (d < 2 || d > 10) return genSubjectPronoun(text, 0);
  GenNode* enclosing = gGen.depthSubject[d - 1 < kGenDepthEntries ? d - 1 : kGenDepthEntries - 1];
  GenNode* np = last(enclosing);
  if (enclosing && enclosing->kind == GEN_SUBJECT && np && np->kind == GEN_NOUN_PHRASE) {
    int person = 0, number = 0;
    GenNode* n = np;
    int guard = 0;
    while (n && n->kind == GEN_NOUN_PHRASE && guard++ < 32) {
      if (!person && n->person) person = n->person;
      if (n->number == 2) number = 2;
      else if (!number && n->number) number = n->number;
      n = last(n);
    }
    if (n) {
      if (!person && n->person) person = n->person;
      if (n->number == 2) number = 2;
      else if (!number && n->number) number = n->number;
      if (n->marker == GENM_IT && !text) return genItPronoun("it");
      if (n->marker == GENM_OMITTED_SUBJECT) return genOmittedSubject(0);
      if (n->marker == GENM_PLACEHOLDER_SUBJECT) return genOmittedGroup252();
      if (n->kind == GEN_WORD_NOUN || n->kind == GEN_WORD_PRONOUN) {
        const char* fallback = text;
        // A pronoun of the enclosing clause is repeated as it is.
        if (n->kind == GEN_WORD_PRONOUN && n->text && n->text[0]) fallback = n->text;
        const char* p = genPersonalPronoun(person, number, n->attribute, fallback);
        if (!p && n->kind == GEN_WORD_NOUN) p = person == 3 || !person ? (number == 2 ? "they" : "it") : nullptr;
        return genSubjectPronoun(p, 1);
      }
    }
  }
  return genSubjectPronoun(text, 1);
}

// ---- Possessives ----

GenNode* genPossessorPronoun(GenNode* referred, PrsNode* node, int role, int fullPhrase) {
  const char* text = nullptr;
  int number = 1, person = 3;
  if (referred) {
    for (GenNode* n = last(referred); n; n = prev(n)) {
      if (n->kind == GEN_NOUN_PHRASE || n->kind == GEN_SUBJECT) {
        if (n->number) number = n->number;
        GenNode* inner = n;
        while (inner && !isWord(inner)) inner = last(inner);
        n = inner;
        if (!n) break;
      }
      if (n->kind == GEN_WORD_NOUN) {
        text = genPersonalPronoun(n->person ? n->person : 3, number, n->attribute, "it");
        break;
      }
      if (n->kind == GEN_WORD_PRONOUN) {
        text = n->text;
        person = optPronounPerson(text);
        number = optPronounNumber(text);
        break;
      }
    }
  } else if (node && genIsNounClass(node)) {
    if (fullPhrase) return genNounPhrase(node, nullptr, GEN_ROLE_OBJECT, 0, 0, nullptr, 0, 0, nullptr, 0, 0);
    PrsFrame* f = genChosenFrame(node);
    const WordSense* s = f ? f->sense : nullptr;
    const WordTranslation* t = genChosenEquiv(node);
    if (!node->partText && s) {
      person = s->attrB >= 1 && s->attrB <= 3 ? s->attrB : 3;
      const EnglishWordInfo* head = t && t->wordCount > 0 && t->words ? t->words[t->head >= 0 && t->head < t->wordCount ? t->head : 0].info : nullptr;
      if (head && head->pos == 'C' && head->text) {
        text = head->text;
      } else {
        if (head && head->number == 2) number = 2;
        text = genPersonalPronoun(person, number, s->attrC, "it");
      }
    }
  }
  if (!text) text = "it";
  GenNode* w = word(GEN_WORD_PRONOUN, text);
  w->number = static_cast<short>(number);
  w->person = static_cast<short>(person);
  w->caseRole = static_cast<short>(role);
  GenNode* np = make(GEN_NOUN_PHRASE);
  np->number = 1;
  np->person = 3;
  np->articleClass = GEN_ART_NONE;
  np->caseRole = static_cast<short>(role);
  append(np, w);
  return np;
}

GenNode* genPossessive(GenNode* referred, PrsNode* node, int fullPhrase) {
  return genPossessorPronoun(referred, node, GEN_ROLE_POSSESSIVE, fullPhrase);
}

GenNode* genPossessiveOf(GenNode* referred, PrsNode* node) {
  return genPossessorPronoun(referred, node, GEN_ROLE_OF_POSSESSOR, 0);
}

int genAttachPossessor(GenNode* phrase) {
  GenNode* end = last(phrase);
  if (end && end->kind == GEN_WORD_NOUN) {
    genInsertAfter(end, word(GEN_WORD_LITERAL, "'s"));
    return 0;
  }
  if (genIsLonePronoun(phrase)) return 0;
  if (phrase) genPrependChild(word(GEN_WORD_PREPOSITION, "of"), phrase);
  return 1;
}

// ---- Role and form passes ----

void genSetSubjectRole(GenNode* group) { setRole(group, GEN_ROLE_SUBJECT, true); }
void genSetObjectRole(GenNode* group) { setRole(group, GEN_ROLE_OBJECT, true); }
void genSetBaseForm(GenNode* group, int state) { setForms(group, 9, state, true); }
void genSetParticiple(GenNode* group) { setForms(group, 3, 0, true); }

// ---- Negation carried by dependents ----

void genPolarityFlags(PrsNode* node) {
  if (!node) return;
  for (PrsNode* d = prsFirstDependent(node); d; d = prsNextDependent(d)) {
    if (genOmittedFiller(d)) continue;
    PrsFrame* f = genChosenFrame(d);
    if ((f && f->positionFlag) || d->adverbialParticle == 772 || d->adverbialParticle == 785 ||
        (d->relationFlags & 0x80000)) {
      node->builderFlags |= 0x2;
    } else if ((d->relationFlags & 0x8000) && !(d->relationFlags & 0x10000)) {
      node->builderFlags |= 0x20000;
    } else if (d->relationFlags & 0x200) {
      node->builderFlags |= 0x40000;
    } else if (PrsNode* e = prsFirstDependent(d)) {
      PrsFrame* g = genChosenFrame(e);
      if ((e->readingCode == 28673 || e->attributeClass == 65) && g && g->positionFlag) node->builderFlags |= 0x2;
      else if (e->attributeClass == 24 && e->adverbialParticle == 772) node->builderFlags |= 0x2;
    }
  }
}

// ---- either, both, neither, nor ----

void genEitherNeither(GenNode* clause, uint32_t verbGroupFlags, PrsNode* node) {
  if (!clause) return;
  GenNode* vg = verbGroupOf(clause);
  bool negated = negatedGroup(vg);
  if (verbGroupFlags & 0x800) {
    GenNode* w = word(GEN_WORD_LITERAL, negated ? "either" : "");
    if (negated) {
      w->source = node;
      w->sourceCode = 514;
    }
    append(clause, w);
  }
  if (verbGroupFlags & 0x1000) {
    gGen.coordCounter = 1;
    genCoordWords(clause, negated ? 1 : 0);
  }
}

void genCoordWords(GenNode* node, int negated) {
  for (GenNode* c = first(node); c; c = next(c)) {
    if (nested(c)) continue;
    if (c->kind == GEN_APPOSITION && c->marker == GENM_BOTH_NEITHER) {
      genCoordWords2(c, negated, 0);
      if (node->kind == GEN_NOUN_PHRASE) {
        node->number = static_cast<short>(negated || gGen.coordCounter < 2 ? 1 : 2);
        if (!node->person) node->person = 3;
        if (node->number == 2) node->countability = 0;
      }
      continue;
    }
    genCoordWords(c, negated);
    if (node->kind == GEN_SUBJECT && c->kind == GEN_NOUN_PHRASE) takeAgreement(node, c);
  }
}

void genCoordWords2(GenNode* item, int negated, int level) {
  ++gGen.coordCounter;
  int members = 0;
  for (GenNode* c = first(item); c; c = next(c)) {
    if (c->kind == GEN_APPOSITION && c->marker == GENM_BOTH_NEITHER) {
      genCoordWords2(c, negated, level + 1);
      ++members;
    } else if (c->kind == GEN_WORD_APPOSITION && c->marker == GENM_BOTH_NEITHER) {
      c->text = negated ? "nor" : "and";
      c->marker = 0;
    } else if (!(c->kind == GEN_WORD_LITERAL && c->marker == GENM_BOTH_NEITHER)) {
      ++members;
    }
  }
  GenNode* lead = first(item);
  if (lead && lead->kind == GEN_WORD_LITERAL && lead->marker == GENM_BOTH_NEITHER) {
    lead->marker = 0;
    if (level == 0 && (negated || members == 2)) lead->text = negated ? "neither" : "both";
    else lead->text = "";
  }
  item->marker = 0;
}

// ---- too ----

namespace {
void collectToo(GenNode* n, GenNode** found, int* count, int max) {
  for (GenNode* c = first(n); c; c = next(c)) {
    if (nested(c)) continue;
    if (c->marker == GENM_TOO && (isWord(c) || c->kind == GEN_WORD_GROUP)) {
      if (*count < max) found[(*count)++] = c;
      continue;
    }
    collectToo(c, found, count, max);
  }
}
}  // namespace

void genTooStart(GenNode* clause, GenNode* complement) {
  gGen.tooTarget = nullptr;
  if (gGen.depth == 1) gGen.tooTarget = last(complement);
  genTooPlace(clause);
}

void genTooPlace(GenNode* node) {
  GenNode* found[32];
  int count = 0;
  collectToo(node, found, &count, 32);
  if (count == 0) return;
  GenNode* keep = found[count - 1];
  for (int i = 0; i < count - 1; ++i) genUnlink(found[i]);
  genUnlink(keep);
  keep->marker = 0;
  GenNode* target = gGen.tooTarget;
  GenNode* comma = word(GEN_WORD_LITERAL, ",");
  if (target) {
    genInsertAfter(target, comma);
  } else {
    append(node, comma);
  }
  genInsertAfter(comma, keep);
  gGen.tooTarget = nullptr;
}

// ---- Agents and small tests ----

GenNode* genAgentFlags(GenNode* agent, GenNode* phrase, PrsNode* filler, PrsSlot* slot) {
  if (agent && (agent->flags & 0x10)) return agent;
  if (!phrase || !filler) return agent;
  if (filler->caseParticle == 257) {
    phrase->flags |= 0x10;
    return phrase;
  }
  if ((agent && (agent->flags & 0x20)) || filler->caseParticle != 256 || !slot) return agent;
  if (slot->role == 3) {
    phrase->flags |= 0x20;
    return phrase;
  }
  if (slot->role == 4) {
    phrase->flags |= 0x40;
    return phrase;
  }
  return agent;
}

int genIsLonePronoun(GenNode* group) {
  if (!group) return 0;
  GenNode* w = group;
  if (group->kind == GEN_NOUN_PHRASE) {
    w = first(group);
    if (!w || next(w)) return 0;
  }
  return w->kind >= 66 && w->kind <= 68 ? 1 : 0;
}

int genHasClauseObject(GenNode* complement) {
  for (GenNode* c = first(complement); c; c = next(c)) {
    GenNode* np = c;
    if (c->kind == GEN_PREP_PHRASE) {
      np = first(c);
      if (np && np->kind == GEN_WORD_PREPOSITION) np = next(np);
    }
    if (np && np->kind == GEN_NOUN_PHRASE) {
      GenNode* end = last(np);
      if (end && (end->kind == GEN_SENTENCE || end->kind == GEN_RELATIVE)) return 1;
    }
  }
  return 0;
}

void genMarkAgentWord(GenNode* phrase) {
  GenNode* w = first(phrase);
  if (w && !next(w) && (w->kind == 90 || w->kind == 91)) w->caseRole = GEN_ROLE_SUBJECT;
}

int genEquivHasCode54(const WordEnglish* item) { return genItemHasCode(item, 54); }
