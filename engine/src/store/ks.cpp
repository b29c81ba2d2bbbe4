/*
 * Keeps key-value records in an append-oriented file, with a sorted directory over sorted blocks
 * of keys. A look-up searches the directory for the block whose first key is at or below the
 * wanted key, loads that block into memory, then searches it for an entry that gives the value's
 * file offset and length. Inserts append values at dataEnd, change the block in memory and split
 * it when full. Flushing writes the block, directory and key area before the header that refers to
 * them, so the last flushed state stays readable until then. A store must be opened before other
 * calls use its slot number.
 */
#include "engine/ks.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/util.h"
#include "platform/fs.h"

namespace {

// Little-endian read that works at unaligned addresses: bytes 01 02 00 00 give 513. The cast on
// the top byte keeps a value of 128 or more from being shifted into the sign bit of an int.
inline uint32_t get32(const unsigned char* p) {
  return p[0] | (p[1] << 8u) | (p[2] << 16u) | (static_cast<uint32_t>(p[3]) << 24u);
}
inline int32_t geti(const unsigned char* p) { return static_cast<int32_t>(get32(p)); }
inline void put32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}
// Narrows to 32 bits without a check, so callers compare offsets with kMaxFileOffset first.
// Negative values survive the round trip through geti, which the deletion mark in kvsDelete needs.
inline void puti(unsigned char* p, int64_t v) { put32(p, static_cast<uint32_t>(static_cast<int32_t>(v))); }

constexpr int kMaxSplits = 10;
constexpr int64_t kMaxFileOffset = INT32_MAX;  // value offsets are signed 32-bit

// Block head fields.
constexpr int B_FIRST = 0, B_FREE = 4, B_COUNT = 8, B_COMPACT = 12;
// Directory head fields.
constexpr int D_LENGTH = 0, D_KEYS = 4, D_COUNT = 8;

// One open store. The four byte buffers are heap memory owned by the store and freed in
// releaseStore. At most one block is held in memory, so a pointer into it is good only until
// another block is loaded or the block is repacked.
struct KvsStore {
  int inUse;
  int mode;
  int blockSize;
  KvsKeyLength keyLength;
  KvsCompare compare;
  int64_t dataEnd;       // where the next value or block is written
  // In bytes and fixed once the store is open: the directory is not grown, and addDirEntry fails
  // when it is full. keyCapacity works the same way for the key area.
  int dirCapacity;
  int64_t blockOffset;   // file offset of the block in memory (-1: none)
  int64_t header[3];     // directory offset, directory length, record count
  unsigned char* dir;    // {length, key-area length, block count} + entries
  unsigned char* block;  // the block in memory
  unsigned char* scratch;  // a second block for splits and compaction
  int keyCapacity;
  int keyUsed;
  unsigned char* keys;   // the key area
  std::string path;
  plat::File stream;
  int blockEntry;        // directory entry of the block in memory (-1: none)
  int foundEntry;        // block entry found by the last look-up (-1: none)
  // Everything below committedEnd is referred to by the header on disk and
  // is never overwritten; a changed block from there is written anew.
  int64_t committedEnd;
  int dirty;             // changes since the last flush
  int blockDirty;        // the block in memory differs from the file
};

KvsStore gStores[kKvsMaxStores];
// The search callbacks receive just a key and an element, so the store and block reach them
// through these two globals. They are set right before a search, and two searches must not
// overlap.
KvsStore* gCurrent;            // the store of the comparison callbacks
const unsigned char* gCurrentBlock;

int defaultKeyLength(const char* key) { return static_cast<int>(std::strlen(key)) + 1; }

KvsStore* storeOf(int store) {
  if (store < 0 || store >= kKvsMaxStores || !gStores[store].inUse) return nullptr;
  return &gStores[store];
}

int dirCount(const KvsStore* s) { return static_cast<int>(get32(s->dir + D_COUNT)); }
// The directory head takes up one entry slot, so entry i starts at slot i + 1.
unsigned char* dirEntry(const KvsStore* s, int i) { return s->dir + kKvsDirEntrySize * (i + 1); }
const char* keyAreaText(const KvsStore* s, uint32_t offset) { return reinterpret_cast<const char*>(s->keys + offset); }

