// The verb group: the auxiliary chain of a predicate becomes the predicate
// slots (one per English construction), the slots wrap the main verb from the
// inside out, and the group is finished with its non-finite form, do-support,
// "not" and the words of requests.
#include "engine/gen_verb.h"

#include <cstring>

#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/hdl.h"
#include "engine/opt.h"
#include "engine/prs.h"
#include "engine/wordnode.h"
#include "gen_clause_internal.h"
#include "gen_verb_internal.h"

namespace genv {

uint8_t gSlots[128];
int gTenseGiven;
int gPlainProgressive;

}  // namespace genv

using genv::gSlots;
using genv::word;

namespace {

// Longest merged-predicate chain followed (the links are generation's own, but
// a bound keeps a damaged chain from looping).
constexpr int kChainMax = 8;

struct Scan {
  PrsNode* main;      // the predicate node
  PrsNode* current;   // node whose codes are being read
  int subjectOmitted;
  int verbKind;
  int aspect;
  int b = 1;          // current slot
  int e = 1;          // previous distinct slot
  int d = 0;          // pending negation
  int c = 0;          // negation carried by a dependent: never toggle
  int noPoliteRequest = 0;
  int pastSeen = 0;
  int stativePerfect = 0;  // slot 41 stands for a ている
  int plainProgressive = 0;  // slot 2 stands for a ている of the verb's own aspect
};

bool has(int slot) { return (gSlots[slot] & GEN_SLOT_PRESENT) != 0; }

void toggle(Scan& s) {
  if (!s.c) s.d = 1 - s.d;
}

// Moves the current slot to o (and then to its follow-on m).
void enter(Scan& s, int o, int m = 1) {
  while (o != 1) {
    if (o == 21 && (gSlots[s.b] & GEN_SLOT_PAST)) {
      // A past before "will" makes "would".
      gSlots[s.b] &= static_cast<uint8_t>(~GEN_SLOT_PAST);
      gSlots[21] |= GEN_SLOT_PAST;
    }
    gSlots[o] |= GEN_SLOT_PRESENT;
    if (s.b != o) s.e = s.b;
    s.b = o;
    o = m;
    m = 1;
  }
}

void clearSlot(int slot) { gSlots[slot] = 0; }
// A past taken up by a construction (a perfect, "had better", a cleared
// slot) has had its tense given: the clause's past mark must not put it back.
void clearPast(int slot) {
  if (gSlots[slot] & GEN_SLOT_PAST) genv::gTenseGiven = 1;
  gSlots[slot] &= static_cast<uint8_t>(~GEN_SLOT_PAST);
}
bool pastOn(int slot) { return (gSlots[slot] & GEN_SLOT_PAST) != 0; }

// 1 for the slots after which a conjecture adds nothing.
bool conjectureAbsorbed(int b) { return b == 6 || b == 8 || b == 10 || b == 12 || b == 18; }

void conjecture(Scan& s, int& o, bool none) {
  if (conjectureAbsorbed(s.b)) return;
  if (s.b == 11) {
    clearSlot(11);
    o = 18;
  } else if (!none) {
    o = 21;
  }
}

// Whether the node's function words hold ない.
bool negatedAfter(const PrsNode* node) { return genHasFunctionCode(node, 20481, 20482); }

enum class EnglishAspect { Action, State, Change, Result };

// Whether the verb's English has the filler of its を slot after it.
bool hasObject(const PrsNode* node) {
  const WordTranslation* t = genChosenEquiv(node);
  const PrsFrame* frame = genChosenFrame(node);
  if (!t || !frame) return false;
  for (int i = t->head + 1; i < t->wordCount; ++i) {
    const WordEnglish& item = t->words[i];
    if (item.info || item.caseNo < 1 || item.caseNo > frame->slotCount || item.caseNo > kPrsSlotMax) continue;
    const PrsNode* filler = frame->slots[item.caseNo - 1].filler;
    if (filler && filler->caseParticle == 258) return true;
  }
  return false;
}

// What kind of event the English verb names.  States hold without going on
// ("contain", "support"); changes leave a state behind, so their ている is
// the perfect ("has started"), or the participle where English names the
// state so ("is connected", "is broken"); every other verb is an action.
EnglishAspect englishAspect(const PrsNode* node) {
  const WordEnglish* item = static_cast<const WordEnglish*>(node->verbItem);
  const char* text = item && item->info ? item->info->text : nullptr;
  if (!text) return EnglishAspect::State;  // nothing known: the simple form
  static const char* const kStates[] = {
      "accept", "agree", "allow", "belong", "comprise", "conflict", "consist", "contain", "contend",
      "correspond", "cross", "depend", "deserve", "differ", "diverge", "exceed", "exist", "fit",
      "have", "implement", "include", "involve", "keep", "know", "lack", "live", "match", "mean",
      "miss", "need", "own", "permit", "possess", "prefer", "refer", "reference", "remain",
      "represent", "require", "resemble", "satisfy", "short", "suit", "support", "understand",
      "use", "violate",
      // thinking and wanting, which a message reports rather than narrates
      "assume", "believe", "expect", "hope", "like", "suppose", "think", "want", "wish",
  };
  static const char* const kResults[] = {
      "break", "close", "connect", "corrupt", "damage", "disconnect", "duplicate", "freeze", "lock",
      "log", "open", "unlock",
  };
  static const char* const kChanges[] = {
      "appear", "arrive", "become", "boot", "change", "come", "crash", "die", "disable", "disappear",
      "enable", "end", "exit", "expire", "fail", "finish", "get", "go", "leave", "login", "logout",
      "quit", "reach", "start", "stop", "terminate",
  };
  for (const char* w : kStates)
    if (std::strcmp(text, w) == 0) return EnglishAspect::State;
  // A change names the subject's state only where the verb has no object
  // ("has started", "is connected"); with one it is done to that object
  // ("ending the connection", "opening the file").
  const bool alone = !hasObject(node);
  for (const char* w : kChanges)
    if (std::strcmp(text, w) == 0) return alone ? EnglishAspect::Change : EnglishAspect::Action;
  for (const char* w : kResults)
    if (std::strcmp(text, w) == 0) return alone ? EnglishAspect::Result : EnglishAspect::Action;
  return EnglishAspect::Action;
}

// Whether an adverb "still" (まだ) depends on the node.
bool hasStillDependent(const PrsNode* node) {
  for (PrsNode* d = prsFirstDependent(node); d; d = prsNextDependent(d)) {
    if (d->state < PRS_IN_USE) continue;
    const WordTranslation* t = genChosenEquiv(d);
    if (!t || t->head < 0 || t->head >= t->wordCount) continue;
    const EnglishWordInfo* info = t->words[t->head].info;
    if (info && info->text && std::strcmp(info->text, "still") == 0) return true;
  }
  return false;
}

void progressive(Scan& s, int& o) {
  int k = s.aspect;
  // Going on since a time point: the perfect (progressive), never the
  // simple present ("has been raining since yesterday"); what has not
  // happened since then takes the perfect ("has not eaten since").
  if (k != 6 && k != 7 && genHasSinceDependent(s.main)) k = negatedAfter(s.current) ? 6 : 7;
  int t = optGetAspectMode();
  bool code7 = genEquivHasCode(s.main, 7) != 0;
  if (k == 0 && t == 1 && !code7 && s.verbKind == GEN_WORD_VERB) {
    // The aspect mode leaves it to the verb: what the English verb means
    // decides whether ている goes on, has come about or simply holds.
    gSlots[1] |= GEN_SLOT_SECOND;
    switch (englishAspect(s.main)) {
      case EnglishAspect::State:
        return;  // "contains", "does not support"
      case EnglishAspect::Change:
        o = 41;  // "has started", "has not come"
        s.stativePerfect = 1;
        return;
      case EnglishAspect::Result:
        o = 4;
        return;
      case EnglishAspect::Action:
        if (negatedAfter(s.current)) {
          // What has not been done: "have not specified", "has not read it
          // yet"; a named subject that does not do it keeps the simple form
          // ("%s does not use it").
          if (s.subjectOmitted || hasStillDependent(s.main)) {
            o = 41;
            s.stativePerfect = 1;
          }
        } else {
          o = 2;  // "is reading"
          s.plainProgressive = 1;
          genv::gPlainProgressive = s.subjectOmitted ? 2 : 1;
        }
        return;
    }
  }
  if (k == 7) {
    if (!code7) enter(s, 2);  // "have been" V-ing
    o = 41;
    s.stativePerfect = 1;
  } else if (k == 6 || t == 3) {
    o = 41;
    s.stativePerfect = 1;
  } else if ((k == 2 || t == 2) && k != 3 && !code7) {
    o = 2;
  } else {
    gSlots[1] |= GEN_SLOT_SECOND;
  }
}

// A message without a subject that asks or reports keeps the verb's simple
// form: the progressive a ている gave is taken back.
void dropPlainProgressive(Scan& s) {
  if (s.b != 2 || !s.plainProgressive || !s.subjectOmitted) return;
  clearSlot(2);
  s.b = 1;
}

// The たら of a condition whose main clause is not told in the past (雨が
// 降ったら、家にいます "if it rains, I stay home"): English puts the
// condition in the present. Under a past main clause it tells what
// happened first ("when I got home, ...") and keeps the past.
bool conditionalTara(const PrsNode* p) {
  const PrsNode* main = p->head;
  if (!main || main->state < PRS_IN_USE || !genIsPredicateClass(main) || genc::toldInThePast(main)) return false;
  const int n = p->phrase.funcCount < kPhraseFuncMax ? p->phrase.funcCount : kPhraseFuncMax;
  for (int i = 0; i < n; ++i) {
    if (p->phrase.funcCodes[i] != 12289) continue;
    const char* t = hdlSourceText(p->phrase.funcPos[i], 4);
    if (t && (std::strncmp(t, "たら", 4) == 0 || std::strncmp(t, "だら", 4) == 0)) return true;
  }
  return false;
}

void scanCode(Scan& s, int code) {
  const uint32_t bf = static_cast<uint32_t>(s.current->builderFlags);
  const uint32_t rf = static_cast<uint32_t>(s.current->relationFlags);
  const bool h = s.b != 1;
  int o = 1, m = 1;
  switch (code) {
    case 1031: case 1556: case 1557: case 57410: case 57411:
      dropPlainProgressive(s);  // a prompt: "save the file?"
      if (s.d) gSlots[s.b] |= GEN_SLOT_NEGATED;
      s.d = 0;
      o = 49;
      break;
    case 4097: case 4098: case 4100: case 4101:
      if (s.b == 3) {
        clearSlot(3);
        o = 5;
      } else {
        o = 4;
      }
      break;
    case 4099:
      if (s.b == 3) {
        clearSlot(3);
        o = 44;
      } else {
        o = 43;
      }
      break;
    case 8193: case 8194:
      o = 3;
      break;
    case 12289: case 12290:
      s.pastSeen = 1;
      dropPlainProgressive(s);  // "Expected a comma", not "Were expecting"
      if (s.b >= 41 && s.b <= 46) {
        // A perfect from ている keeps the past ("had eaten"); the perfect of
        // completion stands for it ("has eaten").
        if (s.b == 41 && s.stativePerfect) gSlots[41] |= GEN_SLOT_PAST;
        else genv::gTenseGiven = 1;
        break;
      }
      if (s.b == 27) {
        genv::gTenseGiven = 1;
        clearSlot(27);
        o = 45;
      } else if (s.b == 40) {
        clearSlot(40);
        gSlots[10] |= GEN_SLOT_PAST;
        o = 10;
      } else if (s.b == 21) {
        gSlots[s.e] |= gSlots[21] & (GEN_SLOT_NEGATED | GEN_SLOT_SECOND);
        clearSlot(21);
        s.b = s.e;
        gSlots[s.b] |= GEN_SLOT_PAST;
      } else {
        gSlots[s.b] |= GEN_SLOT_PAST;
      }
      break;
    case 16387:
      if (s.subjectOmitted && s.b == 1) o = 48;
      else conjecture(s, o, false);
      break;
    case 16385: case 16386: case 57398: case 16390: case 16391:
      conjecture(s, o, false);
      break;
    case 57370:
      conjecture(s, o, true);
      break;
    case 16389: case 57355:
      if (s.d) {
        if (s.b == 11) clearSlot(11);
        s.d = 0;
        o = 12;
      } else {
        o = 10;
      }
      break;
    case 16388:
      o = 10;
      break;
    case 16392: case 36865: case 40961: case 45057: case 45058: case 45059: case 45060:
      o = 30;
      break;
    case 20481: case 20482:
      if (bf & 0x200000) break;
      if (s.b == 13) {
        clearSlot(13);
        o = 18;
      } else {
        toggle(s);
      }
      break;
    case 32769: case 32770:
      if (!(bf & 0x80000)) o = 19;
      break;
    case 36866:
      o = 30;
      toggle(s);
      break;
    case 57345:
      o = 6;
      break;
    case 57346:
      if (s.d) {
        o = 9;
        if (!s.c) s.d = 1;
      } else {
        s.d = 0;
        o = 18;
      }
      break;
    case 57360:
      o = 18;
      break;
    case 57347:
      o = 6;
      toggle(s);
      break;
    case 57348: case 57349:
      o = 9;
      toggle(s);
      break;
    case 57350:
      if (s.d) {
        s.d = 0;
        o = 12;
      } else {
        o = 7;
      }
      break;
    case 57351: case 57357: case 57358:
      o = 11;
      break;
    case 57352:
      toggle(s);
      o = 11;
      break;
    case 57353:
      if (s.b == 11) clearSlot(11);
      o = 18;
      break;
    case 57354:
      toggle(s);
      if (s.b == 11) clearSlot(11);
      o = 18;
      break;
    case 57356:
      if (s.d) {
        s.d = 0;
        o = 10;
      } else {
        o = 12;
      }
      break;
    case 57359:
      o = 13;
      break;
    case 57361:
      if (h) gSlots[s.b] |= GEN_SLOT_SECOND;
      else if (gSlots[1] & GEN_SLOT_SECOND) {
        gSlots[1] &= static_cast<uint8_t>(~GEN_SLOT_SECOND);
        o = 2;
      } else if (!pastOn(1)) {
        o = 32;
      }
      break;
    case 57373:
      o = 32;
      break;
    case 57362: case 57364:
      if (h) gSlots[s.b] |= GEN_SLOT_SECOND;
      else if (code != 57364 || !genGoingOnBeforeNi(s.current)) o = 2;
      break;
    case 57363: case 57365:
      if (code == 57365) toggle(s);
      if (h) gSlots[s.b] |= GEN_SLOT_SECOND;
      else progressive(s, o);
      break;
    case 57366:
      o = 9;
      break;
    case 57367:
      o = 10;
      toggle(s);
      break;
    case 57368:
      o = 20;
      break;
    case 57369:
      o = 20;
      toggle(s);
      break;
    case 57371:
      if (!s.noPoliteRequest && s.b != 3) o = 25;
      break;
    case 57372:
      o = 24;
      break;
    case 57374:
      o = 41;
      break;
    case 57375:
      if (!(rf & 0x8) || s.d) break;
      if (!pastOn(s.b)) {
        o = 11;
      } else {
        clearPast(s.b);
        o = 41;
      }
      break;
    case 57376: case 57377:
      if ((rf & 0x8) && !s.d) {
        if (!pastOn(s.b)) {
          o = 11;
        } else {
          clearPast(s.b);
          o = code == 57376 ? 41 : 42;
        }
      }
      break;
    case 57378:
      if (pastOn(s.b)) {
        clearPast(s.b);
        o = 41;
      }
      toggle(s);
      break;
    case 57379: case 57380:
      if (pastOn(s.b)) {
        clearPast(s.b);
        o = code == 57379 ? 41 : 42;
        toggle(s);
      } else if (s.d) {
        s.d = 0;
        o = 18;
      } else {
        o = 9;
        if (!s.c) s.d = 1;
      }
      break;
    case 57381: case 57396:
      o = 28;
      if (pastOn(s.b)) {
        clearPast(s.b);
        o = 41;
      }
      break;
    case 57382:
      o = 27;
      break;
    case 57383: case 57384:
      if (s.b == 6 || s.b == 8) break;
      if (s.b == 11) {
        clearSlot(11);
        if (s.d) {
          s.d = 0;
          o = 17;
        } else {
          o = 16;
        }
      } else if (!s.d) {
        o = 29;
      }
      break;
    case 57385: o = 31; break;
    case 57386: o = 33; break;
    case 57387: case 57388: o = 34; break;
    case 57389: o = 34; m = 11; break;
    case 57390: case 57391: o = 35; break;
    case 57392: o = 36; break;
    case 57393: o = 37; break;
    case 57394: o = 38; break;
    case 57395: o = 39; break;
    case 57399:
      clearPast(s.b);
      o = 40;
      break;
    case 57403:
      if (!(rf & 0x2000000)) o = 47;
      break;
    case 57404:
      o = 8;
      break;
    case 57405:
      clearPast(s.b);
      o = 14;
      break;
    case 57406:
      clearPast(s.b);
      o = 15;
      break;
    case 57407:
      if (!h) o = 21;
      break;
    case 57408:
      if (!h) {
        o = 21;
        toggle(s);
      }
      break;
    case 24577: case 24578:
      o = 21;
      toggle(s);
      break;
    case 57412: o = 22; break;
    case 57413: o = 23; break;
    case 57414: case 57415:
      if (s.b == 25) {
        clearSlot(25);
        o = 26;
      }
      break;
    case 57416:
      o = 24;
      toggle(s);
      break;
    case 57417:
      o = 25;
      toggle(s);
      break;
    default:
      break;
  }
  enter(s, o, m);
}

int frameCode(const PrsNode* node) {
  const PrsFrame* f = genChosenFrame(node);
  return f ? f->readingCode : 0;
}

// The next node of the merged-predicate chain, or NULL.
PrsNode* mergedNext(const PrsNode* p) {
  if (!(p->relationFlags & 0x8)) return nullptr;
  PrsNode* n = static_cast<PrsNode*>(p->builderPointer);
  return n && n->state == PRS_IN_USE ? n : nullptr;
}

bool plain(const GenNode* v) { return v->verbForm == GEN_FORM_NONE || v->verbForm == GEN_FORM_PRESENT; }

GenNode* to(GenNode* v) { return genPrependTo(v); }

// "be" <word> "to" V.
GenNode* beWordTo(GenNode* v, const char* text) {
  return genPrependBe(genPrependLiteral(to(v), text), -1);
}

// <verb> <word> "to" V.
GenNode* verbWordTo(GenNode* v, const char* verb, const char* text) {
  return genPrependVerb(genPrependLiteral(to(v), text), verb);
}

// A negated question of a plain action with no subject of its own
// (お茶を飲みませんか, 一緒に行かないか) invites the hearer: no auxiliary
// but the question, the present, and no state (ている) or ability. Only a
// question put to the hearer invites; a choice (かどうか) does not.
bool invitation(const GenNode* v, uint32_t groupFlags, int subjectOmitted, const PrsNode* node) {
  if (!subjectOmitted || !(groupFlags & GENV_QUESTION) || (groupFlags & GENV_AUX_IN_FRONT)) return false;
  if (!node || node->relationType != 5 || !(node->nodeFlags & 0x40000)) return false;
  if (genHasFunctionCode(node, 1557, 1557) || genHasFunctionCode(node, 57410, 57411)) return false;
  if (v->kind != GEN_WORD_VERB || !plain(v) || !(v->flags2 & kGenWordNegated)) return false;
  if (node->builderFlags & (0x2 | 0x200 | 0x8000 | 0x40000)) return false;
  for (int slot = 2; slot < 49; ++slot)
    if (has(slot)) return false;
  return true;
}

}  // namespace

