// Numeric, date, time and name expressions: a recogniser of three cascaded
// pattern grammars (numeral, quantity, name) run over the text that starts at
// one lattice cell, and the English renderers its rules use.
//
// Every text is Shift-JIS. The recogniser works in fixed static pools and
// allocates nothing; it is not re-entrant (one engine thread at a time).
#pragma once
#include <cstddef>
#include <cstdint>

// Status codes of the recogniser.
constexpr int NUM_OK = 0;
constexpr int NUM_ERR_ARG = -1;       // missing text or output
constexpr int NUM_ERR_POOL = -1002;   // a pool, the token list or the text pool ran out

// Final result codes (20000 and above).
constexpr int NUM_RES_NUMBER = 20000;   // an amount, a count, a plain number
constexpr int NUM_RES_POINT = 20001;    // a point of time: a date, a clock time
constexpr int NUM_RES_DURATION = 20002; // a length of time
constexpr int NUM_RES_PLAIN = 20003;
constexpr int NUM_RES_PLACE = 20004;
constexpr int NUM_RES_PERSON = 20005;
constexpr int NUM_RES_AGE = 20007;
constexpr int NUM_RES_OTHER = 20008;    // organisations, companies

// One item of a grammar: what a token or a combined expression is.
// attr[0] placement (p n c b u), attr[1] unit kind (u c), attr[2] number
// letter ('s' singular, 'p' plural, 'n' none), attr[3] extra; -1 = not known.
// text: English or normalised text, nullptr = none, numTextUnknown = not yet
// known, numTextError = must not be inherited.
struct NumItem {
    int16_t code;
    int16_t value;
    int8_t attr[4];
    const char* text;
};

extern const char numTextUnknown[];
extern const char numTextError[];

// A chart entry or result: character positions in the scanned text.
struct NumMatch {
    int16_t start;
    int16_t end;
    NumItem item;
};

// Look-up hook for the name grammar: dictionary words (family and given
// names, places, organisations ...) that begin at a position of the
// recogniser's text. text points into the recogniser's text at the position
// (two bytes per character, at most size bytes follow); *length is 0 on the
// first call for a position and the previous item's byte length after that.
// Each call yields one item: *length = the word's length in bytes, *code =
// its category code (0 uncategorised, 1 都, 2 道, 3 府, 4 県, 5 市, 6 区, 7 町,
// 8 Tokyo ward, 9 family name, 10 given name, 11 organisation, 12 nation,
// 13 company, 14 郡, 15 町村 and place-name nouns), English into out (NUL
// ended, at most outSize bytes). Returns 1 with an item, 0 when the position
// has no more. The morphology registers its own function; without one only the
// built-in sample names are known.
using NumDictLookupFn = int (*)(const char* text, int size, int* length, int* code, char* out,
                                int outSize);

// Registers the look-up function (nullptr for none) and sorts the grammars'
// keyword tables by text and rule tables by trigger code. Returns 0. Called
// once before the first recognition; numRecognize calls it itself when it has
// not been called.
int numSetLookup(NumDictLookupFn lookup);

// Recognises the expressions that begin at the start of text. Returns the
// number of final results (>= 0) or NUM_ERR_POOL.
int numRecognize(const char* text);
// Results of the last numRecognize, best first: 1 while a result is
// delivered (its length in characters of the recogniser's text and its item,
// whose text stays valid until the next numRecognize), 0 at the end.
int numFirstResult(int* length, NumItem* item);
int numNextResult(int* length, NumItem* item);

