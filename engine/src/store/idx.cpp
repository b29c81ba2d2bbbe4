/*
 * Maps string keys to integer offsets through an open-addressed hash table of 4-byte slots, held
 * in memory or in a file. A slot keeps the offset and at most seven hash bits, not the key, so a
 * lookup yields candidates that the caller has to check. Page 0 is worked on in memory; overflow
 * pages follow it in the file. Adding, removing and finding share the one probe state in IdxTable,
 * so idxAdd, idxRemove or idxHasEntry between idxFind and idxNext breaks that iteration. idxClose
 * writes back what is pending.
 */
#include "engine/idx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/mem.h"

namespace {

constexpr int H_MAGIC = 0, H_TABLE_OFFSET = 8, H_LIVE = 85, H_SIZE = 89;
// A slot stores its entry plus one, which leaves 0 for empty and 1 for deleted. Offset 0 therefore
// cannot be a live entry, and idxNext can return 0 for the end.
constexpr uint32_t SLOT_EMPTY = 0, SLOT_DELETED = 1;
constexpr uint32_t ENTRY_TAGGED = 0x80000000u;
constexpr uint32_t OFFSET_MASK = 0x00FFFFFFu, TAG_MASK = 0x7F000000u;

struct IdxState {
  uint32_t table[128];
  bool built = false;
};
IdxState gIdx;

void idxInitHashTable() {
  if (gIdx.built) return;
  for (int i = 0; i < 128; ++i) {
    uint32_t v = 0;
    for (int n = 0; n < 7; ++n)
      if (i & (1 << n)) v ^= 0x48000000u >> n;
    gIdx.table[i] = v;
  }
  gIdx.built = true;
}

inline uint32_t get32(const unsigned char* p) {
  return p[0] | (p[1] << 8u) | (p[2] << 16u) | (static_cast<uint32_t>(p[3]) << 24u);
}
inline void put32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

}  // namespace

int dicImageLoad(DicImage* image, const plat::File& stream) {
  dicImageFree(image);
  auto size = stream.size();
  if (!size || *size > (uint64_t{1} << 31)) return -1;
  auto* bytes = static_cast<unsigned char*>(memLargeAlloc(static_cast<size_t>(*size), false));
  if (!bytes) return -1;
  if (*size && !stream.readAt(0, bytes, static_cast<size_t>(*size))) {
    std::free(bytes);
    return -1;
  }
  image->bytes = bytes;
  image->size = *size;
  return 0;
}

void dicImageFree(DicImage* image) {
  std::free(image->bytes);
  image->bytes = nullptr;
  image->size = 0;
}

// Returns the bytes read: fewer than n near the end, 0 past the end and -1 on failure. With a
// 100-byte image, pos 90 and n 16 give 10.
long dicStreamRead(const DicImage* image, const plat::File& stream, uint64_t pos, void* bytes, size_t n) {
  if (image && image->bytes) {
    if (pos >= image->size) return 0;
    uint64_t left = image->size - pos;
    size_t take = left < n ? static_cast<size_t>(left) : n;
    std::memcpy(bytes, image->bytes + pos, take);
    return static_cast<long>(take);
  }
  if (stream.readAt(pos, bytes, n)) return static_cast<long>(n);
  // Near the end of the file: take what there is.
  auto size = stream.size();
  if (!size) return -1;
  if (pos >= *size) return 0;
  size_t take = *size - pos < n ? static_cast<size_t>(*size - pos) : n;
  return stream.readAt(pos, bytes, take) ? static_cast<long>(take) : -1;
}

