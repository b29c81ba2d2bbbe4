#include "engine/jdc.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/err.h"
#include "engine/mem.h"
#include "engine/pfx.h"
#include "engine/val.h"
#include "engine/wordnode.h"
#include "platform/sjis.h"

namespace {

inline uint32_t get16(const unsigned char* p) { return p[0] | (p[1] << 8u); }
inline uint32_t get32(const unsigned char* p) {
  return p[0] | (p[1] << 8u) | (p[2] << 16u) | (static_cast<uint32_t>(p[3]) << 24u);
}
inline void put16(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void put32(unsigned char* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

struct JdcState {
  unsigned char names[kJdcValueNameSize];  // the value-name record while it is rewritten
};
JdcState gJdc;

std::string pathWithExt(const char* base, const char* ext) { return std::string(base) + ext; }

void freePrefixIndex(DicContext* c);

void resetContext(DicContext* c) {
  freePrefixIndex(c);
  c->stream.close();
  dicImageFree(&c->image);
  c->index.stream.close();
  dicImageFree(&c->index.image);
  std::free(c->prefixBits);
  c->prefixBits = nullptr;
  c->prefixMask = 0;
  std::free(c->index.memSlots);
  c->index.memSlots = nullptr;
  std::memset(c->pathTail, 0, sizeof c->pathTail);
  std::memset(c->localToGlobal, 0, sizeof c->localToGlobal);
  std::memset(c->globalToLocal, 0, sizeof c->globalToLocal);
  c->localCount = c->storedCount = 0;
  c->slot = 0;
  c->kind = c->flag = c->recordCount = c->reserved = c->dataOrigin = 0;
  c->writeThrough = c->headerDirty = c->valueNameOffset = 0;
  std::memset(c->header, 0, sizeof c->header);
  c->halving = c->readOnly = c->open = 0;
}

int jdcWriteAt(DicContext* c, int64_t dataOffset, const void* bytes, size_t n) {
  if (dataOffset < 0) return -1;
  return c->stream.writeAt(static_cast<uint64_t>(c->dataOrigin + dataOffset), bytes, n) ? 0 : -1;
}

// Short reads allowed: bytes read, or -1.
long jdcReadAt(DicContext* c, int64_t dataOffset, void* bytes, size_t n) {
  if (dataOffset < 0) return -1;
  return dicStreamRead(&c->image, c->stream, static_cast<uint64_t>(c->dataOrigin + dataOffset), bytes, n);
}

int writeHeaderNow(DicContext* c) {
  if (jdcWriteHeader(c->stream, c->header) < 0) return -1;
  c->headerDirty = 0;
  dicWriteStep("header");
  return 0;
}

void jdcInitValueTable(DicContext* c) {
  int mode = valSetMode(1);
  for (int g = VAL_POS_FIRST; g <= VAL_IT_LAST; ++g) dicInternValue(c, g);
  valSetMode(mode);
}

int jdcLoadValueNames(DicContext* c) {
  if (c->valueNameOffset == 0) return 0;
  RecHandle* h = recOpen(c, c->valueNameOffset, 1);
  if (!h) return -1;
  int mode = valSetMode(1);
  int count = c->localCount;
  char name[256];
  int n = 0;
  for (;;) {
    int r = recNextValue(h, &n, name);
    if (r == REC_END || r == REC_DAMAGED) break;
    if (r != REC_STRING) continue;
    if (count >= kJdcValueTableSize) break;  // more names than local ids: the rest is unused
    const ValuePair* p = valFind(name);
    int global = p ? p->def->id : 0;
    c->localToGlobal[count] = static_cast<short>(global);
    if (global > 0 && c->globalToLocal[global] == 0) c->globalToLocal[global] = static_cast<short>(count);
    ++count;
  }
  valSetMode(mode);
  c->localCount = c->storedCount = static_cast<short>(count);
  recSetCursor(h->bytes);
  recFree(h);
  return 0;
}

int jdcWriteValueNames(DicContext* c) {
  if (c->localCount <= c->storedCount) return 0;
  if (c->readOnly) return -1;
  unsigned char* rec = gJdc.names;
  uint32_t limit = kJdcValueNameSize;
  uint32_t oldUsed;
  bool fresh = c->valueNameOffset == 0;
  if (!fresh) {
    long got = jdcReadAt(c, c->valueNameOffset, rec, kRecHeadSize);
    if (got < kRecHeadSize || rec[JDC_R_STREAM] == 0) return -1;
    uint32_t alloc = get16(rec + JDC_R_ALLOC);
    oldUsed = get16(rec + JDC_R_USED);
    if (alloc < limit) limit = alloc;  // never write past the record's room
    if (oldUsed < kRecHeadSize || oldUsed > limit) return -1;
    if (jdcReadAt(c, c->valueNameOffset, rec, oldUsed) != static_cast<long>(oldUsed)) return -1;
  } else {
    std::memset(rec, 0, sizeof gJdc.names);
    put16(rec + JDC_R_ALLOC, kJdcValueNameSize);
    rec[JDC_R_STREAM] = kRecHeadSize;
    oldUsed = kRecHeadSize;
    auto end = c->stream.size();
    if (!end || *end < static_cast<uint64_t>(c->dataOrigin)) return -1;
    int64_t off = static_cast<int64_t>(*end) - c->dataOrigin;
    if (c->halving && (off & 1)) ++off;
    c->valueNameOffset = static_cast<int>(off);
    put32(c->header + JDC_H_VALNAMES, static_cast<uint32_t>(off));
    c->headerDirty = 1;
  }
  uint32_t used = oldUsed;
  for (int local = c->storedCount; local < c->localCount; ++local) {
    int global = c->localToGlobal[local];
    const ValueDef& v = kValueDefs[global >= 0 && global < kValueCount ? global : 0];
    const char* name = v.cname[0] ? v.cname : v.jname;
    if (!name[0]) errExit("No val name for %d: what to do.\n", global);
    uint32_t length = static_cast<uint32_t>(std::strlen(name));
    if (used + VAL_ITEM_MAX + length > limit) return -1;
    unsigned char* p = valEncode(length, VAL_TAG_STRING, rec + used);
    std::memcpy(p, name, length);
    used = static_cast<uint32_t>(p + length - rec);
  }
  put16(rec + JDC_R_USED, used);
  if (fresh) {
    std::memset(rec + used, 0, limit - used);
    if (jdcWriteAt(c, c->valueNameOffset, rec, limit) < 0) return -1;
    dicWriteStep("names");
  } else {
    // The new names first, then the used length that makes them part of the record.
    if (jdcWriteAt(c, c->valueNameOffset + oldUsed, rec + oldUsed, used - oldUsed) < 0) return -1;
    dicWriteStep("names");
    if (jdcWriteAt(c, c->valueNameOffset + JDC_R_USED, rec + JDC_R_USED, 2) < 0) return -1;
    dicWriteStep("names length");
  }
  c->storedCount = c->localCount;
  return 0;
}

// True when the key string at `start` ends within `limit` bytes of the record.
bool keyWithin(const unsigned char* rec, int limit, int start) {
  if (start < kRecHeadSize || start >= limit) return false;
  return std::memchr(rec + start, 0, static_cast<size_t>(limit - start)) != nullptr;
}

bool keyEquals(const unsigned char* rec, int limit, int start, const unsigned char* key, int length) {
  if (start < kRecHeadSize || start + length >= limit) return false;
  return std::memcmp(rec + start, key, static_cast<size_t>(length)) == 0 && rec[start + length] == 0;
}

// Applies fn to the head word and each extra key of a record whose first
// `limit` bytes are at rec.
template <class F>
void forEachKey(const unsigned char* rec, int limit, F&& fn) {
  if (keyWithin(rec, limit, rec[JDC_R_HEAD])) fn(reinterpret_cast<const char*>(rec + rec[JDC_R_HEAD]));
  for (int i = 0; i < kRecMaxExtraKeys; ++i) {
    int k = rec[JDC_R_KEYS + i];
    if (k == 0) break;
    if (keyWithin(rec, limit, k)) fn(reinterpret_cast<const char*>(rec + k));
  }
}

// Whether the first bytes of a record (got of them read, the rest zero) are
// those of a live record with this key.
bool recordBytesMatch(const unsigned char* rec, int got, const unsigned char* key, int length) {
  int used = static_cast<int>(get16(rec + JDC_R_USED));
  if (rec[JDC_R_STREAM] == 0 || used < kRecHeadSize) return false;
  int limit = kRecBlockSize;
  if (got < limit) limit = got;
  if (used < limit) limit = used;
  if (keyEquals(rec, limit, rec[JDC_R_HEAD], key, length)) return true;
  for (int i = 0; i < kRecMaxExtraKeys; ++i) {
    int k = rec[JDC_R_KEYS + i];
    if (k == 0) break;
    if (keyEquals(rec, limit, k, key, length)) return true;
  }
  return false;
}

bool jdcRecordMatches(DicContext* c, int offset, const unsigned char* key, int length) {
  if (recRead(c, offset, kRecBlockSize) < 0) return false;
  return recordBytesMatch(recGetCursor(), gRecPools.lastRead, key, length);
}

// ---- Key look-ups of dictionaries held in memory ----
// A dictionary opened read-only cannot change while it is open, so the
// records each key leads to (the index walk and the key comparison, the
// bulk of a look-up) are worked out once and kept: the prefix scans of the
// morphology ask for the same short keys at every character. Only the
// reading of the records themselves is repeated, so that the record buffer
// and its handles fill exactly as they did without the list.
// 16 bytes, four to a cache line: the table is read at nearly every
// character of every sentence, and mostly misses the processor's cache.
struct alignas(16) KeyEntry {
  union {
    uint64_t word;           // a key of up to 8 bytes, zero-padded
    uint64_t at;             // else its place in KeyCache::keys
  } key;
  uint32_t first;   // in KeyCache::offsets
  uint16_t count;   // kKeyManyRecords: the count is in KeyCache::manyCounts
  uint8_t length;
  uint8_t tag;      // 0 empty, else the context's number << 1 | mayBePrefix of the key
  bool prefix() const { return tag & 1; }
};
static_assert(sizeof(KeyEntry) == 16, "a key entry is a quarter of a cache line");
constexpr uint16_t kKeyManyRecords = 0xFFFF;
// Record flags. The key is one hiragana and the record's head word is not
// that character (read from the record's bytes as a decoding reads them).
constexpr uint8_t kRecordOtherSpelling = 1;
// The kept decoding (valid with the kept field) is of at most 64K bytes.
constexpr uint8_t kRecordSmallDecoding = 2;

// Whether a record of a one-hiragana key certainly has another head word:
// its head text, found as decoding finds it within the record's used
// length, is not the key. rec holds the record's first got bytes.
bool headIsOtherSpelling(const unsigned char* rec, int got, const unsigned char* key) {
  const int used = static_cast<int>(get16(rec + JDC_R_USED));
  const int headAt = rec[JDC_R_HEAD];
  if (headAt < kRecHeadSize || headAt >= used) return true;  // no head text
  const int limit = got < used ? got : used;
  if (headAt + 2 >= limit) return false;  // not known from these bytes
  return !(rec[headAt] == key[0] && rec[headAt + 1] == key[1] && rec[headAt + 2] == 0);
}
constexpr int kKeyInline = 8;

// The key of up to 8 bytes as an entry holds it (its bytes in memory order).
inline uint64_t packKey(const unsigned char* key, int length) {
  uint64_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Put together in a register from two reads that may overlap: a copy of
    // fewer than 8 bytes through memory, read back whole, stalls that read.
    if (length >= 4) {
      uint32_t lo, hi;
      std::memcpy(&lo, key, 4);
      std::memcpy(&hi, key + length - 4, 4);
      w = lo | uint64_t{hi} << (8 * (length - 4));
    } else if (length >= 2) {
      uint16_t lo, hi;
      std::memcpy(&lo, key, 2);
      std::memcpy(&hi, key + length - 2, 2);
      w = lo | uint64_t{hi} << (8 * (length - 2));
    } else if (length == 1) {
      w = key[0];
    }
  } else {
    std::memcpy(&w, key, static_cast<size_t>(length));
  }
  return w;
}

using KeyTable = std::vector<KeyEntry, LargeAllocator<KeyEntry>>;

// One record of a kept key: offset, and the bytes a read of the record takes
// (its used length, at most a block). 16 bytes, four to a cache line.
struct alignas(16) KeyRecord {
  // Its kept decoding (null: not known yet), valid while keptEpoch of its
  // list holds. The kept record's bytes and decoded word follow it in memory
  // (recKeptRecordOf, recKeptBlobOf).
  const RecKept* kept;
  int offset;
  uint8_t readLength;   // at most a block
  uint8_t flags;        // kRecordOtherSpelling, kRecordSmallDecoding
  uint16_t keptLength;  // the kept record's length (a record's used length fits 16 bits)
};
static_assert(sizeof(KeyRecord) == 16, "a record entry is a quarter of a cache line");

// The records of kept keys, each key's a run of them.
struct KeyRecordList {
  std::vector<KeyRecord, LargeAllocator<KeyRecord>> records;
  unsigned keptEpoch = 0;  // the kept decodings' epoch the records' kept fields belong to
};

struct KeyCache {
  KeyTable table;  // open addressing
  std::vector<unsigned char> keys;
  KeyRecordList list;
  // The record counts of the keys with kKeyManyRecords or more: first, count.
  std::vector<std::pair<uint32_t, uint32_t>> manyCounts;
  unsigned stamp = 0;  // changes whenever entries move
  const DicContext* contexts[127] = {};
  int contextCount = 0;
  size_t used = 0;
  unsigned generation = 0;

  void clear() {
    table.assign(1u << 14, KeyEntry{});
    keys.clear();
    list.records.clear();
    manyCounts.clear();
    contextCount = 0;
    used = 0;
    ++stamp;
  }
  // The context's number (1-127), 0 when there are too many.
  int number(const DicContext* c) {
    for (int i = 0; i < contextCount; ++i)
      if (contexts[i] == c) return i + 1;
    if (contextCount == 127) return 0;
    contexts[contextCount++] = c;
    return contextCount;
  }
  uint32_t countOf(const KeyEntry& e) const {
    if (e.count != kKeyManyRecords) return e.count;
    for (const auto& m : manyCounts)
      if (m.first == e.first) return m.second;
    return 0;
  }
  const unsigned char* bytesOf(const KeyEntry& e) const {
    return e.length <= kKeyInline ? reinterpret_cast<const unsigned char*>(&e.key.word) : keys.data() + e.key.at;
  }
};
// Lives for the process (never destroyed, so usable until the very end).
KeyCache& gKeys = *new KeyCache();

constexpr size_t kKeyCacheMaxEntries = size_t{1} << 18;
constexpr size_t kKeyCacheMaxOffsets = size_t{1} << 18;

bool keyCacheable(const DicContext* c) { return c->readOnly && c->image.bytes; }

bool mayBePrefix(const DicContext* c, const unsigned char* key, int length);

uint32_t keyHash(int number, const unsigned char* key, int length) {
  uint32_t h = 2166136261u ^ static_cast<uint32_t>(number) * 0x9E3779B9u;
  for (int i = 0; i < length; ++i) h = (h ^ key[i]) * 16777619u;
  return h;
}

void keyCacheGrow() {
  ++gKeys.stamp;
  KeyTable old(gKeys.table.size() * 2, KeyEntry{});
  old.swap(gKeys.table);
  const size_t mask = gKeys.table.size() - 1;
  for (const KeyEntry& e : old) {
    if (!e.tag) continue;
    size_t i = keyHash(e.tag >> 1, gKeys.bytesOf(e), e.length) & mask;
    while (gKeys.table[i].tag) i = (i + 1) & mask;
    gKeys.table[i] = e;
  }
}

// Walks the index for the key as a look-up does and appends the offsets of
// the live records that carry the key to the list: how many.
uint32_t appendKeyRecords(DicContext* c, const unsigned char* key, int length, KeyRecordList& list) {
  uint32_t count = 0;
  if (idxFind(&c->index, key, length) >= 0) {
    for (;;) {
      int candidate = idxNext(&c->index);
      if (candidate == 0) break;
      int64_t offset = c->halving ? static_cast<int64_t>(candidate) * 2 : candidate;
      if (offset > 0x7FFFFFFF) continue;
      unsigned char rec[kRecBlockSize] = {};
      long got = dicStreamRead(&c->image, c->stream, static_cast<uint64_t>(c->dataOrigin) + static_cast<uint64_t>(offset),
                               rec, kRecBlockSize);
      if (got <= 0 || !recordBytesMatch(rec, static_cast<int>(got), key, length)) continue;
      // Bytes past the record's used length are never part of it: a read of
      // the used length gives the record as a read of the block does.
      const int used = static_cast<int>(get16(rec + JDC_R_USED));
      const bool other = jdcKeyIsOneHiragana(key, length) && headIsOtherSpelling(rec, static_cast<int>(got), key);
      list.records.push_back({nullptr, static_cast<int>(offset),
                               static_cast<uint8_t>(used < kRecBlockSize ? used : kRecBlockSize),
                               static_cast<uint8_t>(other ? kRecordOtherSpelling : 0), 0});
      ++count;
    }
  }
  return count;
}

// Keeps the key's records (appendKeyRecords) under a new entry.
const KeyEntry* keyCacheFill(DicContext* c, int number, const unsigned char* key, int length, uint32_t hash) {
  if ((gKeys.used + 1) * 10 > gKeys.table.size() * 7) keyCacheGrow();
  KeyEntry e{};
  e.first = static_cast<uint32_t>(gKeys.list.records.size());
  e.length = static_cast<uint8_t>(length);
  e.tag = static_cast<uint8_t>(number << 1 | (mayBePrefix(c, key, length) ? 1 : 0));
  const uint32_t count = appendKeyRecords(c, key, length, gKeys.list);
  if (count >= kKeyManyRecords) {
    gKeys.manyCounts.push_back({e.first, count});
    e.count = kKeyManyRecords;
  } else {
    e.count = static_cast<uint16_t>(count);
  }
  if (length <= kKeyInline) {
    e.key.word = packKey(key, length);
  } else {
    e.key.at = gKeys.keys.size();
    gKeys.keys.insert(gKeys.keys.end(), key, key + length);
  }
  const size_t mask = gKeys.table.size() - 1;
  size_t i = hash & mask;
  while (gKeys.table[i].tag) i = (i + 1) & mask;
  gKeys.table[i] = e;
  ++gKeys.used;
  return &gKeys.table[i];
}

// The kept look-up of the key (made now if need be); null when none can be
// kept (the caller then walks the index itself).
const KeyEntry* keyCacheGet(DicContext* c, const unsigned char* key, int length) {
  if (gKeys.generation != gRecGeneration || gKeys.table.empty() || gKeys.used >= kKeyCacheMaxEntries ||
      gKeys.list.records.size() >= kKeyCacheMaxOffsets) {
    gKeys.clear();
    gKeys.generation = gRecGeneration;
  }
  if (length < 0 || length > kIdxMaxKey) return nullptr;
  int number = gKeys.number(c);
  if (!number) {
    gKeys.clear();
    number = gKeys.number(c);
  }
  const uint32_t hash = keyHash(number, key, length);
  const size_t mask = gKeys.table.size() - 1;
  const KeyEntry* found = nullptr;
  if (length <= kKeyInline) {
    const uint64_t word = packKey(key, length);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const KeyEntry& e = gKeys.table[i];
      if (!e.tag) break;
      if (e.key.word == word && e.length == length && (e.tag >> 1) == number) {
        found = &e;
        break;
      }
    }
  } else {
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const KeyEntry& e = gKeys.table[i];
      if (!e.tag) break;
      if (e.length == length && (e.tag >> 1) == number &&
          std::memcmp(gKeys.keys.data() + e.key.at, key, static_cast<size_t>(length)) == 0) {
        found = &e;
        break;
      }
    }
  }
  return found ? found : keyCacheFill(c, number, key, length, hash);
}

