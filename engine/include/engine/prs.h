// Analysis nodes and their readings: the node and frame records, the pools
// they come from (blocks reused across sentences), the dependent-list
// operations, and the node entries with their readings and case slots.
#pragma once
#include <cstdint>

#include "engine/mor.h"
#include "engine/wordnode.h"

struct PrsFrame;
struct PrsNode;

// State values of a node.
enum : int {
  PRS_FREE = 0,
  PRS_IN_USE = 1,
  PRS_WRAPPER = 3,
  PRS_ROOT = -2,
  PRS_SENTINEL = -4,
};

// One end of a node's dependent list.
struct PrsSentinel {
  int state;  // -4
  PrsNode* owner;
  PrsNode* previous;
  PrsNode* next;
};

constexpr int kPrsSlotMax = 8;
constexpr int kPrsCategoryMax = 6;
constexpr int kPrsParticleMax = 6;

struct PrsSlot {
  const WordCaseSlot* caseSlot;
  short slotClass;
  short categoryCount;
  short categories[kPrsCategoryMax];
  short particleCount;
  short particles[kPrsParticleMax];
  short slotCost;
  char optionalCode;
  char taken;
  char extraKind;
  char nextGaSlot;
  char nextNiSlot;
  char role;
  char causeeMark;
  char copulaSubjectMark;
  char purposeMark;
  char reasonMark;
  char reading773Mark;
  char laterTranslation;
  char copulaReading;
  char requiredFirst;
  char fillerMust4x;
  char fillerMustNot4x;
  char restriction21Mark;
  PrsNode* filler;
  short fillerAux;
  short currentCost;
  short sourceSlot;
};

struct PrsFrame {
  int freeLink;            // nonzero while on the pool's free list
  const WordSense* sense;
  PrsNode* partner;
  short categories[kPrsCategoryMax];
  short categoryCount;
  short readingCode;
  short preference;
  short slotCount;
  short requiredSlots;
  short bonusCache;
  PrsSlot slots[kPrsSlotMax];
  int frameFlags;
  char passiveMark;
  char positionFlag;
  char positionCode;
  char attributeCode;
  char orderCounter;
  char prepositionalMark;
  char noModifierMark;
  char modifierOnlyMark;
  char adjacentOnlyMark;
  char restriction26Mark;
  char requiredFirstSlot;
  char skipNounsMark;
  char coordinationEndMark;
  char restriction33Mark;
  int evaluationScratch;
  short matchedCategory;
  short relativeValue;
  short baseCost;
  PrsFrame* nextFree;      // free-list chain (the link word above marks membership)
  // Set before the search when an earlier reading of the node equals this
  // one in all the search reads, preferring no less: the search passes it over.
  char equalsEarlier;
};

// What the costing of a node reads of its head: the evaluation's memo
// compares these when the head's stamp changed.
struct PrsNeighbourFacts {
  const PrsFrame* frame;       // the head's reading
  const PrsNode* lastFiller;   // the filler of the last slot of that reading
  int relationFlags;
  int builderFlags;
  short relationType;
  short conjunctiveWord;
  short state;
  short cls;
  short start;
  short kind;
  short funcCount;
  short firstFunction;
  short punctuation;
  short principal;
  short attributeClass;
  short readingCode;
  short firstCategory;
  short categoryCount;
  bool operator==(const PrsNeighbourFacts&) const = default;
};