namespace {

std::string fileOf(const IdxTable* t) { return std::string(t->path) + ".idx"; }

void idxInit(IdxTable* t, const char* path, int keepInMemory, int writeThrough, int sizeHint) {
  t->stream.close();
  dicImageFree(&t->image);
  t->readOnly = 0;
  t->streamPos = -1;
  t->keepInMemory = keepInMemory;
  t->writeThrough = writeThrough;
  t->memoryOnly = path ? 0 : 1;
  if (!path) t->keepInMemory = 1;
  t->tableOffset = kIdxHeaderSize;
  t->cacheStart = 0;
  t->cacheLen = -1;
  t->memSlots = nullptr;
  t->dirty = 0;
  t->error = 0;
  std::memset(&t->probe, 0, sizeof t->probe);
  t->probe.exhausted = 1;
  t->liveCount = 0;
  t->path[0] = 0;
  if (path) std::snprintf(t->path, sizeof t->path, "%s", path);
  t->size = idxPrimeSize(sizeHint);
  std::memset(t->header, 0, sizeof t->header);
  std::memcpy(t->header + H_MAGIC, "QLIDX", 6);
  put32(t->header + H_TABLE_OFFSET, static_cast<uint32_t>(t->tableOffset));
  put32(t->header + H_SIZE, static_cast<uint32_t>(t->size));
}

int idxWriteHeader(IdxTable* t) {
  if (!t->stream.isOpen() || !t->stream.writeAt(0, t->header, kIdxHeaderSize)) return -1;
  return 0;
}

// Page 0 into memory, read through a second stream of the file.
int idxLoadTable(IdxTable* t) {
  size_t bytes = static_cast<size_t>(t->size) * 4;
  t->memSlots = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(t->size), 4));
  if (!t->memSlots) return -1;
  if (t->memoryOnly) return 0;
  plat::File second;
  if (!second.open(fileOf(t), plat::File::Read)) return -1;
  auto* raw = static_cast<unsigned char*>(std::malloc(bytes));
  if (!raw) return -1;
  size_t got = 0;
  bool failed = false;
  if (second.seek(static_cast<uint64_t>(t->tableOffset))) {
    while (got < bytes) {
      long n = second.read(raw + got, bytes - got);
      if (n < 0) {
        failed = true;
        break;
      }
      // A freshly created index holds only its header, so reading ends here at once and the zeros
      // from calloc stand as empty slots.
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
  } else {
    failed = true;
  }
  // A short read leaves the rest of the page empty.
  for (size_t i = 0; i + 4 <= got; i += 4) t->memSlots[i / 4] = get32(raw + i);
  std::free(raw);
  return failed ? -1 : 0;
}

void closeFailed(IdxTable* t) {
  t->stream.close();
  dicImageFree(&t->image);
  std::free(t->memSlots);
  t->memSlots = nullptr;
}

// Slot value at a slot number: 0 for slots past the end of the file, -1 (as
// a flag in *error) when the stream fails.
uint32_t readSlot(IdxTable* t, int64_t slot, bool* error) {
  *error = false;
  if (t->memSlots && slot < t->size) return t->memSlots[slot];
  if (t->memoryOnly || !t->stream.isOpen()) return SLOT_EMPTY;
  int64_t pos = static_cast<int64_t>(t->tableOffset) + 4 * slot;
  if (t->cacheLen < 0 || pos < t->cacheStart || pos + 4 > t->cacheStart + t->cacheLen) {
    // Blocks are aligned to the start of the table, not of the file. cacheLen is -1 during the
    // read so that a failure cannot leave the cache looking valid.
    int64_t start = pos - (pos - t->tableOffset) % kIdxCacheBytes;
    t->cacheLen = -1;
    long n = dicStreamRead(&t->image, t->stream, static_cast<uint64_t>(start), t->cache, kIdxCacheBytes);
    if (n < 0) {
      *error = true;
      return SLOT_EMPTY;
    }
    t->cacheStart = start;
    t->cacheLen = static_cast<int>(n);
    if (pos + 4 > start + n) return SLOT_EMPTY;
  }
  return get32(t->cache + (pos - t->cacheStart));
}

void idxStartProbe(IdxTable* t, const unsigned char* key, int length) {
  uint32_t h = idxHash(key, length);
  uint32_t s = static_cast<uint32_t>(t->size);
  t->probe.hash = h;
  // Slot and tag come from the remainder and the quotient, so keys sharing a home slot can still
  // differ in tag. With h = 1000 and s = 7 the slot is 6 and the quotient 142, whose low seven
  // bits give the tag 14 << 24.
  t->probe.tag = ((h / s) & 127u) << 24;
  t->probe.slot = h % s;
  t->probe.page = 0;
  t->probe.left = t->memoryOnly ? t->size : kIdxProbesPerPage;
  t->probe.started = 0;
  t->probe.exhausted = 0;
  t->cacheLen = -1;  // each sequence reads the overflow pages afresh
}

