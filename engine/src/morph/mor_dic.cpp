// The morphology's words from the engine's open dictionaries: prefix look-up
// and decoding for the lattice, chains of equal readings, the cell lists of
// category-coded words, the template words and the words made for phrases
// that no dictionary holds.
#include "engine/mor_dic.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/dic.h"
#include "engine/mem.h"
#include "engine/mor.h"
#include "engine/mor_kana.h"
#include "engine/rec.h"
#include "engine/val.h"
#include "engine/wordnode.h"

namespace {

// Vocabulary codes the made words carry, looked up once.
struct Codes {
  short engNoun, engVerb, engAdj, engAdverb;
  short caseGa, caseWo;
  short posNoun;  // code of the part of speech 名詞 (value 4)
  short featPlaceName;
};

int valueOfKind(int kind, const char* name) {
  for (int id = 0; id < kValueCount; ++id) {
    const ValueDef& v = kValueDefs[id];
    if (v.kind != kind) continue;
    if ((v.jname && std::strcmp(v.jname, name) == 0) || (v.cname && std::strcmp(v.cname, name) == 0)) return id;
  }
  return -1;
}

const Codes& codes() {
  static const Codes c = [] {
    Codes k{};
    k.engNoun = static_cast<short>(valCanonical(1139));
    k.engVerb = static_cast<short>(valCanonical(1140));
    k.engAdj = static_cast<short>(valCanonical(1141));
    k.engAdverb = static_cast<short>(valCanonical(1142));
    const int ga = valueOfKind(VAL_KIND_CASE, "が"), wo = valueOfKind(VAL_KIND_CASE, "を");
    k.caseGa = static_cast<short>(ga >= 0 ? valCanonical(ga) : 257);
    k.caseWo = static_cast<short>(wo >= 0 ? valCanonical(wo) : 258);
    k.posNoun = static_cast<short>(valCanonical(4));
    k.featPlaceName = static_cast<short>(valCanonical(169));
    return k;
  }();
  return c;
}

// ---- The look-up ----

// The prefix scan in progress (one at a time, as the dictionary set allows).
DicPrefixScan gScan;

// A one-hiragana key that is only another spelling of a word written
// otherwise (き for 着る, で for 出る, て for 手): such a key matches inside
// almost every stretch of kana (検索できない would read 検索で + 着ない), so
// it does not make a word; the word is found under its own head.
// head: the word's head text, or at least its first three bytes.
bool kanaSpellingOfOne(const unsigned char* text, int keyLength, const unsigned char* head) {
  if (!jdcKeyIsOneHiragana(text, keyLength)) return false;
  return !(head[0] == text[0] && head[1] == text[1] && head[2] == 0);
}
bool kanaSpellingOfOne(const unsigned char* text, int keyLength, const WordNode* w) {
  return kanaSpellingOfOne(text, keyLength, reinterpret_cast<const unsigned char*>(w->head));
}

// Gives a record's handle back, and its bytes when they are the last ones
// read.
void releaseRecord(RecHandle* r) {
  if (!r) return;
  unsigned char* bytes = r->bytes;
  const unsigned used = r->usedLen;
  recFree(r);
  if (bytes && bytes + used == recGetCursor()) recSetCursor(bytes);
}

// Whether a kept decoding of `known` bytes would be taken whole at `at`
// (keptFitting's test without the handle).
bool keptFitsAt(int known, const unsigned char* at, int avail) {
  if (avail <= 0 || (reinterpret_cast<uintptr_t>(at) & 7) != 0) return false;
  if (known < 0 || known >= avail || known > 65536) return false;
  return ((known + (kMemAlign - 1)) & ~(kMemAlign - 1)) <= avail;
}

// The record's kept decoding as a decoding at `at` uses it: only with some
// room left in the arena (avail) and `at` aligned. known: the one the scan
// found for it, if any, and its epoch.
const RecKept* keptAt(RecHandle* r, const unsigned char* at, int avail, const RecKept* known = nullptr,
                      unsigned epoch = 0) {
  if (avail <= 0 || (reinterpret_cast<uintptr_t>(at) & 7) != 0) return nullptr;
  return known ? recKeptOfKnown(r, known, epoch) : recKeptOf(r);
}

// Decodes the record at the arena's free end (at) and moves the arena over
// the decoded bytes; kept is keptAt's answer for it there. False when they
// do not fit (the handle then goes back, unless the arena itself refused).
bool decodeIntoArena(RecHandle* r, unsigned char* at, WordNode** w, const RecKept* kept) {
  const int avail = memAvail();
  // A kept decoding that would go straight into the arena (some room left,
  // `at` aligned, the decoding shorter than the room) is shared: only the
  // word itself is taken, its senses and equivalents stay the kept ones.
  const int known = kept && static_cast<int>(kept->blobLength) < avail ? static_cast<int>(kept->blobLength) : -1;
  if (known >= 0) {
    if (known > 65536) {
      releaseRecord(r);
      return false;
    }
    // The word fills the memory whole: it is taken without clearing.
    if (memAllocKeep(static_cast<unsigned>(sizeof(WordNode))) != at) return false;
    *w = reinterpret_cast<WordNode*>(at);
    recShareKept(r, kept, *w);
    return true;
  }
  unsigned char* end = avail > 0 ? recToWordNode(r, at, avail, w) : nullptr;
  if (!end || !*w) {  // the arena is full: no further words at this cell
    releaseRecord(r);
    return false;
  }
  // The decoded bytes are already in place: the arena moves over them
  // without clearing them.
  const size_t used = static_cast<size_t>(end - at);
  if (used > 65536) {
    releaseRecord(r);
    return false;
  }
  return memAllocKeep(static_cast<unsigned>(used)) == at;
}

// The kept decoding (keptAt's answer at `at`) when decodeIntoArena would
// surely take it whole at `at`: read in place, it tells whether the word
// makes a node before anything is copied (a good part of the words found
// make none).
const WordNode* keptFitting(const RecKept* kept, const unsigned char* at, int avail) {
  if (!kept || !keptFitsAt(static_cast<int>(kept->blobLength), at, avail)) return nullptr;
  return static_cast<const WordNode*>(recKeptBlob(kept));
}

// The kept decoding of the pending hit lookup gave last, for pendingWord:
// valid while recKeptEpoch() returns epoch.
struct PendingKept {
  const RecHandle* record = nullptr;
  const RecKept* kept = nullptr;
  unsigned epoch = 0;
};
PendingKept gPendingKept;

// A hit of the current scan for `w`: decoded in the arena (`word`), or kept
// and still to be decoded from `pending`.
int setHit(MorDicHit* hit, const WordNode* w, WordNode* word, RecHandle* pending) {
  hit->keyLength = gScan.matched;
  hit->cls = w->pos;
  hit->infType = w->type;
  hit->slot = gScan.slot;
  hit->word = word;
  hit->pending = pending;
  return 1;
}

struct PassOverContext {
  const unsigned char* text;
  MorDicScan* scan;
  // The arena's free end and room, which stay as they are while the
  // dictionaries are searched.
  const unsigned char* at;
  int avail;
};

// The records lookup would read only to give them back: a kept decoding
// that fits the arena (read in place by keptFitting) of a one-kana
// spelling, or a hit the scan's caller says makes no node. Only the kept
// decoding's first line is read, not the word.
bool passOverKept(const RecKept* kept, int matched, void* ctx) {
  const auto& p = *static_cast<const PassOverContext*>(ctx);
  if (!keptFitsAt(static_cast<int>(kept->blobLength), p.at, p.avail)) return false;
  if (kanaSpellingOfOne(p.text, matched, kept->headStart)) return true;
  if (!p.scan->passOver) return false;
  MorDicHit hit{};
  hit.keyLength = matched;
  hit.cls = kept->pos;
  hit.infType = kept->type;
  hit.slot = gScan.slot;
  return p.scan->passOver(&hit, p.scan->passOverCtx) != 0;
}

int lookup(const unsigned char* text, int length, MorDicScan* scan, MorDicHit* hit) {
  if (!scan->started) gScan.matched = 0;  // a new scan
  PassOverContext passOver{text, scan, static_cast<const unsigned char*>(memMark()), memAvail()};
  // The scan asks passOverKept while this call runs, and nothing after it.
  struct Filter {
    explicit Filter(PassOverContext* p) {
      gScan.inner.passOver = passOverKept;
      gScan.inner.passOverCtx = p;
      // With this much room any kept decoding of at most 64K bytes fits,
      // and a one-kana spelling of it is passed over (kanaSpellingOfOne).
      gScan.inner.passOverOtherSpellings =
          p->avail >= 65536 + kMemAlign && (reinterpret_cast<uintptr_t>(p->at) & 7) == 0;
    }
    ~Filter() {
      gScan.inner.passOver = nullptr;
      gScan.inner.passOverCtx = nullptr;
      gScan.inner.passOverOtherSpellings = false;
    }
  } filter(&passOver);
  for (;;) {
    RecHandle* r = dicLookupLongest(text, length, &gScan);
    if (!r) return 0;
    // Decoded at the arena's free end; the arena then moves over it.
    auto* at = static_cast<unsigned char*>(memMark());
    const int avail = memAvail();
    const RecKept* keptRecord = keptAt(r, at, avail, gScan.inner.kept, gScan.inner.keptEpoch);
    if (const WordNode* kept = keptFitting(keptRecord, at, avail)) {
      if (kanaSpellingOfOne(text, gScan.matched, kept)) {
        releaseRecord(r);
        continue;
      }
      gPendingKept = PendingKept{r, keptRecord, recKeptEpoch()};
      return setHit(hit, kept, nullptr, r);
    }
    WordNode* w = nullptr;
    if (!decodeIntoArena(r, at, &w, keptRecord)) return 0;
    if (!w->head || kanaSpellingOfOne(text, gScan.matched, w)) {
      memRelease(at);
      releaseRecord(r);
      continue;
    }
    return setHit(hit, w, w, nullptr);
  }
}

void pendingWord(MorDicHit* hit, int keep) {
  RecHandle* r = hit->pending;
  hit->pending = nullptr;
  hit->word = nullptr;
  if (!r) return;
  const PendingKept pending = gPendingKept;
  gPendingKept = PendingKept{};
  if (!keep) {
    releaseRecord(r);
    return;
  }
  auto* at = static_cast<unsigned char*>(memMark());
  const int avail = memAvail();
  // The decoding lookup found for the hit, while it is still the record's.
  const RecKept* kept = keptAt(r, at, avail, pending.record == r ? pending.kept : nullptr, pending.epoch);
  WordNode* w = nullptr;
  if (decodeIntoArena(r, at, &w, kept)) hit->word = w;
}

void chainWord(WordNode* tail, WordNode* word) {
  if (tail && word) tail->next = word;
}

WordNode* pushCategoryWord(WordNode* list, WordNode* word) {
  if (!word) return list;
  word->categoryLink = list;
  return word;
}

// ---- Copies ----

struct Bump {
  unsigned char* at;
  unsigned char* end;
};

void* bumpAlloc(void* ctx, unsigned bytes) {
  auto* b = static_cast<Bump*>(ctx);
  uintptr_t p = (reinterpret_cast<uintptr_t>(b->at) + 7) & ~uintptr_t{7};
  if (p + bytes > reinterpret_cast<uintptr_t>(b->end)) return nullptr;
  b->at = reinterpret_cast<unsigned char*>(p + bytes);
  std::memset(reinterpret_cast<void*>(p), 0, bytes);
  return reinterpret_cast<void*>(p);
}

void* arenaAlloc(void*, unsigned bytes) { return memAlloc(bytes); }

struct Copier {
  void* (*alloc)(void*, unsigned);
  void* ctx;
  bool failed = false;

