// The result block of one range translation: English words in output order,
// the source segments they come from, their strings, and the analysis and
// English tree they were made from. One fixed-size heap block per result.
#pragma once
#include <cstdint>

#include "engine/mor.h"

struct GenNode;
struct PrsNode;
struct WordNode;
struct TrnSegment;

constexpr int kTrnWordMax = 1000;
constexpr int kTrnSegmentMax = 1000;
constexpr int kTrnPoolSize = 16384;
constexpr int kTrnPoolRoom = 16380;

struct TrnWord {
  short outputPosition;
  short outputLength;
  TrnWord* nextInSegment;
  TrnSegment* segment;
  short letter;
  short resultFlag;
  const char* text;
  GenNode* englishNode;
};

struct TrnSegment {
  short sourceStart;
  short sourceLength;
  TrnWord* firstWord;
  PrsNode* analysisNode;
  WordNode* functionWord;
  short particleCode;
};

struct TrnResult {
  short rangeStart;
  short rangeLength;
  short templateFlag;
  short analysisNumber;
  short mode;
  MorphEndInfo endInfo;
  char* partText;
  short segmentCount;
  TrnSegment* segments;
  PrsNode* analysis;
  short wordCount;
  TrnWord* words;
  char* stringPool;
  GenNode* englishTree;
  TrnWord wordArray[kTrnWordMax];
  TrnSegment segmentArray[kTrnSegmentMax];
  char pool[kTrnPoolSize];
  // Bookkeeping of the engine (not part of what queries read).
  short wordsDropped;        // words past the 1000th, not recorded
  short segmentsDropped;     // segments past the 1000th, not recorded
  TrnResult* liveNext;       // chain of blocks whose pointers reach working memory
  TrnResult* livePrev;
};

TrnResult* outBuildResult(GenNode* tree, int analysisNumber);
void outFreeResult(TrnResult* block);
void outEmitWord(const char* text, GenNode* node);
void outSetWordText(TrnWord* word, const char* text, int length);
int outCountSegments(int analysisNumber);
void outCollectSegments(PrsNode* node);
void outLinkWord(GenNode* node, TrnWord* word);

// Clears, in every live block, the pointers into working memory (analysis,
// English tree, segment nodes and function words, word nodes); the words and
// segments themselves stay readable. Called whenever working memory is freed.
void outDetachAll();
// 1 when the block's analysis and English tree are still in memory.
int outHasAnalysis(const TrnResult* block);

// Word output: walks the English tree in order and emits its words through
// outEmitWord. Replaceable by the word-output stage.
using OutWalker = void (*)(GenNode* tree);
OutWalker outSetWalker(OutWalker walker);
void outWalkTree(GenNode* tree);

// Stored analysis n (0 the best); the analysis stage installs it.
using OutAnalysisGetter = PrsNode* (*)(int n);
OutAnalysisGetter outSetAnalysisGetter(OutAnalysisGetter getter);

// Test hook: the allocation of a block (default memWorkCalloc).
using OutBlockAllocator = void* (*)(int count, int size);
OutBlockAllocator outSetBlockAllocator(OutBlockAllocator allocator);