int compareDirEntry(const void* key, const void* element) {
  const auto* e = static_cast<const unsigned char*>(element);
  return gCurrent->compare(static_cast<const char*>(key), keyAreaText(gCurrent, get32(e + 8)));
}

int compareBlockEntry(const void* key, const void* element) {
  const auto* e = static_cast<const unsigned char*>(element);
  return gCurrent->compare(static_cast<const char*>(key), reinterpret_cast<const char*>(gCurrentBlock + get32(e + 8)));
}

// Binary search over `count` elements: the index of an equal one (*found = 1),
// else the index of the last one below the key (-1 when none).
int searchIn(const KvsStore* s, const unsigned char* base, int count, const char* key, BsearchCompare cmp,
             int* found) {
  const void* lower = nullptr;
  const void* position = nullptr;
  const void* m = (s->mode & KVS_UNIQUE) ? bsearchAny(base, kKvsEntrySize, count, key, cmp, &lower, &position)
                                         : bsearchFirst(base, kKvsEntrySize, count, key, cmp, &lower, &position);
  *found = m != nullptr;
  // Without an exact match the result falls back to the element just below the key. With keys b
  // and d, a search for c gives index 0, and a search for a gives -1.
  const void* at = m ? m : lower;
  if (!at) return -1;
  return static_cast<int>((static_cast<const unsigned char*>(at) - base) / kKvsEntrySize);
}

// Directory entry whose block holds the key: the exact match of a first key
// or the entry just below it; -1 when the key sorts below every block.
int findDirEntry(KvsStore* s, const char* key) {
  gCurrent = s;
  int found = 0;
  return searchIn(s, s->dir + kKvsDirEntrySize, dirCount(s), key, compareDirEntry, &found);
}

int entryCount(const unsigned char* b) { return static_cast<int>(get32(b + B_COUNT)); }
unsigned char* blockEntryAt(unsigned char* b, int i) { return b + kKvsBlockHead + kKvsEntrySize * i; }

// Length including the terminating zero, limited to the end of the block. With 512-byte blocks,
// "abc" stored at offset 508 gives 3 + 1 = 4.
int storedKeyLength(const KvsStore* s, const unsigned char* b, uint32_t keyOffset) {
  const char* k = reinterpret_cast<const char*>(b + keyOffset);
  size_t room = static_cast<size_t>(s->blockSize) - keyOffset;
  size_t n = strnlen(k, room);
  return static_cast<int>(n < room ? n + 1 : room);
}

// A block read from the file is untrusted: its table and keys must lie in it.
bool blockIsSound(const KvsStore* s, const unsigned char* b) {
  uint32_t freeEnd = get32(b + B_FREE);
  uint32_t n = get32(b + B_COUNT);
  uint32_t size = static_cast<uint32_t>(s->blockSize);
  // The count is limited by division first, so that the multiplication in the next test cannot
  // wrap around.
  if (n > (size - kKvsBlockHead) / kKvsEntrySize) return false;
  if (freeEnd > size || freeEnd < kKvsBlockHead + kKvsEntrySize * n) return false;
  for (uint32_t i = 0; i < n; ++i) {
    const unsigned char* e = b + kKvsBlockHead + kKvsEntrySize * i;
    uint32_t keyOffset = get32(e + 8);
    // Entries grow up from the block head and keys grow down from the block end. A key offset
    // below the free end would point into the gap or the entry table.
    if (keyOffset < freeEnd || keyOffset >= size) return false;
    if (!std::memchr(b + keyOffset, 0, size - keyOffset)) return false;
    // Only the length must not be negative. A negative value offset is legal, because it marks a
    // deleted entry.
    if (geti(e + 4) < 0) return false;
  }
  return true;
}

void emptyBlock(const KvsStore* s, unsigned char* b) {
  std::memset(b, 0, static_cast<size_t>(s->blockSize));
  // The free end starts at the block size, as no key has been placed yet.
  put32(b + B_FREE, static_cast<uint32_t>(s->blockSize));
}