  template <typename T>
  T* array(const T* from, int n) {
    if (!from || n <= 0 || failed) return nullptr;
    auto* t = static_cast<T*>(alloc(ctx, static_cast<unsigned>(sizeof(T) * static_cast<size_t>(n))));
    if (!t) {
      failed = true;
      return nullptr;
    }
    std::memcpy(static_cast<void*>(t), from, sizeof(T) * static_cast<size_t>(n));
    return t;
  }
  const char* text(const char* s) {
    if (!s) return nullptr;
    return array(s, static_cast<int>(std::strlen(s)) + 1);
  }
  short* codes(short* from, short n) { return array(from, n); }
};

}  // namespace

WordNode* morCopyWord(const WordNode* word, void* (*alloc)(void*, unsigned), void* ctx) {
  if (!word || !alloc) return nullptr;
  Copier c{alloc, ctx};
  WordNode* w = c.array(word, 1);
  if (!w) return nullptr;
  w->next = nullptr;
  w->categoryLink = nullptr;
  w->head = c.text(word->head);
  w->english = c.text(word->english);
  w->senses = c.array(word->senses, word->senseCount);
  if (!w->senses) w->senseCount = 0;
  for (int i = 0; i < w->senseCount && !c.failed; ++i) {
    WordSense& s = w->senses[i];
    s.features = c.codes(s.features, s.featureCount);
    s.restrictions = c.codes(s.restrictions, s.restrictionCount);
    s.caseSlots = c.array(s.caseSlots, s.caseSlotCount);
    for (int k = 0; k < s.caseSlotCount && s.caseSlots && !c.failed; ++k) {
      WordCaseSlot& cs = s.caseSlots[k];
      cs.features = c.codes(cs.features, cs.featureCount);
      cs.particles = c.codes(cs.particles, cs.particleCount);
      cs.restrictions = c.codes(cs.restrictions, cs.restrictionCount);
    }
    s.translations = c.array(s.translations, s.translationCount);
    for (int k = 0; k < s.translationCount && s.translations && !c.failed; ++k) {
      WordTranslation& t = s.translations[k];
      t.restrictions = c.codes(t.restrictions, t.restrictionCount);
      t.words = c.array(t.words, t.wordCount);
      for (int e = 0; e < t.wordCount && t.words && !c.failed; ++e) {
        WordEnglish& we = t.words[e];
        we.generation = c.codes(we.generation, we.generationCount);
        if (we.info) {
          we.info = c.array(we.info, 1);
          if (we.info) {
            we.info->text = c.text(we.info->text);
            we.info->forms = c.text(we.info->forms);
            we.info->withDe = c.text(we.info->withDe);
            we.info->withNi = c.text(we.info->withNi);
          }
        }
      }
    }
  }
  return c.failed ? nullptr : w;
}