const uint8_t* genSlotTable() { return gSlots; }
int genTenseGiven() { return genv::gTenseGiven; }

void genScanAuxiliaries(PrsNode* node, int subjectOmitted, int verbKind, int passiveTransfer, int aspectClass) {
  std::memset(gSlots, 0, sizeof gSlots);
  gSlots[1] = GEN_SLOT_PRESENT;
  genv::gPlainProgressive = 0;
  if (!node) return;
  Scan s;
  s.main = node;
  s.current = node;
  s.subjectOmitted = subjectOmitted;
  s.verbKind = verbKind;
  s.aspect = aspectClass;
  int initialNegation = 0;

  // Modality carried by the verb's own item.
  if (verbKind == GEN_WORD_VERB || verbKind == GEN_WORD_BE) {
    const WordEnglish* item = static_cast<const WordEnglish*>(node->verbItem);
    if (item && item->generation) {
      for (int i = 0; i < item->generationCount; ++i) {
        switch (item->generation[i]) {
          case 5: case 38: enter(s, 4); break;
          case 47: enter(s, 11); break;
          case 48:
            if (s.b == 11) clearSlot(11);
            enter(s, 18);
            break;
          case 49: enter(s, 6); break;
          case 50: enter(s, 21); break;
          case 51: enter(s, 10); break;
          case 52: initialNegation = 1; break;
          case 41: case 42: s.noPoliteRequest = 1; break;
          default: break;
        }
      }
    }
  }
  if ((node->builderFlags & 0x200) || frameCode(node) == 28675) enter(s, 11);

  int lead = static_cast<unsigned short>(node->builderData[0]);
  if (lead == 0 && node->readingCode == 770 && (node->builderFlags & 0x1)) lead = 20481;

  s.d = initialNegation || (node->flags3 & 0x8) ? 1 : 0;
  s.c = (node->builderFlags & 0x2) ? 1 : 0;

  PrsNode* p = node;
  for (int step = 0; p && step < kChainMax; ++step) {
    s.current = p;
    s.pastSeen = 0;
    int first = p == node ? lead : static_cast<unsigned short>(p->builderData[0]);
    if (first) scanCode(s, first);
    int n = p->phrase.funcCount;
    if (n > kPhraseFuncMax) n = kPhraseFuncMax;
    const bool condition = conditionalTara(p);
    for (int i = 0; i < n; ++i)
      if (!(condition && p->phrase.funcCodes[i] == 12289)) scanCode(s, p->phrase.funcCodes[i]);
    if (!s.pastSeen && !condition && (p->builderFlags & 0x400)) scanCode(s, 12289);
    PrsNode* next = mergedNext(p);
    if (next == node || next == p) break;
    p = next;
  }

  if (s.b == 1 && aspectClass == 4) enter(s, 21);
  if (s.d) gSlots[s.b] |= GEN_SLOT_NEGATED;

  if (passiveTransfer) {
    gSlots[4] |= GEN_SLOT_PRESENT;
    if (gSlots[1] & GEN_SLOT_PAST) {
      gSlots[1] &= static_cast<uint8_t>(~GEN_SLOT_PAST);
      gSlots[4] |= GEN_SLOT_PAST;
    }
    if (gSlots[1] & GEN_SLOT_NEGATED) {
      gSlots[1] &= static_cast<uint8_t>(~GEN_SLOT_NEGATED);
      gSlots[4] |= GEN_SLOT_NEGATED;
    }
  }
}

