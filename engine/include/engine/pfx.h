// Prefix index of a system dictionary (.pfx beside its .jdc and .idx): every
// key of the dictionary in one double-array trie, so that a prefix scan
// walks the text once and learns at each character whether a key ends there
// and whether a longer one can follow. Built with the dictionary; a file
// that does not belong to the pair beside it (another pair's, an older
// build's, cut short or damaged) is refused, and the dictionary is then
// searched without it.
//
// The trie steps a character at a time, as a scan's keys grow: a lead byte
// (0x80-0x9F, 0xE0-0xEF) and the byte after it are one character, any other
// byte (and a lead byte that ends a key) is one. Each character that keys
// hold has a label, the most frequent the smallest, so that a node's
// children lie close together.
//
// File layout, little-endian: "WLPFXIDX", version (4), unit count (4), key
// count (4), record count (4), fingerprint of the pair: .jdc size (8), .idx
// size (8), .jdc hash (8), .idx hash (8); hash of what follows (8); the
// label of each character (65536 × 2 bytes, by lead byte × 256 + trail
// byte, or the single byte; 0: no key holds it); the units, 16 bytes each:
// base (4), check (4), first record (4), record count (4); then the
// records, 8 bytes each: data offset (4), bytes a read takes (1), flags (1),
// 0 (2). Unit 0 is the root. The child of node s for the character of label
// l is unit base(s) + l when its check is s; a node whose record count is
// not 0 ends a key, whose records (as the pair's index yields them, in its
// order) are the run at its first record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sjis.h"

constexpr int kPfxHeaderSize = 64;
constexpr uint32_t kPfxVersion = 1;
constexpr size_t kPfxLabelTableSize = 65536 * 2;

// What ties an index to its dictionary pair.
struct PfxFingerprint {
  uint64_t jdcSize = 0, idxSize = 0;
  uint64_t jdcHash = 0, idxHash = 0;
};

struct PfxRecord {
  uint32_t offset = 0;
  uint8_t readLength = 0;
  uint8_t flags = 0;
};
struct PfxKey {
  std::string bytes;
  std::vector<PfxRecord> records;
};

// A checked index in memory; units and records point into the file's bytes.
struct PfxIndex {
  const unsigned char* labels = nullptr;
  const unsigned char* units = nullptr;
  const unsigned char* records = nullptr;
  uint32_t unitCount = 0;
  uint32_t keyCount = 0;
  uint32_t recordCount = 0;
};

uint64_t pfxHash(const unsigned char* bytes, size_t n);
PfxFingerprint pfxFingerprint(const unsigned char* jdc, size_t jdcSize, const unsigned char* idx, size_t idxSize);

// The index file of the keys, in byte order, none repeated or empty; a key
// without records is left out. False when they cannot be held in one index.
bool pfxBuild(const std::vector<PfxKey>& keys, const PfxFingerprint& fp, std::string* out);

// Checks the file's bytes against the pair's fingerprint; true with the
// index filled in.
bool pfxOpen(const unsigned char* bytes, size_t size, const PfxFingerprint& fp, PfxIndex* index);

inline uint32_t pfxGet32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline uint32_t pfxField(const PfxIndex& x, uint32_t s, int field) {
  return pfxGet32(x.units + size_t{s} * 16 + 4 * static_cast<size_t>(field));
}

// The character of the key at `at` (before its end): its code, and its
// bytes in *n.
inline unsigned pfxCharAt(const unsigned char* key, int at, int length, int* n) {
  if (plat::isSjisKeyLead(key[at]) && at + 1 < length) {
    *n = 2;
    return static_cast<unsigned>(key[at]) << 8 | key[at + 1];
  }
  *n = 1;
  return key[at];
}

inline uint32_t pfxLabel(const PfxIndex& x, unsigned code) {
  return static_cast<uint32_t>(x.labels[2 * code]) | static_cast<uint32_t>(x.labels[2 * code + 1]) << 8;
}

// Moves *state over the key's character at `at`: its bytes, or 0 when no key
// goes on that way.
inline int pfxStep(const PfxIndex& x, uint32_t* state, const unsigned char* key, int at, int length) {
  int n = 0;
  const uint32_t label = pfxLabel(x, pfxCharAt(key, at, length, &n));
  if (!label) return 0;
  const uint64_t t = uint64_t{pfxField(x, *state, 0)} + label;
  if (t >= x.unitCount || pfxField(x, static_cast<uint32_t>(t), 1) != *state) return 0;
  *state = static_cast<uint32_t>(t);
  return n;
}

// Asks the processor for the unit that a step over the key's character at
// `at` would read.
inline void pfxPrefetchStep(const PfxIndex& x, uint32_t state, const unsigned char* key, int at, int length) {
  int n = 0;
  const uint64_t t = uint64_t{pfxField(x, state, 0)} + pfxLabel(x, pfxCharAt(key, at, length, &n));
  if (t < x.unitCount) __builtin_prefetch(x.units + t * 16);
}

// The records of the key that ends at the state: false when none does.
inline bool pfxRun(const PfxIndex& x, uint32_t state, uint32_t* first, uint32_t* count) {
  *first = pfxField(x, state, 2);
  *count = pfxField(x, state, 3);
  return *count != 0 && *first <= x.recordCount && *count <= x.recordCount - *first;
}

inline PfxRecord pfxRecordAt(const PfxIndex& x, uint32_t i) {
  const unsigned char* p = x.records + size_t{i} * 8;
  PfxRecord r;
  r.offset = pfxGet32(p);
  r.readLength = p[4];
  r.flags = p[5];
  return r;
}