// Asks the processor for the table places of the kept look-ups of the text's
// first few prefixes (as a scan will ask for them), so that their cache
// misses overlap. Changes nothing.
void keyCachePrefetch(const DicContext* c, const unsigned char* text, int length) {
  if (gKeys.generation != gRecGeneration || gKeys.table.empty()) return;
  int number = 0;
  for (int i = 0; i < gKeys.contextCount && !number; ++i)
    if (gKeys.contexts[i] == c) number = i + 1;
  if (!number) return;
  const size_t mask = gKeys.table.size() - 1;
  uint32_t h = 2166136261u ^ static_cast<uint32_t>(number) * 0x9E3779B9u;
  int at = 0;
  for (int n = 0; n < 4 && at < length && at < kIdxMaxKey; ++n) {
    const unsigned char b = text[at];
    const int step = plat::isSjisKeyLead(b) ? 2 : 1;
    for (int k = 0; k < step && at < length; ++k) h = (h ^ text[at++]) * 16777619u;
    __builtin_prefetch(&gKeys.table[h & mask]);
  }
}

// The next record of a key whose records are the run of count; their kept
// fields belong to the kept decodings' epoch. *counter is 0 before the first
// call, then 2 + the next position in the run. A record whose kept decoding
// s's passOver rejects is passed over unread (s null: none is).
RecHandle* keyRecordNext(DicContext* c, KeyRecord* run, uint32_t count, unsigned epoch, int* counter,
                         JdcPrefixScan* s) {
  uint32_t at = *counter >= 2 ? static_cast<uint32_t>(*counter - 2) : 0;
  for (; at < count; ++at) {
    KeyRecord& r = run[at];
    const int offset = r.offset;
    // A record already decoded is read from its kept copy.
    if (!r.kept) {
      r.kept = recKeptFind(c, offset);
      int length = 0;
      recKeptBytes(r.kept, &length);
      r.keptLength = static_cast<uint16_t>(length);
      r.flags = static_cast<uint8_t>((r.flags & ~kRecordSmallDecoding) |
                                     (r.kept && r.kept->blobLength <= 65536 ? kRecordSmallDecoding : 0));
    }
    // A kept word of another spelling under a one-hiragana key, which the
    // caller would give straight back: passed over without its decoding.
    if (s && s->passOverOtherSpellings && !s->fullWidth && r.kept &&
        (r.flags & (kRecordOtherSpelling | kRecordSmallDecoding)) == (kRecordOtherSpelling | kRecordSmallDecoding))
      continue;
    const int keptLength = r.keptLength;
    // What the caller's test and the decoding of the word will read, asked
    // for now so that its cache misses overlap; and the next record's.
    if (r.kept) __builtin_prefetch(recKeptBlobOf(r.kept, keptLength));
    if (at + 1 < count) {
      const KeyRecord& n = run[at + 1];
      if (n.kept) {
        __builtin_prefetch(n.kept);
        __builtin_prefetch(recKeptBlobOf(n.kept, n.keptLength));
      }
    }
    // What the caller would give straight back is not read: the buffer and
    // the handles then stand as they would after it went back.
    if (r.kept && s && s->passOver && s->passOver(r.kept, s->prefixEnd, s->passOverCtx)) continue;
    const unsigned char* kept = r.kept ? recKeptRecordOf(r.kept) : nullptr;
    // A record kept whole is copied whole: the rest of a long one then comes
    // from the copy instead of the dictionary's image.
    int read;
    if (kept && r.readLength == kRecBlockSize && keptLength > kRecBlockSize &&
        static_cast<int>(kept[2] | (kept[3] << 8)) == keptLength)
      read = recReadCopyWhole(kept, keptLength);
    else
      read = kept && keptLength >= r.readLength ? recReadCopy(kept, r.readLength) : recRead(c, offset, r.readLength);
    // A read that does not fit the record buffer passes the record over, as the walk does.
    if (read < 0) continue;
    if (RecHandle* h = recMakeHandle(c, offset, nullptr)) {
      if (r.kept) recKeptNote(h, r.kept);
      if (s) {
        s->kept = r.kept;
        s->keptEpoch = epoch;
      }
      *counter = static_cast<int>(at) + 3;
      // The next record of the key is usually asked for next: the rest of
      // its copy too.
      if (at + 1 < count) {
        const KeyRecord& n = run[at + 1];
        if (n.kept) __builtin_prefetch(recKeptRecordOf(n.kept) + 64);
      }
      return h;
    }
  }
  *counter = static_cast<int>(count) + 2;
  return nullptr;
}

