// Function-word features of an analysis node: the node's function words are
// normalised (quotative と, punctuation, pair rewrites, compound auxiliaries)
// and condensed into its particle fields, flag words and relation type.
#include <cstring>
#include "engine/cnj.h"
#include "engine/hdl.h"
#include "engine/prs_prep.h"

namespace {

// The stored count is clamped to 0..kPhraseFuncMax, so a negative or oversized funcCount cannot
// carry a loop outside the fixed word arrays. Loops that remove or merge words call this again on
// every pass, because the count shrinks under them.
int wordCount(const PhraseNode& p) {
  return p.funcCount < 0 ? 0 : (p.funcCount > kPhraseFuncMax ? kPhraseFuncMax : p.funcCount);
}

// The class of a word: the particle class below 0x1000, the auxiliary group above.
int wordClass(int code) { return code >= 0x1000 ? (code & 0xF000) : (code & 0xF00); }

// Whether function word i of the phrase ends in the れ of a potential form
// (になれる, にはなれません).
bool potentialForm(const PhraseNode& p, int i) {
  // A word has no stored length: it runs up to the next word's position, or to the phrase end for
  // the last word. Positions count bytes and a kana takes two, so the final kana starts at end -
  // 2.
  int end = i + 1 < wordCount(p) ? p.funcPos[i + 1] : p.end;
  const char* t = hdlSourceText(end - 2, 2);
  return t && std::memcmp(t, "れ", 2) == 0;
}
// The class group is the high half of the low byte: 0x10 to 0x1F for nouns, 0x20 to 0x2F for
// predicates. Classes 33 (0x21) and 36 (0x24) are therefore both predicates, and code that must
// leave 36 out tests for it separately.
bool isNoun(const PrsNode* n) { return (n->phrase.cls & 0xF0) == 0x10; }
bool isPredicateClass(const PrsNode* n) { return (n->phrase.cls & 0xF0) == 0x20; }
bool isClausePredicate(const PrsNode* n) {
  int c = n->phrase.cls;
  return (c & 0xF0) == 0x20 && c != 36 && !(n->attributeClass >= 0x40 && n->attributeClass <= 0x4F) &&
         !(n->relationFlags & 8);
}
bool bindingOrAdverbial(int code) { return code < 0x1000 && ((code & 0xF00) == 0x200 || (code & 0xF00) == 0x300); }

// Words after which ために or ため marks purpose or reason.
bool isPurposeFollower(int code) {
  switch (code) {
    case 0x502: case 0x614: case 0x615: case 0x4005: case 0x4008: case 0xB001: case 0x7001: case 0x7002:
    case 0x7003: case 0x7004: case 0xE001: case 0xE006: case 0xE009: case 0xE00A:
      return true;
    default:
      return false;
  }
}

// Table of the auxiliary words: fixed bit changes by exact code.
enum AuxCond : uint8_t { ALWAYS, NOUN_FIRST, ONLY_WORD };
// aSet and aClear act on builderFlags, bSet on nodeFlags and cSet on flags3. NOUN_FIRST needs a
// noun phrase with the word in first place, ONLY_WORD a phrase of one function word. A row with
// removed set also takes its word out of the phrase once its bits are applied.
struct AuxRow {
  uint16_t code;
  AuxCond cond;
  int aSet, aClear, bSet, cSet;
  bool removed;
};
const AuxRow kAuxRows[] = {
    {0x1005, ALWAYS, 0x4 | 0x8, 0, 0, 0, false},
    {0x2003, ALWAYS, 0x40, 0, 0, 0, false},
    {0x2004, ALWAYS, 0x80, 0, 0, 0, false},
    {0x2005, ALWAYS, 0x100, 0, 0, 0, false},
    {0x2006, ALWAYS, 0x80000 | 0x80, 0, 0, 0, false},
    {0x2007, ALWAYS, 0x80000 | 0x100, 0x8000, 0, 0, false},
    {0x4003, ONLY_WORD, 0x800000, 0, 0, 0, false},
    {0x4004, ALWAYS, 0, 0, 0x40000, 0, false},
    {0x4005, NOUN_FIRST, 0x800, 0, 0, 0, false},
    {0x4008, NOUN_FIRST, 0x800, 0, 0, 0, false},
    {0xB001, NOUN_FIRST, 0x800, 0, 0, 0, false},
    {0xE006, NOUN_FIRST, 0x800, 0, 0, 0, false},
    {0xE009, NOUN_FIRST, 0x800, 0, 0, 0, false},
    {0xE00A, NOUN_FIRST, 0x800, 0, 0, 0, false},
    {0x6001, ALWAYS, 0, 0, 0, 0x10, false},
    {0x6002, ALWAYS, 0, 0, 0, 0x10, false},
    {0x9002, ALWAYS, 0, 0, 0, 0x10, false},
    {0xE005, ALWAYS, 0, 0, 0, 0x10, false},
    {0xE008, ALWAYS, 0, 0, 0, 0x10, false},
    {0xE019, ALWAYS, 0, 0, 0, 0x10, false},
    {0xE040, ALWAYS, 0, 0, 0, 0x10, false},
    {0xE002, ALWAYS, 0, 0, 0x40000, 0, false},
    {0xE004, ALWAYS, 0, 0, 0x40000, 0, false},
    {0xE037, ALWAYS, 0, 0, 0x40000, 0, false},
    {0xE003, ALWAYS, 0, 0, 0x40000, 0x10, false},
    {0xE017, ALWAYS, 0, 0, 0x40000, 0x10, false},
    {0xE007, ALWAYS, 0x200, 0, 0, 0, false},
    {0xE00D, ALWAYS, 0x200, 0, 0, 0, false},
    {0xE00E, ALWAYS, 0x200, 0, 0, 0, false},
    {0xE013, ALWAYS, 0x10, 0, 0, 0, false},
    {0xE015, ALWAYS, 0x4000, 0, 0, 0x10, false},
    {0xE01B, ALWAYS, 0x8000, 0, 0, 0, false},
    {0xE01C, ALWAYS, 0x8000, 0, 0, 0, false},
    {0xE044, ALWAYS, 0x8000, 0, 0, 0, false},
    {0xE045, ALWAYS, 0x8000, 0, 0, 0, false},
    {0xE030, ALWAYS, 0x400000, 0, 0, 0, false},
    {0xE031, ALWAYS, 0x400000, 0, 0, 0, false},
    {0xE039, ALWAYS, 0, 0, 0x10000, 0, true},
    {0xE03A, ALWAYS, 0x10000, 0, 0, 0, false},
    {0xE048, ALWAYS, 0x8000, 0, 0, 0x10, false},
    {0xE049, ALWAYS, 0x8000, 0, 0, 0x10, false},
    {0xE04A, ALWAYS, 0x200000, 0, 0, 0, false},
};

// A code found here is handled by its row alone, even when the row's condition fails: the
// class-wide rules in prsNodeFeatures are not tried for it. Thus 0x2003 sets 0x40 but not the 0x20
// that a 0x2000 word without a row gets.
const AuxRow* findAux(int code) {
  for (const AuxRow& r : kAuxRows)
    if (r.code == code) return &r;
  return nullptr;
}

// The field points straight at the record's codes, so it must not be written through or freed. A
// code without a record leaves the field null.
void setConnective(short*& field, int code) {
  const ConnectiveRecord* r = genConnectiveEntry(code);
  field = r ? const_cast<short*>(r->codes) : nullptr;
}

}  // namespace