// One probe step: the candidate offset, or -1 at the end of the sequence (an
// empty slot, or in insert mode also a deleted one, or exhaustion).
int64_t idxFindNext(IdxTable* t, bool inserting) {
  IdxProbe& p = t->probe;
  for (;;) {
    if (p.exhausted) return -1;
    if (p.started) {
      // left counts the current slot too: starting from N, N slots are examined before the page is
      // given up.
      if (--p.left == 0) {
        if (t->memoryOnly) {
          p.exhausted = 1;
          return -1;
        }
        p.left = kIdxProbesPerPage;
        ++p.page;
      }
      int64_t within = p.slot % t->size;
      // Moves one slot on, wrapping inside the page. With size 7, slot 6 leads to slot 0, or to
      // slot 7 if page has just become 1.
      p.slot = static_cast<int64_t>(t->size) * p.page + (within + 1) % t->size;
    } else {
      p.started = 1;
    }
    bool error = false;
    uint32_t v = readSlot(t, p.slot, &error);
    if (error) {
      p.exhausted = 1;
      t->streamPos = -1;
      return -1;
    }
    // exhausted stays 0 here and slot stays on the free place for idxPut. Another call would step
    // past it, so a search has to stop at the first -1.
    if (v == SLOT_EMPTY) return -1;
    if (v == SLOT_DELETED) {
      if (inserting) return -1;
      continue;
    }
    if (inserting) continue;
    uint32_t e = v - 1;
    // Offsets too large to share a slot with a tag are stored without one, so they come back
    // whichever key is probed.
    if (!(e & ENTRY_TAGGED)) return e;
    if ((e & TAG_MASK) == p.tag && (e & OFFSET_MASK) != 0) return e & OFFSET_MASK;
  }
}

// Writes to the slot where the last probe stopped, so it must directly follow idxFindNext. Offset
// 0 asks for deletion. A failed write sets error, and later puts on this table are then refused.
int idxPut(IdxTable* t, uint32_t offset) {
  if (t->error) return -1;
  if (t->readOnly) return -1;
  uint32_t stored;
  if (offset == 0) {
    stored = SLOT_DELETED;
  } else if (offset < (1u << 24)) {
    // Offset 500 with the tag 14 << 24 makes e 0x8E0001F4, stored as 0x8E0001F5.
    uint32_t e = offset | ENTRY_TAGGED | t->probe.tag;
    // The one tagged form that would wrap to "empty" is kept untagged instead.
    stored = e == 0xFFFFFFFFu ? offset + 1 : e + 1;
  } else {
    stored = offset + 1;
  }
  int delta = offset == 0 ? -1 : 1;
  int64_t slot = t->probe.slot;
  bool inPage0 = t->memSlots && slot < t->size;
  if (inPage0) t->memSlots[slot] = stored;
  // Page 0 changes can wait for idxSave. Overflow slots have no lasting copy in memory and go to
  // the file at once.
  if (inPage0 && (t->memoryOnly || !t->writeThrough)) {
    t->liveCount += delta;
    t->dirty = 1;
    return 0;
  }
  if (t->memoryOnly || !t->stream.isOpen()) {
    t->error = 1;
    return -1;
  }
  unsigned char b[4];
  put32(b, stored);
  int64_t pos = static_cast<int64_t>(t->tableOffset) + 4 * slot;
  // Writing past the end extends the file; the bytes between read as zero (empty slots).
  if (!t->stream.writeAt(static_cast<uint64_t>(pos), b, 4)) {
    t->error = 1;
    return -1;
  }
  // The test uses the full block size rather than cacheLen, because a write past the end of the
  // file can fall in the part that a short block lacked.
  if (t->cacheLen >= 0 && pos + 4 > t->cacheStart && pos < t->cacheStart + kIdxCacheBytes) t->cacheLen = -1;
  dicWriteStep("idx slot");
  t->liveCount += delta;
  if (t->writeThrough) {
    put32(t->header + H_LIVE, static_cast<uint32_t>(t->liveCount));
    if (idxWriteHeader(t) < 0) {
      t->error = 1;
      return -1;
    }
    dicWriteStep("idx header");
  } else {
    t->dirty = 1;
  }
  return 0;
}

}  // namespace

DicWriteHook gDicWriteHook = nullptr;

bool idxHasEntry(IdxTable* t, const char* key, int offset) {
  size_t length = std::strlen(key);
  if (length > static_cast<size_t>(kIdxMaxKey)) return false;
  idxStartProbe(t, reinterpret_cast<const unsigned char*>(key), static_cast<int>(length));
  for (;;) {
    int64_t c = idxFindNext(t, false);
    if (c < 0) return false;
    if (c == offset) return true;
  }
}