// Writes the block in memory back when it changed. A block that the header
// on disk refers to is not overwritten but moves to the data end.
int writeBack(KvsStore* s) {
  if (s->blockEntry < 0 || !s->blockDirty) return 0;
  unsigned char* e = dirEntry(s, s->blockEntry);
  int64_t offset = get32(e);
  // Example: with committedEnd 1000, dataEnd 1500 and 512-byte blocks, a changed block at 200
  // moves to 1500 and dataEnd becomes 2012. Until the next flush, later writes of it go to 1500
  // again, since that lies past committedEnd. If the write fails, the block stays dirty and a
  // retry uses the new place.
  if (offset < s->committedEnd) {
    if (s->dataEnd + s->blockSize > kMaxFileOffset) return -1002;
    offset = s->dataEnd;
    s->dataEnd += s->blockSize;
    puti(e, offset);
    put32(e + 4, static_cast<uint32_t>(s->blockSize));
  }
  if (!s->stream.writeAt(static_cast<uint64_t>(offset), s->block, static_cast<size_t>(s->blockSize))) return -2004;
  s->blockOffset = offset;
  s->blockDirty = 0;
  return 0;
}

// Makes directory entry i the block in memory.
int loadBlock(KvsStore* s, int i) {
  // Besides saving a read, this keeps unsaved changes: the copy in the file may be older than the
  // one in memory.
  if (s->blockEntry == i) return 0;
  int r = writeBack(s);
  if (r < 0) return r;
  const unsigned char* e = dirEntry(s, i);
  uint32_t offset = get32(e), length = get32(e + 4);
  if (length > static_cast<uint32_t>(s->blockSize)) return -1002;
  // From here until the checks pass, no block counts as loaded, so a failed read cannot leave the
  // old block attached to an entry. The previous block has already been written back.
  s->blockEntry = -1;
  s->blockOffset = -1;
  // Clearing first covers a stored length shorter than the block size; a length of zero yields a
  // valid empty block.
  emptyBlock(s, s->scratch);
  if (length && !s->stream.readAt(offset, s->scratch, length)) return -2002;
  if (!blockIsSound(s, s->scratch)) return -2017;
  std::memcpy(s->block, s->scratch, static_cast<size_t>(s->blockSize));
  s->blockEntry = i;
  s->blockOffset = offset;
  return 0;
}

// Looks the key up in the block in memory: its entry index when present
// (*found = 1), else the index of the entry just below it (-1 when none).
int searchBlock(KvsStore* s, const char* key, int* found) {
  gCurrent = s;
  gCurrentBlock = s->block;
  int i = searchIn(s, s->block + kKvsBlockHead, entryCount(s->block), key, compareBlockEntry, found);
  s->foundEntry = *found ? i : -1;
  return i;
}

// Finds the key's entry through the directory and its block: 1 with *entry
// set when present, 0 when absent, or the status of a block that cannot be read.
int findEntry(KvsStore* s, const char* key, unsigned char** entry) {
  int i = findDirEntry(s, key);
  if (i < 0) return 0;
  int r = loadBlock(s, i);
  if (r < 0) return r;
  int found = 0;
  int at = searchBlock(s, key, &found);
  if (!found) return 0;
  *entry = blockEntryAt(s->block, at);
  return 1;
}

// Inserts a directory entry {data end, block size, key-area length} at
// position p and appends the block's first key to the key area.
int addDirEntry(KvsStore* s, int p, const char* firstKey, int firstKeyLength) {
  int count = dirCount(s);
  // Room is needed for the head, the existing entries and the new one: with 3 entries, 3 + 2 = 5
  // slots. All limits are tested before anything changes, so a failure leaves the directory as it
  // was.
  if (kKvsDirEntrySize * (count + 2) > s->dirCapacity) return -1002;
  if (s->keyUsed + firstKeyLength > s->keyCapacity) return -1002;
  if (s->dataEnd + s->blockSize > kMaxFileOffset) return -1002;
  unsigned char* at = dirEntry(s, p);
  std::memmove(at + kKvsDirEntrySize, at, static_cast<size_t>(kKvsDirEntrySize) * (count - p));
  puti(at, s->dataEnd);
  put32(at + 4, static_cast<uint32_t>(s->blockSize));
  // First keys are appended in order of arrival, not sorted. The order lives in the directory
  // entries, which hold offsets into the key area.
  put32(at + 8, static_cast<uint32_t>(s->keyUsed));
  std::memcpy(s->keys + s->keyUsed, firstKey, static_cast<size_t>(firstKeyLength));
  s->keys[s->keyUsed + firstKeyLength - 1] = 0;
  s->keyUsed += firstKeyLength;
  put32(s->dir + D_COUNT, static_cast<uint32_t>(count + 1));
  // The block in memory is tracked by index, so it must follow its entry when that entry moves up
  // one slot.
  if (s->blockEntry >= p) ++s->blockEntry;
  // Reserves the file space of the new block; the caller still has to write the block there.
  s->dataEnd += s->blockSize;
  return 0;
}

