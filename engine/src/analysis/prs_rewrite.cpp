// Rewriting passes over the phrase chain before any analysis node exists.
#include <algorithm>
#include <cstring>

#include "engine/hdl.h"
#include "engine/jdc.h"
#include "engine/mem.h"
#include "engine/mor_lattice.h"
#include "engine/prs_prep.h"
#include "engine/prs_search.h"
#include "engine/sem.h"
#include "platform/sjis.h"

namespace {

constexpr int kWalkMax = 4096;

int wordCount(const PhraseNode* p) {
  return p->funcCount < 0 ? 0 : (p->funcCount > kPhraseFuncMax ? kPhraseFuncMax : p->funcCount);
}
bool isSentencePunct(const PhraseNode* p) { return prsSymbolKind(p) >= 1 && prsSymbolKind(p) <= 6; }
bool isNounCls(int cls) { return (cls & 0xF0) == 0x10; }

const char* headText(const PhraseNode* p) { return p->word && p->word->head ? p->word->head : ""; }

// Applies f to a phrase and to every phrase of its alternatives.
template <class F>
void eachAlternative(PhraseNode* phrase, F&& f) {
  int walked = 0;
  for (PhraseNode* a = phrase; a && walked < kWalkMax; a = a->left, ++walked) f(a);
}

PhraseNode* lastOfAlternative(PhraseNode* alt, const PhraseNode* next) {
  int steps = 0;
  while (alt->right && alt->right != next && steps++ < kWalkMax) alt = alt->right;
  return alt;
}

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

int prsJspec(const PhraseNode* phrase) {
  const WordNode* w = phrase->word;
  if (!w || w->senseCount <= 0 || !w->senses) return 0;
  int s = w->senses[0].special;
  return s < 0 || s == 0xFFFF ? 0 : s;
}

PhraseNode* prsCopyPhrase(const PhraseNode* phrase) {
  auto* c = static_cast<PhraseNode*>(memWorkAlloc(static_cast<int>(sizeof(PhraseNode))));
  *c = *phrase;
  c->left = nullptr;
  c->right = nullptr;
  return c;
}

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
    phrase->funcCodes[k] = phrase->funcCodes[k - 1];
    phrase->funcWords[k] = phrase->funcWords[k - 1];
    phrase->funcPos[k] = phrase->funcPos[k - 1];
  }
  phrase->funcCodes[0] = static_cast<uint16_t>(code);
  phrase->funcWords[0] = nullptr;
  phrase->funcPos[0] = phrase->funcPos[1];
  phrase->funcCount = static_cast<int16_t>(n + 1);
}

int prsParticleKind(const PhraseNode* phrase) {
  int n = wordCount(phrase);
  if (n == 0) return 0;
  int value = -1;
  for (int i = 0; i < n; ++i) {
    int c = phrase->funcCodes[i];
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
        int end = n > 0 && p->funcPos[0] > 0 ? p->funcPos[0] : p->end;
        prsContentLength(p) = static_cast<int16_t>(end - p->start);
        if (p->connForm == 0 && n > 0 && p->cls != 224) p->connForm = 2;
        if (p == pos || p->right == next) break;
        p = p->right;
      }
    });
  }
}

namespace {

void relinkPosition(PhraseNode*& head, PhraseNode* before, PhraseNode* from, PhraseNode* to);

constexpr int kSymApostrophe = 23;  // ’, also what a plain ' becomes
constexpr int kSymDoubleQuote = 24;  // ”, also what a plain " becomes

// Plain quotes reach the analysis as ’ or ” at both ends of a pair. The first
// of a pair within the sentence opens a quote as 「 does; the second closes
// it: the phrase before it ends with the closing-quote word and takes over
// the particles written after the quote, and the quote leaves the chain.
void pairPlainQuotes(PhraseNode* chain) {
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; pos = pos->right, ++walked) {
    int kind = prsSymbolKind(pos);
    if ((kind != kSymApostrophe && kind != kSymDoubleQuote) || pos->left || wordCount(pos) > 0) continue;
    PhraseNode* before = pos;
    PhraseNode* close = pos->right;
    int steps = 0;
    while (close && steps++ < kWalkMax && !isSentencePunct(close) && prsSymbolKind(close) != kind) {
      before = close;
      close = close->right;
    }
    if (!close || prsSymbolKind(close) != kind || before == pos || close->left) continue;
    pos->connForm = 19;
    eachAlternative(before, [&](PhraseNode* a) {
      PhraseNode* last = lastOfAlternative(a, close);
      prsPushFuncWord(last, 0xC04);
      if (wordCount(last) > 0 && last->funcCodes[wordCount(last) - 1] == 0xC04)
        last->funcPos[wordCount(last) - 1] = close->start;
      for (int i = 0; i < wordCount(close) && wordCount(last) < kPhraseFuncMax; ++i) {
        int n = wordCount(last);
        last->funcCodes[n] = close->funcCodes[i];
        last->funcWords[n] = close->funcWords[i];
        last->funcPos[n] = close->funcPos[i];
        last->funcCount = static_cast<int16_t>(n + 1);
      }
      last->end = close->end;
    });
    PhraseNode* head = chain;
    relinkPosition(head, before, close, close->right);
    pos = before;
  }
}

}  // namespace

void prsPairQuotes(PhraseNode* chain) {
  pairPlainQuotes(chain);
  bool open19 = false, open21 = false;
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; pos = pos->right, ++walked) {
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
        last->funcPos[wordCount(last) - 1] = next->start;
      });
      open = false;
    } else {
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
      for (int i = 0; steps[i].position != 0x7FFF && steps[i].position <= p->start; ++i) level = steps[i].level;
    }
    if (isNounCls(p->cls) && wordCount(p) == 0 && level == 0) {
      prsPushFuncWord(p, 0x7001);
      p->connForm = 4;
      p->flags |= PF_SINGLE_REPLACEABLE;
    } else if (p->cls == 33 && wordCount(p) == 0 &&
               (p->connForm == 2 || ((p->flags & PF_SAHEN) && (p->flags & PF_GOKAN)))) {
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

// Makes `to` stand in the chain where `from` stood after the position
// `before` (none: `from` was the head): the previous position's link and the
// link from the last phrase of each of its alternatives that reached `from`.
void relinkPosition(PhraseNode*& head, PhraseNode* before, PhraseNode* from, PhraseNode* to) {
  if (!before) {
    head = to;
    return;
  }
  int walked = 0;
  for (PhraseNode* a = before; a && walked < kWalkMax; a = a->left, ++walked) {
    PhraseNode* last = a;
    int steps = 0;
    while (last->right && last->right != from && steps++ < kWalkMax) last = last->right;
    if (last->right == from) last->right = to;
  }
}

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
        if (!keep(a)) continue;
        if (a->right && a->right != next) break;
        a->right = next;
        relinkPosition(head, before, pos, a);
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
        if (n >= 12 && n <= 15 && std::strncmp(w->text, "every ", 6) == 0 && std::strcmp(w->text + n - 3, "day") == 0)
          const_cast<EnglishWordInfo*>(w)->withNi = "";
      }
      a = copy;  // the copy keeps its particles: skip it
    }
  }
}

PhraseNode* prsDropSpecial7008(PhraseNode* chain) {
  return replaceByAlternative(
      chain, [](PhraseNode* p) { return wordCount(p) > 0 && prsJspec(p) == 0x7008; },
      [](PhraseNode* p) { return prsJspec(p) != 0x7008; });
}

namespace {

// 済み and 済 after a verbal noun: the suffix of an action that is done
// (インストール済み "installed").
// Whether the phrase's content (the text before its function words) is one
// of the texts.
template <size_t N>
bool contentIsOneOf(const PhraseNode* p, const char* const (&texts)[N]) {
  int len = (wordCount(p) > 0 ? p->funcPos[0] : p->end) - p->start;
  const char* t = len > 0 ? hdlSourceText(p->start, len) : nullptr;
  if (!t) return false;
  for (const char* text : texts)
    if (static_cast<int>(std::strlen(text)) == len && std::strncmp(t, text, static_cast<size_t>(len)) == 0) return true;
  return false;
}

bool completionSuffix(const PhraseNode* p) {
  static const char* const kSuffixes[] = {"済み", "済"};
  return isNounCls(p->cls) && contentIsOneOf(p, kSuffixes);
}

// The prefix 未 before a verbal noun: the action is not done (未実装 "not
// implemented", 未対応の形式 "unsupported format").
bool notDonePrefix(const PhraseNode* p) {
  static const char* const kPrefixes[] = {"未"};
  return p->cls == LC_PREFIX && wordCount(p) == 0 && contentIsOneOf(p, kPrefixes);
}

// The verbs of the completion suffixes marked last, by the suffix's start. A
// suffix is marked and noted in the same pass, so a marked phrase always
// finds its own verb; older notes are overwritten in turn.
struct DoneVerb {
  int start;
  const WordNode* verb;
};
constexpr int kDoneVerbMax = 64;
DoneVerb gDoneVerbs[kDoneVerbMax];
int gDoneVerbNext = 0;

void noteDoneVerb(int start, const WordNode* verb) {
  gDoneVerbs[gDoneVerbNext] = DoneVerb{start, verb};
  gDoneVerbNext = (gDoneVerbNext + 1) % kDoneVerbMax;
}

// The サ変 verbs of verbal nouns, by the noun's start: a position with a
// reading of the verb's bare stem (取得に beside the noun 取得に) notes the
// verb and marks its noun readings; older notes are overwritten in turn, and
// a marked phrase finds its own, the newest note of its start.
constexpr int kVerbalNounMax = 256;
DoneVerb gVerbalNouns[kVerbalNounMax];
int gVerbalNounNext = 0;

// `a` is a reading of a サ変 verb's bare stem at the position pos.
void noteVerbalNoun(PhraseNode* pos, const PhraseNode* a) {
  if (!a->word || a->word->senseCount <= 0) return;
  const DoneVerb& last = gVerbalNouns[(gVerbalNounNext + kVerbalNounMax - 1) % kVerbalNounMax];
  if (last.verb != a->word || last.start != a->start) {
    gVerbalNouns[gVerbalNounNext] = DoneVerb{a->start, a->word};
    gVerbalNounNext = (gVerbalNounNext + 1) % kVerbalNounMax;
  }
  eachAlternative(pos, [&](PhraseNode* b) {
    if (isNounCls(b->cls) && b->start == a->start) b->flags |= PF_VERBAL_NOUN;
  });
}

}  // namespace