// The next record of a kept key (keyRecordNext).
RecHandle* keyCacheNext(DicContext* c, const KeyEntry* e, int* counter, JdcPrefixScan* s = nullptr) {
  // Kept decodings dropped since: what the records knew of them goes.
  KeyRecordList& list = gKeys.list;
  if (list.keptEpoch != recKeptEpoch()) {
    for (KeyRecord& r : list.records) r.kept = nullptr;
    list.keptEpoch = recKeptEpoch();
  }
  return keyRecordNext(c, list.records.data() + e->first, gKeys.countOf(*e), list.keptEpoch, counter, s);
}

// ---- Prefix indexes ----
// A system dictionary's keys in a trie built with it (engine/pfx.h), each
// with its records as the kept look-ups would find them: a prefix scan steps
// through the trie a character at a time instead of probing the kept look-ups
// once per prefix.

}  // namespace

struct JdcPrefixIndex {
  DicImage file;
  PfxIndex trie;
  // The trie's records as the look-ups use them, filled a key's run at a
  // time on its first look-up (a filled record has a non-zero offset).
  KeyRecord* records = nullptr;
  // The runs filled so far, whose kept fields belong to keptEpoch.
  std::vector<std::pair<uint32_t, uint32_t>> filled;
  unsigned keptEpoch = 0;
};