// Copies entries [from, to) of `source` into the empty block `target`,
// keys packed downwards from its end; deleted entries are dropped when asked.
void packEntries(const KvsStore* s, unsigned char* source, int from, int to, unsigned char* target,
                 bool dropDeleted) {
  emptyBlock(s, target);
  uint32_t freeEnd = static_cast<uint32_t>(s->blockSize);
  int n = 0;
  bool deleted = false;
  for (int i = from; i < to; ++i) {
    const unsigned char* e = blockEntryAt(source, i);
    if (geti(e) < 0) {
      if (dropDeleted) continue;
      deleted = true;
    }
    uint32_t keyOffset = get32(e + 8);
    int length = storedKeyLength(s, source, keyOffset);
    freeEnd -= static_cast<uint32_t>(length);
    std::memcpy(target + freeEnd, source + keyOffset, static_cast<size_t>(length));
    unsigned char* t = blockEntryAt(target, n++);
    // Copies the value offset and length unchanged, including a deletion mark. Only the key offset
    // differs in the target.
    std::memcpy(t, e, 8);
    put32(t + 8, freeEnd);
  }
  put32(target + B_FREE, freeEnd);
  put32(target + B_COUNT, static_cast<uint32_t>(n));
  put32(target + B_FIRST, n ? get32(blockEntryAt(target, 0) + 8) : 0);
  put32(target + B_COMPACT, deleted ? 1 : 0);
}

// Splits the block in memory: its upper half becomes a new block after it.
int splitBlock(KvsStore* s, const char* key) {
  int n = entryCount(s->block);
  if (n < 2) return -1002;
  // With 5 entries, half is 2: entries 0 and 1 stay, and 2 to 4 move to the new block.
  int half = n / 2;
  const unsigned char* upperFirst = s->block + get32(blockEntryAt(s->block, half) + 8);
  int firstLength = storedKeyLength(s, s->block, get32(blockEntryAt(s->block, half) + 8));
  // The new block, built in a heap copy so the old one can be compacted in place.
  unsigned char* upper = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(s->blockSize)));
  if (!upper) return -1000;
  // Deleted entries are kept here so that the upper block still begins with the key that is
  // entered in the directory. The lower half may drop them, since its directory key remains a
  // valid lower bound even if the half ends up empty.
  packEntries(s, s->block, half, n, upper, false);
  int p = s->blockEntry + 1;
  // Must come before the lower half is repacked, because upperFirst points into the block that
  // repacking overwrites.
  int r = addDirEntry(s, p, reinterpret_cast<const char*>(upperFirst), firstLength);
  if (r < 0) {
    std::free(upper);
    return r;
  }
  int64_t upperOffset = get32(dirEntry(s, p));
  packEntries(s, s->block, 0, half, s->scratch, true);
  std::memcpy(s->block, s->scratch, static_cast<size_t>(s->blockSize));
  s->blockDirty = 1;
  // The half that will receive the key becomes the block in memory, and a key equal to the upper
  // block's first key belongs to the upper half. The lower half must then be written before it is
  // replaced. Otherwise the upper half goes straight to its reserved place and the lower one stays
  // in memory, still dirty.
  if (s->compare(key, keyAreaText(s, get32(dirEntry(s, p) + 8))) >= 0) {
    r = writeBack(s);
    if (r < 0) {
      std::free(upper);
      return r;
    }
    std::memcpy(s->block, upper, static_cast<size_t>(s->blockSize));
    s->blockEntry = p;
    s->blockOffset = upperOffset;
    s->blockDirty = 1;
  } else if (!s->stream.writeAt(static_cast<uint64_t>(upperOffset), upper, static_cast<size_t>(s->blockSize))) {
    r = -2004;
  }
  std::free(upper);
  return r < 0 ? r : 0;
}

