// Cells and nodes of the morphological lattice: one cell per character of the
// analysed span, and on each cell the circular list of the word hypotheses
// that begin there. The connection routines of inf.h read these nodes.
//
// Lead bytes: 0x81-0x9F and 0xE0-0xFC start a double-byte character (the
// code page's whole range, as everywhere else in the system); 0x80 and
// 0xA0-0xDF are single-byte characters. A lead byte whose trail is not a
// trail byte (0x40-0x7E, 0x80-0xFC) stands alone as a single-byte cell.
#pragma once
#include <cstdint>
#include "platform/sjis.h"

struct WordNode;
struct RecHandle;
struct PhraseCand;
struct NumValue;
struct LatticeCell;

// Lattice classes (the trace names are those of morClassName).
enum : uint16_t {
  LC_NOUN = 16,        // "N"
  LC_PRONOUN = 17,     // pronouns (part of speech 代名詞)
  LC_VERB = 33,        // "V"
  LC_ADJ = 34,         // "A"
  LC_ADJNOUN = 35,     // adjectival nouns (part of speech 形容動詞)
  LC_ADVERB = 48,      // "D"
  LC_PREFIX = 177,     // prefixes (part of speech 接頭語)
  LC_FUNC = 193,       // invariable built-in function word
  LC_FUNC_INFL = 194,  // inflecting built-in function word
  LC_BOS = 241,
  LC_EOS = 242,
  LC_SYMBOL = 245,
  LC_QUES_MARK = 246,
  LC_IGNORE = 247,
  LC_STEP = 248,
  LC_UNKNOWN = 255,
};

// Node flags.
enum : uint32_t {
  LN_FORMED_CAN = 0x200,         // made with a second-level ending (potential form)
  LN_SENT_PUNCT = 0x100,         // sentence-punctuation symbol
  LN_NUMERIC = 0x2000,           // numeric expression
  LN_NOT_DICT = 0x8000,          // not a dictionary word
  LN_DEMONSTRATIVE_V = 0x10000,  // これ, それ, あれ, どれ read as a verb form
  LN_NUMERIC_OTHER = 0x20000,    // numeric expression of a category other than HUM, LOC
  LN_NO_UNKNOWN_PENALTY = 0x40000,
  LN_STEP = 0x80000,             // a caller's part
  LN_PACKED_CLASSES = 0x100000,  // bit 20: the attribute word packs row and column
  LN_SYM_CLASS2 = 0x200000,      // bit 21: symbol with connection classes 2/2
};

struct LatticeNode {
  uint16_t cls;
  uint16_t length;          // cells covered from the start cell
  int16_t unknownDegree;
  uint16_t priority;
  uint32_t flags;
  LatticeCell* startCell;
  LatticeNode* next;        // circular list of the cell's nodes, the cell's head node included
  LatticeNode* prev;
  LatticeNode* fwLink;      // used while phrases are built
  PhraseCand* cands;
  NumValue* numValue;
  void* partObject;
  uint32_t attr;            // function words: row << 24 | column << 16 | code
  WordNode* word;
  uint16_t candsBuilt;
  uint16_t candsResult;
  int16_t serial;
  int16_t infType;
  uint32_t formBits;
  uint16_t leftClass;       // row of the connection matrix when this node precedes
  uint16_t rightClass;      // column when it follows
  WordNode* lastMerged;
  uint32_t trim;
  int16_t dicSlot;          // dictionary slot of the word (0-19), -1 for none
  uint16_t mergedWords;     // words merged into this node besides the first
};

struct LatticeCell {
  LatticeNode head;         // the cell's own one-character node, head of its node list
  uint16_t ch;              // lead × 256 + trail, or the single byte
  int32_t position;
  uint32_t byteLength;
  uint32_t flags;
  uint32_t inText;          // 0 on the EOS cell: walks to the following cells stop there
  uint32_t expanded;
  uint32_t numbersDone;
  uint32_t stepId;
  LatticeNode* stepNode;
  uint32_t unknownRulesBuilt;
  LatticeNode* unknownFirst;
  LatticeNode* unknownLast;
  WordNode* categoryWords;
};

// Cell flags.
enum : uint32_t {
  CF_FULL_LETTER = 0x1,
  CF_BLANK = 0x2,
  CF_SYMBOL = 0x4,
  CF_SINGLE = 0x8,
  CF_DOUBLE = 0x10,
  CF_BOS = 0x20,
  CF_EOS = 0x40,
  CF_KANJI = 0x80,
  CF_SENT_PUNCT = 0x100,
  CF_HIRAGANA = 0x400,
  CF_KATAKANA = 0x800,
  CF_BOUNDARY = 0x1000,
  CF_FULL_DIGIT = 0x4000,
  CF_DOUBLE_WORD = 0x8000,
};

// What a caller's part (or an analysed span) is to its neighbours.
struct MorphEndInfo {
  int16_t cls;
  int16_t infType;
  int16_t leftClass;
  int16_t rightClass;
  uint32_t formBits;
};

// The record of a numeric-expression node: category and number are the
// vocabulary's value ids (the semantic category, SL or PL); 0 for none.
struct NumValue {
  const char* english;
  int16_t category;
  int16_t number;
};