// ---- Template words ----

namespace {

const char* const kTemplateKeys[MOR_TPL_COUNT] = {"__unknown_v", "__unknown_a", "__unknown_n", "__unknown_d",
                                                  "__unknown_l"};
struct Templates {
  WordNode* word[MOR_TPL_COUNT] = {};
  void* block[MOR_TPL_COUNT] = {};
};
Templates gTpl;

}  // namespace

void morFreeTemplates() {
  for (int i = 0; i < MOR_TPL_COUNT; ++i) {
    std::free(gTpl.block[i]);
    gTpl.block[i] = nullptr;
    gTpl.word[i] = nullptr;
  }
}

int morLoadTemplates() {
  morFreeTemplates();
  if (!gRecPools.ready && recInitPools() != 0) return 0;
  int found = 0;
  for (int i = 0; i < MOR_TPL_COUNT; ++i) {
    int counter = 0;
    const char* key = kTemplateKeys[i];
    RecHandle* r = dicLookup(-1, reinterpret_cast<const unsigned char*>(key), static_cast<int>(std::strlen(key)),
                             &counter);
    if (!r) continue;
    alignas(8) unsigned char buffer[1024];
    WordNode* w = nullptr;
    if (!recToWordNode(r, buffer, sizeof buffer, &w) || !w) continue;
    // The copy keeps no pointer into the record buffer, which the next
    // analysis reuses.
    constexpr unsigned kBlock = 4096;
    void* block = std::malloc(kBlock);
    if (!block) continue;
    Bump bump{static_cast<unsigned char*>(block), static_cast<unsigned char*>(block) + kBlock};
    WordNode* copy = morCopyWord(w, bumpAlloc, &bump);
    if (!copy) {
      std::free(block);
      continue;
    }
    copy->record = nullptr;
    gTpl.word[i] = copy;
    gTpl.block[i] = block;
    ++found;
  }
  return found;
}

