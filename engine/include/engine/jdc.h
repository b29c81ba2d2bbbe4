// Dictionary record files (.jdc) and the open dictionary (DicContext): a
// 1024-byte header, then records that are only appended; deletion marks a
// record dead in place. Every record's keys are in the companion index.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/idx.h"
#include "engine/rec.h"
#include "platform/fs.h"

struct RecKept;

constexpr int kJdcHeaderSize = 1024;
constexpr int kJdcDataOrigin = 1024;
constexpr int kJdcValueNameSize = 32764;  // allocated length of the value-name record
constexpr int kJdcValueNameOffset = 4;
constexpr int kJdcValueTableSize = 2048;

// Header fields.
constexpr int JDC_H_HALVING = 6;
constexpr int JDC_H_ORIGIN = 8;
constexpr int JDC_H_FLAG = 84;
constexpr int JDC_H_COUNT = 85;
constexpr int JDC_H_KIND = 89;
constexpr int JDC_H_RESERVED = 90;
constexpr int JDC_H_VALNAMES = 94;
constexpr int JDC_H_BUILDTIME = 98;

// Dictionary kinds.
constexpr int JDC_KIND_SYSTEM = 0;
constexpr int JDC_KIND_USER = 1;
constexpr int JDC_KIND_READONLY = 2;

// Record fields.
constexpr int JDC_R_ALLOC = 0;
constexpr int JDC_R_USED = 2;
constexpr int JDC_R_STREAM = 4;  // 0 = deleted
constexpr int JDC_R_POS = 5;
constexpr int JDC_R_TYPE = 6;
constexpr int JDC_R_HEAD = 8;
constexpr int JDC_R_READING = 9;
constexpr int JDC_R_KEYS = 10;

// Construct with DicContext() or make it static: jdcOpen expects a closed or
// value-initialised context.
struct DicContext {
  char pathTail[128];
  short localToGlobal[kJdcValueTableSize];
  short globalToLocal[kJdcValueTableSize];
  short localCount;    // next local id to assign
  short storedCount;   // local ids whose names are in the value-name record
  int slot;
  plat::File stream;
  DicImage image;      // the whole .jdc while it is open read-only
  // With the image: one bit per hash of every prefix of every key, so that a
  // prefix scan stops where no longer key can exist. NULL: no such knowledge.
  uint64_t* prefixBits = nullptr;
  uint32_t prefixMask = 0;
  // A read-only dictionary's prefix index (.pfx) when one that belongs to
  // the pair was found at open; the filter above is then not built.
  struct JdcPrefixIndex* prefixIndex = nullptr;
  IdxTable index;
  int kind;
  int flag;            // header byte 84
  int recordCount;
  int reserved;
  int dataOrigin;
  int writeThrough;
  int headerDirty;
  int valueNameOffset;
  unsigned char header[kJdcHeaderSize];
  int halving;         // header byte 6
  int readOnly;
  int open = 0;
};

DicContext* jdcOpen(DicContext* context, const char* basePath, const char* modes, int slot,
                    int kind, int writeThrough);
int jdcClose(DicContext* context);
// Whether either file of the pair exists, whatever it holds: a new pair is
// made only where neither does, so that no other file is replaced.
bool jdcPairExists(const char* basePath);
RecHandle* jdcFindKey(DicContext* context, const unsigned char* key, int length, int* counter);
// 0, or -1 when the record is refused or cannot be written. The record's data
// offset goes to *offset when given.
int jdcAppend(DicContext* context, unsigned char* record, int usedLength, int* offset = nullptr);
int jdcDelete(DicContext* context, RecHandle* handle);
// The record at a data offset: 0, or -1 when it is not a live record or the
// write fails.
int jdcDeleteAt(DicContext* context, int offset);
// A change of several records that a stop part-way never leaves half done:
// jdcChangeBegin before the new records are appended (undone when the change
// is cut before its commit), jdcChangeCommit to delete the old records (a
// deletion alone needs only the commit; finished when it is cut). The next
// open for writing applies a cut change; jdcChangeAbort applies it now.
int jdcChangeBegin(DicContext* context, const std::vector<int>& doomed);
int jdcChangeCommit(DicContext* context, const std::vector<int>& doomed);
int jdcChangeAbort(DicContext* context);

