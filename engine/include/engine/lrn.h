// Learning dictionary: translations the user chose, kept in a keyed record
// store under a key made of the head word and its case-slot context, and
// recalled for later analyses of the same word in the same context.
#pragma once

struct PrsNode;
struct PrsFrame;
struct WordNode;
struct PrsEntrySource;

constexpr int kLrnValueMax = 1000;
constexpr int kLrnRecallMax = 2040;
constexpr int kLrnKeyMax = 512;

int lrnIsReady();
int lrnOpenRead(const char* path);   // 0 or -4012
int lrnOpenWrite(const char* path);  // 0 or -4012
int lrnOpenStore(const char* path, int readOnly);
int lrnClose();  // result of closing, -1 when not open
int lrnKeyLength(const char* key);
// 1 learned, 0 not learned, -1 reopening the store failed.
int lrnLearn(PrsNode* node);
// 1 when a learned translation was installed, else 0.
int lrnRecall(PrsNode* node);
// 0; -4012 store not open or not reopenable; -9998 no usable node or key;
// -4016 nothing learned under the key.
int lrnForget(PrsNode* node);
// 1, or 0 when an argument is missing; out holds kLrnKeyMax bytes.
int lrnFormatKey(const WordNode* entry, const PrsFrame* reading, char* out);
// Name of the dictionary that gave sense senseIndex of entry, or NULL.
const char* lrnSourceName(const WordNode* entry, int senseIndex);
// Copy in working memory (at most 255 bytes); NULL for the byte-1 text and a
// shared empty text for the byte-2 text.
const char* lrnDupString(const char* text);
// Where the source of a sense is found (the parser's merged entries by
// default); NULL restores the default.
using LrnSourceLookup = const PrsEntrySource* (*)(const WordNode* entry, int senseIndex);
void lrnSetSourceLookup(LrnSourceLookup lookup);
// Registers the store with the dictionary set (its L item).
void lrnInstall();
