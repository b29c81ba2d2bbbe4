// Input preparation and the translate-range driver: a source text prepared
// once (range marks kept, template slots parsed, protected text masked,
// fixed expressions rewritten), then any number of byte ranges of it run
// through the pipeline under the driver's recovery point.
#pragma once
#include <cstdint>

#include "common/range_marks.h"
#include "engine/mor.h"

struct GenNode;
struct PrsNode;
struct TrnResult;

constexpr int kTrnMarkMax = 32;
constexpr int kTrnProtectedMax = 12;
constexpr int kTrnSourceMax = 2040;
constexpr int kTrnBoundaryMax = 388;
constexpr int kTrnRestorePool = 3000;
constexpr int kTrnPartMax = 31;

struct TrnMark {
  short kind;
  short start;
  short end;  // last byte of the stretch
};

struct TrnMarks {
  short count;
  TrnMark marks[kTrnMarkMax];
};

struct TrnProtected {
  short start;
  short stop;  // one past the last byte
};

enum : short { TRN_MARK_PROTECTED = 12 };

// Phrase flags set by the driver.
enum : uint32_t {
  PF_BLANK_TRIMMED = 0x100,
  PF_TEMPLATE_SLOT = 0x200,
  PF_TEMPLATE_CHAIN = 0x400,
};

struct TrnInputState {
  TrnMarks markCopy;
  TrnMarks* marks;           // &markCopy, or NULL without marks
  TrnProtected protectedRanges[kTrnProtectedMax];
  int protectedCount;
  int protectedDropped;      // kind-12 marks past the table (translated normally)
  char sourceCopy[kTrnSourceMax + 1];
  int sourceLength;
  int slotCount;
  short slotEnds[8];
  PhraseNode* templateChain;
  char* workingText;
};
extern TrnInputState gTrnInput;

// The template text given by the client (copied); NULL or "" for none.
void trnSetTemplate(const char* templateText);
const char* trnGetTemplate();

int trnPrepareInput(char* text, int length, const common::RangeMarks* marks);
void trnReplaceAt(char* position, const char* from, const char* to);
void trnKanjiDigits(char* text, int length);
void trnQuotesToBrackets(char* text);

// ---- The driver ----
struct TrnDriverState {
  int savedStart;
  int savedLength;
  short boundaries[kTrnBoundaryMax];  // ascending, -1-terminated
  int boundariesDropped;              // positions that found the list full
  char restorePool[kTrnRestorePool];
  int restoreUsed;
  PhraseNode* lastChain;              // chain handed to the analysis (working memory)
  short lastMarked[kTrnBoundaryMax];  // the list last passed to the morphology
  int markCalls;                      // times it was passed
};
extern TrnDriverState gTrnDriver;

// The later stages, called in order by the driver. A stage left NULL is not
// built yet: the pipeline stops after the last stage present (the morphology
// always runs) and the result block is built from what exists.
struct TrnStages {
  PrsNode* (*analyze)(PhraseNode* chain, int mode, int partsPresent, int templateMerged, TrnMarks* marks);
  GenNode* (*generate)(PrsNode* analysis);
};
// Replaces the stages; returns the previous ones.
TrnStages trnSetStages(const TrnStages& stages);
const TrnStages& trnStages();

int trnTranslateRange(const char* text, int start, int length, TrnResult** parts, int partCount, int mode,
                      TrnResult** resultOut);
int trnAddBoundaryAfter(const char* word, const char* next);
// Inserts one position into the boundary list (0, or -1 when the list is full).
int trnAddBoundary(int position);
// Empties the boundary list (first entry -1).
void trnClearBoundaries();
void trnRestoreProtected(PhraseNode* chain);
PhraseNode* trnMergeTemplate(PhraseNode* chain, PhraseNode* templateChain);
int trnTrimBlanks(const char* text, int from, int to);
int trnFreeWork();
// Makes every release of working memory also reset the node pools and detach
// the result blocks from what was freed (done by the entry points above).
void trnInstallHooks();
// One more thing to forget whenever working memory is released (the query
// services' current list); NULL for none.
void trnSetWorkReleasedHook(void (*hook)());