void prsPropagateClassFlags(PhraseNode* chain) {
  bool bareNounBefore = false;
  const WordNode* verbBefore = nullptr;
  bool notDoneBefore = false;
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; pos = pos->right, ++walked) {
    bool bareNounHere = false;
    const WordNode* verbHere = nullptr;
    int steps = 0;
    // A completion suffix after the bare stem of a サ変 verb notes the verb:
    // generation gives its past participle (インストール済みのパッケージ
    // "installed package", インストール済みです "is installed").
    if (verbBefore)
      eachAlternative(pos, [&](PhraseNode* b) {
        if (!completionSuffix(b)) return;
        // A bracketed remark after the suffix stays with the suffix's own reading.
        const char* after = hdlSourceText(b->end, 2);
        if (after && (after[0] == ' ' || after[0] == '(' || std::strncmp(after, "（", 2) == 0)) return;
        noteDoneVerb(b->start, verbBefore);
        b->flags |= PF_DONE_PARTICIPLE;
      });
    for (PhraseNode* a = pos; a && steps < kWalkMax; a = a->left, ++steps) {
      if (a->cls == 33 && (a->flags & PF_SAHEN) && (a->flags & PF_GOKAN)) {
        noteVerbalNoun(pos, a);
        eachAlternative(pos, [](PhraseNode* b) {
          if (isNounCls(b->cls)) b->flags |= PF_SAHEN;
        });
        if (wordCount(a) == 0 && a->word && a->word->senseCount > 0) verbHere = a->word;
        // After 未 the verbal noun notes its verb, whatever follows it.
        if (notDoneBefore && a->word && a->word->senseCount > 0) {
          noteDoneVerb(a->start, a->word);
          eachAlternative(pos, [](PhraseNode* b) {
            if (isNounCls(b->cls)) b->flags |= PF_NOT_DONE;
          });
          notDoneBefore = false;
        }
      }
      if (a->cls == 34 && (a->flags & PF_KEIDOU)) {
        eachAlternative(pos, [](PhraseNode* b) {
          if (isNounCls(b->cls)) b->flags |= PF_KEIDOU;
        });
        if (bareNounBefore) a->flags |= PF_MOVED_PARTICLES;
      }
      if (isNounCls(a->cls) && wordCount(a) == 0) bareNounHere = true;
    }
    bareNounBefore = bareNounBefore || bareNounHere;
    verbBefore = verbHere;
    notDoneBefore = false;
    steps = 0;
    for (const PhraseNode* a = pos; a && steps < kWalkMax; a = a->left, ++steps)
      if (notDonePrefix(a)) notDoneBefore = true;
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

// The verb 関する after a noun with に is the compound particle に関する
// ("about"): 環境に + 関する情報 becomes 環境に関する + 情報, as the
// kana form にかんする already comes from the morphology. Only the plain
// and past adnominal forms (関する, 関した) are joined, and only when every
// reading of the noun's position ends in に and leads to the verb.
void prsCompoundParticleVerb(PhraseNode* chain) {
  static const char* const kVerbs[] = {"関する", "関した"};
  int walked = 0;
  for (PhraseNode* n = chain; n && n->right && walked < kWalkMax; ++walked) {
    PhraseNode* r = n->right;
    bool verb = false;
    if (!r->left && r->cls == 33 && (r->connForm & 8)) {
      const char* text = hdlSourceText(r->start, r->end - r->start);
      for (const char* v : kVerbs) verb = verb || std::strcmp(text, v) == 0;
    }
    bool joins = verb;
    int steps = 0;
    for (PhraseNode* a = n; joins && a && steps < kWalkMax; a = a->left, ++steps)
      joins = a->right == r && isNounCls(a->cls) && wordCount(a) > 0 && a->funcCodes[wordCount(a) - 1] == 0x103;
    if (!joins) {
      n = r;
      continue;
    }
    steps = 0;
    for (PhraseNode* a = n; a && steps < kWalkMax; a = a->left, ++steps) {
      int last = wordCount(a) - 1;
      a->funcCodes[last] = 0x905;
      a->funcWords[last] = nullptr;
      a->end = r->end;
      a->right = r->right;
    }
  }
}

// 〜ようにして(ください) "see to it that ...": the clause before ように
// carries what is asked, and the bare する after it adds nothing the
// English can say word for word. The clause's verb takes over the する
// phrase's ending (確認するように + してください → 確認してください), so
// that the request reads "please confirm ...", not "..., and please do".
// A potential before ように, or 可能に before する, says what is made
// possible or impossible (ロックできないようにする "prevent ... from being
// locked", 利用可能にする): the phrase is marked, for generation to say so
// rather than "cannot lock".
namespace {

// A phrase that is nothing but a form of する before its endings: する,
// し(ます), すれ(ば), しよ(う), せ(ず); a phrase that ends in the bare する
// has no endings at all.
bool isBareSuru(const PhraseNode* r) {
  int stemEnd = wordCount(r) > 0 ? r->funcPos[0] : r->end;
  int len = stemEnd - r->start;
  if (len != 2 && len != 4) return false;
  const char* t = hdlSourceText(r->start, len);
  if (!t) return false;
  static const char* const kStems[] = {"し", "せ", "する", "すれ", "しよ"};
  for (const char* stem : kStems)
    if (static_cast<int>(std::strlen(stem)) == len && std::strncmp(t, stem, static_cast<size_t>(len)) == 0) return true;
  return false;
}

}  // namespace

void prsYouniSuru(PhraseNode* chain) {
  int walked = 0;
  for (PhraseNode* n = chain; n && n->right && walked < kWalkMax; ++walked) {
    PhraseNode* r = n->right;
    // The reading of the clause that ends in ように, or in the potential
    // 可能に (利用可能にする "allow ... to be used"), and leads to r.
    PhraseNode* a = nullptr;
    bool possible = false;
    int steps = 0;
    for (PhraseNode* x = n; x && !a && steps < kWalkMax; x = x->left, ++steps) {
      int last = wordCount(x) - 1;
      // The position's other readings that end where it ends lead to r too.
      if (x->right ? x->right != r : x->end != n->end) continue;
      if (x->cls != 33 || last < 0 || x->funcPos[last] + 6 != x->end) continue;
      if (x->funcCodes[last] == 0xB001) {
        a = x;
      } else if (x->funcCodes[last] == 0xE00E) {
        const char* t = hdlSourceText(x->funcPos[last], 6);
        if (t && std::strcmp(t, "可能に") == 0) a = x, possible = true;
      }
    }
    // ように gives its place to r's ending; 可能 stays.
    const int kept = a ? wordCount(a) - (possible ? 0 : 1) : 0;
    bool joins = a && r->cls == 33 && (wordCount(r) == 0 || r->funcCodes[0] != 0x521) &&
                 kept + wordCount(r) <= kPhraseFuncMax && isBareSuru(r);
    if (!joins) {
      n = r;
      continue;
    }
    // n stays the position's phrase (the chain before reaches it): it takes
    // the reading a with r's ending and loses its other readings.
    if (a != n) *n = *a;
    const char* head = n->word ? n->word->head : nullptr;
    bool potential = possible || (n->flags & PF_CAN) ||
                     (head && (std::strcmp(head, "できる") == 0 || std::strcmp(head, "出来る") == 0));
    for (int k = 0; k + 1 < wordCount(n); ++k)
      if (n->funcCodes[k] == 0xE00D || n->funcCodes[k] == 0xE007) potential = true;
    if (potential) n->flags |= PF_MADE_POSSIBLE;
    n->left = nullptr;
    n->funcCount = static_cast<int16_t>(kept);
    for (int k = 0; k < wordCount(r); ++k) {
      n->funcCodes[n->funcCount] = r->funcCodes[k];
      n->funcWords[n->funcCount] = r->funcWords[k];
      n->funcPos[n->funcCount] = r->funcPos[k];
      ++n->funcCount;
    }
    n->connForm = r->connForm;
    n->headForm = r->headForm;
    n->end = r->end;
    n->right = r->right;
  }
}

void prsBakariWord(PhraseNode* chain) {
  PhraseNode* previous = nullptr;
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; previous = pos, pos = pos->right, ++walked) {
    int steps = 0;
    for (PhraseNode* a = pos; a && steps < kWalkMax; a = a->left, ++steps) {
      if (prsJspec(a) != 0x308) continue;
      int first = wordCount(a) > 0 ? a->funcCodes[0] : -1;
      if (first == 0xE002 || first == 0xE007 || first == 0xE00D || first == 0xE00E || (a->flags & PF_CAN)) {
        if (previous && wordCount(previous) == 1 && previous->funcCodes[0] == 0x106) {
          int at = previous->funcPos[0];
          previous->funcCount = 2;
          previous->funcCodes[0] = 0x7001;
          previous->funcCodes[1] = 0x611;
          previous->funcWords[0] = previous->funcWords[1] = nullptr;
          previous->funcPos[1] = static_cast<int16_t>(at);
          previous->connForm = 4;
          break;
        }
      } else if (a->word && a->word->next) {
        a->word = a->word->next;
      }
    }
  }
}