namespace {

bool gUsePrefixIndexes = true;

void freePrefixIndex(DicContext* c) {
  if (!c->prefixIndex) return;
  dicImageFree(&c->prefixIndex->file);
  std::free(c->prefixIndex->records);
  delete c->prefixIndex;
  c->prefixIndex = nullptr;
}

// The pair's own index beside it, when there is one and it belongs to the
// pair as opened (both images in memory): true with it in place.
bool loadPrefixIndex(DicContext* c, const char* basePath) {
  if (!gUsePrefixIndexes || !c->image.bytes || !c->index.image.bytes) return false;
  plat::File f;
  if (!f.open(pathWithExt(basePath, ".pfx"), plat::File::Read)) return false;
  auto* x = new (std::nothrow) JdcPrefixIndex();
  if (!x) return false;
  const PfxFingerprint fp = pfxFingerprint(c->image.bytes, c->image.size, c->index.image.bytes, c->index.image.size);
  // Zeroed pages that stay untouched until a key's run is filled.
  if (dicImageLoad(&x->file, f) < 0 || !pfxOpen(x->file.bytes, x->file.size, fp, &x->trie) ||
      !(x->records = static_cast<KeyRecord*>(std::calloc(x->trie.recordCount + size_t{1}, sizeof(KeyRecord))))) {
    dicImageFree(&x->file);
    delete x;
    return false;
  }
  // Every record names a place in the file and a read of at most a block:
  // a run's first offset also tells whether the run has been filled.
  for (uint32_t i = 0; i < x->trie.recordCount; ++i) {
    const PfxRecord r = pfxRecordAt(x->trie, i);
    if (r.offset == 0 || r.offset > 0x7FFFFFFF || r.readLength > kRecBlockSize) {
      c->prefixIndex = x;
      freePrefixIndex(c);
      return false;
    }
  }
  c->prefixIndex = x;
  return true;
}

// The next record of the key whose records are the run at first.
RecHandle* prefixIndexNext(DicContext* c, JdcPrefixIndex* x, uint32_t first, uint32_t count, int* counter,
                           JdcPrefixScan* s) {
  if (x->keptEpoch != recKeptEpoch()) {
    for (const auto& [at, n] : x->filled)
      for (uint32_t i = 0; i < n; ++i) x->records[at + i].kept = nullptr;
    x->keptEpoch = recKeptEpoch();
  }
  KeyRecord* run = x->records + first;
  if (!run[0].offset) {
    for (uint32_t i = 0; i < count; ++i) {
      const PfxRecord r = pfxRecordAt(x->trie, first + i);
      run[i] = KeyRecord{nullptr, static_cast<int>(r.offset & 0x7FFFFFFF), r.readLength,
                         static_cast<uint8_t>(r.flags & kRecordOtherSpelling), 0};
    }
    x->filled.emplace_back(first, count);
  }
  return keyRecordNext(c, run, count, x->keptEpoch, counter, s);
}

int indexOffset(const DicContext* c, int64_t dataOffset) {
  return static_cast<int>(c->halving ? dataOffset / 2 : dataOffset);
}

inline uint32_t prefixStep(uint32_t h, unsigned char b) { return (h ^ b) * 16777619u; }
constexpr uint32_t kPrefixSeed = 2166136261u;

// Calls fn with every key that a look-up can match: the keys of the record
// behind each index entry, read as a look-up reads it (a key once for each
// entry). False when the pair is not held in memory.
template <typename F>
bool forEachIndexedKey(DicContext* c, F&& fn) {
  if (!c->image.bytes || c->image.size <= static_cast<uint64_t>(c->dataOrigin)) return false;
  struct Walk {
    DicContext* c;
    F* fn;
  } w{c, &fn};
  auto visit = [](void* arg, int candidate) {
    Walk& w = *static_cast<Walk*>(arg);
    int64_t offset = w.c->halving ? static_cast<int64_t>(candidate) * 2 : candidate;
    uint64_t pos = static_cast<uint64_t>(w.c->dataOrigin) + static_cast<uint64_t>(offset);
    if (candidate <= 0 || offset > 0x7FFFFFFF || pos >= w.c->image.size) return;
    const unsigned char* rec = w.c->image.bytes + pos;
    uint64_t avail = w.c->image.size - pos;
    int limit = avail < static_cast<uint64_t>(kRecBlockSize) ? static_cast<int>(avail) : kRecBlockSize;
    if (limit < kRecHeadSize || rec[JDC_R_STREAM] == 0) return;
    int used = static_cast<int>(get16(rec + JDC_R_USED));
    if (used < kRecHeadSize) return;
    if (used < limit) limit = used;
    forEachKey(rec, limit, *w.fn);
  };
  return idxVisitOffsets(&c->index, visit, &w) >= 0;
}

// Marks every byte prefix of every key that a look-up can match. Without
// both images in memory the dictionary has no filter and is searched in full.
void buildPrefixFilter(DicContext* c) {
  if (!c->image.bytes || c->image.size <= static_cast<uint64_t>(c->dataOrigin)) return;
  uint64_t bits = 1u << 12;
  while (bits < c->image.size * 2 && bits < (uint64_t{1} << 31)) bits <<= 1;
  auto* set = static_cast<uint64_t*>(memLargeAlloc(static_cast<size_t>(bits / 8), true));
  if (!set) return;
  const auto mask = static_cast<uint32_t>(bits - 1);
  const bool walked = forEachIndexedKey(c, [&](const char* key) {
    uint32_t h = kPrefixSeed;
    for (const char* k = key; *k; ++k) {
      h = prefixStep(h, static_cast<unsigned char>(*k));
      set[(h & mask) >> 6] |= uint64_t{1} << (h & 63);
    }
  });
  if (!walked) {
    std::free(set);
    return;
  }
  c->prefixBits = set;
  c->prefixMask = mask;
}

// Filters of at most this many bits are small enough to be asked before the
// kept look-ups.
constexpr uint32_t kSmallPrefixFilterBits = uint32_t{1} << 21;

// False only when no key of the dictionary starts with these bytes.
bool mayBePrefix(const DicContext* c, const unsigned char* key, int length) {
  if (!c->prefixBits || length <= 0) return true;
  uint32_t h = kPrefixSeed;
  for (int i = 0; i < length; ++i) h = prefixStep(h, key[i]);
  return (c->prefixBits[(h & c->prefixMask) >> 6] >> (h & 63)) & 1;
}

// A change of several records (a replacement, or the deletion of every
// record of a head word) is announced in a journal beside the pair before
// its first write: "A <end> <offsets>" while the new records are appended
// (a stop undoes them: every record from data offset <end> on goes dead),
// then "D <offsets>" while the old ones are marked dead (a stop finishes
// that). The next open for writing applies it and removes the journal.
struct Journal {
  char phase = 0;
  int64_t end = -1;
  std::vector<int64_t> doomed;
};

std::string journalPath(const DicContext* c) { return pathWithExt(c->index.path, ".jnl"); }

bool writeJournal(const DicContext* c, const Journal& j) {
  std::string text = "QLJNL ";
  text += j.phase;
  char number[24];
  auto put = [&](int64_t v) {
    std::snprintf(number, sizeof number, " %lld", static_cast<long long>(v));
    text.append(number);
  };
  if (j.phase == 'A') put(j.end);
  for (int64_t o : j.doomed) put(o);
  text += '\n';
  if (!plat::writeFileAtomic(journalPath(c), text)) return false;
  dicWriteStep("journal");
  return true;
}

void removeJournal(const DicContext* c) {
  if (plat::removeFile(journalPath(c))) dicWriteStep("journal");
}

// false when there is no journal or it is not one of ours.
bool readJournal(const DicContext* c, Journal* j) {
  std::optional<std::string> text = plat::readFile(journalPath(c));
  if (!text || text->size() > (1u << 20) || text->compare(0, 6, "QLJNL ") != 0 || text->size() < 7) return false;
  j->phase = (*text)[6];
  if (j->phase != 'A' && j->phase != 'D') return false;
  const char* p = text->c_str() + 7;
  bool first = true;
  while (*p == ' ') {
    char* after = nullptr;
    long long v = std::strtoll(p + 1, &after, 10);
    if (after == p + 1 || v < 0) return false;
    if (first && j->phase == 'A') j->end = v;
    else j->doomed.push_back(v);
    first = false;
    p = after;
  }
  return *p == '\n' && (j->phase == 'D' || j->end >= 0);
}

// A writer stopped part-way (killed) leaves at most its last operation
// unfinished, because every operation writes in the same order: value
// names, the record (or its dead mark), the header, then the index. What it can leave: a record whose bytes end early (its
// write was cut), a whole record not yet in the index, index entries of a
// record already marked dead, a count one off. Before anything is written,
// an open for writing cuts the broken record off (the next record would
// otherwise go inside its extent and be lost to every walk of the file),
// gives each live record the index entries it lacks, drops the entries of
// dead records and puts the live count right. A file whose records do not
// chain up to its end is not ours to mend and is left as it is.
int jdcRecover(DicContext* c) {
  auto size = c->stream.size();
  if (!size || *size < static_cast<uint64_t>(c->dataOrigin)) return -1;
  const int64_t fileEnd = static_cast<int64_t>(*size) - c->dataOrigin;
  DicImage image;
  dicImageLoad(&image, c->stream);  // without it the walk reads the file
  auto readAt = [&](int64_t offset, unsigned char* bytes, size_t n) {
    return dicStreamRead(&image, c->stream, static_cast<uint64_t>(c->dataOrigin + offset), bytes, n);
  };
  struct Walked {
    int64_t offset;
    bool live;
  };
  std::vector<Walked> records;
  int64_t cut = -1;
  bool chained = true;
  for (int64_t pos = kJdcValueNameOffset; pos < fileEnd;) {
    unsigned char head[kRecHeadSize] = {};
    long got = readAt(pos, head, sizeof head);
    if (got < 0) {
      chained = false;
      break;
    }
    int64_t alloc = got >= 2 ? get16(head + JDC_R_ALLOC) : 0;
    int64_t used = got >= 4 ? get16(head + JDC_R_USED) : 0;
    if (got < 2 || pos + alloc > fileEnd) {
      cut = pos;  // the file ends inside this record
      break;
    }
    if (alloc < kRecHeadSize || used < kRecHeadSize || used > alloc || (c->halving && (alloc & 1))) {
      chained = false;
      break;
    }
    records.push_back({pos, head[JDC_R_STREAM] != 0});
    pos += alloc;
  }
  int result = 0;
  Journal journal;
  const bool pending = readJournal(c, &journal);
  if (chained) {
    recTouchGeneration();
    if (cut >= 0 && !c->stream.truncate(static_cast<uint64_t>(c->dataOrigin + cut))) result = -1;
    // A change cut part-way: its new records go (phase A) or its old ones (D).
    for (Walked& r : records) {
      if (!pending || !r.live || r.offset == c->valueNameOffset) continue;
      bool doomed = journal.phase == 'A' ? r.offset >= journal.end
                                         : std::find(journal.doomed.begin(), journal.doomed.end(), r.offset) !=
                                               journal.doomed.end();
      if (!doomed) continue;
      static const unsigned char dead = 0;
      if (jdcWriteAt(c, r.offset + JDC_R_STREAM, &dead, 1) < 0) result = -1;
      else r.live = false;
    }
    int live = 0;
    IdxTable* index = &c->index;
    for (const Walked& r : records) {
      if (r.offset == c->valueNameOffset) continue;
      unsigned char rec[kRecBlockSize] = {};
      long got = readAt(r.offset, rec, sizeof rec);
      int limit = static_cast<int>(got);
      int used = static_cast<int>(get16(rec + JDC_R_USED));
      if (used < limit) limit = used;
      const int io = indexOffset(c, r.offset);
      if (r.live) {
        ++live;
        forEachKey(rec, limit, [&](const char* key) {
          // A failed store leaves the index in error: appends then fail, look-ups still work.
          if (!idxHasEntry(index, key, io)) idxAdd(index, key, io);
        });
      } else {
        forEachKey(rec, limit, [&](const char* key) {
          while (idxRemove(index, key, io) == 0) {
          }
        });
      }
    }
    if (live != c->recordCount) {
      c->recordCount = live;
      put32(c->header + JDC_H_COUNT, static_cast<uint32_t>(live));
      writeHeaderNow(c);
    }
    if (pending && result == 0) removeJournal(c);
  }
  dicImageFree(&image);
  return result;
}

}  // namespace