bool hasRoom(const KvsStore* s, int keyLength) {
  int64_t freeEnd = get32(s->block + B_FREE);
  // The comparison is strict: a key and entry that would exactly fill the gap count as not
  // fitting. kvsInsert rejects oversized keys by the same measure, so a key it accepts fits in an
  // empty block.
  return keyLength + kKvsEntrySize < freeEnd - kKvsBlockHead - kKvsEntrySize * entryCount(s->block);
}

// Also used for half-opened stores, where some buffers may still be null, which free accepts.
// Nothing is flushed here, so kvsClose does that first.
void releaseStore(KvsStore* s) {
  s->stream.close();
  std::free(s->dir);
  std::free(s->block);
  std::free(s->scratch);
  std::free(s->keys);
  s->dir = s->block = s->scratch = s->keys = nullptr;
  s->path.clear();
  s->inUse = 0;
}

int loadStore(KvsStore* s) {
  auto size = s->stream.size();
  if (!size) return -2002;
  int64_t fileSize = static_cast<int64_t>(*size);
  unsigned char head[kKvsHeaderSize];
  // A short file, an unreadable header or a directory length of zero all mean a store without
  // records.
  bool empty = fileSize < kKvsHeaderSize || !s->stream.readAt(0, head, sizeof head) || get32(head + 4) == 0;
  bool readOnly = (s->mode & KVS_READONLY) != 0;
  if (empty) {
    // Read-only stores get their buffers here, sized to the content, while writable ones already
    // have them from kvsOpen with room to grow.
    if (readOnly) {
      s->dir = static_cast<unsigned char*>(std::calloc(1, kKvsDirEntrySize));
      s->keys = static_cast<unsigned char*>(std::calloc(1, 1));
      if (!s->dir || !s->keys) return -1000;
      s->dirCapacity = kKvsDirEntrySize;
      s->keyCapacity = 0;
    }
    put32(s->dir + D_LENGTH, kKvsDirEntrySize);
    s->header[0] = s->header[1] = s->header[2] = 0;
    s->keyUsed = 0;
    s->dataEnd = s->committedEnd = kKvsHeaderSize;
    return 0;
  }
  int64_t dirOffset = get32(head), dirLength = get32(head + 4);
  if (dirOffset < kKvsHeaderSize || dirLength < kKvsDirEntrySize || dirLength % kKvsDirEntrySize) return -2017;
  if (dirOffset + dirLength > fileSize) return -2002;
  if (readOnly) {
    s->dir = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(dirLength)));
    if (!s->dir) return -1000;
    s->dirCapacity = static_cast<int>(dirLength);
  } else if (dirLength > s->dirCapacity) {
    return -1002;
  }
  if (!s->stream.readAt(static_cast<uint64_t>(dirOffset), s->dir, static_cast<size_t>(dirLength))) return -2002;
  int64_t keyLength = get32(s->dir + D_KEYS);
  // One slot of the directory is its head, so three slots mean two entries.
  int count = static_cast<int>(dirLength / kKvsDirEntrySize) - 1;
  if (get32(s->dir + D_LENGTH) != dirLength || get32(s->dir + D_COUNT) != static_cast<uint32_t>(count)) return -2017;
  if (dirOffset + dirLength + keyLength > fileSize) return -2002;
  if (readOnly) {
    // The extra byte keeps the request above zero, for which malloc could return null without
    // having failed.
    s->keys = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(keyLength) + 1));
    if (!s->keys) return -1000;
    s->keyCapacity = static_cast<int>(keyLength);
  } else if (keyLength > s->keyCapacity) {
    return -1002;
  }
  if (keyLength && !s->stream.readAt(static_cast<uint64_t>(dirOffset + dirLength), s->keys,
                                     static_cast<size_t>(keyLength)))
    return -2002;
  s->keyUsed = static_cast<int>(keyLength);
  for (int i = 0; i < count; ++i) {
    const unsigned char* e = dirEntry(s, i);
    int64_t offset = get32(e), length = get32(e + 4), first = get32(e + 8);
    // Blocks must lie between the file header and the directory, which is written after them.
    if (offset < kKvsHeaderSize || length > s->blockSize || offset + length > dirOffset) return -2017;
    if (first >= keyLength || !std::memchr(s->keys + first, 0, static_cast<size_t>(keyLength - first))) return -2017;
    // First keys must rise strictly, because findDirEntry depends on that order for its binary
    // search.
    if (i > 0 && s->compare(keyAreaText(s, get32(dirEntry(s, i - 1) + 8)), keyAreaText(s, static_cast<uint32_t>(first))) >= 0)
      return -2017;
  }
  s->header[0] = dirOffset;
  s->header[1] = dirLength;
  s->header[2] = get32(head + 8);
  // New data starts right after the key area, even if the file is longer. Bytes beyond that point
  // are not referred to by the header and may be overwritten.
  s->committedEnd = s->dataEnd = dirOffset + dirLength + keyLength;
  return 0;
}

}  // namespace