// State of a prefix scan, owned by the caller. `matched` is 0 for a new scan
// and holds the matched prefix length (bytes of the text) after each hit.
struct JdcPrefixScan {
  int matched;
  int prefixEnd;   // bytes of the text the current key covers
  int fullWidth;   // 1 in the converted phase
  int counter;     // jdcFindKey iteration of the current key
  int keyLength;
  int done;
  const void* entry;    // the kept look-up of the current key, while entryStamp holds
  unsigned entryStamp;
  // With the dictionary's prefix index: the trie node of the current key's
  // first nodeLength bytes, and the current key's run of records.
  uint32_t node;
  int nodeLength;
  uint32_t keyFirst, keyCount;
  unsigned char key[kIdxMaxKey + 2];
  // Optional, set by the caller: asked about a record of the kept look-ups
  // whose decoding is kept, before the record is read (matched as it would
  // be after the hit). True passes the record over with no read and no
  // handle, for a caller that would give it straight back.
  bool (*passOver)(const RecKept* kept, int matched, void* ctx) = nullptr;
  void* passOverCtx = nullptr;
  // Optional, set by the caller: pass over, the same way and without asking
  // passOver, the records of a one-hiragana prefix of the text whose head
  // word is not that character and whose kept decoding is of at most 64K
  // bytes.
  bool passOverOtherSpellings = false;
  // Set by the scan: the kept decoding of the record it gave last, when the
  // kept look-ups knew it (null: not known), and the kept decodings' epoch
  // it belongs to (see recKeptOfKnown).
  const RecKept* kept = nullptr;
  unsigned keptEpoch = 0;
};
// Whether a key is one hiragana character: such a key that only spells a
// word written otherwise (き for 着る) makes no word of the morphology.
inline bool jdcKeyIsOneHiragana(const unsigned char* key, int length) {
  return length == 2 && key[0] == 0x82 && key[1] >= 0x9F && key[1] <= 0xF1;
}

// Next record whose key is a prefix of the text: prefixes from the shortest
// to the whole text, then again with the text's printable ASCII in full width
// (from its first such character on). NULL when the scan is over.
RecHandle* jdcLookupLongest(DicContext* context, const unsigned char* text, int length, JdcPrefixScan* scan);
// Bytes of the text that decided a scan that is over (returned NULL): the
// records it gave depend on these first bytes alone, for any text that
// begins with them. length + 1 when it read the whole text (a longer text
// may give more).
int jdcScanExamined(const JdcPrefixScan* scan, int length);

// Asks the processor for what the first look-ups of a prefix scan of the
// text, and of the text from its second character, read in the dictionary's
// kept look-ups, so that the reads overlap other work. Changes nothing.
void jdcPrefetchLookups(const DicContext* context, const unsigned char* text, int length);

// Writes the prefix index of the pair at basePath (basePath.pfx), from its
// keys as a look-up reads them: 0, or -1 when the pair cannot be read or the
// file cannot be written. The pair is opened read-only for it.
int jdcWritePrefixIndex(const char* basePath);
// Whether the open dictionary searches through its prefix index.
bool jdcHasPrefixIndex(const DicContext* context);
// Whether dictionaries opened from now on take their prefix index (on by
// default); off, every look-up goes as without one. For measurements.
void jdcUsePrefixIndexes(bool use);

// Header of an open stream: at least 84 bytes and magic "QLIDX" or "QLVAL";
// the rest of the 1024 bytes is zero-filled. *got receives the bytes read.
int jdcReadHeader(plat::File& stream, unsigned char* header, int* got = nullptr);
int jdcWriteHeader(plat::File& stream, const unsigned char* header);
int jdcReadFileHeader(const char* path, unsigned char* buffer);
int jdcGetKind(const char* basePath);

// Header fields: type 's' text, 'i' little-endian unsigned of 1 to 4 bytes.
const unsigned char* hdrGetField(const unsigned char* field, int bytes, int type, uint32_t* value);
void hdrPutField(unsigned char* field, int bytes, int type, uint32_t value, const char* text = nullptr);

const char* dicRecordSource(const RecHandle* handle);

// The first record at or after a data offset (for tools that walk a file):
// a handle (live or deleted) and *next set past it, or NULL at the end or at
// bytes that are not a record.
RecHandle* jdcScan(DicContext* context, int offset, int* next);