struct PrsNode {
  int state;
  PrsNode* head;
  PrsNode* previousSibling;
  PrsNode* nextSibling;
  PrsNode* previousInAlternative;
  PrsNode* nextInAlternative;
  PrsNode* presetFirst;
  PrsNode* presetLast;
  PrsSentinel* front;
  PrsSentinel* back;
  PrsNode* continuation;
  PrsNode* subAnalysis;
  PrsNode* copiedFrom;
  PrsNode* freeLink;
  int positionIndex;
  short relation;
  short fixed;
  int builderFlags;
  int nodeFlags;
  int flags3;
  int closingLevelMask;
  int enclosingLevelMask;
  short markKind;
  short nextSegmentStart;
  short conjunctionMarker;
  short relationType;
  short readingCode;
  short prepData1[2];
  short markLevel;
  char* partText;
  short functionWordCount;
  short principalFunctionWord;
  short caseParticle;
  short secondCaseWord;
  short bindingParticle;
  short adverbialParticle;
  short parallelParticle;
  short conjunctiveWord;
  short secondConjunctiveWord;
  short adnominalConjunctiveWord;
  short adnominalWord;
  short wordAxx;
  short punctuationCode;
  short expressionCode;
  short prepData2;
  short splitFlag;
  short* conjunctiveAttributes;
  short* secondConjunctiveAttributes;
  short* adnominalConjunctiveAttributes;
  PrsFrame* readings;
  short readingCount;
  short firstChosenReading;
  // readingMarks[0]: current translation of the current sense (the index
  //   equal to the sense's translation count is the learned place).
  // readingMarks[1]: the user's particle-equivalent choice, 1-based, 0 = none.
  short readingMarks[2];
  // readingMarkBytes[0]: forced relative-word number (0 = chosen by rule).
  // readingMarkBytes[1]: the current translation was chosen by the user.
  // readingMarkBytes[2]: a learned translation was recalled into the learned
  //   place, so readingMarks[0] may name it.
  // readingMarkBytes[3]: unused.
  char readingMarkBytes[4];
  PrsFrame* slotOwnerFrame;
  int savedSlotFillers[kPrsSlotMax];
  short savedSlotCosts[kPrsSlotMax];
  short currentReading;
  short attributeClass;
  short carriedCost;
  short slotAttribute;
  short linkBits;
  short backtrackState;
  PrsNode* alternativeHead;
  PrsFrame* currentFrame;
  PrsFrame* savedFrame;
  void* builderPointer;
  int relationFlags;
  short builderData[2];
  short attached;
  void* verbItem;
  PhraseNode* sourcePhrase;
  PhraseNode phrase;
  int ownEnd;              // end of the phrase before it absorbed a following one (-1: none)
  // The evaluation's memo of the node's cost with everything under it
  // (prs_eval.cpp): it holds while its flag stays set (cleared by
  // prsCostTouch on any change under the node) and what it read of its head
  // and of the dependent before it is unchanged. The fields a look-up reads
  // come first.
  bool costValid;
  bool costTop;
  bool costHeadFills;      // the head fills one of the node's slots
  short costCarried;
  short costPreviousState;
  short costPreviousCls;
  short costPreviousClass;
  int costOptions;
  int costValue;
  int costCount;           // evaluations the costing counted
  PrsFrame* costFrame;
  const PrsNode* costPrevious;
  const PrsNode* costHead;  // the head the memo was taken under: its stamp and facts version
  uint64_t costHeadStamp;
  uint64_t costHeadVersion;
  // Renewed whenever the node, its reading or its dependent list changes.
  uint64_t costStamp;
  // What the node's dependents read of it, as last taken, with the stamp it
  // was taken at and a version that changes whenever it differs.
  uint64_t costFactsStamp;
  uint64_t costFactsVersion;
  PrsNeighbourFacts costFacts;
};

// ---- Pools ----
constexpr int kPoolNodesPerBlock = 256;
constexpr int kPoolNodeBlocks = 256;
constexpr int kPoolFramesPerBlock = 128;
constexpr int kPoolFrameBlocks = 128;
constexpr int kPoolNodeBlocksKept = 2;
constexpr int kPoolFrameBlocksKept = 4;

PrsNode* poolNewNode();
void poolFreeNode(PrsNode* node);
PrsFrame* poolNewFrame(int count);
void poolFreeFrame(PrsFrame* frame);
// A node (with its sentinels) or a frame of the pool left as it was: for a
// copy that writes every field over it.
PrsNode* poolNodeToFill();
PrsFrame* poolFrameToFill();
void poolReset();
// Blocks currently allocated (for inspection).
int poolNodeBlocks();
int poolFrameBlocks();

// ---- Dependent lists ----
// Marks a node as changed for the evaluation's memo: its own memo and those
// of every node above it no longer hold, and the nodes that read it see a new
// stamp. Called by every change of a node's structure, reading or slots.
void prsCostTouch(PrsNode* node);
// A fresh stamp for a node that is new or a copy (its memo does not hold).
void prsCostRenew(PrsNode* node);
void prsAttach(PrsNode* dependent, PrsNode* head);
void prsDetach(PrsNode* node);
void prsInsertAfter(PrsNode* node, PrsNode* other);
void prsMoveRun(PrsNode* first, PrsNode* last, PrsNode* after);
// First and last dependent, or NULL.
PrsNode* prsFirstDependent(const PrsNode* node);
PrsNode* prsNextDependent(const PrsNode* node);

// ---- Node entries and readings ----
void prsPrepareNode(PrsNode* node);
WordNode* prsFetchEntries(PrsNode* node);
int prsMakeFrames(PrsNode* node, WordNode* entry);
PrsNode* prsMakeWordNode(EnglishWordInfo* word, int count, const short* codes, int position, PrsNode* after);
int prsSlotCode(int cls, int slotNumber, const WordSense* sense);
int prsLaterTranslation(int slotNumber, const WordSense* sense);
int prsAdjectiveNi(const PrsNode* node);
int prsVagueCategories(const PrsFrame* frame);
int prsBitRank(int value);
const char* prsContentText(const PrsNode* node);
// Takes up reading index of a node (the search's reading reset). touched:
// the caller touched the node for the memo and costs nothing before this.
void prsResetReading(PrsNode* node, int index, bool touched = false);
// Expands the numeric placeholders of an English text (at most 1000 bytes out).
int prsExpandPlaceholders(const char* text, char* out, int size, int trimBlank);

// Source record of a merged sense's translations.
struct PrsEntrySource {
  int kind;          // 9 for the local dictionary, else the dictionary's kind
  const char* name;  // copy of the dictionary's short name
};
// Source of every translation of sense i of an entry made by prsFetchEntries
// (NULL for any other word or index).
const PrsEntrySource* prsSenseSource(const WordNode* entry, int senseIndex);

// Running count of the structure builders (read by prsBitRank).
extern int gPrsBuildCount;
