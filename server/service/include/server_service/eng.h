// The engine service layer: the engine's own interface over the process-wide
// engine. eng* are the operations the server's QS_ layer calls; hdl* are the
// translation handles beneath them. One caller at a time (the server lets one
// call into the layer at once).
//
// Results follow the engine's convention: 1 (or a handle, a length) for
// success, 0 where the caller substitutes its own code, a negative
// EngineErrorCode passed through.
#pragma once
#include <string>
#include <vector>

#include "common/dict_spec.h"
#include "common/range_marks.h"

struct TrnResult;

constexpr int kEngHandleCount = 32;
constexpr int kEngSourceMax = 1003;     // bytes of a source text
constexpr int kEngEnglishSize = 1024;   // the English buffer
constexpr int kEngEnglishMax = 1020;    // longest English handed out
constexpr int kEngPartTextSize = 1024;
constexpr int kEngTemplateMax = 2040;
constexpr int kEngVersionSize = 25;     // the stamp and its NUL
constexpr int kEngRegStringSize = 128;
constexpr int kEngWordCacheSize = 4095;
constexpr int kEngStatePairMax = 256;   // word-choice pairs of an information block
constexpr int kEngParserLevelMax = 100000;
constexpr int kEngCandidateMax = 64;    // candidates of a list handed out

struct EngHandle {
  TrnResult* result;  // NULL: the entry is free
  short rangeStart;
  short rangeLength;
  int assembled;      // 1 once the block's English was joined into text
};

// What the last GetEquiv answered for; cleared by every new translation.
struct EngEquivState {
  int handle;         // -1 none
  int lastKind;       // -1 none
  int lastPosition;   // -1 none
  int fresh;
  int registrationDic;  // handle of the W dictionary of the last SetDictName, -1 none
};

struct EngState {
  int started;                        // 1 between a successful engInit and engEnd
  int current;                        // handle of the current whole-text translation, -1 none
  char source[kEngSourceMax + 1];
  int sourceLength;
  EngHandle handles[kEngHandleCount];
  char partText[kEngHandleCount][kEngPartTextSize];
  char english[kEngEnglishSize];
  char templ[kEngTemplateMax + 1];
  int parserLevel;                    // "ParserLevel" read at start-up, 0 = not set
  int parserMemory;                   // kilobytes of working memory
  EngEquivState equiv;
  char wordCache[kEngWordCacheSize + 1];
};
extern EngState gEng;

// ---- Start-up, end, version ----

// Current handle none, equivalent state and word cache cleared, then
// engStartup: 1 when that returned 0, else 0.
int engInit(const char* folder);
// Registry settings, callbacks, system dictionaries, pipeline stages: 0, -1
// (a callback registration failed) or -2 (system dictionaries not opened).
int engStartup(const char* folder);
// Frees every handle and closes the dictionaries.
void engEnd();
// The 24-character version stamp into text (25 bytes); 0.
int engVersion(char* text);
void engVersionString(char* text);
// Four letters (and a NUL) coding the date and hour of a date text such as
// "99/2/2 15:00:00".
void engDateCode(const char* date, char* code);

// The string value name under HKEY_CURRENT_USER "Software\Welm\PC-Quillon/je\QLNSRV"
// in a buffer owned by the function: "" for a missing key, def ("" when NULL)
// for a missing value.
const char* GetRegString(const char* name, const char* def);
// A number read with an automatic base (0x hexadecimal, 0 octal, else
// decimal), stopping at the first character that does not fit.
long engParseNumber(const char* text);

// ---- Source text and translations ----

// Makes text the new source text (every handle freed, template used up):
// its length, or a negative code (-4000 over 1003 bytes).
int engPrepareText(const char* text, const common::RangeMarks* marks);
// Copies at most 2040 bytes of the template for the next prepared text; 0.
int engSetTemplate(const char* text, const char* templ);
// Translates text whole: 1 with the English copied (room - 1 bytes at most),
// 0 or a negative code otherwise.
int engTranslateSimple(int mode, const char* text, int room, char* english, const common::RangeMarks* marks);
// Empties the word cache; 1.
int engTranslate();
// Regenerates stored analysis n as the current translation: 1, 0 or -4004.
int engSetTran(int n);
// Assembles the current translation again and copies room - 1 bytes: 1 or 0.
int engGetTrnTxt(int room, char* english);
// The last assembled English (the layer's buffer).
const char* engEnglish();

// ---- Mode and dictionaries ----

// Applies a ModeSpec (learning, contraction, subject mode, aspect, pronoun lists).
int engSetMode(const char* mode);
// Opens the dictionary list of the items: 1, -1001 without items, or
// -(4020 + i) for the first item i that fails.
int engSetDictName(const std::vector<common::DictSpecItem>& items);
int engGetUserDicFD();
int engGetDicKind(const char* path);

// The word cache: absent text empties it; an empty text, one already there
// or one that does not fit changes nothing.
void engWordCacheAdd(const char* text);

// ---- Translation handles ----

