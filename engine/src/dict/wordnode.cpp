// A dictionary record decoded into a WordNode in one pass over its value stream.
#include "engine/wordnode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/jdc.h"
#include "engine/mem.h"
#include "engine/rec.h"
#include "engine/val.h"

namespace {

constexpr int kPosNoun = 4, kPosAdverb = 8;
constexpr int kMaxListCodes = 256;  // codes kept per list of one object

// English part-of-speech codes recPickHead compares with, computed once.
struct HeadCodes {
  short noun, verb, adjective, adverb, interrogativeAdjective, determiner;
};
const HeadCodes& headCodes() {
  static const HeadCodes codes = {
      static_cast<short>(valCanonical(1139)), static_cast<short>(valCanonical(1140)),
      static_cast<short>(valCanonical(1141)), static_cast<short>(valCanonical(1142)),
      static_cast<short>(valCanonical(1150)), static_cast<short>(valCanonical(1147))};
  return codes;
}

struct Area {
  unsigned char* base;
  uintptr_t pos;
  uintptr_t end;
  bool failed;
};
Area gArea;

void recSetArea(unsigned char* buffer, int length) {
  gArea.base = buffer;
  gArea.pos = reinterpret_cast<uintptr_t>(buffer);
  gArea.end = gArea.pos + static_cast<uintptr_t>(length > 0 ? length : 0);
  gArea.failed = false;
}

unsigned char* recAreaPos() { return reinterpret_cast<unsigned char*>(gArea.pos); }

void* recAreaAlloc(size_t size, size_t align) {
  if (gArea.failed) return nullptr;
  uintptr_t at = (gArea.pos + align - 1) & ~(static_cast<uintptr_t>(align) - 1);
  if (at + size >= gArea.end) {
    gArea.failed = true;
    return nullptr;
  }
  std::memset(reinterpret_cast<void*>(at), 0, size);
  gArea.pos = at + size;
  return reinterpret_cast<void*>(at);
}

template <typename T>
T* allocArray(int n) {
  if (n <= 0) return nullptr;
  return static_cast<T*>(recAreaAlloc(sizeof(T) * static_cast<size_t>(n), alignof(T) > 4 ? alignof(T) : 4));
}

char* copyText(const char* text, int length) {
  char* s = static_cast<char*>(recAreaAlloc(static_cast<size_t>(length) + 1, 1));
  if (s) std::memcpy(s, text, static_cast<size_t>(length));
  return s;
}

// A list of codes gathered while its object is read and placed in the area
// as one contiguous array when the object ends, so codes of different lists
// never interleave.
struct CodeList {
  short codes[kMaxListCodes];
  int count = 0;
  void add(int v) {
    if (count < kMaxListCodes) codes[count++] = static_cast<short>(valCanonical(v));
  }
  void place(short* countOut, short** arrayOut) {
    if (count == 0) return;
    short* a = static_cast<short*>(recAreaAlloc(sizeof(short) * static_cast<size_t>(count), 2));
    if (!a) return;
    std::memcpy(a, codes, sizeof(short) * static_cast<size_t>(count));
    *countOut = static_cast<short>(count);
    *arrayOut = a;
  }
};

int kindOf(int id) {
  const ValuePair* p = valGet(id);
  return p && p->def ? p->def->kind : -1;
}

struct Decoder {
  RecHandle* h;
  char text[2048];
  int next(int* v) { return recNextValueLong(h, v, text); }
  bool live(int r) { return r != REC_END && r != REC_DAMAGED && !gArea.failed; }
  int number() {
    int v = 0;
    return next(&v) == REC_NUMBER ? v : 0;
  }