const WordNode* morTemplateWord(int kind) {
  return kind >= 0 && kind < MOR_TPL_COUNT ? gTpl.word[kind] : nullptr;
}

// ---- Words for what the dictionaries do not hold ----

namespace {

char* arenaText(const char* text, int length) {
  if (length < 0) length = 0;
  char* s = static_cast<char*>(memAlloc(static_cast<unsigned>(length + 1)));
  if (!s) return nullptr;
  if (length) std::memcpy(s, text, static_cast<size_t>(length));
  s[length] = 0;
  return s;
}

template <typename T>
T* arenaArray(int n) {
  return static_cast<T*>(memAlloc(static_cast<unsigned>(sizeof(T) * static_cast<size_t>(n))));
}

EnglishWordInfo* englishWord(const char* text, short pos) {
  auto* e = arenaArray<EnglishWordInfo>(1);
  if (e) {
    e->text = text;
    e->pos = pos;
  }
  return e;
}

// The fall-back word built without a template: one sense, one translation.
WordNode* builtWord(int cls, const char* head, const char* english, const NumValue* num) {
  const Codes& k = codes();
  auto* w = arenaArray<WordNode>(1);
  auto* s = arenaArray<WordSense>(1);
  auto* t = arenaArray<WordTranslation>(1);
  if (!w || !s || !t) return nullptr;
  w->head = head;
  w->pos = static_cast<short>(cls);
  w->senseCount = 1;
  w->senses = s;
  s->translationCount = 1;
  s->translations = t;
  auto slots = [&](int n) {
    s->caseSlots = arenaArray<WordCaseSlot>(n);
    if (!s->caseSlots) return false;
    s->caseSlotCount = static_cast<short>(n);
    const short particles[2] = {k.caseGa, k.caseWo};
    for (int i = 0; i < n; ++i) {
      short* p = arenaArray<short>(1);
      if (!p) return false;
      *p = particles[i];
      s->caseSlots[i].particleCount = 1;
      s->caseSlots[i].particles = p;
    }
    return true;
  };
  auto words = [&](int n) {
    t->words = arenaArray<WordEnglish>(n);
    if (t->words) t->wordCount = static_cast<short>(n);
    return t->words != nullptr;
  };
  switch (cls) {
    case LC_VERB:
      if (!slots(2) || !words(3)) return nullptr;
      t->words[0].caseNo = 1;
      t->words[1].info = englishWord(english, k.engVerb);
      t->words[2].caseNo = 2;
      t->head = 1;
      break;
    case LC_ADJ: {
      if (!slots(1) || !words(3)) return nullptr;
      t->words[0].caseNo = 1;
      char* be = arenaText("be", 2);
      t->words[1].info = englishWord(be, k.engVerb);
      t->words[2].info = englishWord(english, k.engAdj);
      t->head = 2;
      break;
    }
    case LC_ADVERB:
      if (!words(1)) return nullptr;
      t->words[0].info = englishWord(english, k.engAdverb);
      break;
    default:
      if (!words(1)) return nullptr;
      t->words[0].info = englishWord(english, k.engNoun);
      if (num && t->words[0].info) {
        t->words[0].info->number = static_cast<short>(valCanonical(num->number));
        if (num->category > 0) {
          short* f = arenaArray<short>(1);
          if (f) {
            *f = static_cast<short>(valCanonical(num->category));
            s->features = f;
            s->featureCount = 1;
          }
        }
      }
      break;
  }
  return w;
}

int templateOf(int cls, const NumValue* num) {
  if (num) return MOR_TPL_NUMERIC;
  switch (cls) {
    case LC_VERB: return MOR_TPL_VERB;
    case LC_ADJ: return MOR_TPL_ADJ;
    case LC_ADVERB: return MOR_TPL_ADVERB;
    default: return MOR_TPL_NOUN;
  }
}

// The English a word of the dictionaries gives first: its first sense's
// head English word.
std::string firstEnglish(const WordNode* w) {
  for (int i = 0; i < w->senseCount && w->senses; ++i) {
    const WordSense& s = w->senses[i];
    for (int k = 0; k < s.translationCount && s.translations; ++k) {
      const WordTranslation& t = s.translations[k];
      if (!t.words || t.head < 0 || t.head >= t.wordCount) continue;
      const EnglishWordInfo* e = t.words[t.head].info;
      if (e && e->text && e->text[0]) return e->text;
    }
  }
  return {};
}

// The English of the first word a dictionary files under exactly this key.
std::string keyEnglish(std::string_view key) {
  int counter = 0;
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  while (RecHandle* r = dicLookup(-1, k, static_cast<int>(key.size()), &counter)) {
    alignas(8) unsigned char buffer[4096];
    WordNode* w = nullptr;
    std::string english;
    if (recToWordNode(r, buffer, sizeof buffer, &w) && w) english = firstEnglish(w);
    releaseRecord(r);
    if (!english.empty()) return english;
  }
  return {};
}

// The English of unknown katakana words, kept while the dictionaries and the
// search start stay the same: the phrase builder asks for the same word
// several times, and a text repeats its words.
struct KanaMemo {
  std::unordered_map<std::string, MorKanaEnglish> english;
  std::string verbText;  // the last romanized verb or adjective, with a small letter
  unsigned generation = 0;
  int start = -1;
};
KanaMemo& gKanaMemo = *new KanaMemo();

// The English of an unknown word's head: a katakana word's from morKanaEnglish,
// else the normalised text. A romanized verb or adjective (ログインする) is
// no name: it keeps a small letter.
const char* unknownEnglish(int cls, const char* text, int length) {
  // The blanks a phrase keeps around its word (ラージオブジェクト before %u)
  // are no part of it.
  std::string_view head(text, static_cast<size_t>(length));
  while (!head.empty() && static_cast<unsigned char>(head.back()) <= ' ') head.remove_suffix(1);
  while (!head.empty() && static_cast<unsigned char>(head.front()) <= ' ') head.remove_prefix(1);
  if (!kanaIsKatakanaWord(head)) return morNormalizeText(text, length);
  KanaMemo& m = gKanaMemo;
  if (m.generation != gRecGeneration || m.start != dicGetSearchStart() || m.english.size() > 4096) {
    m.english.clear();
    m.generation = gRecGeneration;
    m.start = dicGetSearchStart();
  }
  auto it = m.english.find(std::string(head));
  if (it == m.english.end()) {
    MorKanaEnglish e = morKanaEnglish(head, keyEnglish, morKanaIndex());
    if (e.source == MOR_KANA_NONE) e.text = std::string(head);
    it = m.english.emplace(std::string(head), std::move(e)).first;
  }
  const MorKanaEnglish& e = it->second;
  if (e.source != MOR_KANA_NAME || cls == LC_NOUN || e.text.empty()) return e.text.c_str();
  m.verbText = e.text;
  m.verbText[0] = static_cast<char>(m.verbText[0] - 'A' + 'a');
  return m.verbText.c_str();
}

WordNode* madeWord(int cls, const char* text, int length, int trim, int infType, const NumValue* num) {
  if (!text || length < 0) length = 0;
  const int headLength = length >= trim * 2 ? length - trim * 2 : length;
  char* head = arenaText(text ? text : "", headLength);
  // The English of an unknown word is its normalised text (the stem's), or
  // what its katakana tells.
  const char* source =
      num && num->english ? num->english : unknownEnglish(num ? LC_NOUN : cls, text ? text : "", headLength);
  char* english = arenaText(source, static_cast<int>(std::strlen(source)));
  if (!head || !english) return nullptr;
  const WordNode* tpl = morTemplateWord(templateOf(cls, num));
  if (tpl && tpl->senseCount > 0) {
    WordNode* w = morCopyWord(tpl, arenaAlloc, nullptr);
    if (w) {
      w->head = head;
      w->type = static_cast<short>(infType);
      for (int i = 0; i < w->senseCount; ++i) {
        WordSense& s = w->senses[i];
        if (s.translationCount > 0 && s.translations) {
          WordTranslation& t = s.translations[0];
          if (t.head >= 0 && t.head < t.wordCount && t.words) {
            WordEnglish& e = t.words[t.head];
            if (!e.info) e.info = englishWord(english, 0);
            else e.info->text = english;
            if (num && e.info) e.info->number = static_cast<short>(valCanonical(num->number));
          }
        }
        if (num && s.featureCount > 0 && num->category > 0) {
          short* f = arenaArray<short>(1);
          if (f) {
            *f = static_cast<short>(valCanonical(num->category));
            s.features = f;
            s.featureCount = 1;
          }
        }
      }
      return w;
    }
  }
  WordNode* w = builtWord(num ? LC_NOUN : cls, head, english, num);
  if (w) w->type = static_cast<short>(infType);
  return w;
}

WordNode* unknownWord(int cls, const char* text, int length, int trim, int infType, const NumValue* num) {
  return madeWord(cls, text, length, trim, infType, num);
}

WordNode* defaultNoun(const char* text, int length) { return madeWord(LC_NOUN, text, length, 0, 0, nullptr); }

void dropWord(WordNode* word) {
  if (word) releaseRecord(word->record);
}

constexpr MorDicHooks kHooks = {lookup, chainWord, pushCategoryWord, unknownWord, defaultNoun, dropWord, pendingWord};

}  // namespace

