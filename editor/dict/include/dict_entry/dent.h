// The editor's model of one user-dictionary entry: the server's vocabulary
// (loaded once from its GetDictCode text), entry text lines read into the
// entry ('*' sense group, '+' syntax pattern, '=' equivalent) and checked
// against the pattern and the inflection rules, commits, deletions, the
// lines written back, and the last error with its message.
//
// The entry is the common DicEntry with the common primitives; the names of
// the entry model map onto them:
//   udClearEntry = udResetEntry, udDeleteString = udRemoveString,
//   udAddCode = udListAppend, udAllocSlot = tableAlloc,
//   udInsertSlot = entryListInsert, udNthSlot = entryListGet,
//   the conjugation rules = kInflectionPatterns (class number = ending
//   length), patSetConj = patSetType.
// The uncommitted pattern and equivalent live in the entry's two scratch
// words; the uncommitted sense group in the group record after the last
// committed one. Every operation leaves the entry valid for the server
// (dicEntryCheck).
//
// UI thread only: the schema, the last error and the parse state are
// process-wide.
#pragma once
#include <cstddef>
#include <string>

#include "common/dic_entry.h"

// The 60 names the parser and the dialogs compare against, resolved after
// loading: kinds to their kind id, values to their value id (0 when the
// schema lacks them).
enum DentName : int {
  // kinds
  DN_ALOC, DN_AN, DN_ARTICLE, DN_COUNT, DN_DE, DN_DEFINITE, DN_INDEFINITE, DN_DLOC, DN_EPOS, DN_FEAT,
  DN_FNEG, DN_GINFO, DN_IT, DN_MPOS, DN_NI, DN_NOUN_TYPE, DN_NUMBER, DN_PERSON, DN_POS, DN_RINFO,
  DN_SEX, DN_TENSE, DN_UNIT, DN_USAGE,
  // parts of speech, countability, English parts of speech
  DN_A, DN_AD, DN_C, DN_D, DN_N, DN_V, DN_JSKAK, DN_JSTAI,
  DN_E_A, DN_E_D, DN_E_DM, DN_E_N, DN_E_QA, DN_E_QD, DN_E_V,
  // conjugation types
  DN_A1, DN_B5, DN_D1, DN_D3, DN_DN, DN_G5, DN_K1, DN_K2, DN_K3, DN_K5, DN_M5, DN_N5, DN_OO, DN_R5,
  DN_S1, DN_S2, DN_S5, DN_T5, DN_UL, DN_W5, DN_Z1,
  DN_COUNT_OF_NAMES
};

// Results of dentParseLine.
constexpr int kDentLineError = 0;
constexpr int kDentLineGroup = 1;
constexpr int kDentLinePattern = 2;
constexpr int kDentLineEquivalent = 3;
constexpr int kDentLineOtherHeadword = 4;

constexpr int kDentLineMax = 255;  // bytes of a line the edit operations read

// Reads a GetDictCode answer (length bytes). 0 when it was read, 1 when a
// schema was loaded before (nothing is done). A damaged text loads what
// holds together. Afterwards the 60 names are resolved and the inflection
// rules are checked against the schema (dentRulesUsable).
int dentLoadSchema(const char* text, int length);
void dentFreeSchema();
bool dentSchemaLoaded();
// False when the rule table's part-of-speech or conjugation ids do not name
// the same values in the loaded schema; the rules are not used then (group
// lines give error 16, dentAddGroup error 15).
bool dentRulesUsable();
int dentNameId(DentName name);
// Bytes the loaded schema's tables and string space take.
long dentSchemaBytes();

int dentLastError();
void dentSetLastError(int code);
const char* dentLastErrorText();  // NULL for 0 or a code outside 1..18
const char* dentErrorText(int code);

const char* dentValueCode(int id);  // NULL when id < 1 or id >= the value count
const char* dentValueLabel(int id);  // label of value id, NULL as dentValueCode
// The name a line writes for value id: its code, or its label when the code
// is empty or hidden; NULL for an id without a row.
const char* dentValueName(int id);
int dentValueKind(int id);           // kind id of value id, 0 when none
int dentLookupValue(const char* name, int* valueId);  // kind id, or 0 with error 6
int dentLookupKindId(const char* name);                // kind id, or 0 with error 6

// Parse state shared between lines: the pattern committed last (whose POS
// "IT=" borrows) and the parenthesis group. Reset with the entry.
void dentResetParseState();

int dentParseLine(DicEntry* entry, const char* line, int pos);
int dentCommitGroup(DicEntry* entry);
int dentCommitPattern(DicEntry* entry, int group, int after);
int dentCommitEquivalent(DicEntry* entry, int group, int pattern, int after);
int dentAddGroup(DicEntry* entry, int pos);
int dentDeletePattern(DicEntry* entry, int group, int n);            // 1, or 0 when there is none
int dentDeleteEquivalent(DicEntry* entry, int group, int pattern, int n);
// Text of one pattern or equivalent of a group (empty when there is none).
std::string dentFormatPattern(const DicEntry* entry, int group, int n);
std::string dentFormatEquivalent(const DicEntry* entry, int group, int pattern, int n);

// Slot index of the n-th pattern of a group, or of the n-th equivalent of a
// pattern slot: 0 when there is none.
int dentPatternSlot(const DicEntry* entry, int group, int n);
int dentEquivalentSlot(const DicEntry* entry, int patternSlot, int n);

// A line cut to at most max bytes, never inside a double-byte character.
std::string dentCutLine(const char* text, std::size_t max = kDentLineMax);
// Lead bytes of double-byte characters (code page 932: 0x81-0x9F and
// 0xE0-0xFC; 0x80 and 0xFD-0xFF are single bytes), throughout the model.
bool dentIsLeadByte(unsigned char b);

// A line as it is parsed: leading white space dropped, runs of it made one
// space, and (except in '*' lines) full-width digits, letters and the symbols
// of the syntax made ASCII.
std::string dentNormalize(const char* line);

// The words of a line: a word needs quotes when it is empty or holds an
// ASCII space, digit, quote, punctuation or separator; the quote is '"', or
// '\'' when the word holds a '"'.
std::string dentQuoteWord(const char* word);