int kvsOpen(int mode, const char* path, const char* /*path2*/, int blockSize, KvsKeyLength keyLength,
            KvsCompare compare, int directoryCapacity, int keyAreaCapacity, int /*extra*/) {
  int slot = -1;
  for (int i = 0; i < kKvsMaxStores; ++i)
    if (!gStores[i].inUse) {
      slot = i;
      break;
    }
  if (slot < 0) return -1005;
  // The lower limit leaves room for two entries and a few key bytes, and a split needs at least
  // two entries. The upper limit is 16777216 bytes.
  if (!path || !*path || blockSize < kKvsBlockHead + 2 * kKvsEntrySize + 4 || blockSize > (1 << 24))
    return -1001;
  KvsStore* s = &gStores[slot];
  // The slot is claimed before the remaining steps, so each later failure has to go through
  // releaseStore to free it again.
  s->inUse = 1;
  s->mode = mode;
  s->blockSize = blockSize;
  s->keyLength = keyLength ? keyLength : defaultKeyLength;
  s->compare = compare ? compare : strCmpBytes;
  s->path = path;
  s->blockEntry = -1;
  s->blockOffset = -1;
  s->foundEntry = -1;
  s->dirty = s->blockDirty = 0;
  bool readOnly = (mode & KVS_READONLY) != 0;
  if (!readOnly) {
    s->dirCapacity = directoryCapacity < kKvsDirEntrySize ? kKvsDirEntrySize : directoryCapacity;
    s->keyCapacity = keyAreaCapacity < 0 ? 0 : keyAreaCapacity;
    s->dir = static_cast<unsigned char*>(std::calloc(1, static_cast<size_t>(s->dirCapacity)));
    s->keys = static_cast<unsigned char*>(std::calloc(1, static_cast<size_t>(s->keyCapacity) + 1));
  }
  s->block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(blockSize)));
  s->scratch = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(blockSize)));
  if ((!readOnly && (!s->dir || !s->keys)) || !s->block || !s->scratch) {
    releaseStore(s);
    return -1000;
  }
  emptyBlock(s, s->block);
  // Only a regular file is a store (opening a FIFO for reading would block).
  if (plat::fileExists(path) && !plat::isRegularFile(path)) {
    releaseStore(s);
    return -2000;
  }
  // Opening for update is tried first, and creation is the fallback for a file that cannot be
  // opened that way.
  bool opened = readOnly ? s->stream.open(path, plat::File::Read)
                         : (s->stream.open(path, plat::File::ReadWrite) ||
                            s->stream.open(path, plat::File::OpenOrCreate));
  // Checked again because the path may have been created or replaced since the first test.
  if (!opened || !plat::isRegularFile(path)) {
    releaseStore(s);
    return -2000;
  }
  int r = loadStore(s);
  if (r < 0) {
    releaseStore(s);
    return r;
  }
  return slot;
}