  void english(WordEnglish* w) {
    CodeList gen;
    int v;
    for (int r; live(r = next(&v));) {
      if (r != REC_VALUE) continue;
      if (v == VAL_EKAKU_END) break;
      int kind = kindOf(v);
      if (v == VAL_CASENO) {
        w->caseNo = static_cast<short>(number());
      } else if (kind == 37) {
        gen.add(v);
      } else if (v == VAL_EWORD) {
        int n = 0;
        if (next(&n) != REC_STRING) continue;
        auto* info = static_cast<EnglishWordInfo*>(recAreaAlloc(sizeof(EnglishWordInfo), alignof(EnglishWordInfo)));
        if (!info || !(info->text = copyText(text, n))) break;
        w->info = info;
      } else if (w->info) {
        EnglishWordInfo* in = w->info;
        short code = static_cast<short>(valCanonical(v));
        switch (kind) {
          case 32: case 33: case 45: {
            int n = 0;
            if (next(&n) != REC_STRING) break;
            const char* t = copyText(text, n);
            (kind == 32 ? in->withDe : kind == 33 ? in->withNi : in->forms) = t;
            break;
          }
          case 25: in->pos = code; break;
          case 26: in->inflects = code; break;
          case 30: case 34: case 36: in->countability = code; break;
          case 35: in->adjectivePosition = code; break;
          case 31: in->number = code; break;
          case 28: in->definite = code; break;
          case 27: in->indefinite = code; break;
          case 29: in->takesAn = code; break;
          default: break;
        }
      }
    }
    gen.place(&w->generationCount, &w->generation);
  }

  void translation(WordTranslation* t, int recordPos) {
    CodeList restrictions;
    int filled = 0;
    int v;
    for (int r; live(r = next(&v));) {
      if (r != REC_VALUE) continue;
      if (v == VAL_YAKU_END) break;
      if (v == VAL_EKAKU_NO) {
        int n = number();
        if (!t->words && n > 0 && (t->words = allocArray<WordEnglish>(n))) t->wordCount = static_cast<short>(n);
      } else if (v == VAL_EKAKU_BEGIN) {
        WordEnglish dropped{};
        english(filled < t->wordCount ? &t->words[filled++] : &dropped);
      } else if (kindOf(v) == 20) {
        restrictions.add(v);
      }
    }
    restrictions.place(&t->restrictionCount, &t->restrictions);
    t->head = pickHead(t, recordPos);
  }

  static short pickHead(WordTranslation* t, int recordPos) {
    const HeadCodes& c = headCodes();
    int n = t->wordCount;
    if (n == 0) return 0;
    auto pos = [&](int i) { return t->words[i].info ? t->words[i].info->pos : -1; };
    if (recordPos == kPosNoun) {
      for (int i = n - 1; i >= 0; --i)
        if (pos(i) == c.noun) return static_cast<short>(i);
      for (int i = n - 1; i >= 0; --i)
        if (pos(i) == 0) {
          t->words[i].info->pos = c.noun;
          break;
        }
      return static_cast<short>(n - 1);
    }
    if (recordPos == kPosAdverb) {
      for (int i = n - 1; i >= 0; --i)
        if (pos(i) == c.adverb) return static_cast<short>(i);
      return static_cast<short>(n - 1);
    }
    for (int i = n - 1; i >= 0; --i)
      if (pos(i) == c.adjective || pos(i) == c.interrogativeAdjective || pos(i) == c.determiner)
        return static_cast<short>(i);
    for (int i = 0; i < n; ++i)
      if (pos(i) == c.verb) return static_cast<short>(i);
    for (int i = 0; i < n; ++i)
      if (t->words[i].info) return static_cast<short>(i);
    return 0;
  }

  void caseSlot(WordCaseSlot* s) {
    CodeList features, particles, restrictions;
    int v;
    for (int r; live(r = next(&v));) {
      if (r != REC_VALUE) continue;
      if (v == VAL_JKAKU_END) break;
      switch (kindOf(v)) {
        case VAL_KIND_POS: s->fillerPos = static_cast<short>(valCanonical(v)); break;
        case 22: s->optional = static_cast<short>(v == VAL_NINIKAKU ? valCanonical(VAL_NINIKAKU) : 0); break;
        case 20: restrictions.add(v); break;
        case 9: features.add(v); break;
        case VAL_KIND_CASE: particles.add(v); break;
        default: break;
      }
    }
    features.place(&s->featureCount, &s->features);
    particles.place(&s->particleCount, &s->particles);
    restrictions.place(&s->restrictionCount, &s->restrictions);
  }