// Semantic categories of results, by the vocabulary's code names.
enum NumCategory : int {
    NUM_CAT_NONE = 0,
    NUM_CAT_DIS, NUM_CAT_WEI, NUM_CAT_CAP, NUM_CAT_ARE, NUM_CAT_UNI, NUM_CAT_MON, NUM_CAT_NUM,
    NUM_CAT_AGE, NUM_CAT_ANG, NUM_CAT_RAT, NUM_CAT_TIM, NUM_CAT_DUR, NUM_CAT_LOC, NUM_CAT_CON,
    NUM_CAT_NAT, NUM_CAT_LIF, NUM_CAT_ANI, NUM_CAT_HUM, NUM_CAT_QAD, NUM_CAT_BIR, NUM_CAT_ISC,
    NUM_CAT_FIS, NUM_CAT_PLA, NUM_CAT_TRE, NUM_CAT_FLO, NUM_CAT_IAN, NUM_CAT_GEO, NUM_CAT_SUB,
    NUM_CAT_SOL, NUM_CAT_LIQ, NUM_CAT_GAS, NUM_CAT_ART, NUM_CAT_AUT, NUM_CAT_VEH, NUM_CAT_INS,
    NUM_CAT_USB, NUM_CAT_ORG, NUM_CAT_NTN, NUM_CAT_CMP, NUM_CAT_ABS, NUM_CAT_ACT, NUM_CAT_PHY,
    NUM_CAT_COM, NUM_CAT_LIN, NUM_CAT_MEN, NUM_CAT_RTN, NUM_CAT_EMO, NUM_CAT_SEN, NUM_CAT_PHE,
    NUM_CAT_GPH, NUM_CAT_NPH, NUM_CAT_PPH, NUM_CAT_SPH, NUM_CAT_REL, NUM_CAT_EXI, NUM_CAT_APR,
    NUM_CAT_INT, NUM_CAT_MET, NUM_CAT_CUS, NUM_CAT_TON, NUM_CAT_TAT, NUM_CAT_TIN, NUM_CAT_PUN,
    NUM_CAT_COUNT
};
// Category of a result from its item code and value (NUM_CAT_NONE for none).
// The morphology maps the code name (numCategoryName) to the vocabulary's
// value id of that semantic category.
int numCategoryCode(int code, int value);
const char* numCategoryName(int category);   // "MON", "" for none

// One recognised expression, as the morphology turns it into a class-16
// lattice node: it spans `length` characters from the cell, carries the
// English text, the category and the number (plural when the item's number
// letter is 'p').
struct NumExpression {
    int length;        // characters of the (widened) text from the start
    int bytes;         // bytes of the original text the expression covers
    int code;          // final result code (20000 ...)
    int value;         // category selector of the item
    int category;      // NumCategory
    bool plural;
    char english[256];
};

// Recognises the expressions beginning at text and copies up to max of them,
// best first, into out. Returns the count copied, or NUM_ERR_POOL. Results
// with an empty English text are left out.
int numExpressionsAt(const char* text, NumExpression* out, int max);
// The same for a caller that treats an error as no expression (the
// morphology): it runs a grammar only where that can build a result from the
// text's first character, and gives what numExpressionsAt gives, except that
// where numExpressionsAt reports NUM_ERR_POOL it may give 0.
int numCellExpressions(const char* text, NumExpression* out, int max);
// numCellExpressions on a text already widened: chars characters of two
// bytes each (as the recogniser widens a text: ASCII to its full-width form,
// a blank or tab to the full-width space, any other single byte to 0x81A6),
// where offsets[k] - offsets[0] is the byte offset in the original text of
// character k (k from 0 to chars). Neither needs to outlive the call.
int numWideCellExpressions(const char* wide, const int* offsets, int chars, NumExpression* out, int max);
// The widened code of a single byte that makes no double-byte character.
unsigned numWidenByte(unsigned char b);

// Printable listing of the expressions found in a text: scanning from each
// character, one line "<Japanese>\t<English>\t<category>\n" for the best
// expression that begins there (every alternative when all is true, indented
// by a tab after the first), continuing after it. Returns the bytes written
// (output truncated at a line end when it does not fit, always NUL ended),
// 0 when the text holds no expression, NUM_ERR_POOL or NUM_ERR_ARG.
int numListExpressions(const char* text, char* out, int outSize, bool all);

// English renderers. Output buffers hold at least 512 bytes.
int numToWords(const char* digits, char* out);
int numTwoDigitWords(const char* digits, char* out);
int numWordsIfUnknown(const char* text, char* out);
int numOrdinalWord(const char* digits, char* out);
int numOrdinalSuffix(const char* digits, char* out);
int numMonthName(const char* digits, char* out);
int numMonthRange(const char* text, char* out);
int numEraDate(const char* era, const char* year, char* out);
int numOrPair(const char* text, char* out);
int numRangeWithUnit(const char* text, const char* unit, char* out);
int numAlignDigits(const char* templ, const char* digits, char* out);
int numBeforeComma(const char* text, char* out);
int numAfterComma(const char* text, char* out);
int numSplitDigits(char* text, char* out);

// Size of the renderers' buffers.
constexpr int NUM_TEXT_MAX = 512;