// Codes, words and positions are parallel arrays and must shift together. As a word's end is read
// from its successor's position, the word before the removed one now reaches over the removed
// text. An index out of range changes nothing.
void prsRemoveFuncWord(PhraseNode* phrase, int i) {
  int n = wordCount(*phrase);
  if (i < 0 || i >= n) return;
  for (int k = i; k + 1 < n; ++k) {
    phrase->funcCodes[k] = phrase->funcCodes[k + 1];
    phrase->funcWords[k] = phrase->funcWords[k + 1];
    phrase->funcPos[k] = phrase->funcPos[k + 1];
  }
  phrase->funcCount = static_cast<int16_t>(n - 1);
}

void prsRemoveFuncWord(PrsNode* node, int i) { prsRemoveFuncWord(&node->phrase, i); }

// Joins word i with the one after it, keeping the word pointer and position of word i. A code of 0
// takes the second word's code, a negative one keeps the first's, and a positive one replaces
// both. Returns the resulting code, or 0 with nothing changed when no word follows i.
int prsMergeFuncWords(PhraseNode* phrase, int i, int code) {
  int n = wordCount(*phrase);
  if (i < 0 || i >= n - 1) return 0;
  int merged = code == 0 ? phrase->funcCodes[i + 1] : (code < 0 ? phrase->funcCodes[i] : code);
  phrase->funcCodes[i] = static_cast<uint16_t>(merged);
  for (int k = i + 1; k + 1 < n; ++k) {
    phrase->funcCodes[k] = phrase->funcCodes[k + 1];
    phrase->funcWords[k] = phrase->funcWords[k + 1];
    phrase->funcPos[k] = phrase->funcPos[k + 1];
  }
  phrase->funcCount = static_cast<int16_t>(n - 1);
  return merged;
}