int hdlSetText(const char* text, int length, const common::RangeMarks* marks);
// A new handle for [start, start + length) of the source text with the
// nested handles' blocks embedded, or a negative code.
int hdlTranslate(int start, int length, const int* nested, int count, int mode);
int hdlRegenerate(int n);
int hdlFree(int h);
void hdlFreeAll();
int hdlAlloc();
int hdlReplaceText(int h, const char* english);
// The block of a handle in use, else NULL.
TrnResult* hdlResult(int h);
// The record GetEquiv answers: handle, item, counts and at most 6 spans.
struct HdlEquivRecord {
  short handle;
  short item;
  short sourceSpans;
  short englishSpans;
  short spans[6][2];  // {start, length}, source spans first
};
// kind 1: a position in the source text; other kinds: in the assembled English.
// 0 with the record; -1011 bad handle, -9998 not assembled, -1012 nothing there.
int hdlGetEquiv(int h, int kind, int position, HdlEquivRecord* record);
// Item queries and edits of a handle's block (items: segments, then words);
// -1011 for a bad handle or item.
int hdlGetWordList(int h, int item, int maximum, const char** list);
int hdlGetHinShiList(int h, int item, int maximum, const char** list);
int hdlGetInflList(int h, int item, const char** list);
int hdlSetWord(int h, int item, int choice);
int hdlSetInfl(int h, int item, int choice);

// ---- Word queries on the current translation ----

// kind 0: a source position, else an English one. The item, -4004 without a
// translation, or the handle's code (only -1012 keeps the translation).
int engGetEquiv(int kind, int position, HdlEquivRecord* record);
// Candidates copied whole into list while they fit in room (*length the
// bytes): the number copied; without length or list the number there is.
int engGetWord(int item, int* length, char* list, int room);
int engGetHinShi(int item, int* length, char* list, int room);
int engGetInfl(int item, int* length, char* list, int room);
// 1 when the choice was applied; 0 otherwise (a failed change drops the
// current translation).
int engSetWord(int item, int choice);
int engSetInfl(int item, int choice);
int engCanLearn();
int engSetLearn(int flag);
int engDelLearn();
int engLearnDicReady();

// ---- Parts (handles are the part slots' translations) ----

int engStartPart(const char* text);
void engEndPart();
// Frees the part's previous translation and translates [start, end) with the
// nested handles embedded: the new handle, or -1.
int engTranPart(int previous, int start, int end, int mode, const int* nested, int count);
int engGetPart(int h, int room, char* english);
int engChangePart(int h, const char* english);
// The word queries on a part's translation h (kind 0 positions count from
// the part's start); the edits free the part's translation when they fail.
int engGetEquivPart(int h, int kind, int position, HdlEquivRecord* record);
int engGetWordPart(int h, int item, int* length, char* list, int room);
int engGetInflPart(int h, int item, int* length, char* list, int room);
int engSetWordPart(int h, int item, int choice);
int engSetInflPart(int h, int item, int choice);

// ---- Translation information (TranslationInfoBlock) ----

// One variable-length integer at position: the bytes written (1 to 4).
int infoWriteNum(int value, unsigned char* position);
struct InfoReader {
  const unsigned char* position;
  const unsigned char* end;
  int overrun;  // set when a value ran past the end (its missing bytes read as 0)
};
int infoReadNum(InfoReader* reader);
// The block's word cache field: the bytes written (at most room).
int engWordCacheStore(unsigned char* position, int room);
void engWordCacheLoad(const unsigned char* bytes, int length);
// The block of the current translation (marks, when given, mapped onto the
// English in place): its length, -4004 without a translation, -1002 for a
// room that cannot hold it.
int engGetInfo(unsigned char* block, int room, common::RangeMarks* marks);
// Re-creates a translation of text with its English from a block: 1, -4002
// when the English is not reproduced, -4003 for a block that ends inside a
// field, or a code of the translation.
int engSetInfo(const char* text, const char* english, const unsigned char* block, int length,
               const common::RangeMarks* marks);
// Applies word choices to the current translation until its English is
// english (at most 100 attempts; candidates from the cache bytes first): 1 or -4002.
int engReplayChoices(const char* english, const unsigned char* cache, int cacheLength);

// ---- Dictionary entries (DicEntryImage, 32,824 bytes) ----

// Registers the entry in the registration dictionary: 0; -1011 none; -4018
// refused; -1002 / -1001 a short or damaged image.
int engSetDict(const char* headword, const unsigned char* image, int size);
// 0; -1011 no registration dictionary; -1000; -4016 not found.
int engDelDict(const char* headword);
// The entry's image (every open dictionary, or the registration one): the
// image's size; -1002 for a size below 32,824; -4016 not found (the empty
// entry's image is written); -1011 (GetDict) without a registration dictionary.
int engFetchDict(int dictionary, const char* headword, unsigned char* image, int size);
int engReferDict(const char* headword, unsigned char* image, int size);
int engGetDict(const char* headword, unsigned char* image, int size);
