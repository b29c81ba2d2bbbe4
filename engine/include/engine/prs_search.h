// The structure search of the analysis: the parse driver with its budgets,
// the structure builders that give every node a head, the case-slot fitting,
// the costs of a complete structure with the best-analysis store, and the
// analysis state that lets a client have a sentence analysed the same way
// again.
#pragma once
#include <atomic>
#include <cstdint>

#include "common/range_marks.h"
#include "engine/mor.h"
#include "engine/prs.h"
#include "engine/prs_prep.h"

struct TrnMarks;

// ---- Abort hook ----
// Answers 0 to go on, 1 when the busy time-out has passed (the translation
// ends with -3000), 2 when the client asked to stop (-3001).
using PrsAbortPoll = int (*)();
// Installs the poll (NULL: never abort). Read by the search thread, set by
// the server's start-up.
void prsSetAbortPoll(PrsAbortPoll poll);
// The poll, asked every 2000 evaluations and every 2000 builds.
int prsPollAbort();

// ---- Search parameters (process-wide) ----
struct PrsSearchParams {
  int width1;       // readings tried per node, middle-sized sentences
  int width2;       // large sentences
  int width3;       // the largest sentences
  int evalBudget;   // evaluations once a first structure is stored
  int hardBudget;   // evaluations and builds before any structure is stored
  int stallBudget;  // evaluations without a better structure that end the search
};
extern PrsSearchParams gPrsParams;

// Budgets and widths from the "ParserLevel" value; always 0.
int prsSetLevel(int level);
void prsSetParserLevel(int level);
// Makes the running search stop at its next check.
void prsExhaustBudget();

constexpr int kPrsBestCostNone = 2147483647;
constexpr int kPrsImprovementMax = 200;
constexpr int kPrsFreeQueue = 10;

// ---- Per-search state ----
struct PrsSearchState {
  int limit;
  int evaluations;
  int spentSearches;         // searches of the text cut short (budget spent or stalled)
  int builds;
  int structures;
  int improvements;
  int improvedAt;            // the evaluations when the stored structure last improved
  int stalled;               // 1: the search ended without improving for the stall budget
  int retry;                 // 0 first attempt, 1 plain retry, 2+ relaxed, 9 template mode
  PrsNode* relaxedRoot;      // NULL, or the root once the search is relaxed
  int stored;                // 0 or 1
  int bestCost;
  PrsNode* best;             // root of the stored copy
  int passesRun;             // post-analysis passes ran on the stored copy
  int width;                 // 0: chosen by sentence size
  int widthUsed;
  bool templateMode;
  bool partsMode;
  int cutOff;
  PrsNode* root;             // root of the structure being built
  PrsNode* candidate;        // current head candidate
  PrsNode* deferredHead;     // recorded by the slot rules
  int depth;                 // nesting of prsScoreAttachment
  int slotCheck;             // raised by conjunctive attribute 402
  int slotEvaluations;
  PrsNode* freeQueue[kPrsFreeQueue];
  int queued;
  int mode;                  // analysis mode of the running search
  // Records of the last prsAnalyze.
  int lastWidth;
  int lastBestCost;
  int lastMode;
  int currentAnalysis;
  long memoHits;             // subtree costs taken from the memo (a running count)
  // Every attempt of the last search (for inspection): attempts made, and
  // the builds of all of them, the failed ones included.
  int attempts;
  long attemptBuilds;
  long failedAttemptBuilds;
};
extern PrsSearchState gSearch;

// ---- Driver ----
// The analysis of one phrase chain: bracket groups first, then the sentence.
PrsNode* prsAnalyze(PhraseNode* chain, int mode, int partsPresent, int templateMerged, TrnMarks* marks);
// The same with the translate-range driver's stage signature.
PrsNode* prsAnalyzeStage(PhraseNode* chain, int mode, int partsPresent, int templateMerged, TrnMarks* marks);
PrsNode* prsSearch(PhraseNode* chain, int mode, const common::RangeMarks* marks);
// Head finding for dependent d from node n up the head chain.
PrsNode* prsFindHead(PrsNode* d, PrsNode* n, int option);
// Resets a node's search fields and takes up its first reading.
void prsResetNode(PrsNode* node);