GenNode* genPredicate(GenNode* group, GenNode* verb, int verbKind, uint32_t builderFlags, PrsNode* node,
                      int aspectClass) {
  if (!group || !verb) return verb;
  GenNode* V = verb;
  uint32_t& F = group->flags2;
  const bool isVerb = verbKind == GEN_WORD_VERB;
  const bool verbOrBe = isVerb || verbKind == GEN_WORD_BE;

  genApplySlot(V, 1);
  if (has(4) && isVerb) {
    V = genPrependBe(V, GEN_FORM_PP);
    F |= GENV_AUX_IN_FRONT | GENV_PASSIVE;
    genApplySlot(V, 4);
  }
  if (has(5) && isVerb) {
    GenNode* make = genPrependVerb(to(V), "make");
    V = genPrependBe(make, GEN_FORM_PP);
    F |= GENV_AUX_IN_FRONT | GENV_PASSIVE;
    genApplySlot(V, 5);
  }
  if (has(43) && verbOrBe) {
    if (isVerb) V = genPrependBe(V, GEN_FORM_PP);
    V = genPrependHave(V);
    F |= GENV_AUX_IN_FRONT | GENV_PASSIVE;
    genApplySlot(V, 43);
  }
  if (has(44) && verbOrBe) {
    if (isVerb) V = genPrependBe(genPrependVerb(to(V), "make"), GEN_FORM_PP);
    V = genPrependHave(V);
    F |= GENV_AUX_IN_FRONT | GENV_PASSIVE;
    genApplySlot(V, 44);
  }
  if (has(2) && isVerb && genv::gPlainProgressive == 2) {
    // Without a subject an action going on is named by its -ing form alone,
    // in a joined clause too: "Reading the file", not "be reading".
    V->verbForm = GEN_FORM_ING;
    genApplySlot(V, 2);
  } else if (has(2) && isVerb) {
    V = genPrependBe(V, GEN_FORM_ING);
    genApplySlot(V, 2);
  }
  if (has(32)) {
    V = genPrependBe(genPrependVerb(to(V), "go"), GEN_FORM_ING);
    genApplySlot(V, 32);
  }
  if (has(33)) {
    V = genPrependVerbForm(V, "continue", GEN_FORM_ING);
    genApplySlot(V, 33);
  }
  if (has(34)) {
    V = genPrependVerbForm(V, "finish", GEN_FORM_ING);
    if (pastOn(34) && aspectClass != 5) {
      clearPast(34);
      V = genPrependHave(V);
      F |= GENV_AUX_IN_FRONT;
    }
    genApplySlot(V, 34);
  }
  if (has(35)) {
    V = genPrependVerb(to(V), "begin");
    if (pastOn(35) && aspectClass != 5) {
      clearPast(35);
      V = genPrependHave(V);
      F |= GENV_AUX_IN_FRONT;
    }
    genApplySlot(V, 35);
  }
  if (has(41) && verbOrBe) {
    V = genPrependHave(V);
    F |= GENV_AUX_IN_FRONT;
    genApplySlot(V, 41);
  }
  if (has(42) && verbOrBe) {
    V = genPrependHave(V);
    F |= GENV_AUX_IN_FRONT | GENV_EITHER;
    genApplySlot(V, 42);
  }
  if (has(28) && isVerb) {
    V = genPrependBe(to(V), -1);
    F |= GENV_AUX_IN_FRONT;
    genApplySlot(V, 28);
  }
  if (has(27) && verbOrBe) {
    if (gSlots[27] & GEN_SLOT_SECOND) V = verbWordTo(V, "make", "it a rule");
    else V = genPrependVerb(to(V), "decide");
    genApplySlot(V, 27);
  }
  if (has(45) && verbOrBe) {
    V = genPrependHave(genPrependVerb(to(V), "decide"));
    F |= GENV_AUX_IN_FRONT;
    genApplySlot(V, 27);
    genApplySlot(V, 45);
  }
  if (has(29)) {
    if (V->kind == GEN_WORD_BE && (gSlots[29] & GEN_SLOT_SECOND)) {
      // The change has come about and holds (無効になっている): "be" says the
      // state.
    } else if (V->kind == GEN_WORD_BE) {
      // A "be" predicate changes state: "become" takes its place.
      GenNode* after = V->next;
      GenNode* before = V->prev;
      GenNode* become = word(GEN_WORD_VERB, "become");
      become->verbForm = V->verbForm;
      become->flags2 = V->flags2;
      become->source = V->source;
      genUnlink(V);
      if (after && after->kind >= GEN_WORD_NOUN) after->verbForm = GEN_FORM_BASE;
      if (before) genInsertAfter(before, become);
      V = become;
    } else {
      V = genPrependVerb(to(V), "come");
    }
    genApplySlot(V, 29);
  }
  if (has(16)) {
    V = verbWordTo(V, "get", "possible");
    genApplySlot(V, 16);
  }
  if (has(17)) {
    V = verbWordTo(V, "get", "impossible");
    genApplySlot(V, 17);
  }
  static const struct {
    int slot;
    const char* text;
  } kBeAdjective[] = {{36, "hard"}, {37, "easy"}, {38, "apt"}};
  for (const auto& r : kBeAdjective) {
    if (!has(r.slot)) continue;
    V = beWordTo(V, r.text);
    genApplySlot(V, r.slot);
  }
  if (has(39)) {
    V = genPrependVerb(to(V), "tend");
    genApplySlot(V, 39);
  }
  if (has(47)) {
    V = beWordTo(V, "about");
    genApplySlot(V, 47);
  }
  static const struct {
    int slot;
    const char* text;
  } kVerbTo[] = {{31, "try"}, {19, "want"}, {30, "seem"}, {20, "intend"}, {9, "need"}};
  for (const auto& r : kVerbTo) {
    if (!has(r.slot)) continue;
    V = genPrependVerb(to(V), r.text);
    genApplySlot(V, r.slot);
  }

  bool request = false;
  if ((has(24) || (builderFlags & 0x8000)) && verbOrBe) {
    request = true;
    F |= GENV_REQUEST;
    genApplySlot(V, 24);
  }
  if (has(48) && verbOrBe) {
    request = true;
    V->verbForm = GEN_FORM_BASE;
    genPrependLiteral(V, "let's");
    genApplySlot(V, 48);
  }
  if (has(25) && verbOrBe) {
    request = true;
    F |= GENV_REQUEST | GENV_PLEASE;
    genApplySlot(V, 25);
  }
  if (has(26) && verbOrBe) {
    request = true;
    F |= GENV_REQUEST;
    if (builderFlags & 0x100000) {
      clearSlot(49);
      F |= GENV_APPRECIATE;
    } else {
      F |= GENV_REQUEST | GENV_PLEASE;
    }
    genApplySlot(V, 26);
  }
  if (has(22) || has(23)) {
    int slot = has(23) ? 23 : 22;
    V = genPrependLiteral(genPrependFor(V), slot == 23 ? "thank you very much" : "thank you");
    request = true;
    genApplySlot(V, slot);
  }

  if (!request) {
    const int requestType = group->requestType;
    const bool finite = requestType != 1;
    bool done = false;
    if (has(40)) {
      if (finite) {
        F |= GENV_AUX_IN_FRONT;
        V = genPrependModal(V, "had better");
        V->marker = GENM_HAD_BETTER;
      }
      genApplySlot(V, 40);
      done = true;
    } else if (has(11)) {
      F |= GENV_AUX_IN_FRONT;
      static const int kOthers[] = {8, 6, 7, 12, 13, 14, 15, 21, 18, 10};
      bool others = false;
      for (int o : kOthers) others = others || has(o);
      const bool negated = (gSlots[11] & GEN_SLOT_NEGATED) != 0;
      if (finite && plain(V) && !pastOn(11) && (negated || !others)) {
        if (negated) {
          V = genPrependModal(V, optGetCannot());
          gSlots[11] &= static_cast<uint8_t>(~GEN_SLOT_NEGATED);
        } else {
          V = genPrependModal(V, frameCode(node) == 776 ? "may" : "can");
        }
        genApplySlot(V, 11);
        done = true;
      } else if (finite && plain(V) && pastOn(11) && negated && !others) {
        // A past inability reads "could not", for one occasion as well as
        // for a lasting state; "was not able to" would also need a subject
        // to agree with, which a headline leaves out.
        const char* cannot = optGetCannot();
        V = genPrependModal(V, cannot && std::strcmp(cannot, "can't") == 0 ? "couldn't" : "could not");
        clearPast(11);
        gSlots[11] &= static_cast<uint8_t>(~GEN_SLOT_NEGATED);
        genApplySlot(V, 11);
        done = true;
      } else {
        V = beWordTo(V, "able");
        genApplySlot(V, 11);
      }
    }
    if (!done && has(8)) {
      V = verbWordTo(V, "have", "only");
      genApplySlot(V, 8);
    }
    if (!done && has(6)) {
      if (finite && plain(V) && !pastOn(6)) {
        F |= GENV_AUX_IN_FRONT;
        V = genPrependModal(V, "must");
        genApplySlot(V, 6);
        done = true;
      } else {
        V = genPrependVerb(to(V), "have");
        genApplySlot(V, 6);
      }
    }
    if (!done) {
      if (has(7)) {
        if (finite) {
          F |= GENV_AUX_IN_FRONT;
          V = genPrependModal(V, "must");
          V->marker = GENM_POST;
        }
        genApplySlot(V, 7);
      } else if (has(12) || has(13)) {
        int slot = has(12) ? 12 : 13;
        if (finite) {
          F |= GENV_AUX_IN_FRONT;
          V = genPrependModal(V, optGetCannot());
          V->marker = GENM_POST;
        }
        genApplySlot(V, slot);
      } else if (has(14) || has(15)) {
        int slot = has(14) ? 14 : 15;
        if (finite) {
          F |= GENV_AUX_IN_FRONT;
          bool split = !plain(V) || pastOn(slot);
          GenNode* inner = V;
          if (inner->verbForm == GEN_FORM_PAST) inner = genPrependHave(inner);
          inner->verbForm = slot == 15 ? GEN_FORM_ING : GEN_FORM_BASE;
          GenNode* left = genPrependLiteral(inner, slot == 15 ? "help" : "but");
          if (split) left = genPrependLiteral(left, "not");
          V = word(GEN_WORD_MODAL, split ? "can" : "cannot");
          genInsertBefore(left, V);
          gSlots[slot] &= static_cast<uint8_t>(~GEN_SLOT_NEGATED);
        }
        genApplySlot(V, slot);
      } else if (has(21)) {
        if (finite) {
          F |= GENV_AUX_IN_FRONT;
          V = genPrependModal(V, "will");
        }
        genApplySlot(V, 21);
      } else if (has(18)) {
        F |= GENV_AUX_IN_FRONT;
        if (pastOn(18)) {
          clearPast(18);
          V = genPrependHave(V);
        }
        if (requestType == 1) V = verbWordTo(V, "have", "possibilities");
        else V = genPrependModal(V, "may");
        genApplySlot(V, 18);
      } else if (has(10)) {
        if (finite) {
          F |= GENV_AUX_IN_FRONT;
          V = genPrependModal(V, "should");
          V->marker = GENM_POST;
        }
        genApplySlot(V, 10);
      }
    }
  }

  if (has(49)) {
    F |= GENV_QUESTION;
    if (builderFlags & 0x80000) F |= GENV_QUESTION_MODAL;
    if (builderFlags & 0x100000) F |= GENV_QUESTION_MODAL | GENV_PLEASE;
    if (builderFlags & 0x200000) F |= GENV_QUESTION_MAY;
  }
  return V;
}