// Moves the punctuation out of the word list into node fields. A comma counts only at the end of
// the phrase: 0x101 0xC01 leaves punctuationCode at 0xC01, while in 0x101 0xC01 0x201 the word
// after the comma clears it again.
void prsStripPunctuation(PrsNode* node) {
  PhraseNode& p = node->phrase;
  bool commaRemoved = false;
  for (int i = 0; i < wordCount(p);) {
    int code = p.funcCodes[i];
    if (code < 0x1000 && (code & 0xF00) == 0xC00) {
      // These codes are variants of 0xC04 and 0xC05: the variant is kept as a bit in flags3 and
      // the code reduced to its base, so 0xC07 becomes 0xC05 with bit 0x2 and 0xC09 becomes 0xC05
      // with bit 0x4.
      if (code == 0xC06 || code == 0xC07) {
        node->flags3 |= 0x2;
        code -= 2;
      } else if (code == 0xC08 || code == 0xC09) {
        node->flags3 |= 0x4;
        code -= 4;
      }
      if (code == 0xC04 || code == 0xC05) {
        node->nodeFlags |= 0x800;
        node->prepData1[1] = p.funcPos[i];
      } else {
        node->punctuationCode = static_cast<short>(code);
      }
      commaRemoved = code == 0xC01;
      prsRemoveFuncWord(node, i);
      // The next word has slid into slot i, so the index stays where it is.
      node->splitFlag = 1;
      continue;
    }
    if (commaRemoved && node->punctuationCode == 0xC01) node->punctuationCode = 0;
    commaRemoved = false;
    ++i;
  }
}