uint32_t idxHash(const unsigned char* key, int length) {
  idxInitHashTable();
  uint32_t h = 0;
  // Only the low seven bits of each key byte enter the hash, so 0x61 and 0xE1 hash alike. An empty
  // key hashes to 0.
  for (int i = 0; i < length; ++i) h = (h >> 7) ^ gIdx.table[(key[i] ^ h) & 127u];
  return h;
}

// The listed primes divide themselves and so are turned down, while 1 passes. idxPrimeSize(2)
// therefore starts at 3 and ends at 41.
bool idxIsPrime(int a) {
  static const int small[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
  for (int d : small)
    if (a % d == 0) return false;
  // Halves r until it is no larger than the square root, so that 2 * r bounds the odd divisors
  // worth trying. For 1009, r ends at 31 and d runs from 37 to 61.
  int r = a;
  while (r > 1 && a / r < r) r /= 2;
  for (int d = 37; d < 2 * r; d += 2)
    if (a % d == 0) return false;
  return true;
}

int idxPrimeSize(int hint) {
  if (hint <= 0) return kIdxDefaultSize;
  if (hint > 11000000) hint = 11000000;  // keeps the table within what an open accepts
  // Gives about one and a half slots per expected entry. A hint of 1000 starts at 1500, is made
  // odd and moves up past 1501 = 19 * 79 to the prime 1511.
  int a = 3 * (hint / 2);
  if (a % 2 == 0) ++a;
  while (!idxIsPrime(a)) a += 2;
  return a;
}

int idxOpen(IdxTable* t, const char* basePath, const char* modes, int sizeHint, int keepInMemory,
            int writeThrough) {
  idxInitHashTable();
  // A longer path would be cut short by the snprintf in idxInit and name another file.
  if (basePath && std::strlen(basePath) >= sizeof t->path) return -1;
  idxInit(t, basePath, keepInMemory, writeThrough, sizeHint);
  if (!basePath) return idxLoadTable(t);
  if (!modes || !*modes) modes = "r";
  bool created = false;
  bool opened = false;
  std::string fresh;  // a new index is made under this name and renamed into place
  // Letters are tried in order until one opens: "uw" updates an existing index and creates one
  // only if that fails.
  for (const char* m = modes; *m && !opened; ++m) {
    if (*m == 'r') {
      opened = t->stream.open(fileOf(t), plat::File::Read);
      if (opened) t->readOnly = 1;
    } else if (*m == 'u') {
      opened = t->stream.open(fileOf(t), plat::File::ReadWrite);
    } else if (*m == 'w') {
      plat::removeStaleTemps(fileOf(t));
      fresh = plat::tempNameFor(fileOf(t));
      opened = t->stream.open(fresh, plat::File::Create);
      created = opened;
    }
  }
  if (!opened) return -1;
  if (created) {
    // Until the rename the old index (or none) stays whole.
    if (idxWriteHeader(t) < 0 || !t->stream.sync() || !plat::renameFile(fresh, fileOf(t))) {
      closeFailed(t);
      plat::removeFile(fresh);
      return -1;
    }
    dicWriteStep("index created");
    // This opens the file by its final name, so it has to follow the rename.
    if (idxLoadTable(t) < 0) {
      closeFailed(t);
      return -1;
    }
    return 0;
  }
  unsigned char header[kIdxHeaderSize] = {};
  long got = 0;
  if (t->stream.seek(0)) {
    while (got < kIdxHeaderSize) {
      long n = t->stream.read(header + got, static_cast<size_t>(kIdxHeaderSize - got));
      if (n <= 0) break;
      got += n;
    }
  }
  uint32_t offset = get32(header + H_TABLE_OFFSET);
  uint32_t size = get32(header + H_SIZE);
  if (got < 84 || std::memcmp(header, "QLIDX", 6) != 0 || offset < kIdxHeaderSize || offset > (1u << 30) ||
      size < 1 || size > static_cast<uint32_t>(kIdxMaxSize)) {
    closeFailed(t);
    return -1;
  }
  // The header from the file is kept, so a later header write changes the live count and puts the
  // other bytes back as they were.
  std::memcpy(t->header, header, sizeof header);
  t->tableOffset = static_cast<int>(offset);
  t->size = static_cast<int>(size);
  t->liveCount = static_cast<int>(get32(header + H_LIVE));
  if (idxLoadTable(t) < 0) {
    closeFailed(t);
    return -1;
  }
  // A read-only index answers its overflow pages from memory; without the
  // memory it reads them from the file as before.
  if (t->readOnly) dicImageLoad(&t->image, t->stream);
  return 0;
}

// Rewrites page 0 whole through its own handle, since idxClose has already closed the stream. The
// memory is freed even when the write fails, so unsaved changes are then gone.
int idxSave(IdxTable* t) {
  int result = 0;
  if (!t->readOnly && t->dirty && t->memSlots && t->path[0] && !t->memoryOnly) {
    plat::File f;
    size_t bytes = static_cast<size_t>(t->size) * 4;
    auto* raw = static_cast<unsigned char*>(std::malloc(bytes));
    if (raw && f.open(fileOf(t), plat::File::ReadWrite)) {
      for (int i = 0; i < t->size; ++i) put32(raw + 4 * static_cast<size_t>(i), t->memSlots[i]);
      if (!f.writeAt(static_cast<uint64_t>(t->tableOffset), raw, bytes) || !f.sync()) result = -1;
      f.close();
      if (result == 0) t->dirty = 0;
    } else {
      result = -1;
    }
    std::free(raw);
  }
  std::free(t->memSlots);
  t->memSlots = nullptr;
  return result;
}

int idxClose(IdxTable* t) {
  // The header goes through the stream and must be written before the close. In write-through mode
  // idxPut has already stored the count.
  if (t->stream.isOpen() && !t->readOnly && t->dirty && t->path[0] && !t->writeThrough) {
    put32(t->header + H_LIVE, static_cast<uint32_t>(t->liveCount));
    idxWriteHeader(t);
  }
  t->stream.close();
  dicImageFree(&t->image);
  return idxSave(t);
}

int idxAdd(IdxTable* t, const char* key, int offset) {
  size_t length = std::strlen(key);
  if (length > static_cast<size_t>(kIdxMaxKey) || offset < 0) return -1;
  idxStartProbe(t, reinterpret_cast<const unsigned char*>(key), static_cast<int>(length));
  // Live entries are passed over without comparison, so adding the same pair twice stores it
  // twice.
  while (idxFindNext(t, true) >= 0) {
  }
  // Tells a free slot from a failed search, which means a full memory-only table or a read error.
  if (t->probe.exhausted) return -1;
  return idxPut(t, static_cast<uint32_t>(offset));
}

// Removes the first match only. The slot becomes deleted rather than empty, since an empty one
// would cut off entries further along the probe sequence.
int idxRemove(IdxTable* t, const char* key, int offset) {
  idxStartProbe(t, reinterpret_cast<const unsigned char*>(key), static_cast<int>(std::strlen(key)));
  for (;;) {
    int64_t c = idxFindNext(t, false);
    if (c < 0) return -1;
    if (c == offset) return idxPut(t, 0);
  }
}

// Only positions the probe; a result of 0 does not mean that the key has entries.
int idxFind(IdxTable* t, const unsigned char* key, int length) {
  if (!t || length < 0) return -1;
  if (!t->memSlots && !t->stream.isOpen()) return -1;
  idxStartProbe(t, key, length);
  return 0;
}

int idxNext(IdxTable* t) {
  int64_t c = idxFindNext(t, false);
  return c < 0 ? 0 : static_cast<int>(c);
}

// Needs the whole-file image, which idxOpen loads for read-only tables. Offsets arrive in slot
// order, and one stored under several keys is visited once per entry.
int idxVisitOffsets(const IdxTable* t, void (*visit)(void* arg, int offset), void* arg) {
  if (!t || !t->memSlots || !t->image.bytes) return -1;
  auto entry = [&](uint32_t v) {
    if (v == SLOT_EMPTY || v == SLOT_DELETED) return;
    uint32_t e = v - 1;
    if (!(e & ENTRY_TAGGED)) visit(arg, static_cast<int>(e));
    else if (e & OFFSET_MASK) visit(arg, static_cast<int>(e & OFFSET_MASK));
  };
  for (int i = 0; i < t->size; ++i) entry(t->memSlots[i]);
  uint64_t pos = static_cast<uint64_t>(t->tableOffset) + 4 * static_cast<uint64_t>(t->size);
  for (; pos + 4 <= t->image.size; pos += 4) entry(get32(t->image.bytes + pos));
  return 0;
}