int jdcReadHeader(plat::File& stream, unsigned char* header, int* got) {
  std::memset(header, 0, kJdcHeaderSize);
  long total = 0;
  if (stream.seek(0)) {
    while (total < kJdcHeaderSize) {
      long n = stream.read(header + total, static_cast<size_t>(kJdcHeaderSize - total));
      if (n <= 0) break;
      total += n;
    }
  }
  if (got) *got = static_cast<int>(total);
  if (total < 84) return -1;
  if (std::memcmp(header, "QLIDX", 6) != 0 && std::memcmp(header, "QLVAL", 6) != 0) return -1;
  return 0;
}

int jdcWriteHeader(plat::File& stream, const unsigned char* header) {
  return stream.writeAt(0, header, kJdcHeaderSize) ? 0 : -1;
}

int jdcReadFileHeader(const char* path, unsigned char* buffer) {
  plat::File f;
  if (!f.open(path, plat::File::Read)) return -1;
  return jdcReadHeader(f, buffer);
}

bool jdcPairExists(const char* basePath) {
  return plat::fileExists(pathWithExt(basePath, ".jdc")) || plat::fileExists(pathWithExt(basePath, ".idx"));
}

int jdcGetKind(const char* basePath) {
  unsigned char header[kJdcHeaderSize];
  if (jdcReadFileHeader(pathWithExt(basePath, ".jdc").c_str(), header) < 0) return -1;
  if (std::memcmp(header, "QLVAL", 6) != 0) return -1;
  return header[JDC_H_KIND];
}

