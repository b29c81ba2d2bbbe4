// Rewriting passes over the phrase chain before any analysis node exists.
#include <cstring>

#include "engine/hdl.h"
#include "engine/mem.h"
#include "engine/prs_prep.h"
#include "engine/sem.h"

namespace {

// Bounds the walks along left and right links, so that a circular link cannot hang a pass.
// Whatever lies beyond this many steps is left unprocessed.
constexpr int kWalkMax = 4096;

// Clamps the stored count to 0..kPhraseFuncMax, so loops that use it stay inside the funcCodes,
// funcWords and funcPos arrays.
int wordCount(const PhraseNode* p) {
  return p->funcCount < 0 ? 0 : (p->funcCount > kPhraseFuncMax ? kPhraseFuncMax : p->funcCount);
}
bool isSentencePunct(const PhraseNode* p) { return prsSymbolKind(p) >= 1 && prsSymbolKind(p) <= 6; }
bool isNounCls(int cls) { return (cls & 0xF0) == 0x10; }

const char* headText(const PhraseNode* p) { return p->word && p->word->head ? p->word->head : ""; }

// Applies f to a phrase and to every phrase of its alternatives.
template <class F>
void eachAlternative(PhraseNode* phrase, F&& f) {
  // The left link is read after f has run, so an alternative that f inserts directly behind the
  // current one is visited next. Such an f must recognise its own insertions.
  int walked = 0;
  for (PhraseNode* a = phrase; a && walked < kWalkMax; a = a->left, ++walked) f(a);
}

// An alternative may span several phrases. Its end is the phrase whose right link is next, the
// first phrase of the following position, or null.
PhraseNode* lastOfAlternative(PhraseNode* alt, const PhraseNode* next) {
  int steps = 0;
  while (alt->right && alt->right != next && steps++ < kWalkMax) alt = alt->right;
  return alt;
}

// Folds the first two function words into one and closes the gap: codes 0x106, 0x202, X become
// 0x311, X. The merged entry keeps the word and position of the first.
void mergeToMo(PhraseNode* p) {
  int n = wordCount(p);
  if (n < 2) return;
  p->funcCodes[0] = 0x311;
  for (int k = 1; k + 1 < n; ++k) {
    p->funcCodes[k] = p->funcCodes[k + 1];
    p->funcWords[k] = p->funcWords[k + 1];
    p->funcPos[k] = p->funcPos[k + 1];
  }
  p->funcCount = static_cast<int16_t>(n - 1);
}

int firstCategory(const PhraseNode* p) {
  const WordNode* w = p->word;
  if (!w || w->senseCount <= 0 || !w->senses || w->senses[0].featureCount <= 0 || !w->senses[0].features) return 0;
  return w->senses[0].features[0];
}

}  // namespace

// Reads the first sense alone. Negative values and 0xFFFF are turned into 0, so callers can
// compare the result directly with a code.
int prsJspec(const PhraseNode* phrase) {
  const WordNode* w = phrase->word;
  if (!w || w->senseCount <= 0 || !w->senses) return 0;
  int s = w->senses[0].special;
  return s < 0 || s == 0xFFFF ? 0 : s;
}

// The copy is shallow: it shares word, and through it the senses, with the source. Both links
// start as null, so the caller has to hook the copy into the chain.
PhraseNode* prsCopyPhrase(const PhraseNode* phrase) {
  auto* c = static_cast<PhraseNode*>(memWorkAlloc(static_cast<int>(sizeof(PhraseNode))));
  *c = *phrase;
  c->left = nullptr;
  c->right = nullptr;
  return c;
}

// The new entry has no word behind it and takes the phrase end as its position. A full list is
// left unchanged without any sign to the caller.
void prsPushFuncWord(PhraseNode* phrase, int code) {
  int n = wordCount(phrase);
  if (n >= kPhraseFuncMax) return;
  phrase->funcCodes[n] = static_cast<uint16_t>(code);
  phrase->funcWords[n] = nullptr;
  phrase->funcPos[n] = phrase->end;
  phrase->funcCount = static_cast<int16_t>(n + 1);
}