void prsNodeFuncWords(PrsNode* node) {
  PhraseNode& p = node->phrase;
  // Zero means not yet decided, and -1 records a negative answer so that the test is not repeated.
  // It must come before the punctuation is stripped, since it measures the word by its successor's
  // position: 0x611 at 10 with a comma at 12 is two bytes long, but with the comma gone it would
  // seem to run to the phrase end.
  if (node->prepData2 == 0) {
    int n = wordCount(p);
    int q = -1;
    if (n > 0 && p.funcCodes[0] == 0x611) q = 0;
    else if (n > 1 && p.funcCodes[0] == 0xE027 && p.funcCodes[1] == 0x611) q = 1;
    node->prepData2 = -1;
    if (q >= 0) {
      int after = p.funcPos[q] + 2;
      if ((q == n - 1 && after == p.end) || (q + 1 < n && after == p.funcPos[q + 1])) node->prepData2 = 0x504;
    }
  }
  prsStripPunctuation(node);
  // The count can be taken once because this loop only rewrites codes. A word absorbed by its
  // neighbour gets code 0 and keeps its slot; prsNodeFeatures steps over such words without
  // counting them.
  int n = wordCount(p);
  bool afterA04 = false;
  for (int i = 0; i < n; ++i) {
    int code = p.funcCodes[i];
    bool last = i == n - 1;
    int next = last ? -1 : p.funcCodes[i + 1];
    if (code == 0x607 && i > 0 && (p.funcCodes[i - 1] == 0x7001 || p.funcCodes[i - 1] == 0x7002) &&
        (last || !bindingOrAdverbial(next))) {
      p.funcCodes[i] = 0x523;
    } else if (code == 0x30C && isPredicateClass(node) && p.cls != 36 && next == 0xB01) {
      p.funcCodes[i] = 0x707;
      // The index moves on to the absorbed 0xB01, which would otherwise be rewritten by its own
      // rule on the next pass.
      p.funcCodes[++i] = 0;
    } else if (code == 0xB01) {
      if (!last) {
        if (isClausePredicate(node) && next == 0x502) p.funcCodes[i] = 0;
        else {
          p.funcCodes[i] = 0xA04;
          afterA04 = true;
          continue;
        }
      } else {
        // A final 0xB01 becomes 0x109 as the only word of a noun, after an adverbial word, or
        // directly after a 0xB01 that was just turned into 0xA04. After a verb, or after 0x101 on
        // a noun, it becomes 0x902.
        bool afterAdverbial = i > 0 && p.funcCodes[i - 1] < 0x1000 && (p.funcCodes[i - 1] & 0xF00) == 0x300;
        if ((isNoun(node) && n < 2) || afterAdverbial || afterA04) p.funcCodes[i] = 0x109;
        else p.funcCodes[i] = 0x902;
      }
    } else if (code == 0xB02 && !last) {
      int nc = wordClass(next);
      bool conj = next < 0x1000 && (nc == 0x600 || nc == 0x700);
      // The word after 0xB02 is always absorbed. The pair survives as 0x522 only with connection
      // form 2, and then only if it ends the phrase or the absorbed word was of class 0x600 or
      // 0x700.
      p.funcCodes[i] = (i == n - 2 || conj) && p.connForm == 2 ? 0x522 : 0;
      p.funcCodes[++i] = 0;
    }
    afterA04 = false;
  }
}

// The passes depend on their order: the な test looks for the 0xE048 made from 0x315 just before
// it, and the last pass looks for the 0xE042 and 0xE043 made there from 0x317 and 0x318.
void prsCompoundAux(PrsNode* node) {
  PhraseNode& p = node->phrase;
  for (int i = 0; i < wordCount(p); ++i)
    if (p.funcCodes[i] == 0x319) prsMergeFuncWords(&p, i, 0);
  for (int i = 0; i + 1 < wordCount(p); ++i)
    if (p.funcCodes[i] == 0x312 && p.funcCodes[i + 1] == 0xE044) prsMergeFuncWords(&p, i, 0xE045);
  for (int i = 0; i < wordCount(p); ++i) {
    int code = p.funcCodes[i];
    int to = code == 0x315 ? 0xE048 : code == 0x316 ? 0xE049 : code == 0x317 ? 0xE042 : code == 0x318 ? 0xE043 : 0;
    if (!to) continue;
    if (i + 1 < wordCount(p) && p.funcCodes[i + 1] == 0x2008) prsMergeFuncWords(&p, i, 0x2008);
    else p.funcCodes[i] = static_cast<uint16_t>(to);
  }
  // The prohibitive な (読むな) ends its phrase; a な with an ending after it
  // inside the phrase (読まない, 読まなかった) is the negative, unless it
  // begins ないで of a request.
  for (int i = 0; i < wordCount(p); ++i) {
    if (p.funcCodes[i] != 0xE048) continue;
    int at = p.funcPos[i];
    int end = i + 1 < wordCount(p) ? p.funcPos[i + 1] : p.end;
    // With な at 4 and the word ending at 6, 4 + 2 >= 6 holds and the prohibitive stays. With な at
    // 4 and the end at 8, as in 読まない, the word goes on and becomes 0x5001.
    if (at < p.start || at + 2 >= end || std::strcmp(hdlSourceText(at, 2), "な") != 0) continue;
    if (at + 6 <= end && std::strcmp(hdlSourceText(at, 6), "ないで") == 0) continue;
    p.funcCodes[i] = 0x5001;
  }
  for (int i = 0; i + 1 < wordCount(p); ++i) {
    int code = p.funcCodes[i];
    if (code != 0x2001 && code != 0x2002) continue;
    int next = p.funcCodes[i + 1];
    if (next == 0xE042 || next == 0xE043) {
      // Both words stay here. The 0xE04A row sets 0x200000 in builderFlags, which keeps the 0xE042
      // or 0xE043 that follows from setting 0x40000 in nodeFlags.
      p.funcCodes[i] = 0xE04A;
    } else if (next == 0x2004 || next == 0x2005) {
      prsMergeFuncWords(&p, i, 0x2006);
    } else if (next == 0x2003) {
      int after = i + 2 < wordCount(p) ? p.funcCodes[i + 2] : -1;
      if (after == 0x8001 || after == 0x8002) {
        // Three words become one: 0x2001 0x2003 0x8001 first loses its middle word, then the
        // remaining pair merges into 0x2006.
        prsRemoveFuncWord(node, i + 1);
        prsMergeFuncWords(&p, i, 0x2006);
      } else if (after >= 0 && after != 0xC001) {
        prsMergeFuncWords(&p, i, 0xE04D);
      } else {
        prsMergeFuncWords(&p, i, 0x4001);
      }
    }
  }
}