const MorDicHooks* morDictionaryHooks() { return &kHooks; }

// ---- The name grammar's dictionary items ----

namespace {

struct NameItem {
  int length;
  int code;
  char english[128];
};
struct NameItems {
  NameItem items[16];
  int count = 0;
  int given = 0;
};
NameItems gNames;

// Appends text to out (NUL ended, at most size bytes), after a blank when out
// already holds a word.
void appendWord(char* out, int size, const char* text) {
  int n = static_cast<int>(std::strlen(out));
  if (n > 100 || !text) return;
  if (n > 0 && n + 1 < size) out[n++] = ' ';
  int k = static_cast<int>(std::strlen(text));
  if (k > size - 1 - n) k = size - 1 - n;
  if (k <= 0) {
    out[n] = 0;
    return;
  }
  std::memcpy(out + n, text, static_cast<size_t>(k));
  out[n + k] = 0;
}

// The items found at the texts looked up so far. A scan's items depend only
// on the first bytes of its text that decided it (DicPrefixScan::examined),
// so a row is keyed by those bytes and serves every text that begins with
// them: the recogniser asks at every cell, and the same few characters
// recur across sentences. A row whose scan read its whole text serves only
// that text. Rows hold while the dictionaries stay the same, each for its
// search start; those of earlier dictionaries are told apart by a stamp, so
// that forgetting costs nothing.
struct NameMemoRow {
  // A key of up to kInlineKey bytes is held in the row (zero-padded), so
  // that a look-up compares it without reading NameMemo::keys; a longer
  // one's bytes are at this place in NameMemo::keys.
  static constexpr int kInlineKey = 8;
  uint64_t key;
  uint32_t hash;
  uint32_t stamp;     // the memo's stamp when the row was written
  uint32_t first;     // its items in NameMemo::items
  uint8_t keyLength;
  uint8_t whole;      // the key is the whole text
  uint8_t count;
  uint8_t start;      // the dictionary search start of the look-up
};
struct NameMemo {
  // Room for the texts of a large corpus: a memo that fills is forgotten
  // whole, and the look-ups made again cost more than the rows (3 MB).
  static constexpr size_t kRows = size_t{1} << 17;
  static constexpr int kMaxKey = 32;  // bytes of text a look-up reads at most
  NameMemoRow table[kRows] = {};      // open addressing
  std::vector<unsigned char> keys;
  std::vector<NameItem> items;
  size_t used = 0;
  // What a look-up asks before it looks for rows, in one cache line for
  // all the lengths it tries: bit n of `lengths` set when a row may have a
  // key of n bytes, and a bit for each row's hash (a few false ones). Keys
  // of two bytes or more go to the line of their first two (hashed), keys
  // of one byte to oneByte. The lines stay in the processor's cache where
  // the rows do not, and most lengths asked for have no row.
  struct alignas(64) KeySet {
    uint64_t lengths;
    uint64_t hashes[7];
    static size_t bit(uint32_t h) { return static_cast<size_t>((uint64_t{(h ^ (h >> 16)) * 2246822519u} * 448) >> 32); }
    bool mayHave(uint32_t h) const {
      const size_t b = bit(h);
      return (hashes[b >> 6] >> (b & 63)) & 1;
    }
    void add(int n, uint32_t h) {
      lengths |= uint64_t{1} << n;
      const size_t b = bit(h);
      hashes[b >> 6] |= uint64_t{1} << (b & 63);
    }
  };
  static constexpr size_t kKeySets = 4096;
  std::vector<KeySet> sets = std::vector<KeySet>(kKeySets);
  KeySet oneByte{};
  static size_t setOf(const unsigned char* text) {
    return (static_cast<unsigned>(text[0] << 8 | text[1]) * 40503u >> 4) & (kKeySets - 1);
  }
  // The line for keys of n bytes, where textSet is the text's line for
  // keys of two bytes or more (null for a text of one byte).
  const KeySet* setFor(int n, const KeySet* textSet) const { return n > 1 ? textSet : &oneByte; }
  uint64_t lengthsFor(const KeySet* textSet) const { return oneByte.lengths | (textSet ? textSet->lengths : 0); }
  uint32_t stamp = 1;
  unsigned generation = 0;
  void forget() {
    if (++stamp == 0) {  // wrapped: rows of old stamps could look live again
      for (NameMemoRow& r : table) r = NameMemoRow{};
      stamp = 1;
    }
    keys.clear();
    items.clear();
    used = 0;
    for (KeySet& k : sets) k = KeySet{};
    oneByte = KeySet{};
  }
  bool live(const NameMemoRow& r) const { return r.stamp == stamp; }
};
// Lives for the process (never destroyed, so usable until the very end).
NameMemo& gNameMemo = *new NameMemo();

// The kept rows hold only while the dictionaries stay the same. The search
// start is part of each row's key: the example-key queries switch it for
// every call, and the rows of both starts stay.
void nameMemoCheck() {
  NameMemo& m = gNameMemo;
  if (m.generation != gRecGeneration) {
    m.forget();
    m.generation = gRecGeneration;
  }
}

uint32_t nameHashSeed(int start) { return 2166136261u ^ static_cast<uint32_t>(start & 0xFF) * 0x9E3779B9u; }
uint32_t nameHashStep(uint32_t h, unsigned char byte) { return (h ^ byte) * 16777619u; }
uint32_t nameRowHash(uint32_t h, bool whole) { return whole ? h ^ 0x9E3779B9u : h; }
// The first n bytes of text as a row holds them inline (n <= kInlineKey).
uint64_t nameInlineKey(const unsigned char* text, int n) {
  uint64_t w = 0;
  std::memcpy(&w, text, static_cast<size_t>(n));
  return w;
}

// The row for the first n bytes of text looked up from the search start,
// nullptr for none.
const NameMemoRow* nameMemoFind(const unsigned char* text, int n, bool whole, int start, uint32_t h) {
  const NameMemo& memo = gNameMemo;
  const size_t mask = NameMemo::kRows - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    const NameMemoRow& row = memo.table[i];
    if (!memo.live(row)) return nullptr;
    if (row.hash != h || row.keyLength != n || row.whole != whole || row.start != (start & 0xFF)) continue;
    if (n <= NameMemoRow::kInlineKey) {
      if (row.key == nameInlineKey(text, n)) return &row;
      continue;
    }
    const unsigned char* key = memo.keys.data() + row.key;
    int same = 0;
    while (same < n && key[same] == text[same]) ++same;
    if (same == n) return &row;
  }
}

