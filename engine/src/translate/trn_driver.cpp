// The translate-range driver: one byte range of the prepared text through the
// morphology, the forced boundaries, protected text and the template, then
// the later stages, all under one recovery point.
#include <cstring>

#include "engine/err.h"
#include "engine/gen.h"
#include "engine/mem.h"
#include "engine/mor_lattice.h"
#include "engine/mor_wordlist.h"
#include "engine/out.h"
#include "engine/prs.h"
#include "engine/prs_search.h"
#include "engine/tpl.h"
#include "engine/trn.h"
#include "platform/sjis.h"

TrnDriverState gTrnDriver = {0, 0, {-1}, 0, {}, 0, nullptr, {-1}, 0};

namespace {

TrnStages gStages = {nullptr, nullptr};
void (*gWorkReleasedHook)() = nullptr;

// Everything that points into working memory goes with it.
void onWorkReleased() {
  poolReset();
  outDetachAll();
  gTrnDriver.lastChain = nullptr;
  gTrnInput.templateChain = nullptr;
  if (gWorkReleasedHook) gWorkReleasedHook();
}


// Whether some word of the block has text.
bool hasContent(const TrnResult* r) {
  for (int i = 0; i < r->wordCount; ++i)
    if (r->words[i].text && r->words[i].text[0]) return true;
  return false;
}

// The source text as the one word under a sentence root.
GenNode* sourceTree(const char* text, int length) {
  char* copy = static_cast<char*>(memWorkAlloc(length + 1));
  std::memcpy(copy, text, static_cast<size_t>(length));
  copy[length] = 0;
  GenNode* root = genNewNode();
  root->kind = GEN_ROOT;
  GenNode* w = genNewNode();
  w->kind = GEN_WORD_NONE;
  w->text = copy;
  genAppendChild(w, root);
  return root;
}

int gBoundaryCount = 0;


void clearBoundaries() {
  gBoundaryCount = 0;
  gTrnDriver.boundaries[0] = -1;
}

// The word of a phrase, when it is a decoded dictionary word: the word-list
// stand-in of the morphology hands out words of another shape.
WordNode* dictionaryWord(const PhraseNode* p) {
  if (!p || !p->word) return nullptr;
  const MorDicHooks* list = morWordListHooks();
  if (list && morDicHooks().lookup == list->lookup) return nullptr;
  return p->word;
}

EnglishWordInfo* firstEquivalent(const PhraseNode* p) {
  WordNode* w = dictionaryWord(p);
  if (!w || w->senseCount <= 0 || !w->senses) return nullptr;
  const WordSense& s = w->senses[0];
  if (s.translationCount <= 0 || !s.translations) return nullptr;
  const WordTranslation& t = s.translations[0];
  if (t.wordCount <= 0 || !t.words) return nullptr;
  return t.words[0].info;
}

// The phrase word's first equivalent made the word's own, for a change: the
// senses, translation and words above it may be the dictionary's kept
// decoding, which later sentences read.
EnglishWordInfo* ownFirstEquivalent(const PhraseNode* p) {
  if (!firstEquivalent(p)) return nullptr;
  WordNode* w = dictionaryWord(p);
  WordSense* senses = memWorkCopy(w->senses, w->senseCount);
  WordTranslation* translations = memWorkCopy(senses[0].translations, senses[0].translationCount);
  WordEnglish* words = memWorkCopy(translations[0].words, translations[0].wordCount);
  words[0].info = memWorkCopy(words[0].info, 1);
  translations[0].words = words;
  senses[0].translations = translations;
  w->senses = senses;
  return words[0].info;
}

const char* phraseText(const PhraseNode* p) {
  if (EnglishWordInfo* e = firstEquivalent(p)) return e->text;
  if (!p->word) return "";
  if (!dictionaryWord(p)) return morListWordOf(p->word)->head;
  return p->word->head;
}

// Until the analysis stage exists: one word per phrase of the chain, its
// first equivalent (or head word), under a sentence root.
GenNode* interimTree(PhraseNode* chain) {
  GenNode* root = genNewNode();
  root->kind = GEN_ROOT;
  for (PhraseNode* p = chain; p; p = p->right) {
    GenNode* w = genNewNode();
    w->kind = GEN_WORD_NONE;
    const char* t = phraseText(p);
    w->text = t ? t : "";
    genAppendChild(w, root);
  }
  return root;
}

void fitNode(PhraseNode* p, bool* allBlank) {
  p->flags |= PF_BLANK_TRIMMED;
  int t = trnTrimBlanks(gTrnInput.sourceCopy, p->start, p->end);
  if (t <= p->start) {
    *allBlank = true;
    return;
  }
  *allBlank = false;
  p->end = static_cast<int16_t>(t);
  for (int i = 0; i < gTrnInput.slotCount; ++i) {
    if (t == gTrnInput.slotEnds[i]) {
      // The 16-bit field after the class holds the template slot index.
      p->reserved2 = static_cast<uint16_t>(i);
      p->flags |= PF_TEMPLATE_SLOT;
      break;
    }
  }
}

void fitAlternatives(PhraseNode* p) {
  for (PhraseNode* a = p->left; a; a = a->left) {
    for (PhraseNode* r = a; r; r = r->right) {
      bool blank;
      fitNode(r, &blank);
    }
  }
}

bool isBlankAt(const char* s, int i, int to) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  if (b <= 0x20) return true;
  return b == 0x81 && i + 1 < to && static_cast<unsigned char>(s[i + 1]) == 0x40;
}

