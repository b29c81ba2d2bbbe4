// DicEntry: everything the dictionaries say about one head word, as fixed
// tables with free lists, link cells and a string pool; DicEntryImage is its
// flat 32,824-byte form exchanged between the server and the editors. Both
// sides build and read the same structures and convert them to and from the
// image field by field, little-endian (the two pointer slots are zero).
//
// Fields with two readings (the engine's records and the editor's dialogs):
// - DicGroup / DicPattern words 9 and 10: for a noun (POS value 4) the two
//   "UNIT" string ids the editor keeps (carried, not written to records:
//   the vocabulary has no UNIT values); for every other part of speech the
//   modifier class (MPOS) and the negative agreement (FNEG) values.
// - DicCaseSlot word 2: a value id, the filler's part of speech as read from
//   a record, or the role value the editor sets; written back as that value.
// - DicCaseSlot byte 12: restriction kind. 0 none; 1 a "FEAT" list in words
//   7-8 (the records' features flag); 2 a restriction word: words 7-11 are
//   its string id, reading and variant ids, POS and inflection-type values
//   (editor only; carried in the image, not written to records).
// - DicEnglishWord bytes 14 and 15: the '@' mark is the inflects flag
//   (written to records as EISINFLEX); the '^' mark is the editor's own and
//   only carried in the image.
#pragma once
#include <cstdint>

namespace common {

constexpr int kDicEntryImageSize = 32824;
constexpr int kDicFixedPartSize = 27808;
constexpr int kDicMaxGroups = 7;
constexpr int kDicPatternSlots = 100;
constexpr int kDicCaseSlotSlots = 300;
constexpr int kDicTranslationSlots = 300;
constexpr int kDicEnglishWordSlots = 500;
constexpr int kDicDetailSlots = 100;
constexpr int kDicCellCount = 1000;
constexpr int kDicMaxListLength = 999;    // entries of one list of table entries
constexpr int kDicMaxCellChain = 9999;    // cells of one value list
constexpr int kDicPoolCapacity = 4000;
constexpr int kDicPoolSlotCount = 501;
constexpr int kDicValueCount = 1256;      // value ids 0 .. 1255 (0 = none)
constexpr int kDicPosNoun = 4;            // part-of-speech value ids whose attribute
constexpr int kDicPosAdverb = 8;          // words differ

// Restriction kinds of a case slot (byte 12).
constexpr int kDicRestrictNone = 0;
constexpr int kDicRestrictFeatures = 1;
constexpr int kDicRestrictWord = 2;

// English parts of speech with a detail layout.
constexpr int kDicEposNoun = 1139;
constexpr int kDicEposVerb = 1140;
constexpr int kDicEposAdjective = 1141;
constexpr int kDicEposAdverb = 1142;
constexpr int kDicEposDeterminer = 1147;

struct DicList {
  int16_t count;
  int16_t head;
};

struct DicGroup {             // 14 shorts
  int16_t head, reading, variant;  // string ids of the dictionary forms
  int16_t pos, type;               // values (kind 4, kind 5; 20 = no inflection)
  DicList patterns;
  DicList features;                // kind 9 values
  int16_t attr9, attr10;           // noun: UNIT ids; others: MPOS, FNEG
  int16_t personTense;             // noun: PERSON; adverb: TENSE
  int16_t sex, nounType;
};

struct DicPattern {           // 15 shorts
  int16_t link;
  int16_t pos;
  DicList restrictions;            // kind 20
  DicList caseSlots;
  DicList translations;
  DicList features;
  int16_t attr10, attr11;          // noun: UNIT ids; others: MPOS, FNEG
  int16_t personTense, sex, nounType;
};

struct DicCaseSlot {          // 24 bytes
  int16_t link;
  int16_t ordinal;
  int16_t filler;                  // value: filler POS or role
  int16_t particle;                // string id of the particle's name
  DicList restrictions;            // kind 20
  uint8_t restrictKind;            // kDicRestrict...
  uint8_t optional;                // 1 = optional case (value 1135)
  int16_t restrict[5];             // features list {count, head} or restriction word
};

struct DicTranslation {       // 3 shorts
  int16_t link;
  DicList words;
};

struct DicEnglishWord {       // 20 bytes
  int16_t link;
  int16_t word;                    // string id
  int16_t caseNo;
  int16_t pos;                     // value (kind 25)
  int16_t detail;                  // DicEnglishDetail index, 0 = none
  DicList generation;              // kind 37
  uint8_t inflects;                // '@' mark
  uint8_t caret;                   // '^' mark
  int16_t an;                      // 1160 or 0
  int16_t extra;                   // written to records when positive
};

struct DicEnglishDetail {     // 8 shorts; meaning by the word's English POS
  int16_t v[8];
};

struct DicCell {
  int16_t value;
  int16_t next;
};

struct DicStringPool {
  int16_t capacity;                // 4000
  int16_t gapStart;
  int16_t gapSize;
  int16_t reserved;
  int16_t slotCount;               // 501
  int16_t slots[kDicPoolSlotCount];
  char text[kDicPoolCapacity];
};

struct DicEntry {
  int16_t head;                    // string id
  int16_t groupCount;
  int16_t scratch[2];              // editor's parse scratch; zero in an image
  DicGroup groups[kDicMaxGroups];
  DicPattern patterns[kDicPatternSlots];
  DicCaseSlot caseSlots[kDicCaseSlotSlots];
  DicTranslation translations[kDicTranslationSlots];
  DicEnglishWord words[kDicEnglishWordSlots];
  DicEnglishDetail details[kDicDetailSlots];
  DicCell cells[kDicCellCount];
  DicStringPool pool;
};

// Empty entry: every table a free list, the pool empty.
void dicEntryClear(DicEntry* entry);

// The image of an entry (kDicEntryImageSize bytes at out).
void dicEntryToImage(const DicEntry& entry, uint8_t* out);

// Reads an image of `size` bytes into entry and checks it (dicEntryCheck).
// 0, kErrBufferTooSmall when size is below the image size, or kErrBadArgument
// for an image that does not hold together; entry is cleared then.
int dicEntryFromImage(const uint8_t* image, int size, DicEntry* entry);

// Checks what a reader relies on: group count, every list head and link
// within its table, list lengths (999 entries, 9999 cells) without loops or
// shared entries, free chains, string ids naming used pool slots whose
// strings lie in the text outside the gap, the gap, the slot count, detail
// indexes and value ids. 0 or kErrBadArgument.
int dicEntryCheck(const DicEntry& entry);

// The string of an id, or nullptr for 0 or an id not in use.
const char* dicEntryString(const DicEntry& entry, int id);

}  // namespace common