int kvsFlush(int store) {
  KvsStore* s = storeOf(store);
  if (!s) return -1004;
  if ((s->mode & KVS_READONLY) || !s->dirty) return 0;
  // Has to come first: writing the block may move it, which changes its directory entry and
  // dataEnd, and both are used below.
  int r = writeBack(s);
  if (r < 0) return r;
  int count = dirCount(s);
  int64_t dirLength = kKvsDirEntrySize * (count + 1);
  put32(s->dir + D_LENGTH, static_cast<uint32_t>(dirLength));
  put32(s->dir + D_KEYS, static_cast<uint32_t>(s->keyUsed));
  // The new directory goes after all data instead of over the old one, which the header on disk
  // still refers to. If a later step fails, dataEnd and dirty are unchanged, so the next flush
  // starts again from here.
  int64_t dirOffset = s->dataEnd;
  if (dirOffset + dirLength + s->keyUsed > kMaxFileOffset) return -2004;
  if (!s->stream.writeAt(static_cast<uint64_t>(dirOffset), s->dir, static_cast<size_t>(dirLength))) return -2004;
  if (s->keyUsed && !s->stream.writeAt(static_cast<uint64_t>(dirOffset + dirLength), s->keys,
                                       static_cast<size_t>(s->keyUsed)))
    return -2004;
  // Everything the new header refers to is on disk before the header is.
  if (!s->stream.sync()) return -2004;
  unsigned char head[kKvsHeaderSize];
  puti(head, dirOffset);
  puti(head + 4, dirLength);
  puti(head + 8, s->header[2]);
  if (!s->stream.writeAt(0, head, sizeof head)) return -2004;
  if (!s->stream.sync()) return -2004;
  s->header[0] = dirOffset;
  s->header[1] = dirLength;
  // With the directory at 5000, 36 bytes long, and 20 bytes of keys, both ends become 5056. From
  // now on the blocks below that are protected, and a change to one of them moves it.
  s->committedEnd = s->dataEnd = dirOffset + dirLength + s->keyUsed;
  s->dirty = 0;
  return 0;
}

int kvsClose(int store) {
  KvsStore* s = storeOf(store);
  if (!s) return -1004;
  int r = kvsFlush(store);
  // The store is released even when the flush failed. The status then tells the caller that
  // changes since the last successful flush may be missing, and the slot number is no longer
  // valid.
  releaseStore(s);
  return r;
}

int kvsRecordCount(int store) {
  KvsStore* s = storeOf(store);
  return s ? static_cast<int>(s->header[2]) : -1004;
}