  void sense(WordSense* s, int recordPos) {
    CodeList features, restrictions;
    int slots = 0, translations = 0;
    int v;
    for (int r; live(r = next(&v));) {
      if (r != REC_VALUE) continue;
      if (v == VAL_PATTERN_END) break;
      int kind = kindOf(v);
      short code = static_cast<short>(valCanonical(v));
      if (v == VAL_JKAKU_NO) {
        int n = number();
        if (!s->caseSlots && n > 0 && (s->caseSlots = allocArray<WordCaseSlot>(n)))
          s->caseSlotCount = static_cast<short>(n);
      } else if (v == VAL_JKAKU_BEGIN) {
        WordCaseSlot dropped{};
        caseSlot(slots < s->caseSlotCount ? &s->caseSlots[slots++] : &dropped);
      } else if (v == VAL_YAKU_NO) {
        int n = number();
        if (!s->translations && n > 0 && (s->translations = allocArray<WordTranslation>(n)))
          s->translationCount = static_cast<short>(n);
      } else if (v == VAL_YAKU_BEGIN) {
        WordTranslation dropped{};
        translation(translations < s->translationCount ? &s->translations[translations++] : &dropped, recordPos);
      } else if (v == VAL_JSPEC || kind == 43) {
        s->special = number();
      } else {
        switch (kind) {
          case 20: restrictions.add(v); break;
          case 9: features.add(v); break;
          case 12: case 15: case 17: s->attrB = code; break;
          case 13: case 18: s->attrC = code; break;
          case 14: case 16: s->attrA = code; break;
          case 10: s->attrA = v == 173 ? 1 : 0; break;
          default: break;
        }
      }
    }
    features.place(&s->featureCount, &s->features);
    restrictions.place(&s->restrictionCount, &s->restrictions);
  }
};

struct SymbolRow {
  const char* ch;
  short code;
};
const SymbolRow kSymbols[27] = {
    {"。", 1}, {"．", 2}, {"？", 3}, {"！", 4}, {"：", 5}, {"；", 6}, {"、", 7}, {"，", 8}, {"（", 9},
    {"）", 10}, {"｛", 11}, {"｝", 12}, {"［", 13}, {"］", 14}, {"【", 13}, {"】", 14}, {"－", 17}, {"・", 18},
    {"「", 19}, {"『", 21}, {"’", 23}, {"”", 24}, {"―", 25}, {"‐", 26}, {"～", 27}, {"…", 28}, {"‥", 29},
};

}  // namespace