struct LatticeHeader {
  uint32_t runCount;    // runs of the phrase builder on this lattice
  uint32_t stepCount;   // parts set so far
  void* arenaMark;      // arena position after the lattice and its parts
  uint32_t cellCount;   // n + 2
  LatticeCell* cells;   // cell 0 BOS, 1..n the characters, n + 1 EOS
};
extern LatticeHeader* gMorLattice;

// Class remap row; a table ends at a row whose class is 0.
struct PosRemapRow {
  uint16_t cls;
  uint16_t newClass;
  uint16_t code;
  uint16_t rightClass;
  uint16_t leftClass;
};

// ---- The dictionary seam ----
// The lattice reads dictionary words through these hooks. By default they are
// those over the engine's open dictionaries (morDictionaryHooks, mor_dic.h);
// tests and probes may register others, such as a plain word list.
struct MorDicHit {
  int keyLength;    // bytes of the text that the key covers
  int cls;          // lattice class of the part of speech; -1 category-coded
  int infType;
  int slot;         // dictionary slot 0-19
  WordNode* word;   // decoded word (in the arena)
  // Instead of word: a record not decoded yet (see MorDicHooks::pendingWord);
  // cls and infType are already its own.
  RecHandle* pending;
};
struct MorDicScan {
  int started;      // 0 before the first call of a scan
  long cursor[6];   // the look-up's own position
  // Optional: asked about a hit (word and pending null) before its word is
  // read, where the look-up knows it without reading; nonzero passes the hit
  // over, for one the caller would give straight back. A look-up may ignore it.
  int (*passOver)(const MorDicHit* hit, void* ctx) = nullptr;
  void* passOverCtx = nullptr;
};
struct MorDicHooks {
  // Next record whose key is a prefix of text; 1 with a hit, 0 at the end.
  int (*lookup)(const unsigned char* text, int length, MorDicScan* scan, MorDicHit* hit);
  // Chains word behind tail (the same reading merged into one node).
  void (*chainWord)(WordNode* tail, WordNode* word);
  // Pushes a category-coded word on a cell's list; returns the new list head.
  WordNode* (*pushCategoryWord)(WordNode* list, WordNode* word);
  // Word for a phrase that is not in the dictionary: class 16, 33, 34, 48
  // (numeric: num non-null). text is the phrase's content text.
  WordNode* (*unknownWord)(int cls, const char* text, int length, int trim, int infType,
                           const NumValue* num);
  // The fall-back noun over a text (also for symbol phrases and empty chains).
  WordNode* (*defaultNoun)(const char* text, int length);
  // A hit that made no node (no ending matched, or a category-coded word
  // while the expand flag is 0): what it holds besides the arena may go back.
  // Null: nothing to give back.
  void (*dropWord)(WordNode* word);
  // A hit with a pending record: keep 1 decodes it at the arena's free end
  // into hit->word (null when it does not fit); keep 0 gives it back, as
  // dropWord does for a word. Null when the look-up gives no pending records.
  void (*pendingWord)(MorDicHit* hit, int keep);
};
// Registers the hooks (copied); null for the dictionary hooks. Returns the
// previous ones.
MorDicHooks morSetDicHooks(const MorDicHooks* hooks);
const MorDicHooks& morDicHooks();

// Status of the last lattice operation that met damaged data (an inflection
// type above 42, a dictionary hit that ends inside a character): 0 when none
// since the last morBuildLattice.
int morLatticeStatus();

// ---- Operations ----
int morBuildLattice(const char* text, int length, int left, void* block, int size);
void morExpandCell(LatticeCell* cell, int numbers);
LatticeNode* morAddNode(LatticeCell* cell, int unknownDegree, int length, int cls, uint32_t flags,
                        WordNode* word, uint32_t attr, int infType, uint32_t formBits, int priority);
int morMarkChars(const int16_t* positions);
void morSetPosRemap(const PosRemapRow* table);
int morSetExpandFlag(int value);
int morSetStep(int position, int length, void* part, const MorphEndInfo* info);
int morForceSpan(int position, int length, int cls);
LatticeNode* morUnknownRuleNodes(LatticeCell* cell);
// Numeric-expression nodes at a cell (run by morExpandCell).
void morNumericNodes(LatticeCell* cell);

LatticeCell* morCell(int index);   // 0 .. cellCount - 1, null outside
int morCellCount();

inline bool sjisIsLongVowel(uint16_t c) { return c == 0x815B; }
inline bool sjisIsHiragana(uint16_t c) { return c >= 0x829F && c <= 0x82F1; }
inline bool sjisIsKatakana(uint16_t c) { return c >= 0x8340 && c <= 0x8396; }
inline bool sjisIsFullSpace(uint16_t c) { return c == 0x8140; }
inline bool sjisIsSymbolRow(uint16_t c) { return c >= 0x8141 && c <= 0x81FC; }
inline bool sjisIsFullDigit(uint16_t c) { return c >= 0x824F && c <= 0x8258; }
inline bool sjisIsFullLetter(uint16_t c) {
  return (c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A);
}
inline bool sjisIsLead(unsigned char b) { return plat::isSjisLead(b); }
inline bool sjisIsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