const unsigned char* hdrGetField(const unsigned char* field, int bytes, int type, uint32_t* value) {
  if (type == 's') return field;
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | field[i];
  if (value) *value = v;
  return field;
}

void hdrPutField(unsigned char* field, int bytes, int type, uint32_t value, const char* text) {
  if (type == 's') {
    int i = 0;
    for (; text && text[i] && i < bytes; ++i) field[i] = static_cast<unsigned char>(text[i]);
    if (i < bytes) field[i] = 0;
    return;
  }
  for (int i = 0; i < bytes; ++i) field[i] = static_cast<unsigned char>(value >> (8 * i));
}

DicContext* jdcOpen(DicContext* c, const char* basePath, const char* modes, int slot, int kind,
                    int writeThrough) {
  recTouchGeneration();
  resetContext(c);
  if (!basePath) return nullptr;
  // The pools are made on the first open; a process that cannot have them
  // refuses the dictionary instead of ending.
  if (recInitPools() < 0) return nullptr;
  recResetAll();
  if (!modes || !*modes) modes = "r";
  size_t len = std::strlen(basePath);
  std::snprintf(c->pathTail, sizeof c->pathTail, "%s", basePath + (len > 127 ? len - 127 : 0));
  std::string jdcPath = pathWithExt(basePath, ".jdc");
  // A new record file is written under this name and renamed into place last,
  // so that a stop part-way leaves the old pair (or none) as it was.
  std::string fresh;
  char letter = 0;
  for (const char* m = modes; *m && !letter; ++m) {
    bool ok = false;
    if (*m == 'r') ok = c->stream.open(jdcPath, plat::File::Read);
    else if (*m == 'u') ok = c->stream.open(jdcPath, plat::File::ReadWrite);
    else if (*m == 'w') {
      plat::removeStaleTemps(jdcPath);
      ok = c->stream.open(fresh = plat::tempNameFor(jdcPath), plat::File::Create);
    }
    if (ok) letter = *m;
  }
  if (!letter) return nullptr;
  c->readOnly = letter == 'r';
  // A dictionary opened read-only serves its records from memory; without the
  // memory it reads them from the file as before.
  if (c->readOnly) dicImageLoad(&c->image, c->stream);
  c->writeThrough = writeThrough;
  c->localCount = c->storedCount = 1;
  auto fail = [&]() -> DicContext* {
    resetContext(c);
    if (letter == 'w') plat::removeFile(fresh);
    return nullptr;
  };
  if (letter == 'w') {
    c->kind = kind;
    c->flag = kind != JDC_KIND_USER ? 1 : 0;
    c->dataOrigin = kJdcDataOrigin;
    c->halving = kind == JDC_KIND_SYSTEM ? 1 : 0;
    std::memcpy(c->header, "QLVAL", 6);
    c->header[JDC_H_HALVING] = static_cast<unsigned char>(c->halving);
    put32(c->header + JDC_H_ORIGIN, kJdcDataOrigin);
    c->header[JDC_H_FLAG] = static_cast<unsigned char>(c->flag);
    put32(c->header + JDC_H_COUNT, 0);
    c->header[JDC_H_KIND] = static_cast<unsigned char>(kind);
    if (jdcWriteHeader(c->stream, c->header) < 0) return fail();
    static const unsigned char zeros[4] = {0, 0, 0, 0};
    if (jdcWriteAt(c, 0, zeros, 4) < 0) return fail();
    jdcInitValueTable(c);
    if (jdcWriteValueNames(c) < 0 || writeHeaderNow(c) < 0 || !c->stream.sync()) return fail();
  } else {
    int got = 0;
    if (jdcReadHeader(c->stream, c->header, &got) < 0 || got < kJdcHeaderSize) return fail();
    if (std::memcmp(c->header, "QLVAL", 6) != 0 || c->header[JDC_H_HALVING] > 1) return fail();
    uint32_t origin = get32(c->header + JDC_H_ORIGIN);
    if (origin < kJdcHeaderSize || origin > (1u << 30)) return fail();
    c->halving = c->header[JDC_H_HALVING];
    c->dataOrigin = static_cast<int>(origin);
    c->flag = c->header[JDC_H_FLAG];
    c->recordCount = static_cast<int>(get32(c->header + JDC_H_COUNT));
    c->kind = c->header[JDC_H_KIND];
    c->reserved = static_cast<int>(get32(c->header + JDC_H_RESERVED));
    uint32_t names = get32(c->header + JDC_H_VALNAMES);
    if (names > 0x7FFFFFFFu) return fail();
    c->valueNameOffset = static_cast<int>(names);
    if (jdcLoadValueNames(c) < 0) return fail();
  }
  const char letters[2] = {letter, 0};
  if (idxOpen(&c->index, basePath, letters, 0, 1, writeThrough) < 0) return fail();
  // The new index is in place: with the old record file a stop here leaves
  // an empty index, which the next open for writing fills from the records.
  if (letter == 'w' && !plat::renameFile(fresh, jdcPath)) return fail();
  // Appending is only safe once a cut record is gone.
  if (letter == 'u' && jdcRecover(c) < 0) return fail();
  if (c->readOnly && !loadPrefixIndex(c, basePath)) buildPrefixFilter(c);
  c->slot = slot;
  c->open = 1;
  recTouchGeneration();
  return c;
}

int jdcClose(DicContext* c) {
  if (!c->open) return -1;
  recTouchGeneration();
  if (!c->readOnly) {
    jdcWriteValueNames(c);
    if (c->headerDirty) writeHeaderNow(c);
  }
  int r = idxClose(&c->index);
  freePrefixIndex(c);
  c->stream.close();
  dicImageFree(&c->image);
  std::free(c->prefixBits);
  c->prefixBits = nullptr;
  c->prefixMask = 0;
  c->open = 0;
  return r;
}