namespace {

unsigned char* decode(RecHandle* h, unsigned char* buffer, int length, WordNode** out) {
  if (out) *out = nullptr;
  if (!h || !buffer || length <= 0) return nullptr;
  headCodes();
  recSetArea(buffer, length);
  auto* node = static_cast<WordNode*>(recAreaAlloc(sizeof(WordNode), alignof(WordNode) > 4 ? alignof(WordNode) : 4));
  if (!node) return nullptr;
  if (out) *out = node;
  node->record = h;
  int headAt = h->bytes[JDC_R_HEAD];
  bool headEnds = headAt >= kRecHeadSize && headAt < h->usedLen &&
                  std::memchr(h->bytes + headAt, 0, static_cast<size_t>(h->usedLen - headAt));
  node->head = headEnds ? reinterpret_cast<const char*>(h->bytes + headAt) : "";
  int posId = dicGlobalValueId(h, h->bytes[JDC_R_POS]);
  int typeLocal = h->bytes[JDC_R_TYPE];
  node->pos = static_cast<short>(valCanonical(posId));
  node->type = static_cast<short>(valCanonical(typeLocal ? dicGlobalValueId(h, typeLocal) : VAL_IT_NONE));
  Decoder d{h, {}};
  h->cursor = h->bytes + h->bytes[JDC_R_STREAM];
  int decoded = 0;
  bool category = false;
  int v;
  for (int r; d.live(r = d.next(&v));) {
    if (r != REC_VALUE) continue;
    int kind = kindOf(v);
    if (category) {
      if (v == VAL_PATTERN_BEGIN) break;
      if (v == VAL_EWORD) {
        int n = 0;
        if (d.next(&n) == REC_STRING) node->english = copyText(d.text, n);
      }
    } else if (v == VAL_PATTERN_NO) {
      int n = d.number();
      if (!node->senses && n > 0 && (node->senses = allocArray<WordSense>(n))) node->senseCount = static_cast<short>(n);
    } else if (v == VAL_PATTERN_BEGIN) {
      WordSense dropped{};
      d.sense(decoded < node->senseCount ? &node->senses[decoded++] : &dropped, posId);
    } else if (kind == 42) {
      category = true;
      node->pos = -1;
      node->type = static_cast<short>(valCanonical(v));
    }
  }
  return recAreaPos();
}

// ---- Decoded words kept across look-ups ----
// The morphology decodes the same records at almost every sentence. A
// decoding is a function of the record's bytes and of its dictionary's value
// numbering, so it is kept, with the bytes it came from, per dictionary and
// record offset; a later decoding of the same bytes copies it and moves its
// pointers. The numbering only changes with gRecGeneration.

using Decoded = RecKept;

// Memory that never moves: blocks of kBlockSize, larger pieces alone.
struct Store {
  std::vector<unsigned char*> blocks;
  unsigned char* at = nullptr;
  unsigned char* end = nullptr;
  size_t total = 0;
  static constexpr size_t kBlockSize = size_t{2} << 20;  // a large page
  unsigned char* take(size_t n) {
    n = (n + 7) & ~size_t{7};
    if (static_cast<size_t>(end - at) < n) {
      const size_t size = n > kBlockSize ? n : kBlockSize;
      auto* b = static_cast<unsigned char*>(memLargeAlloc(size, false));
      if (!b) throw std::bad_alloc();
      blocks.push_back(b);
      total += size;
      at = b;
      end = b + size;
    }
    unsigned char* p = at;
    at += n;
    return p;
  }
  // Blocks dropped while words of the current lattice may still read them
  // (shared decodings): freed when the next lattice starts.
  std::vector<unsigned char*> retired;
  bool shared = false;
  void clear() {
    for (unsigned char* b : blocks) {
      if (shared) retired.push_back(b);
      else std::free(b);
    }
    blocks.clear();
    at = end = nullptr;
    total = 0;
  }
};

// The kept decodings: in the store (they never move), found through an
// open-addressing table of their keys.
struct DecodedSlot {
  const DicContext* context;  // null: empty
  int offset;
  Decoded* entry;
};
struct DecodedCache {
  std::vector<DecodedSlot, LargeAllocator<DecodedSlot>> table;
  Store store;
  size_t used = 0;
  unsigned generation = 0;
  unsigned epoch = 1;  // changes whenever kept decodings are dropped
  void clear() {
    table.assign(1u << 14, DecodedSlot{});
    store.clear();
    used = 0;
    ++epoch;
  }
};
// Lives for the process (never destroyed, so usable until the very end).
DecodedCache& gDecoded = *new DecodedCache();

constexpr size_t kDecodedMaxStore = size_t{32} << 20;
constexpr size_t kDecodedMaxEntries = size_t{1} << 18;
constexpr int kScratchBytes = 1 << 18;
alignas(8) unsigned char gScratch[kScratchBytes];

// Calls f with the address of every pointer of the decoded tree that
// points into the tree itself (not its head text or record).
template <typename F>
void forEachPointer(WordNode* w, F&& f) {
  auto at = [&](auto*& p) {
    if (p) f(static_cast<void*>(&p));
  };
  at(w->senses);
  at(w->english);
  for (int i = 0; i < w->senseCount && w->senses; ++i) {
    WordSense& s = w->senses[i];
    at(s.features);
    at(s.restrictions);
    at(s.caseSlots);
    at(s.translations);
    for (int k = 0; k < s.caseSlotCount && s.caseSlots; ++k) {
      WordCaseSlot& c = s.caseSlots[k];
      at(c.features);
      at(c.particles);
      at(c.restrictions);
    }
    for (int k = 0; k < s.translationCount && s.translations; ++k) {
      WordTranslation& t = s.translations[k];
      at(t.restrictions);
      at(t.words);
      for (int e = 0; e < t.wordCount && t.words; ++e) {
        WordEnglish& we = t.words[e];
        at(we.info);
        at(we.generation);
        if (EnglishWordInfo* in = we.info) {
          at(in->text);
          at(in->forms);
          at(in->withDe);
          at(in->withNi);
        }
      }
    }
  }
}

void movePointer(void* slot, intptr_t delta) {
  uintptr_t v;
  std::memcpy(&v, slot, sizeof v);
  v += static_cast<uintptr_t>(delta);
  std::memcpy(slot, &v, sizeof v);
}

// Moves the pointers of a copied decoding by delta; a parent's pointer is
// moved before its children are reached through it.
void relocate(WordNode* w, intptr_t delta) {
  forEachPointer(w, [&](void* slot) { movePointer(slot, delta); });
}


// Whether the handle's bytes were read from a dictionary held in memory into
// the record buffer: such bytes are those of the record at the handle's
// offset for as long as the dictionary stays open.
bool fromImage(const RecHandle* h) {
  return h->context->readOnly && h->context->image.bytes && gRecPools.buffer && h->bytes >= gRecPools.buffer &&
         h->bytes < gRecPools.buffer + kRecBufferSize;
}

size_t decodedSlot(const DicContext* c, int offset) {
  uint64_t k = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(c)) << 20) ^ static_cast<uint32_t>(offset);
  k *= 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(k >> 32) & (gDecoded.table.size() - 1);
}

