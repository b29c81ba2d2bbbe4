// State of the entry model shared by its source files.
#pragma once
#include <cstdint>

#include "dict_entry/dent.h"

struct SchemaValue {
  const char* label;  // NULL for a row the text did not fill
  const char* code;
  int16_t id;
  int16_t kind;       // kind id (row of the kind table)
  uint8_t hideLabel, hideCode;
};

struct SchemaKind {
  const char* label;  // NULL for a row the text did not fill
  const char* code;
  int16_t id, first, count;
};

struct SchemaAlias {
  const char* name;
  int16_t value;      // value id
};

// The vocabulary: value v is row v, kind k row k; the names live in the
// string space.
struct DicSchema {
  SchemaValue* values = nullptr;
  int valueCap = 0, valueCount = 0;
  SchemaKind* kinds = nullptr;
  int kindCap = 0, kindCount = 0;
  SchemaAlias* aliases = nullptr;
  int aliasCap = 0, aliasCount = 0;
  char* strings = nullptr;
  int stringCap = 0, stringUsed = 0;
};

struct DentState {
  DicSchema schema;
  bool loaded = false;
  bool rulesUsable = false;
  int16_t ids[DN_COUNT_OF_NAMES] = {};
  int lastError = 0;
  // Parse state shared between lines.
  int groupMarker = 0;   // minus the position of the item that opened '(' (0: none open)
  int groupCase = 0;     // case number found inside the open group
  int lastPattern = 0;   // slot of the pattern committed last, 0 for none
};

extern DentState gDent;

inline int dentId(DentName n) { return gDent.ids[n]; }
inline bool dentIsParticlePos(int pos) { return pos && (pos == dentId(DN_JSKAK) || pos == dentId(DN_JSTAI)); }
// The English POS a Japanese POS maps to ("N" E_N, "V" E_V, "A" E_A, "D"
// E_D), 0 for any other.
int dentEnglishPosOf(int pos);
// Strings an inflection record holds by its word's English POS (the rest of
// its words are values): E_N 3 (plural, DE, NI), E_V 4, any other 2.
int dentDetailStrings(int epos);

// Sets the last error and gives 0, for `return fail(n);`.
inline int dentFail(int code) {
  gDent.lastError = code;
  return 0;
}

// The attribute words of a group or a pattern, by role.
struct DentAttrs {
  common::DicList* features;
  int16_t* unit1;         // noun: first UNIT string; adverb: MPOS
  int16_t* unit2;         // noun: second UNIT string; adverb: FNEG
  int16_t* personTense;   // noun: PERSON; adverb: TENSE
  int16_t* sex;
  int16_t* nounType;
};
DentAttrs dentGroupAttrs(common::DicGroup& g);
DentAttrs dentPatternAttrs(common::DicPattern& p);
// Applies one code to the attribute words under the rule shared by group
// lines and patterns' own slots: 1, or 0 with the last error.
int dentApplyAttr(DicEntry* e, const DentAttrs& a, int pos, int kind, int value);

// Releases what a record holds (strings, value cells, owned records) and
// returns it to its free list. The record must not be linked in a list.
void dentReleaseCaseSlot(DicEntry* e, int slot);
void dentReleaseWord(DicEntry* e, int word);
void dentReleaseEquivalent(DicEntry* e, int equivalent);
void dentReleasePattern(DicEntry* e, int pattern);
void dentReleaseGroup(DicEntry* e, int group);  // the record is zeroed