// ---- Sense merging, numeric readings, floating quantifiers, しか, cleanups ----

namespace {

constexpr int kCatNum = 142;
constexpr int kCatHum = 66;
constexpr int kSpecNumeral = 0x7002;

bool sameShorts(const short* a, int na, const short* b, int nb) {
  if (na != nb) return false;
  if (na <= 0) return true;
  if (!a || !b) return a == b;
  return std::memcmp(a, b, sizeof(short) * static_cast<size_t>(na)) == 0;
}

bool sameCaseSlot(const WordCaseSlot& a, const WordCaseSlot& b) {
  return a.fillerPos == b.fillerPos && a.optional == b.optional &&
         sameShorts(a.features, a.featureCount, b.features, b.featureCount) &&
         sameShorts(a.particles, a.particleCount, b.particles, b.particleCount) &&
         sameShorts(a.restrictions, a.restrictionCount, b.restrictions, b.restrictionCount);
}

// Two senses that differ at most in their translations. All three attribute
// shorts are compared whatever the part of speech, so that a merge never
// loses one.
bool sameButTranslations(const WordSense& a, const WordSense& b) {
  if (!sameShorts(a.features, a.featureCount, b.features, b.featureCount)) return false;
  if (a.attrA != b.attrA || a.attrB != b.attrB || a.attrC != b.attrC || a.special != b.special) return false;
  if (!sameShorts(a.restrictions, a.restrictionCount, b.restrictions, b.restrictionCount)) return false;
  if (a.caseSlotCount != b.caseSlotCount) return false;
  for (int i = 0; i < a.caseSlotCount; ++i) {
    if (!a.caseSlots || !b.caseSlots) return a.caseSlots == b.caseSlots;
    if (!sameCaseSlot(a.caseSlots[i], b.caseSlots[i])) return false;
  }
  return true;
}

bool fromUserDictionary(const WordNode* w) {
  return w->record && w->record->context && w->record->context->kind == 1;
}

// The word's senses made its own before one is changed: they may be the
// dictionary's kept decoding, which later sentences read.
void ownSenses(WordNode* w) { w->senses = memWorkCopy(w->senses, w->senseCount); }

// Merges runs of senses of one word that agree in everything but their
// translations into one sense holding the run's translations in order.
void mergeSenses(WordNode* w) {
  if (!w->senses || w->senseCount < 2) return;
  ownSenses(w);
  int out = 0;
  for (int i = 0; i < w->senseCount;) {
    int j = i + 1;
    int total = w->senses[i].translationCount > 0 ? w->senses[i].translationCount : 0;
    while (j < w->senseCount && sameButTranslations(w->senses[i], w->senses[j])) {
      total += w->senses[j].translationCount > 0 ? w->senses[j].translationCount : 0;
      ++j;
    }
    WordSense merged = w->senses[i];
    if (j > i + 1 && total > 0) {
      auto* list = static_cast<WordTranslation*>(memWorkAlloc(static_cast<int>(sizeof(WordTranslation)) * total));
      int k = 0;
      for (int m = i; m < j; ++m)
        for (int t = 0; t < w->senses[m].translationCount && w->senses[m].translations; ++t)
          list[k++] = w->senses[m].translations[t];
      merged.translations = list;
      merged.translationCount = static_cast<short>(k);
    }
    w->senses[out++] = merged;
    i = j;
  }
  w->senseCount = static_cast<short>(out);
}

// Applies f to every phrase of a position: each alternative and the phrases
// that continue it up to the next position.
template <class F>
void eachPhrase(PhraseNode* pos, F&& f) {
  const PhraseNode* next = pos->right;
  eachAlternative(pos, [&](PhraseNode* a) {
    int steps = 0;
    for (PhraseNode* p = a; p && steps < kWalkMax; ++steps) {
      f(p);
      if (p == pos || p->right == next) break;
      p = p->right;
    }
  });
}

bool singlePhrase(const PhraseNode* a, const PhraseNode* next) { return !a->right || a->right == next; }

const WordSense* firstSense(const PhraseNode* p) {
  const WordNode* w = p->word;
  return w && w->senseCount > 0 && w->senses ? &w->senses[0] : nullptr;
}

int senseCategory(const WordSense* s, int i) {
  return s && s->features && i < s->featureCount ? s->features[i] : 0;
}

int firstRestriction(const WordSense& s) { return s.restrictionCount > 0 && s.restrictions ? s.restrictions[0] : 0; }

bool numeralSense(const WordSense& s) { return s.special == kSpecNumeral && senseCategory(&s, 0) == kCatNum; }

// A private copy of the phrase's word whose senses start at `from` (up to
// `count` of them, -1: all the rest) and that chains to no further word.
WordNode* ownWord(PhraseNode* p, int from, int count) {
  auto* w = static_cast<WordNode*>(memWorkAlloc(static_cast<int>(sizeof(WordNode))));
  *w = *p->word;
  int left = p->word->senseCount - from;
  if (count < 0 || count > left) count = left;
  w->senses = p->word->senses + from;
  w->senseCount = static_cast<short>(count);
  w->next = nullptr;
  p->word = w;
  return w;
}

// The first sense of the phrase's word, in a private copy, with categories.
void setFirstCategories(PhraseNode* p, const short* cats, int n) {
  WordNode* w = static_cast<WordNode*>(memWorkAlloc(static_cast<int>(sizeof(WordNode))));
  *w = *p->word;
  auto* senses = static_cast<WordSense*>(memWorkAlloc(static_cast<int>(sizeof(WordSense)) * w->senseCount));
  for (int i = 0; i < w->senseCount; ++i) senses[i] = p->word->senses[i];
  auto* list = static_cast<short*>(memWorkAlloc(static_cast<int>(sizeof(short)) * (n > 0 ? n : 1)));
  for (int i = 0; i < n; ++i) list[i] = cats[i];
  senses[0].features = list;
  senses[0].featureCount = static_cast<short>(n);
  w->senses = senses;
  p->word = w;
}

// Index of the mark-level step in force at a byte position (0 without steps).
int segmentAt(const PrsMarkStep* steps, int position) {
  if (!steps) return 0;
  int index = 0;
  for (int i = 0; steps[i].position != 0x7FFF && i < 4 * common::kRangeMarksMax + 8; ++i) {
    if (steps[i].position > position) break;
    index = i;
  }
  return index;
}

bool sameSegment(const PrsMarkStep* steps, const PhraseNode* a, const PhraseNode* b) {
  return segmentAt(steps, a->start) == segmentAt(steps, b->start);
}

bool bindingOrAdverbial(int code) { return code < 0x1000 && ((code & 0xF00) == 0x200 || (code & 0xF00) == 0x300); }

bool plural(const PhraseNode* p) {
  const WordSense* s = firstSense(p);
  const EnglishWordInfo* e = s ? prsChosenEnglish(s) : nullptr;
  return e && e->number == 2;
}

bool onlyTo(const PhraseNode* p) {
  if (!p) return false;
  int n = wordCount(p);
  return (n == 1 && p->funcCodes[0] == 0x106) || (n == 2 && p->funcCodes[0] == 0x106 && p->funcCodes[1] == 0xC01);
}

// Function words of a noun that can follow a floating quantity; *tomo is set
// when its first two words are と, も.
bool quantityWords(const PhraseNode* c, bool* tomo) {
  int n = wordCount(c);
  const uint16_t* w = c->funcCodes;
  *tomo = n >= 2 && w[0] == 0x106 && w[1] == 0x202;
  if (*tomo || n == 0) return true;
  if (n == 1) return bindingOrAdverbial(w[0]) || w[0] == 0xC01;
  if (n == 2) return bindingOrAdverbial(w[0]) && (bindingOrAdverbial(w[1]) || w[1] == 0xC01);
  if (n == 3) return bindingOrAdverbial(w[0]) && bindingOrAdverbial(w[1]) && w[2] == 0xC01;
  return false;
}

// Moves the case or binding particle of a noun onto the number that follows
// it in the same mark segment (人が三人 → 人 三人が).
void floatParticles(PhraseNode* chain, const PrsMarkStep* steps) {
  PhraseNode* before = nullptr;
  int walked = 0;
  for (PhraseNode* p = chain; p && p->right && walked < kWalkMax; before = p, p = p->right, ++walked) {
    PhraseNode* a = p->right;
    if (!sameSegment(steps, p, a) || a->cls == 48) continue;
    if (!isNounCls(p->cls) || wordCount(p) == 0) continue;
    int f = p->funcCodes[0];
    if (f != 0x101 && f != 0x102 && f != 0x201 && f != 0x202 && f != 0x205) continue;
    const WordSense* ps = firstSense(p);
    int pcat = senseCategory(ps, 0);
    int pspec = prsJspec(p);
    if (pcat == kCatNum || pspec == 0x7006 || pspec == 0x700D) continue;
    if (pspec == 0x7009 && !(plural(p) || onlyTo(before))) continue;
    const PhraseNode moved = *p;  // the words to move
    bool any = false;
    int steps2 = 0;
    for (PhraseNode* c = a; c && isNounCls(c->cls) && steps2 < kWalkMax; c = c->left, ++steps2) {
      bool tomo = false;
      if (!c->word || c->word->senseCount <= 0 || !c->word->senses || !quantityWords(c, &tomo)) continue;
      int first = wordCount(c) > 0 ? c->funcCodes[0] : 0;
      int chosen = -1;
      if (c->flags & PF_LOCT) {
        chosen = 0;
      } else {
        for (int i = 0; i < c->word->senseCount; ++i) {
          const WordSense& s = c->word->senses[i];
          if (s.special != kSpecNumeral) continue;
          int r = firstRestriction(s);
          if ((r == 12 && first != 0x202) || (r == 14 && first != 0x303)) continue;
          chosen = i;
          break;
        }
      }
      if (chosen < 0) continue;
      const WordSense& s = c->word->senses[chosen];
      if (senseCategory(&s, 0) != kCatNum) continue;
      if (s.featureCount == 2 && ((senseCategory(&s, 1) == kCatHum) != (pcat == kCatHum))) continue;
      const PhraseNode* after = a->right;
      if (f != 0x102 && after && isNounCls(after->cls) && senseCategory(firstSense(after), 0) == kCatHum &&
          senseCategory(&s, 1) == kCatHum)
        continue;
      ownWord(c, chosen, -1);
      if (tomo) mergeToMo(c);
      bool keepBinding = !(first == 0x202 || first == 0x303);
      for (int i = 0; i < wordCount(&moved); ++i) {
        int code = moved.funcCodes[i];
        if (!keepBinding && code < 0x1000 && (code & 0xF00) == 0x200) continue;
        int n = wordCount(c);
        if (n >= kPhraseFuncMax) break;
        c->funcCodes[n] = static_cast<uint16_t>(code);
        c->funcWords[n] = moved.funcWords[i];
        c->funcPos[n] = c->end;
        c->funcCount = static_cast<int16_t>(n + 1);
      }
      c->flags |= PF_MOVED_PARTICLES;
      any = true;
    }
    if (any) eachAlternative(p, [](PhraseNode* x) { x->funcCount = 0; });
  }
}

bool bareNoun(const PhraseNode* p) { return p && isNounCls(p->cls) && wordCount(p) == 0; }

// Numeral readings of a noun not directly after a bare noun are dropped.
void dropStrayNumerals(PhraseNode* chain, const PrsMarkStep* steps) {
  PhraseNode* before = nullptr;
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; before = pos, pos = pos->right, ++walked) {
    if (bareNoun(before) && sameSegment(steps, before, pos)) continue;
    eachAlternative(pos, [](PhraseNode* c) {
      if (!isNounCls(c->cls) || (c->flags & PF_LOCT) || !c->word || !c->word->senses) return;
      for (int i = 0; i < c->word->senseCount; ++i) {
        if (c->word->senses[i].special != kSpecNumeral) continue;
        if (i > 0) ownWord(c, 0, i);
        else if (c->word->next) c->word = c->word->next;
        return;
      }
    });
  }
}