void decodedGrow() {
  std::vector<DecodedSlot, LargeAllocator<DecodedSlot>> old(gDecoded.table.size() * 2, DecodedSlot{});
  old.swap(gDecoded.table);
  const size_t mask = gDecoded.table.size() - 1;
  for (const DecodedSlot& e : old) {
    if (!e.context) continue;
    size_t i = decodedSlot(e.context, e.offset);
    while (gDecoded.table[i].context) i = (i + 1) & mask;
    gDecoded.table[i] = e;
  }
}

// The last answer, for the usual second question about the same handle:
// valid while the kept decodings stay and the handle reads the same record
// of a dictionary held in memory.
struct LastDecoded {
  const RecHandle* handle = nullptr;
  const unsigned char* bytes = nullptr;
  const DicContext* context = nullptr;
  int offset = 0;
  unsigned epoch = 0;
  const Decoded* entry = nullptr;
};
LastDecoded gLastDecoded;

const Decoded* decodeAndKeep(RecHandle* h);

// The kept decoding of the handle's record: found, or made now. Null when
// the record cannot be kept (a decoding that does not fit the scratch area).
const Decoded* decodedFor(RecHandle* h) {
  if (gDecoded.generation != gRecGeneration || gDecoded.table.empty()) {
    gDecoded.clear();
    gDecoded.generation = gRecGeneration;
  }
  LastDecoded& last = gLastDecoded;
  if (last.entry && last.handle == h && last.bytes == h->bytes && last.context == h->context &&
      last.offset == h->offset && last.epoch == gDecoded.epoch && fromImage(h))
    return last.entry;
  const Decoded* found = nullptr;
  const size_t mask = gDecoded.table.size() - 1;
  size_t i = decodedSlot(h->context, h->offset);
  for (;; i = (i + 1) & mask) {
    const DecodedSlot& slot = gDecoded.table[i];
    if (!slot.context) break;
    if (slot.context == h->context && slot.offset == h->offset) {
      // Another record at the same offset (a file written since): decoded anew.
      const Decoded& e = *slot.entry;
      if (e.recordLength == h->usedLen && (fromImage(h) || std::memcmp(e.record, h->bytes, h->usedLen) == 0))
        found = &e;
      break;
    }
  }
  if (!found) found = decodeAndKeep(h);
  if (found) last = LastDecoded{h, h->bytes, h->context, h->offset, gDecoded.epoch, found};
  return found;
}