// ---- Equal choices ----
// Leaves out of the grid every alternative of a position that equals an
// earlier later-choice one of it node by node (fields, words, readings; its
// readings may only prefer less): none of its structures could cost less
// than the same one built before. Returns how many went.
int prsMergeEqualAlternatives();
// Marks every reading of a node that an earlier later-choice reading equals
// in all the search reads (its English apart), preferring no less
// (equalsEarlier): the next-choice walk passes over it. Returns how many.
int prsMarkEqualReadings();
// prsSetMergeEqualChoices(false) keeps every choice (for comparisons).
void prsSetMergeEqualChoices(bool allowed);

// ---- Navigation over the search order ----
PrsNode* prsPrevNode(PrsNode* node);
PrsNode* prsPrevGroupNode(PrsNode* node);
PrsNode* prsNextNode(PrsNode* node);

// ---- Structure builders ----
int prsBuildStructure(PrsNode* start, int mode);
PrsNode* prsLevelAncestor(PrsNode* from, PrsNode* node);
int prsMarkKindFits(int kind, const PrsNode* node);
void prsClearNodeMarks(PhraseNode* chain);

// ---- Case-slot fitting ----
int prsFillSlot(PrsNode* d, PrsNode* head);
int prsSlotCost(PrsNode* d, PrsSlot* s);
int prsSlotClass(PrsNode* d, PrsSlot* s, int* strict);
int prsSlotCategoryMatch(PrsNode* d, PrsSlot* s, int direction, int human);
// Whether a semantic category names something that acts: a living being or an
// organisation.
bool prsCanAct(int category);
int prsAssignSlots(PrsNode* d, PrsFrame* reading, int x1, int x2);
int prsFillBestSlot(PrsNode* d, PrsFrame* reading, int x, int flag);
int prsFillLastSlot(PrsNode* d, PrsNode* head);
int prsFillNounSlot(PrsNode* d, PrsNode* head);
int prsFillNounLastSlot(PrsNode* d, PrsNode* head);
// Slot cost of a proxy (state 2) of a nominalised clause (reading code 515):
// 0 when the slot it fills in the clause agrees with the slot its noun fills
// further up, else 100.
int prsTopicSlotCost(PrsNode* d, PrsSlot* s);
// The first slot of a wrapper's reading (the copula's subject); 1 when it
// takes the dependent, 0 when not, -1 when a wrapper of phrase flag 0x800
// refuses it in the first attempt.
int prsFillWrapperSlot(PrsNode* d, PrsNode* wrapper);
// The open (last) slot of a reading-28679 head at cost 40, else prsFillSlot.
int prsFillOpenSlot(PrsNode* d, PrsNode* head);
// Makes `node` the filler of the first slot of d's reading (cost 0, 2 or 4
// by the category match); 1 when d's reading has slots.
int prsSetSlotLink(PrsNode* d, PrsNode* node);
// Gives back the slot a dependent filled in its head's reading.
void prsReleaseSlot(PrsNode* d, PrsNode* head);
// Forgets the saved slot states (a new search or attempt).
void prsSlotSavesClear();
// The next choice of the search, walking from node `from` towards the end:
// the node to place next and its first head candidate, or NULL.
PrsNode* prsNextChoice(PrsNode* from, PrsNode** candidate);

// ---- Costs and the best-analysis store ----
// The memo of subtree costs is used while a search runs (the driver and the
// builders mark every change they make: prsCostTouch); costs asked outside
// a search are always taken in full. prsCostMemoScope turns it on for its
// lifetime; prsSetCostMemo(false) keeps it off even then (for comparisons).
void prsSetCostMemo(bool allowed);
struct PrsCostMemoScope {
  PrsCostMemoScope();
  ~PrsCostMemoScope();
  PrsCostMemoScope(const PrsCostMemoScope&) = delete;
  PrsCostMemoScope& operator=(const PrsCostMemoScope&) = delete;
  bool outer;
};
int prsEvaluate();
int prsScoreAttachment(PrsNode* node, PrsNode* previous, int options);
PrsNode* prsCopyAnalysis(PrsNode* root);
PrsNode* prsCopyNode(PrsNode* node, PrsNode* target, int shallow);
void prsQueueFree(PrsNode* root);
void prsFreeStructure(PrsNode* node);
int prsNodeCategoryMatch(const PrsNode* node, int category);
int prsFrameCategoryMatch(const PrsFrame* frame, int category);
int semBestMatch(int category, int n, const short* categories);
int prsHasSlotFiller(const PrsNode* node);