bool numeralAccepted(const WordSense& s, int first) {
  for (int i = 0; i < s.restrictionCount && s.restrictions; ++i) {
    int r = s.restrictions[i];
    if (r == 10 || r == 11) return false;
    if (r == 12 && first != 0x202) return false;
    if (r == 14 && first != 0x303) return false;
    if (r == 15 && first == 0x201) return false;
  }
  return true;
}

// A number directly after a bare noun (本三冊): the numeral readings go first.
PhraseNode* orderNumerals(PhraseNode* chain, const PrsMarkStep* steps) {
  PhraseNode* head = chain;
  PhraseNode* before = nullptr;
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; ++walked) {
    PhraseNode* next = pos->right;
    if (!bareNoun(before) || !sameSegment(steps, before, pos)) {
      before = pos;
      pos = next;
      continue;
    }
    const WordSense* prev = firstSense(before);
    constexpr int kAltsMax = 256;
    PhraseNode* alts[kAltsMax];
    bool good[kAltsMax];
    int n = 0;
    PhraseNode* c = pos;
    for (; c && n < kAltsMax; c = c->left) {
      bool ok = false;
      if (isNounCls(c->cls) && c->word && c->word->senses && c->word->senseCount > 0) {
        int first = wordCount(c) > 0 ? c->funcCodes[0] : 0;
        if (c->flags & PF_LOCT) {
          if (senseCategory(&c->word->senses[0], 0) == kCatNum) {
            short cats[4] = {kCatNum};
            int k = 1;
            for (int i = 0; i < 3 && prev && i < prev->featureCount && prev->features; ++i) cats[k++] = prev->features[i];
            setFirstCategories(c, cats, k);
            ok = true;
          }
        } else {
          for (int i = 0; i < c->word->senseCount; ++i) {
            const WordSense& s = c->word->senses[i];
            if (!numeralSense(s) || !numeralAccepted(s, first)) continue;
            ownWord(c, i, -1);
            ok = true;
            break;
          }
        }
      }
      alts[n] = c;
      good[n++] = ok;
    }
    // Non-qualifying alternatives before the first qualifying one, then the
    // qualifying ones; the rest go. A sequence of phrases cannot head the
    // position, so such an order is left as it was.
    PhraseNode* order[kAltsMax];
    int m = 0, firstGood = -1;
    for (int i = 0; i < n; ++i)
      if (good[i]) {
        firstGood = i;
        break;
      }
    if (firstGood >= 0 && !c) {  // (a position with more alternatives is left as it is)
      for (int i = 0; i < firstGood; ++i) order[m++] = alts[i];
      for (int i = firstGood; i < n; ++i)
        if (good[i]) order[m++] = alts[i];
      if (order[0] != pos && !singlePhrase(order[0], next)) m = 0;
    }
    if (m > 0) {
      for (int i = 0; i + 1 < m; ++i) order[i]->left = order[i + 1];
      order[m - 1]->left = nullptr;
      if (order[0] != pos) {
        order[0]->right = next;
        relinkPosition(head, before, pos, order[0]);
      }
      pos = order[0];
    }
    before = pos;
    pos = next;
  }
  return head;
}

}  // namespace

namespace {

// The phrase is a verb in the polite negative, ません right after the stem
// (開けません, 開けませんでした; not 開けることはできません). The plain ない form
// stays with the plain verb: there it is as often a setting or a relative
// clause (画像データを含めない, 問い合わせない, 取り付けない場合).
bool politeNegatedVerb(const PhraseNode* p) {
  constexpr int kNegative = 0x5001;
  constexpr int kPolite = 0xC001;
  return p->cls == 33 && wordCount(p) >= 2 && p->funcCodes[0] == kPolite && p->funcCodes[1] == kNegative;
}

// The function words from the k-th on are the polite question, ますか
// (話せますか, 見られますか).
bool politeQuestionAfter(const PhraseNode* p, int k) {
  constexpr int kPolite = 0xC001;
  return p->cls == 33 && wordCount(p) == k + 2 && p->funcCodes[k] == kPolite &&
         (p->funcCodes[k + 1] == 0x526 || p->funcCodes[k + 1] == 0x614);
}
bool politeQuestionVerb(const PhraseNode* p) { return politeQuestionAfter(p, 0); }

// The phrase is a verb in the polite present statement, ます right after the
// stem and nothing after (話せます).
bool politeStatementVerb(const PhraseNode* p) {
  return p->cls == 33 && wordCount(p) == 1 && p->funcCodes[0] == 0xC001;
}

// Some reading of the position is the topic は of a noun that can act (私は,
// 彼は): the one who can.
bool actorTopic(const PhraseNode* pos) {
  constexpr int kHa = 0x201;
  int steps = 0;
  for (const PhraseNode* a = pos; a && steps < kWalkMax; a = a->left, ++steps) {
    const int n = wordCount(a);
    if (n > 0 && a->funcCodes[n - 1] == kHa && isNounCls(a->cls) && prsCanAct(senseCategory(firstSense(a), 0)))
      return true;
  }
  return false;
}

// Some reading of the position ends in the particle.
bool endsIn(const PhraseNode* pos, int particle) {
  int steps = 0;
  for (const PhraseNode* a = pos; a && steps < kWalkMax; a = a->left, ++steps) {
    const int n = wordCount(a);
    if (n > 0 && a->funcCodes[n - 1] == particle) return true;
  }
  return false;
}

// Same stretch and the same function words.
bool sameEnding(const PhraseNode* a, const PhraseNode* b) {
  if (a->start != b->start || a->end != b->end || wordCount(a) != wordCount(b)) return false;
  for (int k = 0; k < wordCount(a); ++k)
    if (a->funcCodes[k] != b->funcCodes[k]) return false;
  return true;
}

}  // namespace

