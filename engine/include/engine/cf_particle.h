// Case-particle and adnominal-particle equivalents: the built-in tables of
// English prepositions, chosen by the semantic category of a node's sense.
#pragma once

struct PrsNode;
struct PrsFrame;
struct PrsSlot;
struct WordNode;
struct WordSense;
struct EnglishWordInfo;

// One English equivalent with its generation settings (GINFO values).
struct CfEquivalent {
  const char* text;
  short placement;   // 0, or 242 = put at the beginning of the sentence
  short article;     // 0 none, 1 no indefinite, 2 no definite, 3 no article, 5 definite, 6 indefinite
  short number;      // 0, or 2 = the object is plural
  short complement;  // 0, or 1 "that", 2 "subj-to", 3 "for-to", 4 "of-to", 7 "wh"
  short verbForm;    // 0, or 6, 17 "to", 18 "ing"
};

struct CfRow {
  short categories[4];   // 0-terminated; empty = unconditional
  unsigned char priority;
  unsigned char deFlag;  // considered only for で after は
  short equivalentCount;
  const CfEquivalent* equivalents;
  const char* dictionary;  // source dictionary name, or NULL
};

struct CfParticleEntry {
  short code;
  short rowCount;
  const CfRow* rows;
};

// The result of a choice: one static record that every call overwrites.
struct CfChoice {
  short code;
  short placement;
  short article;
  short number;
  short complement;
  short verbForm;
  const char* text;  // NULL when no equivalent was found
};

constexpr int kCfListMax = 21;
constexpr int kCfListBuffer = 1000;

// Resolves the row conditions to category codes, once per process.
void cfInitParticleTables();
// The two index tables, each ended by an entry with code 0.
const CfParticleEntry* cfCaseParticleIndex();
const CfParticleEntry* cfAdnominalIndex();

// The entry for code in entries (ended by code 0), or in the index of the
// code's class (0x1xx case particles, 0x9xx adnominal words) when entries is NULL.
const CfParticleEntry* cfFindParticle(const CfParticleEntry* entries, int code);
const CfChoice* cfChoosePreposition(const PrsNode* node, const PrsSlot* slot, int deFlag);
const CfRow* cfChooseRow(const CfParticleEntry* entry, const PrsNode* node, int deFlag, int code);
// 1 + index of the first category of the node's current sense that is
// compatible with category, or 0.
int cfSenseMatches(const PrsNode* node, int category);
const CfParticleEntry* cfNodeParticleEntry(const PrsNode* node, int code);
// The current sense of a node: that of its current reading, else the first
// sense of its dictionary word; NULL when it has none.
const WordSense* cfCurrentSense(const PrsNode* node);
const EnglishWordInfo* cfCurrentEnglish(const PrsNode* node);
int cfRowBonus(const PrsNode* node, PrsFrame* reading);
int cfSamePreposition(const PrsNode* a, const PrsNode* b);
int cfPrepositionIs(const PrsNode* node, const char* text);
// Candidate texts, NULL-terminated (static, overwritten by the next call).
const char* const* cfListEquivalents(int code, const CfParticleEntry* entry);

// The entry of a particle that a dictionary defines (511 case particle, 2559
// adnominal particle), built from the chain of dictionary words found for
// it: one row per sense that has translations. The entry is followed by an
// entry of code 0; everything lives in working memory (NULL when the chain
// gives no row).
const CfParticleEntry* cfMakeEquivalent(int code, const WordNode* chain);
// The converted form of such a function word: a copy of the word whose type
// is the code, carrying the entry that cfMakeEquivalent built from it. A word
// that is already converted comes back as it is.
WordNode* cfSpecialWord(WordNode* word, int code);
// The entry that a converted word carries, or NULL.
const CfParticleEntry* cfSpecialWordEntry(const WordNode* word, int code);