void prsNodeFeatures(PrsNode* node) {
  PhraseNode& p = node->phrase;
  if (p.cls == 33 && (p.flags & PF_CAN)) node->builderFlags |= 0x200;
  // The rewrites must come before the loop below, which reads the final codes. They may also set
  // splitFlag, so that flag is read only after them.
  prsNodeFuncWords(node);
  prsCompoundAux(node);
  node->conjunctionMarker = 1;
  int count = 0;
  bool removedAny = node->splitFlag != 0;
  int d = 0xFFFF;
  // These are references to the node's fields, so bits set by one word are seen at once by the
  // words after it; the rules for 0x614, 0x615 and 0x707 rely on that.
  int& A = node->builderFlags;
  int& B = node->nodeFlags;
  int& C = node->flags3;
  if (wordCount(p) == 0) {
    if (isPredicateClass(node) && (p.connForm & 0x20)) A |= 0x8000;
  } else {
    bool stop = false;
    for (int i = 0; i < wordCount(p) && !stop;) {
      int w = p.funcCodes[i];
      int cls = wordClass(w);
      bool removed = false;
      bool competes = true;
      int prev = i > 0 ? p.funcCodes[i - 1] : -1;
      if (w >= 0x1000) {
        if (const AuxRow* r = findAux(w)) {
          bool ok = r->cond == ALWAYS || (r->cond == NOUN_FIRST && isNoun(node) && i == 0) ||
                    (r->cond == ONLY_WORD && wordCount(p) == 1);
          if (ok) {
            // Clearing comes before setting, so 0x2007 drops an 0x8000 left by an earlier word.
            A = (A & ~r->aClear) | r->aSet;
            B |= r->bSet;
            C |= r->cSet;
            removed = r->removed;
          }
        } else if (w == 0xE001) {
          B |= 0x40000;
          if (isNoun(node) && i == 0) A |= 0x800;
        } else if (w == 0xE042 || w == 0xE043) {
          node->relationType = 5;
          if (!(A & 0x200000)) B |= 0x40000;
          A |= w == 0xE042 ? 0x80000 : 0x100000;
        } else if (w == 0x1004 && isNoun(node) && i == 0 && !potentialForm(p, i)) {
          // Noun + になる states a change: the noun is the complement of a
          // "be" that the change word turns into "become", as after an
          // adjective's adverbial form (元気になる). Read as a passive it
          // left the clause without a verb. (The potential なれる stays as it
          // is.)
          w = 0xE027;
          p.funcCodes[i] = 0xE027;
          A |= 0x800;
        } else if (cls == 0x1000) {
          A |= 0x4;
        } else if (cls == 0x2000) {
          A |= 0x20;
        } else if (cls == 0x3000) {
          node->conjunctionMarker = 2;
          A |= 0x400;
        } else if (cls == 0x5000) {
          A |= 0x1;
        } else if (cls == 0x7000) {
          // The word must stand directly on the noun, or be separated from it only by one case
          // particle from 0x101 to 0x107 or one adverbial word.
          bool place = i == 0 || (i == 1 && ((prev >= 0x101 && prev <= 0x107) || (prev < 0x1000 && (prev & 0xF00) == 0x300)));
          if (isNoun(node) && place) {
            A |= 0x800;
            if (w == 0x7003) B |= 0x40000000;
            if (w == 0x7004) B |= static_cast<int>(0x80000000u);
          }
        }
      } else if (cls != 0) {
        // The class is changed along with the code, so that the switch below treats the word as a
        // conjunctive one and not as a binding particle.
        if (cls == 0x200 && w == 0x202 && i == 1 && wordClass(prev) == 0x7000 && prev >= 0x1000) {
          w = 0x51B;
          p.funcCodes[i] = 0x51B;
          B |= 0x100000;
          cls = 0x500;
        }
        switch (cls) {
          case 0x100:
            // 271 (0x10F) lies in the case particle class but has a field of its own, so it does
            // not overwrite caseParticle. It is counted, yet cannot become the principal word.
            if (w == 271) {
              node->secondCaseWord = 271;
              competes = false;
            } else {
              node->caseParticle = static_cast<short>(w);
            }
            break;
          case 0x200:
            if (w == 0x201 && i == 1 && wordCount(p) == 2 && prev == 0x106) node->expressionCode = 0xE01;
            else node->bindingParticle = static_cast<short>(w);
            break;
          case 0x300:
            if (w == 0x303 && i == 0) {
              B |= 0x200000;
              node->adverbialParticle = static_cast<short>(w);
            } else if (w == 0x30C) {
              B |= 0x8000 | 0x200;
              removed = true;
            } else if (w == 0x310) {
              B |= 0x200;
              removed = true;
            } else if (w == 0x300) {
              removed = true;
            } else if (w >= 0x313 && w <= 0x316) {
              A |= 0x8000;
            } else {
              node->adverbialParticle = static_cast<short>(w);
            }
            break;
          case 0x400:
            node->parallelParticle = static_cast<short>(w);
            break;
          case 0x500: {
            if (w == 0x502 && isNoun(node) && i == 0) A |= 0x800;
            int next = i + 1 < wordCount(p) ? p.funcCodes[i + 1] : -1;
            // The words that follow belong to the purpose or reason expression, so reading ends
            // here and conjunctiveWord stays unset. The break leaves only the switch: the word
            // itself is still counted and can become the principal one.
            if (w == 0x523 && next >= 0 && isPurposeFollower(next)) {
              A |= 0x1000;
              stop = true;
              break;
            }
            node->conjunctiveWord = static_cast<short>(w);
            setConnective(node->conjunctiveAttributes, w);
            if (node->conjunctiveAttributes && attrHas(node->conjunctiveAttributes, 406)) {
              node->conjunctionMarker = 2;
              A |= 0x400;
            }
            break;
          }
          case 0x600: {
            node->secondConjunctiveWord = static_cast<short>(w);
            setConnective(node->secondConjunctiveAttributes, w);
            int next = i + 1 < wordCount(p) ? p.funcCodes[i + 1] : -1;
            if (w == 0x607) {
              if (next >= 0 && isPurposeFollower(next)) {
                A |= 0x2000;
                stop = true;
              } else {
                node->relationType = 11;
              }
            } else if (w == 0x611) {
              // A weak relation: it does not displace one set by an earlier word.
              if (node->relationType == 0) node->relationType = 1;
            } else if (w == 0x614 || w == 0x615) {
              node->relationType = 5;
              // After 0x2006, builderFlags holds 0x80080; this branch clears 0x80 and adds
              // 0x200000, giving 0x280000. Without such a word, 0x40000 is set in nodeFlags, or
              // turned into 0x80000 if an earlier word such as 0xE002 had already set it.
              if (A & (0x80000 | 0x100000)) {
                A = (A & ~0x180) | 0x200000;
              } else if (!(B & 0x40000)) {
                B |= 0x40000;
              } else {
                B = (B & ~0x40000) | 0x80000;
              }
              if (isNoun(node) && i == 0) {
                A |= 0x800;
                // Directly on a noun, the choice made just above is overridden: both bits give way
                // to 0x20000.
                B = (B & ~0xC0000) | 0x20000;
              }
            } else {
              // A word whose attributes name no relation leaves the earlier one standing.
              int rel = attrClauseRelation(node->secondConjunctiveAttributes);
              if (rel) node->relationType = static_cast<short>(rel);
            }
            break;
          }
          case 0x700:
            node->adnominalConjunctiveWord = static_cast<short>(w);
            setConnective(node->adnominalConjunctiveAttributes, w);
            // This runs first and can replace even a relation 5. The 0x707 and 0x708 rule below
            // may then turn 17 into 18, unless 0x400 shows that a 0x3000 auxiliary or an attribute
            // 406 came before 0x707.
            if (!attrHas(node->adnominalConjunctiveAttributes, 402)) node->relationType = 17;
            if (w == 0x707 && (A & 0x400)) node->relationType = 17;
            else if ((w == 0x707 || w == 0x708) && node->relationType != 5) node->relationType = 18;
            break;
          case 0x900:
            node->adnominalWord = static_cast<short>(w);
            break;
          case 0xA00:
            // Words after 0xA04 add no features to this node, though they stay in its list.
            if (w == 0xA04) stop = true;
            else node->wordAxx = static_cast<short>(w);
            break;
          case 0xC00:
            if (w == 0xC04 || w == 0xC05) B |= 0x800;
            else node->punctuationCode = static_cast<short>(w);
            removed = true;
            break;
          default:
            break;
        }
      }
      if (removed) {
        prsRemoveFuncWord(node, i);
        removedAny = true;
        continue;
      }
      if (cls != 0) {
        ++count;
        if (competes) {
          // The lowest class wins and a later case particle replaces an earlier one: 0x502 0x201
          // gives 0x201, 0x101 0x201 keeps 0x101. A principal from 0x30C to 0x3FF yields to
          // whichever competing word comes next, so 0x313 0x502 gives 0x502. Starting at 0xF00
          // keeps auxiliaries out unless they follow such a word.
          int dc = d == 0xFFFF ? 0xF00 : wordClass(d);
          bool dAdverbialHigh = d != 0xFFFF && d < 0x1000 && (d & 0xF00) == 0x300 && d >= 0x30C;
          if (cls == 0x100 || dAdverbialHigh || cls < dc) d = w;
        }
      }
      ++i;
    }
  }
  // た in its conditional form (たら, だら) ends the clause as the
  // conditional word ら would: give the clause that word.
  if (isPredicateClass(node) && (p.connForm & 0x10) && !node->conjunctiveWord && !node->secondConjunctiveWord) {
    // A trailing 0x319 had no successor to merge with in prsCompoundAux and is still in the list,
    // so it is skipped to reach the word before it.
    int last = wordCount(p) - 1;
    while (last >= 0 && p.funcCodes[last] == 0x319) --last;
    if (last >= 0 && (p.funcCodes[last] & 0xF000) == 0x3000) {
      node->conjunctiveWord = 0x503;
      setConnective(node->conjunctiveAttributes, 0x503);
      if (node->conjunctiveAttributes && attrHas(node->conjunctiveAttributes, 406)) {
        node->conjunctionMarker = 2;
        A |= 0x400;
      }
    }
  }
  // A phrase left with nothing but its final comma still counts as having one function word.
  if (count == 0 && node->punctuationCode == 0xC01) count = 1;
  node->functionWordCount = static_cast<short>(count);
  if (removedAny) node->splitFlag = 1;
  node->principalFunctionWord = static_cast<short>(d == 0xFFFF ? 0 : d);
  // A case particle, once principal, can be replaced only by another one, so a binding or
  // adverbial principal means that none competed; 256 (0x100), the bare class value, records this.
  if (d != 0xFFFF && bindingOrAdverbial(d)) node->caseParticle = 256;
  int first = wordCount(p) > 0 ? p.funcCodes[0] : -1;
  // Done last because the rules above treat class 36 differently: prsNodeFuncWords would skip its
  // 0x30C rewrite, and isClausePredicate would reject the node. The first word is the one left
  // after all removals and rewrites.
  if (p.cls == 33 && p.connForm == 2 && first >= 0 &&
      ((first < 0x1000 && ((first & 0xF00) == 0x100 || (first & 0xF00) == 0x200 || (first & 0xF00) == 0x900)) ||
       (first >= 0x301 && first <= 0x312)))
    p.cls = 36;
}