namespace {

// られる of a one-row verb read as its potential (see prsNegatedPotential).
void potentialRareru(PhraseNode* chain) {
  constexpr int kRareru = 0x1002;
  constexpr int kTeiru = 0xE013;
  constexpr int kTeiruState = 0xE04D;
  constexpr int kWo = 0x102;
  int walked = 0;
  PhraseNode* previous = nullptr;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; previous = pos, pos = pos->right, ++walked) {
    if (!previous) continue;
    const bool wo = endsIn(previous, kWo);
    const bool ga = endsIn(previous, 0x101);
    if (!wo && !ga) continue;
    int steps = 0;
    for (PhraseNode* a = pos; a && steps < kWalkMax; a = a->left, ++steps) {
      const int n = wordCount(a);
      if (a->cls != 33 || (a->flags & PF_CAN) || n < 1 || a->funcCodes[0] != kRareru) continue;
      // A state reached (与えられていません "has not been given") is the
      // passive's: a potential takes no ている.
      if (n > 1 && (a->funcCodes[1] == kTeiru || a->funcCodes[1] == kTeiruState)) continue;
      if (!wo && !politeQuestionAfter(a, 1)) continue;
      prsRemoveFuncWord(a, 0);
      a->flags |= PF_CAN;
    }
  }
}

}  // namespace

void prsNegatedPotential(PhraseNode* chain) {
  potentialRareru(chain);
  constexpr int kAltsMax = 64;
  int walked = 0;
  PhraseNode* previous = nullptr;
  bool actor = false;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; previous = pos, pos = pos->right, ++walked) {
    PhraseNode* next = pos->right;
    PhraseNode* alts[kAltsMax];
    int n = 0;
    bool negated = false;
    // A polite question after a が phrase asks whether the hearer can do
    // something with it (英語が話せますか, ピアノが弾けますか), and a polite
    // statement after one tells what the topic can do (彼は英語が話せます);
    // without a が phrase the verb of its own keeps its place (続けますか
    // "Continue?"), and so it does without a topic that can act (関数が
    // 使えます "the function is usable").
    actor = actor || (previous && actorTopic(previous));
    const bool gaObject = previous && endsIn(previous, 0x101);
    for (PhraseNode* a = pos; a && n < kAltsMax; a = a->left) {
      alts[n++] = a;
      const bool polite = politeQuestionVerb(a) || (actor && politeStatementVerb(a));
      if ((a->flags & PF_CAN) && (politeNegatedVerb(a) || (gaObject && polite)) && singlePhrase(a, next))
        negated = true;
    }
    if (!negated) continue;
    auto twin = [&](const PhraseNode* plain) -> PhraseNode* {
      for (int i = 0; i < n; ++i)
        if ((alts[i]->flags & PF_CAN) && alts[i]->cls == 33 && singlePhrase(alts[i], next) &&
            sameEnding(alts[i], plain))
          return alts[i];
      return nullptr;
    };
    // Each plain verb with a potential twin goes; in the first place of the
    // position the twin's copy takes its place and the twin goes instead.
    PhraseNode* drop[kAltsMax];
    int dropped = 0;
    for (int i = 0; i < n; ++i) {
      PhraseNode* a = alts[i];
      if (a->cls != 33 || (a->flags & PF_CAN) || !singlePhrase(a, next)) continue;
      PhraseNode* t = twin(a);
      if (!t) continue;
      if (a == pos) {
        PhraseNode* left = pos->left;
        *pos = *t;
        pos->left = left;
        pos->right = next;
        a = t;
      }
      drop[dropped++] = a;
    }
    PhraseNode* before = pos;
    int steps = 0;
    for (PhraseNode* a = pos->left; a && steps < kWalkMax; ++steps) {
      if (std::find(drop, drop + dropped, a) != drop + dropped) {
        a = unlinkAfter(before, a);
        continue;
      }
      before = a;
      a = a->left;
    }
  }
}

void prsMergeUserSenses(PhraseNode* chain) {
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; pos = pos->right, ++walked)
    eachPhrase(pos, [](PhraseNode* p) {
      int chained = 0;
      for (WordNode* w = p->word; w && chained < kWalkMax; w = w->next, ++chained)
        if (fromUserDictionary(w)) mergeSenses(w);
    });
}

void prsMergeNumericReadings(PhraseNode* chain) {
  constexpr int kKept = 10;
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; pos = pos->right, ++walked) {
    const PhraseNode* next = pos->right;
    PhraseNode* kept[kKept];
    WordNode* firstWord[kKept];
    WordNode* lastWord[kKept];
    int count = 0;
    int otherCategory = 0;
    PhraseNode* before = nullptr;
    int steps = 0;
    for (PhraseNode* a = pos; a && steps < kWalkMax; ++steps) {
      int cat = firstCategory(a);
      if ((a->flags & PF_LOCT) && cat && cat != kCatNum && !otherCategory) otherCategory = cat;
      if (!(a->flags & PF_LOCT) || !singlePhrase(a, next)) {
        before = a;
        a = a->left;
        continue;
      }
      int same = -1;
      for (int k = 0; k < count && same < 0; ++k) {
        const PhraseNode* r = kept[k];
        if (r->start != a->start || r->end != a->end || r->cls != a->cls || r->flags != a->flags ||
            wordCount(r) != wordCount(a) || firstCategory(r) != cat)
          continue;
        bool words = true;
        for (int i = 0; i < wordCount(a) && words; ++i)
          words = r->funcCodes[i] == a->funcCodes[i] && r->funcPos[i] == a->funcPos[i];
        if (words) same = k;
      }
      if (same >= 0 && before && a->word && lastWord[same]) {
        // Chain the word once: a word already in the chain is not linked again.
        bool inChain = false;
        int chained = 0;
        for (WordNode* w = firstWord[same]; w && chained < kWalkMax; w = w->next, ++chained) inChain = inChain || w == a->word;
        // Nor one whose own chain leads back into it.
        chained = 0;
        for (WordNode* w = a->word; w && !inChain && chained < kWalkMax; w = w->next, ++chained)
          inChain = w == firstWord[same] || w == lastWord[same];
        if (!inChain) {
          lastWord[same]->next = a->word;
          WordNode* last = a->word;
          chained = 0;
          while (last->next && chained++ < kWalkMax) last = last->next;
          lastWord[same] = last;
        }
        before->left = a->left;
        a = a->left;
        continue;
      }
      if (same < 0 && count < kKept) {
        kept[count] = a;
        firstWord[count] = a->word;
        WordNode* last = a->word;
        int chained = 0;
        while (last && last->next && chained++ < kWalkMax) last = last->next;
        lastWord[count++] = last;
      }
      before = a;
      a = a->left;
    }
    if (!otherCategory) continue;
    for (int k = 0; k < count; ++k) {
      int chained = 0;
      for (WordNode* w = firstWord[k]; w && chained < kWalkMax; w = w->next, ++chained) {
        if (w->senseCount <= 0 || !w->senses || w->senses[0].featureCount != 1 || !w->senses[0].features ||
            w->senses[0].features[0] != kCatNum)
          continue;
        auto* cats = static_cast<short*>(memWorkAlloc(2 * static_cast<int>(sizeof(short))));
        cats[0] = kCatNum;
        cats[1] = static_cast<short>(otherCategory);
        ownSenses(w);
        w->senses[0].features = cats;
        w->senses[0].featureCount = 2;
        if (w == lastWord[k]) break;
      }
    }
  }
}

void prsFloatQuantifier(PhraseNode* chain, const PrsMarkStep* steps) {
  floatParticles(chain, steps);
  dropStrayNumerals(chain, steps);
  orderNumerals(chain, steps);
}