void nameMemoAdd(const unsigned char* text, int n, bool whole, int start) {
  NameMemo& memo = gNameMemo;
  if ((memo.used + 1) * 10 > NameMemo::kRows * 7) memo.forget();
  uint32_t h = nameHashSeed(start);
  for (int i = 0; i < n; ++i) h = nameHashStep(h, text[i]);
  NameMemoRow row{};
  row.hash = nameRowHash(h, whole);
  row.stamp = memo.stamp;
  row.first = static_cast<uint32_t>(memo.items.size());
  row.keyLength = static_cast<uint8_t>(n);
  row.whole = whole ? 1 : 0;
  row.count = static_cast<uint8_t>(gNames.count);
  row.start = static_cast<uint8_t>(start & 0xFF);
  if (n <= NameMemoRow::kInlineKey) {
    row.key = nameInlineKey(text, n);
  } else {
    row.key = memo.keys.size();
    memo.keys.insert(memo.keys.end(), text, text + n);
  }
  memo.items.insert(memo.items.end(), gNames.items, gNames.items + gNames.count);
  const size_t mask = NameMemo::kRows - 1;
  size_t i = row.hash & mask;
  while (memo.live(memo.table[i])) i = (i + 1) & mask;
  memo.table[i] = row;
  (n > 1 ? memo.sets[NameMemo::setOf(text)] : memo.oneByte).add(n, row.hash);
  ++memo.used;
}