int jdcAppend(DicContext* c, unsigned char* rec, int n, int* offsetOut) {
  if (!c->open || c->readOnly || n < kRecHeadSize || n > 0xFFFE) return -1;
  if (rec[JDC_R_STREAM] < kRecHeadSize || rec[JDC_R_STREAM] > n) return -1;
  int window = n < kRecKeyWindow ? n : kRecKeyWindow;
  if (!keyWithin(rec, window, rec[JDC_R_HEAD])) return -1;
  for (int i = 0; i < kRecMaxExtraKeys && rec[JDC_R_KEYS + i]; ++i)
    if (!keyWithin(rec, window, rec[JDC_R_KEYS + i])) return -1;
  int alloc = n + (c->halving && (n & 1) ? 1 : 0);
  put16(rec + JDC_R_USED, static_cast<uint32_t>(n));
  put16(rec + JDC_R_ALLOC, static_cast<uint32_t>(alloc));
  // The names of new local ids go to the file before any record uses them.
  if (c->writeThrough && jdcWriteValueNames(c) < 0) return -1;
  auto end = c->stream.size();
  if (!end || *end < static_cast<uint64_t>(c->dataOrigin)) return -1;
  int64_t offset = static_cast<int64_t>(*end) - c->dataOrigin;
  if (c->halving && (offset & 1)) ++offset;  // a torn earlier append must not make offsets odd
  if (offset + alloc > (c->halving ? 0xFFFFFFFELL : 0x7FFFFFFFLL)) return -1;
  std::vector<unsigned char> bytes(rec, rec + n);
  bytes.resize(static_cast<size_t>(alloc), 0);
  recTouchGeneration();
  if (jdcWriteAt(c, offset, bytes.data(), bytes.size()) < 0) {
    // A part-written record would take in the next one: the file ends where it did.
    c->stream.truncate(*end);
    return -1;
  }
  dicWriteStep("record");
  ++c->recordCount;
  put32(c->header + JDC_H_COUNT, static_cast<uint32_t>(c->recordCount));
  if (c->writeThrough) {
    if (writeHeaderNow(c) < 0) return -1;
  } else {
    c->headerDirty = 1;
  }
  // Only now does the index point at the record. A look-up in progress keeps its place.
  int result = 0;
  int io = indexOffset(c, offset);
  IdxProbe saved = c->index.probe;
  forEachKey(rec, window, [&](const char* key) {
    if (idxAdd(&c->index, key, io) < 0) result = -1;
  });
  c->index.probe = saved;
  if (offsetOut) *offsetOut = static_cast<int>(offset);
  return result;
}

int jdcDelete(DicContext* c, RecHandle* h) { return h ? jdcDeleteAt(c, h->offset) : -1; }

int jdcDeleteAt(DicContext* c, int offset) {
  if (!c->open || c->readOnly || offset <= 0) return -1;
  unsigned char rec[kRecBlockSize] = {};
  long got = jdcReadAt(c, offset, rec, sizeof rec);
  if (got < kRecHeadSize || rec[JDC_R_STREAM] == 0) return -1;
  // Dead first: an index entry that outlives a crash leads to a dead record, which readers skip.
  static const unsigned char dead = 0;
  recTouchGeneration();
  if (jdcWriteAt(c, static_cast<int64_t>(offset) + JDC_R_STREAM, &dead, 1) < 0) return -1;
  dicWriteStep("dead");
  --c->recordCount;
  put32(c->header + JDC_H_COUNT, static_cast<uint32_t>(c->recordCount));
  if (c->writeThrough) {
    if (writeHeaderNow(c) < 0) return -1;
  } else {
    c->headerDirty = 1;
  }
  int used = static_cast<int>(get16(rec + JDC_R_USED));
  int limit = static_cast<int>(got);
  if (used < limit) limit = used;
  // A look-up in progress (deleting what it finds) keeps its place.
  int io = indexOffset(c, offset);
  IdxProbe saved = c->index.probe;
  forEachKey(rec, limit, [&](const char* key) { idxRemove(&c->index, key, io); });
  c->index.probe = saved;
  return 0;
}

int jdcChangeBegin(DicContext* c, const std::vector<int>& doomed) {
  if (!c->open || c->readOnly) return -1;
  auto end = c->stream.size();
  if (!end || *end < static_cast<uint64_t>(c->dataOrigin)) return -1;
  Journal j;
  j.phase = 'A';
  j.end = static_cast<int64_t>(*end) - c->dataOrigin;
  j.doomed.assign(doomed.begin(), doomed.end());
  return writeJournal(c, j) ? 0 : -1;
}

int jdcChangeCommit(DicContext* c, const std::vector<int>& doomed) {
  if (!c->open || c->readOnly) return -1;
  if (!doomed.empty()) {
    Journal j;
    j.phase = 'D';
    j.doomed.assign(doomed.begin(), doomed.end());
    if (!writeJournal(c, j)) return -1;
    int result = 0;
    for (int offset : doomed)
      if (jdcDeleteAt(c, offset) < 0) result = -1;
    if (result < 0) return -1;  // the journal stays: the next open for writing finishes
  }
  removeJournal(c);
  return 0;
}

int jdcChangeAbort(DicContext* c) {
  if (!c->open || c->readOnly) return -1;
  return jdcRecover(c);
}

RecHandle* jdcFindKey(DicContext* c, const unsigned char* key, int length, int* counter) {
  if (!c || !c->open || !counter) return nullptr;
  if (keyCacheable(c) && key) {
    if (const KeyEntry* e = keyCacheGet(c, key, length)) return keyCacheNext(c, e, counter);
  }
  if (*counter == 0) {
    if (idxFind(&c->index, key, length) < 0) return nullptr;
    *counter = 1;
  }
  for (;;) {
    int candidate = idxNext(&c->index);
    if (candidate == 0) return nullptr;
    int64_t offset = c->halving ? static_cast<int64_t>(candidate) * 2 : candidate;
    if (offset > 0x7FFFFFFF) continue;  // cannot name a record of this file
    // Candidates whose record is unreadable, dead or foreign are passed over.
    if (!jdcRecordMatches(c, static_cast<int>(offset), key, length)) continue;
    RecHandle* h = recMakeHandle(c, static_cast<int>(offset), nullptr);
    if (h) return h;
  }
}

