// The public face of the morphology: a registered sentence, a span of it
// analysed into a lattice, and the chain of phrase nodes (a content word with
// the function words that follow it) cut from the best path through it.
#pragma once
#include <cstdint>

#include "engine/mor_lattice.h"

// Phrase flags.
enum : uint32_t {
  PF_CAN = 0x1,       // potential form (second-level ending)
  PF_SAHEN = 0x2,     // InfType 14
  PF_LOCT = 0x4,      // numeric expression
  PF_GOKAN = 0x8,     // bare stem
  PF_KEIDOU = 0x10,   // adjectival noun (InfType 19, 20)
  PF_KEIDOU_DE = 0x20,
  PF_UNKNOWN = 0x80,  // not a dictionary word, or headed by a function word
};

constexpr int kPhraseFuncMax = 10;

struct PhraseNode {
  PhraseNode* left;        // next alternative reading of the same stretch
  PhraseNode* right;       // next phrase of the sentence (main chain only)
  uint32_t flags;
  int16_t start;           // byte offset in the registered text
  int16_t end;             // just after the phrase
  uint16_t reserved1;
  int16_t cls;
  uint16_t reserved2;
  uint16_t connForm;       // 1, 2, 4, 8, 0x10, 0x20; a symbol phrase's symbol code
  uint16_t headForm;
  uint16_t reserved3;
  void* partObject;
  uint32_t cleared;
  WordNode* word;
  int16_t funcCount;
  uint16_t funcCodes[kPhraseFuncMax];
  WordNode* funcWords[kPhraseFuncMax];
  int16_t funcPos[kPhraseFuncMax];
};

struct PhraseCand;

// A successor of a candidate: a content node (links) or a candidate of one
// (entries); null for EOS.
struct CandLink {
  CandLink* next;
  LatticeNode* node;
  PhraseCand* cand;
  uint32_t bits;           // connecting form bits
};

struct PhraseCand {
  PhraseCand* next;        // next candidate of the same content node
  int32_t unknownDegree;
  int32_t sentenceFinal;
  int32_t cells;
  LatticeNode* content;
  CandLink* firstLink;
  CandLink* lastLink;
  CandLink* best;
  int32_t bestScore;
  int32_t scored;
  CandLink* entries;
  int32_t cls;
  int32_t start;           // in the span
  int32_t byteLength;
  int32_t splitPoint;
  int32_t funcCount;
  LatticeNode* funcs[kPhraseFuncMax];
};

// Score of the path end (EOS): the upper half 1 marks "sentence-final so far".
constexpr int kMorEosScore = 87758;

int morSetText(const char* text, int length);
int start(int spanStart, int spanLength, int type);
int set_part(int partStart, int length, void* part, const MorphEndInfo* info);
PhraseNode* morBuildTree(MorphEndInfo* end);
char* morSpanText(const PhraseNode* phrase, const char* text, char* buffer, int size, int contentOnly);
const char* morClassName(int cls);
// The text with full-width digits, letters and common symbols made ASCII, in
// one static buffer (valid until the next call).
const char* morNormalizeText(const char* text, int length);
// Shift-JIS code of a symbol phrase's character: the full-width form of an
// ASCII symbol or the character itself; -1 for none.
int morSymbolCode(const char* text, int length);
// The preferred class set by the last start (0 for none).
int morPreferredClass();
// Forgets what the one-time preload computed, so that the next morSetText
// runs it again (the engine restarts with other dictionaries).
void morResetPreload();