void prsPushFrontFuncWord(PhraseNode* phrase, int code) {
  int n = wordCount(phrase);
  if (n >= kPhraseFuncMax) return;
  if (n == 0) {
    prsPushFuncWord(phrase, code);
    return;
  }
  // A binding or adverbial first word stays in place: the new word goes in
  // front of it all the same, so the list holds both.
  for (int k = n; k > 0; --k) {
    // Shifting runs from the end downwards so that no entry is overwritten before it has been
    // moved.
    phrase->funcCodes[k] = phrase->funcCodes[k - 1];
    phrase->funcWords[k] = phrase->funcWords[k - 1];
    phrase->funcPos[k] = phrase->funcPos[k - 1];
  }
  phrase->funcCodes[0] = static_cast<uint16_t>(code);
  phrase->funcWords[0] = nullptr;
  // The new word takes the position of the former first word, now at index 1. prsContentLengths
  // measures up to funcPos[0], so the content length stays the same.
  phrase->funcPos[0] = phrase->funcPos[1];
  phrase->funcCount = static_cast<int16_t>(n + 1);
}

// Gives 0 for no function words, 1 or 2 for the first decisive code, -1 when the list holds
// nothing but 0xC01 and 0xB01, and -2 otherwise. The list 0xC01, 0x106 skips the first code and
// returns 1.
int prsParticleKind(const PhraseNode* phrase) {
  int n = wordCount(phrase);
  if (n == 0) return 0;
  int value = -1;
  for (int i = 0; i < n; ++i) {
    int c = phrase->funcCodes[i];
    // Codes from 0x1000 up get class -1, since masking alone would make 0x4104 look like class
    // 0x100.
    int cls = c < 0x1000 ? (c & 0xF00) : -1;
    if (cls == 0x100 || cls == 0x900) return 1;
    if (c == 0x205) return 2;
    if (c == 0xC01 || c == 0xB01) continue;
    value = -2;
  }
  return value;
}

void prsContentLengths(PhraseNode* chain) {
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; pos = pos->right, ++walked) {
    const PhraseNode* next = pos->right;
    eachAlternative(pos, [&](PhraseNode* a) {
      int steps = 0;
      for (PhraseNode* p = a; p && steps < kWalkMax; ++steps) {
        int n = wordCount(p);
        // Content ends where the first function word begins: start 10, funcPos[0] 12 and end 14
        // give 2, and without function words 4. A position of 0 counts as unset and falls back to
        // the phrase end.
        int end = n > 0 && p->funcPos[0] > 0 ? p->funcPos[0] : p->end;
        prsContentLength(p) = static_cast<int16_t>(end - p->start);
        if (p->connForm == 0 && n > 0 && p->cls != 224) p->connForm = 2;
        // The first phrase of a position stops here at once, because its right link already leads
        // to the next position. Other alternatives go on until their last phrase.
        if (p == pos || p->right == next) break;
        p = p->right;
      }
    });
  }
}

void prsPairQuotes(PhraseNode* chain) {
  bool open19 = false, open21 = false;
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; pos = pos->right, ++walked) {
    // Opening marks are noted before the next phrase is examined, so a closing mark directly after
    // the opening phrase still finds its partner.
    if (prsSymbolKind(pos) == 19) open19 = true;
    if (prsSymbolKind(pos) == 21) open21 = true;
    PhraseNode* next = pos->right;
    if (!next || next->cls != 224) continue;
    const char* t = headText(next);
    const char* src = hdlSourceText(next->start, 2);
    bool close19 = std::strcmp(t, "」") == 0 || std::strcmp(src, "」") == 0;
    bool close21 = std::strcmp(t, "』") == 0 || std::strcmp(src, "』") == 0;
    if (!close19 && !close21) continue;
    bool& open = close19 ? open19 : open21;
    if (open) {
      PhraseNode word{};
      word.funcCount = 1;
      word.funcCodes[0] = close19 ? 0xC04 : 0xC05;
      word.funcPos[0] = next->start;
      word.end = pos->end;
      eachAlternative(pos, [&](PhraseNode* a) {
        PhraseNode* last = lastOfAlternative(a, next);
        word.end = last->end;
        prsPushFuncWord(last, word.funcCodes[0]);
        // prsPushFuncWord has recorded the phrase end; the closing mark's own start replaces it.
        last->funcPos[wordCount(last) - 1] = next->start;
      });
      open = false;
    } else {
      // A closing mark without an open partner becomes class 16, that is 0x10, which isNounCls
      // accepts as a noun.
      next->cls = 16;
    }
  }
}