GenNode* genRequest(GenNode* group, PrsNode* node, int subjectOmitted, int requestType, int verbKind,
                    int passiveTransfer) {
  if (!group) return nullptr;
  group->requestType = static_cast<short>(requestType);
  group->flags2 = 0;
  GenNode* V = nullptr;
  for (GenNode* c = group->head ? group->head->next : nullptr; c && c->kind != GEN_LIST_END; c = c->next) {
    if (c->kind >= GEN_WORD_NOUN) {
      V = c;
      break;
    }
  }
  if (!V) return nullptr;
  uint32_t& F = group->flags2;
  const uint32_t bf = node ? static_cast<uint32_t>(node->builderFlags) : 0;

  genv::gTenseGiven = 0;
  int aspect = genAspectClass(node);
  genScanAuxiliaries(node, subjectOmitted, verbKind, passiveTransfer, aspect);
  if (requestType != 0 && genv::gPlainProgressive && has(2)) {
    // A non-finite verb says the action itself: "whether to receive a job",
    // not "whether to be receiving".
    gSlots[1] |= gSlots[2] & (GEN_SLOT_PAST | GEN_SLOT_NEGATED);
    gSlots[2] = 0;
  }
  V = genPredicate(group, V, verbKind, bf, node, aspect);

  if (requestType == 0 && node && node->conjunctionMarker == 2 && !genv::gTenseGiven) V->verbForm = GEN_FORM_PAST;

  if (V->verbForm == GEN_FORM_PAST && V->kind == GEN_WORD_MODAL &&
      (V->marker == GENM_POST || V->marker == GENM_HAD_BETTER)) {
    // "must", "should", the cannot-word and "had better" take the perfect.
    V->verbForm = GEN_FORM_NONE;
    GenNode* after = V->next;
    if (after && after->kind >= GEN_WORD_NOUN && after->kind != GEN_WORD_HAVE)
      genPrependHave(after)->verbForm = GEN_FORM_BASE;
  }

  const bool neitherNor = (bf & 0x40000) != 0;
  if (requestType != 0) {
    bool negated = (V->flags2 & kGenWordNegated) != 0;
    V->flags2 &= ~kGenWordNegated;
    if (V->verbForm == GEN_FORM_PAST) V = genPrependHave(V);
    if (requestType == 1) {
      if (negated && !neitherNor) V->flags2 |= kGenWordNegated;
      V = genPrependTo(V);
    } else {
      V->verbForm = requestType == 2 ? GEN_FORM_ING : requestType == 3 ? GEN_FORM_BASE : GEN_FORM_PP;
      if (negated && !neitherNor) V = genPrependLiteral(V, "not");
    }
    if (negated) F |= GENV_NEGATED;
  } else if (invitation(V, F, subjectOmitted, node)) {
    // "would you like to" V: the question's modal leads, as a request's does.
    V->flags2 &= ~kGenWordNegated;
    V = genPrependVerb(genPrependTo(V), "like");
    F |= GENV_QUESTION_MODAL | GENV_REQUEST | GENV_PLEASE;
  } else {
    const bool negated = (V->flags2 & kGenWordNegated) != 0;
    if (negated && !neitherNor) {
      const bool aux = (F & GENV_AUX_IN_FRONT) != 0;
      V->flags2 &= ~kGenWordNegated;
      if (V->kind == GEN_WORD_BE && (bf & 0x8000) && !aux) {
        // A negated imperative "be": "don't be".
        GenNode* dont = word(GEN_WORD_MODAL, "don't");
        genInsertBefore(V, dont);
        V->verbForm = GEN_FORM_BASE;
        V = dont;
        F |= GENV_AUX_IN_FRONT;
      } else {
        if (V->kind != GEN_WORD_BE && !aux) {
          // Do-support: "do" takes the verb's tense, the verb its base form.
          short form = V->verbForm;
          PrsNode* source = V->source;
          V = genPrependDo(V);
          V->verbForm = form;
          V->source = source;
          F |= GENV_AUX_IN_FRONT;
        }
        genAppendLiteral(V, "not");
      }
    }
    if (negated) F |= GENV_NEGATED;
    if ((F & GENV_REQUEST) && (V->verbForm == GEN_FORM_NONE || V->verbForm == GEN_FORM_BASE)) {
      V->flags2 |= GENV_REQUEST;
      if (F & GENV_PLEASE) genPrependLiteral(V, "please");
      else if (F & GENV_APPRECIATE) genPrependLiteral(V, "I would appreciate it very much if you");
    }
  }

  group->verbForm = V->verbForm;
  if (bf & 0x20000) F |= GENV_EITHER;
  if (bf & 0x40000) F |= GENV_NEITHER;
  return group;
}
