// A dictionary record decoded into a WordNode in one pass over its value stream.
#include "engine/wordnode.h"

#include <cstdint>
#include <cstring>

#include "engine/jdc.h"
#include "engine/rec.h"
#include "engine/val.h"

namespace {

// Turns the value stream of a dictionary record into a tree of structures placed in the buffer the
// caller passes. recToWordNode opens the area, fills in the head fields and walks the stream;
// nested readers handle senses, case slots, translations and English words, each consuming items
// up to its own end value. They share one cursor, one text buffer and the file-wide gArea, so one
// decode has to finish before another starts. The head text stays in the record, which must
// therefore outlive the node. symFullWidthCode is a separate symbol lookup.
constexpr int kPosNoun = 4, kPosAdverb = 8;
constexpr int kMaxListCodes = 256;  // codes kept per list of one object

// English part-of-speech codes recPickHead compares with, computed once.
struct HeadCodes {
  short noun, verb, adjective, adverb, interrogativeAdjective, determiner;
};
// The codes pass through valCanonical because the parts of speech stored in EnglishWordInfo do
// too, so pickHead compares like with like.
const HeadCodes& headCodes() {
  static const HeadCodes codes = {
      static_cast<short>(valCanonical(1139)), static_cast<short>(valCanonical(1140)),
      static_cast<short>(valCanonical(1141)), static_cast<short>(valCanonical(1142)),
      static_cast<short>(valCanonical(1150)), static_cast<short>(valCanonical(1147))};
  return codes;
}

// A bump allocator over the caller's buffer: pos only moves forward and no block is given back
// singly. Once failed is set it stays set until recSetArea, and the decode loops stop on it.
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
  // Rounds up to the next multiple of align, which must be a power of two: with align 4, address 5
  // becomes 8.
  uintptr_t at = (gArea.pos + align - 1) & ~(static_cast<uintptr_t>(align) - 1);
  // A block that would reach end exactly is refused as well, so a 16-byte buffer can give out at
  // most 15 bytes.
  if (at + size >= gArea.end) {
    gArea.failed = true;
    return nullptr;
  }
  // The readers rely on this zeroing: counts start at 0, pointers at null, and copyText needs no
  // step to add a terminator.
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
    // Codes past the 256th are dropped without an error.
    if (count < kMaxListCodes) codes[count++] = static_cast<short>(valCanonical(v));
  }
  void place(short* countOut, short** arrayOut) {
    if (count == 0) return;
    short* a = static_cast<short*>(recAreaAlloc(sizeof(short) * static_cast<size_t>(count), 2));
    // On failure the count stays 0 too, so a count above zero means the array exists.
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
  // The next string read overwrites this buffer, so the readers copy a text into the area before
  // reading on.
  char text[2048];
  int next(int* v) { return recNextValueLong(h, v, text); }
  bool live(int r) { return r != REC_END && r != REC_DAMAGED && !gArea.failed; }
  int number() {
    int v = 0;
    // The item is consumed whatever it is; one that is not a number counts as 0.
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
        // Attributes go to the word read last, so those that come before the first VAL_EWORD are
        // ignored, apart from the case number and the kind 37 codes handled above.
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
        // Blocks beyond the announced count are still decoded, into a throwaway, because the
        // stream has to be read up to their end value. With a count of 1, a second block goes to
        // dropped.
        english(filled < t->wordCount ? &t->words[filled++] : &dropped);
      } else if (kindOf(v) == 20) {
        restrictions.add(v);
      }
    }
    restrictions.place(&t->restrictionCount, &t->restrictions);
    t->head = pickHead(t, recordPos);
  }

  // Returns the index of the head word. Noun and adverb records search from the end; other records
  // take the last adjective or determiner, then the first verb, then the first word with text. For
  // a noun record whose words are adjective, noun, adverb, the result is 1.
  static short pickHead(WordTranslation* t, int recordPos) {
    const HeadCodes& c = headCodes();
    int n = t->wordCount;
    if (n == 0) return 0;
    auto pos = [&](int i) { return t->words[i].info ? t->words[i].info->pos : -1; };
    if (recordPos == kPosNoun) {
      for (int i = n - 1; i >= 0; --i)
        if (pos(i) == c.noun) return static_cast<short>(i);
      // No word is marked as a noun, so the last one with text but no part of speech is made one.
      // With two such words, the second gets the code and index 1 is returned.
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
        // A later value of kind 22 other than VAL_NINIKAKU resets this to 0.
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
        // The number belongs to this value and must be taken here; the loop would skip it as a
        // non-value.
        s->special = number();
      } else {
        switch (kind) {
          case 20: restrictions.add(v); break;
          case 9: features.add(v); break;
          // Several kinds share a field, so the value read last wins.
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
// Codes are neither consecutive nor unique: 【 and ［ both give 13, and 15, 16, 20 and 22 do not
// occur.
const SymbolRow kSymbols[27] = {
    {"。", 1}, {"．", 2}, {"？", 3}, {"！", 4}, {"：", 5}, {"；", 6}, {"、", 7}, {"，", 8}, {"（", 9},
    {"）", 10}, {"｛", 11}, {"｝", 12}, {"［", 13}, {"］", 14}, {"【", 13}, {"】", 14}, {"－", 17}, {"・", 18},
    {"「", 19}, {"『", 21}, {"’", 23}, {"”", 24}, {"―", 25}, {"‐", 26}, {"～", 27}, {"…", 28}, {"‥", 29},
};

}  // namespace

// Returns the first free byte behind the decoded data, or null if even the node itself does not
// fit. If room runs out later, the part decoded so far is still handed over through out. The
// record's cursor is moved by the call.
unsigned char* recToWordNode(RecHandle* h, unsigned char* buffer, int length, WordNode** out) {
  if (out) *out = nullptr;
  if (!h || !buffer || length <= 0) return nullptr;
  headCodes();
  recSetArea(buffer, length);
  auto* node = static_cast<WordNode*>(recAreaAlloc(sizeof(WordNode), alignof(WordNode) > 4 ? alignof(WordNode) : 4));
  if (!node) return nullptr;
  if (out) *out = node;
  node->record = h;
  int headAt = h->bytes[JDC_R_HEAD];
  // The head is used in place, so it is accepted only if it starts behind the record header and a
  // terminating zero follows within usedLen; otherwise it becomes an empty string.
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
      // After a value of kind 42 only English texts are taken, a later one replacing an earlier
      // one, and the first sense ends the reading.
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

int symFullWidthCode(const char* text) {
  // The checks run left to right, so a one-byte string is not read past its zero.
  if (!text || !text[0] || !text[1]) return -1;
  for (const SymbolRow& row : kSymbols)
    if (row.ch[0] == text[0] && row.ch[1] == text[1]) return row.code;
  return -1;
}