// ---- Analysis state ----
constexpr int kPrsStatePairMax = 256;
struct AnalysisState {
  int bestCost;
  int width;
  int count;          // pairs; on input to prsSaveState the capacity
  PrsChoice* pairs;
};
int prsSaveState(AnalysisState* state);
void prsRestoreState(const AnalysisState* state, int mode);
PrsNode* prsGetAnalysis(int n);
// Forgets the stored analyses: their nodes went with the working memory.
void prsForgetAnalyses();
int prsBestCost(int n);
void prsMarkFillers(PrsNode* node);
void prsClearAttached(PrsNode* node);

// ---- Small predicates shared by the search files ----
// Symbol kind of a node's phrase: a symbol's kind, else the connecting form.
inline int prsKind(const PrsNode* n) { return prsPhraseKind(&n->phrase); }
inline bool prsIsNoun(const PrsNode* n) { return n->phrase.cls >= 0x10 && n->phrase.cls <= 0x1F; }
inline bool prsIsNounOr36(const PrsNode* n) { return prsIsNoun(n) || n->phrase.cls == 36; }
inline bool prsIsAdverb(const PrsNode* n) { return n->phrase.cls == 48 || n->phrase.cls == 26; }
inline bool prsIsConjunction(const PrsNode* n) { return n->phrase.cls >= 0x50 && n->phrase.cls <= 0x5F; }
inline bool prsIs4x(int attributeClass) { return (attributeClass & 0xF0) == 0x40; }
inline bool prsIsPredicate(const PrsNode* n) {
  return n->phrase.cls >= 0x20 && n->phrase.cls <= 0x2F && n->phrase.cls != 36 && !prsIs4x(n->attributeClass);
}
inline bool prsIsClausePredicate(const PrsNode* n) { return prsIsPredicate(n) && !(n->relationFlags & 8); }
inline bool prsLive(const PrsNode* n) { return n && n->state > 0; }
inline PrsFrame* prsReading(const PrsNode* n) {
  // A negative index turns into 32768 or more as an unsigned short, beyond any
  // count: one comparison covers both ends.
  return n && n->readings && static_cast<uint16_t>(n->currentReading) < n->readingCount
             ? &n->readings[n->currentReading]
             : nullptr;
}
// Dependent lists walked inline by the hot loops of the search (a sentinel
// shares the layout of the sibling links, so the back sentinel's previous is
// the last dependent).
inline PrsNode* prsFirstDep(const PrsNode* n) {
  PrsNode* d = n->front ? n->front->next : nullptr;
  return d && d->state != PRS_SENTINEL ? d : nullptr;
}
inline PrsNode* prsNextDep(const PrsNode* n) {
  PrsNode* d = n->nextSibling;
  return d && d->state != PRS_SENTINEL ? d : nullptr;
}
inline PrsNode* prsPrevDep(const PrsNode* n) {
  PrsNode* d = n->previousSibling;
  return d && d->state != PRS_SENTINEL ? d : nullptr;
}
inline PrsNode* prsLastDep(const PrsNode* n) {
  PrsNode* d = n->back ? n->back->previous : nullptr;
  return d && d->state != PRS_SENTINEL ? d : nullptr;
}
// No function word, or only a "、".
bool prsOnlyComma(const PrsNode* n);
inline bool prsFollowedByComma(const PrsNode* n) { return n->punctuationCode == 0xC01; }
bool prsIsPunct16(const PrsNode* n);
inline bool prsIsBareNoun(const PrsNode* n) {
  return prsIsNoun(n) && n->phrase.funcCount == 0 && !n->splitFlag;
}
bool prsIsClauseEnding(const PrsNode* n);