PhraseNode* prsShikaWord(PhraseNode* chain) {
  PhraseNode* head = chain;
  PhraseNode* before = nullptr;
  int walked = 0;
  for (PhraseNode* n = chain; n && n->right && walked < kWalkMax; ++walked) {
    PhraseNode* r = n->right;
    if (n->partObject || r->partObject) {
      before = n;
      n = r;
      continue;
    }
    PhraseNode* next = r->right;
    // The しか word goes first among r's alternatives.
    PhraseNode* shika = nullptr;
    PhraseNode* shikaBefore = nullptr;
    int steps = 0;
    for (PhraseNode *a = r, *b = nullptr; a && steps < kWalkMax; b = a, a = a->left, ++steps) {
      int j = prsJspec(a);
      if (j == 0x304 || j == 0x307) {
        shika = a;
        shikaBefore = b;
        break;
      }
    }
    if (!shika) {
      before = n;
      n = r;
      continue;
    }
    if (shika != r) {
      if (!singlePhrase(shika, next)) {
        before = n;
        n = r;
        continue;
      }
      shikaBefore->left = shika->left;
      shika->left = r;
      shika->right = next;
      relinkPosition(head, n, r, shika);
      r = shika;
    }
    // Single-phrase SAHEN stems with を alone before it merge with each of r's
    // alternatives into one new position.
    PhraseNode* copies = nullptr;
    PhraseNode** copyTail = &copies;
    PhraseNode* rest = nullptr;
    PhraseNode** restTail = &rest;
    steps = 0;
    for (PhraseNode* v = n; v && steps < kWalkMax; ++steps) {
      PhraseNode* following = v->left;
      bool merge = v->cls == 33 && (v->flags & PF_SAHEN) && (v->flags & PF_GOKAN) && wordCount(v) == 1 &&
                   v->funcCodes[0] == 0x102 && singlePhrase(v, r);
      if (merge) {
        int inner = 0;
        for (PhraseNode* ra = r; ra && inner < kWalkMax; ra = ra->left, ++inner) {
          if (!singlePhrase(ra, next)) continue;
          PhraseNode* copy = prsCopyPhrase(v);
          copy->funcCodes[0] = 0xE039;
          copy->connForm = ra->connForm;
          prsAppendFuncWords(copy, ra);
          copy->end = ra->end;
          copy->right = next;
          *copyTail = copy;
          copyTail = &copy->left;
        }
      } else {
        v->left = nullptr;
        *restTail = v;
        restTail = &v->left;
      }
      v = following;
    }
    if (!copies) {
      // Nothing merged: rebuild n's alternatives as they were.
      before = n;
      n = r;
      continue;
    }
    *copyTail = rest;
    for (PhraseNode* x = rest; x; x = x->left)
      if (!x->right || x->right == r) x->right = r;
    relinkPosition(head, before, n, copies);
    before = copies;
    n = next;
    if (!n) break;
  }
  return head;
}

int prsEnglishAllDigits(const PhraseNode* phrase) {
  const WordSense* s = firstSense(phrase);
  const EnglishWordInfo* e = s ? prsChosenEnglish(s) : nullptr;
  if (!e || !e->text || !e->text[0]) return 0;
  for (const char* t = e->text; *t; ++t)
    if (*t < '0' || *t > '9') return 0;
  return 1;
}

int prsOneKanji(const PhraseNode* p) {
  const int n = prsContentLength(p);
  if (n < 2) return 0;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(hdlSourceText(p->start, n));
  if (!t || static_cast<int>(std::strlen(reinterpret_cast<const char*>(t))) != n) return 0;
  if (!plat::isSjisKanjiLead(t[0])) return 0;
  for (int i = 2; i < n;) {
    if (t[i] == ' ') ++i;
    else if (t[i] == 0x81 && i + 1 < n && t[i + 1] == 0x40) i += 2;  // full-width blank
    else return 0;
  }
  return 1;
}

