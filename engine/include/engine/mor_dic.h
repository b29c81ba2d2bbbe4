// The morphology over the engine's open dictionaries: the look-up hooks that
// read words with dicLookupLongest and decode them with recToWordNode, the
// template words "__unknown_*" for what the dictionaries do not hold, the
// fall-back words built without a template, and the name grammar's
// dictionary items.
#pragma once
#include "engine/mor_lattice.h"

// The hooks over the dictionary set; the lattice uses them unless a caller
// registers others (morSetDicHooks(nullptr) comes back to them).
const MorDicHooks* morDictionaryHooks();

// Template words, by kind.
enum : int {
  MOR_TPL_VERB = 0,    // "__unknown_v"
  MOR_TPL_ADJ = 1,     // "__unknown_a"
  MOR_TPL_NOUN = 2,    // "__unknown_n"
  MOR_TPL_ADVERB = 3,  // "__unknown_d"
  MOR_TPL_NUMERIC = 4, // "__unknown_l"
  MOR_TPL_COUNT = 5,
};

// Looks the template words up in every open dictionary and keeps a heap copy
// of each (replacing the copies of an earlier load). Returns how many were
// found. Run by the one-time preload of morSetText.
int morLoadTemplates();
// The kept copy of a template word, null when its key was not found.
const WordNode* morTemplateWord(int kind);
// Frees the copies.
void morFreeTemplates();

// A deep copy of a decoded word and everything it points to (its record
// pointer kept) into memory from alloc, which returns zeroed memory or null.
// Returns null when an allocation fails.
WordNode* morCopyWord(const WordNode* word, void* (*alloc)(void* ctx, unsigned bytes), void* ctx);

// The name grammar's look-up (NumDictLookupFn): category-coded words and
// place-name nouns of the dictionaries that begin at the text.
int morNumDictLookup(const char* text, int size, int* length, int* code, char* out, int outSize);
// Run by morBuildLattice for a new span. What the name grammar's look-ups
// found is kept across spans (it depends only on the dictionaries, and is
// forgotten when they change), so there is nothing to do.
void morDicNewSpan();
