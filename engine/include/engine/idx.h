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

struct IdxTable {
  plat::File stream;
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
int idxNext(IdxTable* table);  // next candidate record offset; 0 when there is none