void prsTomo(PhraseNode* chain) {
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; pos = pos->right, ++walked) {
    int steps = 0;
    for (PhraseNode* a = pos; a && steps < kWalkMax; a = a->left, ++steps) {
      if (!isNounCls(a->cls) || !a->word || wordCount(a) < 2) continue;
      if (a->funcCodes[0] != 0x106 || a->funcCodes[1] != 0x202) continue;
      bool ok = (a->flags & PF_LOCT) ? firstCategory(a) == 142 : prsJspec(a) == 0x700F;
      if (!ok) continue;
      PhraseNode* copy = nullptr;
      // The unmerged reading survives as an alternative when the pair ends the list or 0xC01
      // follows it. With another word after the pair, the merged form replaces it. The copy has to
      // be taken before mergeToMo changes the codes.
      if (wordCount(a) == 2 || a->funcCodes[2] == 0xC01) {
        copy = prsCopyPhrase(a);
        copy->left = a->left;
        copy->right = a->right;
        a->left = copy;
      }
      mergeToMo(a);
      if (copy) a = copy;  // the copy keeps と, も: not merged again
    }
  }
}

PhraseNode* prsSentenceFinal(PhraseNode* chain, const PrsMarkStep* steps) {
  PhraseNode* q = nullptr;
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; pos = pos->right, ++walked)
    if (!isSentencePunct(pos)) q = pos;
  if (!q || gPrep.partsMode || gPrep.templateMode) return chain;
  const PhraseNode* next = q->right;
  eachAlternative(q, [&](PhraseNode* a) {
    PhraseNode* p = lastOfAlternative(a, next);
    p->flags |= PF_FINAL_NOUN;
    int level = 0;
    if (steps) {
      // The level of the last step at or before the phrase start applies, so the steps must be in
      // ascending position and end with 0x7FFF. With steps at 0, 5 and 9, a phrase starting at 7
      // takes the level of the second.
      for (int i = 0; steps[i].position != 0x7FFF && steps[i].position <= p->start; ++i) level = steps[i].level;
    }
    if (isNounCls(p->cls) && wordCount(p) == 0 && level == 0) {
      prsPushFuncWord(p, 0x7001);
      p->connForm = 4;
      p->flags |= PF_SINGLE_REPLACEABLE;
    } else if (p->cls == 33 && wordCount(p) == 0 &&
               (p->connForm == 2 || ((p->flags & PF_SAHEN) && (p->flags & PF_GOKAN)))) {
      // Unlike the noun case, the original stays as it is and the extended form is added behind
      // it. The copy is made before PF_FINAL_VERB is set, so that flag marks the original alone.
      // If the walk reaches the copy, its function word keeps it from being extended again.
      PhraseNode* copy = prsCopyPhrase(p);
      prsPushFuncWord(copy, 0x1004);
      copy->connForm = 4;
      copy->flags |= PF_FINAL_ADDED;
      copy->right = p->right;
      copy->left = p->left;
      p->left = copy;
      p->flags |= PF_FINAL_VERB;
    }
  });
  return chain;
}

// Changes no links or words, just marks both halves of the pair. The last function word of the
// left phrase and the first one of the right must both fit, and alternatives are not examined.
void prsBekiHa(PhraseNode* chain) {
  int walked = 0;
  for (PhraseNode* n = chain; n && n->right && walked < kWalkMax; n = n->right, ++walked) {
    PhraseNode* r = n->right;
    int nw = wordCount(n);
    if (prsJspec(r) == 0x201 && wordCount(r) > 0 && r->funcCodes[0] == 0x201 && nw > 0 &&
        n->funcCodes[nw - 1] == 0x4004) {
      n->flags |= PF_BEKI;
      r->flags |= PF_BEKI_HA;
    }
  }
}