int kvsInsert(int store, const char* key, int keyLength, const void* value, int valueLength) {
  KvsStore* s = storeOf(store);
  if (!s) return -1004;
  if (s->mode & KVS_READONLY) return -1007;
  if (!key || valueLength < 0 || (valueLength > 0 && !value)) return -1001;
  int length = s->keyLength(key);
  // A positive keyLength is only a cross-check against the store's own length function; zero or
  // less skips it. With the default function the length includes the final zero, so "abc" counts
  // as 4.
  if (length <= 0 || (keyLength > 0 && keyLength != length)) return -1001;
  // A key that can never share a block with its entry and the block head.
  if (length + kKvsEntrySize > s->blockSize || length + kKvsEntrySize >= s->blockSize - kKvsBlockHead) return -1002;
  // Reserves room for the value and 10 + 2 = 12 blocks, so that splits and moved blocks do not run
  // past the offset limit midway. With 4096-byte blocks that is 49152 bytes plus the value.
  if (s->dataEnd + valueLength + static_cast<int64_t>(kMaxSplits + 2) * s->blockSize > kMaxFileOffset) return -1002;
  int i = findDirEntry(s, key);
  int r;
  // The key sorts before all blocks, or the store is empty. A new first block is made for it, so
  // no directory key has to be lowered.
  if (i < 0) {
    r = writeBack(s);
    if (r < 0) return r;
    r = addDirEntry(s, 0, key, length);
    if (r < 0) return r;
    emptyBlock(s, s->block);
    s->blockEntry = 0;
    s->blockOffset = get32(dirEntry(s, 0));
    s->blockDirty = 1;
    s->dirty = 1;
  } else if ((r = loadBlock(s, i)) < 0) {
    return r;
  }
  int found = 0;
  int at = searchBlock(s, key, &found);
  // The entry is pointed at a newly appended value, whatever the length of the old one. The old
  // bytes stay in the file, and the record count does not change. A deleted entry becomes live
  // again, as its new offset is positive.
  if (found) {
    if (valueLength && !s->stream.writeAt(static_cast<uint64_t>(s->dataEnd), value, static_cast<size_t>(valueLength)))
      return -2004;
    unsigned char* e = blockEntryAt(s->block, at);
    puti(e, s->dataEnd);
    put32(e + 4, static_cast<uint32_t>(valueLength));
    s->dataEnd += valueLength;
    s->blockDirty = s->dirty = 1;
    return 0;
  }
  for (int splits = 0; !hasRoom(s, length); ++splits) {
    if (splits >= kMaxSplits) return -1002;
    // Set before the split, because the split changes the directory even if the insert fails
    // afterwards.
    s->dirty = 1;
    if ((r = splitBlock(s, key)) < 0) return r;
    // The split changed the entry indexes and perhaps the block in memory, so the earlier position
    // is useless.
    at = searchBlock(s, key, &found);
  }
  // The value is written before the block is touched, so a failed write leaves no entry pointing
  // at missing data.
  if (valueLength && !s->stream.writeAt(static_cast<uint64_t>(s->dataEnd), value, static_cast<size_t>(valueLength)))
    return -2004;
  int n = entryCount(s->block);
  // The new entry goes right above the last smaller key. Inserting c between b and d gives at = 0
  // and pos = 1, and d moves to index 2. In an empty block at is -1, so pos is 0.
  int pos = at + 1;
  unsigned char* e = blockEntryAt(s->block, pos);
  std::memmove(e + kKvsEntrySize, e, static_cast<size_t>(kKvsEntrySize) * (n - pos));
  uint32_t freeEnd = get32(s->block + B_FREE) - static_cast<uint32_t>(length);
  std::memcpy(s->block + freeEnd, key, static_cast<size_t>(length));
  s->block[freeEnd + length - 1] = 0;
  puti(e, s->dataEnd);
  put32(e + 4, static_cast<uint32_t>(valueLength));
  put32(e + 8, freeEnd);
  put32(s->block + B_FREE, freeEnd);
  put32(s->block + B_COUNT, static_cast<uint32_t>(n + 1));
  if (pos == 0) put32(s->block + B_FIRST, freeEnd);
  s->dataEnd += valueLength;
  s->header[2] += 1;
  s->blockDirty = s->dirty = 1;
  return 0;
}

int kvsFind(int store, const char* key, void* value, int* capacity, int64_t* fileOffset) {
  KvsStore* s = storeOf(store);
  if (!s) return -1004;
  if (!key || !capacity) return -1001;
  unsigned char* e = nullptr;
  int r = findEntry(s, key, &e);
  if (r <= 0) return r;
  int32_t offset = geti(e);
  int32_t length = geti(e + 4);
  if (offset < 0) return 0;
  // A buffer that is too small gets no data, only the needed size: capacity 10 for a 40-byte value
  // returns -1002 and sets 40. For a value of length zero, the buffer may be null.
  if (*capacity < length) {
    *capacity = length;
    return -1002;
  }
  if (length && (!value || !s->stream.readAt(static_cast<uint64_t>(offset), value, static_cast<size_t>(length))))
    return value ? -2002 : -1001;
  *capacity = length;
  if (fileOffset) *fileOffset = offset;
  return 1;
}

int kvsDelete(int store, const char* key) {
  KvsStore* s = storeOf(store);
  if (!s) return -1004;
  if (s->mode & KVS_READONLY) return -1007;
  if (!key) return -1001;
  unsigned char* e = nullptr;
  int r = findEntry(s, key, &e);
  if (r <= 0) return r;
  int32_t offset = geti(e);
  if (offset <= 0) return 0;
  // Deletion negates the offset, so 1500 becomes -1500. The entry and its key stay in the block,
  // which keeps the search order intact, until a split repacks them away. A second delete finds a
  // negative offset and returns 0.
  puti(e, -static_cast<int64_t>(offset));
  put32(s->block + B_COMPACT, 1);
  s->blockDirty = s->dirty = 1;
  return 1;
}