void collectNames(const unsigned char* text, int size) {
  // Only the first count items are ever read.
  gNames.count = 0;
  gNames.given = 0;
  // A dictionary word never spans more than the look-up window.
  if (size > NameMemo::kMaxKey) size = NameMemo::kMaxKey;
  if (size <= 0) return;
  nameMemoCheck();
  const int start = dicGetSearchStart();
  {
    const NameMemo& memo = gNameMemo;
    const NameMemo::KeySet* textSet = size > 1 ? &memo.sets[NameMemo::setOf(text)] : nullptr;
    const uint64_t lengths = memo.lengthsFor(textSet);
    uint32_t h = nameHashSeed(start);
    for (int n = 1; n <= size && (lengths >> n); ++n) {
      h = nameHashStep(h, text[n - 1]);
      if (!((lengths >> n) & 1)) continue;
      const NameMemo::KeySet& set = *memo.setFor(n, textSet);
      const NameMemoRow* row = set.mayHave(h) ? nameMemoFind(text, n, false, start, h) : nullptr;
      if (!row && n == size && set.mayHave(nameRowHash(h, true)))
        row = nameMemoFind(text, n, true, start, nameRowHash(h, true));
      if (row) {
        for (int k = 0; k < row->count; ++k) gNames.items[k] = memo.items[row->first + k];
        gNames.count = row->count;
        return;
      }
    }
  }
  const Codes& k = codes();
  DicPrefixScan scan{};
  unsigned char* mark = recGetCursor();
  bool over = false;
  while (gNames.count < 16) {
    RecHandle* r = dicLookupLongest(text, size, &scan);
    if (!r) {
      over = true;
      break;
    }
    alignas(8) unsigned char buffer[8192];
    // The kept decoding is read in place when a decoding into the buffer
    // would have been whole.
    const int known = recDecodedLength(r);
    const WordNode* w = known >= 0 && known < static_cast<int>(sizeof buffer) ? recKeptWord(r) : nullptr;
    if (!w) {
      WordNode* into = nullptr;
      if (recToWordNode(r, buffer, sizeof buffer, &into)) w = into;
    }
    const bool decoded = w != nullptr;
    if (decoded) {
      NameItem item{};
      item.length = scan.matched;
      if (w->pos == -1) {
        item.code = w->type;
        appendWord(item.english, sizeof item.english, w->english);
        gNames.items[gNames.count++] = item;
      } else if (w->pos == k.posNoun) {
        for (int i = 0; i < w->senseCount; ++i) {
          const WordSense& s = w->senses[i];
          bool place = false;
          for (int f = 0; f < s.featureCount; ++f) place |= s.features[f] == k.featPlaceName;
          if (!place) continue;
          for (int t = 0; t < s.translationCount && !item.english[0]; ++t)
            for (int e = 0; e < s.translations[t].wordCount; ++e)
              if (const EnglishWordInfo* in = s.translations[t].words[e].info)
                appendWord(item.english, sizeof item.english, in->text);
          item.code = 15;
          gNames.items[gNames.count++] = item;
          break;
        }
      }
    }
    // Nothing of the record is kept: its handle and bytes go back at once, so
    // that the recogniser's many positions do not use up the record pool.
    releaseRecord(r);
  }
  recSetCursor(mark);
  // Kept when the scan went to its end, and only while the dictionaries are
  // those the look-up read.
  NameMemo& memo = gNameMemo;
  if (!over || memo.generation != gRecGeneration || start != dicGetSearchStart()) return;
  const bool whole = scan.examined > size;
  nameMemoAdd(text, whole ? size : scan.examined > 0 ? scan.examined : 1, whole, start);
}

}  // namespace

// The memo's rows depend only on the dictionaries, not on the span.
void morDicNewSpan() {}

int morNumDictLookup(const char* text, int size, int* length, int* code, char* out, int outSize) {
  if (!text || !length || !code) return 0;
  if (*length == 0) {
    collectNames(reinterpret_cast<const unsigned char*>(text), size);
  }
  if (gNames.given >= gNames.count) return 0;
  const NameItem& it = gNames.items[gNames.given++];
  *length = it.length;
  *code = it.code;
  if (out && outSize > 0) {
    std::strncpy(out, it.english, static_cast<size_t>(outSize - 1));
    out[outSize - 1] = 0;
  }
  return 1;
}