void bracketBoundaries() {
  const char* s = gTrnInput.sourceCopy;
  int n = gTrnInput.sourceLength;
  int i = 0;
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    bool asciiOpen = b == '(';
    bool wideOpen = b >= 0x80 && i + 1 < n && std::memcmp(s + i, "（", 2) == 0;
    if (!asciiOpen && !wideOpen) {
      i += b >= 0x80 ? 2 : 1;
      continue;
    }
    int o = i;
    bool met = wideOpen;
    int j = o + (wideOpen ? 2 : 1);
    int closer = -1;
    bool asciiClose = false;
    while (j < n) {
      unsigned char c = static_cast<unsigned char>(s[j]);
      if (c == ')') {
        closer = j;
        asciiClose = true;
        break;
      }
      if (c >= 0x80) {
        if (j + 1 < n && std::memcmp(s + j, "）", 2) == 0) {
          closer = j;
          met = true;
          break;
        }
        met = true;
        j += 2;
      } else {
        ++j;
      }
    }
    if (closer < 0) return;
    if (met) {
      if (asciiOpen) {
        if (o >= 1) trnAddBoundary(o);
        trnAddBoundary(o + 1);
      }
      if (asciiClose) {
        if (closer >= 1) trnAddBoundary(closer);
        trnAddBoundary(closer + 1);
      }
    }
    // The scan goes on at the closer itself, which is no opener.
    i = closer;
    i += static_cast<unsigned char>(s[i]) >= 0x80 ? 2 : 1;
  }
}

