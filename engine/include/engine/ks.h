// Keyed record store: one file of variable-length values and a two-level
// index of sorted key blocks (a directory of blocks by their first keys, and
// the key area holding those first keys). Values are appended and never
// moved. Up to 32 stores open at once.
//
// File: {directory offset, directory length, record count} (32-bit LE), then
// values and key blocks; the directory and the key area follow the last of
// them. Updates are crash-safe: a session never overwrites what the header
// on disk refers to (changed blocks are written to new places), and a flush
// writes blocks, directory and key area first, syncs, then the header, and
// syncs again. A writer killed at any point leaves the store as it was at its
// last flush or close.
#pragma once
#include <cstdint>

constexpr int kKvsMaxStores = 32;
constexpr int kKvsHeaderSize = 12;
constexpr int kKvsBlockHead = 16;   // {first key offset, free end, entry count, compaction flag}
constexpr int kKvsEntrySize = 12;   // {value offset (negative = deleted), value length, key offset}
constexpr int kKvsDirEntrySize = 12;  // {block offset, block length, first key offset in the key area}

// Mode flags.
constexpr int KVS_UNIQUE = 4;    // keys are unique: look-ups take any equal key
constexpr int KVS_READONLY = 8;  // open "rb", directory and key area loaded whole

using KvsKeyLength = int (*)(const char* key);             // bytes of a key, its NUL included
using KvsCompare = int (*)(const char* a, const char* b);  // order of two keys

// Store number 0..31, or -1005 no free store, -1000 no memory, -2000 the file
// cannot be opened, -1002 directory or key area larger than the buffers,
// -2002 the file is shorter than its header says, -2017 its directory or key
// area is damaged. path2 and extra are unused. A NULL key-length function
// means strlen + 1, a NULL comparison byte order.
int kvsOpen(int mode, const char* path, const char* path2, int blockSize, KvsKeyLength keyLength,
            KvsCompare compare, int directoryCapacity, int keyAreaCapacity, int extra);
// Flushes (read-write) and closes: 0, -1004 not open, or a file error.
int kvsClose(int store);
// 0, or -1004, -1007 read-only, -1001 bad argument, -1002 no room, -2017 a
// damaged block, file errors (-2002, -2003, -2004).
int kvsInsert(int store, const char* key, int keyLength, const void* value, int valueLength);
// 1 found (*capacity := value length), 0 not found or deleted, -1002 the
// capacity is smaller than the value (*capacity := its length), -2017 a
// damaged block, -2002, -2003. fileOffset may be NULL.
int kvsFind(int store, const char* key, void* value, int* capacity, int64_t* fileOffset);
// 1 deleted, 0 not found or already deleted, -1004, -1007.
int kvsDelete(int store, const char* key);
// Makes every change so far durable: 0 or a file error. Nothing to do for a
// read-only store or one without changes.
int kvsFlush(int store);
// Record count of the header (keys ever inserted); -1004 when not open.
int kvsRecordCount(int store);