namespace {

// Every position whose first phrase `drop` selects is taken over by its first
// alternative that `keep` accepts, provided that alternative is one phrase
// (another phrase chain cannot stand for the position); returns the new head.
template <typename Drop, typename Keep>
PhraseNode* replaceByAlternative(PhraseNode* chain, Drop drop, Keep keep) {
  PhraseNode* head = chain;
  PhraseNode* before = nullptr;
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; ++walked) {
    PhraseNode* next = pos->right;
    if (drop(pos)) {
      int steps = 0;
      for (PhraseNode* a = pos->left; a && steps < kWalkMax; a = a->left, ++steps) {
        // The first accepted alternative decides: if it spans several phrases, the position stays
        // unchanged. For alternatives A, B, C behind the dropped phrase with B accepted first, B
        // takes over, C still hangs from it and A is gone.
        if (!keep(a)) continue;
        if (a->right && a->right != next) break;
        a->right = next;
        if (before) before->right = a;
        else head = a;
        pos = a;
        break;
      }
    }
    before = pos;
    pos = next;
  }
  return head;
}

}  // namespace

// A position whose alternatives are all unknown keeps its first phrase, so the chain does not lose
// a position.
PhraseNode* prsDropUnknown(PhraseNode* chain) {
  auto unknown = [](const PhraseNode* p) { return (p->flags & PF_UNKNOWN) != 0; };
  return replaceByAlternative(chain, unknown, [&](const PhraseNode* p) { return !unknown(p); });
}

namespace {

// Removes alternative `a` from the position whose first phrase is `pos`
// (never the first one); returns the alternative that now follows.
PhraseNode* unlinkAfter(PhraseNode* before, PhraseNode* a) {
  before->left = a->left;
  return a->left;
}

}  // namespace

void prsDropAfterSpecial(PhraseNode* chain) {
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; pos = pos->right, ++walked) {
    bool met = false;
    PhraseNode* before = nullptr;
    int steps = 0;
    for (PhraseNode* a = pos; a && steps < kWalkMax; ++steps) {
      // Order matters: PF_LOCT alternatives go only if they stand after one with 0x700A or 0x700B.
      // before stays put on removal, so a run of them is unlinked correctly: A (0x700A), B, C
      // (both PF_LOCT), D leaves A, D.
      if (met && before && (a->flags & PF_LOCT)) {
        a = unlinkAfter(before, a);
        continue;
      }
      int j = prsJspec(a);
      if (j == 0x700A || j == 0x700B) met = true;
      before = a;
      a = a->left;
    }
  }
}

void prsTimeNounNi(PhraseNode* chain) {
  if (gPrep.templateMode) return;
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; pos = pos->right, ++walked) {
    if (!pos->right || isSentencePunct(pos->right)) continue;
    int steps = 0;
    for (PhraseNode* a = pos; a && steps < kWalkMax; a = a->left, ++steps) {
      if (!isNounCls(a->cls) || !(a->flags & PF_LOCT)) continue;
      int k = firstCategory(a);
      if (semMatch(SEM_TIM, k) <= 0 || prsParticleKind(a) > 0) continue;
      // A duration is changed in place. Other time nouns get two readings: the original with 259
      // in front, and behind it a copy without that word.
      if (semMatch(163, k) > 0) {  // a duration
        prsPushFrontFuncWord(a, 271);
        continue;
      }
      PhraseNode* copy = prsCopyPhrase(a);
      copy->left = a->left;
      copy->right = a->right;
      a->left = copy;
      prsPushFrontFuncWord(a, 259);
      a->flags |= PF_NI_MARK;
      const EnglishWordInfo* w = a->word && a->word->senseCount > 0 ? prsChosenEnglish(&a->word->senses[0]) : nullptr;
      if (w && w->text) {
        size_t n = std::strlen(w->text);
        // The length range lets "every Monday" (12) through "every Wednesday" (15) pass and keeps
        // "every day" (9) out. The entry written to is shared, so the copy made above sees the
        // change too.
        if (n >= 12 && n <= 15 && std::strncmp(w->text, "every ", 6) == 0 && std::strcmp(w->text + n - 3, "day") == 0)
          const_cast<EnglishWordInfo*>(w)->withNi = "";
      }
      a = copy;  // the copy keeps its particles: skip it
    }
  }
}

// A phrase with 0x7008 but no function words is not replaced, even if another alternative would be
// accepted.
PhraseNode* prsDropSpecial7008(PhraseNode* chain) {
  return replaceByAlternative(
      chain, [](PhraseNode* p) { return wordCount(p) > 0 && prsJspec(p) == 0x7008; },
      [](PhraseNode* p) { return prsJspec(p) != 0x7008; });
}