// Decodes the handle's record into the scratch area and keeps the result.
const Decoded* decodeAndKeep(RecHandle* h) {
  unsigned char* end = decode(h, gScratch, kScratchBytes, nullptr);
  if (!end || gArea.failed) return nullptr;
  if (gDecoded.store.total >= kDecodedMaxStore || gDecoded.used >= kDecodedMaxEntries) {
    gDecoded.clear();
    gDecoded.generation = gRecGeneration;
  }
  if ((gDecoded.used + 1) * 2 > gDecoded.table.size()) decodedGrow();
  Decoded d{};
  d.context = h->context;
  d.offset = h->offset;
  d.recordLength = h->usedLen;
  d.blobLength = static_cast<uint32_t>(end - gScratch);
  // One piece: the kept decoding, the record and the blob, where
  // recKeptRecordOf and recKeptBlobOf find them. Blobs start at multiples of
  // 8, so that copies of them align as the scratch does.
  const size_t recordRoom = (static_cast<size_t>(h->usedLen) + 7) & ~size_t{7};
  unsigned char* piece = gDecoded.store.take(sizeof(Decoded) + recordRoom + d.blobLength);
  auto* kept = reinterpret_cast<Decoded*>(piece);
  unsigned char* record = piece + sizeof(Decoded);
  std::memcpy(record, h->bytes, h->usedLen);
  d.record = record;
  d.blob = record + recordRoom;
  std::memcpy(d.blob, gScratch, d.blobLength);
  d.cursor = static_cast<uint32_t>(h->cursor - h->bytes);
  auto* node = reinterpret_cast<WordNode*>(d.blob);
  const auto* head = reinterpret_cast<const unsigned char*>(node->head);
  d.headAt = head >= h->bytes && head < h->end ? static_cast<int32_t>(head - h->bytes) : -1;
  relocate(node, reinterpret_cast<intptr_t>(d.blob) - reinterpret_cast<intptr_t>(gScratch));
  std::vector<uint32_t> places;
  forEachPointer(node, [&](void* slot) {
    places.push_back(static_cast<uint32_t>(static_cast<unsigned char*>(slot) - d.blob));
  });
  auto* pointers = reinterpret_cast<uint32_t*>(gDecoded.store.take(places.size() * sizeof(uint32_t)));
  if (!places.empty()) std::memcpy(pointers, places.data(), places.size() * sizeof(uint32_t));
  d.pointers = pointers;
  d.pointerCount = static_cast<uint32_t>(places.size());
  node->record = nullptr;
  node->head = d.headAt >= 0 ? reinterpret_cast<const char*>(d.record + d.headAt) : "";
  d.pos = node->pos;
  d.type = node->type;
  if (d.headAt >= 0)
    for (uint32_t i = 0; i < sizeof d.headStart && d.headAt + i < d.recordLength && d.record[d.headAt + i]; ++i)
      d.headStart[i] = d.record[d.headAt + i];
  *kept = d;
  const size_t m = gDecoded.table.size() - 1;
  size_t j = decodedSlot(d.context, d.offset);
  // A stale entry for this record is replaced (the old one stays unused in
  // the store until it is cleared).
  while (gDecoded.table[j].context && !(gDecoded.table[j].context == d.context && gDecoded.table[j].offset == d.offset))
    j = (j + 1) & m;
  if (!gDecoded.table[j].context) ++gDecoded.used;
  gDecoded.table[j] = DecodedSlot{d.context, d.offset, kept};
  return kept;
}

}  // namespace

namespace {
bool keepable(const RecHandle* h) { return h->context && h->bytes && h->end == h->bytes + h->usedLen; }
}  // namespace

int recDecodedLength(RecHandle* h) {
  if (!h || !keepable(h)) return -1;
  const Decoded* d = decodedFor(h);
  return d ? static_cast<int>(d->blobLength) : -1;
}

