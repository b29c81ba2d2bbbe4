// Queries and edits of a finished translation: the equivalents of a word
// (dictionary, particle, pronoun and relative-word lists), its inflected
// forms and part of speech, applying a choice and regenerating the English
// over the same analysis, learning and forgetting a choice, switching to
// another stored analysis, and carrying the analysis state of a sentence
// over to a later translation of it.
//
// The engine serves one client at a time, so one list state is kept between
// a listing and the choice that follows it. Candidate and form strings are
// owned by the engine and stay valid until the next list is made.
#pragma once

struct AnalysisState;
struct GenNode;
struct PrsNode;
struct TrnMarks;
struct TrnResult;
struct TrnSegment;
struct TrnWord;

constexpr int kTrnListMax = 50;          // candidates of one list
constexpr int kTrnListBuffer = 8192;     // bytes of their texts
constexpr int kTrnFormMax = 8;           // forms of one form list
constexpr int kTrnFormBuffer = 512;
constexpr int kTrnStatePairMax = 256;    // word-choice pairs turned into boundaries

enum : int {
  TRN_LIST_NONE = 0,        // a word without a list (its forms apply on SetWord)
  TRN_LIST_DICTIONARY = 1,
  TRN_LIST_PARTICLE = 2,
  TRN_LIST_PRONOUN = 3,
  TRN_LIST_RELATIVE = 4,
};

struct TrnListState {
  PrsNode* node;            // analysis node of the word last listed
  GenNode* englishNode;     // its English node (pronoun and relative lists)
  TrnWord* word;            // the result word last listed
  int kind;                 // TRN_LIST_*; TRN_LIST_NONE also before any list
  int listed;               // 1 once a word was listed since the last reset
  int count;
  char* texts[kTrnListMax];  // each a blank followed by the text
  short sense[kTrnListMax];
  short translation[kTrnListMax];  // -1 for the learned entry
  short row[kTrnListMax];          // particle lists: index in the equivalent list
  int used;
  char buffer[kTrnListBuffer];
  int canLearn;
  int learnThis;
  int learnActive;
  // The last form list.
  int formCount;
  char* forms[kTrnFormMax];  // each with a blank before and after
  char formBuffer[kTrnFormBuffer];
  char hinshi[16];
};
extern TrnListState gTrnList;

// Candidate equivalents of a result word: their count (0 for a word without a
// list); -1001 for a missing word, a missing node or a segment without node.
int trnListEquivalents(TrnWord* word, int maximum, const char** list);
// Applies candidate n of the last list to the block in *slot; the block is
// replaced by a regenerated one. 0; -1001 n outside the list; -1000 no memory
// (the block and the analysis are then left as they were); -4012 when the
// choice was applied but learning it failed (learning is then switched off).
int trnSetWord(TrnResult** slot, int n);
// The form list of a word of form class letter: the number of forms.
int trnListForms(int letter, const char* word, const char** list);
// Forms of the English node behind a result word; -1001 without one.
int trnGetInflList(TrnWord* word, const char** list);
// Sets the word's text (in the block's string pool) to form n of the last
// form list. 0; -1001 n outside the list or no such word in the block.
int trnSetInfl(TrnResult* block, TrnWord* word, int n);
// Forms of a kind ("A", "D", "V" ...) and word as NUL-ended strings in buffer:
// *size in: its size, out: bytes used. The number of forms; -1001 for a NULL
// kind or size.
int trnGetConjList(const char* kind, const char* word, int* size, char* buffer);
// Part-of-speech name of a segment: 1 with *name set, 0 when there is none.
int trnGetHinshiName(const TrnSegment* segment, int size, const char** name);

int trnIsSpecialList();
int trnCanLearn();
void trnSetLearn(int flag);
void trnSetLearnActive(int flag);
int trnLearnDicReady();
// Forgets what was learned for the node last listed: 0, or the learning
// dictionary's failure code (learning is then switched off).
int trnDelLearn();

// A new block for stored analysis n: 0; -1011 no stored analysis n; -1000 no
// memory.
int trnRegenerate(TrnResult** out, int n);
// Forced boundaries and the analysis state of the next translation (NULL:
// none) with the analysis mode it was saved with. 0.
int trnSetAnalysisState(const AnalysisState* state, int mode = 0);
// Fills state from the last analysis (NULL: only the mode); the mode of that
// analysis.
int trnGetAnalysisState(AnalysisState* state);
// The stored range marks mapped onto the words: 0; -1 without words or marks.
int trnMapRangeMarks(const TrnWord* words, int count, TrnMarks* out);

// Engine start: the class remap rows for the morphology, the search's stored
// analyses as the source of result segments, no analysis state.
int trnInit();
// Forgets the list state (a new text, an engine restart).
void trnResetLists();