void prsPropagateClassFlags(PhraseNode* chain) {
  bool bareNounBefore = false;
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; pos = pos->right, ++walked) {
    bool bareNounHere = false;
    int steps = 0;
    for (PhraseNode* a = pos; a && steps < kWalkMax; a = a->left, ++steps) {
      if (a->cls == 33 && (a->flags & PF_SAHEN) && (a->flags & PF_GOKAN))
        eachAlternative(pos, [](PhraseNode* b) {
          if (isNounCls(b->cls)) b->flags |= PF_SAHEN;
        });
      if (a->cls == 34 && (a->flags & PF_KEIDOU)) {
        eachAlternative(pos, [](PhraseNode* b) {
          if (isNounCls(b->cls)) b->flags |= PF_KEIDOU;
        });
        if (bareNounBefore) a->flags |= PF_MOVED_PARTICLES;
      }
      if (isNounCls(a->cls) && wordCount(a) == 0) bareNounHere = true;
    }
    // Once set, this stays true for the rest of the chain. It is updated after the position is
    // finished, so a bare noun among the alternatives of the same position does not count.
    bareNounBefore = bareNounBefore || bareNounHere;
  }
}

PhraseNode* prsHaWord(PhraseNode* chain) {
  int walked = 0;
  for (PhraseNode* n = chain; n && n->right && walked < kWalkMax; ++walked) {
    PhraseNode* r = n->right;
    if (prsJspec(r) != 0x201) {
      n = r;
      continue;
    }
    bool rLast = !r->right || isSentencePunct(r->right);
    // r is absorbed: n takes 0x313 and links past it. n is not advanced, so its new right
    // neighbour is examined in the next round.
    if (wordCount(n) == 0 && (n->connForm & 8) && wordCount(r) == 0 && rLast) {
      prsPushFuncWord(n, 0x313);
      n->right = r->right;
      eachAlternative(n, [&](PhraseNode* a) {
        if (a->right == r) a->right = r->right;
      });
      continue;
    }
    if (wordCount(r) > 0 && r->funcCodes[0] == 0x106 && (n->cls == 33 || n->cls == 34)) {
      // A copy with the quotative と goes first and skips r; n continues with r.
      PhraseNode* copy = prsCopyPhrase(n);
      prsPushFuncWord(copy, 0x611);
      copy->right = r->right;
      copy->left = n;
      PhraseNode* before = nullptr;
      // Phrases have no link back to their predecessor, so it is looked up from the start of the
      // chain. If n is the first phrase, the copy becomes the new head that is returned.
      for (PhraseNode* p = chain; p && p != n; p = p->right) before = p;
      if (before) before->right = copy;
      else chain = copy;
      n->right = r;
      // The alternatives of the position now hang from the copy; n is the
      // next one and keeps its own.
      n = r;
      continue;
    }
    n = r;
  }
  return chain;
}

void prsBakariWord(PhraseNode* chain) {
  PhraseNode* previous = nullptr;
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; previous = pos, pos = pos->right, ++walked) {
    int steps = 0;
    for (PhraseNode* a = pos; a && steps < kWalkMax; a = a->left, ++steps) {
      if (prsJspec(a) != 0x308) continue;
      int first = wordCount(a) > 0 ? a->funcCodes[0] : -1;
      // These codes, or PF_CAN, make the pass rewrite the phrase before: its single 0x106 becomes
      // 0x7001 and 0x611, both at the old position. Otherwise the phrase moves on to the next
      // entry of its word list, if there is one.
      if (first == 0xE002 || first == 0xE007 || first == 0xE00D || first == 0xE00E || (a->flags & PF_CAN)) {
        if (previous && wordCount(previous) == 1 && previous->funcCodes[0] == 0x106) {
          int at = previous->funcPos[0];
          previous->funcCount = 2;
          previous->funcCodes[0] = 0x7001;
          previous->funcCodes[1] = 0x611;
          previous->funcWords[0] = previous->funcWords[1] = nullptr;
          previous->funcPos[1] = static_cast<int16_t>(at);
          previous->connForm = 4;
          // The previous phrase now has two function words, so the test above could not hold for
          // further alternatives.
          break;
        }
      } else if (a->word && a->word->next) {
        a->word = a->word->next;
      }
    }
  }
}
