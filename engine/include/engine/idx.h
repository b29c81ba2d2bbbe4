// Hash index of a dictionary record file (.idx): open addressing over 4-byte
// slots with a 7-bit tag of the key's hash; probing continues into overflow
// pages that the file grows on demand.
#pragma once
#include <cstdint>

#include "platform/fs.h"

constexpr int kIdxHeaderSize = 1024;
constexpr int kIdxDefaultSize = 75011;
constexpr int kIdxProbesPerPage = 100;
constexpr int kIdxMaxKey = 254;
constexpr int kIdxMaxSize = 1 << 24;  // slots per page accepted from a file
constexpr int kIdxCacheBytes = 64;

struct IdxProbe {
  int64_t slot;       // current slot (page × size + position)
  int page;
  int left;           // probes left in this page
  uint32_t hash;
  uint32_t tag;       // in bits 24-30
  int started;
  int exhausted;
};

// The whole of a file opened read-only, held in memory so that look-ups need
// no system call. Reads from it keep the file's semantics: bytes past the end
// are simply not there.
struct DicImage {
  unsigned char* bytes = nullptr;
  uint64_t size = 0;
};

// Loads the file behind an open stream; -1 (and an empty image) when it
// cannot be read or held, in which case reads go to the file.
int dicImageLoad(DicImage* image, const plat::File& stream);
void dicImageFree(DicImage* image);
// Up to n bytes at pos from the image when it is loaded, else from the file:
// bytes read (0 at or past the end), or -1.
long dicStreamRead(const DicImage* image, const plat::File& stream, uint64_t pos, void* bytes, size_t n);

struct IdxTable {
  plat::File stream;
  DicImage image;     // the whole file while it is open read-only
  int readOnly;
  int64_t streamPos;  // unused by positioned I/O; kept -1 when unset
  int size;           // slots per page
  int keepInMemory;
  int writeThrough;
  int memoryOnly;
  int tableOffset;
  // Read cache for slots outside page 0 (kIdxCacheBytes from cacheStart).
  unsigned char cache[kIdxCacheBytes];
  int64_t cacheStart;
  int cacheLen;       // bytes valid in cache; -1 when empty
  uint32_t* memSlots = nullptr;  // page 0, or NULL
  int dirty;
  int error;
  IdxProbe probe;
  int liveCount;
  char path[256];
  unsigned char header[kIdxHeaderSize];
};

// Called after each write that changes a dictionary pair (record file or
// index) with a short name of the step; tests use it to stop a writer at
// every step. Unset in normal use.
using DicWriteHook = void (*)(const char* step);
extern DicWriteHook gDicWriteHook;
inline void dicWriteStep(const char* step) {
  if (gDicWriteHook) gDicWriteHook(step);
}

// Whether some probe of the key yields this record offset.
bool idxHasEntry(IdxTable* table, const char* key, int offset);

uint32_t idxHash(const unsigned char* key, int length);
int idxPrimeSize(int hint);
bool idxIsPrime(int a);

int idxOpen(IdxTable* table, const char* basePath, const char* modes, int sizeHint,
            int keepInMemory, int writeThrough);
int idxClose(IdxTable* table);
int idxSave(IdxTable* table);
int idxAdd(IdxTable* table, const char* key, int offset);
int idxRemove(IdxTable* table, const char* key, int offset);
int idxFind(IdxTable* table, const unsigned char* key, int length);
int idxNext(IdxTable* table);
// Calls visit with every record offset an entry of the table can yield (page
// 0 from memory, the overflow pages from the image); -1 when the table is not
// held in memory that way.
int idxVisitOffsets(const IdxTable* table, void (*visit)(void* arg, int offset), void* arg);  // next candidate record offset; 0 when there is none
