// English word forms at output time: the word-form dictionary "gendic"
// (gendic.idx, an index of 16-byte block records read whole, and gendic.dic,
// 1024-byte blocks of entries), the suffix rule sets, and the fall-back rules
// for words the dictionary does not hold.
#pragma once

constexpr int kWfOutSize = 1100;       // output buffer of word output
constexpr int kWfIndexMax = 1024;      // index records read at most
constexpr int kWfIndexRecord = 16;     // {block, entry count, 12-byte first word}
constexpr int kWfIndexKey = 12;
constexpr int kWfBlockSize = 1024;
constexpr int kWfEntrySize = 8;        // {word offset, letter, article class, rules[4]}

// Open results.
constexpr int WF_ERR_NO_INDEX = -13;   // "gendic.idx" cannot be opened
constexpr int WF_ERR_EMPTY_INDEX = -14;  // it holds no record
constexpr int WF_ERR_NO_DIC = -15;     // "gendic.dic" cannot be opened

// Rule sets.
enum : int {
  WF_SET_PAST = 0,
  WF_SET_PARTICIPLE = 1,
  WF_SET_ING = 2,
  WF_SET_COMPARATIVE = 3,
  WF_SET_SUPERLATIVE = 4,
  WF_SET_THIRD = 5,
  WF_SET_CASE = 6,
  WF_SET_PLURAL = 7,
};

// Verb forms of wfInflect.
enum : int { WF_FORM_PRESENT = 1, WF_FORM_PAST = 2, WF_FORM_PARTICIPLE = 3, WF_FORM_ING = 4, WF_FORM_BASE = 9 };

struct WordClass {
  short articleClass;  // 2 = takes "an", 0 = "a"
  short rules[4];      // verbs: past, past participle, 3rd person singular, -ing;
                       // nouns: [0] plural; adjectives: [0] comparative, [1] superlative;
                       // pronouns: the four case forms
};

// folder ends with the path separator; opening again replaces what was open.
int wfOpenGendic(const char* folder);
void wfCloseGendic();
int wfIsOpen();

// 1 and the entry's article class and rules in *out when gendic holds the
// word with that form-class letter; else 0. With tailRetry a text of several
// blank-separated words is tried whole, then without its first word, and so on.
// A block that cannot be read is fatal inside a translation (-4017).
int wfLookup(const char* word, int letter, int tailRetry, WordClass* out);
// 1 when gendic holds the word with that letter, else 0 with the class made by
// the fall-back rules.
int wfGetWordClass(const char* word, int letter, WordClass* out, int tailRetry);

// Outputs are NUL-terminated and cut to outSize - 1 bytes.
// 1 when a rule was applied, 0 when the set is outside 0..7 (the word is copied).
int wfApplyRule(const char* word, int set, int rule, char* out, int outSize = kWfOutSize);
// 1 when a regular rule was applied, else 0 (the word or its "be" form).
int wfInflect(const char* word, const short rules[4], int form, int number, int person, char* out,
              int outSize = kWfOutSize);
int wfPlural(const char* word, const short rules[4], int number, char* out, int outSize = kWfOutSize);
int wfCaseForm(const char* word, const short rules[4], int caseIndex, char* out, int outSize = kWfOutSize);
int wfCompare(const char* word, const short rules[4], int degree, char* out, int outSize = kWfOutSize);