const RecKept* recKeptFind(const DicContext* c, int offset) {
  if (!c || !c->readOnly || !c->image.bytes || gDecoded.generation != gRecGeneration || gDecoded.table.empty())
    return nullptr;
  const size_t mask = gDecoded.table.size() - 1;
  for (size_t i = decodedSlot(c, offset);; i = (i + 1) & mask) {
    const DecodedSlot& slot = gDecoded.table[i];
    if (!slot.context) return nullptr;
    if (slot.context == c && slot.offset == offset) return slot.entry;
  }
}

unsigned recKeptEpoch() { return gDecoded.epoch; }

void recKeptNote(const RecHandle* h, const RecKept* kept) {
  if (!h || !kept || kept->context != h->context || kept->offset != h->offset) return;
  gLastDecoded = LastDecoded{h, h->bytes, h->context, h->offset, gDecoded.epoch, kept};
}

const RecKept* recKeptOf(RecHandle* h) { return h && keepable(h) ? decodedFor(h) : nullptr; }

const RecKept* recKeptOfKnown(RecHandle* h, const RecKept* known, unsigned epoch) {
  // What decodedFor finds for a record read from a dictionary held in
  // memory: the kept decoding of its dictionary and offset, of its length.
  if (known && h && epoch == gDecoded.epoch && gDecoded.generation == gRecGeneration && !gDecoded.table.empty() &&
      known->context == h->context && known->offset == h->offset && known->recordLength == h->usedLen &&
      keepable(h) && fromImage(h))
    return known;
  return recKeptOf(h);
}

const WordNode* recKeptWord(RecHandle* h) {
  if (!h || !keepable(h)) return nullptr;
  const Decoded* d = decodedFor(h);
  return d ? reinterpret_cast<const WordNode*>(d->blob) : nullptr;
}

unsigned char* recToWordNode(RecHandle* h, unsigned char* buffer, int length, WordNode** out) {
  if (out) *out = nullptr;
  if (!h || !buffer || length <= 0) return nullptr;
  // The kept decoding serves a buffer that it fits with room to spare, as a
  // decoding into the buffer itself would then have succeeded whole.
  if (keepable(h) && (reinterpret_cast<uintptr_t>(buffer) & 7) == 0) {
    if (const Decoded* d = decodedFor(h)) {
      if (d->blobLength < static_cast<uint32_t>(length)) return recCopyKept(h, d, buffer, out);
    }
  }
  return decode(h, buffer, length, out);
}

void recShareKept(RecHandle* h, const RecKept* d, WordNode* node) {
  gDecoded.store.shared = true;
  std::memcpy(static_cast<void*>(node), d->blob, sizeof(WordNode));
  node->record = h;
  node->head = d->headAt >= 0 ? reinterpret_cast<const char*>(h->bytes + d->headAt) : "";
  h->cursor = h->bytes + d->cursor;
}

void recEndSharing() {
  for (unsigned char* b : gDecoded.store.retired) std::free(b);
  gDecoded.store.retired.clear();
  gDecoded.store.shared = false;
}

unsigned char* recCopyKept(RecHandle* h, const RecKept* d, unsigned char* buffer, WordNode** out) {
  std::memcpy(buffer, d->blob, d->blobLength);
  auto* node = reinterpret_cast<WordNode*>(buffer);
  const intptr_t delta = reinterpret_cast<intptr_t>(buffer) - reinterpret_cast<intptr_t>(d->blob);
  // The list and its length are read once: the copy's stores could
  // otherwise alias them and make every step load them again.
  const uint32_t* place = d->pointers;
  const uint32_t* const last = place + d->pointerCount;
  for (; place != last; ++place) movePointer(buffer + *place, delta);
  node->record = h;
  node->head = d->headAt >= 0 ? reinterpret_cast<const char*>(h->bytes + d->headAt) : "";
  h->cursor = h->bytes + d->cursor;
  if (out) *out = node;
  return buffer + d->blobLength;
}

int symFullWidthCode(const char* text) {
  if (!text || !text[0] || !text[1]) return -1;
  for (const SymbolRow& row : kSymbols)
    if (row.ch[0] == text[0] && row.ch[1] == text[1]) return row.code;
  return -1;
}