int runRange(int start, int length, TrnResult** parts, int partCount, int mode, TrnResult** resultOut) {
  int partsPresent = partCount > 0;
  int templateMerged = 0;
  gTrnDriver.savedStart = start;
  gTrnDriver.savedLength = length;
  memSetFailHandler(errNoMemory);

  ::start(start, length, mode);
  for (int i = 0; i < partCount; ++i) {
    TrnResult* part = parts ? parts[i] : nullptr;
    if (!part || part->rangeStart < start || part->rangeStart >= start + length) continue;
    PrsNode* node = part->analysis;
    if (node) {
      node->partText = part->partText;
      node->phrase.start = part->rangeStart;
      node->phrase.end = static_cast<int16_t>(part->rangeStart + part->rangeLength);
    }
    if (set_part(part->rangeStart, part->rangeLength, node, &part->endInfo) < 0) {
      memSetFailHandler(nullptr);
      return -4001;
    }
  }

  if (gTrnInput.marks) {
    clearBoundaries();
    for (int i = 0; i < gTrnInput.marks->count && i < kTrnMarkMax; ++i) {
      const TrnMark& k = gTrnInput.marks->marks[i];
      if (k.start >= 0 && k.start < 32767) trnAddBoundary(k.start);
      int after = k.end + 1;
      if (after >= 0 && after < 32767) trnAddBoundary(after);
    }
  }
  if (gTrnInput.slotCount > 0) {
    for (int i = 0; i < gTrnInput.slotCount; ++i) trnAddBoundary(gTrnInput.slotEnds[i]);
    const char* s = gTrnInput.sourceCopy;
    for (int i = 0; i < gTrnInput.sourceLength; ++i) {
      if (s[i] != ' ') continue;
      int j = i;
      while (j < gTrnInput.sourceLength && s[j] == ' ') ++j;
      if (j < gTrnInput.sourceLength) trnAddBoundary(j);
      i = j;
    }
  }
  bracketBoundaries();
  static const char* const kRules[][2] = {
      {"付", "文書"}, {"付け", "文書"}, {"だって", "ほし"}, {"だって", "欲し"}, {"が", "たくさん"},
      {"時間", "に"}, {"時間", "で"},   {"「", ""},         {"『", ""},
  };
  for (const auto& r : kRules) trnAddBoundaryAfter(r[0], r[1]);
  if (gTrnDriver.boundaries[0] != -1) {
    std::memcpy(gTrnDriver.lastMarked, gTrnDriver.boundaries, sizeof gTrnDriver.boundaries);
    ++gTrnDriver.markCalls;
    morMarkChars(gTrnDriver.boundaries);
  }
  clearBoundaries();

  MorphEndInfo end{};
  PhraseNode* chain = morBuildTree(&end);
  trnRestoreProtected(chain);
  if (gTrnInput.slotCount > 0 && !gTrnInput.templateChain)
    gTrnInput.templateChain = tplBuildSlots(trnGetTemplate());  // freed with an earlier fatal error
  if (gTrnInput.templateChain) {
    templateMerged = 1;
    chain = trnMergeTemplate(chain, gTrnInput.templateChain);
  }
  gTrnDriver.lastChain = chain;

  PrsNode* analysis = nullptr;
  GenNode* tree = nullptr;
  if (gStages.analyze) {
    analysis = gStages.analyze(chain, mode, partsPresent, templateMerged, gTrnInput.marks);
    if (!analysis) {
      memSetFailHandler(nullptr);
      return -1003;
    }
    if (gStages.generate) {
      tree = gStages.generate(analysis);
      if (!tree) {
        memSetFailHandler(nullptr);
        return -1003;
      }
    }
  } else {
    tree = interimTree(chain);
  }
  TrnResult* result = outBuildResult(tree, 0);
  // A generation that says nothing (a lone noun, numeral, particle or
  // bracket) would give empty English with success: the phrases' own words
  // stand in, and failing those the source text itself.
  if (result && gStages.analyze && !hasContent(result)) {
    outFreeResult(result);
    tree = interimTree(chain);
    result = outBuildResult(tree, 0);
    if (result && !hasContent(result)) {
      outFreeResult(result);
      tree = sourceTree(gTrnInput.sourceCopy + start, length);
      result = outBuildResult(tree, 0);
    }
  }
  if (!result) {
    memSetFailHandler(nullptr);
    return -1003;
  }
  result->rangeStart = static_cast<short>(start);
  result->rangeLength = static_cast<short>(length);
  result->templateFlag = (gTrnInput.templateChain || (mode & 15) == 14) ? 1 : 0;
  result->analysisNumber = 0;
  result->mode = static_cast<short>(mode);
  result->endInfo = end;
  result->analysis = analysis;
  result->englishTree = tree;
  memSetFailHandler(nullptr);
  *resultOut = result;
  return 0;
}

}  // namespace

// Working memory past its limit ends the running search; its wholesale free
// resets the analysis pools.
void trnInstallHooks() {
  gWorkMemory.resetPools = onWorkReleased;
  gWorkMemory.exhaustBudget = prsExhaustBudget;
}

void trnSetWorkReleasedHook(void (*hook)()) { gWorkReleasedHook = hook; }

TrnStages trnSetStages(const TrnStages& stages) {
  TrnStages old = gStages;
  gStages = stages;
  return old;
}

const TrnStages& trnStages() { return gStages; }

int trnAddBoundary(int position) {
  short* list = gTrnDriver.boundaries;
  int i = 0;
  while (i < gBoundaryCount && list[i] < position) ++i;
  if (i < gBoundaryCount && list[i] == position) return 0;
  if (gBoundaryCount >= kTrnBoundaryMax - 1) {
    ++gTrnDriver.boundariesDropped;
    return -1;
  }
  std::memmove(list + i + 1, list + i, sizeof(short) * static_cast<size_t>(gBoundaryCount - i));
  list[i] = static_cast<short>(position);
  list[++gBoundaryCount] = -1;
  return 0;
}