namespace {

constexpr int kClsNumeral = 24;

// A prefix reading that carries particles, or that has no word after it (本。,
// 本」): a prefix only ever leads the noun it is written before, so it
// cannot head a phrase of its own.
bool strandedPrefix(const PhraseNode* p, const PhraseNode* following) {
  return p->cls == LC_PREFIX && (wordCount(p) > 0 || !following || following->cls == 224);
}

// True when the content of the phrase is written in hiragana only.
bool hiraganaContent(const PhraseNode* p) {
  int n = prsContentLength(p);
  if (n <= 0 || (n & 1)) return false;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(hdlSourceText(p->start, n));
  if (static_cast<int>(std::strlen(reinterpret_cast<const char*>(t))) != n) return false;
  for (int i = 0; i < n; i += 2)
    if (t[i] != 0x82 || t[i + 1] < 0x9F || t[i + 1] > 0xF1) return false;
  return true;
}

// A dictionary numeral met through the kana reading of its kanji (この as 九,
// ひと as 一): numbers in running text come from the numeric recogniser, so
// such a reading is a homograph of a common kana word.
bool kanaNumeral(const PhraseNode* p) {
  return p->cls == kClsNumeral && !(p->flags & PF_LOCT) && hiraganaContent(p);
}

// The bare stem of a サ変 verb before the purpose に of a 連用形 (ファイルには
// read as "to file"): a サ変 verb takes that に after し only, so the stem
// is the noun before a case に.
bool sahenStemPurpose(const PhraseNode* p) {
  return p->cls == 33 && (p->flags & (PF_SAHEN | PF_GOKAN)) == (PF_SAHEN | PF_GOKAN) && wordCount(p) > 0 &&
         p->funcCodes[0] == 0x601;
}

// The bare stem of a サ変 verb before 中 read as the case word "in" (設定中です
// as "is in set"): after a verb stem 中 is the suffix of an action going on
// (0xE014, "setting"), which the position reads too.
bool sahenStemCaseNaka(const PhraseNode* p) {
  if (p->cls != 33 || (p->flags & (PF_SAHEN | PF_GOKAN)) != (PF_SAHEN | PF_GOKAN) || wordCount(p) == 0) return false;
  if (p->funcCodes[0] != 0x135 && p->funcCodes[0] != 0x14F) return false;
  const int end = wordCount(p) > 1 ? p->funcPos[1] : p->end;
  return end == p->funcPos[0] + 2 && std::strncmp(hdlSourceText(p->funcPos[0], 2), "中", 2) == 0;
}

// The bare stem of a サ変 verb before the copula (成功です read as "succeed"):
// the copula follows the verbal noun, not the verb.
bool sahenStemCopula(const PhraseNode* p) {
  return p->cls == 33 && (p->flags & (PF_SAHEN | PF_GOKAN)) == (PF_SAHEN | PF_GOKAN) && wordCount(p) > 0 &&
         (p->funcCodes[0] == 0x7001 || p->funcCodes[0] == 0x7002);
}

// Whether a phrase from this position on reads a か (of a question, a list
// or a choice of clauses).
bool kaFrom(const PhraseNode* pos) {
  int walked = 0;
  for (; pos && walked < kWalkMax; pos = pos->right)
    for (const PhraseNode* a = pos; a && walked < kWalkMax; a = a->left, ++walked)
      for (int i = 0; i < wordCount(a); ++i)
        if (a->funcCodes[i] == 0x407 || a->funcCodes[i] == 0x526 || a->funcCodes[i] == 0x614) return true;
  return false;
}

// The question か (0x614) ending a clause before a comma, with no particle
// after it and no other か later (壊れているか、無効です): that か joins two
// clauses, "or" (0x526), which the position reads too. Before a later か
// the two clauses are the choices of a question (描画するか、空白にするかを
// 指定します "specify whether to draw or leave blank").
bool questionKaBeforeComma(const PhraseNode* p, const PhraseNode* following) {
  const int n = wordCount(p);
  return n >= 2 && p->funcCodes[n - 2] == 0x614 && (p->funcCodes[n - 1] == 0xC01 || p->funcCodes[n - 1] == 0x319) &&
         !kaFrom(following);
}

// A phrase ending in the 、 of a polite request (0x319, as in のほど、よろしく)
// with nothing after it to join: that 、 is the plain comma of the reading
// that ends in 0xC01.
bool danglingRequestComma(const PhraseNode* p) {
  int n = wordCount(p);
  if (n == 0 || p->funcCodes[n - 1] != 0x319) return false;
  const char* t = hdlSourceText(p->funcPos[n - 1], 2);
  return std::strcmp(t, "、") == 0 || std::strcmp(t, "，") == 0;
}

constexpr int kClsInterjection = 160;

// An interjection stands alone: read with particles (これらの as これ + ら
// + の) it is a homograph of a pronoun or noun.
bool interjectionWithParticles(const PhraseNode* p) {
  if (p->cls != kClsInterjection) return false;
  for (int i = 0; i < wordCount(p); ++i)
    if ((p->funcCodes[i] & 0xF00) != 0xC00) return true;
  return false;
}

// Whether function word i of the phrase is polite: the auxiliary ます, or a
// longer function word that ends in ます or ません (なければなりません).
bool politeFuncWord(const PhraseNode* p, int i) {
  constexpr int kPoliteMasu = 0xC001;
  if (p->funcCodes[i] == kPoliteMasu) return true;
  const int end = i + 1 < wordCount(p) ? p->funcPos[i + 1] : p->end;
  const int len = end - p->funcPos[i];
  const char* t = len >= 4 ? hdlSourceText(p->funcPos[i], len) : nullptr;
  if (!t) return false;
  auto endsWith = [&](const char* tail) {
    const int n = static_cast<int>(std::strlen(tail));
    return len >= n && std::strncmp(t + len - n, tail, static_cast<size_t>(n)) == 0;
  };
  return endsWith("ます") || endsWith("ません");
}

// Whether a word (not a symbol: quotes and brackets are passed over) follows
// the phrase.
bool wordFollows(const PhraseNode* following) {
  int steps = 0;
  for (const PhraseNode* q = following; q && steps < kWalkMax; q = q->right, ++steps)
    if (q->cls != 224) return true;
  return false;
}

// A sentence-final particle (ね, な, の, よ: 0x300) is followed by nothing but
// punctuation: a reading that puts one before a further function word
// (面白かったので as の + copula で) or straight before a further word
// (無効な範囲) misses the adnominal or conjunctive form. After the polite
// ます and before a comma and a further word the sentence goes on:
// ありますが、… is the conjunctive "but", not a final が.
bool finalParticleMidSentence(const PhraseNode* p, const PhraseNode* following) {
  int n = wordCount(p);
  bool polite = false;
  for (int i = 0; i < n; ++i) {
    if (politeFuncWord(p, i)) polite = true;
    if (p->funcCodes[i] != 0x300) continue;
    if (i + 1 < n) {
      const int next = p->funcCodes[i + 1];
      if ((next & 0xFF00) != 0xC00) return true;
      if (next == 0xC01 && polite && wordFollows(following)) return true;
    } else if (following && following->cls != 224) {
      return true;
    }
  }
  return false;
}

constexpr int kClsSuffix = 178;
constexpr int kEnglishNoun = 65;  // EPOS of an English noun

// A suffix reading with no word before it to follow (不明な at the start read
// as the suffix of 行方不明): a suffix only ever ends the word it follows.
bool strandedSuffix(const PhraseNode* p, const PhraseNode* previous) {
  return p->cls == kClsSuffix && (!previous || previous->cls == 224);
}

// An adverb reading closed by の (全ての, 多くの read as the adverbs
// "entirely", "mostly"): の makes the word modify the noun after it, which
// the noun or adjective reading of the same word does. After より the adverb
// carries the comparison (より多くの "more") and stays.
bool adverbBeforeNo(const PhraseNode* p, const PhraseNode* previous) {
  if ((p->cls != 48 && p->cls != 26) || wordCount(p) != 1) return false;
  if (p->funcCodes[0] != 0xB01 && p->funcCodes[0] != 0xB02) return false;
  constexpr int kYori = 0x108;  // the case particle より
  for (int i = 0; previous && i < wordCount(previous); ++i)
    if (previous->funcCodes[i] == kYori) return false;
  return true;
}

// Whether a reading of the position (the first one and its alternatives) is
// a noun or an adjective.
bool nounOrAdjectiveReading(const PhraseNode* pos) {
  int steps = 0;
  for (const PhraseNode* a = pos; a && steps < kWalkMax; a = a->left, ++steps)
    if (isNounCls(a->cls) || a->cls == 34) return true;
  return false;
}

// A one-kanji prefix reading without particles among the readings of the
// position (非 before 標準, 全 before ユーザー).
bool kanjiPrefixAt(const PhraseNode* pos) {
  int steps = 0;
  for (const PhraseNode* a = pos; a && steps < kWalkMax; a = a->left, ++steps)
    if (a->cls == LC_PREFIX && wordCount(a) == 0 && prsOneKanji(a)) return true;
  return false;
}

// Whether the phrase is a noun whose text does not begin in hiragana: a
// noun a word written before it can lead in one compound.
bool nounNotInHiragana(const PhraseNode* p) {
  if (!p || !isNounCls(p->cls) || prsContentLength(p) <= 0) return false;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(hdlSourceText(p->start, 2));
  if (!t || !t[0]) return false;
  return !sjisIsHiragana(static_cast<uint16_t>(t[0] << 8 | t[1]));
}

// The noun reading of a kanji that is also a prefix, bare before a noun
// that is not written in hiragana (非標準, 新バージョン, 非 TLS): the kanji
// leads that noun as its prefix. With a particle (非を認める) it is the noun;
// after a bare noun it ends a compound (接続数制限, 作成先ディレクトリ).
bool nounReadingOfPrefix(const PhraseNode* p, const PhraseNode* previous, const PhraseNode* following) {
  if (!isNounCls(p->cls) || p->cls == kClsNumeral || wordCount(p) > 0 || !prsOneKanji(p) || !nounNotInHiragana(following))
    return false;
  return !(previous && isNounCls(previous->cls) && wordCount(previous) == 0);
}

constexpr int kTypeNoAdjective = 20;  // inflection type of an adjective of the の type

// An adjective of the の type without particles among the readings of the
// position (一時 "temporary", 内部 "internal").
bool noAdjectiveAt(const PhraseNode* pos) {
  int steps = 0;
  for (const PhraseNode* a = pos; a && steps < kWalkMax; a = a->left, ++steps)
    if (a->cls == LC_ADJ && wordCount(a) == 0 && a->word && a->word->type == kTypeNoAdjective) return true;
  return false;
}

// Whether the first sense of the phrase's word is a temporal noun used bare
// as an adverbial of the predicate (restriction NO_CASE).
bool adverbialNoun(const PhraseNode* p) {
  constexpr int kNoCase = 27;
  const WordSense* s = firstSense(p);
  for (int i = 0; s && s->restrictions && i < s->restrictionCount; ++i)
    if (s->restrictions[i] == kNoCase) return true;
  return false;
}

// The bare adverbial-noun reading of a word that is also an adjective of
// the の type, written straight before a noun that is not in hiragana
// (一時ファイル, 一時テーブル): the word modifies that noun. Read as the
// adverbial noun it stands apart from the compound and fills a slot of the
// verb (一時 as the subject "once").
bool adverbialNounBeforeNoun(const PhraseNode* p, const PhraseNode* following) {
  return isNounCls(p->cls) && p->cls != kClsNumeral && wordCount(p) == 0 && !(p->flags & PF_LOCT) && adverbialNoun(p) &&
         nounNotInHiragana(following);
}

// A suffix whose English is a noun (先 "destination", 元 "source"): after a
// bare noun it ends that noun's compound as its head (送信先 "transmission
// destination", コピー元ファイル "copy source file").
bool boundNounSuffix(const PhraseNode* p) {
  if (p->cls != kClsSuffix) return false;
  const WordSense* s = firstSense(p);
  const EnglishWordInfo* e = s ? prsChosenEnglish(s) : nullptr;
  return e && e->pos == kEnglishNoun;
}

// Whether the position has a bound-noun suffix reading and the phrase
// before it is a bare noun that the suffix can end (the stem of a サ変 verb
// is its verbal noun: 移動先 "move destination").
bool boundNounSuffixAt(const PhraseNode* pos, const PhraseNode* previous) {
  if (!previous || wordCount(previous) > 0) return false;
  const bool sahenStem = previous->cls == LC_VERB && (previous->flags & (PF_SAHEN | PF_GOKAN)) == (PF_SAHEN | PF_GOKAN);
  if (!sahenStem && (!isNounCls(previous->cls) || previous->cls == kClsNumeral)) return false;
  int steps = 0;
  for (const PhraseNode* a = pos; a && steps < kWalkMax; a = a->left, ++steps)
    if (boundNounSuffix(a)) return true;
  return false;
}

// A reading that gives way to any other reading of its position; `previous`
// and `following` are the phrases around it.
bool misreading(const PhraseNode* p, const PhraseNode* previous, const PhraseNode* following) {
  return strandedPrefix(p, following) || strandedSuffix(p, previous) || kanaNumeral(p) || sahenStemPurpose(p) ||
         sahenStemCaseNaka(p) || sahenStemCopula(p) || questionKaBeforeComma(p, following) ||
         danglingRequestComma(p) || interjectionWithParticles(p) || finalParticleMidSentence(p, following);
}

// から cut into the question か and the plural ら (線から上の, 水からなる):
// ら never follows a particle, so the two are から: the case particle after
// a noun, the conjunctive "because" after a predicate.
void joinKaRa(PhraseNode* p) {
  int kara = (p->cls & 0xF0) == 0x20 && p->cls != 36 ? 0x523 : 0x107;
  for (int i = 0; i + 1 < wordCount(p); ++i)
    if (p->funcCodes[i] == 0x526 && p->funcCodes[i + 1] == 0x310 && p->funcPos[i + 1] == p->funcPos[i] + 2)
      prsMergeFuncWords(p, i, kara);
}

// The か of "or" joins two clauses and takes no particle; before a case or
// binding particle (来るかは, するかを) the clause is an embedded question.
void questionKa(PhraseNode* p) {
  for (int i = 0; i + 1 < wordCount(p); ++i) {
    int next = p->funcCodes[i + 1];
    if (p->funcCodes[i] == 0x526 && next < 0x1000 && ((next & 0xF00) == 0x100 || (next & 0xF00) == 0x200))
      p->funcCodes[i] = 0x614;
  }
}

// 不可 after a verbal noun (利用不可, 書き込み不可の) is the potential and its
// negation in one word: the negation follows it as a word of its own, as ない
// follows でき in 利用できない.
void negationOfFuka(PhraseNode* p) {
  constexpr int kNegation = 0x5001;
  for (int i = 0; i < wordCount(p); ++i) {
    const char* t = p->funcCodes[i] == 0xE00D ? hdlSourceText(p->funcPos[i], 4) : nullptr;
    if (!t || std::strncmp(t, "不可", 4) != 0) continue;
    if (wordCount(p) >= kPhraseFuncMax || (i + 1 < wordCount(p) && p->funcCodes[i + 1] == kNegation)) return;
    for (int k = wordCount(p); k > i + 1; --k) {
      p->funcCodes[k] = p->funcCodes[k - 1];
      p->funcWords[k] = p->funcWords[k - 1];
      p->funcPos[k] = p->funcPos[k - 1];
    }
    p->funcCodes[i + 1] = kNegation;
    p->funcWords[i + 1] = nullptr;
    p->funcPos[i + 1] = p->funcPos[i];
    ++p->funcCount;
    return;
  }
}

// A verbal noun with 可能 or 不可 written straight before a noun, with no
// particle between (遅延可能インデックス, 改行不可空白文字): the compound
// names a kind of that noun, so the potential modifies it as it does with
// の (遅延可能のインデックス); read alone it would be a clause of its own
// joined to what follows.
void potentialBeforeNoun(PhraseNode* p, const PhraseNode* following) {
  constexpr int kPotential = 0xE00E, kImpossible = 0xE00D, kNegation = 0x5001, kNo = 0xB01;
  const int n = wordCount(p);
  if (p->cls != LC_VERB || n == 0 || !nounNotInHiragana(following)) return;
  int last = p->funcCodes[n - 1];
  int at = n - 1;
  if (last == kNegation && n >= 2 && p->funcCodes[n - 2] == kImpossible) at = n - 2;
  else if (last != kPotential) return;
  if (std::strncmp(hdlSourceText(p->funcPos[at], 4), p->funcCodes[at] == kPotential ? "可能" : "不可", 4) == 0 &&
      p->funcPos[at] + 4 == p->end)
    prsPushFuncWord(p, kNo);
}

// Whether the first sense of the phrase's verb takes a required を object.
bool requiredObject(const PhraseNode* p) {
  constexpr int kWo = 258;
  const WordSense* s = firstSense(p);
  for (int i = 0; s && s->caseSlots && i < s->caseSlotCount; ++i) {
    const WordCaseSlot& c = s->caseSlots[i];
    for (int k = 0; c.particles && k < c.particleCount; ++k)
      if (c.particles[k] == kWo && !c.optional) return true;
  }
  return false;
}

// The causative of a verbal noun with an object and no causee in its clause
// (カーソルを点滅させる, プロセスを終了させる, シャットダウンを遅延させる): the
// verbal noun's transitive verb says it (flash the cursor, end the process,
// delay the shutdown), so the causative word leaves the phrase. A causee
// with に (項目を表示させる after ローダに) keeps it.
void causativeOfVerbalNoun(PhraseNode* p) {
  constexpr int kSe = 0x2001, kSase = 0x2002;
  if (p->cls != LC_VERB || !(p->flags & PF_SAHEN) || wordCount(p) == 0 ||
      (p->funcCodes[0] != kSe && p->funcCodes[0] != kSase) || !requiredObject(p))
    return;
  prsRemoveFuncWord(p, 0);
}

void repairFuncWords(PhraseNode* p) {
  joinKaRa(p);
  questionKa(p);
  negationOfFuka(p);
}

}  // namespace

