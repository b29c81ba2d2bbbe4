// A plain word list as the morphology's dictionary: one word a line,
// "head word<TAB>lattice class<TAB>InfType[<TAB>slot]" in Shift-JIS, '#'
// starting a comment. It serves the probes and the tests while the
// dictionary set is not wired to the lattice; its words stand in for decoded
// dictionary words (WordNode) and are read back with morListWordOf.
#pragma once
#include "engine/mor_lattice.h"

#include "engine/wordnode.h"

// A list word is a WordNode (head, pos = class, type = InfType; no senses)
// with what the tests read back besides.
struct MorListWord : WordNode {
  int cls;
  int infType;
  int slot;
  MorListWord* chained;  // next word merged into the same node
  int unknown;           // 1: made for a phrase that is not in the list
};

// Replaces the list by the words of text (length bytes). Returns the number of
// words read; lines that do not parse are skipped and counted in *bad.
int morWordListLoad(const char* text, int length, int* bad = nullptr);
int morWordListLoadFile(const char* path, int* bad = nullptr);  // -1 when unreadable
void morWordListClear();
int morWordListCount();
// The hooks that read the list (lookup, chaining, unknown words).
const MorDicHooks* morWordListHooks();
inline const MorListWord* morListWordOf(const WordNode* w) { return static_cast<const MorListWord*>(w); }