int trnAddBoundaryAfter(const char* word, const char* next) {
  const char* s = gTrnInput.sourceCopy;
  int n = gTrnInput.sourceLength;
  int w = static_cast<int>(std::strlen(word));
  int k = next ? static_cast<int>(std::strlen(next)) : 0;
  if (w == 0) return 0;
  for (int i = 0; i + w <= n;) {
    if (std::memcmp(s + i, word, static_cast<size_t>(w)) != 0) {
      ++i;
      continue;
    }
    int after = i + w;
    if (k == 0 || (after + k <= n && std::memcmp(s + after, next, static_cast<size_t>(k)) == 0)) trnAddBoundary(after);
    i = after;
  }
  return 0;
}

int trnTrimBlanks(const char* text, int from, int to) {
  int lastEnd = from;
  int i = from;
  while (i < to) {
    int step = plat::isSjisLeadOrHigh(static_cast<unsigned char>(text[i])) && i + 1 < to ? 2 : 1;
    if (!isBlankAt(text, i, to)) lastEnd = i + step;
    i += step;
  }
  return lastEnd < to ? lastEnd : to;
}

void trnRestoreProtected(PhraseNode* chain) {
  if (gTrnInput.protectedCount <= 0) return;
  gTrnDriver.restoreUsed = 0;
  for (PhraseNode* p = chain; p; p = p->right) {
    for (int r = 0; r < gTrnInput.protectedCount; ++r) {
      const TrnProtected& range = gTrnInput.protectedRanges[r];
      int contentEnd = p->funcCount > 0 ? p->funcPos[0] : p->end;
      int t = trnTrimBlanks(gTrnInput.sourceCopy, p->start, contentEnd);
      if (t <= p->start) t = p->start + 1;
      if (p->start < range.start || t > range.stop) continue;
      EnglishWordInfo* e = firstEquivalent(p);
      if (!e) continue;
      int copy = t - p->start;
      if (e->text) {
        int current = tplTrimEnd(e->text, static_cast<int>(std::strlen(e->text)));
        if (current > copy) copy = current;
      }
      // Never past the protected stretch (a longer equivalent would pull in the
      // source text after it), the copied source or the pool.
      if (copy > range.stop - p->start) copy = range.stop - p->start;
      if (copy > gTrnInput.sourceLength - p->start) copy = gTrnInput.sourceLength - p->start;
      if (copy > kTrnRestorePool - 1 - gTrnDriver.restoreUsed) copy = kTrnRestorePool - 1 - gTrnDriver.restoreUsed;
      if (copy <= 0) continue;
      char* dest = gTrnDriver.restorePool + gTrnDriver.restoreUsed;
      std::memcpy(dest, gTrnInput.sourceCopy + p->start, static_cast<size_t>(copy));
      dest[copy] = 0;
      gTrnDriver.restoreUsed += copy + 1;
      e = ownFirstEquivalent(p);
      e->text = dest;
    }
  }
}

PhraseNode* trnMergeTemplate(PhraseNode* chain, PhraseNode* templateChain) {
  if (!templateChain) return chain;
  templateChain->flags |= PF_TEMPLATE_CHAIN;
  if (!chain || (!chain->right && chain->end == 0)) return templateChain;
  PhraseNode* head = nullptr;
  PhraseNode* last = nullptr;
  for (PhraseNode* p = chain; p;) {
    PhraseNode* next = p->right;
    if (p == templateChain) break;  // already merged by an earlier range
    bool blank;
    fitNode(p, &blank);
    if (blank) {
      if (last) last->right = next;
    } else {
      fitAlternatives(p);
      if (!head) head = p;
      last = p;
    }
    p = next;
  }
  if (!last) return templateChain;
  last->right = templateChain;
  return head;
}

int trnFreeWork() {
  trnInstallHooks();
  memWorkFree();
  return 0;
}

int trnTranslateRange(const char*, int start, int length, TrnResult** parts, int partCount, int mode,
                      TrnResult** resultOut) {
  trnInstallHooks();
  if (resultOut) *resultOut = nullptr;
  if (!resultOut || start < 0 || length < 0 || partCount < 0 || partCount > kTrnPartMax) return -1003;
  // The boundary list may already hold the positions of a restored analysis
  // state: it is consumed by this translation, not emptied before it.
  bool returned = false;
  int rc = errRecover([&] {
    int r = runRange(start, length, parts, partCount, mode, resultOut);
    returned = true;
    return r;
  });
  if (!returned) {
    // A fatal error: working memory (and with it every analysis of this text)
    // is gone; results made before it keep their words but lose their links.
    memWorkFree();
  }
  // Whatever path the range took, no forced boundary outlives it.
  clearBoundaries();
  memSetFailHandler(nullptr);
  return rc;
}

void trnClearBoundaries() { clearBoundaries(); }