PhraseNode* prsCleanAlternatives(PhraseNode* chain) {
  int seen = 0;
  // Whether the clause so far has a を object and a に phrase.
  bool object = false, dative = false;
  for (PhraseNode* pos = chain; pos && seen < kWalkMax; pos = pos->right, ++seen) {
    eachPhrase(pos, repairFuncWords);
    if (object && !dative) eachPhrase(pos, causativeOfVerbalNoun);
    // A verb closes the clause of its object; a bare verbal-noun stem (特定の)
    // does not. A causee with に may stand before a relative clause (ローダに
    // メニューを起動するための項目を表示させる): only a conjunctive word or a
    // comma ends its reach.
    if (pos->cls == LC_VERB && !(pos->flags & PF_GOKAN)) object = false;
    for (int i = 0; i < wordCount(pos); ++i) {
      const int c = pos->funcCodes[i];
      if (c == 0x102) object = true;
      if (c == 0x103) dative = true;
      if (c == 0xC01 || (c < 0x1000 && ((c & 0xF00) == 0x500 || (c & 0xF00) == 0x600))) dative = false;
    }
    PhraseNode* next = pos->right;
    // A compound the dictionaries hold whole (利用可能 "available") keeps
    // its own reading.
    bool whole = false;
    eachAlternative(pos, [&](PhraseNode* a) { whole = whole || (a->cls != LC_VERB && wordCount(a) == 0); });
    if (!whole)
      eachAlternative(pos, [&](PhraseNode* a) { potentialBeforeNoun(a, a->right && a->right != next ? a->right : next); });
  }
  PhraseNode* head = chain;
  PhraseNode* before = nullptr;
  int walked = 0;
  for (PhraseNode* pos = chain; pos && walked < kWalkMax; ++walked) {
    PhraseNode* next = pos->right;
    if (pos->partObject) {
      before = pos;
      pos = next;
      continue;
    }
    auto after = [&](const PhraseNode* a) { return a->right && a->right != next ? a->right : next; };
    bool nounOrAdjective = nounOrAdjectiveReading(pos);
    bool prefixHere = kanjiPrefixAt(pos);
    bool boundNounHere = boundNounSuffixAt(pos, before);
    bool noAdjectiveHere = noAdjectiveAt(pos);
    auto misread = [&](const PhraseNode* a) {
      return misreading(a, before, after(a)) || (nounOrAdjective && adverbBeforeNo(a, before)) ||
             (prefixHere && nounReadingOfPrefix(a, before, after(a))) || (boundNounHere && !boundNounSuffix(a)) ||
             (noAdjectiveHere && adverbialNounBeforeNoun(a, after(a)));
    };
    // A misread first reading is replaced by the first single-phrase reading
    // that is not misread.
    if (misread(pos)) {
      int steps = 0;
      for (PhraseNode* a = pos->left; a && steps < kWalkMax; a = a->left, ++steps) {
        if (misread(a)) continue;
        if (!singlePhrase(a, next)) break;
        a->right = next;
        relinkPosition(head, before, pos, a);
        pos = a;
        break;
      }
    }
    // A し form before a word of JSPEC 0x7010 leaves the chain.
    if (before && next && prsJspec(pos) == 0x7011 && prsJspec(next) == 0x7010) {
      int n = wordCount(pos);
      if (n > 0 && pos->funcCodes[n - 1] == 0xC01) --n;
      if ((n == 0 && (pos->connForm & 2)) || (n > 0 && pos->funcCodes[n - 1] == 0x521)) {
        relinkPosition(head, before, pos, next);
        pos = next;
        continue;
      }
    }
    bool dekiru = std::strncmp(hdlSourceText(pos->start, 6), "できる", 6) == 0;
    bool firstUnknown = (pos->flags & PF_UNKNOWN) != 0;
    PhraseNode* keptBefore = pos;
    int steps = 0;
    for (PhraseNode* a = pos->left; a && steps < kWalkMax; ++steps) {
      PhraseNode* following = a->left;
      int first = wordCount(a) > 0 ? a->funcCodes[0] : -1;
      int second = wordCount(a) > 1 ? a->funcCodes[1] : -1;
      bool drop = dekiru && wordCount(a) > 0 && a->funcPos[0] == a->start + 2;
      if (!firstUnknown && (a->flags & PF_UNKNOWN)) drop = true;
      if (prsJspec(a) == 0x102 && first == 0x201) drop = true;
      if (misread(a)) drop = true;
      if (isNounCls(a->cls) && (a->flags & PF_LOCT)) {
        if (first == 0x158 && prsEnglishAllDigits(a)) drop = true;
        if (semMatch(SEM_TIM, firstCategory(a)) > 0 &&
            (first == 0x92B || ((a->flags & PF_NI_MARK) && second == 0x92B)))
          drop = true;
      }
      if (drop) keptBefore->left = following;
      else keptBefore = a;
      a = following;
    }
    // The bound noun is read as the noun that heads the compound.
    if (boundNounHere) {
      steps = 0;
      for (PhraseNode* a = pos; a && steps < kWalkMax; a = a->left, ++steps)
        if (boundNounSuffix(a)) a->cls = LC_NOUN;
    }
    before = pos;
    pos = next;
  }
  return head;
}

const WordNode* prsVerbalNounVerb(int start) {
  for (int i = 1; i <= kVerbalNounMax; ++i) {
    const DoneVerb& d = gVerbalNouns[(gVerbalNounNext - i + kVerbalNounMax) % kVerbalNounMax];
    if (d.verb && d.start == start) return d.verb;
  }
  return nullptr;
}

const WordNode* prsDoneVerb(int start) {
  for (int i = 1; i <= kDoneVerbMax; ++i) {
    const DoneVerb& d = gDoneVerbs[(gDoneVerbNext - i + kDoneVerbMax) % kDoneVerbMax];
    if (d.verb && d.start == start) return d.verb;
  }
  return nullptr;
}