const char* dicRecordSource(const RecHandle* h) {
  if (!h || !h->context || !h->context->pathTail[0]) return nullptr;
  const char* tail = h->context->pathTail;
  const char* name = tail;
  for (const char* p = tail; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
  return name;
}

RecHandle* jdcScan(DicContext* c, int offset, int* next) {
  if (!c || !c->open) return nullptr;
  if (offset < kJdcValueNameOffset) offset = kJdcValueNameOffset;
  if (recRead(c, offset, kRecBlockSize) < 0) return nullptr;
  const unsigned char* rec = recGetCursor();
  uint32_t alloc = get16(rec + JDC_R_ALLOC), used = get16(rec + JDC_R_USED);
  if (used < kRecHeadSize || alloc < used || offset > 0x7FFFFFFF - static_cast<int>(alloc)) return nullptr;
  RecHandle* h = recMakeHandle(c, offset, nullptr);
  if (h && next) *next = offset + static_cast<int>(alloc);
  return h;
}

namespace {

// Bytes of the character at p: 2 after a lead byte, else 1.
int charLength(unsigned char c) { return plat::isSjisKeyLead(c) ? 2 : 1; }

// Full-width forms of ASCII 32..126 (the space is never converted here).
const char kPrefixFullWidth[] =
    "　！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？"
    "＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿"
    "｀ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝￣";

// Appends the character of the text at *at to the scan's key, printable
// ASCII in full width; false when the key would grow too long.
bool appendConverted(JdcPrefixScan* s, const unsigned char* text, int length, int* at) {
  unsigned char c = text[*at];
  if (c > 32 && c < 127) {
    if (s->keyLength + 2 > kIdxMaxKey) return false;
    s->key[s->keyLength++] = static_cast<unsigned char>(kPrefixFullWidth[2 * (c - 32)]);
    s->key[s->keyLength++] = static_cast<unsigned char>(kPrefixFullWidth[2 * (c - 32) + 1]);
    *at += 1;
    return true;
  }
  int n = charLength(c);
  if (*at + n > length) n = length - *at;
  if (s->keyLength + n > kIdxMaxKey) return false;
  std::memcpy(s->key + s->keyLength, text + *at, static_cast<size_t>(n));
  s->keyLength += n;
  *at += n;
  return true;
}

}  // namespace

namespace {

// The next record of the scan's current key: from the kept look-up when
// there is one, which also knows whether a longer key can exist (*over).
// Inlined into jdcLookupLongest, which asks it for every prefix.
[[gnu::always_inline]] inline RecHandle* scanNextRecord(DicContext* c, JdcPrefixScan* s, const unsigned char* key,
                                                         int keyLength, bool kept, bool filterFirst, bool* over) {
  if (JdcPrefixIndex* x = c->prefixIndex) {
    if (s->counter == 0) {
      // The trie from the node of the key's first nodeLength bytes (the
      // scan's keys grow by a character at a time) to the whole key.
      if (s->nodeLength > keyLength) {
        s->node = 0;
        s->nodeLength = 0;
      }
      while (s->nodeLength < keyLength) {
        const int n = pfxStep(x->trie, &s->node, key, s->nodeLength, keyLength);
        if (!n) {
          *over = true;  // no key starts with these bytes
          return nullptr;
        }
        s->nodeLength += n;
      }
      *over = false;
      uint32_t first = 0, count = 0;
      if (!pfxRun(x->trie, s->node, &first, &count)) return nullptr;  // no such key: a longer one may follow
      s->keyFirst = first;
      s->keyCount = count;
    }
    *over = false;
    return prefixIndexNext(c, x, s->keyFirst, s->keyCount, &s->counter, s);
  }
  const KeyEntry* e = nullptr;
  if (filterFirst && s->counter == 0 && !mayBePrefix(c, key, keyLength)) {
    *over = true;
    return nullptr;
  }
  if (kept) {
    // The same key as the last call: its entry, unless entries moved since.
    if (s->counter != 0 && s->entry && s->entryStamp == gKeys.stamp && gKeys.generation == gRecGeneration) {
      e = static_cast<const KeyEntry*>(s->entry);
    } else {
      e = keyCacheGet(c, key, keyLength);
      s->entry = e;
      s->entryStamp = gKeys.stamp;
    }
  }
  if (e) {
    *over = !e->prefix();
    return *over ? nullptr : keyCacheNext(c, e, &s->counter, s);
  }
  *over = !mayBePrefix(c, key, keyLength);
  return *over ? nullptr : jdcFindKey(c, key, keyLength, &s->counter);
}

}  // namespace

void jdcPrefetchLookups(const DicContext* c, const unsigned char* text, int length) {
  if (!c || !c->open || !text || length <= 0 || !keyCacheable(c) || c->prefixIndex) return;
  // A small prefix filter, asked first, stays in the cache (jdcLookupLongest).
  if (c->prefixBits && c->prefixMask < kSmallPrefixFilterBits) return;
  keyCachePrefetch(c, text, length);
  // The scan from the next character usually follows: its first look-ups
  // are asked for now, so that they arrive while this one works.
  const int step = charLength(text[0]);
  if (step < length) keyCachePrefetch(c, text + step, length - step);
}

RecHandle* jdcLookupLongest(DicContext* c, const unsigned char* text, int length, JdcPrefixScan* s) {
  if (!c || !c->open || !s || !text || length <= 0) return nullptr;
  if (s->matched == 0) {
    // The key bytes are written before they are read: only the counters start at zero.
    s->fullWidth = s->counter = s->keyLength = s->done = 0;
    s->prefixEnd = charLength(text[0]);
    s->node = 0;
    s->nodeLength = 0;
  }
  s->kept = nullptr;
  if (s->done) return nullptr;
  const bool kept = keyCacheable(c);
  // A small dictionary's prefix filter stays in the processor's cache, the
  // kept look-ups of all dictionaries mostly do not: for such a dictionary
  // the filter is asked first. A key it rules out has no records and no
  // longer key, which is what its kept look-up would say.
  const bool filterFirst = c->prefixBits && c->prefixMask < kSmallPrefixFilterBits;
  bool over = false;
  if (!s->fullWidth) {
    while (s->prefixEnd <= length) {
      RecHandle* h = scanNextRecord(c, s, text, s->prefixEnd, kept, filterFirst, &over);
      if (over) break;  // no longer key either
      if (h) {
        s->matched = s->prefixEnd;
        // The next call steps on from here: its first read is asked for
        // while the caller works on this record.
        if (c->prefixIndex && s->prefixEnd < length) pfxPrefetchStep(c->prefixIndex->trie, s->node, text, s->prefixEnd, length);
        return h;
      }
      s->counter = 0;
      if (s->prefixEnd >= length) {
        ++s->prefixEnd;
        break;
      }
      s->prefixEnd += charLength(text[s->prefixEnd]);
    }
    if (over) {
      // No key starts with the text's first prefixEnd bytes: when the retry
      // keeps them as they are (its first converted character comes later),
      // no key can start with its keys either. Only the first prefixEnd
      // bytes need looking at.
      int ascii = 0;
      while (ascii < s->prefixEnd && ascii < length && !(text[ascii] > 32 && text[ascii] < 127))
        ascii += charLength(text[ascii]);
      if (ascii >= length || s->prefixEnd <= ascii) {
        s->done = 1;
        return nullptr;
      }
    }
    // Full-width retry: up to and including the first printable ASCII character.
    int at = 0;
    s->keyLength = 0;
    bool found = false;
    while (at < length && !found) {
      unsigned char ch = text[at];
      found = ch > 32 && ch < 127;
      if (!appendConverted(s, text, length, &at)) break;
    }
    if (!found) {
      s->done = 1;
      return nullptr;
    }
    s->prefixEnd = at;
    s->fullWidth = 1;
    s->counter = 0;
    s->node = 0;  // the converted keys from the trie's root
    s->nodeLength = 0;
  }
  while (s->prefixEnd <= length) {
    RecHandle* h = scanNextRecord(c, s, s->key, s->keyLength, kept, filterFirst, &over);
    if (over) break;
    if (h) {
      s->matched = s->prefixEnd;
      return h;
    }
    s->counter = 0;
    if (s->prefixEnd >= length || !appendConverted(s, text, length, &s->prefixEnd)) break;
  }
  s->done = 1;
  return nullptr;
}

int jdcScanExamined(const JdcPrefixScan* s, int length) {
  // The first pass ends at the first prefix that no key starts with (the
  // full-width retry is only made when it read printable ASCII before it);
  // a pass to the end of the text, or the retry, read it all.
  return s->fullWidth || s->prefixEnd > length ? length + 1 : s->prefixEnd;
}

int jdcWritePrefixIndex(const char* basePath) {
  if (!basePath) return -1;
  DicContext c;
  const bool use = gUsePrefixIndexes;
  gUsePrefixIndexes = false;  // the keys come from the pair itself
  const bool opened = jdcOpen(&c, basePath, "r", -1, 0, 0) != nullptr;
  gUsePrefixIndexes = use;
  if (!opened) return -1;
  std::vector<std::string> names;
  const bool walked = c.index.image.bytes && forEachIndexedKey(&c, [&](const char* key) {
    if (*key) names.emplace_back(key);
  });
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // Each key's records as the kept look-ups find them, in the same order.
  std::vector<PfxKey> keys;
  keys.reserve(names.size());
  KeyRecordList list;
  for (std::string& name : names) {
    list.records.clear();
    appendKeyRecords(&c, reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()), list);
    PfxKey k;
    k.bytes = std::move(name);
    for (const KeyRecord& r : list.records)
      k.records.push_back(PfxRecord{static_cast<uint32_t>(r.offset), r.readLength, r.flags});
    keys.push_back(std::move(k));
  }
  std::string file;
  const bool built =
      walked && names.size() < 0x7FFFFFFF &&
      pfxBuild(keys, pfxFingerprint(c.image.bytes, c.image.size, c.index.image.bytes, c.index.image.size), &file);
  jdcClose(&c);
  if (!built) return -1;
  return plat::writeFileAtomic(pathWithExt(basePath, ".pfx"), file) ? 0 : -1;
}

bool jdcHasPrefixIndex(const DicContext* c) { return c && c->open && c->prefixIndex; }

void jdcUsePrefixIndexes(bool use) { gUsePrefixIndexes = use; }
