// Dictionary words in memory: a record decoded once into a WordNode, a
// pointer-linked tree of senses, case slots, translations and English words
// whose values are already vocabulary codes (valCanonical). The tree is bump
// allocated in a caller buffer, usually the free end of the analysis arena.
#pragma once
#include <cstdint>

struct RecHandle;
struct DicContext;

struct EnglishWordInfo {
  const char* text;
  short pos;            // kind 25 code: 65 noun, 71 verb, 75 adjective, 76 adverb ...
  short inflects;       // kind 26
  const char* forms;    // the EINFL string as stored
  short countability;   // countability, usage or adverb position (kinds 30, 34, 36)
  short adjectivePosition;  // kind 35
  const char* withDe;   // kind 32
  const char* withNi;   // kind 33
  short number;         // kind 31
  short definite;       // kind 28
  short indefinite;     // kind 27
  short takesAn;        // kind 29
};

struct WordEnglish {
  short caseNo;
  EnglishWordInfo* info;  // NULL until the word's EWORD text is met
  short generationCount;
  short* generation;      // kind 37 codes
};

struct WordTranslation {
  short head;             // index of the head English word
  short restrictionCount;
  short* restrictions;
  short wordCount;
  WordEnglish* words;
};

struct WordCaseSlot {
  short fillerPos;        // kind 4 code
  short optional;         // code of value 1135 when optional, else 0
  short featureCount;
  short* features;
  short particleCount;
  short* particles;       // kind 19 codes (257 が, 258 を, 259 に ...)
  short restrictionCount;
  short* restrictions;
};

struct WordSense {
  short featureCount;
  short* features;
  short attrA;            // modifier class, non-modifiable mark, or proper noun 1/0
  short attrB;            // person, day-restricted use or negative agreement
  short attrC;            // sex or tense
  int special;            // the number after JSPEC
  short restrictionCount;
  short* restrictions;
  short caseSlotCount;
  WordCaseSlot* caseSlots;
  short translationCount;
  WordTranslation* translations;
  const RecHandle* source;  // filled when the parser merges senses
};

struct WordNode {
  RecHandle* record;
  const char* head;       // the record's stem text
  short pos;              // code; -1 for a category-coded word
  short type;             // inflection-type code, or the category code
  WordNode* categoryLink;
  short senseCount;
  WordSense* senses;
  const char* english;    // category-coded words: the English rendering
  WordNode* next;
};

// Decodes the record into buffer: returns the first free byte after the node
// and everything it points to (the node is the first object in the buffer;
// *out gets its address when given), or NULL when even the node does not
// fit. When a later part does not fit, decoding stops there and the node
// keeps what was complete.
unsigned char* recToWordNode(RecHandle* record, unsigned char* buffer, int length, WordNode** out);
// The bytes recToWordNode takes for the record in an 8-aligned buffer that
// has more room than that, or -1 when it cannot say beforehand. Decodings
// are kept per dictionary record (see gRecGeneration), so this is cheap.
int recDecodedLength(RecHandle* record);
// The kept decoding itself, to read only (its record is null, its head a
// copy), valid until the next decoding or dictionary change; null when there
// is none (then decode with recToWordNode).
const WordNode* recKeptWord(RecHandle* record);
// A decoding kept across look-ups. In memory it is followed by the copy of
// the record (from its next byte on), the blob (from the next multiple of 8
// after the record) and the pointer places: a reader of the record and its
// word walks one stretch of memory, and finds both from this address.
struct RecKept {
  // What a look-up asks of a word before it takes it, first and together
  // (one cache line): the decoding's size, the word's part of speech and
  // inflection type, and the first bytes of its head text (zero after its
  // end), copied from the node.
  uint32_t blobLength;
  short pos;
  short type;
  unsigned char headStart[4];
  uint32_t recordLength;
  const DicContext* context;
  const unsigned char* record;  // a copy of the record's bytes
  // The node and everything it points to, its pointers valid where it is
  // kept (its head into the copy of the record, no record handle).
  unsigned char* blob;
  // Places in the blob of the pointers into the blob, which a copy moves.
  const uint32_t* pointers;
  int offset;
  uint32_t cursor;     // where decoding left the handle's cursor, from the record's start
  int32_t headAt;      // the head text in the record, -1 for none
  uint32_t pointerCount;
};
// A kept decoding found by its dictionary (one held in memory) and record
// offset, or null; valid while recKeptEpoch() returns the same.
const RecKept* recKeptFind(const DicContext* context, int offset);
// The record's kept decoding (made now if need be) or null: its blobLength
// is what recDecodedLength returns, its blob what recKeptWord returns.
const RecKept* recKeptOf(RecHandle* record);
// recKeptOf for a record whose kept decoding the caller already found
// (`known`, of the kept decodings' epoch `epoch`): known itself while it is
// still the record's, else as recKeptOf.
const RecKept* recKeptOfKnown(RecHandle* record, const RecKept* known, unsigned epoch);
// What recToWordNode does with the record's kept decoding (recKeptOf) in an
// 8-aligned buffer that it fits with room to spare: the copy, its pointers
// moved, without finding the decoding again.
unsigned char* recCopyKept(RecHandle* record, const RecKept* kept, unsigned char* buffer, WordNode** out);
// The kept decoding shared, not copied: node (8-aligned, sizeof(WordNode)
// bytes) gets the word itself, with the record and head recCopyKept would
// give it; everything it points to stays the kept decoding's, to read only
// (a stage that changes a sense or an equivalent copies it first). Kept
// decodings dropped after this stay readable until recEndSharing.
void recShareKept(RecHandle* record, const RecKept* kept, WordNode* node);
// The words of the last lattice are gone: frees the kept decodings dropped
// while they shared them.
void recEndSharing();
unsigned recKeptEpoch();
// The kept copy of the record's bytes (*length of them).
inline const unsigned char* recKeptBytes(const RecKept* kept, int* length) {
  if (!kept || !length) return nullptr;
  *length = static_cast<int>(kept->recordLength);
  return kept->record;
}
// The kept decoding itself (its first bytes are the word), or null.
inline const void* recKeptBlob(const RecKept* kept) { return kept ? kept->blob : nullptr; }
static_assert(sizeof(RecKept) % 8 == 0, "the record copy after a kept decoding stays aligned");
// The kept record's bytes and the decoding, from the kept decoding's address
// and the record's length alone (without reading the kept decoding).
inline const unsigned char* recKeptRecordOf(const RecKept* kept) {
  return reinterpret_cast<const unsigned char*>(kept + 1);
}
inline const void* recKeptBlobOf(const RecKept* kept, int recordLength) {
  return recKeptRecordOf(kept) + ((recordLength + 7) & ~7);
}
// Tells the decoder that the handle was just read as the kept record, so
// that decoding it needs no look-up.
void recKeptNote(const RecHandle* handle, const RecKept* kept);

// The code of a full-width punctuation character at the text's start, or -1.
int symFullWidthCode(const char* text);
